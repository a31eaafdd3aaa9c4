// The striped title bar on real forms: its place and parts, the buttons it shows, the caption it
// removes for each border style, rolling up and down, the buttons' actions and moving the form.
#include "KvTitleBar.h"
#include "TextExtent.h"

#include <gtest/gtest.h>

#include <memory>

using namespace forms;

namespace {

class TitleBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::Instance().Initialize();
        Application::Instance().OnException = [this](const std::string& e) { errors.push_back(e); };
    }
    void TearDown() override {
        Application::Instance().OnException = nullptr;
        EXPECT_TRUE(errors.empty());
    }
    std::vector<std::string> errors;
};

// A form with a top bar and a body, to which the title bar is added last.
struct BarForm {
    Form form;
    Panel top{&form};
    Panel body{&form};
    std::unique_ptr<TKvTitleBar> bar;
    std::vector<int> heights;
    std::vector<WPARAM> sysCommands;

    explicit BarForm(DWORD style = WS_OVERLAPPEDWINDOW, DWORD exStyle = 0)
        : form("TKvTitleBarTest", "Titled", 400, 300, style, exStyle) {
        top.SetHeight(30);
        top.SetAlign(Align::Top);
        body.SetAlign(Align::Client);
        form.OnResize = [this] { heights.push_back(form.Height()); };
        // The system's move loop is not wanted here, only that it was asked for.
        form.OnMessage = [this](UINT msg, WPARAM wp, LPARAM, LRESULT&) {
            if (msg != WM_SYSCOMMAND) return false;
            sysCommands.push_back(wp);
            return true;
        };
    }
    TKvTitleBar& AddBar() {
        bar = std::make_unique<TKvTitleBar>(form);
        return *bar;
    }
    // A control's bounds in the form's client coordinates.
    RECT InForm(const Control& c) const {
        RECT r;
        GetWindowRect(c.Handle(), &r);
        MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static void Click(const Control& c) {
        SendMessageA(c.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(c.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
};

TEST_F(TitleBarTest, TakesTheTopOfItsFormBeforeTheOtherTopBars) {
    BarForm f;
    TKvTitleBar& bar = f.AddBar();
    int clientWidth = f.form.ClientRect().right;
    RECT r = f.InForm(bar);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 14);
    EXPECT_EQ(r.right - r.left, clientWidth);
    EXPECT_EQ(f.InForm(f.top).top, 14) << "the form's own top bar comes after it";
    EXPECT_FALSE(GetWindowLongA(f.form.Handle(), GWL_STYLE) & WS_VSCROLL);
    for (int i = 0; i < 6; ++i) {
        RECT s = f.InForm(*bar.Stripes[i]);
        EXPECT_EQ(s.top, 2 * i);
        EXPECT_EQ(s.bottom - s.top, 2);
        EXPECT_EQ(s.right - s.left, clientWidth);
    }
    EXPECT_FALSE(bar.CaptionPanel.Visible()) << "no caption: the stripes run through";

    bar.SetCaption("Korvane links");
    RECT c = f.InForm(bar.CaptionPanel);
    EXPECT_TRUE(bar.CaptionPanel.Visible());
    EXPECT_EQ(c.right - c.left, TextExtent(bar.Font(), "Korvane links").cx + 4 * GetSystemMetrics(SM_CXBORDER));
    EXPECT_EQ(c.bottom - c.top, 14);
    EXPECT_LE(std::abs((c.left + c.right) - clientWidth), 1) << "centred";

    RECT closePanel = f.InForm(bar.ClosePanel);
    EXPECT_EQ(closePanel.left, 0);
    EXPECT_EQ(closePanel.right - closePanel.left, 16);
    EXPECT_EQ(closePanel.bottom - closePanel.top, 12);
    EXPECT_EQ(f.InForm(bar.CloseButton).left, 1);
    RECT buttons = f.InForm(bar.ButtonsPanel);
    EXPECT_EQ(buttons.right, clientWidth);
    EXPECT_EQ(buttons.right - buttons.left, 2 + 3 * 12);

    f.form.SetWidth(520);
    clientWidth = f.form.ClientRect().right;
    EXPECT_EQ(f.InForm(bar.ButtonsPanel).right, clientWidth) << "follows the form's width";
    c = f.InForm(bar.CaptionPanel);
    EXPECT_LE(std::abs((c.left + c.right) - clientWidth), 1);
    bar.SetCaption("");
    EXPECT_FALSE(bar.CaptionPanel.Visible());
}

TEST_F(TitleBarTest, BorderButtonsChooseTheButtonsAndTheirPanels) {
    struct Case { TBorderBtns buttons; int panelWidth; bool buttonsPanel, closePanel; };
    const Case cases[] = {
        {kAllBorderBtns, 38, true, true},
        {btnClose, 2, false, true},
        {btnMinimize | btnRollUp, 26, true, false},
        {btnMaximize, 14, true, false},
        {0, 2, false, false},
    };
    BarForm f;
    TKvTitleBar& bar = f.AddBar();
    for (const Case& c : cases) {
        bar.SetBorderButtons(c.buttons);
        EXPECT_EQ(bar.CloseButton.Visible(), (c.buttons & btnClose) != 0);
        EXPECT_EQ(bar.MinimizeButton.Visible(), (c.buttons & btnMinimize) != 0);
        EXPECT_EQ(bar.MaximizeButton.Visible(), (c.buttons & btnMaximize) != 0);
        EXPECT_EQ(bar.RollUpButton.Visible(), (c.buttons & btnRollUp) != 0);
        EXPECT_EQ(bar.ButtonsPanel.Visible(), c.buttonsPanel) << c.buttons;
        EXPECT_EQ(bar.ClosePanel.Visible(), c.closePanel) << c.buttons;
        RECT panel = f.InForm(bar.ButtonsPanel);
        EXPECT_EQ(panel.right - panel.left, c.panelWidth) << c.buttons;
        EXPECT_EQ(panel.right, f.form.ClientRect().right);
    }
    bar.SetBorderButtons(btnMinimize | btnRollUp);
    EXPECT_EQ(f.InForm(bar.RollUpButton).left, f.InForm(bar.ButtonsPanel).left + 14) << "roll-up at the right end";
    EXPECT_EQ(f.InForm(bar.MinimizeButton).left, f.InForm(bar.ButtonsPanel).left + 2);
    EXPECT_EQ(bar.CloseButton.Hint(), "Close");
    EXPECT_EQ(bar.MinimizeButton.Hint(), "Minimize");
    EXPECT_EQ(bar.MaximizeButton.Hint(), "Maximize");
    EXPECT_EQ(bar.RollUpButton.Hint(), "Roll up");
}

TEST_F(TitleBarTest, TheSystemCaptionGoesForEachBorderStyle) {
    struct Case { const char* name; DWORD style, exStyle; DWORD frameAfter; bool captioned; };
    const Case cases[] = {
        {"sizeable", WS_OVERLAPPEDWINDOW, 0, WS_BORDER | WS_THICKFRAME, true},
        {"single", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, WS_BORDER, true},
        {"tool window", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, WS_BORDER | WS_THICKFRAME, true},
        {"dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_DLGMODALFRAME,
         WS_DLGFRAME | DS_MODALFRAME, true},
        {"none", WS_POPUP, 0, 0, false},
    };
    const DWORD frameBits = WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME;
    for (const Case& c : cases) {
        BarForm f(c.style, c.exStyle);
        int height = f.form.Height();
        TKvTitleBar& bar = f.AddBar();
        DWORD style = GetWindowLongA(f.form.Handle(), GWL_STYLE);
        EXPECT_EQ(style & frameBits, c.frameAfter) << c.name;
        EXPECT_EQ(f.form.Height(), height - (c.captioned ? GetSystemMetrics(SM_CYCAPTION) : 0)) << c.name;
        EXPECT_TRUE(bar.Activate());
    }

    BarForm f(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
    TKvTitleBar& bar = f.AddBar();
    int height = f.form.Height();
    bar.SetActivate(false);
    EXPECT_EQ(GetWindowLongA(f.form.Handle(), GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_BORDER))
        << "switched off, the form stays as it is";
    bar.SetActivate(false);
    EXPECT_EQ(GetWindowLongA(f.form.Handle(), GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
    EXPECT_EQ(f.form.Height(), height + GetSystemMetrics(SM_CYCAPTION)) << "off again: the caption comes back";
    bar.SetActivate(true);
    EXPECT_EQ(GetWindowLongA(f.form.Handle(), GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_BORDER));
    EXPECT_EQ(f.form.Height(), height + GetSystemMetrics(SM_CYCAPTION)) << "switched on from off: height kept";
}

TEST_F(TitleBarTest, RollsUpToTheBarAndDownInStepsOf35) {
    BarForm f;
    TKvTitleBar& bar = f.AddBar();
    int frame = f.form.Height() - f.form.ClientRect().bottom;
    int rolled = 14 + frame;
    f.form.SetHeight(rolled + 100);

    BarForm::Click(bar.RollUpButton);
    EXPECT_TRUE(bar.RolledUp());
    EXPECT_EQ(f.form.ClientRect().bottom, 14) << "only the bar is left, whole";
    EXPECT_EQ(f.form.Height(), rolled);
    EXPECT_EQ(bar.RollUpButton.Hint(), "Roll down");
    f.form.SetHeight(250);
    EXPECT_EQ(f.form.Height(), rolled) << "a rolled-up form keeps its height";

    f.heights.clear();
    BarForm::Click(bar.RollUpButton);
    EXPECT_FALSE(bar.RolledUp());
    EXPECT_EQ(f.heights, (std::vector<int>{rolled + 35, rolled + 70, rolled + 100}));
    EXPECT_EQ(bar.RollUpButton.Hint(), "Roll up");
    f.form.SetHeight(250);
    EXPECT_EQ(f.form.Height(), 250) << "and can be sized again";
}

COLORREF Pixel(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

TEST_F(TitleBarTest, ButtonsMaximiseMinimiseAndCloseTheForm) {
    BarForm f;
    TKvTitleBar& bar = f.AddBar();
    f.form.Show();
    // The restore picture has the line from (1,3) to (5,3) that the maximise picture lacks.
    EXPECT_NE(Pixel(bar.MaximizeButton.Bitmap(), 2, 3), RGB(0, 0, 0));
    BarForm::Click(bar.MaximizeButton);
    EXPECT_TRUE(IsZoomed(f.form.Handle()));
    EXPECT_EQ(Pixel(bar.MaximizeButton.Bitmap(), 2, 3), RGB(0, 0, 0));
    BarForm::Click(bar.MaximizeButton);
    EXPECT_FALSE(IsZoomed(f.form.Handle()));
    EXPECT_NE(Pixel(bar.MaximizeButton.Bitmap(), 2, 3), RGB(0, 0, 0));

    BarForm::Click(bar.MinimizeButton);
    EXPECT_TRUE(IsIconic(f.form.Handle())) << "a form that is not the main form minimises itself";
    ShowWindow(f.form.Handle(), SW_RESTORE);

    Application& app = Application::Instance();
    Form* mainForm = app.MainForm();
    app.SetMainForm(&f.form);
    BarForm::Click(bar.MinimizeButton);
    EXPECT_TRUE(app.Minimized()) << "the main form minimises the application";
    app.Restore();
    app.SetMainForm(mainForm);

    bool closed = false;
    f.form.OnClose = [&](CloseAction&) { closed = true; };
    BarForm::Click(bar.CloseButton);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(IsWindowVisible(f.form.Handle()));
}

TEST_F(TitleBarTest, StripesAndCaptionMoveTheForm) {
    BarForm f;
    TKvTitleBar& bar = f.AddBar();
    bar.SetCaption("Move me");
    SendMessageA(bar.Stripes[3]->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 1));
    SendMessageA(bar.CaptionPanel.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(f.sysCommands, (std::vector<WPARAM>{SC_MOVE | HTCAPTION, SC_MOVE | HTCAPTION}));

    struct Case { int top; WPARAM buttons; int after; };
    const Case cases[] = {
        {20, MK_LBUTTON, 0},               // near the top of the screen: snaps to it
        {50, MK_LBUTTON, 50},              // further down: stays
        {20, MK_LBUTTON | MK_SHIFT, 20},   // not the left button alone
        {20, MK_LBUTTON | MK_RBUTTON, 20},
        {20, 0, 20},
    };
    for (const Case& c : cases) {
        SetWindowPos(f.form.Handle(), nullptr, 30, c.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(bar.CaptionPanel.Handle(), WM_MOUSEMOVE, c.buttons, MAKELPARAM(3, 3));
        RECT r;
        GetWindowRect(f.form.Handle(), &r);
        EXPECT_EQ(r.top, c.after) << c.top << " " << c.buttons;
        EXPECT_EQ(r.left, 30);
    }
}

}  // namespace
