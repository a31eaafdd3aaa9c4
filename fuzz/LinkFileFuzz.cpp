// Fuzz target: a link file as the user opens it, then what the user does next: the listings,
// find, the outline and its tree, a sort by every column both ways (as the window sorts),
// copy and paste, move, rename, new folder, delete and save.
#include "FuzzDriver.h"
#include "Sandbox.h"

#include "LinkStore.h"
#include "Paths.h"
#include "Platform.h"
#include "StoreTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

const size_t kRecord = sizeof(TLinkRecord);

// An entry's text of a column, with bytes outside printable ASCII as \xNN.
std::string Shown(const TListEntry& e, int column) {
    const std::string_view texts[] = {e.Name, e.Url, e.Date, e.ItemType, e.Path};
    std::string shown = "\"";
    for (unsigned char c : texts[column]) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        shown += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : hex;
    }
    return shown + "\"";
}

// The same listing order the window's list view keeps: folder entries among themselves stay
// as listed, everything else goes through the store's TEntryOrder.
void CheckSorts(const TListing& listing, const std::string& where) {
    for (int column = 0; column < 5; ++column) {
        for (bool descending : {false, true}) {
            TEntryOrder order(listing, column, descending);
            auto compare = [&](size_t a, size_t b) {
                if (listing[a].IsFolder() && listing[b].IsFolder()) return 0;
                return order.Compare(a, b);
            };
            std::vector<size_t> rows(listing.size());
            std::iota(rows.begin(), rows.end(), size_t(0));
            std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) { return compare(a, b) < 0; });
            const std::string what = where + " column " + std::to_string(column) + (descending ? " descending" : "");
            for (size_t i = 1; i < rows.size(); ++i)
                FUZZ_CHECK(compare(rows[i], rows[i - 1]) >= 0, what + " row " + std::to_string(i));
            // The comparison of two entries alone gives the same order as the one made for the list.
            for (size_t i = 1; i < rows.size() && i < 64; ++i) {
                const TListEntry &a = listing[rows[i - 1]], &b = listing[rows[i]];
                if (a.IsFolder() || b.IsFolder()) continue;
                int c = CompareEntries(a, b, column, descending), o = order.Compare(rows[i - 1], rows[i]);
                FUZZ_CHECK((c > 0) - (c < 0) == (o > 0) - (o < 0), what + ": " + Shown(a, column) + " and " + Shown(b, column) + " " + std::to_string(c) + " " + std::to_string(o));
            }
        }
    }
}

void CheckSorted(const TLinkList& list, const std::string& after) {
    for (int i = 1; i < list.Count(); ++i)
        FUZZ_CHECK(CompareRecordPaths(list[i - 1], list[i]) <= 0, "list out of order after " + after);
}

// An Explorer listing below the root has one ".." entry (a folder whose name sorts before it
// is placed above it, as the listing's rule says); a Classic listing has named links only.
void CheckListing(const LinkStore& store, const TListing& listing, bool explorer) {
    const size_t ups = std::count_if(listing.begin(), listing.end(), [](const TListEntry& e) { return e.IsUp(); });
    FUZZ_CHECK(ups == (explorer && !store.SubPath().empty() ? 1u : 0u), store.CurrentFolder());
    if (!explorer)
        for (const TListEntry& e : listing) FUZZ_CHECK(!e.IsFolder() && !e.Name.empty(), store.CurrentFolder());
}

// Up to limit folder paths the records name, root first.
std::vector<std::string> FolderPaths(const TLinkList& list, size_t limit) {
    std::vector<std::string> folders = {RootFolder};
    for (const TLinkRecord& r : list) {
        if (folders.size() >= limit) break;
        std::string folder(ExtractFilePath(r.GetPath()));
        if (StartsWith(folder, RootFolder) && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

class LinkFileFuzz : public fuzz::Target {
public:
    LinkFileFuzz() : Target("linkfile") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"Favorites\\", "Folder", "Url", "\\", "..", "http://", std::string(kRecord, '\0')};
        format.LengthFields = [](const std::string& data) {
            std::vector<fuzz::LengthField> fields;
            for (size_t r = 0; r < 64 && (r + 1) * kRecord <= data.size(); ++r) {
                for (size_t at : {0u, 256u, 516u}) fields.push_back({r * kRecord + at, 1});
                fields.push_back({r * kRecord + 512, 4});  // the date, to all its edges
            }
            return fields;
        };
        return format;
    }

    void Begin(const std::string& sandbox, const std::string&) override {
        file_ = sandbox + "\\links.ldb";
        saved_ = sandbox + "\\saved.ldb";
    }

    fuzz::Outcome Run(const std::string& input) override {
        FUZZ_CHECK(fuzz::WriteFileBytes(file_, input), file_);
        ScriptedPrompter prompter;
        // The answers depend on the input only, so the same input takes the same path.
        const TModalResult answers[] = {TModalResult::Yes, TModalResult::No, TModalResult::YesToAll,
                                        TModalResult::NoToAll, TModalResult::Cancel};
        for (size_t i = 0; i < 16; ++i) prompter.Answers.push_back(answers[(input.size() + i * 7) % 5]);
        LinkStore store(prompter);
        try {
            store.LoadLinkFile(file_);
        } catch (const EInOutError&) {
            return fuzz::Outcome::Refused;
        }
        FUZZ_CHECK(static_cast<size_t>(store.LinkList.Count()) == input.size() / kRecord, "records read");
        // A damaged file need not be in order; the store keeps its own order from the first edit on.
        store.LinkList.Sort();
        CheckSorted(store.LinkList, "the first sort");

        OutlineTree tree(store.FolderOutline());
        const std::vector<std::string> folders = FolderPaths(store.LinkList, 6);
        for (const std::string& folder : folders) {
            TFolderTree::Node node = FindFolderNode(tree, folder);
            if (node && folder != RootFolder)
                FUZZ_CHECK(folder.find(tree.NodeText(node) + "\\") != std::string::npos, folder);
            store.SetCurrentFolder(folder);
            for (bool classic : {false, true}) {
                store.ClassicStyle = classic;
                TListing listing = store.CurrentListing();
                CheckListing(store, listing, !classic);
                CheckSorts(listing, folder);
            }
        }
        store.ClassicStyle = false;

        for (const std::string& text : {std::string("http"), std::string("abc"), FindText(store.LinkList)}) {
            if (text.size() < 3) continue;
            const std::string upper = UpperCaseAscii(text);
            for (const TLinkRecord* r : store.FindMatches(text))
                FUZZ_CHECK(ContainsAscii(ExtractFileName(r->GetPath()), upper) || ContainsAscii(r->GetUrl(), upper), text);
            store.SetCurrentFolder(RootFolder);
            CheckListing(store, store.ListSubtree(store.FindMatches(text)), false);
        }

        Edit(store, folders);
        CheckSorted(store.LinkList, "editing");

        try {
            store.SaveLinkFile(saved_);
        } catch (const EInOutError& e) {
            FUZZ_CHECK(false, std::string("save failed: ") + e.what());
        }
        std::string written = fuzz::ReadFileBytes(saved_);
        FUZZ_CHECK(written.size() == store.LinkList.Count() * kRecord &&
                       std::equal(written.begin(), written.end(), reinterpret_cast<const char*>(store.LinkList.Data())),
                   "the saved file holds the list");
        return fuzz::Outcome::Accepted;
    }

private:
    // Three characters of the first address, so that the find has matches to check.
    static std::string FindText(const TLinkList& list) {
        for (const TLinkRecord& r : list)
            if (r.GetUrl().size() >= 5) return std::string(r.GetUrl().substr(2, 3));
        return std::string();
    }

    static void Edit(LinkStore& store, const std::vector<std::string>& folders) {
        const std::string source = folders.size() > 1 ? folders[1] : RootFolder;
        const std::string target = folders.back();
        store.SetCurrentFolder(source);
        TListing shown = store.ListFolder();
        TListing chosen(shown.begin(), shown.begin() + std::min<size_t>(shown.size(), 3));
        if (store.CopyEntries(chosen)) {
            store.SetCurrentFolder(target);
            store.PasteEntries();
            store.SetCurrentFolder(RootFolder);
            store.PasteEntries();
        }
        CheckSorted(store.LinkList, "paste");

        store.SetCurrentFolder(source);
        shown = store.ListFolder();
        chosen.assign(shown.begin() + std::min<size_t>(shown.size(), 1), shown.end());
        if (chosen.size() > 2) chosen.resize(2);
        store.CaptureDragEntries(chosen);
        OutlineTree now(store.FolderOutline());
        store.MoveEntries(target, now, FindFolderNode(now, target));
        CheckSorted(store.LinkList, "move");

        // Find results dragged onto the target, each taken by its own path; a move adds no record.
        store.SetCurrentFolder(RootFolder);
        const int before = store.LinkList.Count();
        store.CaptureDragEntries(store.ListSubtree(store.FindMatches(FindText(store.LinkList))), true);
        OutlineTree found(store.FolderOutline());
        store.MoveEntries(target, found, FindFolderNode(found, target));
        CheckSorted(store.LinkList, "move of find results");
        FUZZ_CHECK(store.LinkList.Count() <= before, "a move adds no record");

        store.SetCurrentFolder(RootFolder);
        shown = store.ListFolder();
        for (const TListEntry& e : shown) {
            if (!e.IsFolder()) continue;
            const std::string name(e.Name);
            store.RenameFolder(name, name + " renamed");
            store.RenameFolder(name + " renamed", "bad:name");
            break;
        }
        store.NewFolder("New folder");
        store.NewFolder(".hidden");
        store.SetCurrentFolder(target);
        if (target != RootFolder) store.RenameCurrentFolder(LastPathComponent(target), "Moved here");

        store.SetCurrentFolder(RootFolder);
        shown = store.ListFolder();
        if (!shown.empty()) store.DeleteEntries(TListing(shown.end() - 1, shown.end()));
        if (folders.size() > 2) store.DeleteFolder(folders[2], LastPathComponent(folders[2]));
    }

    std::string file_, saved_;
};

}  // namespace

FUZZ_MAIN(LinkFileFuzz)
