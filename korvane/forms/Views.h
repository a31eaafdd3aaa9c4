// Tree view and list view wrappers: nodes as light handles, a tree filled as it is opened, a
// virtual list with sorting, and both ends of dragging rows onto nodes.
#pragma once
#include "Controls.h"

#include <string>
#include <string_view>

namespace forms {

class TreeView;

// One line of an outline the tree is filled from: its text and the index of its parent line
// (-1 for a top line); a parent line comes before its children.
struct OutlineLine {
    std::string Text;
    int Parent = -1;
};

// A light handle over a native tree node.
class TreeNode {
public:
    TreeNode() = default;
    TreeNode(const TreeView* tree, HTREEITEM item) : tree_(tree), item_(item) {}
    explicit operator bool() const { return item_ != nullptr; }
    bool operator==(const TreeNode& o) const { return item_ == o.item_; }
    bool operator!=(const TreeNode& o) const { return item_ != o.item_; }
    HTREEITEM Handle() const { return item_; }

    std::string Text() const;
    void SetText(const std::string& text);
    TreeNode Parent() const;
    // Children not made yet (see TreeView::LoadOutline) are made on the way, so every walk
    // sees the whole tree.
    TreeNode FirstChild() const;
    TreeNode NextSibling() const;
    std::vector<TreeNode> Children() const;
    // Whether the node shows an expand button: it has children, made or not.
    bool HasChildren() const;
    // Whether its children still wait to be made.
    bool ChildrenPending() const;
    int Level() const;
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Expanded() const;
    int ImageIndex() const;
    int SelectedIndex() const;
    void SetImageIndex(int i);
    void SetSelectedIndex(int i);
    void SetStateIndex(int i);
    void Select();
    bool Selected() const;
    void Delete();

private:
    const TreeView* tree_ = nullptr;
    HTREEITEM item_ = nullptr;
};

class TreeView : public Control {
public:
    TreeView(Control* parent, DWORD style = TVS_HASBUTTONS | TVS_SHOWSELALWAYS | TVS_EDITLABELS);
    ~TreeView() override;
    void SetImages(ImageList* images);
    void Clear();
    TreeNode Add(TreeNode parent, const std::string& text, int image = 0, int selectedImage = 0);
    // Builds nodes from tab-indented lines: one tab more makes a child of the line before; a
    // line deeper than that is attached to its nearest existing ancestor.
    void LoadOutline(const std::string& text);
    // Replaces the nodes with an outline whose nodes are made as the user opens them: the top
    // lines at once, the children of a node when it is first expanded or walked (FirstChild),
    // with the expand button shown before. Children are placed by text when SortByText is set.
    // The platform's tree costs time per node it holds, so a large outline opens at once.
    void LoadOutline(std::vector<OutlineLine> lines);
    // Makes the children of node now, if they are still pending.
    void MakeChildren(TreeNode node) const;
    TreeNode Root() const;
    TreeNode Selected() const;
    // The nodes made so far.
    int Count() const;
    // The nodes of the whole tree, made or still waiting in the outline.
    int TotalCount() const;
    // A node's place in the whole tree, counted depth first from the first top node (0), the
    // nodes not made yet included; -1 for no node. Makes no node.
    int AbsoluteIndex(TreeNode node) const;
    // The node at that place, making only the nodes on the way to it; none past the end.
    TreeNode NodeAtAbsoluteIndex(int index) const;
    TreeNode NodeAt(int x, int y) const;
    // Repainting stops until the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    void SetIndent(int indent);  // 96-DPI units
    void DpiChanged(int oldDpi, int newDpi) override;
    // The first node shown at the top, and scrolling by whole lines (negative: up).
    TreeNode TopItem() const;
    void ScrollLines(int lines);

    // As a drop target: the node shown highlighted as the place of the drop (none clears it).
    TreeNode DropTarget() const;
    void SetDropTarget(TreeNode node);
    // While something is dragged over the tree closer than this many pixels to its top or
    // bottom edge, every drag-over scrolls it one line that way (0: never).
    int DragScrollEdge = 0;
    void DragOver(Control* source, int x, int y, DragState state, bool& accept) override;

    bool SortByText = false;
    UINT ChangeDelay = 0;  // ms between a selection change and OnChange
    // A selection change waits for its delayed OnChange.
    bool ChangePending() const { return changePending_; }
    std::function<void(TreeNode)> OnChange;
    std::function<void(TreeNode, bool& allow)> OnChanging;
    // Raised at once when the selection has changed, before the delayed OnChange.
    std::function<void(TreeNode)> OnSelect;
    // Raised for every node (made) that is deleted, before its handle becomes invalid.
    std::function<void(TreeNode)> OnDeletion;
    std::function<void(TreeNode, bool& allow)> OnEditing;
    std::function<void(TreeNode, std::string& text)> OnEdited;

    bool HandleNotify(NMHDR* hdr, LRESULT& result) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // Beside the selected node's text.
    POINT KeyboardMenuPoint() const override;

private:
    ImageList* images_ = nullptr;
    int indent_ = 0;
    TreeNode Insert(HTREEITEM parent, HTREEITEM after, const std::string& text, int image, int selectedImage,
                    int pendingLine) const;
    // Makes the nodes of these outline lines below parent.
    void InsertLines(HTREEITEM parent, std::vector<int> lines) const;
    // The nodes below item in the whole tree, counted from the outline where they wait.
    int Descendants(HTREEITEM item) const;
    HTREEITEM Next(HTREEITEM item, UINT relation) const;
    // The outline of the last LoadOutline: each line's children, in outline order.
    struct Outline {
        std::vector<OutlineLine> lines;
        std::vector<int> childStart;  // children of line i: children[childStart[i] .. childStart[i + 1])
        std::vector<int> children;
        std::vector<int> topLines;
        std::vector<int> descendants;  // the lines below line i, at any depth
    };
    Outline outline_;
    int updating_ = 0;
    bool changePending_ = false;
    HTREEITEM editing_ = nullptr;  // the node whose label is being edited
};

enum class ViewStyle { Icon, List, Report };

struct ListItem {
    std::string Caption;
    std::vector<std::string> SubItems;
    int ImageIndex = 0;
    int Data = 0;  // the owner's own number for the row
};

// A list view in virtual mode: it asks for the texts of the rows it shows, so filling it costs
// the same whatever its length.
class ListView : public Control {
public:
    explicit ListView(Control* parent);
    void AddColumn(const std::string& caption, int width, int format = LVCFMT_LEFT);
    int ColumnCount() const;
    void SetViewStyle(ViewStyle v);
    ViewStyle GetViewStyle() const { return view_; }
    void SetSmallImages(ImageList* images);
    void SetLargeImages(ImageList* images);
    ImageList* SmallImages() const { return small_; }
    // Column widths in 96-DPI units.
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    void DpiChanged(int oldDpi, int newDpi) override;
    HWND Header() const;

    void Clear();
    void Add(ListItem item);
    int Count() const { return static_cast<int>(items_.size()); }
    const ListItem& Item(int i) const { return items_[i]; }
    std::string ItemText(int row, int col) const;
    void BeginUpdate();
    void EndUpdate();

    int SelectedIndex() const;  // first selected, -1 for none
    std::vector<int> SelectedIndices() const;
    int SelCount() const;
    void SetSelected(int i, bool selected);
    void SelectAll();
    int FocusedIndex() const;
    int ItemAt(int x, int y) const;
    void SetFocused(int i);

    // Sorts the rows through OnCompare; selection and focus stay with their rows.
    void CustomSort();
    std::function<int(const ListItem& a, const ListItem& b)> OnCompare;

    // A row's selection changed. A range selected at once (Shift+click in a virtual list) is
    // told once, with the row the user went to (the focused row) when it lies in the range.
    std::function<void(int index, bool selected)> OnSelectItem;
    std::function<void(int column)> OnColumnClick;
    // The user starts dragging the selection with the mouse; the drag follows with the
    // platform's picture of the row (the target's OnDragOver and OnDragDrop, OnEndDrag here).
    std::function<void()> OnStartDrag;
    // When set, the texts of the rows (column 0 the caption) come from here rather than from
    // the rows' own Caption and SubItems, so the owner need not copy them into each row.
    std::function<std::string_view(const ListItem& item, int column)> OnItemText;

    // Edits a row's caption in place (F2), as the platform's label editing does; a click never
    // starts it, so a second click on a row stays a click. False when the list refused.
    bool EditLabel(int row);
    bool Editing() const { return editRow_ >= 0; }
    // The user confirmed the edited caption (Enter, or the focus went elsewhere), as typed;
    // Escape ends the edit without it. The rows' texts come from the owner, who refills.
    std::function<void(int row, const std::wstring& text)> OnEdited;

    // Beside the focused row (or the first selected one).
    POINT KeyboardMenuPoint() const override;
    bool HandleNotify(NMHDR* hdr, LRESULT& result) override;

protected:
    // The header click; raises OnColumnClick.
    virtual void ColumnClicked(int column);

private:
    void SyncCount();
    // Answers the list's request for a row's text and picture.
    template <class Row, class CopyFn>
    void FillDispInfo(Row& it, CopyFn copy) const;
    std::vector<ListItem> items_;
    ViewStyle view_ = ViewStyle::Report;
    ImageList* small_ = nullptr;
    ImageList* large_ = nullptr;
    int updating_ = 0;
    bool sorting_ = false;
    int editRow_ = -1;          // the row whose caption is being edited
    HWND editor_ = nullptr;     // its edit field, read as Unicode when the edit ends
};

}  // namespace forms
