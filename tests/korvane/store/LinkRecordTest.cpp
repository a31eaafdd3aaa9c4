// The record's bytes, the cuts of its texts, and the sorted LinkList.
#include "LinkRecord.h"
#include "Platform.h"
#include <gtest/gtest.h>
#include <cstddef>
#include <cstring>
#include <functional>
#include <algorithm>
#include <string>
#include <vector>

TEST(LinkRecord, LayoutAndFolderBytes) {
    EXPECT_EQ(offsetof(TLinkRecord, Url), 256u);
    EXPECT_EQ(offsetof(TLinkRecord, Date), 512u);
    EXPECT_EQ(offsetof(TLinkRecord, ItemType), 516u);
    TLinkRecord folder = MakeLinkRecord("Favorites\\News\\", "", 0x11223344, "Folder");
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&folder);
    const uint8_t folderType[] = {6, 'F', 'o', 'l', 'd', 'e', 'r'};
    EXPECT_EQ(0, std::memcmp(b + 516, folderType, sizeof folderType));
    const uint8_t date[] = {0x44, 0x33, 0x22, 0x11};  // little-endian
    EXPECT_EQ(0, std::memcmp(b + 512, date, 4));
    EXPECT_EQ(15, b[0]);
    EXPECT_EQ(0, b[256]);
    TLinkRecord link = MakeLinkRecord("Favorites\\Daily", "http://x/", 0, "Url");
    const uint8_t urlType[] = {3, 'U', 'r', 'l'};
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<const uint8_t*>(&link) + 516, urlType, 4));
}

TEST(LinkRecord, TextsAreCutToTheirFields) {
    const std::string longPath = "Favorites\\" + std::string(300, 'd');
    TLinkRecord r = MakeLinkRecord(longPath, std::string(256, 'u'), 0, "Hyperlinkage");
    EXPECT_EQ(r.GetPath(), longPath.substr(0, 255));
    EXPECT_EQ(r.GetUrl().size(), 255u);
    EXPECT_EQ(r.GetItemType(), "Hyperlinka");
}

TEST(LinkRecord, LyingItemTypeLengthReadsOnlyTheField) {
    TLinkRecord r = MakeLinkRecord("Favorites\\x", "", 0, "Url");
    std::memcpy(r.ItemType + 1, "0123456789", 10);
    r.ItemType[0] = 200;
    r.Padding = 'P';
    EXPECT_EQ(r.GetItemType(), "0123456789");
    EXPECT_FALSE(r.IsFolder());
}

TEST(LinkList, SortOrdersByPathIgnoringCaseAndKeepsEqualOnesInOrder) {
    TLinkList list;
    for (const char* p : {"Favorites\\b", "Favorites\\A\\", "Favorites\\a\\x", "Favorites\\B", "Favorites\\a\\"})
        list.Add(p, "", 0, "Url");
    list.Sort();
    std::vector<std::string> got;
    for (const TLinkRecord& r : list) got.emplace_back(r.GetPath());
    EXPECT_EQ(got, (std::vector<std::string>{"Favorites\\A\\", "Favorites\\a\\", "Favorites\\a\\x",
                                             "Favorites\\b", "Favorites\\B"}));
    // A changed path is sorted by its new text, not by a stale key.
    list.Edit(0).SetPath("Favorites\\z");
    list.Sort();
    EXPECT_EQ(list[list.Count() - 1].GetPath(), "Favorites\\z");
    for (int i = 1; i < list.Count(); ++i) EXPECT_LE(CompareRecordPaths(list[i - 1], list[i]), 0);
}

namespace {

// Paths of mixed case and accents, many sharing folders, some equal but for case.
std::vector<std::string> MixedPaths(int count, uint32_t seed) {
    const char* words[] = {"News", "news", "N\xe9ws", "caf\xe9", "Caf\xc9", "cafe", "co-op", "coop", "it's",
                           "\xc9t\xe9", "ete", "stra\xdf" "e", "Strasse", "\xe6on", "Aeon", "a b", "ab", "A.B",
                           "10", "9", "Z", "\xff", "na\xefve", "Naive"};
    const int n = sizeof words / sizeof *words;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        std::string p = "Favorites\\";
        const int depth = seed % 3;
        seed = seed * 1103515245u + 12345u;
        for (int d = 0; d <= depth; ++d) {
            p += words[(seed >> 8) % n];
            seed = seed * 1103515245u + 12345u;
            p += d < depth || seed % 4 == 0 ? "\\" : " x";
        }
        paths.push_back(p);
    }
    return paths;
}

std::vector<std::string> ByCompareString(const TLinkList& list) {
    std::vector<const TLinkRecord*> refs;
    for (const TLinkRecord& r : list) refs.push_back(&r);
    std::stable_sort(refs.begin(), refs.end(),
                     [](const TLinkRecord* a, const TLinkRecord* b) { return CompareRecordPaths(*a, *b) < 0; });
    std::vector<std::string> paths;
    for (const TLinkRecord* r : refs) paths.emplace_back(r->GetPath());
    return paths;
}

std::vector<std::string> InList(const TLinkList& list) {
    std::vector<std::string> paths;
    for (const TLinkRecord& r : list) paths.emplace_back(r.GetPath());
    return paths;
}

}  // namespace

TEST(LinkList, SortAgreesWithCompareStringOnALargeMixedList) {
    TLinkList list;
    for (const std::string& p : MixedPaths(3000, 1)) list.Add(p, "", 0, "Url");
    std::vector<std::string> expected = ByCompareString(list);
    list.Sort();  // all keys new: the full sort
    EXPECT_EQ(InList(list), expected);

    // A few changed and added records: merged into the records still in order.
    const std::vector<std::string> more = MixedPaths(60, 99);
    for (int i = 0; i < 30; ++i) list.Edit(i * 97).SetPath(more[i]);
    for (int i = 30; i < 60; ++i) list.Add(more[i], "", 0, "Url");
    expected = ByCompareString(list);
    list.Sort();
    EXPECT_EQ(InList(list), expected);
}

namespace {

std::vector<std::string> PathsAndUrls(const TLinkList& list) {
    std::vector<std::string> out;
    for (const TLinkRecord& r : list) out.push_back(std::string(r.GetPath()) + "|" + std::string(r.GetUrl()));
    return out;
}

}  // namespace

TEST(LinkList, AddSortedGivesTheOrderOfAddAndSort) {
    // One folder's records, as an import or a paste makes them: below prefix, in no order.
    const auto folderOf = [](const std::string& prefix, int count) {
        std::vector<TLinkRecord> out;
        for (const std::string& p : MixedPaths(count, 5)) out.push_back(MakeLinkRecord(prefix + p.substr(10), "new", 0, "Url"));
        return out;
    };
    const auto inside = [](std::string_view path) { return std::string(path) + (path.back() == '\\' ? "" : "\\"); };
    // A link of the list whose next record lies outside the folder of that link's name.
    const auto gap = [](const TLinkList& list) {
        int k = 700;
        while (list[k].GetPath().back() == '\\' || list[k + 1].GetPath().rfind(list[k].GetPath(), 0) == 0) ++k;
        return k;
    };
    enum class Keys { Made, OneMissing, NoneMade };
    struct AddCase {
        const char* name;
        Keys keys;
        bool sorted;   // the list is in order before the records come
        std::function<std::vector<TLinkRecord>(const TLinkList&)> added;
    };
    // Records of many folders, and paths the list has: new records go after the old ones of
    // that path, in their own order.
    const auto mixed = [](const TLinkList& list) {
        std::vector<TLinkRecord> out;
        for (const std::string& p : MixedPaths(1200, 7)) out.push_back(MakeLinkRecord(p, "new", 0, "Url"));
        out.push_back(MakeLinkRecord(list[10].GetPath(), "new first", 0, "Url"));
        out.push_back(MakeLinkRecord(list[10].GetPath(), "new second", 0, "Url"));
        return out;
    };
    const AddCase cases[] = {
        {"mixed, every key made", Keys::Made, true, mixed},
        {"mixed, a key missing", Keys::OneMissing, true, mixed},
        {"mixed, a file just read", Keys::NoneMade, true, mixed},
        // One folder whose records all fall between two of the list's: placed as one block.
        {"one folder, every key made", Keys::Made, true, [&](const TLinkList&) { return folderOf("Favorites\\Imported bookmarks.html\\", 1500); }},
        {"one folder, a file just read", Keys::NoneMade, true, [&](const TLinkList&) { return folderOf("Favorites\\Imported bookmarks.html\\", 1500); }},
        {"one folder after the last", Keys::NoneMade, true, [&](const TLinkList&) { return folderOf("Favorites\\zzz\\", 1100); }},
        {"one folder inside an old one", Keys::Made, true, [&](const TLinkList& list) { return folderOf(inside(list[gap(list)].GetPath()), 50); }},
        // The last new record has the key of the old one after the gap: it goes after that one.
        {"one folder and a path the list has", Keys::Made, true, [&](const TLinkList& list) {
             std::vector<TLinkRecord> out = folderOf(inside(list[gap(list)].GetPath()), 50);
             TLinkList sorted = list;
             for (const TLinkRecord& r : out) sorted.Add(r);
             sorted.Sort();
             int last = sorted.Count() - 2;
             while (sorted[last].GetUrl() != "new") --last;
             out.push_back(MakeLinkRecord(sorted[last + 1].GetPath(), "new equal", 0, "Url"));
             return out;
         }},
        {"a list not in order", Keys::NoneMade, false, [&](const TLinkList&) { return folderOf("Favorites\\Imported bookmarks.html\\", 1500); }},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        TLinkList list;
        for (const std::string& p : MixedPaths(2000, 3)) list.Add(p, "old", 0, "Url");
        if (c.sorted) list.Sort();
        if (c.keys == Keys::OneMissing) list.Edit(5);
        if (c.keys == Keys::NoneMade) {  // as the file reader leaves them
            TLinkList read;
            for (const TLinkRecord& r : list) read.Add(r);
            list = read;
        }
        std::vector<TLinkRecord> added = c.added(list);
        TLinkList reference = list;
        for (const TLinkRecord& r : added) reference.Add(r);
        reference.Sort();
        list.AddSorted(added);
        EXPECT_EQ(PathsAndUrls(list), PathsAndUrls(reference));
        EXPECT_TRUE(list.SortKeysReady());
        // The keys went along with their records: more records added by them land where keys
        // made afresh put them.
        TLinkList fresh;
        for (const TLinkRecord& r : list) fresh.Add(r);
        std::vector<TLinkRecord> more = folderOf("Favorites\\Imported bookmarks.html (2)\\", 300);
        list.AddSorted(more);
        fresh.AddSorted(more);
        EXPECT_EQ(PathsAndUrls(list), PathsAndUrls(fresh));
    }
    // The same folder's records into an empty list.
    TLinkList empty, reference;
    const std::vector<TLinkRecord> added = folderOf("Favorites\\Imported bookmarks.html\\", 500);
    for (const TLinkRecord& r : added) reference.Add(r);
    reference.Sort();
    empty.AddSorted(added);
    EXPECT_EQ(PathsAndUrls(empty), PathsAndUrls(reference));

    // Keys made ahead, a portion at a time, give the same order.
    TLinkList list;
    for (const std::string& p : MixedPaths(2500, 11)) list.Add(p, "", 0, "Url");
    const std::vector<std::string> expected = ByCompareString(list);
    EXPECT_FALSE(list.PrepareSortKeys(1000));
    EXPECT_FALSE(list.PrepareSortKeys(1000));
    EXPECT_TRUE(list.PrepareSortKeys(1000));
    list.Sort();
    EXPECT_EQ(InList(list), expected);
}


TEST(LinkList, MergeGivesTheResultOfCompactThenAddSorted) {
    struct MergeCase {
        const char* name;
        bool keysMade;
        std::function<bool(int i)> removed;
        int added;
    };
    const MergeCase cases[] = {
        // Records move both ways: a block removed before the new ones' places, some after.
        {"block in front, some later", true, [](int i) { return i < 400 || (i > 1500 && i % 3 == 0); }, 600},
        {"as many removed as added", true, [](int i) { return i < 600; }, 600},
        {"nothing removed", true, [](int) { return false; }, 700},
        {"nothing added", true, [](int i) { return i % 2 == 0; }, 0},
        {"everything removed", true, [](int) { return true; }, 300},
        {"a key missing", false, [](int i) { return i % 5 == 0; }, 500},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TLinkList list;
        for (const std::string& p : MixedPaths(2000, 3)) list.Add(p, "old", 0, "Url");
        list.Sort();
        if (!c.keysMade) list.Edit(1201);  // a record that stays
        std::vector<bool> keep(list.Count());
        for (int i = 0; i < list.Count(); ++i) keep[i] = !c.removed(i);
        std::vector<TLinkRecord> added;
        for (const std::string& p : MixedPaths(c.added, 7)) added.push_back(MakeLinkRecord(p, "new", 0, "Url"));
        if (c.added) {  // equal paths: after the kept record of that path, in their own order
            added.push_back(MakeLinkRecord(list[1999].GetPath(), "new first", 0, "Url"));
            added.push_back(MakeLinkRecord(list[1999].GetPath(), "new second", 0, "Url"));
        }
        TLinkList reference = list;
        reference.Compact(keep);
        reference.AddSorted(added);
        list.Merge(keep, added);
        EXPECT_EQ(PathsAndUrls(list), PathsAndUrls(reference));
        EXPECT_TRUE(list.SortKeysReady());
        // The keys went along with their records: more records merged in by them land where
        // keys made afresh put them.
        TLinkList fresh;
        for (const TLinkRecord& r : list) fresh.Add(r);
        std::vector<TLinkRecord> more;
        for (const std::string& p : MixedPaths(300, 13)) more.push_back(MakeLinkRecord(p, "more", 0, "Url"));
        list.AddSorted(more);
        fresh.AddSorted(more);
        EXPECT_EQ(PathsAndUrls(list), PathsAndUrls(fresh));
    }
}
