// The striped title bar TKvTitleBar and its buttons.
#include "KvTitleBar.h"

#include "TextExtent.h"

#include <algorithm>

using namespace forms;

namespace {

// Half of n rounded to the nearest whole number, halves to the even one.
int HalfRounded(int n) {
    int half = n / 2;
    if (n % 2 != 0 && half % 2 != 0) ++half;
    return half;
}

struct Line {
    POINT from, to;
};

// The lines are given on the 96-DPI grid and drawn at dpi, thicker where a design pixel is two.
HBITMAP DrawPicture(TTitlePicture picture, int dpi) {
    const int size = DpiScale(picture == TTitlePicture::Close ? 9 : 8, dpi);
    Line lines[6];
    int count = 0;
    auto add = [&](POINT from, POINT to) { lines[count++] = {from, to}; };
    switch (picture) {
    case TTitlePicture::Maximize:
    case TTitlePicture::Restore:
        add({1, 1}, {1, 6});
        add({1, 6}, {6, 6});
        add({6, 6}, {6, 1});
        add({6, 1}, {1, 1});
        if (picture == TTitlePicture::Restore) {
            add({1, 3}, {5, 3});
            add({4, 3}, {4, 6});
        }
        break;
    case TTitlePicture::Minimize:
        add({5, 6}, {0, 6});
        add({5, 5}, {0, 5});
        break;
    case TTitlePicture::RollUp:
        add({1, 1}, {1, 3});
        add({1, 3}, {6, 3});
        add({6, 3}, {6, 1});
        add({6, 1}, {1, 1});
        break;
    case TTitlePicture::Close:
        add({1, 1}, {7, 7});
        add({6, 1}, {0, 7});
        break;
    }
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT r{0, 0, size, size};
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    HPEN pen = CreatePen(PS_SOLID, std::max(1, dpi / DesignDpi), RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (int i = 0; i < count; ++i) {
        const Line& l = lines[i];
        MoveToEx(dc, DpiScale(l.from.x, dpi), DpiScale(l.from.y, dpi), nullptr);
        LineTo(dc, DpiScale(l.to.x, dpi), DpiScale(l.to.y, dpi));
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return bitmap;
}

// The layer lays a parent's children out in the order of its list, so the bar, which must come
// before every other top-aligned control of its form, moves itself to the front of that list.
struct LayoutOrder : Control {
    static void MoveToFront(Control& child) {
        std::vector<Control*>& list = child.Parent()->*(&LayoutOrder::children_);
        auto it = std::find(list.begin(), list.end(), &child);
        if (it != list.end()) std::rotate(list.begin(), it, it + 1);
    }
};

}  // namespace

// ---- TKvTitleButton

TKvTitleButton::TKvTitleButton(Control* parent) : WinControl(parent) { SetBounds(0, 0, 12, 12); }

TKvTitleButton::~TKvTitleButton() {
    if (bitmap_) DeleteObject(bitmap_);
}

void TKvTitleButton::SetPicture(TTitlePicture picture) {
    HBITMAP next = DrawPicture(picture, Dpi());
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = next;
    picture_ = picture;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void TKvTitleButton::SetFlat(bool flat) {
    flat_ = flat;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT TKvTitleButton::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT r = PixelClientRect();
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (pressed_) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        else if (!flat_) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
        if (bitmap_) {
            BITMAP info{};
            GetObject(bitmap_, sizeof(info), &info);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, bitmap_);
            int shift = pressed_ ? 1 : 0;
            BitBlt(dc, (r.right - info.bmWidth) / 2 + shift, (r.bottom - info.bmHeight) / 2 + shift, info.bmWidth,
                   info.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        pressed_ = true;
        SetCapture(hwnd_);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        bool wasPressed = pressed_;
        pressed_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        InvalidateRect(hwnd_, nullptr, FALSE);
        POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        RECT r = PixelClientRect();
        if (wasPressed && PtInRect(&r, p) && OnClick) OnClick();
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (pressed_) {
            pressed_ = false;
            InvalidateRect(hwnd_, nullptr, FALSE);
        }
        break;
    }
    return WinControl::WndProc(msg, wp, lp);
}

// ---- TKvTitlePart

TKvTitlePart::TKvTitlePart(TKvTitleBar* bar, bool caption) : Panel(bar), bar_(bar), caption_(caption) {
    BevelOuter = caption ? Bevel::None : Bevel::Raised;
}

LRESULT TKvTitlePart::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDOWN:
        bar_->StartMove();
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;
    case WM_MOUSEMOVE:
        if (caption_) bar_->CaptionMouseMove(wp);
        return 0;
    case WM_PAINT:
        if (caption_) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            RECT r = PixelClientRect();
            HBRUSH brush = CreateSolidBrush(bar_->ColorCaption());
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            HGDIOBJ old = SelectObject(dc, bar_->Font());
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            std::string text = bar_->Caption();
            DrawTextA(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, old);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        break;
    }
    return Panel::WndProc(msg, wp, lp);
}

// ---- TKvTitleBar

TKvTitleBar::TKvTitleBar(Form& owner)
    : WinControl(&owner), owner_(owner), colorCaption_(GetSysColor(COLOR_BTNFACE)) {
    for (auto& stripe : Stripes) stripe = std::make_unique<TKvTitlePart>(this, false);
    // The caption and the button panels lie over the stripes.
    for (Control* c : std::initializer_list<Control*>{&CaptionPanel, &ClosePanel, &ButtonsPanel})
        SetWindowPos(c->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ClosePanel.BevelOuter = Bevel::None;
    ButtonsPanel.BevelOuter = Bevel::None;
    CloseButton.SetPicture(TTitlePicture::Close);
    MinimizeButton.SetPicture(TTitlePicture::Minimize);
    MaximizeButton.SetPicture(IsZoomed(owner.Handle()) ? TTitlePicture::Restore : TTitlePicture::Maximize);
    RollUpButton.SetPicture(TTitlePicture::RollUp);
    CloseButton.OnClick = [this] { CloseButtonClick(); };
    MinimizeButton.OnClick = [this] { MinimizeButtonClick(); };
    MaximizeButton.OnClick = [this] { MaximizeButtonClick(); };
    RollUpButton.OnClick = [this] { RollUpButtonClick(); };

    tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                               owner.Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
    SetButtonHint(CloseButton, "Close");
    SetButtonHint(MinimizeButton, "Minimize");
    SetButtonHint(MaximizeButton, "Maximize");
    SetButtonHint(RollUpButton, "Roll up");
    SetShowHint(false);

    ShowScrollBar(owner.Handle(), SB_VERT, FALSE);
    MinHeight = kBarHeight;
    SetBounds(0, 0, owner.ClientRect().right, kBarHeight);
    LayoutOrder::MoveToFront(*this);
    SetAlign(Align::Top);
    SetWindowSubclass(owner.Handle(), OwnerProc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this));
    // A bar starts active: a form loaded with it loses its caption and the caption's height.
    RemoveSystemCaption();
    Layout();
}

TKvTitleBar::~TKvTitleBar() {
    if (owner_.Handle()) RemoveWindowSubclass(owner_.Handle(), OwnerProc, reinterpret_cast<UINT_PTR>(this));
    if (tooltip_) DestroyWindow(tooltip_);
}

void TKvTitleBar::SetCaption(const std::string& text) {
    caption_ = text;
    CaptionPanel.SetCaption(text);
    FitCaption();
}

void TKvTitleBar::SetFont(HFONT font) {
    font_ = font;  // none: the message font at the bar's DPI
    Control::SetFont(Font());
    FitCaption();
}

void TKvTitleBar::SetColorCaption(COLORREF color) {
    colorCaption_ = color;
    InvalidateRect(CaptionPanel.Handle(), nullptr, TRUE);
}

void TKvTitleBar::SetFlat(bool flat) {
    flat_ = flat;
    for (TKvTitleButton* b : {&CloseButton, &MinimizeButton, &MaximizeButton, &RollUpButton}) b->SetFlat(flat);
}

void TKvTitleBar::SetShowHint(bool show) {
    showHint_ = show;
    if (tooltip_) SendMessageA(tooltip_, TTM_ACTIVATE, show, 0);
}

void TKvTitleBar::SetButtonHint(TKvTitleButton& button, const std::string& hint) {
    button.SetHint(hint);
    if (!tooltip_) return;
    TOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = GetParent(button.Handle());
    info.uId = reinterpret_cast<UINT_PTR>(button.Handle());
    TOOLINFOA known = info;
    bool added = SendMessageA(tooltip_, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&known)) != 0;
    info.lpszText = const_cast<char*>(button.Hint().c_str());
    SendMessageA(tooltip_, added ? TTM_UPDATETIPTEXTA : TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void TKvTitleBar::SetBorderButtons(TBorderBtns buttons) {
    if (buttons == buttons_) return;
    buttons_ = buttons;
    Layout();
}

void TKvTitleBar::SetActivate(bool value) {
    if (value) RemoveSystemCaption();
    else if (!activate_) RestoreSystemCaption();
    activate_ = value;
}

void TKvTitleBar::RemoveSystemCaption() {
    HWND form = owner_.Handle();
    LONG style = GetWindowLongA(form, GWL_STYLE);
    if ((style & WS_CAPTION) != WS_CAPTION) return;
    LONG ex = GetWindowLongA(form, GWL_EXSTYLE);
    if ((style & DS_MODALFRAME) || (ex & WS_EX_DLGMODALFRAME))
        style = (style & ~(WS_CAPTION | DS_MODALFRAME)) | WS_DLGFRAME | DS_MODALFRAME;
    else
        style = (style & ~WS_CAPTION) | WS_BORDER;
    SetWindowLongA(form, GWL_STYLE, style);
    RECT r;
    GetWindowRect(form, &r);
    int height = r.bottom - r.top - (activate_ ? GetSystemMetrics(SM_CYCAPTION) : 0);
    SetWindowPos(form, nullptr, 0, 0, r.right - r.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TKvTitleBar::RestoreSystemCaption() {
    HWND form = owner_.Handle();
    LONG style = GetWindowLongA(form, GWL_STYLE);
    bool bordered = (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0;
    if ((style & WS_CAPTION) == WS_CAPTION || !bordered) return;
    style |= WS_CAPTION;
    if (GetWindowLongA(form, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) style |= DS_MODALFRAME;
    SetWindowLongA(form, GWL_STYLE, style);
    RECT r;
    GetWindowRect(form, &r);
    SetWindowPos(form, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + GetSystemMetrics(SM_CYCAPTION),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TKvTitleBar::FitCaption() {
    // In pixels: the text's width is the font's.
    int width = TextExtent(Font(), caption_).cx + 4 * GetSystemMetrics(SM_CXBORDER);
    int left = HalfRounded(PixelClientRect().right) - HalfRounded(width);
    SetWindowPos(CaptionPanel.Handle(), nullptr, left, 0, width, Scale(kBarHeight), SWP_NOZORDER | SWP_NOACTIVATE);
    CaptionPanel.SetVisible(!caption_.empty());
    InvalidateRect(CaptionPanel.Handle(), nullptr, TRUE);
}

void TKvTitleBar::Layout() {
    int width = ClientRect().right;
    for (int i = 0; i < 6; ++i) Stripes[i]->SetBounds(0, i * 2, width, 2);
    FitCaption();

    CloseButton.SetVisible(buttons_ & btnClose);
    MinimizeButton.SetVisible(buttons_ & btnMinimize);
    MaximizeButton.SetVisible(buttons_ & btnMaximize);
    RollUpButton.SetVisible(buttons_ & btnRollUp);
    ClosePanel.SetBounds(0, 0, 16, 12);
    CloseButton.SetBounds(1, 0, 12, 12);
    ClosePanel.SetVisible(CloseButton.Visible());

    // Lined up from the right: roll-up, maximise, minimise.
    int panelWidth = 2, x = 0;
    std::vector<TKvTitleButton*> shown;
    for (TKvTitleButton* b : {&RollUpButton, &MaximizeButton, &MinimizeButton})
        if (b->Visible()) shown.push_back(b);
    panelWidth += 12 * static_cast<int>(shown.size());
    x = panelWidth;
    for (TKvTitleButton* b : shown) {
        x -= 12;
        b->SetBounds(x, 0, 12, 12);
    }
    // The panel ends at the right edge of the owner's client area.
    POINT ownerRight{owner_.PixelClientRect().right, 0};
    MapWindowPoints(owner_.Handle(), hwnd_, &ownerRight, 1);
    ButtonsPanel.SetBounds(Unscale(ownerRight.x) - panelWidth, 0, panelWidth, 12);
    ButtonsPanel.SetVisible(!shown.empty());
}

void TKvTitleBar::CloseButtonClick() { owner_.Close(); }

void TKvTitleBar::MinimizeButtonClick() {
    if (Application::Instance().MainForm() == &owner_) Application::Instance().Minimize();
    else ShowWindow(owner_.Handle(), SW_MINIMIZE);
}

void TKvTitleBar::MaximizeButtonClick() {
    if (IsZoomed(owner_.Handle())) {
        ShowWindow(owner_.Handle(), SW_RESTORE);
        MaximizeButton.SetPicture(TTitlePicture::Maximize);
    } else {
        ShowWindow(owner_.Handle(), SW_MAXIMIZE);
        MaximizeButton.SetPicture(TTitlePicture::Restore);
    }
}

void TKvTitleBar::RollUpButtonClick() {
    SetButtonHint(RollUpButton, RollUpButton.Hint() == "Roll up" ? "Roll down" : "Roll up");
    if (RolledUp()) {
        maxHeight_ = minHeight_ = 0;
        while (rememberedHeight_ >= owner_.Height() + kRollStep) owner_.SetHeight(owner_.Height() + kRollStep);
        if (owner_.Height() != rememberedHeight_) owner_.SetHeight(rememberedHeight_);
        if (hadVerticalScrollBar_) ShowScrollBar(owner_.Handle(), SB_VERT, TRUE);
    } else {
        hadVerticalScrollBar_ = (GetWindowLongA(owner_.Handle(), GWL_STYLE) & WS_VSCROLL) != 0;
        ShowScrollBar(owner_.Handle(), SB_VERT, FALSE);
        rememberedHeight_ = owner_.Height();
        // The bar's height and the form's frame: the form shrinks to the bar, whole.
        int frame = owner_.Height() - owner_.ClientRect().bottom;
        maxHeight_ = minHeight_ = Height() + frame;
        owner_.SetHeight(maxHeight_);
    }
}

void TKvTitleBar::StartMove() {
    ReleaseCapture();
    SendMessageA(owner_.Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void TKvTitleBar::CaptionMouseMove(WPARAM flags) {
    if ((flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL)) != MK_LBUTTON) return;
    RECT r;
    GetWindowRect(owner_.Handle(), &r);
    // Near the top of the screen the form snaps to it.
    if (r.top > 0 && r.top < Scale(30))
        SetWindowPos(owner_.Handle(), nullptr, r.left, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK TKvTitleBar::OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
    auto* bar = reinterpret_cast<TKvTitleBar*>(data);
    if (msg == WM_GETMINMAXINFO && bar->RolledUp()) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        info->ptMinTrackSize.y = bar->Scale(bar->minHeight_);
        info->ptMaxTrackSize.y = bar->Scale(bar->maxHeight_);
    }
    return result;
}

void TKvTitleBar::DpiChanged(int oldDpi, int newDpi) {
    WinControl::DpiChanged(oldDpi, newDpi);
    if (!font_) Control::SetFont(Font());
    // A rolled-up form keeps the bar's height at the new scale.
    if (RolledUp()) owner_.SetHeight(maxHeight_);
    Layout();
}

LRESULT TKvTitleBar::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE) Layout();
    return WinControl::WndProc(msg, wp, lp);
}
