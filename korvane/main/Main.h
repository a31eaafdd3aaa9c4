// The main window: folder tree, link list, menus, tool bars, find box, preview panel and status
// bar, with the window state kept in the registry and the hand-over from a second start.
#pragma once
#include "Dialogs.h"
#include "Backups.h"
#include "BrowserProfiles.h"
#include "FavoritesWatch.h"
#include "FolderTree.h"
#include "KvListView.h"
#include "KvStaticText.h"
#include "KvStatusBar.h"
#include "LinkStore.h"
#include "Options.h"
#include "RecentFiles.h"
#include "TrayIcon.h"
#include "UserFolders.h"
#include "Views.h"

#include <deque>
#include <memory>

class TFAddItem;
class TFAbout;
class TFOptions;
class TFBrowser;

// Answers the store's questions with the form layer's prompter (the message dialog).
class TStorePrompter : public TPrompter {
public:
    explicit TStorePrompter(forms::Prompter*& prompter) : prompter_(prompter) {}
    TModalResult MessageDlgBeep(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons) override;

private:
    forms::Prompter*& prompter_;
};

// The window's private message that opens the Add dialog after a hand-over has been received.
constexpr UINT UM_HANDOVER = WM_USER + 100;
// Puts the tray icon up once the first show is done.
constexpr UINT UM_SHOWTRAY = WM_USER + 101;
// Opens the recent file of index wParam once the menu it was chosen in has gone.
constexpr UINT UM_OPENRECENT = WM_USER + 110;
// The Favorites watch saw a change.
constexpr UINT UM_FAVORITESCHANGED = WM_USER + 111;

class TFMainKvKorvane : public forms::Form {
public:
    // programFolder: where "default.ldb" and "Korvane.chm" are looked for.
    explicit TFMainKvKorvane(const std::string& programFolder);
    ~TFMainKvKorvane() override;

    // ---- program state
    forms::Prompter* Prompter;  // every question of the window and the store goes through it

private:
    forms::DialogPrompter dialogPrompter_;
    TStorePrompter storePrompter_;

public:
    LinkStore Store;
    std::string FavoritesFolder;
    int CurrentItemIndex = 0;
    int SortColumn = 0;
    int PreviewHeight = 0;
    std::vector<std::string> StartArgs;  // the command line's address and description, in UTF-8

    // The other forms (the program creates them; any may be missing in a test).
    TFAddItem* AddItem = nullptr;
    TFAbout* About = nullptr;
    TFOptions* Options = nullptr;
    TFBrowser* Browser = nullptr;

    // Outside services, replaceable by tests.
    std::function<std::string(const std::string& title, const std::string& initial)> ChooseFolderFn;
    std::function<void(const std::string& file)> ShellOpen;
    std::function<std::string()> AskSaveFileName;  // empty when cancelled
    std::function<std::string(const std::string& initialFolder)> AskOpenFileName;  // empty when cancelled
    // The profile file that keeps the Open dialog's folder, in the user's application data, and
    // the one of earlier versions in the Windows folder, taken over once while the first is missing.
    std::string KorvanesIni = UserProfileFile();
    std::string OldKorvanesIni = OldProfileFile();
    // Where the Open and Save dialogs start: the folder remembered in KorvanesIni while it
    // exists, else the user's Documents.
    std::string FileDialogFolder();

    // The File > ReOpen list, and the watch on the user's Favorites folder (none while the
    // folder is empty) with the notices it has opened.
    TRecentFiles RecentFiles;
    TFavoritesWatch FavoritesWatch;
    std::string FavoritesWatchFolder;
    std::vector<std::unique_ptr<forms::Form>> InformationWindows;
    // What the options dialog changes in this window.
    TOptionsTarget& OptionsTarget() { return *optionsTarget_; }
    std::function<void(const std::string& url)> OpenInBrowser;                    // a new browser window
    std::function<void(HWND owner, const std::string& url)> OpenInActiveWindow;  // the shell's "open"

    // ---- interfaces
    // The list's rows: the records of the current folder (its whole subtree in the classic view,
    // or as find results when findResults says so or the find box is searching).
    void FillLinkList(const TRecordRefs& records, bool findResults = false);
    void FillLinkList() { FillLinkList(AllRecords(Store.LinkList)); }
    void BuildFolderTree();
    // After a change that made or moved folders: the tree rebuilt, and the folder chosen in it
    // and listed.
    void ShowChangedFolder(const std::string& folder);
    void UpdateCommandStates();
    void ApplyPreviewPanel();
    // "Korvane - " and the open file's name, or "untitled.ldb".
    void UpdateCaption();
    // The entry shown in row i of the list.
    const TListEntry& Entry(int row) const;
    // The current entry exists and its row shows selected: commands never act on a row the user
    // cannot see chosen (a refill leaves none).
    bool CurrentEntryValid() const;

    // ---- controls, in the order they are laid out
    forms::MainMenu MainMenu1;
    forms::PopupMenu PopupList, PopupTree, PopupTray, PopFile;
    forms::ImageList SmallImages{16, 16};
    forms::ImageList LargeImages{50, 50};
    forms::ImageList PanelImages{16, 16};
    forms::ControlBar ControlBar{this};
    forms::ToolBar ToolBar{&ControlBar, true, true};
    forms::ToolBar ToolBar2{&ControlBar, false, false};
    forms::Edit EditFind{&ToolBar2, ES_AUTOHSCROLL, 0};
    forms::ToolBar ToolBar3{&ControlBar, true, false};
    TKvStatusBar KvStatusBar{this};
    forms::ProgressBar prgbar{&KvStatusBar};
    forms::Panel Panel2{this};
    forms::Panel Panel5{&Panel2};
    TKvStaticText TreeTopText{&Panel5, "Folders", forms::StaticText::Alignment::Center};
    forms::ToolBar TreeToolBar{&TreeTopText, true, false};
    forms::TreeView TreeLinks{&Panel2, TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | TVS_EDITLABELS};
    forms::Splitter Splitter1{this, forms::Align::Left};
    forms::Panel Panel3{this};
    forms::Panel Panel6{&Panel3};
    TKvStaticText TPath{&Panel6, " Favorites\\"};
    forms::ToolBar PathToolBar{&TPath, true, false};
    forms::Panel Panel10{&Panel3};
    forms::Splitter Splitter2{&Panel3, forms::Align::Bottom};
    TKvListView ListLinks{&Panel3};
    TTrayIcon TrayIcon1;

    // tool buttons
    forms::ToolButton *BNew, *BOpen, *BSave, *BCut, *BCopy, *BPaste, *BEdit, *BAdd, *BRefresh;
    forms::ToolButton *BLargeIcons, *BList, *BReport, *BClassic, *BExplorer, *BExit;
    forms::ToolButton *ToolButton2, *ToolButton3;

    // menu items the window changes
    forms::MenuItem *MFile, *MReOpen, *MEdit, *MView, *MHelp;
    forms::MenuItem *MStatusbar, *MToolbar, *MClassic, *MExplorer, *MLargeIcons, *MList, *MDetails, *MPreview;
    forms::MenuItem* MFolders;  // the tree panel, shown or hidden
    forms::MenuItem *MTreeEdit, *MTreeDelete;
    forms::MenuItem *MDelete, *MHelpFile, *MAbout;

    // commands whose state is mirrored in menus and buttons
    forms::Action ActDelete, ActCopy, ActEdit, ActPaste, ActSave, ActBrowseNew, ActBrowseActive, ActCopyUrl;

    // ---- handlers, by the file that defines them
    // Main.cpp: first show, close, tray, hand-over
    void FirstShow();
    void FormCloseQuery(bool& canClose);
    void FormClose(forms::CloseAction& action);
    void TrayRestoreClick();
    // Says, naming the address, that no browser and no program took it.
    void ReportUnopenedAddress(const std::string& url);
    // MainMenus.cpp: menu commands without a home of their own
    void HelpClick();
    void AboutClick();
    void SettingsClick();
    void ExitClick() { Close(); }
    // MainView.cpp: tree, list, find box, view settings, panels
    void TreeLinksChange(forms::TreeNode node);
    void TreeLinksChanging(forms::TreeNode node, bool& allow);
    void TreeLinksEnter();
    void TreeLinksMouseDown(forms::MouseButton button, unsigned shift, int x, int y);
    // The folder path of a tree node: "Favorites\" and the node's texts below the root.
    std::string NodeFolder(forms::TreeNode node) const;
    // The tree node of a folder path (FindFolderNode), made on the way if need be.
    forms::TreeNode FolderNode(const std::string& path) const;
    // The entries of the selected rows, in list order.
    TListing SelectedEntries() const;
    void ListLinksSelectItem(int index, bool selected);
    void ListLinksMouseDown(forms::MouseButton button, unsigned shift, int x, int y);
    void ListLinksKeyUp(WORD& key, unsigned shift);
    void ListLinksEnter();
    void ListLinksExit();
    void ListLinksColumnClick(int column);
    void EditFindEnter();
    void EditFindExit();
    void EditFindChange();
    void ViewStyleClick(bool classic);
    void ViewModeClick(forms::ViewStyle view);
    void StatusbarClick();
    void ToolbarClick();
    void RefreshClick();
    void PreviewClick();
    void Splitter2Moved();
    void TreePanelClick();
    // MainFile.cpp
    void FileNewClick();
    void FileOpenClick();
    void FileSave();
    void FileSaveAsClick();
    void ImportFavoritesClick();
    // The save question before the open list is left: false when the command must stop (the
    // user cancelled, or the save failed).
    bool QuerySave();
    // Opens a link file in place of the open list; false, with the message shown and the open
    // list as it was, when the file cannot be read whole.
    bool OpenLinkFile(const std::string& fileName);
    // LoadLinkFile that also fails (EInOutError, naming the file) when the file's size is no
    // whole number of records; the records read so far stay in the list.
    static void ReadWholeLinkFile(LinkStore& store, const std::string& fileName);
    void RebuildRecentMenu();
    void OpenRecentFile(int index);
    void LoadRecentFiles();
    void SaveRecentFiles();
    void StartFavoritesWatch();
    void FavoritesChanged();
    // MainExchange.cpp: links in and out (bookmark files, browsers, export, duplicates, backups)
    void ImportBookmarkFileClick();
    void ImportBrowserClick(const TBrowserProfile& profile);
    void ExportClick();
    void ExportFolderClick();
    void FindDuplicatesClick();
    void RestoreBackupClick();
    // File > Import's entries (Internet Explorer, bookmark file, each browser profile found),
    // Export and Restore backup; called where they stand in the File menu.
    void BuildExchangeMenus(forms::MenuItem* import);
    void RebuildImportMenu() { RebuildImportMenu(FindProfiles()); }
    void RebuildImportMenu(std::vector<TBrowserProfile> found);
    // RebuildImportMenu when the profiles found are no longer the ones listed (the File menu
    // opening asks).
    void RefreshImportMenu();
    // The daily backup before a save over fileName; false (with the message shown) when the
    // copy could not be made and the user did not want to save without it.
    bool BackUpBeforeSaving(const std::string& fileName);
    // Outside services, replaceable by tests: the Open dialog for bookmark files, the Save
    // dialog for an export (suggested name), the browsers' profiles, today's date, the chooser
    // of a backup (its index, -1 when cancelled).
    std::function<std::string()> AskBookmarkFileName;
    std::function<std::string(const std::string& suggested)> AskExportFileName;
    std::function<std::vector<TBrowserProfile>()> FindProfiles;
    std::function<std::string()> Today;
    std::function<int(const std::vector<TBackup>& backups)> ChooseBackup;
    std::vector<TBrowserProfile> Profiles;   // the ones File > Import lists
    forms::MenuItem *MImport = nullptr, *MExport = nullptr, *MRestoreBackup = nullptr, *MFindDuplicates = nullptr;
    forms::MenuItem* MTreeExport = nullptr;
    // MainDrag.cpp: list entries dragged onto tree folders
    void ListLinksStartDrag();
    void TreeLinksDragOver(forms::Control* source, int x, int y, forms::DragState state, bool& accept);
    void TreeLinksDragDrop(forms::Control* source, int x, int y);
    // MainEdit.cpp
    void AddClick();
    void EditClick();
    void NewFolderClick();
    void DeleteClick();
    void TreeDeleteClick();
    void TreeEditClick();
    void CopyClick();
    void PasteClick();
    void SelectAllClick();
    void CopyUrlClick();
    void BrowseNewClick();
    void BrowseActiveClick();
    // Double-click (byDoubleClick) or Enter on the current entry: a link opens, a folder is entered.
    void OpenEntry(bool byDoubleClick);
    void ListLinksKeyDown(WORD& key, unsigned shift);
    void TreeLinksEdited(forms::TreeNode node, std::string& text);
    // F2 in the list: the chosen row's name edited in place; the confirmed text renames the
    // folder or the link, with the checks of the Rename folder prompt and the Edit dialog.
    void ListRenameClick();
    void ListLinksEdited(int row, const std::wstring& text);
    // The hand-over text of a second start; false when the block is malformed.
    bool HandOverReceived(const COPYDATASTRUCT* data);
    // Queues an address and a description for the Add dialog.
    void QueueHandOver(std::vector<std::string> lines);
    // Opens the Add dialog for the first waiting hand-over, unless a modal window is open or
    // the message did not come from the outermost loop: then it waits for that to end.
    void ShowHandOver();
    size_t PendingHandOvers() const { return handOvers_.size(); }

    std::string ClickedNodeText() const { return clickedNode_ ? clickedNode_.Text() : ""; }
    bool FindResultShown() const { return findShown_; }
    bool IsShortCut(HWND to, WORD key, unsigned shift) override;
    // The keys of the panes beside the menus' shortcuts: Tab and Shift+Tab between the tree, the
    // list and the find box, Escape out of the find box, Delete, F2 and Insert.
    bool PaneKey(HWND to, WORD key, unsigned shift);
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void BuildImages();
    void BuildMenus();
    void BuildToolBars();
    void BuildLayout();
    void SelectFolderFromTree();
    void FollowFolderInTree();
    void ShowPreviewPanel();
    // Gives the preview panel a height, within what the window leaves it beside the list.
    void SetPreviewPanelHeight(int height);
    void SaveWindowState();
    int HalfListHeight() const;
    void InitFileCommands();
    bool WriteLinkFile(const std::string& fileName);
    bool SaveUnderName(const std::string& fileName);
    bool SaveCommand();
    void ShowListFromRoot();
    // MainEdit.cpp
    void PrepareAddItem();
    void InsertFolderNode(const std::string& parentFolder, const std::string& name);
    void SelectRow(int row);
    void SelectEntryStartingWith(const std::string& name);
    // Makes the list's sort keys while the window is idle, so that the first command that sorts
    // after a file was read does not make 100,000 of them at once.
    void PrepareSortKeysWhenIdle();
    forms::Timer sortKeys_;

    void InitExchange();
    // Shows the import's new folder in the tree and the list, then the closing notice.
    void ShowImport(const TBookmarkTree& tree, const std::string& folderName);

    std::string programFolder_;
    TListing shown_;
    bool findShown_ = false;
    bool shownOnce_ = false;
    forms::TreeNode clickedNode_;
    // Hand-overs waiting for their Add dialog, first come first: each opens once no modal
    // window is open and the one before has closed.
    std::deque<std::vector<std::string>> handOvers_;
    std::unique_ptr<TTreeAdapter> treeAdapter_;
    std::unique_ptr<TOptionsTarget> optionsTarget_;
};

// The options dialog's view of the main window (MainOptions.cpp).
std::unique_ptr<TOptionsTarget> MakeOptionsTarget(TFMainKvKorvane& main);
