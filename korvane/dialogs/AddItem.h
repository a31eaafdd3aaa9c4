// The Add/Edit URL dialog: a link's description and address and, when adding, the folder it goes
// into, chosen in a tree of the link file's folders where a new folder can be made on the spot.
#pragma once
#include "Anchors.h"
#include "Dialogs.h"
#include "FolderTree.h"
#include "LinkStore.h"

#include <functional>
#include <vector>

// Control ids, for the dialog's tests and the robot.
enum TAddItemControl {
    IDC_ADDITEM_DESCRIPTION = 1101,
    IDC_ADDITEM_CAPTURE_TITLE,
    IDC_ADDITEM_URL,
    IDC_ADDITEM_CAPTURE_URL,
    IDC_ADDITEM_PATH,
    IDC_ADDITEM_TREE,
    IDC_ADDITEM_OK,
    IDC_ADDITEM_CANCEL,
    IDC_ADDITEM_NEW_FOLDER,
};

// What the dialog works on, handed in by the window that opens it.
struct TAddItemContext {
    LinkStore* Store = nullptr;
    // Answers the dialog's notices and its text prompt.
    forms::Prompter* Prompter = nullptr;
    // Refills the opener's list after a record was added.
    std::function<void()> Refill;
    // Shows a folder made here in the opener's tree: the parent's folder path and the new name.
    std::function<void(const std::string& parentFolder, const std::string& name)> InsertFolder;
    // The address and the title of the page the browser shows, as the items of its reply, in
    // UTF-8.
    std::function<std::vector<std::string>()> CaptureBrowserPage;
};

class TFAddItem : public forms::Form {
public:
    TFAddItem();
    ~TFAddItem() override;

    TAddItemContext Context;

    // The mode setups of the Add and the Edit command. Edit changes the link whose description
    // is description in the folder folderPath.
    void SetupAdd();
    void SetupEdit(const std::string& folderPath, const std::string& description, const std::string& url);
    bool EditMode = false;
    // The place in the dialog's tree of the folder the last New Folder went into.
    int LastFolderNodeIndex = 0;
    // The folder a new link goes into.
    const std::string& FolderPath() const { return folderPath_; }
    // Fills the two fields with text from outside (a hand-over, the command line, a captured
    // page), in UTF-8: the fields hold any character, and OK converts what it stores.
    void Prefill(const std::string& url, const std::string& description);
    // The fields' texts as typed, in UTF-8.
    std::string DescriptionText() const;
    std::string UrlText() const;
    // The description the last accepted OK stored, as the record holds it.
    const std::string& StoredDescription() const { return storedDescription_; }

    // ---- controls
    forms::ImageList CaptureImages{16, 16};
    forms::StaticText LabelDescription{this, "Description"};
    forms::Edit EditDescription{this};
    forms::SpeedButton BCaptureTitle{this};
    forms::StaticText LabelURL{this, "URL"};
    forms::Edit EditName{this};
    forms::SpeedButton BCaptureURL{this};
    forms::StaticText LabelPath{this, "Folders"};
    // Shows its folders with the opener's small image list (0 a folder, 2 the root, 5 an open
    // folder), which the opener sets.
    forms::TreeView TreeViewAdd{this, TVS_HASBUTTONS | TVS_SHOWSELALWAYS | TVS_FULLROWSELECT};
    forms::Button BOk{this, "Ok"};
    forms::Button BCancel{this, "Cancel", forms::mrCancel};
    forms::Button BNewFolder{this, "New Folder"};

    // ---- handlers
    void FormShow();
    void TreeViewAddChanging(forms::TreeNode node, bool& allow);
    void TreeViewAddChange(forms::TreeNode node);
    void BOkClick();
    void BNewFolderClick();
    void BCaptureURLClick();
    void BCaptureTitleClick();

private:
    void BuildLayout();
    void FillTree();
    void SetFolderPath(const std::string& path);
    void SetHeightLimits(int minHeight, int maxHeight);
    // Shows a notice as a warning with an OK button.
    void Warn(const std::string& text);
    void AddLink(const std::string& path, const std::string& url);
    void RewriteLink(const std::string& path, const std::string& url);

    forms::AnchorLayout anchors_;
    TTreeAdapter folders_{TreeViewAdd};
    std::string folderPath_ = RootFolder;
    std::string editedFolder_, editedName_, storedDescription_;
    int minHeight_ = 0, maxHeight_ = 0;
};
