// Folder trees of tree views.
#include "FolderTree.h"

#include "LinkRecord.h"

using forms::TreeNode;

namespace {

HTREEITEM Item(TFolderTree::Node n) { return static_cast<HTREEITEM>(const_cast<void*>(n)); }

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

TreeNode LoadFolderTree(forms::TreeView& tree, const std::string& folderOutline) {
    // The platform's tree slows down with every node it holds, and a file may have a hundred
    // thousand folders: the nodes are made as the folders are opened.
    std::vector<forms::OutlineLine> lines;
    {
        std::vector<TOutlineLine> outline = ReadOutline(folderOutline);
        lines.reserve(outline.size());
        for (TOutlineLine& line : outline) lines.push_back({std::move(line.Text), line.Parent});
    }
    tree.LoadOutline(std::move(lines));
    TreeNode root = tree.Root();
    if (root) {
        root.Expand(false);
        root.SetImageIndex(2);
        root.SetSelectedIndex(2);
        root.SetStateIndex(-1);
    }
    return root;
}
