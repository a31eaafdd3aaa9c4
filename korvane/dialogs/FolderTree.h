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
// Fills the tree with the folders of an outline (FolderOutline) as the user opens them, and
// shows the root (the root's picture, its children); returns the root.
forms::TreeNode LoadFolderTree(forms::TreeView& tree, const std::string& folderOutline);
