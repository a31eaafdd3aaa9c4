// A tree view of link folders seen by the store (the store's TFolderTree over its nodes), and the
// folder path and the place of a node in its tree.
#pragma once
#include "Listing.h"
#include "Views.h"

// The tree view seen as the store's folder tree.
class TTreeAdapter : public TFolderTree {
public:
    explicit TTreeAdapter(const forms::TreeView& tree) : tree_(tree) {}
    Node Root() const override;
    Node FirstChild(Node n) const override;
    Node NextSibling(Node n) const override;
    std::string NodeText(Node n) const override;
    forms::TreeNode ToNode(Node n) const;

private:
    const forms::TreeView& tree_;
};

// "Favorites\" followed by the texts of the node and its ancestors below the root, from the top
// down, each followed by "\" (the root's own text is not used).
std::string NodeFolderPath(forms::TreeNode node);
// The node of exactly this folder path; no node when the tree has no node for the whole path.
forms::TreeNode FolderNodeOf(const forms::TreeView& tree, const std::string& folderPath);
// A node's place in the whole tree, counted depth first from the root (0); -1 when not found.
int NodePosition(const forms::TreeView& tree, forms::TreeNode node);
forms::TreeNode NodeAtPosition(const forms::TreeView& tree, int position);
