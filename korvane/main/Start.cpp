// Program start, single instance and the splash.
#include "Start.h"

#include "About.h"
#include "AddItem.h"
#include "Browser.h"
#include "Main.h"
#include "HandOver.h"
#include "Options.h"
#include "Settings.h"
#include "TextRules.h"
#include "resource.h"

#include <memory>

using namespace forms;

namespace {

// The product picture while the forms are created.
class Splash : public Control {
public:
    Splash() {
        const int w = DpiScale(320, SystemDpi()), h = DpiScale(160, SystemDpi());
        CreateOwn("TKvSplash", WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr);
        SetWindowPos(hwnd_, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, SWP_NOACTIVATE);
        title_.Reset(CreateFontA(-DpiScale(36, SystemDpi()), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial"));
        ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd_);
    }
    ~Splash() override { DestroyHandle(); }
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg != WM_PAINT) return DefWindowProcA(hwnd_, msg, wp, lp);
        PaintDC paint(hwnd_);
        HDC dc = paint.Get();
        RECT r = PixelClientRect();
        TRIVERTEX v[2] = {{0, 0, 0x1000, 0x3000, 0x7000, 0}, {r.right, r.bottom, 0x3000, 0x7000, 0xD000, 0}};
        GRADIENT_RECT g{0, 1};
        GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        SelectScope font(dc, title_.Get());
        RECT t = r;
        t.bottom = r.bottom * 2 / 3;
        DrawTextA(dc, "Korvane", -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, DefaultFont());
        t.top = t.bottom;
        t.bottom = r.bottom - DpiScale(10, SystemDpi());
        DrawTextA(dc, "Your Internet addresses, in order", -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return 0;
    }

private:
    forms::Font title_;
};

std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of('\\'));
}

}  // namespace

int RunKorvane(const std::vector<std::wstring>& args) {
    InstanceMapping mapping;

    Application& app = Application::Instance();
    app.SetTitle("Korvane");
    // The key is created on every start, so later writers find it.
    bool onlyOne = settings::Settings(settings::Settings::Open::Create).Get(settings::OnlyOne, false);
    if (mapping.Existed() && onlyOne) {
        SendHandOver(args);
        return 0;
    }
    if (!mapping.Valid()) {
        MessageBoxA(nullptr, SystemErrorText(mapping.Error()).c_str(), "Korvane", MB_OK | MB_ICONERROR);
        return 1;
    }

    // The program's own icon for its windows, its taskbar button, the tray and the about box.
    app.SetIcon(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_KORVANE)));
    try {
        app.Initialize();
    } catch (const std::exception& e) {
        MessageBoxA(nullptr, e.what(), "Korvane", MB_OK | MB_ICONERROR);
        return 1;
    }
    mapping.Publish(app.Handle());

    int status = 0;
    Guard([&] {
        auto splash = std::make_unique<Splash>();
        // The forms live for the whole run; the main form reaches the others through its members.
        auto FMainKvKorvane = std::make_unique<TFMainKvKorvane>(ProgramFolder());
        // The dialog's fields take any character; its OK converts what it stores.
        for (const std::wstring& arg : args) FMainKvKorvane->StartArgs.push_back(Utf16ToUtf8(arg));
        auto FAddItem = std::make_unique<TFAddItem>();
        auto FAbout = std::make_unique<TFAbout>();
        auto FOptions = std::make_unique<TFOptions>(FMainKvKorvane->OptionsTarget());
        auto FBrowser = std::make_unique<TFBrowser>();
        FMainKvKorvane->AddItem = FAddItem.get();
        FMainKvKorvane->About = FAbout.get();
        FMainKvKorvane->Options = FOptions.get();
        FMainKvKorvane->Browser = FBrowser.get();
        FBrowser->PreviewHeight = [m = FMainKvKorvane.get()] { return m->PreviewHeight; };

        // The splash stays on top of every window: it goes before any question or dialog shows,
        // which it would otherwise cover (and wait for).
        struct SplashGone {
            ~SplashGone() { Application::Instance().OnModalBegin = nullptr; }
        } splashGone;
        app.OnModalBegin = [&] { splash.reset(); };
        Timer closeSplash;
        closeSplash.SetInterval(1000);
        closeSplash.OnTimer = [&] {
            closeSplash.SetEnabled(false);
            splash.reset();
        };
        FMainKvKorvane->Show();
        closeSplash.SetEnabled(true);
        app.Run();
    });
    return status;
}
