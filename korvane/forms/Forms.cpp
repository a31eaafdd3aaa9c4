// The application object, the control base with its aligned layout, and forms.
#include "Forms.h"
#include "Menus.h"

#include <algorithm>
#include <unordered_map>

namespace forms {

namespace {

std::unordered_map<HWND, Control*>& ControlMap() {
    static std::unordered_map<HWND, Control*> map;
    return map;
}

// The native controls' own procedures, for the layer's procedure to pass messages on to. They
// outlive the control objects until the window goes, in case another hook lies over ours.
std::unordered_map<HWND, WNDPROC>& NativeProcs() {
    static std::unordered_map<HWND, WNDPROC> map;
    return map;
}

void RegisterOwnClass(const char* name, UINT style = CS_DBLCLKS) {
    WNDCLASSEXA wc{};
    if (GetClassInfoExA(GetModuleHandleA(nullptr), name, &wc)) return;
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.cbWndExtra = sizeof(void*);
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    wc.hIcon = Application::Instance().Icon();
    wc.lpfnWndProc = Control::OwnProc;
    if (!RegisterClassExA(&wc)) RaiseLastOSError();
}

}  // namespace


// ---- errors

std::string SystemErrorText(DWORD code) {
    char* buf = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<char*>(&buf), 0, nullptr);
    std::string text = n ? std::string(buf, n) : "System Error.  Code: " + std::to_string(code) + ".";
    if (buf) LocalFree(buf);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

EOSError::EOSError(DWORD code) : std::runtime_error(SystemErrorText(code)), code_(code) {}

void RaiseLastOSError() { throw EOSError(GetLastError()); }

unsigned KeyShiftState() {
    unsigned s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    return s;
}

// ---- scale

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// Loaded by name: the programs also run on systems that have neither.
template <class F>
F User32Function(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(GetModuleHandleA("user32.dll"), name));
}

int ScreenDpi() {
    HDC dc = GetDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : DesignDpi;
    if (dc) ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : DesignDpi;
}

}  // namespace

int SystemDpi() {
    static const int dpi = ScreenDpi();
    return dpi;
}

int WindowDpi(HWND hwnd) {
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow && hwnd)
        if (UINT dpi = getDpiForWindow(hwnd)) return static_cast<int>(dpi);
    return SystemDpi();
}

// MulDiv rounds halves away from zero: a design size of 1 at 150 % becomes 2, never 1.
int DpiScale(int value, int dpi) { return dpi == DesignDpi ? value : MulDiv(value, dpi, DesignDpi); }
int DpiUnscale(int value, int dpi) { return dpi == DesignDpi || dpi <= 0 ? value : MulDiv(value, DesignDpi, dpi); }

HFONT MessageFont(int dpi) {
    static std::unordered_map<int, HFONT> fonts;  // a handful at most, kept for the whole run
    if (auto it = fonts.find(dpi); it != fonts.end()) return it->second;
    static const auto forDpi = User32Function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
    LOGFONTA lf{};
    // The metrics as Windows XP knew them: later systems accept the shorter record.
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    // The wide record as Vista and later know it (with the padded border's width): the ForDpi
    // variant has no ANSI form.
    struct {
        NONCLIENTMETRICSW m;
        int paddedBorderWidth;
    } wide{};
    wide.m.cbSize = sizeof(wide);
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof(wide), &wide, 0, static_cast<UINT>(dpi))) {
        const LOGFONTW& w = wide.m.lfMessageFont;
        lf.lfHeight = w.lfHeight;
        lf.lfWeight = w.lfWeight;
        lf.lfItalic = w.lfItalic;
        lf.lfCharSet = w.lfCharSet;
        lf.lfQuality = w.lfQuality;
        WideCharToMultiByte(CP_ACP, 0, w.lfFaceName, -1, lf.lfFaceName, LF_FACESIZE, nullptr, nullptr);
    } else if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        lf = metrics.lfMessageFont;
        // Reported at the system's DPI.
        lf.lfHeight = MulDiv(lf.lfHeight, dpi, SystemDpi());
    } else {
        lf.lfHeight = -DpiScale(12, dpi);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lstrcpynA(lf.lfFaceName, "MS Shell Dlg 2", LF_FACESIZE);
    }
    HFONT font = CreateFontIndirectA(&lf);
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts.emplace(dpi, font);
    return font;
}

HFONT DefaultFont() { return MessageFont(SystemDpi()); }

// ---- drag and drop

namespace {

// The one drag in progress: its source holds the mouse capture and receives the mouse
// messages, which move the drag from target to target.
struct DragSession {
    Control* source = nullptr;
    Control* target = nullptr;  // the control under the pointer, accepting or not
    bool accepted = false;
    bool imageShown = false;
    HWND imageWindow = nullptr;  // the window the picture is drawn in: the source's form
    POINT last{};               // the pointer, in screen coordinates
    Timer repeat;               // repeats the drag-over while the pointer rests
};

DragSession& Session() {
    static DragSession session;
    return session;
}

// The layer's control under a screen point, among this thread's windows only.
Control* DragTargetAt(POINT screen) {
    HWND h = WindowFromPoint(screen);
    if (!h || GetWindowThreadProcessId(h, nullptr) != GetCurrentThreadId()) return nullptr;
    for (; h; h = GetParent(h))
        if (Control* c = Control::FromHandle(h)) return c;
    return nullptr;
}

POINT ToClient(const Control* c, POINT screen) {
    ScreenToClient(c->Handle(), &screen);
    return screen;
}

// The picture's place: relative to its window's top left corner.
POINT ImagePoint(POINT screen) {
    RECT r{};
    GetWindowRect(Session().imageWindow, &r);
    return {screen.x - r.left, screen.y - r.top};
}

// Runs fn with the drag picture hidden, so that the target's feedback is painted before the
// picture saves what lies under it again.
template <class F>
void WithImageHidden(F fn) {
    DragSession& d = Session();
    if (d.imageShown) ImageList_DragShowNolock(FALSE);
    fn();
    if (d.imageShown) {
        UpdateWindow(d.imageWindow);
        ImageList_DragShowNolock(TRUE);
    }
}

void DragTo(POINT screen) {
    DragSession& d = Session();
    d.last = screen;
    Control* t = DragTargetAt(screen);
    bool accept = false;
    WithImageHidden([&] {
        DragState state = DragState::Move;
        if (t != d.target) {
            if (d.target) {
                bool ignored = false;
                POINT p = ToClient(d.target, screen);
                d.target->DragOver(d.source, p.x, p.y, DragState::Leave, ignored);
            }
            d.target = t;
            state = DragState::Enter;
        }
        if (t) {
            POINT p = ToClient(t, screen);
            t->DragOver(d.source, p.x, p.y, state, accept);
        }
    });
    // The target's handler may have ended the drag (a destroyed window, a message box).
    if (d.source) {
        d.accepted = t && accept;
        SetCursor(LoadCursor(nullptr, d.accepted ? IDC_ARROW : IDC_NO));
        if (d.imageShown) {
            POINT p = ImagePoint(screen);
            ImageList_DragMove(p.x, p.y);
        }
    }
}

// Ends the drag: the target is told it was left, the picture and the capture go. Returns the
// target that accepted the drop, if any.
Control* FinishDrag(bool drop) {
    DragSession& d = Session();
    Control* target = d.target;
    bool accepted = drop && d.accepted;
    if (target) {
        bool ignored = false;
        POINT p = ToClient(target, d.last);
        WithImageHidden([&] { target->DragOver(d.source, p.x, p.y, DragState::Leave, ignored); });
    }
    if (d.imageShown) {
        ImageList_DragLeave(d.imageWindow);
        ImageList_EndDrag();
    }
    d.repeat.SetEnabled(false);
    d.source = nullptr;
    d.target = nullptr;
    d.accepted = d.imageShown = false;
    ReleaseCapture();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return accepted ? target : nullptr;
}

}  // namespace

bool Control::Dragging() { return Session().source != nullptr; }

void Control::BeginDrag(HIMAGELIST image, POINT hotspot) {
    DragSession& d = Session();
    if (d.source) {
        Control* source = d.source;
        FinishDrag(false);
        if (source->OnEndDrag) source->OnEndDrag(nullptr, 0, 0);
    }
    d.source = this;
    GetCursorPos(&d.last);
    if (image) {
        // Drawn in the source's form rather than on the desktop, whose picture Wine cannot
        // read back (the saved background came back black).
        d.imageWindow = GetAncestor(hwnd_, GA_ROOT);
        POINT p = ImagePoint(d.last);
        d.imageShown = ImageList_BeginDrag(image, 0, hotspot.x, hotspot.y) &&
                       ImageList_DragEnter(d.imageWindow, p.x, p.y);
        ImageList_Destroy(image);  // the drag keeps a copy of the picture
    }
    SetCapture(hwnd_);
    d.repeat.SetInterval(100);
    d.repeat.OnTimer = [] {
        if (Session().source) DragTo(Session().last);
    };
    d.repeat.SetEnabled(true);
}

// Handles the drag source's mouse and key messages while it drags; true when taken.
bool Control::TrackDrag(UINT msg, WPARAM wp, LPARAM lp) {
    POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    switch (msg) {
    case WM_MOUSEMOVE:
        ClientToScreen(hwnd_, &p);
        DragTo(p);
        return true;
    case WM_LBUTTONUP: {
        ClientToScreen(hwnd_, &p);
        DragTo(p);
        if (!Dragging()) return true;
        POINT at = Session().last;
        Control* target = FinishDrag(true);
        POINT local = target ? ToClient(target, at) : POINT{0, 0};
        if (target) target->DragDrop(this, local.x, local.y);
        if (OnEndDrag) OnEndDrag(target, local.x, local.y);
        return true;
    }
    case WM_KEYDOWN:
        if (wp != VK_ESCAPE) return true;
        [[fallthrough]];
    case WM_RBUTTONDOWN:
        FinishDrag(false);
        if (OnEndDrag) OnEndDrag(nullptr, 0, 0);
        return true;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lp) != hwnd_) {
            FinishDrag(false);
            if (OnEndDrag) OnEndDrag(nullptr, 0, 0);
        }
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_SETCURSOR:
        return true;
    }
    return false;
}

void Control::EndDragOf(Control* c) {
    if (Session().source == c || Session().target == c) {
        Session().target = nullptr;
        if (Session().source == c) FinishDrag(false);
    }
}

void Control::DragOver(Control* source, int x, int y, DragState state, bool& accept) {
    if (OnDragOver) OnDragOver(source, x, y, state, accept);
    else accept = false;
}

void Control::DragDrop(Control* source, int x, int y) {
    if (OnDragDrop) OnDragDrop(source, x, y);
}

// ---- Control

Control::~Control() {
    EndDragOf(this);
    if (parent_) {
        auto& sib = parent_->children_;
        for (auto it = sib.begin(); it != sib.end(); ++it)
            if (*it == this) { sib.erase(it); break; }
    }
    for (Control* c : children_) c->parent_ = nullptr;
    DestroyHandle();
}

void Control::DestroyHandle() {
    if (!hwnd_) return;
    HWND h = hwnd_;
    if (subclassed_ && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC)) == NativeProc) {
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc_));
        NativeProcs().erase(h);
    }
    ControlMap().erase(h);
    hwnd_ = nullptr;
    if (IsWindow(h)) {
        if (!subclassed_) SetWindowLongPtrA(h, 0, 0);
        DestroyWindow(h);
    }
}

Control* Control::FromHandle(HWND hwnd) {
    auto it = ControlMap().find(hwnd);
    return it == ControlMap().end() ? nullptr : it->second;
}

void Control::Attach(HWND hwnd, bool subclassed) {
    hwnd_ = hwnd;
    subclassed_ = subclassed;
    ControlMap()[hwnd] = this;
    if (subclassed) {
        // The object's procedure takes the window's place and passes on to the control's own.
        // (The common controls' SetWindowSubclass looks its chain up in a window property for
        // every message, which under Wine is a call to the server: it made lists and trees
        // answering thousands of messages ten times slower.) The window stays a Unicode one.
        oldProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NativeProc)));
        NativeProcs()[hwnd] = oldProc_;
    }
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
}

void Control::CreateOwn(const char* className, DWORD style, DWORD exStyle, HWND parentOrOwner,
                        const std::string& text) {
    RegisterOwnClass(className);
    HWND h = CreateWindowExA(exStyle, className, text.c_str(), style, 0, 0, 0, 0, parentOrOwner, nullptr,
                             GetModuleHandleA(nullptr), this);
    if (!h) RaiseLastOSError();
}

LRESULT CALLBACK Control::OwnProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Control* self;
    if (msg == WM_NCCREATE) {
        self = static_cast<Control*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = hwnd;
        ControlMap()[hwnd] = self;
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(self->Font()), FALSE);
    } else {
        self = reinterpret_cast<Control*>(GetWindowLongPtrA(hwnd, 0));
    }
    if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        ControlMap().erase(hwnd);
        self->hwnd_ = nullptr;
        SetWindowLongPtrA(hwnd, 0, 0);
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    LRESULT r = 0;
    bool done = false;
    Guard([&] { r = self->WndProc(msg, wp, lp); done = true; });
    return done ? r : DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Control::NativeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto found = NativeProcs().find(hwnd);
    const WNDPROC old = found != NativeProcs().end() ? found->second : DefWindowProcW;
    Control* self = FromHandle(hwnd);
    if (msg == WM_NCDESTROY) {
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == NativeProc)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        NativeProcs().erase(hwnd);
        if (self) {
            ControlMap().erase(hwnd);
            self->hwnd_ = nullptr;
        }
        return CallWindowProcW(old, hwnd, msg, wp, lp);
    }
    if (!self) return CallWindowProcW(old, hwnd, msg, wp, lp);
    LRESULT r = 0;
    bool done = false;
    Guard([&] { r = self->WndProc(msg, wp, lp); done = true; });
    return done ? r : CallWindowProcW(old, hwnd, msg, wp, lp);
}

void Control::CreateNative(const char* className, DWORD style, DWORD exStyle, Control* parent,
                           const std::string& text) {
    HWND h = CreateWindowExA(exStyle, className, text.c_str(), style | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                             parent ? parent->Handle() : nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!h) RaiseLastOSError();
    Attach(h, true);
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(this);
    }
}

LRESULT Control::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
    return subclassed_ ? CallWindowProcW(oldProc_, hwnd_, msg, wp, lp) : DefWindowProcA(hwnd_, msg, wp, lp);
}

LRESULT Control::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (Session().source == this && TrackDrag(msg, wp, lp)) return 0;
    switch (msg) {
    case WM_SIZE:
        if (!subclassed_ || !children_.empty()) Realign();
        if (OnResize) OnResize();
        break;
    case WM_COMMAND:
        if (lp) {
            if (Control* c = FromHandle(reinterpret_cast<HWND>(lp)))
                if (c->HandleCommand(HIWORD(wp), LOWORD(wp))) return 0;
        } else if (auto* form = dynamic_cast<Form*>(this)) {
            // A menu command reaches the form whose menus hold the item, and no other.
            if (MenuItem* item = form->FindMenuItem(LOWORD(wp))) {
                item->Click();
                return 0;
            }
        } else if (DispatchMenuCommand(LOWORD(wp))) {
            return 0;
        }
        break;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (Control* c = FromHandle(hdr->hwndFrom)) {
            LRESULT r = 0;
            if (c->HandleNotify(hdr, r)) return r;
        }
        break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        if (Control* c = FromHandle(reinterpret_cast<HWND>(lp))) {
            LRESULT r = 0;
            if (c->HandleCtlColor(reinterpret_cast<HDC>(wp), r)) return r;
        }
        break;
    case WM_SETFOCUS:
        // The form decides whether the focus moved between its controls or merely came back.
        if (Form* form = OwnerForm(); form && form != this) form->ControlFocused(this);
        else if (!form && OnEnter) OnEnter();
        break;
    case WM_KEYDOWN:
        if (OnKeyDown) {
            WORD key = static_cast<WORD>(wp);
            OnKeyDown(key, KeyShiftState());
            if (!key) return 0;
        }
        break;
    case WM_KEYUP:
        if (OnKeyUp) {
            WORD key = static_cast<WORD>(wp);
            OnKeyUp(key, KeyShiftState());
            if (!key) return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (OnMouseDown) {
            MouseButton b = msg == WM_LBUTTONDOWN ? MouseButton::Left
                            : msg == WM_RBUTTONDOWN ? MouseButton::Right : MouseButton::Middle;
            OnMouseDown(b, KeyShiftState(), static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
        }
        break;
    case WM_CONTEXTMENU: {
        // Some controls (Wine's tree) report a right click to their parent rather than to
        // themselves, naming themselves in wParam: the menu is the named control's either way.
        HWND from = reinterpret_cast<HWND>(wp);
        Control* target = from == hwnd_ || IsChild(hwnd_, from) ? FromHandle(from) : nullptr;
        if (target && target->popup_) {
            POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            if (lp == -1) pt = target->KeyboardMenuPoint();
            target->popup_->Popup(pt.x, pt.y, from);
            return 0;
        }
        break;
    }
    }
    return DefaultProc(msg, wp, lp);
}

POINT Control::KeyboardMenuPoint() const {
    POINT pt{0, 0};
    ClientToScreen(hwnd_, &pt);
    return pt;
}

void Control::SetParent(Control* parent) {
    if (parent_ == parent) return;
    Control* old = parent_;
    if (old) {
        auto& sib = old->children_;
        for (auto it = sib.begin(); it != sib.end(); ++it)
            if (*it == this) { sib.erase(it); break; }
    }
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    ::SetParent(hwnd_, parent ? parent->Handle() : nullptr);
    if (old) old->Realign();
    if (parent) parent->Realign();
}

int Control::Dpi() const {
    const Form* form = OwnerForm();
    return form ? form->dpi_ : SystemDpi();
}

RECT Control::Bounds() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    HWND p = (GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd_) : nullptr;
    if (p) MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
    // Each corner and the size scaled on their own, so that Width() and SetBounds agree.
    const int w = Unscale(r.right - r.left), h = Unscale(r.bottom - r.top);
    r.left = Unscale(r.left);
    r.top = Unscale(r.top);
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

int Control::Width() const { RECT r = Bounds(); return r.right - r.left; }
int Control::Height() const { RECT r = Bounds(); return r.bottom - r.top; }

RECT Control::PixelClientRect() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return r;
}

RECT Control::ClientRect() const {
    RECT r = PixelClientRect();
    r.right = Unscale(r.right);
    r.bottom = Unscale(r.bottom);
    return r;
}

void Control::SetBounds(int left, int top, int width, int height) {
    requestedWidth_ = width;
    requestedHeight_ = height;
    placed_ = true;
    designBounds_ = {left, top, left + width, top + height};
    SetWindowPos(hwnd_, nullptr, Scale(left), Scale(top), Scale(width), Scale(height), SWP_NOZORDER | SWP_NOACTIVATE);
    if (parent_ && align_ != Align::None && !parent_->inLayout_) parent_->Realign();
}

void Control::DpiChanged(int oldDpi, int newDpi) {
    // A font of the form's own choosing is the form's to make again (OnDpiChanged).
    if (!ownFont_) SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(MessageFont(newDpi)), FALSE);
    // Aligned controls are placed by their parent's layout; a form by the system's rectangle.
    if (placed_ && align_ == Align::None && (GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD)) {
        const RECT& d = designBounds_;
        SetWindowPos(hwnd_, nullptr, DpiScale(d.left, newDpi), DpiScale(d.top, newDpi),
                     DpiScale(d.right - d.left, newDpi), DpiScale(d.bottom - d.top, newDpi),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

int Control::RequestedWidth() const { return requestedWidth_ >= 0 ? requestedWidth_ : Width(); }
int Control::RequestedHeight() const { return requestedHeight_ >= 0 ? requestedHeight_ : Height(); }

Form* Control::OwnerForm() const {
    return hwnd_ ? dynamic_cast<Form*>(FromHandle(GetAncestor(hwnd_, GA_ROOT))) : nullptr;
}

void Control::SetWidth(int w) { RECT r = Bounds(); SetBounds(r.left, r.top, w, r.bottom - r.top); }
void Control::SetHeight(int h) { RECT r = Bounds(); SetBounds(r.left, r.top, r.right - r.left, h); }

void Control::SetAlign(Align a) {
    align_ = a;
    if (parent_) parent_->Realign();
}

bool Control::Visible() const { return (GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }

void Control::SetVisible(bool v) {
    if (Visible() == v) return;
    ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
    if (parent_) parent_->Realign();
}

bool Control::Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }
void Control::SetEnabled(bool e) { EnableWindow(hwnd_, e); }

std::string Control::Caption() const {
    int n = GetWindowTextLengthA(hwnd_);
    std::string s(n + 1, '\0');
    n = GetWindowTextA(hwnd_, &s[0], n + 1);
    s.resize(n);
    return s;
}

void Control::SetCaption(const std::string& text) { SetWindowTextA(hwnd_, text.c_str()); }
void Control::SetFont(HFONT font) {
    ownFont_ = font != nullptr;
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : Font()), TRUE);
}
void Control::SetFocus() { ::SetFocus(hwnd_); }
bool Control::Focused() const { return hwnd_ && GetFocus() == hwnd_; }

void Control::Realign() {
    if (!hwnd_ || inLayout_) return;
    inLayout_ = true;
    RECT rc = PixelClientRect();  // the layout works in pixels; sizes and minimums are scaled
    std::vector<Control*> sequence;  // the aligned children in layout order
    const Align order[] = {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client};
    for (Align a : order)
        for (Control* c : children_)
            if (c->align_ == a && c->Visible()) sequence.push_back(c);
    for (size_t i = 0; i < sequence.size(); ++i) {
        Control* c = sequence[i];
        const Align a = c->align_;
        const bool vertical = a == Align::Top || a == Align::Bottom;
        // What the controls placed after this one need at least along the same axis: the later
        // rows (top, bottom) stack up; the controls side by side in the last row need the
        // largest of their heights; along a row the later columns stack up.
        int stacked = 0, row = 0;
        for (size_t j = i + 1; j < sequence.size(); ++j) {
            const Control* d = sequence[j];
            const bool dRow = d->align_ == Align::Top || d->align_ == Align::Bottom;
            if (vertical) {
                if (dRow) stacked += Scale(d->MinHeight);
                else row = std::max(row, Scale(d->MinHeight));
            } else if (!dRow) {
                stacked += Scale(d->MinWidth);
            }
        }
        const int room = vertical ? rc.bottom - rc.top : rc.right - rc.left;
        int size = Scale(vertical ? c->RequestedHeight() : c->RequestedWidth());
        size = std::max(std::min(size, room - stacked - row), Scale(vertical ? c->MinHeight : c->MinWidth));
        RECT r = rc;
        switch (a) {
        case Align::Top: r.bottom = r.top + size; rc.top = r.bottom; break;
        case Align::Bottom: r.top = r.bottom - size; rc.bottom = r.top; break;
        case Align::Left: r.right = r.left + size; rc.left = r.right; break;
        case Align::Right: r.left = r.right - size; rc.right = r.left; break;
        default: break;
        }
        if (r.right < r.left) r.right = r.left;
        if (r.bottom < r.top) r.bottom = r.top;
        SetWindowPos(c->hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    inLayout_ = false;
}

WinControl::WinControl(Control* parent, DWORD style, DWORD exStyle) {
    CreateOwn("KvWinControl", style | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, exStyle,
              parent ? parent->Handle() : nullptr);
    Link(parent, this);
}

// ---- Form

Form::Form(const std::string& className, const std::string& caption, int width, int height, DWORD style,
           DWORD exStyle) {
    Application& app = Application::Instance();
    CreateOwn(className.c_str(), style | WS_CLIPCHILDREN, exStyle, app.Handle(), caption);
    dpi_ = WindowDpi(hwnd_);
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    RECT wa{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
    SetWindowPos(hwnd_, nullptr, wa.left + Scale(40), wa.top + Scale(40), Scale(width), Scale(height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    app.AddForm(this);
}

Form::~Form() {
    Application::Instance().RemoveForm(this);
    DestroyHandle();
}

void Form::Show() {
    if (!shownOnce_) {
        shownOnce_ = true;
        if (position_ == FormPosition::DesktopCenter) CenterOn(nullptr);
        else if (position_ == FormPosition::MainFormCenter) {
            Form* m = Application::Instance().MainForm();
            CenterOn(m && m != this ? m->Handle() : nullptr);
        }
    }
    ShowWindow(hwnd_, SW_SHOW);
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Hide() { ShowWindow(hwnd_, SW_HIDE); }

void Form::CenterOn(HWND other) {
    RECT area{};
    if (other) GetWindowRect(other, &area);
    else SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT own{};
    GetWindowRect(hwnd_, &own);
    int w = own.right - own.left, h = own.bottom - own.top;
    int x = area.left + (area.right - area.left - w) / 2, y = area.top + (area.bottom - area.top - h) / 2;
    SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetClientSize(int width, int height) {
    RECT r{0, 0, Scale(width), Scale(height)};
    AdjustWindowRectEx(&r, GetWindowLongA(hwnd_, GWL_STYLE), GetMenu(hwnd_) != nullptr, GetWindowLongA(hwnd_, GWL_EXSTYLE));
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Form::ShowModal() {
    Application& app = Application::Instance();
    // The window the user worked in gets the activation back, and its control the focus.
    const HWND activeBefore = GetActiveWindow();
    const HWND focusBefore = GetFocus();
    // Owned by the form it was opened from, so that the platform hands that form the
    // activation back when this one goes, and keeps this one above it meanwhile.
    HWND owner = app.DialogOwner();
    for (HWND h = owner; h; h = GetWindow(h, GW_OWNER))
        if (h == hwnd_) owner = app.Handle();  // never a circle of owners
    SetWindowLongPtrA(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    std::vector<HWND> disabled;
    for (Form* f : app.Forms())
        if (f != this && IsWindowEnabled(f->Handle())) {
            EnableWindow(f->Handle(), FALSE);
            disabled.push_back(f->Handle());
        }
    app.ModalEntered();
    modal_ = true;
    modalResult_ = mrNone;
    Show();
    ::SetActiveWindow(hwnd_);
    while (modalResult_ == mrNone && !app.Terminated() && hwnd_) {
        if (!app.ProcessMessage()) WaitMessage();
    }
    modal_ = false;
    app.ModalLeft();
    for (HWND h : disabled) EnableWindow(h, TRUE);
    // Before this form hides: a hidden active window hands the activation to whatever the
    // platform picks, the hidden application window or another program, and the keys go
    // nowhere until the user clicks.
    if (activeBefore && activeBefore != hwnd_ && IsWindowVisible(activeBefore) && IsWindowEnabled(activeBefore))
        ::SetActiveWindow(activeBefore);
    if (hwnd_) Hide();
    if (activeBefore != hwnd_ && dynamic_cast<Form*>(FromHandle(activeBefore))) app.Reactivate(activeBefore, focusBefore);
    return modalResult_;
}

void Form::Close() {
    // A request that arrives while this one is being decided (its question shows) is the same.
    if (closing_) return;
    closing_ = true;
    struct Decided {
        bool& flag;
        ~Decided() { flag = false; }
    } decided{closing_};
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (!canClose) return;
    CloseAction action = CloseAction::Hide;
    if (OnClose) OnClose(action);
    if (action == CloseAction::None) return;
    if (modal_) {
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        return;
    }
    if (Application::Instance().MainForm() == this) {
        Hide();
        Application::Instance().Terminate();
    } else if (action == CloseAction::Minimize) {
        ShowWindow(hwnd_, SW_MINIMIZE);
    } else {
        Hide();
    }
}

void Form::SetStayOnTop(bool top) {
    SetWindowPos(hwnd_, top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool Form::StayOnTop() const { return (GetWindowLongA(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

void Form::SetMenu(MainMenu* menu) {
    menu_ = menu;
    ::SetMenu(hwnd_, menu ? menu->Handle() : nullptr);
}

Control* Form::ActiveControl() const { return FromHandle(activeControl_); }

MenuItem* Form::FindMenuItem(UINT id) const {
    if (MenuItem* item = menu_ ? menu_->Items().FindItem(id) : nullptr) return item;
    std::vector<const Control*> pending(children_.begin(), children_.end());
    while (!pending.empty()) {
        const Control* c = pending.back();
        pending.pop_back();
        if (MenuItem* item = c->GetPopupMenu() ? c->GetPopupMenu()->Items().FindItem(id) : nullptr) return item;
        pending.insert(pending.end(), c->Children().begin(), c->Children().end());
    }
    return nullptr;
}

void Form::FocusLastControl() {
    if (lastFocus_ && IsChild(hwnd_, lastFocus_) && IsWindowVisible(lastFocus_) && IsWindowEnabled(lastFocus_))
        ::SetFocus(lastFocus_);
    else
        ::SetFocus(hwnd_);
}

void Form::ControlFocused(Control* c) {
    lastFocus_ = c->Handle();
    if (activeControl_ == c->Handle()) return;  // the form was activated again
    Control* previous = FromHandle(activeControl_);
    activeControl_ = c->Handle();
    if (previous && previous->OnExit) previous->OnExit();
    // The exit handler may have moved the focus on already.
    if (activeControl_ == c->Handle() && c->OnEnter) c->OnEnter();
}

bool Form::IsShortCut(HWND to, WORD key, unsigned shift) {
    for (HWND h = to; h && h != hwnd_; h = GetParent(h)) {
        Control* c = FromHandle(h);
        if (c && c->GetPopupMenu() && c->GetPopupMenu()->DispatchShortCut(key, shift)) return true;
    }
    return menu_ && menu_->DispatchShortCut(key, shift);
}

LRESULT Form::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (OnMessage) {
        LRESULT r = 0;
        if (OnMessage(msg, wp, lp, r)) return r;
    }
    switch (msg) {
    case WM_CLOSE:
        if (Application::Instance().InMenuLoop()) {
            Application::Instance().CloseAfterMenuLoop(hwnd_);
            return 0;
        }
        Close();
        return 0;
    case WM_ENTERMENULOOP:
        Application::Instance().MenuLoopEntered();
        break;
    case WM_EXITMENULOOP:
        Application::Instance().MenuLoopLeft();
        break;
    case WM_GETMINMAXINFO:
        if (onMinMax_) {
            onMinMax_(*reinterpret_cast<MINMAXINFO*>(lp));
            return 0;
        }
        break;
    case WM_SHOWWINDOW:
        if (wp && OnShow) OnShow();
        break;
    case WM_DPICHANGED:
        ApplyDpi(HIWORD(wp), reinterpret_cast<const RECT*>(lp));
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE) {
            // The default handling gives the focus to the form, which hands it on (WM_SETFOCUS).
            LRESULT result = Control::WndProc(msg, wp, lp);
            Application::Instance().SetActiveForm(this);
            if (OnActivate) OnActivate();
            return result;
        }
        if (HWND focus = GetFocus(); focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
        if (OnDeactivate) OnDeactivate();
        break;
    case WM_SETFOCUS:
        // Whoever gives the form the focus (activation, the application window, a restore)
        // means the window inside it that had the focus last, as the user expects.
        if (lastFocus_ && IsChild(hwnd_, lastFocus_) && IsWindowVisible(lastFocus_) && IsWindowEnabled(lastFocus_)) {
            ::SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        if ((wp & 0xFFF0) == SC_MINIMIZE && Application::Instance().MainForm() == this) {
            Application::Instance().Minimize();
            return 0;
        }
        break;
    }
    return Control::WndProc(msg, wp, lp);
}

void Form::ApplyDpi(int dpi, const RECT* suggested) {
    if (dpi <= 0) return;
    const int old = dpi_;
    RECT target{};
    if (suggested) {
        target = *suggested;
    } else {
        // The client area at the new scale, in a frame of the system's.
        RECT client{};
        GetClientRect(hwnd_, &client);
        GetWindowRect(hwnd_, &target);
        RECT frame{0, 0, MulDiv(client.right, dpi, old), MulDiv(client.bottom, dpi, old)};
        AdjustWindowRectEx(&frame, GetWindowLongA(hwnd_, GWL_STYLE), GetMenu(hwnd_) != nullptr,
                           GetWindowLongA(hwnd_, GWL_EXSTYLE));
        target = {target.left, target.top, target.left + frame.right - frame.left, target.top + frame.bottom - frame.top};
    }
    dpi_ = dpi;
    if (OnDpiChanging) OnDpiChanging(old, dpi);
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    // Children before their parent: a tool bar has its new size before the band that arranges
    // it, and places the control it holds after that control's own rescaling.
    std::function<void(Control*)> rescale = [&](Control* c) {
        const std::vector<Control*> children = c->Children();
        for (Control* child : children) rescale(child);
        if (c != this && c->Handle()) c->DpiChanged(old, dpi);
    };
    rescale(this);
    if (OnDpiChanged) OnDpiChanged(old, dpi);
    SetWindowPos(hwnd_, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The same size (the suggestion may be the window's own) sends no WM_SIZE: lay out anyway.
    Realign();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// ---- Event

void Event::Remove(int token) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
        if (it->first == token) { handlers_.erase(it); return; }
}

void Event::operator()() const {
    auto copy = handlers_;
    for (auto& h : copy) Guard(h.second);
}

// ---- Application

Application& Application::Instance() {
    static Application app;
    return app;
}

HINSTANCE Application::Instance_() const { return GetModuleHandleA(nullptr); }

void Application::Initialize() {
    if (hwnd_) return;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_COOL_CLASSES |
                                              ICC_USEREX_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    if (!icon_) icon_ = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
    if (!icon_) icon_ = LoadIcon(nullptr, IDI_APPLICATION);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = AppProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = icon_;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "TApplication";
    RegisterClassExA(&wc);
    int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
    hwnd_ = CreateWindowExA(0, "TApplication", title_.c_str(),
                            WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
                            nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!hwnd_) RaiseLastOSError();
}

void Application::SetTitle(const std::string& title) {
    title_ = title;
    if (hwnd_) SetWindowTextA(hwnd_, title.c_str());
}

void Application::SetIcon(HICON icon) {
    icon_ = icon;
    if (hwnd_) SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

void Application::SetActiveForm(Form* f) {
    if (activeForm_ == f) return;
    activeForm_ = f;
    if (OnActiveFormChange) Guard([&] { OnActiveFormChange(); });
}

void Application::RemoveForm(Form* f) {
    for (auto it = forms_.begin(); it != forms_.end(); ++it)
        if (*it == f) { forms_.erase(it); break; }
    hiddenForms_.erase(std::remove(hiddenForms_.begin(), hiddenForms_.end(), f), hiddenForms_.end());
    if (activeBeforeMinimize_ == f) activeBeforeMinimize_ = nullptr;
    if (activeForm_ == f) activeForm_ = nullptr;
    if (mainForm_ == f) mainForm_ = nullptr;
}

namespace {

bool IsTextField(HWND h) {
    char cls[8] = "";
    return h && GetClassNameA(h, cls, sizeof cls) && lstrcmpiA(cls, "Edit") == 0;
}

// The keys a text field acts on itself, ahead of any menu's shortcut: typing, Delete, Backspace
// and the moving keys, and with Ctrl the clipboard, undo and select-all keys. Function keys,
// Escape, Enter, Tab and the other Ctrl keys keep their commands.
bool TextFieldKey(WORD key, unsigned shift) {
    if (shift & ssAlt) return false;
    if (shift & ssCtrl) {
        switch (key) {
        case 'X': case 'C': case 'V': case 'A': case 'Z':
        case VK_INSERT: case VK_DELETE: case VK_BACK: case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END:
            return true;
        default:
            return false;
        }
    }
    return !(key >= VK_F1 && key <= VK_F24) && key != VK_ESCAPE && key != VK_RETURN && key != VK_TAB;
}

}  // namespace

void Application::Dispatch(MSG& msg) {
    struct Handling {
        std::vector<const MSG*>& stack;
        ~Handling() { stack.pop_back(); }
    } handling{dispatching_};
    dispatching_.push_back(&msg);
    [&] {
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            const WORD key = static_cast<WORD>(msg.wParam);
            const unsigned shift = KeyShiftState();
            const bool textKey = IsTextField(msg.hwnd) && TextFieldKey(key, shift);
            // Not every system's edit field knows Ctrl+A.
            if (textKey && key == 'A' && shift == ssCtrl) {
                SendMessageA(msg.hwnd, EM_SETSEL, 0, -1);
                return;
            }
            HWND root = GetAncestor(msg.hwnd, GA_ROOT);
            if (auto* form = dynamic_cast<Form*>(Control::FromHandle(root))) {
                bool handled = false;
                if (!textKey) Guard([&] { handled = form->IsShortCut(msg.hwnd, key, shift); });
                if (handled) return;
            }
        }
        // A modal form's keys go through the dialog navigation: Tab, Enter, Escape, and the
        // characters that press a button by its underlined letter (Y, N), which arrive as
        // WM_CHAR after the key-down was translated.
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            HWND root = GetAncestor(msg.hwnd, GA_ROOT);
            auto* form = dynamic_cast<Form*>(Control::FromHandle(root));
            if (form && form->Modal() && IsDialogMessageA(root, &msg)) return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }();
    if (dispatching_.size() == 1) RunWhenIdle();
}

void Application::ModalEntered() {
    ++modalDepth_;
    if (OnModalBegin) Guard(OnModalBegin);
}

void Application::ModalLeft() {
    if (modalDepth_ > 0) --modalDepth_;
}

bool Application::AtTopLevel(HWND hwnd, UINT msg) const {
    return modalDepth_ == 0 && dispatching_.size() == 1 && dispatching_[0]->hwnd == hwnd &&
           dispatching_[0]->message == msg;
}

void Application::WhenIdle(std::function<void()> fn) { whenIdle_.push_back(std::move(fn)); }

void Application::RunWhenIdle() {
    // Called as the outermost message ends, or when the queue is empty: dispatching_ then
    // still holds only that message, or nothing.
    if (modalDepth_ > 0 || dispatching_.size() > 1 || whenIdle_.empty()) return;
    std::vector<std::function<void()>> due;
    due.swap(whenIdle_);
    for (auto& fn : due) Guard(fn);
}

HWND Application::DialogOwner() const {
    HWND active = GetActiveWindow();
    if (auto* f = dynamic_cast<Form*>(Control::FromHandle(active)); f && IsWindowVisible(active)) return active;
    if (mainForm_ && IsWindowVisible(mainForm_->Handle())) return mainForm_->Handle();
    return hwnd_;
}

void Application::Reactivate(HWND window, HWND focus) {
    if (!window || !IsWindow(window) || !IsWindowVisible(window) || !IsWindowEnabled(window)) return;
    if (GetForegroundWindow() != window) SetForegroundWindow(window);
    if (GetActiveWindow() != window) ::SetActiveWindow(window);
    if (GetActiveWindow() != window) return;
    if (focus && (focus == window || IsChild(window, focus)) && IsWindowVisible(focus) && IsWindowEnabled(focus)) {
        if (GetFocus() != focus) ::SetFocus(focus);
    } else if (auto* f = dynamic_cast<Form*>(Control::FromHandle(window))) {
        f->FocusLastControl();
    }
}

ModalScope::ModalScope()
    : active_(GetActiveWindow()), focus_(GetFocus()), owner_(Application::Instance().DialogOwner()) {
    Application::Instance().ModalEntered();
}

ModalScope::~ModalScope() {
    Application& app = Application::Instance();
    app.ModalLeft();
    if (dynamic_cast<Form*>(Control::FromHandle(active_))) app.Reactivate(active_, focus_);
}

bool Application::ProcessMessage() {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (dispatching_.empty()) RunWhenIdle();
        return false;
    }
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    Dispatch(msg);
    return true;
}

void Application::ProcessMessages() {
    while (ProcessMessage()) {}
}

void Application::Run() {
    if (hwnd_) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    while (!terminated_) {
        if (!ProcessMessage()) WaitMessage();
    }
}

void Application::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

void Application::Minimize() {
    if (!minimized_) {
        minimized_ = true;
        activeBeforeMinimize_ = activeForm_;
        hiddenForms_.clear();
        // The forms are top-level windows of their own: minimising the application window
        // alone would leave them on the screen.
        for (Form* f : forms_)
            if (IsWindowVisible(f->Handle()) && !(GetWindowLongA(f->Handle(), GWL_STYLE) & WS_CHILD))
                hiddenForms_.push_back(f);
        for (Form* f : hiddenForms_) ShowWindow(f->Handle(), SW_HIDE);
    }
    if (!IsIconic(hwnd_)) ShowWindow(hwnd_, SW_MINIMIZE);
    OnMinimize();
}

void Application::Restore() {
    if (restoring_) return;  // the restore of the application window below comes back here
    restoring_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{restoring_};
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    Form* active = nullptr;
    if (minimized_) {
        minimized_ = false;
        for (Form* f : hiddenForms_) ShowWindow(f->Handle(), SW_SHOWNA);
        hiddenForms_.clear();
        active = activeBeforeMinimize_;
    }
    if (mainForm_ && !IsWindowVisible(mainForm_->Handle())) ShowWindow(mainForm_->Handle(), SW_SHOW);
    if (!active) active = mainForm_;
    if (active && IsWindowVisible(active->Handle())) {
        // Activation gives the form the focus, which it hands on to the control that had it.
        SetActiveWindow(active->Handle());
        if (GetActiveWindow() == active->Handle()) active->FocusLastControl();
    }
    OnRestore();
}

void Application::BringToFront() {
    HWND h = activeForm_ ? activeForm_->Handle() : mainForm_ ? mainForm_->Handle() : hwnd_;
    SetForegroundWindow(h);
}

void Application::MenuLoopLeft() {
    if (menuLoops_ > 0) --menuLoops_;
    if (menuLoops_ > 0) return;
    // The loop is ending: the close requests it held come back through the message loop.
    std::vector<HWND> pending;
    pending.swap(closeAfterMenu_);
    for (HWND form : pending)
        if (IsWindow(form)) PostMessageA(form, WM_CLOSE, 0, 0);
}

void Application::CloseAfterMenuLoop(HWND form) {
    if (std::find(closeAfterMenu_.begin(), closeAfterMenu_.end(), form) == closeAfterMenu_.end())
        closeAfterMenu_.push_back(form);
    EndMenu();
}

bool Application::Minimized() const { return minimized_ || (hwnd_ && IsIconic(hwnd_)); }

void Application::HandleException(const std::exception& e) {
    if (OnException) {
        OnException(e.what());
        return;
    }
    ModalScope modal;
    MessageBoxA(modal.Owner(), e.what(), title_.c_str(), MB_OK | MB_ICONERROR);
}

LRESULT CALLBACK Application::AppProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Application& app = Instance();
    if (msg == WM_SYSCOMMAND) {
        switch (wp & 0xFFF0) {
        case SC_MINIMIZE: app.Minimize(); return 0;
        case SC_RESTORE: app.Restore(); return 0;
        case SC_CLOSE:
            // As the form's own close request, so that an open menu is ended first.
            if (app.mainForm_) SendMessageA(app.mainForm_->Handle(), WM_CLOSE, 0, 0);
            return 0;
        }
    } else if (msg == WM_SIZE && wp == SIZE_RESTORED && app.minimized_) {
        // Restored from outside (a second start restores the window it finds in the mapping).
        app.Restore();
    } else if (msg == WM_SETFOCUS) {
        // The invisible application window passes the focus to the form the user works in
        // (the main form when that one has gone).
        Form* f = app.activeForm_ && IsWindowVisible(app.activeForm_->Handle()) ? app.activeForm_ : app.mainForm_;
        if (f && IsWindowVisible(f->Handle()) && IsWindowEnabled(f->Handle())) {
            ::SetFocus(f->Handle());
            return 0;
        }
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void PumpMessages(DWORD ms, const std::function<bool()>& done) {
    Application& app = Application::Instance();
    DWORD start = GetTickCount();
    for (;;) {
        app.ProcessMessages();
        if (done && done()) return;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    }
}

// ---- Timer

namespace {
std::unordered_map<UINT_PTR, Timer*>& TimerMap() {
    static std::unordered_map<UINT_PTR, Timer*> map;
    return map;
}
}  // namespace

Timer::~Timer() { SetEnabled(false); }

void Timer::SetInterval(UINT ms) {
    interval_ = ms;
    if (id_) { SetEnabled(false); SetEnabled(true); }
}

void Timer::SetEnabled(bool e) {
    if (e == (id_ != 0)) return;
    if (e) {
        id_ = SetTimer(nullptr, 0, interval_, Proc);
        if (!id_) RaiseLastOSError();
        TimerMap()[id_] = this;
    } else {
        KillTimer(nullptr, id_);
        TimerMap().erase(id_);
        id_ = 0;
    }
}

void CALLBACK Timer::Proc(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = TimerMap().find(id);
    if (it != TimerMap().end() && it->second->OnTimer) Guard(it->second->OnTimer);
}

}  // namespace forms
