// What every bookmark reader's result must keep, whatever it read, and the import and export
// checks the three bookmark fuzz programs share.
#pragma once
#include "FuzzDriver.h"

#include "BookmarkHtml.h"
#include "Bookmarks.h"
#include "LinkExchange.h"
#include "LinkRecord.h"
#include "LinkStore.h"
#include "Paths.h"
#include "Prompter.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace fuzz {

class SilentPrompter : public TPrompter {
public:
    TModalResult MessageDlgBeep(const std::string&, TMsgDlgType, TMsgDlgButtons) override { return TModalResult::OK; }
};

// The tree's shape: each node after its folder, within the limits.
inline void CheckTree(const TBookmarkTree& tree) {
    FUZZ_CHECK(tree.Count() >= 1 && tree.Count() <= MaxBookmarkNodes + 1, "tree of " + std::to_string(tree.Count()));
    for (int i = 1; i < tree.Count(); ++i) {
        const TBookmarkNode& n = tree[i];
        FUZZ_CHECK(n.Parent >= 0 && n.Parent < i && tree[n.Parent].IsFolder, "node " + std::to_string(i) + " before its folder");
        FUZZ_CHECK(tree.Depth(i) <= MaxBookmarkDepth + 1, "node " + std::to_string(i) + " too deep");
        FUZZ_CHECK(n.Title.size() <= MaxBookmarkText && n.Url.size() <= MaxBookmarkText, "a text beyond the limit");
        FUZZ_CHECK(n.Added >= 0, "a date before 1970");
    }
}

// (path below the import's folder, address, date to the minute) of every record made.
inline std::vector<std::tuple<std::string, std::string, uint32_t>> Contents(const TImportPlan& plan) {
    std::vector<std::tuple<std::string, std::string, uint32_t>> out;
    for (size_t i = 1; i < plan.Records.size(); ++i) {
        const TLinkRecord& r = plan.Records[i];
        out.emplace_back(std::string(r.GetPath().substr(plan.Summary.FolderPath.size())), std::string(r.GetUrl()), r.Date >> 5);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The import of the tree into a list that has links of its own: a new folder and nothing
// else changed, every record one a record can hold and the commands can edit; then the
// import's folder exported and imported again gives the same contents.
inline Outcome CheckImportAndRoundTrip(const TBookmarkTree& tree) {
    CheckTree(tree);
    SilentPrompter prompter;
    LinkStore store(prompter);
    store.LinkList.Add("Favorites\\Imported fuzz.html\\", "", 0x5A2C6000, FolderType);
    store.LinkList.Add("Favorites\\Imported fuzz.html\\Kept", "http://kept.example/", 0x5A2C6000, UrlType);
    store.LinkList.Add("Favorites\\Other", "http://other.example/", 0x5A2C6000, UrlType);
    const std::vector<TLinkRecord> before(store.LinkList.begin(), store.LinkList.end());
    const int64_t now = 1750000000;
    TImportPlan plan = PlanImport(store.LinkList, RootFolder, tree, "Imported fuzz.html", now);
    const TImportSummary& s = plan.Summary;
    FUZZ_CHECK(s.FolderPath == "Favorites\\Imported fuzz.html (2)\\", "the import's folder " + s.FolderPath);
    FUZZ_CHECK(plan.Records.size() == static_cast<size_t>(1 + s.Links + s.Folders), "counts differ from the records");
    std::set<std::string> paths;
    for (const TLinkRecord& r : plan.Records) {
        const std::string path(r.GetPath());
        FUZZ_CHECK(StartsWith(path, s.FolderPath), "a record outside the import's folder: " + path.substr(0, 80));
        FUZZ_CHECK(path.size() <= MaxPathLength, "a path longer than a record holds");
        FUZZ_CHECK(path.find("\\\\") == std::string::npos, "an empty name in " + path.substr(0, 80));
        FUZZ_CHECK(paths.insert(UpperCaseAscii(r.IsFolder() ? path.substr(0, path.size() - 1) : path)).second,
                   "two entries of one name: " + path.substr(0, 80));
        if (r.IsFolder()) {
            FUZZ_CHECK(path.back() == '\\' && r.GetUrl().empty(), "a folder record that is none: " + path.substr(0, 80));
        } else {
            const std::string url(r.GetUrl());
            FUZZ_CHECK(IsWebAddress(url), "a link that is no web address: " + url.substr(0, 80));
            FUZZ_CHECK(std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7F; }),
                       "an address that is not ASCII: " + url.substr(0, 80));
            FUZZ_CHECK(!ExtractFileName(path).empty() && ExtractFileName(path) == Trim(ExtractFileName(path)),
                       "a description with blanks around it: " + path.substr(0, 80));
        }
    }
    ApplyImport(store, plan);
    for (const TLinkRecord& old : before) {
        bool found = false;
        for (const TLinkRecord& r : store.LinkList)
            found = found || std::equal(reinterpret_cast<const char*>(&r), reinterpret_cast<const char*>(&r + 1),
                                        reinterpret_cast<const char*>(&old));
        FUZZ_CHECK(found, "an old record changed: " + std::string(old.GetPath()));
    }
    FUZZ_CHECK(store.LinkList.Count() == static_cast<int>(before.size() + plan.Records.size()), "records lost or made twice");

    const std::string html = WriteBookmarkHtml(TreeFromRecords(store.LinkList, s.FolderPath));
    SilentPrompter p2;
    LinkStore again(p2);
    again.LinkList.Add("Favorites\\Imported fuzz.html\\", "", 0x5A2C6000, FolderType);
    TImportPlan second = PlanImport(again.LinkList, RootFolder, ReadBookmarkHtml(html), "Imported fuzz.html", now);
    FUZZ_CHECK(second.Summary.FolderPath == s.FolderPath, "the second import's folder " + second.Summary.FolderPath);
    const auto first = Contents(plan), again2 = Contents(second);
    if (first != again2) {
        size_t i = 0;
        while (i < first.size() && i < again2.size() && first[i] == again2[i]) ++i;
        auto show = [](const std::vector<std::tuple<std::string, std::string, uint32_t>>& v, size_t i) {
            return i < v.size() ? std::get<0>(v[i]).substr(0, 60) + " <" + std::get<1>(v[i]).substr(0, 60) + "> " +
                                      std::to_string(std::get<2>(v[i]))
                                : std::string("(none)");
        };
        FUZZ_CHECK(false, "export then import changed the contents: " + show(first, i) + " became " + show(again2, i));
    }
    return tree.Count() > 1 ? Outcome::Accepted : Outcome::Refused;
}

}  // namespace fuzz
