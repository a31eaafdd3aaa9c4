// The browsers' own bookmarks: Chromium's JSON, Firefox's database, and the profiles found for
// a user, made in the test prefix as each browser makes them.
#include "BrowserProfiles.h"
#include "ChromiumBookmarks.h"
#include "ExchangeTestSupport.h"
#include "FirefoxPlaces.h"
#include "StoreTestSupport.h"
#include <gtest/gtest.h>
#include <shlobj.h>
#include <sqlite3.h>
#include <windows.h>

namespace {

// 2023-11-14 22:13:20 UTC in Chromium's microseconds since 1601.
const char* const kChromeTime = "13344991200000000";
constexpr int64_t kChromeUnix = 13344991200LL - 11644473600LL;

const std::string kChromeBookmarks = R"json({
   "checksum": "2c2e1d5e0b7b2b6a4d3f1c0e9a8b7c6d",
   "roots": {
      "bookmark_bar": {
         "children": [ {
            "date_added": "13344991200000000",
            "date_last_used": "0",
            "guid": "0b4e4c1a-7e6b-4f0e-9d9b-3f0c3a1c2b11",
            "id": "5",
            "meta_info": { "power_bookmark_meta": "" },
            "name": "Example \u0026 Co \u2014 caf\u00E9",
            "type": "url",
            "url": "https://www.example.org/"
         }, {
            "children": [ {
               "date_added": "13344991200000000",
               "guid": "4c2b1d0e-1111-4f0e-9d9b-3f0c3a1c2b12",
               "id": "7",
               "name": "Deep",
               "type": "url",
               "url": "http://deep.example/a?b=1"
            } ],
            "date_added": "13344991200000000",
            "date_last_used": "0",
            "date_modified": "13344991200000000",
            "guid": "9a8b7c6d-2222-4f0e-9d9b-3f0c3a1c2b13",
            "id": "6",
            "name": "News",
            "type": "folder"
         } ],
         "date_added": "13344991100000000",
         "date_last_used": "0",
         "date_modified": "0",
         "guid": "0bc5d13f-2cba-5d74-951f-3f233fe6c908",
         "id": "1",
         "name": "Bookmarks bar",
         "type": "folder"
      },
      "other": {
         "children": [ {
            "date_added": "0",
            "guid": "aa8b7c6d-3333-4f0e-9d9b-3f0c3a1c2b14",
            "id": "8",
            "name": "",
            "type": "url",
            "url": "javascript:void(0)"
         } ],
         "date_added": "13344991100000000",
         "date_modified": "0",
         "guid": "82b081ec-3dd3-529c-8475-ab6c344590dd",
         "id": "2",
         "name": "Other bookmarks",
         "type": "folder"
      },
      "synced": {
         "children": [  ],
         "date_added": "13344991100000000",
         "date_modified": "0",
         "guid": "4cf2e351-0e85-532b-bb37-df045d8f8d0f",
         "id": "3",
         "name": "Mobile bookmarks",
         "type": "folder"
      }
   },
   "sync_metadata": "CiQKDAiBjNjYEhcBYtYBFwE=",
   "version": 1
}
)json";

TEST(Chromium, ReadsTheFileAsTheBrowserWritesIt) {
    TBookmarkTree tree = ReadChromiumBookmarks(kChromeBookmarks);
    const std::string t = std::to_string(kChromeUnix);
    EXPECT_EQ(Outline(tree), "[Bookmarks bar] " + std::to_string(kChromeUnix - 100) + "\n"
                             "  Example & Co \xE2\x80\x94 caf\xC3\xA9 <https://www.example.org/> " + t + "\n"
                             "  [News] " + t + "\n"
                             "    Deep <http://deep.example/a?b=1> " + t + "\n"
                             "[Other bookmarks] " + std::to_string(kChromeUnix - 100) + "\n"
                             "   <javascript:void(0)> 0\n");
    EXPECT_EQ(tree.LeftOut, 0);
    EXPECT_TRUE(tree.Damage.empty());
}

TEST(Chromium, DamagedFilesWrongTypesAndDeepNesting) {
    // Cut in the middle of the second link: the first is kept, the damage reported.
    const size_t cut = kChromeBookmarks.find("\"Deep\"");
    TBookmarkTree cutTree = ReadChromiumBookmarks(kChromeBookmarks.substr(0, cut));
    EXPECT_EQ(cutTree.LinkCount(), 1);   // the link open when the text ended had no address yet
    EXPECT_NE(cutTree.Damage.find("damaged at byte " + std::to_string(cut)), std::string::npos) << cutTree.Damage;

    struct Case {
        const char* Why;
        std::string Json;
        std::string Expected;
    } cases[] = {
        {"wrong types are passed over",
         R"({"roots":{"bookmark_bar":{"type":"folder","name":5,"children":"x"},"other":{"type":"folder","name":"O",
            "children":[{"type":"url","url":7,"name":["a"]},{"type":"url","name":"ok","url":"http://ok/","date_added":12}]}}})",
         "[O] 0\n  ok <http://ok/> 0\n"},
        {"not JSON at all", "<html>", ""},
        {"JSON of another kind", R"([1,2,{"a":{"b":null}}])", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Outline(ReadChromiumBookmarks(c.Json)), c.Expected) << c.Why;

    std::string deep = R"({"roots":{"other":)";
    for (int i = 0; i < 10000; ++i) deep += R"({"type":"folder","name":"f","children":[{"type":"url","name":"x","url":"http://x/"},)";
    TBookmarkTree tree = ReadChromiumBookmarks(deep);
    EXPECT_EQ(tree.FolderCount(), MaxBookmarkDepth);
    EXPECT_GT(tree.LeftOut, 0);
    EXPECT_FALSE(tree.Damage.empty());

    // A line of 200 MB: a name that long is cut, the link after it still read.
    std::string line = R"({"roots":{"other":{"type":"folder","name":"O","children":[{"type":"url","url":"http://a/","name":")";
    line.append(200u << 20, 'n');
    line += R"("},{"type":"url","url":"http://b/","name":"b"}]}}})";
    tree = ReadChromiumBookmarks(line);
    line = std::string();
    ASSERT_EQ(tree.LinkCount(), 2);
    EXPECT_EQ(tree[2].Title.size(), MaxBookmarkText);
    EXPECT_EQ(tree[3].Url, "http://b/");
}

// A places.sqlite as Firefox makes it: its root folders by their fixed ids, a tags folder,
// a separator, and the write-ahead log holding what came last while the writer keeps it open.
class FirefoxDatabase {
public:
    explicit FirefoxDatabase(const std::string& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &Db), SQLITE_OK);
        Run("PRAGMA journal_mode=WAL;"
            "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR,"
            " visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL,"
            " frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER, guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL,"
            " url_hash INTEGER DEFAULT 0 NOT NULL, description TEXT, preview_image_url TEXT, origin_id INTEGER);"
            "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL, parent INTEGER,"
            " position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT, dateAdded INTEGER,"
            " lastModified INTEGER, guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0, syncChangeCounter INTEGER NOT NULL DEFAULT 1);"
            "INSERT INTO moz_bookmarks (id,type,parent,position,title,dateAdded,guid) VALUES"
            " (1,2,0,0,'',1700000000000000,'root________'), (2,2,1,0,'menu',1700000000000000,'menu________'),"
            " (3,2,1,1,'toolbar',1700000000000000,'toolbar_____'), (4,2,1,2,'tags',1700000000000000,'tags________'),"
            " (5,2,1,3,'unfiled',1700000000000000,'unfiled_____'), (6,2,1,4,'mobile',1700000000000000,'mobile______');");
    }
    ~FirefoxDatabase() { sqlite3_close(Db); }
    void Run(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    }
    sqlite3* Db = nullptr;
};

TEST(Firefox, ReadsACopyOfTheDatabaseFirefoxKeepsOpen) {
    TempFolder dir;
    const std::string file = dir.File("places.sqlite");
    FirefoxDatabase db(file);
    db.Run("INSERT INTO moz_places (id,url,title) VALUES (1,'https://www.mozilla.org/','x'), (2,'http://caf\xC3\xA9.example/','y'),"
           " (3,'place:sort=8&maxResults=10','z'), (4,'https://tagged.example/','t');"
           "INSERT INTO moz_bookmarks (id,type,fk,parent,position,title,dateAdded,guid) VALUES"
           " (10,1,1,3,0,'Mozilla',1700000100000000,'a1'), (11,2,NULL,3,1,'Work',1700000200000000,'a2'),"
           " (12,1,2,11,0,'Caf\xC3\xA9',1700000300000000,'a3'), (13,3,NULL,11,1,'',1700000300000000,'a4'),"
           " (14,1,3,5,0,'Recent',1700000400000000,'a5'), (15,2,NULL,4,0,'news',1700000500000000,'a6'),"
           " (16,1,4,15,0,NULL,1700000500000000,'a7'), (17,1,4,2,0,'Tagged',1700000600000000,'a8');");
    TBookmarkTree tree = ReadFirefoxProfile(file);
    EXPECT_EQ(Outline(tree), "[Bookmarks Menu] 1700000000\n"
                             "  Tagged <https://tagged.example/> 1700000600\n"
                             "[Bookmarks Toolbar] 1700000000\n"
                             "  Mozilla <https://www.mozilla.org/> 1700000100\n"
                             "  [Work] 1700000200\n"
                             "    Caf\xC3\xA9 <http://caf\xC3\xA9.example/> 1700000300\n"
                             "[Other Bookmarks] 1700000000\n"
                             "  Recent <place:sort=8&maxResults=10> 1700000400\n");
    EXPECT_TRUE(tree.Damage.empty());
}

TEST(Firefox, FilesThatAreNoDatabaseOrDamagedOnes) {
    TempFolder dir;
    const std::string notDb = dir.File("places.sqlite");
    WriteBytes(notDb, std::string(5000, 'x'));
    try {
        ReadFirefoxProfile(notDb);
        ADD_FAILURE() << "a file of x read as a database";
    } catch (const EBookmarkError& e) {
        EXPECT_NE(std::string(e.what()).find(notDb), std::string::npos) << e.what();
    }
    EXPECT_THROW(ReadFirefoxProfile(dir.File("missing.sqlite")), EBookmarkError);

    // A database of another program.
    const std::string other = dir.File("other.sqlite");
    {
        sqlite3* db = nullptr;
        sqlite3_open(other.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE t (a);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    EXPECT_THROW(ReadFirefoxProfile(other), EBookmarkError);

    // A loop in a damaged table ends; entries whose folder is gone are still read.
    const std::string loop = dir.File("loop.sqlite");
    {
        FirefoxDatabase db(loop);
        db.Run("DELETE FROM moz_bookmarks; INSERT INTO moz_places (id,url) VALUES (1,'http://a/');"
               "INSERT INTO moz_bookmarks (id,type,fk,parent,position,title,guid) VALUES"
               " (20,2,NULL,21,0,'A','x1'), (21,2,NULL,20,0,'B','x2'), (22,1,1,99,0,'Lost','x3');");
    }
    TBookmarkTree tree = ReadFirefoxProfile(loop);
    EXPECT_EQ(Outline(tree), "Lost <http://a/> 0\n");
}

// A Chromium profile and a Firefox profile as the browsers lay them out.
void MakeProfiles(const std::string& local, const std::string& roaming) {
    for (const char* f : {"\\Google", "\\Google\\Chrome", "\\Google\\Chrome\\User Data",
                          "\\Google\\Chrome\\User Data\\Default", "\\Google\\Chrome\\User Data\\Profile 1",
                          "\\Google\\Chrome\\User Data\\System Profile", "\\Microsoft", "\\Microsoft\\Edge",
                          "\\Microsoft\\Edge\\User Data", "\\Microsoft\\Edge\\User Data\\Default"})
        CreateDirectoryA((local + f).c_str(), nullptr);
    WriteBytes(local + "\\Google\\Chrome\\User Data\\Default\\Bookmarks", kChromeBookmarks);
    WriteBytes(local + "\\Google\\Chrome\\User Data\\Profile 1\\Bookmarks", kChromeBookmarks);
    WriteBytes(local + "\\Google\\Chrome\\User Data\\Local State",
               R"({"profile":{"info_cache":{"Default":{"name":"Person 1"},"Profile 1":{"name":"Work \u2014 caf\u00E9"}}}})");
    WriteBytes(local + "\\Microsoft\\Edge\\User Data\\Default\\Bookmarks", kChromeBookmarks);
    for (const char* f : {"\\Mozilla", "\\Mozilla\\Firefox", "\\Mozilla\\Firefox\\Profiles",
                          "\\Mozilla\\Firefox\\Profiles\\abcd1234.default-release", "\\Mozilla\\Firefox\\Profiles\\gone.old"})
        CreateDirectoryA((roaming + f).c_str(), nullptr);
    WriteBytes(roaming + "\\Mozilla\\Firefox\\profiles.ini",
               "[Install308046B0AF4A39CB]\r\nDefault=Profiles/abcd1234.default-release\r\nLocked=1\r\n\r\n"
               "[Profile1]\r\nName=old\r\nIsRelative=1\r\nPath=Profiles/gone.old\r\n\r\n"
               "[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/abcd1234.default-release\r\nDefault=1\r\n\r\n"
               "[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n");
    FirefoxDatabase db(roaming + "\\Mozilla\\Firefox\\Profiles\\abcd1234.default-release\\places.sqlite");
}

TEST(Profiles, FindsEachBrowsersProfilesWithTheirNames) {
    TempFolder local, roaming;
    MakeProfiles(local.Path(), roaming.Path());
    std::vector<TBrowserProfile> found = FindBrowserProfiles(local.Path(), roaming.Path());
    std::vector<std::string> captions, files;
    for (const TBrowserProfile& p : found) {
        captions.push_back(p.Caption);
        files.push_back(p.File.substr(p.Is == TBrowserProfile::Firefox ? roaming.Path().size() : local.Path().size()));
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Chrome (Person 1)", "Chrome (Work \x97 caf\xE9)", "Edge", "Firefox"}));
    EXPECT_EQ(files, (std::vector<std::string>{"\\Google\\Chrome\\User Data\\Default\\Bookmarks",
                                               "\\Google\\Chrome\\User Data\\Profile 1\\Bookmarks",
                                               "\\Microsoft\\Edge\\User Data\\Default\\Bookmarks",
                                               "\\Mozilla\\Firefox\\Profiles\\abcd1234.default-release\\places.sqlite"}));
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[3].FolderName(), "Imported from Firefox");
    EXPECT_EQ(ReadBrowserProfile(found[2]).LinkCount(), 3);
    EXPECT_EQ(ReadBrowserProfile(found[3]).LinkCount(), 0);
    EXPECT_TRUE(FindBrowserProfiles(local.File("none"), roaming.File("none")).empty());
}

TEST(Profiles, FoundInTheUsersOwnFolders) {
    char local[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local), S_OK);
    const std::string vivaldi = std::string(local) + "\\Vivaldi";
    if (GetFileAttributesA(vivaldi.c_str()) != INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the prefix has a Vivaldi of its own";
    CreateDirectoryA(vivaldi.c_str(), nullptr);
    CreateDirectoryA((vivaldi + "\\User Data").c_str(), nullptr);
    CreateDirectoryA((vivaldi + "\\User Data\\Default").c_str(), nullptr);
    WriteBytes(vivaldi + "\\User Data\\Default\\Bookmarks", kChromeBookmarks);
    bool seen = false;
    for (const TBrowserProfile& p : FindBrowserProfiles()) seen = seen || p.Caption == "Vivaldi";
    DeleteFileA((vivaldi + "\\User Data\\Default\\Bookmarks").c_str());
    RemoveDirectoryA((vivaldi + "\\User Data\\Default").c_str());
    RemoveDirectoryA((vivaldi + "\\User Data").c_str());
    RemoveDirectoryA(vivaldi.c_str());
    EXPECT_TRUE(seen);
}

}  // namespace
