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
#include "TextRules.h"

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
    if (ListLinks.SelCount() == 0) {
        Store.MessageDlgBeep("Incorrect selection !", TMsgDlgType::Error, TMsgDlgButtons::OK);
        return;
    }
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
    PrepareAddItem();
    AddItem->SetupEdit(std::string(entry.Path), std::string(entry.Name), std::string(entry.Url));
    if (AddItem->ShowModal() == mrOk) {
        Store.LinkList.Sort();
        FillLinkList();
        Store.Modified = true;
        AddItem->EditMode = false;
        // The edited link itself when the refilled list shows it (a find result may lie elsewhere).
        const std::string name = AddItem->StoredDescription();
        for (int row = 0; row < ListLinks.Count(); ++row)
            if (Entry(row).Name == name && Entry(row).Path == entry.Path) {
                SelectRow(row);
                break;
            }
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
    FillLinkList();
}

void TFMainKvKorvane::ListRenameClick() {
    // The row the commands act on: visibly selected, and not "..".
    if (!ActEdit.Enabled() || !CurrentEntryValid() || Entry(CurrentItemIndex).IsUp()) return;
    ListLinks.EditLabel(CurrentItemIndex);
}

void TFMainKvKorvane::ListLinksEdited(int row, const std::wstring& text) {
    if (row < 0 || row >= ListLinks.Count() || Entry(row).IsUp()) return;
    // Copies: the refill below replaces the listing the entry's texts live in.
    const TListEntry entry = Entry(row);
    const std::string oldName(entry.Name), folder(entry.Path);
    if (entry.IsFolder()) {
        const TDescriptionText name = DescriptionToAnsi(std::wstring_view(text));
        if (!name.LeftOut.empty()) {
            Store.MessageDlgBeep("These characters of the folder name cannot be kept in a link file: " +
                                     NameCharacters(name.LeftOut) + "\r\nPlease enter a name in other characters.",
                                 TMsgDlgType::Warning, TMsgDlgButtons::OK);
            return;
        }
        if (!Store.RenameFolder(oldName, name.Text)) return;
        if (TreeNode node = FolderNodeOf(TreeLinks, Concat(Store.CurrentFolder(), oldName, "\\"))) {
            node.SetText(name.Text);
            SendMessageA(TreeLinks.Handle(), TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(node.Parent().Handle()));
        }
        FillLinkList();
        SelectEntryStartingWith(name.Text);
        UpdateCommandStates();
        return;
    }
    if (!Store.RenameLink(folder, oldName, text)) return;
    FillLinkList();
    // The renamed link itself when the refilled list shows it (a find result may no longer match).
    const std::string path = folder + DescriptionToAnsi(std::wstring_view(text)).Text;
    for (int i = 0; i < ListLinks.Count(); ++i)
        if (Concat(Entry(i).Path, Entry(i).Name) == path && !Entry(i).IsFolder()) {
            SelectRow(i);
            break;
        }
    UpdateCommandStates();
}

// ---- delete

void TFMainKvKorvane::DeleteClick() {
    const TListing selected = SelectedEntries();
    const int row = std::max(CurrentItemIndex - 1, 0);
    if (!Store.DeleteEntries(selected)) return;
    FillLinkList();
    // Links alone leave the folders, and so the tree, as they were.
    if (std::any_of(selected.begin(), selected.end(), [](const TListEntry& e) { return e.IsFolder(); }))
        BuildFolderTree();
    SelectRow(row);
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
    FillLinkList();
    BuildFolderTree();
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
    if (!lines->empty()) QueueHandOver(std::move(*lines));
    return true;
}

void TFMainKvKorvane::QueueHandOver(std::vector<std::string> lines) {
    // The same link handed over again while it still waits (a double start) is one dialog.
    if (std::find(handOvers_.begin(), handOvers_.end(), lines) == handOvers_.end())
        handOvers_.push_back(std::move(lines));
    // The dialog opens after the sender has been answered, so a second start never waits for
    // the user.
    PostMessageA(hwnd_, UM_HANDOVER, 0, 0);
}

void TFMainKvKorvane::ShowHandOver() {
    if (!AddItem || handOvers_.empty()) return;
    // Opened inside another modal window's loop (an Open dialog, a question, a DDE wait, the
    // Add or Edit dialog), the dialog would take that command's place: an Edit dialog's fields
    // were overwritten, and an Open or Import threw the new link away when it went on.
    if (!Application::Instance().AtTopLevel(hwnd_, UM_HANDOVER)) {
        Application::Instance().WhenIdle([h = hwnd_] { PostMessageA(h, UM_HANDOVER, 0, 0); });
        return;
    }
    std::vector<std::string> lines = std::move(handOvers_.front());
    handOvers_.pop_front();
    const std::string& description = lines.size() > 1 ? lines[1] : std::string();
    PrepareAddItem();
    AddItem->SetupAdd();
    AddItem->Prefill(lines[0], description);
    AddItem->SetStayOnTop(true);
    if (AddItem->ShowModal() == mrOk) Store.Modified = true;
    UpdateCommandStates();
    if (!handOvers_.empty()) PostMessageA(hwnd_, UM_HANDOVER, 0, 0);
}
