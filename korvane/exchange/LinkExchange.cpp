// Import placement and the export's tree.
#include "LinkExchange.h"
#include "ExchangeText.h"
#include "LinkStore.h"
#include "Paths.h"
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <windows.h>

namespace {

// What the program's own dialogs refuse in a description, and in a folder name besides ":"
// and "|": the import puts "-" in their place, so every imported entry can be edited.
bool RefusedInName(char c, bool folder) {
    switch (c) {
    case '\\': case '/': case '*': case '"': case '<': case '>': case '?': return true;
    case ':': case '|': return folder;
    default: return static_cast<unsigned char>(c) < 0x20;
    }
}

// The longest start of an ANSI text that fits in room bytes, never half a double-byte character,
// without the blanks a cut leaves at its end.
std::string CutAnsi(const std::string& s, size_t room) {
    if (s.size() <= room) return s;
    size_t i = 0;
    while (i < room) {
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(s[i])) ? 2 : 1;
        if (i + step > room) break;
        i += step;
    }
    while (i > 0 && s[i - 1] == ' ') --i;
    return s.substr(0, i);
}

struct Namer {
    TImportSummary& Summary;
    std::unordered_set<std::string> Taken;   // upper-cased (ASCII) paths made or found

    // Whether the title is a name as it is: ASCII the dialogs take, no blank at its ends or
    // two in a row, room for it, and not taken. Most titles are; they cost one look-up.
    bool TakeAsItIs(const std::string& parent, const std::string& utf8, bool folder) {
        if (utf8.empty() || utf8.front() == ' ' || utf8.back() == ' ' || (folder && utf8.front() == '.')) return false;
        if (parent.size() + utf8.size() + (folder ? 1 : 0) > MaxPathLength) return false;
        char before = 0;
        for (char c : utf8) {
            if (static_cast<unsigned char>(c) >= 0x80 || RefusedInName(c, folder) || (c == ' ' && before == ' ')) return false;
            before = c;
        }
        Key.assign(parent);
        Key += utf8;
        for (char& c : Key)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return Taken.insert(Key).second;
    }
    std::string Key;
    std::unordered_map<std::string, int> Next;   // per name and folder: the number to try first

    // The name as a record keeps it, or empty when its folder leaves no room.
    std::string Name(const std::string& parent, const std::string& utf8, bool folder) {
        if (TakeAsItIs(parent, utf8, folder)) return utf8;
        int leftOut = 0;
        std::string name = DescriptionForRecord(utf8, leftOut);
        if (leftOut > 0) ++Summary.CharactersLeftOut;
        bool changed = false;
        for (char& c : name)
            if (RefusedInName(c, folder)) {
                c = '-';
                changed = true;
            }
        // A character left out between two blanks leaves one blank, as a title shows.
        name.erase(std::unique(name.begin(), name.end(), [](char a, char b) { return a == ' ' && b == ' '; }), name.end());
        std::string trimmed = Trim(name);
        if (folder) {
            size_t dots = trimmed.find_first_not_of('.');
            if (dots != 0 && !trimmed.empty()) changed = true;
            trimmed = Trim(dots == std::string::npos ? std::string() : trimmed.substr(dots));
        }
        if (trimmed.empty()) trimmed = folder ? "New folder" : "Link";
        const size_t room = parent.size() + (folder ? 1 : 0) < MaxPathLength
                          ? MaxPathLength - parent.size() - (folder ? 1 : 0) : 0;
        if (room < 1) return {};
        std::string fitted = CutAnsi(trimmed, room);
        if (fitted.empty()) return {};
        if (fitted.size() < trimmed.size()) ++Summary.Shortened;
        // Numbers below the one the last clash of this name took are taken still (nothing
        // leaves Taken): thousands of links of one name cost one look-up each, not thousands.
        int& next = Next[UpperCaseAscii(parent + fitted) + (folder ? "\\" : "")];
        for (int n = std::max(next, 1);; ++n) {
            std::string suffix = n == 1 ? std::string() : " (" + std::to_string(n) + ")";
            if (suffix.size() >= room) return {};
            std::string candidate = CutAnsi(fitted, room - suffix.size());
            if (candidate.empty()) return {};
            candidate += suffix;
            std::string key = UpperCaseAscii(parent + candidate);
            if (Taken.insert(key).second) {
                next = n + 1;
                if (changed || n > 1) ++Summary.Renamed;
                return candidate;
            }
        }
    }
};

}  // namespace

bool IsWebAddress(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || url.substr(colon + 1, 2) != "//") return false;
    std::string scheme = UpperCaseAscii(url.substr(0, colon));
    return scheme == "HTTP" || scheme == "HTTPS" || scheme == "FTP";
}

TImportPlan PlanImport(const TLinkList& list, const std::string& currentFolder,
                       const TBookmarkTree& tree, const std::string& folderName, int64_t now) {
    TImportPlan plan;
    TImportSummary& sum = plan.Summary;
    sum.LeftOut = tree.LeftOut;
    sum.Damage = tree.Damage;
    Namer namer{sum, {}, {}, {}};
    namer.Taken.reserve(static_cast<size_t>(tree.Count()) + 64);

    std::string base = currentFolder;
    // A folder so deep that the import's own folder would leave its contents no room: the
    // import goes to the root instead.
    if (!StartsWith(base, RootFolder) || base.back() != '\\' || base.size() + 40 > MaxPathLength)
        base = RootFolder;
    // The names taken below base, by the rule the folder commands use (ASCII case ignored).
    // The records of one folder mostly follow each other: a name like the one before is not
    // looked up again.
    std::string_view previous;
    bool any = false;
    for (const TLinkRecord& r : list) {
        std::string_view p = r.GetPath();
        if (!StartsWithAscii(p, base)) continue;
        std::string_view rest = p.substr(base.size());
        const std::string_view name = rest.substr(0, rest.find('\\'));
        if (any && name == previous) continue;
        previous = name;
        any = true;
        namer.Taken.insert(UpperCaseAscii(Concat(base, name)));
    }
    std::string top;
    {
        TImportSummary ignored;
        Namer topNamer{ignored, std::move(namer.Taken), {}, {}};
        top = topNamer.Name(base, AnsiToUtf8(folderName), true);
        namer.Taken = std::move(topNamer.Taken);
        sum.FolderName = top;
    }
    sum.FolderPath = base + top + "\\";
    const uint32_t nowDate = UnixToFileDate(now);
    plan.Records.reserve(tree.Count());
    plan.Records.push_back(MakeLinkRecord(sum.FolderPath, "", nowDate, FolderType));

    std::vector<std::string> folderPaths(tree.Count());   // empty: the folder was left out
    std::string trimmedUrl;
    folderPaths[0] = sum.FolderPath;
    for (int i = 1; i < tree.Count(); ++i) {
        const TBookmarkNode& n = tree[i];
        const std::string& parent = folderPaths[n.Parent];
        if (parent.empty()) {
            ++sum.TooDeep;
            continue;
        }
        const uint32_t date = n.Added > 0 ? UnixToFileDate(n.Added) : nowDate;
        if (n.IsFolder) {
            std::string name = namer.Name(parent, n.Title, true);
            if (name.empty()) {
                ++sum.TooDeep;
                continue;
            }
            folderPaths[i] = parent + name + "\\";
            plan.Records.push_back(MakeLinkRecord(folderPaths[i], "", date, FolderType));
            ++sum.Folders;
            continue;
        }
        const bool blankEnds = !n.Url.empty() && (static_cast<unsigned char>(n.Url.front()) <= ' ' ||
                                                  static_cast<unsigned char>(n.Url.back()) <= ' ');
        const std::string& url = blankEnds ? (trimmedUrl = Trim(n.Url)) : n.Url;
        if (!IsWebAddress(url)) {
            ++sum.NotWebAddress;
            continue;
        }
        // Blanks and control characters have no place in an address: the browsers send them
        // percent-encoded, and so does the record.
        const bool blanks = std::any_of(url.begin(), url.end(), [](char c) {
            return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
        });
        std::string spaced;
        if (blanks) {
            for (char c : url) {
                unsigned char b = static_cast<unsigned char>(c);
                if (b <= 0x20 || b == 0x7F) {
                    static const char hex[] = "0123456789ABCDEF";
                    spaced += '%';
                    spaced += hex[b >> 4];
                    spaced += hex[b & 15];
                } else {
                    spaced += c;
                }
            }
        }
        std::string address = AddressForRecord(blanks ? spaced : url);
        if (address.size() > MaxUrlLength) {
            ++sum.AddressTooLong;
            continue;
        }
        std::string name = namer.Name(parent, Trim(n.Title).empty() ? url : n.Title, false);
        if (name.empty()) {
            ++sum.TooDeep;
            continue;
        }
        plan.Records.push_back(MakeLinkRecord(parent + name, address, date, UrlType));
        ++sum.Links;
    }
    return plan;
}

void ApplyImport(LinkStore& store, const TImportPlan& plan) {
    store.LinkList.AddSorted(plan.Records);
    store.Modified = true;
    if (store.OnUpdateCommandStates) store.OnUpdateCommandStates();
}

std::string FormatCount(int n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string DescribeImport(const TImportSummary& s) {
    std::string text = FormatCount(s.Links) + (s.Links == 1 ? " link in " : " links in ") +
                       FormatCount(s.Folders) + (s.Folders == 1 ? " folder" : " folders");
    std::vector<std::string> notes;
    auto note = [&](int n, const char* what) {
        if (n > 0) notes.push_back(FormatCount(n) + what);
    };
    note(s.Shortened, s.Shortened == 1 ? " description shortened" : " descriptions shortened");
    note(s.CharactersLeftOut, " with characters left out");
    note(s.Renamed, s.Renamed == 1 ? " name changed" : " names changed");
    note(s.NotWebAddress, " skipped: not a web address");
    note(s.AddressTooLong, " skipped: address too long");
    note(s.TooDeep, " skipped: folders too deep");
    note(s.LeftOut, " left out: unreadable or beyond the reader's limits");
    for (size_t i = 0; i < notes.size(); ++i) text += (i == 0 ? "; " : ", ") + notes[i];
    if (!s.Damage.empty()) text += "\r\n" + s.Damage;
    return text;
}

TBookmarkTree TreeFromRecords(const TLinkList& list, const std::string& folderPath) {
    TBookmarkTree tree;
    std::unordered_map<std::string, int> folders;   // path below folderPath -> node
    folders.emplace(std::string(), 0);
    std::vector<std::pair<int, uint32_t>> folderDates;
    // The node of a folder given by its path relative to folderPath (ending with "\"), made
    // with its missing parents.
    auto folderNode = [&](std::string_view rel) -> int {
        auto found = folders.find(std::string(rel));
        if (found != folders.end()) return found->second;
        int parent = 0;
        size_t start = 0;
        while (start < rel.size()) {
            size_t slash = rel.find('\\', start);
            std::string key(rel.substr(0, slash + 1));
            auto it = folders.find(key);
            if (it == folders.end()) {
                int made = tree.AddFolder(parent, AnsiToUtf8(rel.substr(start, slash - start)), 0);
                if (made < 0) return -1;
                it = folders.emplace(key, made).first;
            }
            parent = it->second;
            start = slash + 1;
        }
        return parent;
    };
    for (const TLinkRecord& r : list) {
        std::string_view path = r.GetPath();
        if (!StartsWith(path, folderPath)) continue;
        std::string_view rel = path.substr(folderPath.size());
        if (r.IsFolder()) {
            if (rel.empty() || rel.back() != '\\') continue;
            int node = folderNode(rel);
            if (node > 0) folderDates.push_back({node, r.Date});
            continue;
        }
        std::string_view name = ExtractFileName(rel);
        if (name.empty()) continue;
        int folder = folderNode(ExtractFilePath(rel));
        if (folder < 0) continue;
        tree.AddLink(folder, AnsiToUtf8(name), AnsiToUtf8(r.GetUrl()), FileDateToUnix(r.Date));
    }
    for (auto [node, date] : folderDates) tree.SetAdded(node, FileDateToUnix(date));
    return tree;
}
