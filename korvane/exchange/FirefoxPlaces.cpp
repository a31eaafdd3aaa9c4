// The Firefox bookmarks reader over SQLite.
#include "FirefoxPlaces.h"
#include "Paths.h"
#include "Platform.h"
#include <sqlite3.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <windows.h>

namespace {

struct Row {
    int64_t Id = 0, Parent = 0, Added = 0;
    int Type = 0;   // 1 bookmark, 2 folder, 3 separator
    std::string Title, Url, Guid;
};

struct Database {
    sqlite3* Db = nullptr;
    ~Database() { sqlite3_close(Db); }
};
struct Statement {
    sqlite3_stmt* St = nullptr;
    ~Statement() { sqlite3_finalize(St); }
};

std::string Column(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? BoundedText(reinterpret_cast<const char*>(t)) : std::string();
}

// The names Firefox shows for its own root folders (the database holds short internal ones).
const char* RootName(const std::string& guid) {
    if (guid == "menu________") return "Bookmarks Menu";
    if (guid == "toolbar_____") return "Bookmarks Toolbar";
    if (guid == "unfiled_____") return "Other Bookmarks";
    if (guid == "mobile______") return "Mobile Bookmarks";
    return nullptr;
}

}  // namespace

TBookmarkTree ReadFirefoxPlaces(const std::string& databaseFile, const std::string& shownName) {
    Database db;
    const std::string utf8 = AnsiToUtf8(databaseFile);
    if (sqlite3_open_v2(utf8.c_str(), &db.Db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw EBookmarkError(shownName + "\r\nThe Firefox bookmarks database cannot be opened: " +
                             (db.Db ? sqlite3_errmsg(db.Db) : "out of memory"));
    // A damaged database could otherwise keep a query busy for a long time.
    sqlite3_limit(db.Db, SQLITE_LIMIT_LENGTH, 16 * 1024 * 1024);
    Statement st;
    const char* query =
        "SELECT b.id, b.type, b.parent, b.title, b.dateAdded, p.url, b.guid "
        "FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk ORDER BY b.parent, b.position, b.id";
    if (sqlite3_prepare_v2(db.Db, query, -1, &st.St, nullptr) != SQLITE_OK)
        throw EBookmarkError(shownName + "\r\nThis is no Firefox bookmarks database: " + sqlite3_errmsg(db.Db));
    std::vector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(st.St)) == SQLITE_ROW) {
        if (static_cast<int>(rows.size()) >= MaxBookmarkNodes) {
            rc = SQLITE_DONE;
            break;
        }
        Row r;
        r.Id = sqlite3_column_int64(st.St, 0);
        r.Type = sqlite3_column_int(st.St, 1);
        r.Parent = sqlite3_column_int64(st.St, 2);
        r.Title = Column(st.St, 3);
        r.Added = sqlite3_column_int64(st.St, 4);
        r.Url = Column(st.St, 5);
        r.Guid = Column(st.St, 6);
        rows.push_back(std::move(r));
    }
    TBookmarkTree tree;
    if (rc != SQLITE_DONE)
        tree.Damage = "The database is damaged (" + std::string(sqlite3_errmsg(db.Db)) + "): " +
                      std::to_string(rows.size()) + " entries were read before the damage.";

    std::unordered_map<int64_t, std::vector<int>> children;
    std::unordered_set<int64_t> ids;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        children[rows[i].Parent].push_back(i);
        ids.insert(rows[i].Id);
    }
    // The roots: Firefox's own root, else (a damaged table) every entry whose parent is gone.
    std::vector<int> roots;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (rows[i].Guid == "root________") roots.push_back(i);
    const bool firefoxRoot = !roots.empty();
    if (!firefoxRoot)
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (!ids.count(rows[i].Parent) || rows[i].Parent == rows[i].Id) roots.push_back(i);

    // Depth first with a stack of its own; each entry once, so a loop in a damaged table ends.
    std::unordered_set<int64_t> seen;
    struct Step {
        int Row;
        int Into;   // the tree folder it goes into; -1: left out
    };
    std::vector<Step> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, firefoxRoot ? -2 : 0});
    while (!stack.empty()) {
        Step s = stack.back();
        stack.pop_back();
        const Row& r = rows[s.Row];
        if (!seen.insert(r.Id).second) continue;
        int node = s.Into;
        if (s.Into == -2) {
            node = 0;   // Firefox's root is the file itself
        } else if (r.Type == 1) {
            if (s.Into < 0) ++tree.LeftOut;
            else tree.AddLink(s.Into, r.Title, r.Url, r.Added > 0 ? r.Added / 1000000 : 0);
            continue;
        } else if (r.Type == 2) {
            if (r.Guid == "tags________") continue;   // tags repeat bookmarks kept elsewhere
            const char* rootName = RootName(r.Guid);
            if (rootName && !children.count(r.Id)) continue;   // an empty root of Firefox's own
            node = s.Into < 0 ? -1 : tree.AddFolder(s.Into, rootName ? rootName : r.Title, r.Added > 0 ? r.Added / 1000000 : 0);
        } else {
            continue;   // separators
        }
        auto c = children.find(r.Id);
        if (c == children.end()) continue;
        for (auto it = c->second.rbegin(); it != c->second.rend(); ++it) stack.push_back({*it, node});
    }
    return tree;
}

PlacesCopy::PlacesCopy(const std::string& placesFile) {
    char temp[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n > MAX_PATH) throw EBookmarkError("The temporary folder cannot be found.");
    for (unsigned i = 0;; ++i) {
        Folder = std::string(temp) + "kvplaces" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(i);
        if (CreateDirectoryA(Folder.c_str(), nullptr)) break;
        if (GetLastError() != ERROR_ALREADY_EXISTS || i > 1000)
            throw EBookmarkError(Folder + "\r\nThe copy of the Firefox bookmarks cannot be made.");
    }
    Copy = Folder + "\\places.sqlite";
    if (!CopyFileA(placesFile.c_str(), Copy.c_str(), FALSE)) {
        DWORD code = GetLastError();
        RemoveDirectoryA(Folder.c_str());
        throw EBookmarkError(placesFile + "\r\n" + SystemErrorMessage(code));
    }
    CopyFileA((placesFile + "-wal").c_str(), (Copy + "-wal").c_str(), FALSE);
}

PlacesCopy::~PlacesCopy() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) DeleteFileA((Copy + suffix).c_str());
    RemoveDirectoryA(Folder.c_str());
}

TBookmarkTree ReadFirefoxProfile(const std::string& placesFile) {
    PlacesCopy copy(placesFile);
    return ReadFirefoxPlaces(copy.File(), placesFile);
}
