// The main window's drag and drop: entries of the link list dragged onto a folder of the tree
// are moved there. The list takes no drops; the tree takes only the list's.
#include "Main.h"

using namespace forms;

// Find results are links of several folders: each is taken by its own path.
void TFMainKvKorvane::ListLinksStartDrag() { Store.CaptureDragEntries(SelectedEntries(), findShown_); }

void TFMainKvKorvane::TreeLinksDragOver(Control* source, int, int, DragState, bool& accept) {
    accept = source == &ListLinks;
}

void TFMainKvKorvane::TreeLinksDragDrop(Control* source, int x, int y) {
    TreeLinks.BeginUpdate();
    struct Resume {
        TreeView& Tree;
        ~Resume() { Tree.EndUpdate(); }
    } resume{TreeLinks};
    TreeNode node = TreeLinks.NodeAt(x, y);
    if (!node || source != &ListLinks) return;
    const std::string target = NodeFolder(node);
    // A refusal or a cancelled question leaves everything as it was, the current folder too.
    if (!Store.MoveEntries(target, *treeAdapter_, node.Handle())) return;
    ShowChangedFolder(target);
}
