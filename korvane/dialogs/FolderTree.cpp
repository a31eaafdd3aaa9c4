// Folder trees of tree views.
#include "FolderTree.h"

#include "LinkRecord.h"

using forms::TreeNode;

namespace {

HTREEITEM Item(TFolderTree::Node n) { return static_cast<HTREEITEM>(const_cast<void*>(n)); }

// The node after n in depth-first order.
TreeNode NextInTree(TreeNode n) {
    if (TreeNode c = n.FirstChild()) return c;
    for (; n; n = n.Parent())
        if (TreeNode s = n.NextSibling()) return s;
    return {};
}

}  // namespace

TFolderTree::Node TTreeAdapter::Root() const { return tree_.Root().Handle(); }
TFolderTree::Node TTreeAdapter::FirstChild(Node n) const { return ToNode(n).FirstChild().Handle(); }
TFolderTree::Node TTreeAdapter::NextSibling(Node n) const { return ToNode(n).NextSibling().Handle(); }
std::string TTreeAdapter::NodeText(Node n) const { return ToNode(n).Text(); }
TreeNode TTreeAdapter::ToNode(Node n) const { return TreeNode(&tree_, Item(n)); }

std::string NodeFolderPath(TreeNode node) {
    std::string sub;
    for (TreeNode n = node; n && n.Parent(); n = n.Parent()) sub = n.Text() + "\\" + sub;
    return RootFolder + sub;
}

TreeNode FolderNodeOf(const forms::TreeView& tree, const std::string& folderPath) {
    TTreeAdapter folders(tree);
    TreeNode node = folders.ToNode(FindFolderNode(folders, folderPath));
    return node && NodeFolderPath(node) == folderPath ? node : TreeNode();
}

int NodePosition(const forms::TreeView& tree, TreeNode node) {
    int position = 0;
    for (TreeNode n = tree.Root(); n; n = NextInTree(n), ++position)
        if (n == node) return position;
    return -1;
}

TreeNode NodeAtPosition(const forms::TreeView& tree, int position) {
    TreeNode n = tree.Root();
    for (int i = 0; n && i < position; ++i) n = NextInTree(n);
    return n;
}
