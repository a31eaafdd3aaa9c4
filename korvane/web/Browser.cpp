// The preview browser window TFBrowser.
#include "Browser.h"

#include "Addresses.h"
#include "TextExtent.h"

#include <algorithm>
#include <cstdlib>

using namespace forms;

namespace {

const int kDesignedPanelHeight = 107;
// A dock site flatter than this still takes a window dropped this close to its bottom edge.
const int kDockZone = 24;

void FillPolygon(HDC dc, const POINT* pts, int n, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, pts, n);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// An arrow across the picture, pointing left or right: laid out on a 25 x 25 grid and drawn
// at the picture's size.
void DrawArrow(HDC dc, int w, int h, bool right, COLORREF color) {
    POINT left[] = {{3, 12}, {12, 3}, {12, 8}, {21, 8}, {21, 16}, {12, 16}, {12, 21}};
    for (POINT& p : left) {
        if (right) p.x = 24 - p.x;
        p.x = (p.x * w + 12) / 25;
        p.y = (p.y * h + 12) / 25;
    }
    FillPolygon(dc, left, 7, color);
}

// A globe: the page picture of the address box and the window's icon.
void DrawGlobe(HDC dc, int w, int h) {
    HBRUSH brush = CreateSolidBrush(RGB(40, 110, 200));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(20, 60, 120));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, 1, 1, w - 1, h - 1);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN light = CreatePen(PS_SOLID, 1, RGB(160, 210, 255));
    SelectObject(dc, light);
    Ellipse(dc, w / 2 - (w * 3 + 8) / 16, 2, w / 2 + (w * 3 + 8) / 16, h - 2);
    MoveToEx(dc, 2, h / 2, nullptr);
    LineTo(dc, w - 2, h / 2);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(light);
    DeleteObject(pen);
    DeleteObject(brush);
}

}  // namespace

// ---- TPicture

TPicture::TPicture(Control* parent, ImageList& images, int index) : WinControl(parent), images_(images), index_(index) {
    SetBounds(0, 0, Unscale(images.Width()), Unscale(images.Height()));
}

LRESULT TPicture::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT r = PixelClientRect();
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        ImageList_Draw(images_.Handle(), index_, dc, 0, 0, ILD_TRANSPARENT);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return WinControl::WndProc(msg, wp, lp);
}

// ---- TBrowserContent

TBrowserContent::TBrowserContent(TFBrowser& owner) : Panel(&owner), owner_(owner) {
    BevelOuter = Bevel::None;
    SetAlign(Align::Client);
}

LRESULT TBrowserContent::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (owner_.DragMessage(msg, lp)) return 0;
    return Panel::WndProc(msg, wp, lp);
}

// ---- TFBrowser

TFBrowser::TFBrowser()
    : Form("TFBrowser", std::string("about:blank") + kCaptionSuffix, 763, 361, WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW) {
    BuildImages();
    BuildLayout();
    icon_ = ImageList_GetIcon(AddressImages.Handle(), 0, ILD_NORMAL);
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
}

TFBrowser::~TFBrowser() {
    if (hwnd_) {
        SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, 0);
        SendMessageA(hwnd_, WM_SETICON, ICON_BIG, 0);
    }
    if (icon_) DestroyIcon(icon_);
}

void TFBrowser::BuildImages() {
    const COLORREF active = RGB(0, 128, 0), inactive = RGB(160, 160, 160);
    for (bool right : {false, true}) {
        ToolImages.AddDrawn([=](HDC dc, int w, int h) { DrawArrow(dc, w, h, right, active); });
        ToolDisabledImages.AddDrawn([=](HDC dc, int w, int h) { DrawArrow(dc, w, h, right, inactive); });
    }
    AddressImages.AddDrawn(DrawGlobe);
    AddressImages.AddDrawn([](HDC dc, int w, int h) {
        POINT go[] = {{2, 5}, {8, 5}, {8, 2}, {14, 8}, {8, 14}, {8, 11}, {2, 11}};
        for (POINT& p : go) p = {(p.x * w + 8) / 16, (p.y * h + 8) / 16};
        FillPolygon(dc, go, 7, RGB(0, 128, 0));
    });
    StatusImages.AddDrawn(DrawGlobe);
}

void TFBrowser::BuildLayout() {
    StatusBar.SetPanels({150, 800});
    StatusBar.OnResize = [this] { LayoutStatusBar(); };
    SendMessageA(PrgBar.Handle(), PBM_SETBARCOLOR, 0, RGB(0, 0, 128));
    SendMessageA(PrgBar.Handle(), PBM_SETBKCOLOR, 0, GetSysColor(COLOR_BTNFACE));
    PrgBar.SetRange(0, 100);
    PrgBar.SetPosition(0);

    MainPanel.BevelOuter = Bevel::Lowered;
    SetWindowLongA(MainPanel.Handle(), GWL_STYLE, GetWindowLongA(MainPanel.Handle(), GWL_STYLE) | WS_BORDER);
    SetWindowPos(MainPanel.Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    MainPanel.SetAlign(Align::Client);

    ToolBar.SetImages(&ToolImages);
    SendMessageA(ToolBar.Handle(), TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(ToolDisabledImages.Handle()));
    BackButton = ToolBar.AddButton("Back", 0, ButtonStyle::Button, [this] { BackButtonClick(); });
    BackButton->SetHint("Back");
    BackButton->SetEnabled(false);
    ForwardButton = ToolBar.AddButton("Forward", 1, ButtonStyle::Button, [this] { ForwardButtonClick(); });
    ForwardButton->SetHint("Forward");
    ForwardButton->SetEnabled(false);
    SizeToolBar();
    ToolBar.SetAlign(Align::Left);

    GoBar.SetImages(&AddressImages);
    BAddress = GoBar.AddButton("Go", 1, ButtonStyle::Button, [this] { BAddressClick(); });
    BAddress->SetHint("Go to");
    ComboAddress.SetImages(&AddressImages);
    ComboAddress.SetDropDownCount(8);
    ComboAddress.OnReturn = [this] { BAddressClick(); };
    ComboAddress.OnSelect = [this] { ComboAddressSelect(); };
    ComboAddress.AddItem("about:blank", 0);
    ComboAddress.SetItemIndex(0);
    AddressPanel.BevelOuter = Bevel::None;
    AddressPanel.SetAlign(Align::Client);
    AddressPanel.OnResize = [this] { LayoutAddressPanel(); };

    ToolBarPanel.BevelOuter = Bevel::Raised;
    ToolBarPanel.SetAlign(Align::Top);
    SizeToolBarPanel();
    OnDpiChanging = [this](int, int dpi) {
        for (ImageList* images : {&ToolImages, &ToolDisabledImages, &AddressImages, &StatusImages})
            images->SetDpi(dpi);
        SendMessageA(ToolBar.Handle(), TB_SETDISABLEDIMAGELIST, 0,
                     reinterpret_cast<LPARAM>(ToolDisabledImages.Handle()));
    };
    OnDpiChanged = [this](int, int) { LayoutAtScale(); };
    WebBrowser.SetAlign(Align::Client);

    MShowStatusBar = PopToolBar.Add("Show Status Bar", {}, [this] { ShowStatusBarClick(); });
    MShowStatusBar->SetChecked(true);
    MShowToolBar = PopToolBar.Add("Show ToolBar", {}, [this] { ShowToolBarClick(); });
    MShowToolBar->SetChecked(true);
    for (Control* c : std::initializer_list<Control*>{this, &Content, &MainPanel, &ToolBarPanel, &AddressPanel, &StatusBar})
        c->SetPopupMenu(&PopToolBar);

    // The docked window is dragged out by the bar's empty places.
    for (Control* c : std::initializer_list<Control*>{&ToolBarPanel, &AddressPanel, &LabelAddress})
        c->OnMouseDown = [this, c](MouseButton b, unsigned, int x, int y) {
            if (b == MouseButton::Left) BeginDockDrag(*c, x, y);
        };

    WebBrowser.OnDownloadBegin = [this] { WebBrowserDownloadBegin(); };
    WebBrowser.OnDownloadComplete = [this] { WebBrowserDownloadComplete(); };
    WebBrowser.OnNavigatePage = [this](const std::string& url) { WebBrowserNavigating(url); };
    WebBrowser.OnTitleChange = [this](const std::string& t) { WebBrowserTitleChange(t); };
    WebBrowser.OnStatusTextChange = [this](const std::string& t) { WebBrowserStatusTextChange(t); };
    WebBrowser.OnProgressChange = [this](int p, int m) { WebBrowserProgressChange(p, m); };
    WebBrowser.OnCommandStateChange = [this](int c, bool e) { WebBrowserCommandStateChange(c, e); };
    Realign();
    LayoutAddressPanel();
    LayoutStatusBar();
}

void TFBrowser::LayoutAtScale() {
    SizeToolBar();
    SizeToolBarPanel();
    LayoutStatusBar();
    LayoutAddressPanel();
}

void TFBrowser::SizeToolBar() {
    SendMessageA(ToolBar.Handle(), TB_SETBUTTONSIZE, 0, MAKELPARAM(Scale(32), Scale(31)));
    SendMessageA(ToolBar.Handle(), TB_AUTOSIZE, 0, 0);
    SIZE bar = ToolBar.IdealSize();
    ToolBar.SetBounds(0, 0, Unscale(bar.cx) + 2, Unscale(bar.cy));
}

void TFBrowser::SizeToolBarPanel() {
    ToolBarPanel.SetHeight(std::max<int>(Unscale(ToolBar.IdealSize().cy), ComboAddress.FieldHeight()) + 4);
}

void TFBrowser::LayoutStatusBar() {
    // The bar's own part rectangles are made after this runs: the panels' places follow from
    // their widths, the last one taking the rest.
    RECT client = StatusBar.ClientRect();
    int top = 2, bottom = client.bottom - 1, height = bottom - top;
    int barHeight = std::min(13, height - 2);
    PrgBar.SetBounds(2, top + (height - barHeight) / 2, std::min<int>(146, client.right - 4), barHeight);
    int second = 150;
    int pictureTop = top + (height - 15) / 2;
    Image1.SetBounds(second + 2, pictureTop, 16, 15);
    LURL.SetBounds(second + 22, pictureTop + 1, std::max<int>(0, client.right - second - 26), 14);
}

void TFBrowser::LayoutAddressPanel() {
    RECT r = AddressPanel.ClientRect();
    int h = r.bottom - r.top;
    SIZE text = TextExtent(LabelAddress.Font(), LabelAddress.Caption());
    text = {Unscale(text.cx) + 1, Unscale(text.cy) + 1};  // never a pixel short
    LabelAddress.SetBounds(6, (h - text.cy) / 2, text.cx + 2, text.cy);
    SIZE go = GoBar.IdealSize();
    go = {Unscale(go.cx), Unscale(go.cy)};
    int goLeft = std::max<int>(0, r.right - go.cx - 4);
    GoBar.SetBounds(goLeft, (h - go.cy) / 2, go.cx + 2, go.cy);
    int comboLeft = 6 + text.cx + 8;
    ComboAddress.Place(comboLeft, (h - ComboAddress.FieldHeight()) / 2, std::max(40, goLeft - 4 - comboLeft));
}

// ---- address box and navigation

void TFBrowser::BAddressClick() {
    std::string address = GoAddress(ComboAddress.Text());
    if (address.empty()) return;
    int found = -1;
    for (int i = 0; i < ComboAddress.Count() && found < 0; ++i)
        if (ComboAddress.ItemText(i) == address) found = i;
    if (found >= 0) {
        ComboAddress.SetItemIndex(found);
    } else {
        ComboAddress.AddItem(address, 0);
        ComboAddress.SetItemIndex(ComboAddress.Count() - 1);
        ComboAddress.SetText(address);
    }
    shownAddress_ = ComboAddress.Text();
    WebBrowser.Navigate(shownAddress_);
}

void TFBrowser::ComboAddressSelect() {
    int i = ComboAddress.ItemIndex();
    if (i < 0) return;
    shownAddress_ = ComboAddress.ItemText(i);
    WebBrowser.Navigate(shownAddress_);
}

void TFBrowser::NavigateFromList(const std::string& url, bool byDoubleClick) {
    shownAddress_ = url;
    WebBrowser.Navigate(url);
    SetCaption(url);
    if (byDoubleClick) {
        ComboAddress.SetItemIndex(ComboAddress.AddItem(url, 0));
    } else {
        ComboAddress.AddItem(url);
        ComboAddress.SetText(url);
    }
}

// ---- browser events

void TFBrowser::WebBrowserDownloadBegin() { SetCaption(WebBrowser.LocationName() + kCaptionSuffix); }
void TFBrowser::WebBrowserDownloadComplete() { SetCaption(WebBrowser.LocationName() + kCaptionSuffix); }

void TFBrowser::WebBrowserNavigating(const std::string& url) {
    // The box follows the page wherever it goes by itself (a link of the page, Back, a
    // redirection), unless something else was typed into it since it last showed an address.
    // Our own navigations come here with the address the box shows already.
    if (url.empty() || url == shownAddress_ || ComboAddress.Text() != shownAddress_) return;
    ComboAddress.SetText(url);
    shownAddress_ = url;
}

void TFBrowser::WebBrowserTitleChange(const std::string& text) { SetCaption(text + kCaptionSuffix); }
void TFBrowser::WebBrowserStatusTextChange(const std::string& text) { LURL.SetCaption(text); }

void TFBrowser::WebBrowserProgressChange(int progress, int progressMax) {
    PrgBar.SetRange(0, progressMax);
    PrgBar.SetPosition(progress);
}

void TFBrowser::WebBrowserCommandStateChange(int command, bool enabled) {
    if (command == CSC_NAVIGATEFORWARD) ForwardButton->SetEnabled(enabled);
    else if (command == CSC_NAVIGATEBACK) BackButton->SetEnabled(enabled);
    BAddress->SetHint("Go to \"" + WebBrowser.LocationURL() + "\"");
}

// ---- pop-up menu

void TFBrowser::ShowStatusBarClick() {
    MShowStatusBar->SetChecked(!MShowStatusBar->Checked());
    StatusBar.SetVisible(MShowStatusBar->Checked());
}

void TFBrowser::ShowToolBarClick() {
    MShowToolBar->SetChecked(!MShowToolBar->Checked());
    ToolBarPanel.SetVisible(MShowToolBar->Checked());
}

// ---- docking

bool TFBrowser::Visible() const {
    return Docked() ? Content.Visible() : IsWindowVisible(hwnd_) != FALSE;
}

void TFBrowser::SetVisible(bool visible) {
    if (Docked()) Content.SetVisible(visible);
    else Form::SetVisible(visible);
}

void TFBrowser::DockInto(Control& panel, Align) {
    bool shown = Visible();
    if (!Docked() && shown) {
        RECT r;
        GetWindowRect(hwnd_, &r);
        floatPos_ = {r.left, r.top};
        floatSize_ = {r.right - r.left, r.bottom - r.top};
    }
    dockSite_ = &panel;
    ShowWindow(Content.Handle(), shown ? SW_SHOWNA : SW_HIDE);
    Content.SetParent(&panel);
    // The dock site holds nothing else: the browser fills it, whatever side it was given.
    Content.SetAlign(Align::Client);
    bool wasFloating = IsWindowVisible(hwnd_);
    ShowWindow(hwnd_, SW_HIDE);
    panel.Realign();
    // Where the floating window was, the dock site's window is drawn again: under Wine without a
    // window manager, hiding a window does not have what lay below it drawn.
    if (wasFloating)
        RedrawWindow(GetAncestor(panel.Handle(), GA_ROOT), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TFBrowser::Float(const RECT& bounds) {
    bool shown = Visible();
    if (Docked() && dockSite_->Height() > 0) heightWhenLeft_ = dockSite_->Height();
    floatPos_ = {bounds.left, bounds.top};
    floatSize_ = {bounds.right - bounds.left, bounds.bottom - bounds.top};
    SetWindowPos(hwnd_, nullptr, bounds.left, bounds.top, floatSize_.cx, floatSize_.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    Content.SetParent(this);
    Content.SetAlign(Align::Client);
    ShowWindow(Content.Handle(), SW_SHOWNA);
    Realign();
    if (shown) ShowWindow(hwnd_, SW_SHOWNA);
}

void TFBrowser::EndDockDrag(POINT screen) {
    if (dockSite_ && OverDockSite(screen)) {
        if (!Docked()) DockInto(*dockSite_, Align::Left);
        FormEndDock(true);
        return;
    }
    if (Docked())
        Float({screen.x - grabOffset_.x, screen.y - grabOffset_.y, screen.x - grabOffset_.x + floatSize_.cx,
               screen.y - grabOffset_.y + floatSize_.cy});
    FormEndDock(false);
}

void TFBrowser::FormEndDock(bool inPreviewPanel) {
    if (inPreviewPanel) {
        SetPanelHeight(RememberedHeight());
        shownAddress_ = ComboAddress.Text();
        WebBrowser.Navigate(shownAddress_);
    } else {
        SetPanelHeight(0);
    }
}

void TFBrowser::FormCloseQuery(bool& canClose) {
    canClose = false;
    if (!dockSite_) return;
    DockInto(*dockSite_, Align::Left);
    SetPanelHeight(RememberedHeight());
}

bool TFBrowser::OverDockSite(POINT screen) const {
    if (!dockSite_ || !dockSite_->Visible()) return false;
    RECT r;
    GetWindowRect(dockSite_->Handle(), &r);
    if (r.bottom - r.top < kDockZone) r.top = r.bottom - kDockZone;
    return PtInRect(&r, screen) != FALSE;
}

int TFBrowser::RememberedHeight() const {
    int height = PreviewHeight ? PreviewHeight() : 0;
    if (height <= 0 && Docked()) height = dockSite_->Height();
    if (height <= 0) height = heightWhenLeft_;
    return height > 0 ? height : kDesignedPanelHeight;
}

void TFBrowser::SetPanelHeight(int height) {
    if (dockSite_ && dockSite_->Height() != height) dockSite_->SetHeight(height);
}

void TFBrowser::BeginDockDrag(Control& from, int x, int y) {
    if (!Docked()) return;
    POINT p{x, y};
    ClientToScreen(from.Handle(), &p);
    RECT r;
    GetWindowRect(Content.Handle(), &r);
    dragStart_ = p;
    grabOffset_ = {std::min<int>(p.x - r.left, floatSize_.cx - 20), std::min<int>(p.y - r.top, 10)};
    dragPending_ = true;
    dragging_ = false;
    SetCapture(Content.Handle());
}

void TFBrowser::DrawDragFrame() {
    HDC dc = GetDC(nullptr);
    DrawFocusRect(dc, &dragFrame_);
    ReleaseDC(nullptr, dc);
}

bool TFBrowser::DragMessage(UINT msg, LPARAM lp) {
    if (!dragPending_) return false;
    POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    ClientToScreen(Content.Handle(), &p);
    switch (msg) {
    case WM_MOUSEMOVE:
        if (!dragging_ && (std::abs(p.x - dragStart_.x) >= GetSystemMetrics(SM_CXDRAG) ||
                           std::abs(p.y - dragStart_.y) >= GetSystemMetrics(SM_CYDRAG)))
            dragging_ = true;
        else if (dragging_)
            DrawDragFrame();  // takes the last one away
        if (dragging_) {
            if (OverDockSite(p)) GetWindowRect(dockSite_->Handle(), &dragFrame_);
            else dragFrame_ = {p.x - grabOffset_.x, p.y - grabOffset_.y, p.x - grabOffset_.x + floatSize_.cx,
                               p.y - grabOffset_.y + floatSize_.cy};
            DrawDragFrame();
        }
        return true;
    case WM_LBUTTONUP: {
        bool dropped = dragging_;
        if (dragging_) DrawDragFrame();
        dragPending_ = dragging_ = false;
        ReleaseCapture();
        if (dropped) EndDockDrag(p);
        return true;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lp) != Content.Handle()) {
            if (dragging_) DrawDragFrame();
            dragPending_ = dragging_ = false;
        }
        return false;
    }
    return false;
}

LRESULT TFBrowser::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ENTERSIZEMOVE:
        sized_ = false;
        break;
    case WM_SIZING:
        sized_ = true;
        break;
    case WM_EXITSIZEMOVE:
        if (!Docked() && !sized_) {
            POINT p;
            GetCursorPos(&p);
            EndDockDrag(p);
        }
        break;
    case WM_SIZE:
        if (!Docked()) SetPanelHeight(0);
        break;
    }
    return Form::WndProc(msg, wp, lp);
}
