// Korvane's form layer: the application object, controls with aligned layout, and forms.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace forms {

class Form;
class PopupMenu;
class MainMenu;
class MenuItem;

// A failed platform call, carrying the system's text for its error code.
class EOSError : public std::runtime_error {
public:
    explicit EOSError(DWORD code);
    EOSError(DWORD code, const std::string& text) : std::runtime_error(text), code_(code) {}
    DWORD Code() const { return code_; }
private:
    DWORD code_;
};
std::string SystemErrorText(DWORD code);
[[noreturn]] void RaiseLastOSError();

enum class Align { None, Top, Bottom, Left, Right, Client };

// Sizes given to the layer (bounds, minimums, column widths, picture sizes) are in the units of
// a 96-DPI display, so that a form is written once; the layer multiplies them by the DPI of the
// window they belong to where they meet the system, and reads the system's sizes back in the
// same units. Stored sizes are therefore the same on every display.
const int DesignDpi = 96;
// The DPI the system draws at (the primary display's), read once.
int SystemDpi();
// The DPI of a window: GetDpiForWindow where the system has it, else the screen's device caps.
int WindowDpi(HWND hwnd);
// value at dpi: value * dpi / 96, rounded to the nearest pixel (halves away from zero).
int DpiScale(int value, int dpi);
// The inverse: pixels at dpi in 96-DPI units, rounded the same way.
int DpiUnscale(int value, int dpi);
// The system's message font (the one message boxes use) at dpi; made once per DPI.
HFONT MessageFont(int dpi);

// Shift state of a key or mouse event.
enum ShiftFlags : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
enum class MouseButton { Left, Right, Middle };
unsigned KeyShiftState();

// Where a drag stands with respect to the control it is over.
enum class DragState { Enter, Move, Leave };

// One native window and its object. Children are laid out by their Align on every resize.
class Control {
public:
    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    HWND Handle() const { return hwnd_; }
    Control* Parent() const { return parent_; }
    // The DPI this control is drawn at: its form's, which follows the monitor the form is on.
    int Dpi() const;
    int Scale(int value) const { return DpiScale(value, Dpi()); }
    int Unscale(int value) const { return DpiUnscale(value, Dpi()); }
    // The font of the control's DPI.
    HFONT Font() const { return MessageFont(Dpi()); }
    // The client area in pixels, for painting and for the mouse.
    RECT PixelClientRect() const;
    const std::vector<Control*>& Children() const { return children_; }
    static Control* FromHandle(HWND hwnd);

    void SetParent(Control* parent);
    // Bounds, sizes and client rectangles are in 96-DPI units (see DesignDpi).
    void SetBounds(int left, int top, int width, int height);
    RECT Bounds() const;  // in the parent's client coordinates
    int Left() const { return Bounds().left; }
    int Top() const { return Bounds().top; }
    int Width() const;
    int Height() const;
    void SetWidth(int w);
    void SetHeight(int h);
    RECT ClientRect() const;

    Align GetAlign() const { return align_; }
    void SetAlign(Align a);
    bool Visible() const;
    void SetVisible(bool v);
    bool Enabled() const;
    void SetEnabled(bool e);
    std::string Caption() const;
    void SetCaption(const std::string& text);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h) { hint_ = h; }
    // A font of the caller's (kept at a DPI change); nullptr: the message font again.
    void SetFont(HFONT font);
    void SetFocus();
    bool Focused() const;
    PopupMenu* GetPopupMenu() const { return popup_; }
    void SetPopupMenu(PopupMenu* p) { popup_ = p; }
    // The top-level form this control lies in (nullptr outside any form).
    Form* OwnerForm() const;

    // Size constraints the layout keeps: an aligned control never gets less, and the controls
    // laid out before it give way so that it can have them.
    int MinHeight = 0;
    int MinWidth = 0;

    // Lays the children out in the order top, bottom, left, right, client. Each aligned child
    // gets the size it was last given (SetBounds), cut to leave the later ones their minimum.
    void Realign();

    std::function<void()> OnResize;
    // Raised when the focus moves to this control from another control of its form (or from
    // none); not when the form is merely activated again after another window had the focus.
    std::function<void()> OnEnter;
    // Raised when another control of the same form takes the focus from this one.
    std::function<void()> OnExit;
    std::function<void(WORD& key, unsigned shift)> OnKeyDown;
    std::function<void(WORD& key, unsigned shift)> OnKeyUp;
    std::function<void(MouseButton, unsigned shift, int x, int y)> OnMouseDown;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

    // Drag and drop. A control is a drop target when OnDragOver is set and accepts the source.
    std::function<void(Control* source, int x, int y, DragState state, bool& accept)> OnDragOver;
    std::function<void(Control* source, int x, int y)> OnDragDrop;
    // The source's end of a drag: the target it was dropped on, or nullptr when cancelled.
    std::function<void(Control* target, int x, int y)> OnEndDrag;
    // Starts dragging this control under the mouse (the mouse is captured until the button is
    // released or Escape is pressed). image: the picture that follows the pointer, owned by the
    // drag from now on (may be null); hotspot: the pointer's place in that picture.
    void BeginDrag(HIMAGELIST image = nullptr, POINT hotspot = {0, 0});
    static bool Dragging();
    // The drag's target hooks, coordinates in this control's client area. The defaults raise the
    // events above; views add their own feedback.
    virtual void DragOver(Control* source, int x, int y, DragState state, bool& accept);
    virtual void DragDrop(Control* source, int x, int y);

    // Where the pop-up menu opened by the keyboard (the menu key, Shift+F10) shows, in screen
    // coordinates: beside the control's current item; the control's corner by default.
    virtual POINT KeyboardMenuPoint() const;

    // Reflected notifications from the parent; return true when handled.
    virtual bool HandleCommand(WORD code, WORD id) { return false; }
    virtual bool HandleNotify(NMHDR* hdr, LRESULT& result) { return false; }
    virtual bool HandleCtlColor(HDC dc, LRESULT& result) { return false; }

    // The form moved to a display of another DPI: the control takes the new font and its bounds
    // at the new scale; controls with pictures or measured parts rebuild them.
    virtual void DpiChanged(int oldDpi, int newDpi);

    // Every message of the native window arrives here.
    virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
    // Window procedure of the layer's own classes.
    static LRESULT CALLBACK OwnProc(HWND, UINT, WPARAM, LPARAM);

protected:
    // Creates a window of one of the layer's own classes (this arrives through lpCreateParams).
    void CreateOwn(const char* className, DWORD style, DWORD exStyle, HWND parentOrOwner,
                   const std::string& text = "");
    // Creates a native control and hooks it: its messages reach WndProc first.
    void CreateNative(const char* className, DWORD style, DWORD exStyle, Control* parent,
                      const std::string& text = "");
    LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp);
    void Attach(HWND hwnd, bool subclassed);
    static void Link(Control* parent, Control* child) { child->parent_ = parent; if (parent) parent->children_.push_back(child); }
    void DestroyHandle();
    bool LayoutRunning() const { return inLayout_; }
    // The width and height the control was last given, which the layout starts from.
    int RequestedWidth() const;
    int RequestedHeight() const;

    static LRESULT CALLBACK NativeProc(HWND, UINT, WPARAM, LPARAM);
    // The drag source's messages while it drags; true when taken.
    bool TrackDrag(UINT msg, WPARAM wp, LPARAM lp);
    // Forgets c as the drag's source or target (it is going away).
    static void EndDragOf(Control* c);

    HWND hwnd_ = nullptr;
    Control* parent_ = nullptr;
    std::vector<Control*> children_;
    Align align_ = Align::None;
    std::string hint_;
    PopupMenu* popup_ = nullptr;
    bool subclassed_ = false;
    WNDPROC oldProc_ = nullptr;  // a native control's own procedure
    bool inLayout_ = false;
    int requestedWidth_ = -1, requestedHeight_ = -1;  // -1: never given, the current size counts
    bool ownFont_ = false;
    bool placed_ = false;  // SetBounds gave designBounds_, which a DPI change places again
    RECT designBounds_{};
};

// A plain container window of the layer's own class.
class WinControl : public Control {
public:
    explicit WinControl(Control* parent, DWORD style = 0, DWORD exStyle = 0);
};

enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                   mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10 };
enum class FormPosition { Designed, DesktopCenter, MainFormCenter };
enum class CloseAction { None, Hide, Free, Minimize };

// A top-level window owned by the application window.
class Form : public Control {
public:
    // className: the window class to register for this form (the main form's is fixed by the
    // hand-over protocol).
    Form(const std::string& className, const std::string& caption, int width, int height,
         DWORD style = WS_OVERLAPPEDWINDOW, DWORD exStyle = 0);
    ~Form() override;

    void Show();
    void Hide();
    int ShowModal();
    bool Modal() const { return modal_; }
    int GetModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }
    // Asks OnCloseQuery; when allowed, runs OnClose and hides the form (the main form ends the
    // program).
    void Close();
    void SetStayOnTop(bool top);
    bool StayOnTop() const;
    void SetPosition(FormPosition p) { position_ = p; }
    void CenterOn(HWND other);  // nullptr: the desktop work area
    // Sizes the window so that its client area is width x height.
    void SetClientSize(int width, int height);
    void SetMenu(MainMenu* menu);
    MainMenu* Menu() const { return menu_; }
    int FormDpi() const { return dpi_; }
    // Pretends the form moved to a display of dpi, as WM_DPICHANGED does (suggested: the new
    // window rectangle, or nullptr for the same place at the new scale).
    void ApplyDpi(int dpi, const RECT* suggested);
    // A DPI change: OnDpiChanging before the controls take the new scale (forms draw their
    // image lists and make their own fonts again there), OnDpiChanged after it, before the
    // window takes its new size (for sizes the form measures itself).
    std::function<void(int oldDpi, int newDpi)> OnDpiChanging;
    std::function<void(int oldDpi, int newDpi)> OnDpiChanged;
    void SetMinMax(std::function<void(MINMAXINFO&)> handler) { onMinMax_ = std::move(handler); }

    // The form's key handling for a key sent to the window to (the focused one, as the system
    // sends keys): the pop-up menus of that control and of those holding it first, then the
    // main menu.
    virtual bool IsShortCut(HWND to, WORD key, unsigned shift);

    // The control of this form that has (or, while the form is inactive, last had) the focus.
    Control* ActiveControl() const;
    // The item of this command id in the form's main menu or its controls' pop-up menus.
    MenuItem* FindMenuItem(UINT id) const;
    // Gives the focus back to the window inside the form that had it last, or to the form.
    void FocusLastControl();

    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void(CloseAction& action)> OnClose;
    std::function<void()> OnShow;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    // Any message the form does not handle itself; return true when handled.
    std::function<bool(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)> OnMessage;

    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    friend class Control;
    // A control of this form received the focus: raises OnExit and OnEnter when it moved
    // between controls.
    void ControlFocused(Control* c);

    bool modal_ = false;
    bool closing_ = false;
    int modalResult_ = mrNone;
    bool shownOnce_ = false;
    FormPosition position_ = FormPosition::Designed;
    MainMenu* menu_ = nullptr;
    int dpi_ = SystemDpi();
    std::function<void(MINMAXINFO&)> onMinMax_;
    HWND lastFocus_ = nullptr;      // the window inside the form that had the focus last
    HWND activeControl_ = nullptr;  // the control whose OnEnter ran last
};

// A list of handlers that can be removed again by the token Add returned.
class Event {
public:
    int Add(std::function<void()> fn) {
        handlers_.push_back({++last_, std::move(fn)});
        return last_;
    }
    void Remove(int token);
    void operator()() const;

private:
    std::vector<std::pair<int, std::function<void()>>> handlers_;
    int last_ = 0;
};

// The program-wide application object: the hidden window that owns the forms and carries the
// taskbar button, the message loop and the error report.
class Application {
public:
    static Application& Instance();
    void Initialize();
    void SetTitle(const std::string& title);
    const std::string& Title() const { return title_; }
    HWND Handle() const { return hwnd_; }
    HINSTANCE Instance_() const;
    HICON Icon() const { return icon_; }
    void SetIcon(HICON icon);

    Form* MainForm() const { return mainForm_; }
    void SetMainForm(Form* f) { mainForm_ = f; }
    Form* ActiveForm() const { return activeForm_; }
    void SetActiveForm(Form* f);
    const std::vector<Form*>& Forms() const { return forms_; }
    void AddForm(Form* f) { forms_.push_back(f); }
    void RemoveForm(Form* f);

    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Lets the loop run again after Terminate (a test's next window).
    void ClearTerminated() { terminated_ = false; }
    // Handles one message the way the loop does; false when the queue is empty.
    bool ProcessMessage();
    // Modal loops: a form's ShowModal, a common dialog, a message box (ModalScope). Whatever
    // a message would open as a modal window of its own while one of them (or any other
    // loop inside a handler: a menu, a DDE wait) runs must wait: AtTopLevel tells whether the
    // message hwnd is handling (msg) came straight from the outermost loop with no modal
    // window open, and WhenIdle runs fn once the outermost loop has finished its message and
    // no modal window is open.
    void ModalEntered();
    void ModalLeft();
    int ModalDepth() const { return modalDepth_; }
    bool AtTopLevel(HWND hwnd, UINT msg) const;
    void WhenIdle(std::function<void()> fn);
    // The window a dialog opened now is to be owned by: the active form of this program, else
    // the main form while it shows, else the application window.
    HWND DialogOwner() const;
    // Activates a window of this program (also when the platform gave the activation to
    // another program's window meanwhile) and gives the focus to focus when that still lies in
    // it, else to the control that had it last.
    void Reactivate(HWND window, HWND focus);
    // Routes one message through the forms' key handling and dispatches it.
    void Dispatch(MSG& msg);
    void ProcessMessages();

    // Hides every shown form and minimises the application window (its taskbar button).
    void Minimize();
    // Shows the forms Minimize hid and activates the one that was active, whose focused control
    // gets the focus back.
    void Restore();
    void BringToFront();
    bool Minimized() const;

    // Shows an exception that reached a window procedure.
    void HandleException(const std::exception& e);

    // Menu loops of this thread (a menu bar's or a pop-up menu's), which run messages inside
    // them. A close request that arrives during one ends the menu and waits for the loop to
    // finish: a form closed from inside the loop would leave the menu open over nothing, and
    // the loop would swallow the end of the program.
    void MenuLoopEntered() { ++menuLoops_; }
    void MenuLoopLeft();
    bool InMenuLoop() const { return menuLoops_ > 0; }
    void CloseAfterMenuLoop(HWND form);

    std::function<void()> OnActiveFormChange;
    // Runs before any modal window of the program shows (the start closes its splash, which
    // stays on top of everything, so that no question hides behind it).
    std::function<void()> OnModalBegin;
    Event OnMinimize;
    Event OnRestore;
    // Replaces the error message box (tests record the text instead).
    std::function<void(const std::string&)> OnException;

private:
    static LRESULT CALLBACK AppProc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
    HICON icon_ = nullptr;
    std::string title_;
    Form* mainForm_ = nullptr;
    Form* activeForm_ = nullptr;
    std::vector<Form*> forms_;
    std::vector<Form*> hiddenForms_;  // the forms Minimize hid, for Restore
    Form* activeBeforeMinimize_ = nullptr;
    bool minimized_ = false;
    bool restoring_ = false;
    bool terminated_ = false;
    int menuLoops_ = 0;
    std::vector<HWND> closeAfterMenu_;
    int modalDepth_ = 0;
    std::vector<const MSG*> dispatching_;  // the messages Dispatch is handling, outermost first
    std::vector<std::function<void()>> whenIdle_;
    void RunWhenIdle();
};

// A modal loop the layer does not run itself (a common dialog, the folder chooser, a message
// box): counted like ShowModal, and when it ends the window that was active gets the activation
// back and its control the focus, rather than whichever window the platform picks (seen: another
// program's, which then took the next Ctrl+S).
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    // The window to own the dialog.
    HWND Owner() const { return owner_; }

private:
    HWND active_, focus_, owner_;
};

// Runs the message loop for at most ms milliseconds, or until done() returns true.
void PumpMessages(DWORD ms, const std::function<bool()>& done = nullptr);

// A periodic timer whose ticks arrive through the message loop.
class Timer {
public:
    Timer() = default;
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    void SetInterval(UINT ms);
    void SetEnabled(bool e);
    bool Enabled() const { return id_ != 0; }
    std::function<void()> OnTimer;

private:
    static void CALLBACK Proc(HWND, UINT, UINT_PTR, DWORD);
    UINT interval_ = 1000;
    UINT_PTR id_ = 0;
};

// Runs fn and hands any exception to the application's error report.
template <class F>
void Guard(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Application::Instance().HandleException(e);
    } catch (...) {
        Application::Instance().HandleException(std::runtime_error("Unknown error"));
    }
}

// The message font at the system's DPI (for measuring before a window exists).
HFONT DefaultFont();

}  // namespace forms
