// The main window's menus, tool bars and commands, and the one table of their enabled states.
#include "Main.h"

#include "About.h"
#include "Options.h"

using namespace forms;

void TFMainKvKorvane::BuildMenus() {
    MFile = MainMenu1.Add("&File");
    MFile->Add("&New", Ctrl('N'), [this] { FileNewClick(); });
    MFile->Add("&Open", {}, [this] { FileOpenClick(); });
    MReOpen = MFile->Add("&ReOpen");
    MReOpen->SetEnabled(false);
    MFile->Add("&Save", Ctrl('S'))->SetAction(&ActSave);
    MFile->Add("Save &as", {}, [this] { FileSaveAsClick(); });
    MFile->AddSeparator();
    BuildExchangeMenus(MFile->Add("&Import"));
    MFile->AddSeparator();
    MFile->Add("E&xit", Ctrl('X'), [this] { ExitClick(); });

    MEdit = MainMenu1.Add("&Edit");
    MEdit->Add("&Edit", Key(VK_F4))->SetAction(&ActEdit);
    MEdit->AddSeparator();
    MDelete = MEdit->Add("&Delete", Ctrl('X'));
    MDelete->SetAction(&ActDelete);
    MEdit->Add("&Copy", Ctrl('C'))->SetAction(&ActCopy);
    MEdit->Add("&Paste", Ctrl('V'))->SetAction(&ActPaste);
    MEdit->Add("Select &All", Ctrl('A'), [this] { SelectAllClick(); });
    MFindDuplicates = MEdit->Add("Find d&uplicates", {}, [this] { FindDuplicatesClick(); });
    MEdit->AddSeparator();
    MEdit->Add("&Settings", {}, [this] { SettingsClick(); });

    MView = MainMenu1.Add("&View");
    MStatusbar = MView->Add("&Statusbar", {}, [this] { StatusbarClick(); });
    MStatusbar->SetChecked(true);
    MToolbar = MView->Add("&Toolbar", {}, [this] { ToolbarClick(); });
    MToolbar->SetChecked(true);
    MView->AddSeparator();
    MClassic = MView->Add("&Classic Style", {}, [this] { ViewStyleClick(true); });
    MExplorer = MView->Add("&Explorer Style", {}, [this] { ViewStyleClick(false); });
    for (MenuItem* m : {MClassic, MExplorer}) m->RadioItem = true, m->GroupIndex = 1;
    MExplorer->SetChecked(true);
    MView->AddSeparator();
    MLargeIcons = MView->Add("Lar&ge Icons", {}, [this] { ViewModeClick(ViewStyle::Icon); });
    MList = MView->Add("&List", {}, [this] { ViewModeClick(ViewStyle::List); });
    MDetails = MView->Add("&Details", {}, [this] { ViewModeClick(ViewStyle::Report); });
    for (MenuItem* m : {MLargeIcons, MList, MDetails}) m->RadioItem = true, m->GroupIndex = 2;
    MDetails->SetChecked(true);
    MView->AddSeparator();
    MFolders = MView->Add("&Folders", {}, [this] { TreePanelClick(); });
    MFolders->SetChecked(true);
    MPreview = MView->Add("&Preview", {}, [this] { PreviewClick(); });
    MView->AddSeparator();
    MView->Add("&Refresh", {}, [this] { RefreshClick(); });

    MHelp = MainMenu1.Add("&Help");
    MHelpFile = MHelp->Add("&Help", {}, [this] { HelpClick(); });
    MHelp->AddSeparator();
    MAbout = MHelp->Add("&About...", {}, [this] { AboutClick(); });

    PopupList.Add("Browse in new window")->SetAction(&ActBrowseNew);
    PopupList.Add("Browse in active window")->SetAction(&ActBrowseActive);
    PopupList.Items().AddSeparator();
    PopupList.Add("New Folder", Key(VK_F7), [this] { NewFolderClick(); });
    PopupList.Items().AddSeparator();
    PopupList.Add("Edit", Ctrl('E'))->SetAction(&ActEdit);
    PopupList.Items().AddSeparator();
    PopupList.Add("Delete", Ctrl('X'))->SetAction(&ActDelete);
    PopupList.Add("Copy", Ctrl('C'))->SetAction(&ActCopy);
    PopupList.Add("Paste", Ctrl('V'))->SetAction(&ActPaste);
    PopupList.Items().AddSeparator();
    PopupList.Add("Copy URL", Ctrl('U'))->SetAction(&ActCopyUrl);
    PopupList.Items().AddSeparator();
    PopupList.Add("Select All", Ctrl('A'), [this] { SelectAllClick(); });

    PopupTree.Add("New Folder", Key(VK_F7), [this] { NewFolderClick(); });
    MTreeEdit = PopupTree.Add("Edit", Key(VK_F4), [this] { TreeEditClick(); });
    PopupTree.Items().AddSeparator();
    MTreeDelete = PopupTree.Add("Delete", Ctrl('X'), [this] { TreeDeleteClick(); });
    PopupTree.Items().AddSeparator();
    MTreeExport = PopupTree.Add("Export", {}, [this] { ExportFolderClick(); });
    PopupTree.OnPopup = [this] { UpdateCommandStates(); };

    PopupTray.Add("Restore", {}, [this] { TrayRestoreClick(); });
    PopupTray.Items().AddSeparator();
    PopupTray.Add("Exit", {}, [this] { ExitClick(); });

    ActSave.OnExecute = [this] { FileSave(); };
    ActDelete.OnExecute = [this] { DeleteClick(); };
    ActCopy.OnExecute = [this] { CopyClick(); };
    ActPaste.OnExecute = [this] { PasteClick(); };
    ActEdit.OnExecute = [this] { EditClick(); };
    ActBrowseNew.OnExecute = [this] { BrowseNewClick(); };
    ActBrowseActive.OnExecute = [this] { BrowseActiveClick(); };
    ActCopyUrl.OnExecute = [this] { CopyUrlClick(); };
    ListLinks.OnDblClick = [this] { OpenEntry(true); };
    ListLinks.OnKeyDown = [this](WORD& key, unsigned shift) { ListLinksKeyDown(key, shift); };
    SetMenu(&MainMenu1);
}

void TFMainKvKorvane::BuildToolBars() {
    int std = ToolBar.LoadStandardImages(IDB_STD_SMALL_COLOR);
    BNew = ToolBar.AddButton("New", std + STD_FILENEW, ButtonStyle::Button, [this] { FileNewClick(); });
    BOpen = ToolBar.AddButton("Open", std + STD_FILEOPEN, ButtonStyle::DropDown, [this] { FileOpenClick(); });
    BOpen->DropdownMenu = &PopFile;
    BSave = ToolBar.AddButton("Save", std + STD_FILESAVE);
    BSave->SetAction(&ActSave);
    ToolBar.AddSeparator();
    BCut = ToolBar.AddButton("", std + STD_CUT);
    BCut->SetHint("Delete an item or a group of selected items");
    BCut->SetAction(&ActDelete);
    BCopy = ToolBar.AddButton("", std + STD_COPY);
    BCopy->SetHint("Copy an item or a group of selected items");
    BCopy->SetAction(&ActCopy);
    BPaste = ToolBar.AddButton("", std + STD_PASTE);
    BPaste->SetHint("Paste an item or a group of selected items");
    BPaste->SetAction(&ActPaste);
    ToolBar.AddSeparator();
    BEdit = ToolBar.AddButton("", std + STD_PROPERTIES);
    BEdit->SetHint("Edit current URL or folder");
    BEdit->SetAction(&ActEdit);
    BAdd = ToolBar.AddButton("", std + STD_FILENEW, ButtonStyle::Button, [this] { AddClick(); });
    BAdd->SetHint("Add a new URL");
    BRefresh = ToolBar.AddButton("Refresh", std + STD_REDOW, ButtonStyle::Button, [this] { RefreshClick(); });

    EditFind.SetHint("Find");
    SetWindowLongA(EditFind.Handle(), GWL_STYLE, GetWindowLongA(EditFind.Handle(), GWL_STYLE) | WS_BORDER);
    EditFindExit();
    ToolBar2.AddControl(&EditFind, 150);
    EditFind.OnEnter = [this] { EditFindEnter(); };
    EditFind.OnExit = [this] { EditFindExit(); };
    EditFind.OnChange = [this] { EditFindChange(); };

    int view = ToolBar3.LoadStandardImages(IDB_VIEW_SMALL_COLOR);
    int std3 = ToolBar3.LoadStandardImages(IDB_STD_SMALL_COLOR);
    BLargeIcons = ToolBar3.AddButton("Large icons", view + VIEW_LARGEICONS, ButtonStyle::Check,
                                     [this] { ViewModeClick(ViewStyle::Icon); });
    BList = ToolBar3.AddButton("List", view + VIEW_LIST, ButtonStyle::Check, [this] { ViewModeClick(ViewStyle::List); });
    BReport = ToolBar3.AddButton("Report", view + VIEW_DETAILS, ButtonStyle::Check,
                                 [this] { ViewModeClick(ViewStyle::Report); });
    ToolBar3.AddSeparator();
    BClassic = ToolBar3.AddButton("Classic style", view + VIEW_SORTNAME, ButtonStyle::Check,
                                  [this] { ViewStyleClick(true); });
    BExplorer = ToolBar3.AddButton("Explorer style", view + VIEW_PARENTFOLDER, ButtonStyle::Check,
                                   [this] { ViewStyleClick(false); });
    ToolBar3.AddSeparator();
    BExit = ToolBar3.AddButton("Exit", std3 + STD_DELETE, ButtonStyle::Button, [this] { ExitClick(); });
    for (ToolButton* b : {BLargeIcons, BList, BReport, BClassic, BExplorer}) b->Grouped = true;
    BReport->SetDown(true);
    BExplorer->SetDown(true);
    ControlBar.Arrange();
}

// ---- command states

void TFMainKvKorvane::UpdateCommandStates() {
    bool itemChosen = ListLinks.Count() > 0 && ListLinks.Focused() && CurrentEntryValid() &&
                      Entry(CurrentItemIndex).Name != "..";
    bool linkChosen = itemChosen && Entry(CurrentItemIndex).ItemType == UrlType;
    ActDelete.SetEnabled(itemChosen);
    ActCopy.SetEnabled(itemChosen);
    ActEdit.SetEnabled(itemChosen);
    ActPaste.SetEnabled(!Store.CopyBuffer.empty());
    ActSave.SetEnabled(Store.Modified);
    ActBrowseNew.SetEnabled(linkChosen);
    ActBrowseActive.SetEnabled(linkChosen);
    ActCopyUrl.SetEnabled(linkChosen);
    TreeNode sel = TreeLinks.Selected();
    bool notRoot = sel && sel != TreeLinks.Root();
    MTreeEdit->SetEnabled(notRoot);
    MTreeDelete->SetEnabled(notRoot);
    PrepareSortKeysWhenIdle();
}

// ---- help and dialogs

void TFMainKvKorvane::HelpClick() { ShellOpen(programFolder_ + "\\Korvane.chm"); }

void TFMainKvKorvane::AboutClick() {
    if (About) About->ShowModal();
}

void TFMainKvKorvane::SettingsClick() {
    if (Options) Options->ShowModal();
}

bool TFMainKvKorvane::IsShortCut(HWND to, WORD key, unsigned shift) {
    // A folder name being typed into the tree keeps its keys.
    if (SendMessageA(TreeLinks.Handle(), TVM_GETEDITCONTROL, 0, 0)) return false;
    // The tree's Edit and Delete follow its selection, which keys move without any event here.
    if (to == TreeLinks.Handle()) UpdateCommandStates();
    if (Form::IsShortCut(to, key, shift)) return true;
    if (key == 'F' && shift == ssCtrl) {
        EditFind.SetFocus();
        return true;
    }
    if (key == VK_F7 && shift == 0) {
        NewFolderClick();
        return true;
    }
    return PaneKey(to, key, shift);
}

bool TFMainKvKorvane::PaneKey(HWND to, WORD key, unsigned shift) {
    const bool inTree = to == TreeLinks.Handle(), inList = to == ListLinks.Handle(), inFind = to == EditFind.Handle();
    if (key == VK_TAB && (shift & ~ssShift) == 0 && (inTree || inList || inFind)) {
        // The panes in their order on the screen; those hidden (the tree panel, the tool bars)
        // are left out.
        Control* panes[] = {&TreeLinks, &ListLinks, &EditFind};
        const int n = 3, step = (shift & ssShift) ? n - 1 : 1;
        int at = inTree ? 0 : inList ? 1 : 2;
        for (int i = 0; i < n - 1; ++i) {
            at = (at + step) % n;
            if (IsWindowVisible(panes[at]->Handle()) && IsWindowEnabled(panes[at]->Handle())) {
                panes[at]->SetFocus();
                break;
            }
        }
        return true;
    }
    if (shift != 0) return false;
    if (key == VK_ESCAPE && inFind) {
        ListLinks.SetFocus();
        return true;
    }
    if (!inTree && !inList) return false;
    switch (key) {
    case VK_DELETE:
        if (inTree) {
            if (MTreeDelete->Enabled()) TreeDeleteClick();
        } else if (ActDelete.Enabled()) {
            ActDelete.Execute();
        }
        return true;
    case VK_F2:
        // The folder node, or the list's chosen row, is renamed in place.
        if (inTree) TreeEditClick();
        else ListRenameClick();
        return true;
    case VK_INSERT:
        AddClick();
        return true;
    }
    return false;
}

