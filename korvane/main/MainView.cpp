// The main window's view: filling the list and the tree, selection in both, the column sort,
// the find box, the view settings and the panels.
#include "Main.h"

#include "Browser.h"
#include "Paths.h"
#include "Settings.h"

using namespace forms;

namespace {

const COLORREF kFindFocusColor = 16769732;  // light blue
const COLORREF kWhite = RGB(255, 255, 255);

// Half of n rounded to the nearest whole number, halves to the even one.
int HalfRoundedToEven(int n) {
    int half = n / 2;
    if (n % 2 != 0 && half % 2 != 0) ++half;
    return half;
}

}  // namespace

// ---- filling

const TListEntry& TFMainKvKorvane::Entry(int row) const { return shown_[ListLinks.Item(row).Data]; }

bool TFMainKvKorvane::CurrentEntryValid() const {
    return CurrentItemIndex >= 0 && CurrentItemIndex < ListLinks.Count() &&
           (SendMessageA(ListLinks.Handle(), LVM_GETITEMSTATE, CurrentItemIndex, LVIS_SELECTED) & LVIS_SELECTED);
}

void TFMainKvKorvane::FillLinkList(const TRecordRefs& records, bool findResults) {
    ListLinks.BeginUpdate();
    prgbar.SetRange(0, Store.LinkList.Count());
    prgbar.SetStep(1);
    ListLinks.Clear();
    bool finding = findResults || (EditFind.Focused() && EditFind.Text().size() > 2);
    bool subtree = MClassic->Checked() || finding;
    findShown_ = finding;
    shown_ = subtree ? ListSubtree(records, Store.CurrentFolder()) : ListFolder(records, Store.CurrentFolder());
    prgbar.SetPosition(static_cast<int>(records.size()));
    for (size_t i = 0; i < shown_.size(); ++i)  // the texts come from shown_ through OnItemText
        ListLinks.Add(ListItem{{}, {}, shown_[i].IsFolder() ? 0 : 1, static_cast<int>(i)});
    prgbar.SetPosition(0);
    ListLinks.EndUpdate();
    // The new rows are in listing order with none selected: no sort arrow, no current entry,
    // and the path line names the folder listed until a row is chosen.
    ListLinks.ClearSortArrow();
    CurrentItemIndex = -1;
    TPath.SetCaption(" " + Store.CurrentFolder());
    if (MTreeEdit) UpdateCommandStates();
}

void TFMainKvKorvane::BuildFolderTree() {
    TreeLinks.BeginUpdate();
    clickedNode_ = TreeNode();
    // Only the root's children show.
    if (TreeNode root = LoadFolderTree(TreeLinks, Store.FolderOutline())) root.Select();
    TreeLinks.EndUpdate();
}

// ---- tree

std::string TFMainKvKorvane::NodeFolder(TreeNode node) const {
    std::string sub;
    for (TreeNode n = node; n && n.Parent(); n = n.Parent()) sub = n.Text() + "\\" + sub;
    return RootFolder + sub;
}

TreeNode TFMainKvKorvane::FolderNode(const std::string& path) const {
    return TreeNode(&TreeLinks, static_cast<HTREEITEM>(const_cast<void*>(FindFolderNode(*treeAdapter_, path))));
}

void TFMainKvKorvane::SelectFolderFromTree() {
    TreeNode node = TreeLinks.Selected();
    if (!node) return;
    Store.SetCurrentFolder(NodeFolder(node));
    FillLinkList();
}

void TFMainKvKorvane::ShowChangedFolder(const std::string& folder) {
    BuildFolderTree();
    if (TreeNode node = FolderNode(folder)) {
        node.Select();
        node.Expand(false);
    }
    Store.SetCurrentFolder(folder);
    FillLinkList();
}

void TFMainKvKorvane::TreeLinksChange(TreeNode) {
    if (TreeLinks.Focused()) SelectFolderFromTree();
}

void TFMainKvKorvane::TreeLinksChanging(TreeNode node, bool&) {
    if (node && node != TreeLinks.Root() && TreeLinks.Focused()) node.SetSelectedIndex(5);
}

void TFMainKvKorvane::TreeLinksEnter() { SelectFolderFromTree(); }

void TFMainKvKorvane::TreeLinksMouseDown(MouseButton button, unsigned, int x, int y) {
    TreeNode node = TreeLinks.NodeAt(x, y);
    if (!node) return;
    // The tree selects the node of a left press itself, after this: selected here first, the
    // press would count as the second click on a selected node, which starts a rename.
    if (button != MouseButton::Left) node.Select();
    clickedNode_ = node;
    if (node == TreeLinks.Root()) {
        Store.SetCurrentFolder(RootFolder);
        TPath.SetCaption(std::string(" ") + RootFolder);
    }
}

// ---- list

void TFMainKvKorvane::ListLinksSelectItem(int index, bool selected) {
    // A row taken out of the selection may be the current one: the commands follow either way.
    if (selected) {
        CurrentItemIndex = index;
        if ((MClassic->Checked() || findShown_) && CurrentEntryValid())
            TPath.SetCaption(Concat(" ", Entry(CurrentItemIndex).Path));
    }
    UpdateCommandStates();
}

void TFMainKvKorvane::ListLinksMouseDown(MouseButton, unsigned, int x, int y) {
    int i = ListLinks.ItemAt(x, y);
    if (i >= 0 && i == ListLinks.FocusedIndex()) CurrentItemIndex = i;
}

void TFMainKvKorvane::ListLinksKeyUp(WORD&, unsigned) { FollowFolderInTree(); }

void TFMainKvKorvane::FollowFolderInTree() {
    if (!CurrentEntryValid() || !Entry(CurrentItemIndex).IsFolder()) return;
    if (TreeNode node = FolderNode(Concat(Store.CurrentFolder(), Entry(CurrentItemIndex).Name, "\\"))) node.Select();
}

TListing TFMainKvKorvane::SelectedEntries() const {
    TListing selected;
    for (int row : ListLinks.SelectedIndices()) selected.push_back(Entry(row));
    return selected;
}

void TFMainKvKorvane::ListLinksEnter() {
    int count = ListLinks.Count();
    // A press on a row brings the focus along with the row it chose: moved on, the selection
    // would leave the row clicked for the one below it, which a drag or the menu then acts on.
    const bool pressed = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
    if (count > 0 && !pressed) {
        int sel = ListLinks.SelectedIndex();
        int next = sel < 0 ? 0 : std::min(sel + 1, count - 1);
        ListLinks.SetSelected(-1, false);
        ListLinks.SetSelected(next, true);
        ListLinks.SetFocused(next);
    }
    UpdateCommandStates();
}

void TFMainKvKorvane::ListLinksExit() { UpdateCommandStates(); }

void TFMainKvKorvane::ListLinksColumnClick(int column) {
    SortColumn = column;
    bool descending = ListLinks.SortDirection == sdDescending;
    TEntryOrder order(shown_, column, descending);
    ListLinks.OnCompare = [this, &order](const ListItem& a, const ListItem& b) {
        // Folder entries keep their listed order above the links (the sort is stable).
        if (shown_[a.Data].IsFolder() && shown_[b.Data].IsFolder()) return 0;
        return order.Compare(a.Data, b.Data);
    };
    // The keys belong to this listing: the comparison goes with the sort, even when the sort throws.
    struct ClearCompare {
        ListView& List;
        ~ClearCompare() { List.OnCompare = nullptr; }
    } clear{ListLinks};
    ListLinks.CustomSort();
    // The selection moved with its rows: the current entry is the focused row when chosen.
    const int focused = ListLinks.FocusedIndex();
    CurrentItemIndex = focused >= 0 && SendMessageA(ListLinks.Handle(), LVM_GETITEMSTATE, focused, LVIS_SELECTED)
                           ? focused
                           : ListLinks.SelectedIndex();
    UpdateCommandStates();
}

// ---- find box

void TFMainKvKorvane::EditFindEnter() { EditFind.SetColor(kFindFocusColor); }
void TFMainKvKorvane::EditFindExit() { EditFind.SetColor(kWhite); }

void TFMainKvKorvane::EditFindChange() {
    std::string text = EditFind.Text();
    if (text.empty()) FillLinkList();
    else if (text.size() > 2) FillLinkList(Store.FindMatches(text));
}

// ---- view settings

void TFMainKvKorvane::ViewStyleClick(bool classic) {
    (classic ? MClassic : MExplorer)->SetChecked(true);
    (classic ? BClassic : BExplorer)->SetDown(true);
    Store.ClassicStyle = classic;
    FillLinkList();
}

void TFMainKvKorvane::ViewModeClick(ViewStyle view) {
    ListLinks.Clear();
    ListLinks.SetViewStyle(view);
    MenuItem* item = view == ViewStyle::Icon ? MLargeIcons : view == ViewStyle::List ? MList : MDetails;
    ToolButton* button = view == ViewStyle::Icon ? BLargeIcons : view == ViewStyle::List ? BList : BReport;
    item->SetChecked(true);
    button->SetDown(true);
    FillLinkList();
}

void TFMainKvKorvane::StatusbarClick() {
    MStatusbar->SetChecked(!MStatusbar->Checked());
    KvStatusBar.SetVisible(MStatusbar->Checked());
}

void TFMainKvKorvane::ToolbarClick() {
    MToolbar->SetChecked(!MToolbar->Checked());
    ControlBar.SetVisible(MToolbar->Checked());
}

void TFMainKvKorvane::RefreshClick() { FillLinkList(); }

void TFMainKvKorvane::TreePanelClick() {
    // The button goes with the tree's header into the list's path line, the way back. Its bar
    // is measured, not read: squeezed on the way, the bar's own width would be none.
    const int bar = TreeToolBar.IdealSize().cx;
    if (Panel2.Visible()) {
        Panel2.SetVisible(false);
        Splitter1.SetVisible(false);
        Panel5.SetAlign(Align::Left);
        Panel5.SetParent(&Panel6);
        TreeToolBar.SetWidth(bar);
        Panel5.SetWidth(bar);
        ToolButton2->SetImageIndex(1);
    } else {
        Panel5.SetAlign(Align::Top);
        Panel5.SetParent(&Panel2);
        TreeToolBar.SetWidth(bar);
        Panel2.SetVisible(true);
        Splitter1.SetVisible(true);
        Realign();
        ToolButton2->SetImageIndex(0);
    }
    MFolders->SetChecked(Panel2.Visible());
}

// ---- preview panel

int TFMainKvKorvane::HalfListHeight() const { return HalfRoundedToEven(ListLinks.Height()); }

void TFMainKvKorvane::ShowPreviewPanel() {
    bool show = MPreview->Checked();
    Panel10.SetVisible(show);
    Splitter2.SetVisible(show);
    Panel3.Realign();
    ToolButton3->SetImageIndex(show ? 3 : 2);
    if (!show && Browser) Browser->Close();
}

void TFMainKvKorvane::SetPreviewPanelHeight(int height) {
    // A stored height from a larger window, or a damaged value, must not leave the list less
    // than its minimum: the layout cuts the panel, and the cut height is the one kept.
    Panel10.SetHeight(std::max(height, 0));
    if (Panel10.Visible()) Panel10.SetHeight(Panel10.Height());
}

void TFMainKvKorvane::PreviewClick() {
    MPreview->SetChecked(!MPreview->Checked());
    ShowPreviewPanel();
    int height = settings::Settings(settings::Settings::Open::IfProductExists).Get(settings::BrowserHeight);
    if (height == 0) height = HalfListHeight();
    SetPreviewPanelHeight(height);
    PreviewHeight = Panel10.Visible() ? Panel10.Height() : height;
}

void TFMainKvKorvane::ApplyPreviewPanel() {
    int height = PreviewHeight ? PreviewHeight : HalfListHeight();
    ShowPreviewPanel();
    SetPreviewPanelHeight(height);
    if (PreviewHeight && Panel10.Visible()) PreviewHeight = Panel10.Height();
}

void TFMainKvKorvane::Splitter2Moved() {
    settings::Settings(settings::Settings::Open::IfProductExists).Set(settings::BrowserHeight, Panel10.Height());
    PreviewHeight = Panel10.Height();
}

