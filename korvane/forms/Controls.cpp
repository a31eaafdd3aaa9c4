// Standard controls of the form layer.
#include "Controls.h"

#include "Gdi.h"

#include <algorithm>
#include <climits>

namespace forms {

// ---- ImageList

ImageList::ImageList(int width, int height, int dpi)
    : designWidth_(width), designHeight_(height), width_(DpiScale(width, dpi)), height_(DpiScale(height, dpi)) {
    handle_ = ImageList_Create(width_, height_, ILC_COLOR24 | ILC_MASK, 8, 8);
    if (!handle_) RaiseLastOSError();
}

void ImageList::SetDpi(int dpi) {
    const int w = DpiScale(designWidth_, dpi), h = DpiScale(designHeight_, dpi);
    if (w == width_ && h == height_) return;
    // The same list at the new size (its users keep the handle), its pictures drawn again.
    width_ = w;
    height_ = h;
    ImageList_SetIconSize(handle_, w, h);
    for (const Picture& p : pictures_) {
        if (p.icon) ImageList_AddIcon(handle_, p.icon);
        else Draw(p.paint);
    }
}

ImageList::~ImageList() { ImageList_Destroy(handle_); }

int ImageList::Count() const { return ImageList_GetImageCount(handle_); }

int ImageList::AddIcon(HICON icon) {
    pictures_.push_back({icon, nullptr});
    return ImageList_AddIcon(handle_, icon);
}

int ImageList::AddDrawn(const std::function<void(HDC, int, int)>& paint) {
    pictures_.push_back({nullptr, paint});
    return Draw(paint);
}

int ImageList::Draw(const std::function<void(HDC, int, int)>& paint) {
    const COLORREF transparent = RGB(255, 0, 255);
    Bitmap bmp;
    {
        WindowDC screen(nullptr);
        MemoryDC dc(screen.Get());
        bmp.Reset(CreateCompatibleBitmap(screen.Get(), width_, height_));
        SelectScope select(dc.Get(), bmp.Get());
        RECT r{0, 0, width_, height_};
        FillRect(dc.Get(), &r, SolidBrush(transparent).Get());
        paint(dc.Get(), width_, height_);
    }  // the bitmap must be out of the device context before the list copies it
    return ImageList_AddMasked(handle_, bmp.Get(), transparent);
}

// ---- Panel

Panel::Panel(Control* parent, const std::string& caption) : WinControl(parent) { SetCaption(caption); }

LRESULT Panel::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PaintDC paint(hwnd_);
        HDC dc = paint.Get();
        RECT r = PixelClientRect();
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (BevelOuter != Bevel::None)
            DrawEdge(dc, &r, BevelOuter == Bevel::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        std::string text = Caption();
        if (!text.empty()) {
            SelectScope font(dc, Font());
            SetBkMode(dc, TRANSPARENT);
            DrawTextA(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_SIZE) InvalidateRect(hwnd_, nullptr, FALSE);
    return WinControl::WndProc(msg, wp, lp);
}

// ---- Splitter

Splitter::Splitter(Control* parent, Align align, int thickness) : WinControl(parent) {
    // The layout keeps the splitter's own thickness when it makes room for the others.
    MinWidth = MinHeight = thickness;
    if (align == Align::Left || align == Align::Right) SetBounds(0, 0, thickness, 10);
    else SetBounds(0, 0, 10, thickness);
    SetAlign(align);
}

Control* Splitter::Target() const {
    // The control laid out just before the splitter with the same alignment.
    Control* target = nullptr;
    for (Control* c : parent_->Children()) {
        if (c == this) break;
        if (c->GetAlign() == align_ && c->Visible()) target = c;
    }
    return target;
}

bool Splitter::Horizontal() const { return align_ == Align::Left || align_ == Align::Right; }

void Splitter::SizeLimits(const Control* t, int& low, int& high) const {
    const bool horizontal = Horizontal();
    low = std::max(MinSize, horizontal ? t->MinWidth : t->MinHeight);
    // What the target may take from the control that fills the rest, which keeps its own
    // minimum and never less than MinSize.
    high = INT_MAX;
    for (Control* c : parent_->Children()) {
        if (c->GetAlign() != Align::Client || !c->Visible()) continue;
        int rest = horizontal ? c->Width() : c->Height();
        int keep = std::max(MinSize, horizontal ? c->MinWidth : c->MinHeight);
        high = (horizontal ? t->Width() : t->Height()) + std::max(0, rest - keep);
    }
    high = std::max(low, high);
}

void Splitter::Resize(Control* t, int size, int low, int high) {
    size = std::min(std::max(size, low), high);
    if (Horizontal()) t->SetWidth(size);
    else t->SetHeight(size);
}

void Splitter::MoveBy(int delta) {
    Control* t = Target();
    if (!t) return;
    int low, high;
    SizeLimits(t, low, high);
    int size = Horizontal() ? t->Width() : t->Height();
    int grow = (align_ == Align::Left || align_ == Align::Top) ? delta : -delta;
    Resize(t, size + grow, low, high);
}

LRESULT Splitter::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    const bool horizontal = Horizontal();
    switch (msg) {
    case WM_SETCURSOR:
        SetCursor(LoadCursor(nullptr, horizontal ? IDC_SIZEWE : IDC_SIZENS));
        return TRUE;
    case WM_LBUTTONDOWN:
        if (Control* t = Target()) {
            dragging_ = true;
            GetCursorPos(&start_);
            startSize_ = horizontal ? t->Width() : t->Height();
            SizeLimits(t, low_, high_);  // the limits of this drag, from where it started
            SetCapture(hwnd_);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (dragging_) {
            POINT p;
            GetCursorPos(&p);
            int delta = Unscale(horizontal ? p.x - start_.x : p.y - start_.y);
            int grow = (align_ == Align::Left || align_ == Align::Top) ? delta : -delta;
            if (Control* t = Target()) Resize(t, startSize_ + grow, low_, high_);
        }
        return 0;
    case WM_LBUTTONUP:
        if (dragging_) {
            dragging_ = false;
            ReleaseCapture();
            if (OnMoved) OnMoved();
        }
        return 0;
    }
    return WinControl::WndProc(msg, wp, lp);
}

// ---- StaticText, Button

StaticText::StaticText(Control* parent, const std::string& caption, Alignment a) {
    DWORD style = WS_VISIBLE | SS_NOTIFY | WS_CLIPCHILDREN |
                  (a == Alignment::Center ? SS_CENTER : a == Alignment::Right ? SS_RIGHT : SS_LEFT);
    CreateNative("STATIC", style, 0, parent, caption);
}

LRESULT StaticText::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    // A centred or right-aligned text moves when the control is resized; the platform repaints
    // only the uncovered part, which left the old text standing beside the new.
    if (msg == WM_SIZE) InvalidateRect(hwnd_, nullptr, TRUE);
    return Control::WndProc(msg, wp, lp);
}

Button::Button(Control* parent, const std::string& caption, int modalResult, bool isDefault)
    : ModalResult(modalResult) {
    CreateNative("BUTTON", WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, parent,
                 caption);
    SetWindowLongPtrA(hwnd_, GWLP_ID, modalResult);
}

bool Button::HandleCommand(WORD code, WORD) {
    if (code != BN_CLICKED) return false;
    if (OnClick) OnClick();
    if (ModalResult != mrNone)
        if (auto* form = dynamic_cast<Form*>(FromHandle(GetAncestor(hwnd_, GA_ROOT))))
            form->SetModalResult(ModalResult);
    return true;
}

// ---- Edit

Edit::Edit(Control* parent, DWORD style, DWORD exStyle) : color_(GetSysColor(COLOR_WINDOW)) {
    CreateNative("EDIT", WS_VISIBLE | WS_TABSTOP | style, exStyle, parent);
}

Edit::~Edit() = default;

void Edit::SetText(const std::string& t) {
    // A text set in code is held to the limit as well: the field never shows more than it takes.
    SetCaption(maxLength_ > 0 && t.size() > static_cast<size_t>(maxLength_) ? t.substr(0, maxLength_) : t);
}

void Edit::SetMaxLength(int n) {
    maxLength_ = n;
    SendMessageA(hwnd_, EM_LIMITTEXT, n, 0);
}

void Edit::SetColor(COLORREF c) {
    color_ = c;
    brush_ = SolidBrush(c);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

bool Edit::HandleCommand(WORD code, WORD) {
    if (code == EN_CHANGE && OnChange) {
        OnChange();
        return true;
    }
    return false;
}

bool Edit::HandleCtlColor(HDC dc, LRESULT& result) {
    if (!brush_) return false;
    SetBkColor(dc, color_);
    result = reinterpret_cast<LRESULT>(brush_.Get());
    return true;
}

// ---- ProgressBar

ProgressBar::ProgressBar(Control* parent) { CreateNative(PROGRESS_CLASSA, WS_VISIBLE, 0, parent); }
void ProgressBar::SetRange(int min, int max) { SendMessageA(hwnd_, PBM_SETRANGE32, min, max); }
int ProgressBar::Min() const { return static_cast<int>(SendMessageA(hwnd_, PBM_GETRANGE, TRUE, 0)); }
int ProgressBar::Max() const { return static_cast<int>(SendMessageA(hwnd_, PBM_GETRANGE, FALSE, 0)); }
void ProgressBar::SetStep(int step) { SendMessageA(hwnd_, PBM_SETSTEP, step, 0); }
void ProgressBar::StepIt() { SendMessageA(hwnd_, PBM_STEPIT, 0, 0); }
int ProgressBar::Position() const { return static_cast<int>(SendMessageA(hwnd_, PBM_GETPOS, 0, 0)); }
void ProgressBar::SetPosition(int p) { SendMessageA(hwnd_, PBM_SETPOS, p, 0); }

// ---- StatusBar

StatusBar::StatusBar(Control* parent) {
    CreateNative(STATUSCLASSNAMEA, WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | WS_CLIPCHILDREN,
                 0, parent);
    SetBounds(0, 0, 100, 19);
    SetAlign(Align::Bottom);
}

void StatusBar::SetPanels(const std::vector<int>& widths) {
    widths_ = widths;
    ApplyParts();
}

void StatusBar::ApplyParts() {
    std::vector<int> edges;
    int x = 0;
    for (size_t i = 0; i < widths_.size(); ++i) {
        x += Scale(widths_[i]);
        edges.push_back(i + 1 == widths_.size() ? -1 : x);
    }
    SendMessageA(hwnd_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void StatusBar::SetPanelText(int i, const std::string& text) {
    SendMessageA(hwnd_, SB_SETTEXTA, i, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string StatusBar::PanelText(int i) const {
    int n = LOWORD(SendMessageA(hwnd_, SB_GETTEXTLENGTHA, i, 0));
    std::string s(n + 1, '\0');
    SendMessageA(hwnd_, SB_GETTEXTA, i, reinterpret_cast<LPARAM>(&s[0]));
    s.resize(n);
    return s;
}

RECT StatusBar::PanelRect(int i) const {
    RECT r{};
    SendMessageA(hwnd_, SB_GETRECT, i, reinterpret_cast<LPARAM>(&r));
    return r;
}

LRESULT StatusBar::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE) ApplyParts();
    return Control::WndProc(msg, wp, lp);
}

// ---- ToolButton

ToolButton::ToolButton(ToolBar* bar, int id, ButtonStyle style, const std::string& caption, int image)
    : bar_(bar), id_(id), style_(style), caption_(caption), image_(image) {}

ToolButton::~ToolButton() {
    if (action_) action_->RemoveClient(this);
}

void ToolButton::SetImageIndex(int i) {
    image_ = i;
    SendMessageA(bar_->Handle(), TB_CHANGEBITMAP, id_, i);
}

bool ToolButton::Down() const { return SendMessageA(bar_->Handle(), TB_ISBUTTONCHECKED, id_, 0) != 0; }

void ToolButton::SetDown(bool d) {
    if (d && Grouped) {
        // Release the other buttons of this group: the contiguous grouped check buttons.
        int me = bar_->IndexOf(this);
        for (int dir : {-1, 1})
            for (int i = me + dir; i >= 0 && i < bar_->ButtonCount(); i += dir) {
                ToolButton* b = bar_->Button(i);
                if (!b->Grouped || b->style_ != ButtonStyle::Check) break;
                SendMessageA(bar_->Handle(), TB_CHECKBUTTON, b->id_, FALSE);
            }
    }
    SendMessageA(bar_->Handle(), TB_CHECKBUTTON, id_, d);
}

bool ToolButton::Enabled() const { return SendMessageA(bar_->Handle(), TB_ISBUTTONENABLED, id_, 0) != 0; }
void ToolButton::SetEnabled(bool e) { SendMessageA(bar_->Handle(), TB_ENABLEBUTTON, id_, e); }
bool ToolButton::Visible() const { return SendMessageA(bar_->Handle(), TB_ISBUTTONHIDDEN, id_, 0) == 0; }
void ToolButton::SetVisible(bool v) { SendMessageA(bar_->Handle(), TB_HIDEBUTTON, id_, !v); }

RECT ToolButton::Rect() const {
    RECT r{};
    SendMessageA(bar_->Handle(), TB_GETRECT, id_, reinterpret_cast<LPARAM>(&r));
    return r;
}

void ToolButton::SetAction(Action* a) {
    if (action_) action_->RemoveClient(this);
    action_ = a;
    if (a) {
        a->AddClient(this);
        ActionChanged();
    }
}

void ToolButton::ActionChanged() {
    if (!action_) return;
    SetEnabled(action_->Enabled());
    if (style_ == ButtonStyle::Check) SetDown(action_->Checked());
}

void ToolButton::Click() {
    if (!Enabled()) return;
    if (style_ == ButtonStyle::Check) SetDown(Grouped ? true : !Down());
    Clicked();
}

void ToolButton::Clicked() {
    if (action_) action_->Execute();
    else if (OnClick) OnClick();
}

// ---- ToolBar

ToolBar::ToolBar(Control* parent, bool flat, bool showCaptions) : showCaptions_(showCaptions) {
    DWORD style = WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | TBSTYLE_TOOLTIPS |
                  (flat ? TBSTYLE_FLAT : 0) | (showCaptions ? TBSTYLE_LIST : 0) | WS_CLIPCHILDREN;
    CreateNative(TOOLBARCLASSNAMEA, style, 0, parent);
    SendMessageA(hwnd_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(hwnd_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS | (showCaptions ? TBSTYLE_EX_MIXEDBUTTONS : 0));
    SendMessageA(hwnd_, TB_SETMAXTEXTROWS, showCaptions ? 1 : 0, 0);
    SetPadding();
}

void ToolBar::SetPadding() {
    // The platform's padding around a button's picture (7 x 6) is pixels at any scale.
    SendMessageA(hwnd_, TB_SETPADDING, 0, MAKELPARAM(Scale(7), Scale(6)));
}

ToolBar::~ToolBar() = default;

void ToolBar::SetImages(ImageList* images) {
    images_ = images;
    if (images) {
        bitmapHeight_ = images->Height();
        SendMessageA(hwnd_, TB_SETBITMAPSIZE, 0, MAKELPARAM(images->Width(), images->Height()));
    }
    SendMessageA(hwnd_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

void ToolBar::DpiChanged(int oldDpi, int newDpi) {
    Control::DpiChanged(oldDpi, newDpi);
    // The buttons take their size from the pictures and the font again. (The system's standard
    // pictures stay at the size they were loaded at.)
    if (images_) SetImages(images_);
    SetPadding();
    SendMessageA(hwnd_, TB_SETBUTTONSIZE, 0, 0);
    SendMessageA(hwnd_, TB_AUTOSIZE, 0, 0);
    FitButtonHeight();
    for (const Embedded& e : embedded_) PlaceEmbedded(e);
}

int ToolBar::LoadStandardImages(int bitmapId) {
    // From 150 % on, the system's 24-pixel set: sharp, where the small one would be tiny.
    const bool large = Scale(16) >= 24;
    switch (bitmapId) {
    case IDB_STD_SMALL_COLOR: if (large) bitmapId = IDB_STD_LARGE_COLOR; break;
    case IDB_VIEW_SMALL_COLOR: if (large) bitmapId = IDB_VIEW_LARGE_COLOR; break;
    case IDB_HIST_SMALL_COLOR: if (large) bitmapId = IDB_HIST_LARGE_COLOR; break;
    default: break;
    }
    if (!images_) bitmapHeight_ = large ? 24 : 16;
    if (large && !images_) SendMessageA(hwnd_, TB_SETBITMAPSIZE, 0, MAKELPARAM(24, 24));
    return static_cast<int>(SendMessageA(hwnd_, TB_LOADIMAGES, bitmapId, reinterpret_cast<LPARAM>(HINST_COMMCTRL)));
}

ToolButton* ToolBar::AddButton(const std::string& caption, int image, ButtonStyle style,
                               std::function<void()> onClick) {
    int id = nextId_++;
    buttons_.push_back(std::make_unique<ToolButton>(this, id, style, caption, image));
    ToolButton* b = buttons_.back().get();
    b->OnClick = std::move(onClick);
    TBBUTTON tb{};
    tb.iBitmap = style == ButtonStyle::Separator ? 6 : image;
    tb.idCommand = id;
    tb.fsState = TBSTATE_ENABLED;
    tb.fsStyle = style == ButtonStyle::Separator ? BTNS_SEP
                 : style == ButtonStyle::Check  ? BTNS_CHECK
                 : style == ButtonStyle::DropDown ? BTNS_DROPDOWN
                                                  : BTNS_BUTTON;
    if (style != ButtonStyle::Separator) tb.fsStyle |= BTNS_AUTOSIZE;
    if (showCaptions_ && !caption.empty() && style != ButtonStyle::Separator) {
        tb.fsStyle |= BTNS_SHOWTEXT;
        tb.iString = reinterpret_cast<INT_PTR>(caption.c_str());
    } else {
        tb.iString = -1;
    }
    SendMessageA(hwnd_, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&tb));
    SendMessageA(hwnd_, TB_AUTOSIZE, 0, 0);
    FitButtonHeight();
    return b;
}

void ToolBar::FitButtonHeight() {
    // Some platforms pad a button's height by fixed pixels whatever the padding says: the
    // buttons get the picture's height and the padding at this scale.
    // A bar without pictures has the platform's default of a 16-pixel picture's button.
    const int bitmap = bitmapHeight_ ? bitmapHeight_ : Scale(16);
    const LRESULT size = SendMessageA(hwnd_, TB_GETBUTTONSIZE, 0, 0);
    const int want = bitmap + Scale(6);
    if (HIWORD(size) >= want) return;
    SendMessageA(hwnd_, TB_SETBUTTONSIZE, 0, MAKELPARAM(LOWORD(size), want));
    SendMessageA(hwnd_, TB_AUTOSIZE, 0, 0);
}

void ToolBar::AddControl(Control* c, int width) {
    ToolButton* sep = AddSeparator();
    embedded_.push_back({c, sep, width});  // placing it gives the separator the control's width
    PlaceEmbedded(embedded_.back());
}

void ToolBar::PlaceEmbedded(const Embedded& e) {
    TBBUTTONINFOA bi{};
    bi.cbSize = sizeof(bi);
    bi.dwMask = TBIF_SIZE;
    bi.cx = static_cast<WORD>(Scale(e.width));
    SendMessageA(hwnd_, TB_SETBUTTONINFOA, e.separator->Id(), reinterpret_cast<LPARAM>(&bi));
    RECT r = e.separator->Rect();  // pixels
    const int h = std::min<int>(r.bottom - r.top, Scale(21));
    e.control->SetBounds(Unscale(r.left), Unscale(r.top + (r.bottom - r.top - h) / 2), e.width, Unscale(h));
}

ToolButton* ToolBar::ButtonById(int id) const {
    for (auto& b : buttons_)
        if (b->id_ == id) return b.get();
    return nullptr;
}

int ToolBar::IndexOf(const ToolButton* b) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].get() == b) return static_cast<int>(i);
    return -1;
}

SIZE ToolBar::IdealSize() const {
    SIZE s{};
    SendMessageA(hwnd_, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&s));
    return s;
}

LRESULT ToolBar::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) {
        // A flat bar asks its parent for the background, and a static text paints none.
        RECT r = PixelClientRect();
        FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    return Control::WndProc(msg, wp, lp);
}

bool ToolBar::HandleCommand(WORD, WORD id) {
    ToolButton* b = ButtonById(id);
    if (!b) return false;
    if (b->style_ == ButtonStyle::Check && b->Grouped && b->Down()) b->SetDown(true);
    b->Clicked();
    return true;
}

bool ToolBar::HandleNotify(NMHDR* hdr, LRESULT& result) {
    if (hdr->code == TBN_DROPDOWN) {
        auto* nm = reinterpret_cast<NMTOOLBARA*>(hdr);
        ToolButton* b = ButtonById(nm->iItem);
        if (b && b->DropdownMenu) {
            RECT r = b->Rect();
            POINT p{r.left, r.bottom};
            ClientToScreen(hwnd_, &p);
            b->DropdownMenu->Popup(p.x, p.y, GetAncestor(hwnd_, GA_ROOT));
        }
        result = TBDDRET_DEFAULT;
        return true;
    }
    if (hdr->code == TBN_GETINFOTIPA) {
        auto* tip = reinterpret_cast<NMTBGETINFOTIPA*>(hdr);
        if (ToolButton* b = ButtonById(tip->iItem)) {
            const std::string& text = b->hint_.empty() ? b->caption_ : b->hint_;
            lstrcpynA(tip->pszText, text.c_str(), tip->cchTextMax);
        }
        return true;
    }
    if (hdr->code == TBN_GETINFOTIPW) {
        auto* tip = reinterpret_cast<NMTBGETINFOTIPW*>(hdr);
        if (ToolButton* b = ButtonById(tip->iItem)) {
            const std::string& text = b->hint_.empty() ? b->caption_ : b->hint_;
            MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, tip->pszText, tip->cchTextMax);
        }
        return true;
    }
    return false;
}

// ---- ControlBar

ControlBar::ControlBar(Control* parent) : WinControl(parent) {
    SetBounds(0, 0, 100, 26);
    SetAlign(Align::Top);
}

void ControlBar::Arrange() {
    // In pixels: the bars' own sizes are the system's.
    int x = 0, height = 0;
    for (Control* c : children_) {
        if (!c->Visible()) continue;
        RECT own{};
        GetWindowRect(c->Handle(), &own);
        SIZE s{own.right - own.left, own.bottom - own.top};
        if (auto* bar = dynamic_cast<ToolBar*>(c)) {
            s = bar->IdealSize();
            s.cx += Scale(4);
        }
        SetWindowPos(c->Handle(), nullptr, x + Scale(2), Scale(1), s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        x += s.cx + Scale(6);
        height = std::max<int>(height, s.cy + Scale(2));
    }
    if (height && height != PixelClientRect().bottom) SetHeight(Unscale(height));
}

void ControlBar::DpiChanged(int oldDpi, int newDpi) {
    WinControl::DpiChanged(oldDpi, newDpi);
    Arrange();
}

LRESULT ControlBar::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PaintDC paint(hwnd_);
        RECT r = PixelClientRect();
        FillRect(paint.Get(), &r, GetSysColorBrush(COLOR_BTNFACE));
        for (Control* c : children_) {
            if (!c->Visible()) continue;
            RECT b{};
            GetWindowRect(c->Handle(), &b);
            MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&b), 2);
            InflateRect(&b, 2, 1);
            DrawEdge(paint.Get(), &b, BDR_RAISEDINNER, BF_RECT);
        }
        return 0;
    }
    return WinControl::WndProc(msg, wp, lp);
}

}  // namespace forms
