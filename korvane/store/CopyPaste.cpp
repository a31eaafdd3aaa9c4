// Copy and paste through the copy buffer, and moving dragged entries onto a folder.
#include "LinkStore.h"
#include "Paths.h"
#include "Platform.h"
#include "PrefixSet.h"
#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace {

const char* const SameFolderPasteText =
    "Cannot move: the destination folder is the same as the source folder !";
const char* const SameFolderMoveText =
    "Cannot move: the destination folder is the same as are the source folder !";

// "Name=ItemType": the type never holds "=", a description may, so split at the last one.
void SplitNameType(const std::string& text, std::string& name, std::string& type) {
    size_t eq = text.rfind('=');
    name = eq == std::string::npos ? text : text.substr(0, eq);
    type = eq == std::string::npos ? std::string() : text.substr(eq + 1);
}

TLinkRecord WithPath(const TLinkRecord& r, std::string_view path) {
    TLinkRecord c = r;
    c.SetPath(path);
    return c;
}

// Removes from buffer the copies of an entry that is not to be pasted or moved.
void DropFromBuffer(std::vector<TLinkRecord>& buffer, const std::vector<std::pair<std::string, bool>>& drops) {
    if (drops.empty()) return;
    PrefixSet folders;
    std::unordered_set<std::string_view> links;
    for (const auto& d : drops) {
        if (d.second) folders.Add(d.first + "\\", 0);
        else links.insert(d.first);
    }
    buffer.erase(std::remove_if(buffer.begin(), buffer.end(),
                                [&](const TLinkRecord& r) {
                                    std::string_view p = r.GetPath();
                                    bool hit = links.count(p) > 0;
                                    if (!hit) folders.ForEachMatch(p, [&](int) { hit = true; });
                                    return hit;
                                }),
                 buffer.end());
}

// The answers of the conflict questions; anything else (the dialog closed some other way)
// cancels like No to All, which changes nothing.
bool IsCancel(TModalResult r) {
    return r != TModalResult::Yes && r != TModalResult::No && r != TModalResult::YesToAll;
}

// For each entry, the indexes of the records it captures, found in one pass over the list: a
// link entry the records its Path and Name name (only the first one when firstLinkOnly), a
// folder entry every record whose folder part begins with its prefix.
std::vector<std::vector<int>> CaptureRecords(const TLinkList& list, const std::vector<const TListEntry*>& entries,
                                             const std::vector<std::string>& folderPrefixes, bool firstLinkOnly) {
    std::vector<std::vector<int>> found(entries.size());
    std::vector<std::string> linkPaths(entries.size());
    std::unordered_multimap<std::string_view, int> links;
    PrefixSet folders;
    for (size_t k = 0; k < entries.size(); ++k) {
        const TListEntry& e = *entries[k];
        if (e.IsFolder()) folders.Add(folderPrefixes[k], static_cast<int>(k));
        else if (e.Name.find('\\') == std::string::npos) {
            linkPaths[k] = Concat(e.Path, e.Name);
            links.emplace(linkPaths[k], static_cast<int>(k));
        }
    }
    for (int i = 0; i < list.Count(); ++i) {
        std::string_view p = list[i].GetPath();
        if (!links.empty()) {
            auto range = links.equal_range(p);
            for (auto it = range.first; it != range.second; ++it)
                if (!firstLinkOnly || found[it->second].empty()) found[it->second].push_back(i);
        }
        folders.ForEachMatch(ExtractFilePath(p), [&](int k) { found[k].push_back(i); });
    }
    return found;
}

}  // namespace

void LinkStore::PasteRecords(const std::vector<TLinkRecord>& buffer, const std::string& dest, std::vector<bool> keep) {
    const int existing = LinkList.Count();
    if (keep.empty()) keep.assign(existing, true);
    // Records by exact path, each path's records chained in order: the list's below dest that
    // stay, then the new ones. The views point into the list and into added, neither of which
    // changes size before the end.
    std::vector<int> next(existing + buffer.size(), -1);
    struct Chain {
        int first, last;
    };
    std::unordered_map<std::string_view, Chain> byPath;
    byPath.reserve(buffer.size() * 2);
    auto append = [&](std::string_view p, int i) {
        auto [it, added] = byPath.try_emplace(p, Chain{i, i});
        if (!added) it->second.last = next[it->second.last] = i;
    };
    for (int i = 0; i < existing; ++i) {
        std::string_view p = LinkList[i].GetPath();
        if (keep[i] && StartsWith(p, dest)) append(p, i);
    }
    std::vector<bool> keepAdded;
    std::vector<TLinkRecord> added;
    added.reserve(buffer.size());
    keepAdded.reserve(buffer.size());
    std::string path;
    for (const TLinkRecord& c : buffer) {
        path.assign(dest);
        path.append(c.GetPath());
        auto it = byPath.find(path);
        if (it != byPath.end()) {
            // The first record of that path still in the list goes.
            for (int i = it->second.first; i >= 0; i = next[i]) {
                std::vector<bool>::reference alive = i < existing ? keep[i] : keepAdded[i - existing];
                if (!alive) continue;
                alive = false;
                break;
            }
        }
        added.push_back(WithPath(c, path));
        keepAdded.push_back(true);
        append(added.back().GetPath(), existing + static_cast<int>(added.size()) - 1);
    }
    size_t out = 0;
    for (size_t k = 0; k < added.size(); ++k)
        if (keepAdded[k]) added[out++] = added[k];
    added.resize(out);
    LinkList.Merge(keep, added);
}

bool LinkStore::CopyEntries(const TListing& selected) {
    if (selected.empty()) {
        MessageDlgBeep("Incorect selection !", TMsgDlgType::Information, TMsgDlgButtons::OK);
        return false;
    }
    CopyBuffer.clear();
    CopyNames.clear();
    CopySource = Folder;

    std::vector<const TListEntry*> entries;
    std::vector<std::string> prefixes;
    for (const TListEntry& e : selected) {
        if (e.IsUp()) continue;
        entries.push_back(&e);
        prefixes.emplace_back(e.Path);
        CopyNames.push_back(Concat(e.Name, "=", e.ItemType));
    }
    const std::vector<std::vector<int>> found = CaptureRecords(LinkList, entries, prefixes, true);
    for (size_t k = 0; k < entries.size(); ++k) {
        const TListEntry& e = *entries[k];
        const size_t cut = e.IsFolder() ? ParentFolderPath(e.Path).size() : 0;
        for (int i : found[k]) {
            std::string_view p = LinkList[i].GetPath();
            CopyBuffer.push_back(WithPath(LinkList[i], e.IsFolder() ? p.substr(std::min(cut, p.size()))
                                                                     : ExtractFileName(p)));
        }
    }
    // CompareRecordFolders: the folder parts, case-insensitively under the locale.
    if (CopyBuffer.size() >= 1000) PrepareFastSortKeys();
    std::vector<std::string> keys(CopyBuffer.size());
    for (size_t i = 0; i < CopyBuffer.size(); ++i)
        keys[i] = AnsiSortKey(ExtractFilePath(CopyBuffer[i].GetPath()));
    std::vector<size_t> order(CopyBuffer.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<TLinkRecord> sorted;
    sorted.reserve(CopyBuffer.size());
    for (size_t i : order) sorted.push_back(CopyBuffer[i]);
    CopyBuffer.swap(sorted);
    UpdateCommandStates();
    return true;
}

bool LinkStore::PasteEntries() { return PasteEntries(CurrentListing()); }

bool LinkStore::PasteEntries(const TListing& shown) {
    if (CopySource == Folder) {
        MessageDlgBeep(SameFolderPasteText, TMsgDlgType::Error, TMsgDlgButtons::OK);
        return false;
    }
    // Which names the listing holds as a folder entry and as a link entry, compared
    // case-insensitively through their sort keys.
    std::unordered_set<std::string> folderNames, linkNames;
    for (const TListEntry& e : shown) {
        if (e.IsFolder()) folderNames.insert(AnsiSortKey(e.Name));
        else if (e.ItemType == UrlType) linkNames.insert(AnsiSortKey(e.Name));
    }
    bool askFolders = true, askLinks = true;
    std::vector<std::pair<std::string, bool>> drops;
    std::string name, type;
    for (const std::string& text : CopyNames) {
        SplitNameType(text, name, type);
        const bool isFolder = type == FolderType;
        if (!isFolder && type != UrlType) continue;
        const std::string key = AnsiSortKey(name);
        if (!(isFolder ? folderNames : linkNames).count(key)) continue;
        bool& ask = isFolder ? askFolders : askLinks;
        if (!ask) continue;
        const std::string question =
            isFolder ? "The Folder already contains a folder named '" + name + "'.\n\r\n\r"
                       "If the links in the existing folder have the same URL as links in the\n\r"
                       "the folder you are copying, they will be replaced.\n\r"
                       "Do you still want to copy the folder ?"
                     : "This folder already contains a link with URL :\n\r" + name +
                       "\n\r\n\rWould you like to replace the existing link ?";
        TModalResult answer = MessageDlgBeep(question, TMsgDlgType::Warning,
                                             TMsgDlgButtons::YesNoNoToAllYesToAll);
        if (IsCancel(answer)) {
            DropFromBuffer(CopyBuffer, drops);
            return false;
        }
        if (answer == TModalResult::YesToAll) ask = false;
        if (answer == TModalResult::No) drops.emplace_back(name, isFolder);
    }
    DropFromBuffer(CopyBuffer, drops);
    if (CopyBuffer.empty()) return false;
    std::string_view longest;
    for (const TLinkRecord& c : CopyBuffer)
        if (c.GetPath().size() > longest.size()) longest = c.GetPath();
    if (!PathFits("paste", longest, Folder.size() + longest.size())) return false;
    PasteRecords(CopyBuffer, Folder);
    Changed();
    return true;
}

void LinkStore::CaptureDragEntries(const TListing& selected, bool findResults) {
    DragBuffer.clear();
    DragNames.clear();
    DragEnds.clear();
    DragSource = Folder;
    // Find results, like Classic style, list links of several folders: an entry is known by its
    // full path, never by its name in the current folder.
    DragByPath = ClassicStyle || findResults;
    std::vector<const TListEntry*> entries;
    std::vector<std::string> prefixes;
    for (const TListEntry& e : selected) {
        entries.push_back(&e);
        prefixes.push_back(Concat(Folder, e.Name, "\\"));
        DragNames.push_back(DragByPath ? Concat(e.Path, e.Name, "=", e.ItemType) : Concat(e.Name, "=", e.ItemType));
    }
    const std::vector<std::vector<int>> found = CaptureRecords(LinkList, entries, prefixes, false);
    size_t total = 0;
    for (const std::vector<int>& f : found) total += f.size();
    DragBuffer.reserve(total);
    for (size_t k = 0; k < selected.size(); ++k) {
        for (int i : found[k]) {
            std::string_view p = LinkList[i].GetPath();
            DragBuffer.push_back(WithPath(LinkList[i], selected[k].IsFolder() ? p.substr(Folder.size())
                                                                               : ExtractFileName(p)));
        }
        DragEnds.push_back(DragBuffer.size());
    }
}

bool LinkStore::MoveEntries(const std::string& target, const TFolderTree& tree,
                            TFolderTree::Node targetNode) {
    if (DragSource == target && !DragByPath) {
        MessageDlgBeep(SameFolderMoveText, TMsgDlgType::Error, TMsgDlgButtons::OK);
        return false;
    }
    // What the target holds, by name compared as Paste compares them: its folders, and its
    // links with the path of each.
    std::unordered_set<std::string> children;
    if (targetNode)
        for (TFolderTree::Node c = tree.FirstChild(targetNode); c; c = tree.NextSibling(c))
            children.insert(AnsiSortKey(tree.NodeText(c)));
    std::unordered_map<std::string, std::string> links;
    const bool linksDragged = std::any_of(DragNames.begin(), DragNames.end(), [](const std::string& t) {
        return t.size() > 4 && t.compare(t.size() - 4, 4, "=Url") == 0;
    });
    // A drag of folders alone meets no link: the pass over the list is left out.
    for (const TLinkRecord& r : LinkList) {
        if (!linksDragged) break;
        std::string_view p = r.GetPath();
        if (ExtractFilePath(p) != target || r.GetItemType() != UrlType || ExtractFileName(p).empty()) continue;
        links.emplace(AnsiSortKey(ExtractFileName(p)), std::string(p));
    }

    std::vector<bool> take(DragNames.size(), false);
    std::vector<std::string> folderPaths, linkPaths;
    bool askFolders = true, askLinks = true;
    std::string key, type;
    for (size_t k = 0; k < DragNames.size(); ++k) {
        SplitNameType(DragNames[k], key, type);
        const bool isFolder = type == FolderType;
        if (isFolder && StartsWith(target, DragSource + key + "\\")) {
            MessageDlgBeep(SameFolderMoveText, TMsgDlgType::Error, TMsgDlgButtons::OK);
            return false;
        }
        // The folder the entry comes from. A link of a listing of several folders that already
        // lies in the target stays where it is.
        const std::string from = DragByPath && !isFolder ? std::string(ExtractFilePath(key)) : DragSource;
        if (from == target) continue;
        const std::string name(DragByPath && !isFolder ? ExtractFileName(key) : std::string_view(key));
        const std::string nameKey = AnsiSortKey(name);
        const auto existing = links.find(nameKey);
        if (isFolder ? children.count(nameKey) > 0 : existing != links.end()) {
            bool& ask = isFolder ? askFolders : askLinks;
            TModalResult answer = TModalResult::YesToAll;
            if (ask)
                answer = MessageDlgBeep(
                    isFolder ? "The Folder already contains a folder named '" + name + "'.\n\r\n\r"
                               "If the links in the existing folder have the same URL as links in the\n\r"
                               "the folder you are copying, they will be replaced.\n\r"
                               "Do you still want to move the folder ?"
                             : "This folder already contains a link with URL :\n\r" + name +
                               "\n\r\n\rWould you like to replace the existing link ?",
                    TMsgDlgType::Warning, TMsgDlgButtons::YesNoNoToAllYesToAll);
            if (IsCancel(answer)) return false;
            if (answer == TModalResult::No) continue;
            if (answer == TModalResult::YesToAll) ask = false;
            // Replaced: also when its name differs in case, which the exact replacement misses.
            if (!isFolder) linkPaths.push_back(existing->second);
        }
        take[k] = true;
        if (isFolder) {
            folderPaths.push_back(DragSource + key + "\\");
        } else {
            linkPaths.push_back(from + name);
            // A later dragged link of the same name meets this one in the target.
            links[nameKey] = target + name;
        }
    }

    // The records of the entries that move (all of them, without a copy, when no answer kept one).
    std::vector<TLinkRecord> some;
    const bool all = std::find(take.begin(), take.end(), false) == take.end();
    for (size_t k = 0, begin = 0; !all && k < DragNames.size(); begin = DragEnds[k++])
        if (take[k]) some.insert(some.end(), DragBuffer.begin() + begin, DragBuffer.begin() + DragEnds[k]);
    const std::vector<TLinkRecord>& moving = all ? DragBuffer : some;
    if (moving.empty()) return false;
    std::string_view longest;
    for (const TLinkRecord& c : moving)
        if (c.GetPath().size() > longest.size()) longest = c.GetPath();
    if (!PathFits("move", longest, target.size() + longest.size())) return false;
    // One pass over the list for both: most records keep their place.
    PasteRecords(moving, target, KeepUnless(folderPaths, linkPaths));
    SetCurrentFolder(target);
    Changed();
    return true;
}
