// Tree view and list view wrappers.
#include "Views.h"

#include "Forms.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace forms {

// ---- TreeNode

namespace {
TVITEMA GetItem(HWND tree, HTREEITEM item, UINT mask, char* buf = nullptr, int size = 0) {
    TVITEMA tv{};
    tv.mask = mask | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = buf;
    tv.cchTextMax = size;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return tv;
}
// Changes some fields of a node: fill sets the mask bits and values.
template <class F>
void SetItem(HWND tree, HTREEITEM item, F fill) {
    TVITEMA tv{};
    tv.hItem = item;
    fill(tv);
    tv.mask |= TVIF_HANDLE;
    SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}
}  // namespace

std::string TreeNode::Text() const {
    char buf[1024] = "";
    GetItem(tree_->Handle(), item_, TVIF_TEXT, buf, sizeof buf);
    return buf;
}

void TreeNode::SetText(const std::string& text) {
    SetItem(tree_->Handle(), item_, [&](TVITEMA& tv) { tv.mask = TVIF_TEXT, tv.pszText = const_cast<char*>(text.c_str()); });
}

TreeNode TreeNode::Parent() const {
    return {tree_, reinterpret_cast<HTREEITEM>(SendMessageA(tree_->Handle(), TVM_GETNEXTITEM, TVGN_PARENT,
                                                            reinterpret_cast<LPARAM>(item_)))};
}

TreeNode TreeNode::FirstChild() const {
    tree_->MakeChildren(*this);
    return {tree_, reinterpret_cast<HTREEITEM>(SendMessageA(tree_->Handle(), TVM_GETNEXTITEM, TVGN_CHILD,
                                                            reinterpret_cast<LPARAM>(item_)))};
}

bool TreeNode::HasChildren() const { return GetItem(tree_->Handle(), item_, TVIF_CHILDREN).cChildren != 0; }
bool TreeNode::ChildrenPending() const { return GetItem(tree_->Handle(), item_, TVIF_PARAM).lParam > 0; }

TreeNode TreeNode::NextSibling() const {
    return {tree_, reinterpret_cast<HTREEITEM>(SendMessageA(tree_->Handle(), TVM_GETNEXTITEM, TVGN_NEXT,
                                                            reinterpret_cast<LPARAM>(item_)))};
}

std::vector<TreeNode> TreeNode::Children() const {
    std::vector<TreeNode> out;
    for (TreeNode c = FirstChild(); c; c = c.NextSibling()) out.push_back(c);
    return out;
}

int TreeNode::Level() const {
    int level = 0;
    for (TreeNode p = Parent(); p; p = p.Parent()) ++level;
    return level;
}

void TreeNode::Expand(bool recurse) {
    tree_->MakeChildren(*this);
    SendMessageA(tree_->Handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item_));
    if (recurse)
        for (TreeNode c : Children()) c.Expand(true);
}

void TreeNode::Collapse(bool recurse) {
    SendMessageA(tree_->Handle(), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(item_));
    if (recurse)
        for (TreeNode c : Children()) c.Collapse(true);
}

bool TreeNode::Expanded() const { return (GetItem(tree_->Handle(), item_, TVIF_STATE).state & TVIS_EXPANDED) != 0; }
int TreeNode::ImageIndex() const { return GetItem(tree_->Handle(), item_, TVIF_IMAGE).iImage; }
int TreeNode::SelectedIndex() const { return GetItem(tree_->Handle(), item_, TVIF_SELECTEDIMAGE).iSelectedImage; }

void TreeNode::SetImageIndex(int i) {
    SetItem(tree_->Handle(), item_, [i](TVITEMA& tv) { tv.mask = TVIF_IMAGE, tv.iImage = i; });
}

void TreeNode::SetSelectedIndex(int i) {
    SetItem(tree_->Handle(), item_, [i](TVITEMA& tv) { tv.mask = TVIF_SELECTEDIMAGE, tv.iSelectedImage = i; });
}

void TreeNode::SetStateIndex(int i) {
    SetItem(tree_->Handle(), item_, [i](TVITEMA& tv) {
        tv.mask = TVIF_STATE;
        tv.stateMask = TVIS_STATEIMAGEMASK;
        tv.state = INDEXTOSTATEIMAGEMASK(i < 0 ? 0 : i);
    });
}

void TreeNode::Select() { SendMessageA(tree_->Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item_)); }
bool TreeNode::Selected() const { return tree_->Selected() == *this; }
void TreeNode::Delete() { SendMessageA(tree_->Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item_)); }

// ---- TreeView

TreeView::TreeView(Control* parent, DWORD style) {
    CreateNative(WC_TREEVIEWA, WS_VISIBLE | WS_TABSTOP | style, WS_EX_CLIENTEDGE, parent);
}

TreeView::~TreeView() {
    // The nodes go with the window; their deletion events must not reach handlers of a form
    // that is being destroyed.
    OnDeletion = nullptr;
}

void TreeView::SetImages(ImageList* images) {
    images_ = images;
    SendMessageA(hwnd_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
    // The platform widens the indent to the pictures' width: the one given stays.
    if (indent_ > 0) SendMessageA(hwnd_, TVM_SETINDENT, Scale(indent_), 0);
}

void TreeView::SetIndent(int indent) {
    indent_ = indent;
    SendMessageA(hwnd_, TVM_SETINDENT, Scale(indent), 0);
}

void TreeView::DpiChanged(int oldDpi, int newDpi) {
    Control::DpiChanged(oldDpi, newDpi);
    // Given again, the list's new picture size sets the rows' height.
    SetImages(images_);
}

void TreeView::Clear() {
    SendMessageA(hwnd_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    outline_ = Outline();
}

// pendingLine: the outline line whose children the node will get when it is opened, or -1.
// The node keeps it (plus one) as its item data until then.
TreeNode TreeView::Insert(HTREEITEM parent, HTREEITEM after, const std::string& text, int image, int selectedImage,
                          int pendingLine) const {
    TVINSERTSTRUCTA ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    ins.item.pszText = const_cast<char*>(text.c_str());
    ins.item.iImage = image;
    ins.item.iSelectedImage = selectedImage;
    if (pendingLine >= 0) {
        ins.item.mask |= TVIF_CHILDREN;
        ins.item.cChildren = 1;  // the expand button before the children exist
        ins.item.lParam = pendingLine + 1;
    }
    return {this, reinterpret_cast<HTREEITEM>(SendMessageA(hwnd_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)))};
}

TreeNode TreeView::Add(TreeNode parent, const std::string& text, int image, int selectedImage) {
    if (parent) MakeChildren(parent);  // the new node joins the children it will have
    return Insert(parent ? parent.Handle() : TVI_ROOT, SortByText ? TVI_SORT : TVI_LAST, text, image, selectedImage, -1);
}

void TreeView::LoadOutline(std::vector<OutlineLine> lines) {
    BeginUpdate();
    Clear();
    Outline o;
    const int n = static_cast<int>(lines.size());
    for (int i = 0; i < n; ++i)
        if (lines[i].Parent < -1 || lines[i].Parent >= i) lines[i].Parent = -1;  // parents come first
    o.childStart.assign(n + 1, 0);
    for (const OutlineLine& l : lines)
        if (l.Parent >= 0) ++o.childStart[l.Parent + 1];
    for (int i = 0; i < n; ++i) o.childStart[i + 1] += o.childStart[i];
    o.children.resize(o.childStart[n]);
    std::vector<int> next(o.childStart.begin(), o.childStart.end() - 1);
    for (int i = 0; i < n; ++i) {
        if (lines[i].Parent >= 0) o.children[next[lines[i].Parent]++] = i;
        else o.topLines.push_back(i);
    }
    o.descendants.assign(n, 0);
    for (int i = n - 1; i >= 0; --i)  // children come after their parents
        if (lines[i].Parent >= 0) o.descendants[lines[i].Parent] += 1 + o.descendants[i];
    o.lines = std::move(lines);
    outline_ = std::move(o);
    InsertLines(TVI_ROOT, outline_.topLines);
    EndUpdate();
}

void TreeView::MakeChildren(TreeNode node) const {
    if (!node) return;
    const Outline& o = outline_;
    LPARAM pending = GetItem(hwnd_, node.Handle(), TVIF_PARAM).lParam;
    if (pending <= 0 || pending > static_cast<LPARAM>(o.lines.size())) return;
    SetItem(hwnd_, node.Handle(), [](TVITEMA& tv) { tv.mask = TVIF_PARAM, tv.lParam = 0; });
    const int line = static_cast<int>(pending - 1);
    InsertLines(node.Handle(), std::vector<int>(o.children.begin() + o.childStart[line],
                                                o.children.begin() + o.childStart[line + 1]));
}

void TreeView::InsertLines(HTREEITEM parent, std::vector<int> lines) const {
    const Outline& o = outline_;
    if (SortByText)  // the order the platform's sorted insertion gives
        std::stable_sort(lines.begin(), lines.end(), [&](int a, int b) {
            return lstrcmpiA(o.lines[a].Text.c_str(), o.lines[b].Text.c_str()) < 0;
        });
    for (int line : lines) {
        const bool hasChildren = o.childStart[line + 1] > o.childStart[line];
        Insert(parent, TVI_LAST, o.lines[line].Text, 0, 0, hasChildren ? line : -1);
    }
}

void TreeView::LoadOutline(const std::string& text) {
    std::vector<OutlineLine> lines;
    std::vector<int> levels;  // the last line placed at each depth
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t depth = 0;
        while (depth < line.size() && line[depth] == '\t') ++depth;
        if (depth == line.size()) continue;
        std::string name = line.substr(depth);
        // A line deeper than one below the last is attached to its nearest existing ancestor.
        if (depth > levels.size()) depth = levels.size();
        lines.push_back({std::move(name), depth ? levels[depth - 1] : -1});
        levels.resize(depth);
        levels.push_back(static_cast<int>(lines.size()) - 1);
    }
    LoadOutline(std::move(lines));
}

TreeNode TreeView::Root() const {
    return {this, reinterpret_cast<HTREEITEM>(SendMessageA(hwnd_, TVM_GETNEXTITEM, TVGN_ROOT, 0))};
}

TreeNode TreeView::Selected() const {
    return {this, reinterpret_cast<HTREEITEM>(SendMessageA(hwnd_, TVM_GETNEXTITEM, TVGN_CARET, 0))};
}

int TreeView::Count() const { return static_cast<int>(SendMessageA(hwnd_, TVM_GETCOUNT, 0, 0)); }

HTREEITEM TreeView::Next(HTREEITEM item, UINT relation) const {
    return reinterpret_cast<HTREEITEM>(SendMessageA(hwnd_, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// Walks the made nodes only: a node whose children wait answers from the outline. (Each
// message to the platform's tree costs time per node it holds.)
int TreeView::Descendants(HTREEITEM item) const {
    const LPARAM pending = GetItem(hwnd_, item, TVIF_PARAM).lParam;
    if (pending > 0 && pending <= static_cast<LPARAM>(outline_.lines.size())) return outline_.descendants[pending - 1];
    int n = 0;
    for (HTREEITEM c = Next(item, TVGN_CHILD); c; c = Next(c, TVGN_NEXT)) n += 1 + Descendants(c);
    return n;
}

int TreeView::TotalCount() const {
    int n = 0;
    for (HTREEITEM top = Next(nullptr, TVGN_ROOT); top; top = Next(top, TVGN_NEXT)) n += 1 + Descendants(top);
    return n;
}

int TreeView::AbsoluteIndex(TreeNode node) const {
    if (!node) return -1;
    int index = 0;
    for (HTREEITEM n = node.Handle(); n;) {
        for (HTREEITEM s = Next(n, TVGN_PREVIOUS); s; s = Next(s, TVGN_PREVIOUS)) index += 1 + Descendants(s);
        n = Next(n, TVGN_PARENT);
        if (n) ++index;  // the parent itself comes before its children
    }
    return index;
}

TreeNode TreeView::NodeAtAbsoluteIndex(int index) const {
    if (index < 0) return {};
    for (HTREEITEM n = Next(nullptr, TVGN_ROOT); n;) {
        if (index == 0) return {this, n};
        const int below = Descendants(n);
        if (index <= below) {
            MakeChildren(TreeNode(this, n));
            n = Next(n, TVGN_CHILD);
            index -= 1;
        } else {
            index -= 1 + below;
            n = Next(n, TVGN_NEXT);
        }
    }
    return {};
}

TreeNode TreeView::NodeAt(int x, int y) const {
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    SendMessageA(hwnd_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    return {this, (hit.flags & TVHT_ONITEM) ? hit.hItem : nullptr};
}

void TreeView::BeginUpdate() {
    if (updating_++ == 0) SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
}

void TreeView::EndUpdate() {
    if (updating_ == 0 || --updating_ > 0) return;
    SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

TreeNode TreeView::TopItem() const {
    return {this, reinterpret_cast<HTREEITEM>(SendMessageA(hwnd_, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0))};
}

void TreeView::ScrollLines(int lines) {
    for (int i = 0; i < std::abs(lines); ++i) SendMessageA(hwnd_, WM_VSCROLL, lines < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
}

TreeNode TreeView::DropTarget() const {
    auto item = reinterpret_cast<HTREEITEM>(SendMessageA(hwnd_, TVM_GETNEXTITEM, TVGN_DROPHILITE, 0));
    if (item && !(GetItem(hwnd_, item, TVIF_STATE).state & TVIS_DROPHILITED)) item = nullptr;
    return {this, item};
}

void TreeView::SetDropTarget(TreeNode node) {
    TreeNode old = DropTarget();
    if (old == node) return;
    SendMessageA(hwnd_, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(node.Handle()));
    // Wine's tree ignores a null drop target while no node is selected; the old highlight then
    // goes by its state (and DropTarget reads the state).
    if (!node && old)
        SetItem(hwnd_, old.Handle(), [](TVITEMA& tv) {
            tv.mask = TVIF_STATE;
            tv.stateMask = TVIS_DROPHILITED;
            tv.state = 0;
        });
}

void TreeView::DragOver(Control* source, int x, int y, DragState state, bool& accept) {
    if (state != DragState::Leave && DragScrollEdge > 0) {
        if (y < Scale(DragScrollEdge)) ScrollLines(-1);
        else if (y > PixelClientRect().bottom - Scale(DragScrollEdge)) ScrollLines(1);
    }
    Control::DragOver(source, x, y, state, accept);
    SetDropTarget(state != DragState::Leave && accept ? NodeAt(x, y) : TreeNode());
}

bool TreeView::HandleNotify(NMHDR* hdr, LRESULT& result) {
    switch (hdr->code) {
    case TVN_SELCHANGINGA:
    case TVN_SELCHANGINGW: {
        auto* nm = reinterpret_cast<NMTREEVIEWA*>(hdr);
        bool allow = true;
        if (OnChanging) OnChanging(TreeNode(this, nm->itemNew.hItem), allow);
        result = !allow;
        return true;
    }
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
        if (OnSelect) OnSelect(Selected());
        if (ChangeDelay) changePending_ = SetTimer(hwnd_, 1, ChangeDelay, nullptr) != 0;
        else if (OnChange) OnChange(Selected());
        return true;
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
        auto* nm = reinterpret_cast<NMTREEVIEWA*>(hdr);
        if (nm->action & TVE_EXPAND) MakeChildren(TreeNode(this, nm->itemNew.hItem));
        result = FALSE;
        return true;
    }
    case TVN_DELETEITEMA:
    case TVN_DELETEITEMW:
        if (OnDeletion) OnDeletion(TreeNode(this, reinterpret_cast<NMTREEVIEWA*>(hdr)->itemOld.hItem));
        return true;
    case TVN_BEGINLABELEDITA: {
        auto* nm = reinterpret_cast<NMTVDISPINFOA*>(hdr);
        bool allow = true;
        if (OnEditing) OnEditing(TreeNode(this, nm->item.hItem), allow);
        editing_ = allow ? nm->item.hItem : nullptr;
        result = !allow;
        return true;
    }
    case TVN_ENDLABELEDITA: {
        auto* nm = reinterpret_cast<NMTVDISPINFOA*>(hdr);
        result = FALSE;
        // Wine ends an edit a second time when the editor loses the focus on its way out: one
        // edit, one OnEdited.
        if (nm->item.hItem != editing_) return true;
        editing_ = nullptr;
        if (!nm->item.pszText) return true;
        std::string text = nm->item.pszText;
        TreeNode node(this, nm->item.hItem);
        if (OnEdited) OnEdited(node, text);
        node.SetText(text);
        return true;
    }
    }
    return false;
}

LRESULT TreeView::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp == 1) {
        KillTimer(hwnd_, 1);
        changePending_ = false;
        if (OnChange) OnChange(Selected());
        return 0;
    }
    return Control::WndProc(msg, wp, lp);
}

// ---- ListView

namespace {
const int kDragImageOffset = 16;  // pixels between the pointer and the drag picture
}  // namespace

ListView::ListView(Control* parent) {
    // The image lists belong to their ImageList objects, which may serve other controls too:
    // without LVS_SHAREIMAGELISTS the list would destroy them with itself.
    CreateNative(WC_LISTVIEWA,
                 WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE |
                     LVS_SHAREIMAGELISTS,
                 WS_EX_CLIENTEDGE, parent);
}

void ListView::AddColumn(const std::string& caption, int width, int format) {
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    col.fmt = format;
    col.cx = Scale(width);
    col.pszText = const_cast<char*>(caption.c_str());
    int n = ColumnCount();
    col.iSubItem = n;
    SendMessageA(hwnd_, LVM_INSERTCOLUMNA, n, reinterpret_cast<LPARAM>(&col));
}

HWND ListView::Header() const { return reinterpret_cast<HWND>(SendMessageA(hwnd_, LVM_GETHEADER, 0, 0)); }

int ListView::ColumnCount() const { return static_cast<int>(SendMessageA(Header(), HDM_GETITEMCOUNT, 0, 0)); }

void ListView::SetViewStyle(ViewStyle v) {
    view_ = v;
    LONG style = GetWindowLongA(hwnd_, GWL_STYLE) & ~LVS_TYPEMASK;
    style |= v == ViewStyle::Icon ? LVS_ICON : v == ViewStyle::List ? LVS_LIST : LVS_REPORT;
    SetWindowLongA(hwnd_, GWL_STYLE, style);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void ListView::SetSmallImages(ImageList* images) {
    small_ = images;
    SendMessageA(hwnd_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

void ListView::SetLargeImages(ImageList* images) {
    large_ = images;
    SendMessageA(hwnd_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

int ListView::ColumnWidth(int column) const {
    return Unscale(static_cast<int>(SendMessageA(hwnd_, LVM_GETCOLUMNWIDTH, column, 0)));
}

void ListView::SetColumnWidth(int column, int width) {
    SendMessageA(hwnd_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(Scale(width), 0));
}

void ListView::DpiChanged(int oldDpi, int newDpi) {
    Control::DpiChanged(oldDpi, newDpi);
    SetSmallImages(small_);
    SetLargeImages(large_);
    // The widths the user gave the columns, at the new scale.
    for (int c = 0, n = ColumnCount(); c < n; ++c) {
        const int px = static_cast<int>(SendMessageA(hwnd_, LVM_GETCOLUMNWIDTH, c, 0));
        SendMessageA(hwnd_, LVM_SETCOLUMNWIDTH, c, MAKELPARAM(MulDiv(px, newDpi, oldDpi), 0));
    }
}

void ListView::Clear() {
    items_.clear();
    SyncCount();
}

void ListView::Add(ListItem item) {
    items_.push_back(std::move(item));
    if (!updating_) SyncCount();
}

void ListView::BeginUpdate() {
    if (updating_++ == 0) SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
}

void ListView::EndUpdate() {
    if (updating_ == 0 || --updating_ > 0) return;
    SyncCount();
    SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void ListView::SyncCount() {
    SendMessageA(hwnd_, LVM_SETITEMCOUNT, items_.size(), 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

std::string ListView::ItemText(int row, int col) const {
    char buf[1024] = "";
    LVITEMA it{};
    it.iSubItem = col;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    SendMessageA(hwnd_, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&it));
    return buf;
}

int ListView::SelectedIndex() const {
    return static_cast<int>(SendMessageA(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::vector<int> ListView::SelectedIndices() const {
    // One message per selected row: sent through the subclass chain each costs tens of
    // microseconds under Wine, too much for 10,000 rows, so they go to the list's own procedure.
    const auto listProc = reinterpret_cast<WNDPROC>(GetClassLongPtrA(hwnd_, GCLP_WNDPROC));
    std::vector<int> out;
    out.reserve(SelCount());
    for (int i = -1;;) {
        i = static_cast<int>(CallWindowProcA(listProc, hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED));
        if (i < 0) break;
        out.push_back(i);
    }
    return out;
}

int ListView::SelCount() const { return static_cast<int>(SendMessageA(hwnd_, LVM_GETSELECTEDCOUNT, 0, 0)); }

void ListView::SetSelected(int i, bool selected) {
    LVITEMA it{};
    it.stateMask = LVIS_SELECTED;
    it.state = selected ? LVIS_SELECTED : 0;
    SendMessageA(hwnd_, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&it));
}

void ListView::SelectAll() { SetSelected(-1, true); }

int ListView::FocusedIndex() const {
    return static_cast<int>(SendMessageA(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

int ListView::ItemAt(int x, int y) const {
    LVHITTESTINFO hit{};
    hit.pt = {x, y};
    return static_cast<int>(SendMessageA(hwnd_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

void ListView::SetFocused(int i) {
    LVITEMA it{};
    it.stateMask = LVIS_FOCUSED;
    it.state = LVIS_FOCUSED;
    SendMessageA(hwnd_, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&it));
    SendMessageA(hwnd_, LVM_ENSUREVISIBLE, i, FALSE);
}

void ListView::CustomSort() {
    if (!OnCompare) return;
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return OnCompare(items_[a], items_[b]) < 0; });
    std::vector<int> selected = SelectedIndices();
    int focused = FocusedIndex();
    std::vector<int> newIndex(items_.size());
    std::vector<ListItem> sorted;
    sorted.reserve(items_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newIndex[order[i]] = static_cast<int>(i);
        sorted.push_back(std::move(items_[order[i]]));
    }
    items_ = std::move(sorted);
    sorting_ = true;
    SetSelected(-1, false);
    for (int s : selected) SetSelected(newIndex[s], true);
    if (focused >= 0) SetFocused(newIndex[focused]);
    sorting_ = false;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void ListView::ColumnClicked(int column) {
    if (OnColumnClick) OnColumnClick(column);
}

template <class Row, class CopyFn>
void ListView::FillDispInfo(Row& it, CopyFn copy) const {
    if (it.iItem < 0 || it.iItem >= Count()) return;
    const ListItem& item = items_[it.iItem];
    if ((it.mask & LVIF_TEXT) && it.cchTextMax > 0) {
        std::string_view text;
        if (OnItemText) text = OnItemText(item, it.iSubItem);
        else if (it.iSubItem == 0) text = item.Caption;
        else if (it.iSubItem - 1 < static_cast<int>(item.SubItems.size())) text = item.SubItems[it.iSubItem - 1];
        copy(text, it.pszText, it.cchTextMax);
    }
    if (it.mask & LVIF_IMAGE) it.iImage = item.ImageIndex;
}

bool ListView::EditLabel(int row) {
    if (row < 0 || row >= Count() || Editing()) return false;
    SetFocus();
    // Only for this edit: with the style on, a click on a selected row would start one too.
    SetWindowLongA(hwnd_, GWL_STYLE, GetWindowLongA(hwnd_, GWL_STYLE) | LVS_EDITLABELS);
    editRow_ = row;
    // The wide message makes a Unicode field, which keeps what the code page lacks as typed.
    editor_ = reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_EDITLABELW, row, 0));
    if (!editor_) {
        editRow_ = -1;
        SetWindowLongA(hwnd_, GWL_STYLE, GetWindowLongA(hwnd_, GWL_STYLE) & ~LVS_EDITLABELS);
    }
    return editor_ != nullptr;
}

bool ListView::HandleNotify(NMHDR* hdr, LRESULT& result) {
    switch (hdr->code) {
    case LVN_BEGINLABELEDITA:
    case LVN_BEGINLABELEDITW:
        result = editRow_ < 0;  // only the edits EditLabel starts
        return true;
    case LVN_ENDLABELEDITA:
    case LVN_ENDLABELEDITW: {
        result = FALSE;  // the owner's texts are shown, refilled by the owner
        if (editRow_ < 0) return true;
        const int row = editRow_;
        const HWND editor = editor_;
        editRow_ = -1;
        editor_ = nullptr;
        SetWindowLongA(hwnd_, GWL_STYLE, GetWindowLongA(hwnd_, GWL_STYLE) & ~LVS_EDITLABELS);
        const void* confirmed = hdr->code == LVN_ENDLABELEDITA
                                    ? static_cast<const void*>(reinterpret_cast<NMLVDISPINFOA*>(hdr)->item.pszText)
                                    : static_cast<const void*>(reinterpret_cast<NMLVDISPINFOW*>(hdr)->item.pszText);
        if (!confirmed) return true;  // Escape
        // The field itself, which still exists, holds what was typed whole; an ANSI notice would
        // have turned what the code page lacks into "?".
        std::wstring text;
        if (IsWindow(editor)) {
            text.resize(GetWindowTextLengthW(editor) + 1);
            text.resize(GetWindowTextW(editor, text.data(), static_cast<int>(text.size())));
        } else if (hdr->code == LVN_ENDLABELEDITW) {
            text = reinterpret_cast<NMLVDISPINFOW*>(hdr)->item.pszText;
        } else {
            const char* ansi = reinterpret_cast<NMLVDISPINFOA*>(hdr)->item.pszText;
            text.resize(MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0));
            MultiByteToWideChar(CP_ACP, 0, ansi, -1, text.data(), static_cast<int>(text.size()));
            if (!text.empty()) text.pop_back();
        }
        // After the list is done with its edit: the owner's refill and notices come outside it.
        if (OnEdited) Application::Instance().WhenIdle([this, row, text] { if (OnEdited) OnEdited(row, text); });
        return true;
    }
    case LVN_GETDISPINFOA:
        FillDispInfo(reinterpret_cast<NMLVDISPINFOA*>(hdr)->item, [](std::string_view t, char* out, int n) {
            size_t len = std::min(t.size(), static_cast<size_t>(n - 1));
            std::memcpy(out, t.data(), len);
            out[len] = 0;
        });
        return true;
    case LVN_GETDISPINFOW:
        FillDispInfo(reinterpret_cast<NMLVDISPINFOW*>(hdr)->item, [](std::string_view t, wchar_t* out, int n) {
            const int size = static_cast<int>(t.size());
            int len = size ? MultiByteToWideChar(CP_ACP, 0, t.data(), size, out, n - 1) : 0;
            if (len == 0 && size) {  // longer than the list's buffer: cut it to fit
                std::wstring wide(MultiByteToWideChar(CP_ACP, 0, t.data(), size, nullptr, 0), L'\0');
                MultiByteToWideChar(CP_ACP, 0, t.data(), size, wide.data(), static_cast<int>(wide.size()));
                len = std::min(static_cast<int>(wide.size()), n - 1);
                std::copy(wide.begin(), wide.begin() + len, out);
            }
            out[len] = 0;
        });
        return true;
    case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        if (sorting_ || !(nm->uChanged & LVIF_STATE) || nm->iItem < 0 || !OnSelectItem) return true;
        const UINT changed = nm->uOldState ^ nm->uNewState;
        if (changed & LVIS_SELECTED)
            OnSelectItem(nm->iItem, (nm->uNewState & LVIS_SELECTED) != 0);
        else if ((changed & LVIS_FOCUSED) && (nm->uNewState & LVIS_FOCUSED) && (nm->uNewState & LVIS_SELECTED))
            OnSelectItem(nm->iItem, true);  // the end of a range that was selected before the focus got there
        return true;
    }
    case LVN_ODSTATECHANGED: {
        auto* nm = reinterpret_cast<NMLVODSTATECHANGE*>(hdr);
        if (sorting_ || !((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED) || !OnSelectItem) return true;
        int focused = FocusedIndex();
        int index = focused >= nm->iFrom && focused <= nm->iTo ? focused : nm->iTo;
        OnSelectItem(index, (nm->uNewState & LVIS_SELECTED) != 0);
        return true;
    }
    case LVN_BEGINDRAG: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        if (!OnStartDrag || nm->iItem < 0) return false;
        OnStartDrag();
        POINT corner{};
        auto image = reinterpret_cast<HIMAGELIST>(
            SendMessageA(hwnd_, LVM_CREATEDRAGIMAGE, nm->iItem, reinterpret_cast<LPARAM>(&corner)));
        // The picture follows beside and below the pointer rather than over it, so that the
        // highlighted place of the drop stays in sight.
        BeginDrag(image, {-kDragImageOffset, -kDragImageOffset / 2});
        return true;
    }
    case LVN_COLUMNCLICK:
        ColumnClicked(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
        return true;
    case NM_DBLCLK:
        if (OnDblClick) OnDblClick();
        return true;
    case NM_CLICK:
        if (OnClick) OnClick();
        return true;
    }
    return false;
}



// ---- pop-up menus opened by the keyboard

POINT TreeView::KeyboardMenuPoint() const {
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(hwnd_, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item) return Control::KeyboardMenuPoint();
    SendMessageA(hwnd_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = item;
    if (!SendMessageA(hwnd_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return Control::KeyboardMenuPoint();
    POINT pt{r.left + (r.bottom - r.top) / 2, r.bottom};
    ClientToScreen(hwnd_, &pt);
    return pt;
}

POINT ListView::KeyboardMenuPoint() const {
    int row = FocusedIndex();
    if (row < 0) row = SelectedIndex();
    if (row < 0) return Control::KeyboardMenuPoint();
    SendMessageA(hwnd_, LVM_ENSUREVISIBLE, row, FALSE);
    RECT r{};
    r.left = LVIR_LABEL;
    if (!SendMessageA(hwnd_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r))) return Control::KeyboardMenuPoint();
    RECT client = PixelClientRect();
    POINT pt{std::max(client.left, std::min<LONG>(r.left + (r.bottom - r.top) / 2, client.right - 1)), r.bottom};
    ClientToScreen(hwnd_, &pt);
    return pt;
}

}  // namespace forms
