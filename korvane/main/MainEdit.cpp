// The main window's editing commands: add and edit through the Add/Edit URL dialog, new folder,
// rename, delete, copy and paste, the address commands, opening entries from the list, and the
// Add dialog opened by a second start.
#include "Main.h"

#include "AddItem.h"
#include "Browser.h"
#include "HandOver.h"
#include "OpenUrl.h"
#include "Paths.h"
#include "System.h"

#include <algorithm>

using namespace forms;

// ---- list selection

void TFMainKvKorvane::SelectRow(int row) {
    if (row < 0 || row >= ListLinks.Count()) return;
    ListLinks.SetSelected(-1, false);
    ListLinks.SetSelected(row, true);
    ListLinks.SetFocused(row);
}

void TFMainKvKorvane::SelectEntryStartingWith(const std::string& name) {
    for (int row = 0; row < ListLinks.Count(); ++row)
        if (StartsWithAscii(Entry(row).Name, name)) {
            SelectRow(row);
            return;
        }
}

void TFMainKvKorvane::PrepareSortKeysWhenIdle() {
    if (sortKeys_.Enabled() || Store.LinkList.SortKeysReady()) return;
    sortKeys_.SetInterval(30);
    // About 10 ms of work a tick: the window stays responsive while the keys are made.
    sortKeys_.OnTimer = [this] {
        if (Store.LinkList.PrepareSortKeys(5000)) sortKeys_.SetEnabled(false);
    };
    sortKeys_.SetEnabled(true);
}

// ---- the Add/Edit URL dialog

void TFMainKvKorvane::PrepareAddItem() {
    TAddItemContext& c = AddItem->Context;
    c.Store = &Store;
    c.Prompter = Prompter;
    c.Refill = [this] { FillLinkList(); };
    c.InsertFolder = [this](const std::string& parent, const std::string& name) { InsertFolderNode(parent, name); };
    c.CaptureBrowserPage = [] { return CaptureBrowserPage("IExplore"); };
    AddItem->TreeViewAdd.SetImages(&SmallImages);
}

void TFMainKvKorvane::AddClick() {
    if (!AddItem) return;
    PrepareAddItem();
    AddItem->SetupAdd();
    if (AddItem->ShowModal() == mrOk) Store.Modified = true;
    UpdateCommandStates();
}

void TFMainKvKorvane::EditClick() {
    if (!CurrentEntryValid() || Entry(CurrentItemIndex).IsUp()) return;
    const TListEntry entry = Entry(CurrentItemIndex);
    if (entry.IsFolder()) {
        const std::string oldName(entry.Name);
        std::string name = oldName;
        if (!Prompter->Query("Rename folder", "New folder name", name)) return;
        if (!Store.RenameFolder(oldName, name)) return;
        if (TreeNode node = FolderNodeOf(TreeLinks, Concat(Store.CurrentFolder(), oldName, "\\"))) {
            node.SetText(name);
            SendMessageA(TreeLinks.Handle(), TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(node.Parent().Handle()));
        }
        FillLinkList();
        SelectEntryStartingWith(name);
        UpdateCommandStates();
        return;
    }
    if (!AddItem) return;
    if (ListLinks.SelCount() == 0) {
        Store.MessageDlgBeep("Incorrect selection !", TMsgDlgType::Error, TMsgDlgButtons::OK);
        return;
    }
    PrepareAddItem();
    AddItem->SetupEdit(std::string(entry.Path), std::string(entry.Name), std::string(entry.Url));
    if (AddItem->ShowModal() == mrOk) {
        Store.LinkList.Sort();
        FillLinkList();
        Store.Modified = true;
        AddItem->EditMode = false;
        SelectEntryStartingWith(AddItem->StoredDescription());
    }
    UpdateCommandStates();
}

// ---- new folder, rename in the tree

void TFMainKvKorvane::InsertFolderNode(const std::string& parentFolder, const std::string& name) {
    TreeNode parent = FolderNodeOf(TreeLinks, parentFolder);
    if (!parent) return;  // shown once the tree is built again
    TreeLinks.Add(parent, name);
    SendMessageA(TreeLinks.Handle(), TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(parent.Handle()));
    parent.Expand(false);
}

void TFMainKvKorvane::NewFolderClick() {
    std::string name;
    if (!Prompter->Query("New Folder", "Folder Name", name)) return;
    if (!Store.NewFolder(name)) return;
    InsertFolderNode(Store.CurrentFolder(), name);
    FillLinkList();
    if (!MClassic->Checked()) SelectEntryStartingWith(name);
}

void TFMainKvKorvane::TreeEditClick() {
    // The selected node: a mouse press selects the node it presses, and keys move the selection.
    TreeNode node = TreeLinks.Selected();
    if (!node || node == TreeLinks.Root()) return;
    TreeLinks.SetFocus();
    SendMessageA(TreeLinks.Handle(), TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(node.Handle()));
}

void TFMainKvKorvane::TreeLinksEdited(TreeNode node, std::string& text) {
    const std::string old = node.Text();
    // The node being edited is the folder that is renamed, even when the change of the tree's
    // selection has not reached the list yet.
    const std::string folder = NodeFolderPath(node);
    if (folder != Store.CurrentFolder()) {
        Store.SetCurrentFolder(folder);
        TPath.SetCaption(" " + Store.CurrentFolder());
        FillLinkList();
    }
    if (!Store.RenameCurrentFolder(old, text)) {
        text = old;
        return;
    }
    text = LastPathComponent(Store.CurrentFolder());
    node.SetText(text);
    if (TreeNode parent = node.Parent())
        SendMessageA(TreeLinks.Handle(), TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(parent.Handle()));
    TPath.SetCaption(" " + Store.CurrentFolder());
    FillLinkList();
}

// ---- delete

void TFMainKvKorvane::DeleteClick() {
    const TListing selected = SelectedEntries();
    if (!Store.DeleteEntries(selected)) return;
    FillLinkList();
    // Links alone leave the folders, and so the tree, as they were.
    if (std::any_of(selected.begin(), selected.end(), [](const TListEntry& e) { return e.IsFolder(); }))
        BuildFolderTree();
    if (CurrentItemIndex > 0) --CurrentItemIndex;
    SelectRow(CurrentItemIndex);
    UpdateCommandStates();
    if (ListLinks.Count() > 0 && CurrentEntryValid()) {
        auto node = FindFolderNode(*treeAdapter_, Concat(Store.CurrentFolder(), Entry(CurrentItemIndex).Name, "\\"));
        if (node) treeAdapter_->ToNode(node).Select();
    }
}

void TFMainKvKorvane::TreeDeleteClick() {
    TreeNode node = TreeLinks.Selected();
    if (!node || node == TreeLinks.Root()) return;
    if (!Store.DeleteFolder(NodeFolderPath(node), node.Text())) return;
    // The folder is gone: the root becomes the current folder, in the list as in the tree.
    Store.SetCurrentFolder(RootFolder);
    TPath.SetCaption(std::string(" ") + RootFolder);
    FillLinkList();
    BuildFolderTree();
    if (CurrentItemIndex > 0) --CurrentItemIndex;
    UpdateCommandStates();
}

// ---- copy and paste

void TFMainKvKorvane::CopyClick() {
    Store.CopyEntries(SelectedEntries());
    UpdateCommandStates();
}

void TFMainKvKorvane::PasteClick() {
    // The clashes are looked for among the entries of the folder, not of a find result.
    if (!(findShown_ ? Store.PasteEntries() : Store.PasteEntries(shown_))) return;
    FillLinkList();
    if (std::any_of(Store.CopyBuffer.begin(), Store.CopyBuffer.end(), [](const TLinkRecord& r) { return r.IsFolder(); }))
        BuildFolderTree();
    FollowFolderInTree();
    SelectRow(0);
    UpdateCommandStates();
}

void TFMainKvKorvane::SelectAllClick() { ListLinks.SelectAll(); }

// ---- addresses

void TFMainKvKorvane::CopyUrlClick() {
    if (!CurrentEntryValid() || Entry(CurrentItemIndex).IsFolder()) return;
    SetClipboardText(std::string(Entry(CurrentItemIndex).Url));
}

void TFMainKvKorvane::BrowseNewClick() {
    if (!CurrentEntryValid() || Entry(CurrentItemIndex).IsFolder()) return;
    OpenInBrowser(std::string(Entry(CurrentItemIndex).Url));
}

void TFMainKvKorvane::BrowseActiveClick() {
    if (!CurrentEntryValid() || Entry(CurrentItemIndex).IsFolder()) return;
    OpenInActiveWindow(hwnd_, std::string(Entry(CurrentItemIndex).Url));
}

// ---- opening entries

void TFMainKvKorvane::ListLinksKeyDown(WORD& key, unsigned) {
    if (key != VK_RETURN) return;
    key = 0;
    OpenEntry(false);
}

void TFMainKvKorvane::OpenEntry(bool byDoubleClick) {
    if (ListLinks.Count() == 0 || !CurrentEntryValid()) return;
    const TListEntry entry = Entry(CurrentItemIndex);
    if (!entry.IsFolder()) {
        const std::string url(entry.Url);
        if (!MPreview->Checked()) OpenInBrowser(url);
        else if (Browser) Browser->NavigateFromList(url, byDoubleClick);
        return;
    }
    if (entry.IsUp()) {
        const std::string left = LastPathComponent(Store.CurrentFolder());
        Store.GoUp();
        TPath.SetCaption(" " + Store.CurrentFolder());
        FillLinkList();
        SelectEntryStartingWith(left);
    } else {
        Store.EnterFolder(std::string(entry.Name));
        TPath.SetCaption(" " + Store.CurrentFolder());
        FillLinkList();
        SelectRow(0);
    }
    if (byDoubleClick) FollowFolderInTree();
}

// ---- hand-over from a second start

bool TFMainKvKorvane::HandOverReceived(const COPYDATASTRUCT* data) {
    std::optional<std::vector<std::string>> lines = ParseHandOver(data);
    if (!lines) return false;
    if (lines->empty()) return true;
    handOver_ = std::move(*lines);
    // The dialog opens after the sender has been answered, so a second start never waits for
    // the user.
    PostMessageA(hwnd_, UM_HANDOVER, 0, 0);
    return true;
}

void TFMainKvKorvane::ShowHandOver() {
    if (!AddItem || handOver_.empty()) return;
    std::vector<std::string> lines = std::move(handOver_);
    handOver_.clear();
    const std::string& description = lines.size() > 1 ? lines[1] : std::string();
    if (AddItem->Visible()) {
        AddItem->Prefill(lines[0], description);
        AddItem->SetStayOnTop(true);
        return;
    }
    PrepareAddItem();
    AddItem->SetupAdd();
    AddItem->Prefill(lines[0], description);
    AddItem->SetStayOnTop(true);
    if (AddItem->ShowModal() == mrOk) Store.Modified = true;
    UpdateCommandStates();
}
