// The main window TFMainKvKorvane: construction, layout, first show and close, and the
// messages of its own. The commands live beside it: MainMenus.cpp (menus, tool bars, command
// states), MainView.cpp (filling, selection, sorting, find, view settings, panels), MainFile.cpp
// (file commands), MainEdit.cpp (editing commands) and MainDrag.cpp (drag and drop).
#include "Main.h"

#include "AddItem.h"
#include "Addresses.h"
#include "Browser.h"
#include "Favorites.h"
#include "HandOver.h"
#include "OpenUrl.h"
#include "Pictures.h"
#include "Settings.h"
#include "System.h"

#include <shellapi.h>

using namespace forms;

namespace {
const int kHeaderHeight = 22;  // the "Folders" and path lines, as all sizes in 96-DPI units
}  // namespace

// ---- TStorePrompter

TModalResult TStorePrompter::MessageDlgBeep(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons) {
    MsgDlgType type = kind == TMsgDlgType::Warning       ? MsgDlgType::Warning
                      : kind == TMsgDlgType::Error       ? MsgDlgType::Error
                      : kind == TMsgDlgType::Information ? MsgDlgType::Information
                                                         : MsgDlgType::Confirmation;
    unsigned set = buttons == TMsgDlgButtons::OK            ? mbOK
                   : buttons == TMsgDlgButtons::YesNo       ? mbYesNo
                   : buttons == TMsgDlgButtons::YesNoCancel ? mbYesNoCancel
                                                            : mbYesNoAll;
    switch (prompter_->Ask(text, type, set, true)) {
    case mrOk: return TModalResult::OK;
    case mrCancel: return TModalResult::Cancel;
    case mrYes: return TModalResult::Yes;
    case mrNo: return TModalResult::No;
    case mrNoToAll: return TModalResult::NoToAll;
    case mrYesToAll: return TModalResult::YesToAll;
    default: return TModalResult::None;
    }
}

// ---- creation

TFMainKvKorvane::TFMainKvKorvane(const std::string& programFolder)
    : Form("TFMainKvKorvane", "Korvane", 696, 510),
      Prompter(&dialogPrompter_),
      storePrompter_(Prompter),
      Store(storePrompter_),
      programFolder_(programFolder) {
    Application::Instance().SetMainForm(this);
    // Under Wine a window manager decides where the keyboard goes when a dialog closes, and it
    // passes over a window left out of its task list (as an owned window is): the keys went
    // to another program's window. Listed there, the window gets them back. (Windows hands
    // the activation to the dialog's owner by itself, and the application window already
    // carries the taskbar button there.)
    if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version"))
        SetWindowLongA(hwnd_, GWL_EXSTYLE, GetWindowLongA(hwnd_, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    treeAdapter_ = std::make_unique<TTreeAdapter>(TreeLinks);
    ChooseFolderFn = [](const std::string& title, const std::string& initial) {
        ModalScope modal;
        return ChooseFolder(title, initial, modal.Owner());
    };
    ShellOpen = [this](const std::string& file) {
        ShellExecuteA(hwnd_, "open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    };
    InitFileCommands();
    optionsTarget_ = MakeOptionsTarget(*this);
    OpenInBrowser = [this](const std::string& url) {
        if (!OpenUrlInBrowser(url)) ReportUnopenedAddress(url);
    };
    OpenInActiveWindow = [this](HWND owner, const std::string& url) {
        if (!OpenUrlInActiveWindow(owner, url)) ReportUnopenedAddress(url);
    };

    BuildImages();
    OnDpiChanging = [this](int, int dpi) {
        for (ImageList* images : {&SmallImages, &LargeImages, &PanelImages}) images->SetDpi(dpi);
        // The docked preview browser is drawn at this window's scale: its pictures too.
        if (Browser && Browser->Docked() && Browser->FormDpi() != dpi) Browser->ApplyDpi(dpi, nullptr);
    };
    OnDpiChanged = [this](int, int) {
        if (Browser && Browser->Docked()) Browser->LayoutAtScale();
    };
    BuildMenus();
    BuildToolBars();
    BuildLayout();

    Store.OnUpdateCommandStates = [this] { UpdateCommandStates(); };
    FavoritesFolder = GetFavoritesFolderPath();
    Store.SetCurrentFolder(RootFolder);
    Store.Modified = false;

    OnShow = [this] {
        if (shownOnce_) return;
        shownOnce_ = true;
        FirstShow();
    };
    OnCloseQuery = [this](bool& can) { FormCloseQuery(can); };
    OnClose = [this](CloseAction& a) { FormClose(a); };
    OnActivate = [this] {
        if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    };
    SetMinMax([](MINMAXINFO& mm) {
        RECT wa{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
        mm.ptMaxSize = {wa.right - wa.left, wa.bottom - wa.top};
        mm.ptMaxTrackSize = mm.ptMaxSize;
        mm.ptMaxPosition = {0, 0};
    });

    TrayIcon1.SetHint("Korvane");
    TrayIcon1.PopupMenu = &PopupTray;
    TrayIcon1.SetSeparateIcon(true);
    TrayIcon1.OnClick = [this] { TrayRestoreClick(); };
    UpdateCommandStates();
}

TFMainKvKorvane::~TFMainKvKorvane() {
    Application& app = Application::Instance();
    app.OnActiveFormChange = nullptr;
    if (app.MainForm() == this) app.SetMainForm(nullptr);
}

void TFMainKvKorvane::BuildImages() {
    // small: 0 folder, 1 link, 2 root, 3 ascending arrow, 4 descending arrow, 5 open folder
    SmallImages.AddDrawn([](HDC dc, int w, int h) { DrawFolder(dc, w, h, false); });
    SmallImages.AddDrawn(DrawLink);
    SmallImages.AddDrawn(DrawRootFolder);
    SmallImages.AddDrawn([](HDC dc, int w, int h) { DrawTriangle(dc, w, h, true, RGB(90, 90, 90)); });
    SmallImages.AddDrawn([](HDC dc, int w, int h) { DrawTriangle(dc, w, h, false, RGB(90, 90, 90)); });
    SmallImages.AddDrawn([](HDC dc, int w, int h) { DrawFolder(dc, w, h, true); });
    LargeImages.AddDrawn([](HDC dc, int w, int h) { DrawFolder(dc, w, h, false); });
    LargeImages.AddDrawn(DrawLink);
    // panel buttons: 0 hide tree, 1 show tree, 2 show preview, 3 hide preview
    PanelImages.AddDrawn([](HDC dc, int w, int h) { DrawSideTriangle(dc, w, h, true); });
    PanelImages.AddDrawn([](HDC dc, int w, int h) { DrawSideTriangle(dc, w, h, false); });
    PanelImages.AddDrawn([](HDC dc, int w, int h) { DrawTriangle(dc, w, h, true, RGB(60, 60, 60)); });
    PanelImages.AddDrawn([](HDC dc, int w, int h) { DrawTriangle(dc, w, h, false, RGB(60, 60, 60)); });
}

void TFMainKvKorvane::BuildLayout() {
    KvStatusBar.SetPanels({201, 50});
    KvStatusBar.PlaceOver(prgbar, 0);
    prgbar.SetRange(0, 100);
    KvStatusBar.OnResize = [this] { KvStatusBar.PlaceOver(prgbar, 0); };

    Panel2.SetWidth(201);
    Panel2.BevelOuter = Bevel::None;
    Panel2.SetAlign(Align::Left);
    Panel5.SetHeight(kHeaderHeight);
    Panel5.SetAlign(Align::Top);
    TreeTopText.SetAlign(Align::Client);
    TreeToolBar.SetImages(&PanelImages);
    ToolButton2 = TreeToolBar.AddButton("", 0, ButtonStyle::Button, [this] { TreePanelClick(); });
    ToolButton2->SetHint("Hide/Show treeview panel");
    TreeToolBar.SetWidth(Unscale(TreeToolBar.IdealSize().cx));
    TreeToolBar.SetHeight(kHeaderHeight - 2);
    TreeToolBar.SetAlign(Align::Right);
    TreeLinks.SetAlign(Align::Client);
    TreeLinks.SetIndent(19);
    TreeLinks.SortByText = true;
    TreeLinks.ChangeDelay = 50;
    TreeLinks.SetImages(&SmallImages);
    TreeLinks.SetPopupMenu(&PopupTree);
    TreeLinks.OnChange = [this](TreeNode n) { TreeLinksChange(n); };
    TreeLinks.OnChanging = [this](TreeNode n, bool& allow) { TreeLinksChanging(n, allow); };
    TreeLinks.OnEnter = [this] { TreeLinksEnter(); };
    TreeLinks.OnMouseDown = [this](MouseButton b, unsigned s, int x, int y) { TreeLinksMouseDown(b, s, x, y); };
    // The tree menu's Edit and Delete follow the selection at once, so that their keys act.
    TreeLinks.OnSelect = [this](TreeNode) { UpdateCommandStates(); };
    TreeLinks.OnDeletion = [this](TreeNode n) {
        if (n == clickedNode_) clickedNode_ = TreeNode();
    };
    TreeLinks.DragScrollEdge = 15;
    TreeLinks.OnDragOver = [this](Control* src, int x, int y, DragState st, bool& accept) {
        TreeLinksDragOver(src, x, y, st, accept);
    };
    TreeLinks.OnDragDrop = [this](Control* src, int x, int y) { TreeLinksDragDrop(src, x, y); };
    TreeLinks.OnEditing = [this](TreeNode n, bool& allow) { allow = n != TreeLinks.Root(); };
    TreeLinks.OnEdited = [this](TreeNode n, std::string& text) { TreeLinksEdited(n, text); };

    Splitter1.MinSize = 30;
    Panel3.MinWidth = Splitter1.MinSize;
    Panel3.BevelOuter = Bevel::None;
    Panel3.SetAlign(Align::Client);
    Panel6.SetHeight(kHeaderHeight);
    Panel6.SetAlign(Align::Top);
    TPath.SetAlign(Align::Client);
    PathToolBar.SetImages(&PanelImages);
    ToolButton3 = PathToolBar.AddButton("", 2, ButtonStyle::Button, [this] { PreviewClick(); });
    ToolButton3->SetHint("Show/Hide preview browser");
    PathToolBar.SetWidth(Unscale(PathToolBar.IdealSize().cx));
    PathToolBar.SetHeight(kHeaderHeight - 2);
    PathToolBar.SetAlign(Align::Right);

    Panel10.SetHeight(107);
    Panel10.BevelOuter = Bevel::None;
    Panel10.SetAlign(Align::Bottom);
    Panel10.SetVisible(false);
    Splitter2.SetVisible(false);
    Splitter2.OnMoved = [this] { Splitter2Moved(); };

    ListLinks.SetAlign(Align::Client);
    ListLinks.MinHeight = 50;
    SendMessageA(ListLinks.Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
                 LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    ListLinks.AddColumn("Description", 300);
    ListLinks.AddColumn("URL", 200);
    ListLinks.AddColumn("Date", 70);
    ListLinks.AddColumn("Type", 45);
    ListLinks.AddColumn("Path", 300);
    ListLinks.SetSmallImages(&SmallImages);
    ListLinks.SetLargeImages(&LargeImages);
    ListLinks.ColumnImageIndexUp = 4;
    ListLinks.ColumnImageIndexDown = 3;
    ListLinks.SortDirection = sdAscending;
    ListLinks.SetPopupMenu(&PopupList);
    ListLinks.OnSelectItem = [this](int i, bool s) { ListLinksSelectItem(i, s); };
    ListLinks.OnMouseDown = [this](MouseButton b, unsigned s, int x, int y) { ListLinksMouseDown(b, s, x, y); };
    ListLinks.OnClick = [this] { FollowFolderInTree(); };
    ListLinks.OnKeyUp = [this](WORD& k, unsigned s) { ListLinksKeyUp(k, s); };
    ListLinks.OnEnter = [this] { ListLinksEnter(); };
    ListLinks.OnExit = [this] { ListLinksExit(); };
    ListLinks.OnColumnClick = [this](int c) { ListLinksColumnClick(c); };
    ListLinks.OnStartDrag = [this] { ListLinksStartDrag(); };
    ListLinks.OnEdited = [this](int row, const std::wstring& text) { ListLinksEdited(row, text); };
    ListLinks.OnItemText = [this](const ListItem& row, int column) -> std::string_view {
        const TListEntry& e = shown_[row.Data];
        switch (column) {
        case 0: return e.Name;
        case 1: return e.Url;
        case 2: return e.Date;
        case 3: return e.ItemType;
        case 4: return e.Path;
        default: return {};
        }
    };
    Realign();
}

// ---- first show and close

void TFMainKvKorvane::FirstShow() {
    std::string candidate = programFolder_ + "\\default.ldb";
    RECT wa{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
    // The stored bounds are in 96-DPI units, as every size of the layer.
    int left = 0, top = 0, height = Unscale(wa.bottom - wa.top), width = Unscale(wa.right - wa.left);
    bool lastFileStored = false;
    {
        settings::Settings stored(settings::Settings::Open::Create);
        lastFileStored = stored.Has(settings::LastOpenFile.Name);
        candidate = stored.Get(settings::LastOpenFile, candidate);
        left = stored.Get(settings::Left);
        top = stored.Get(settings::Top);
        if (stored.Has(settings::Height.Name)) height = stored.Get(settings::Height);
        if (stored.Has(settings::Width.Name)) width = stored.Get(settings::Width);
    }
    SetBounds(left, top, width, height);

    if (FileExists(candidate)) {
        bool complete = true;
        try {
            ReadWholeLinkFile(Store, candidate);
        } catch (const std::exception& e) {
            // Shown once; the window goes on with the records read so far, untitled, so that a
            // save cannot overwrite the unreadable file with part of its contents.
            complete = false;
            Application::Instance().HandleException(e);
        }
        FillLinkList();
        BuildFolderTree();
        if (complete) Store.CurrentFileName = candidate;
        else Store.CurrentFileName.clear();
        UpdateCaption();
    } else {
        // A file that was open last time and is gone now is named, so that the user knows why
        // the list is empty before choosing.
        const std::string missing =
            lastFileStored ? "The link file \"" + candidate + "\" opened last time cannot be found.\r\n" : "";
        int answer = Prompter->Ask(missing + "Do you want to import favorites links from Internet Explorer ?",
                                   MsgDlgType::Information, mbYesNo, false);
        if (answer == mrYes) {
            Store.Modified = false;
            std::string chosen = ChooseFolderFn("Choose favorites folder:", FavoritesFolder);
            if (!chosen.empty()) {
                FavoritesFolder = chosen;
                ScanFavoritesFolder(Store.LinkList, FavoritesFolder);
                Store.Modified = true;
            }
        }
        Store.SetCurrentFolder(RootFolder);
        FillLinkList();
        BuildFolderTree();
        UpdateCommandStates();
        Store.CurrentFileName.clear();
        UpdateCaption();
    }

    Application::Instance().OnActiveFormChange = [this] { UpdateCommandStates(); };
    // After the window has appeared; a shell without a notification area yet gets the icon
    // once its taskbar appears.
    PostMessageA(hwnd_, UM_SHOWTRAY, 0, 0);
    if (!StartArgs.empty()) QueueHandOver({StartArgs[0], StartArgs.size() > 1 ? StartArgs[1] : ""});
    LoadRecentFiles();
    StartFavoritesWatch();
    if (Browser) {
        Browser->DockInto(Panel10, Align::Left);
        Browser->SetVisible(true);
    }
    if (TreeNode root = TreeLinks.Root()) root.Select();
    ListLinks.SetFocus();
}

void TFMainKvKorvane::FormCloseQuery(bool& canClose) { canClose = QuerySave(); }

void TFMainKvKorvane::FormClose(CloseAction&) {
    Application::Instance().OnActiveFormChange = nullptr;
    FavoritesWatch.Stop();
    ListLinks.Clear();
    shown_.clear();
    Store.LinkList.Clear();
    Store.CopyBuffer.clear();
    Store.CopyNames.clear();
    Store.DragBuffer.clear();
    Store.DragNames.clear();
    SaveRecentFiles();
    SaveWindowState();
}

void TFMainKvKorvane::SaveWindowState() {
    settings::Settings stored(settings::Settings::Open::IfProductExists);
    if (!stored.IsOpen()) return;
    if (!Store.CurrentFileName.empty()) stored.Set(settings::LastOpenFile, Store.CurrentFileName);
    RECT r = Bounds();
    stored.Set(settings::Left, r.left);
    stored.Set(settings::Top, r.top);
    stored.Set(settings::Height, r.bottom - r.top);
    stored.Set(settings::Width, r.right - r.left);
}

void TFMainKvKorvane::ReportUnopenedAddress(const std::string& url) {
    Prompter->Ask(ShellOpenableAddress(url) ? "No program on this computer opens the address \"" + url + "\"."
                                            : "The address \"" + url +
                                                  "\" is not opened: only web addresses (http, https, ftp) are.",
                  MsgDlgType::Error, mbOK, true);
}

void TFMainKvKorvane::TrayRestoreClick() {
    Application::Instance().Restore();
    Application::Instance().BringToFront();
}

// ---- hand-over from a second start
LRESULT TFMainKvKorvane::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COPYDATA:
        return HandOverReceived(reinterpret_cast<const COPYDATASTRUCT*>(lp));
    case UM_HANDOVER:
        ShowHandOver();
        return 0;
    case UM_SHOWTRAY:
        TrayIcon1.SetActive(true);
        return 0;
    case UM_OPENRECENT:
        OpenRecentFile(static_cast<int>(wp));
        return 0;
    case UM_FAVORITESCHANGED:
        FavoritesChanged();
        return 0;
    case WM_INITMENUPOPUP:
        // A browser installed or a profile made while the program runs shows at once.
        if (MFile && reinterpret_cast<HMENU>(wp) == MFile->Handle()) RefreshImportMenu();
        break;
    }
    return Form::WndProc(msg, wp, lp);
}

