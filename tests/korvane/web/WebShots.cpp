// Not a test: drives the preview browser of a running Korvane and shows the title bar on a form
// of its own, for scripts/screenshot-korvane.
//   WebShots float     drags the docked preview browser out into a window of its own
//   WebShots dock      asks the floating preview browser to close, which docks it back
//   WebShots titlebar  shows a form with the title bar until ended
//   WebShots rollup    rolls that form up
#include "KvTitleBar.h"

#include <cstdio>
#include <cstring>

using namespace forms;

namespace {

const char kDemoClass[] = "TFTitleBarDemo";
const UINT kRollUp = WM_APP + 1;

// The first window below parent of the class, or with the text when no class is given.
struct ChildSearch {
    const char* className;
    const char* text;
    HWND found = nullptr;
};

BOOL CALLBACK MatchChild(HWND h, LPARAM param) {
    auto* search = reinterpret_cast<ChildSearch*>(param);
    char buffer[64];
    if (search->className) GetClassNameA(h, buffer, sizeof(buffer));
    else GetWindowTextA(h, buffer, sizeof(buffer));
    if (std::strcmp(buffer, search->className ? search->className : search->text) != 0) return TRUE;
    search->found = h;
    return FALSE;
}

HWND FindChild(HWND parent, const char* className, const char* text) {
    ChildSearch search{className, text};
    if (parent) EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The browser's window: hidden while the browser is docked, floating otherwise.
HWND FindBrowser() {
    HWND browser = nullptr;
    for (int i = 0; i < 100 && !browser; ++i, Sleep(100)) browser = FindWindowA("TFBrowser", nullptr);
    return browser;
}

int Float() {
    HWND label = FindChild(FindWindowA("TFMainKvKorvane", nullptr), nullptr, "Address");
    if (!label) return 1;
    SendMessageA(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    // The mouse goes where the capture went, moved and released at one screen point.
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(label, nullptr), &info) || !info.hwndCapture) return 1;
    POINT drop{170, 140};
    ScreenToClient(info.hwndCapture, &drop);
    SendMessageA(info.hwndCapture, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(drop.x, drop.y));
    SendMessageA(info.hwndCapture, WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
    return 0;
}

int Dock() {
    HWND browser = FindBrowser();
    if (!browser) return 1;
    PostMessageA(browser, WM_CLOSE, 0, 0);
    return 0;
}

int ShowTitleBar() {
    Application& app = Application::Instance();
    app.Initialize();
    Form form(kDemoClass, "Title bar", 360, 240, WS_OVERLAPPEDWINDOW);
    StaticText text(&form, "  Links of the folder Favorites\\News");
    text.SetAlign(Align::Client);
    TKvTitleBar bar(form);
    bar.SetCaption("Korvane - links.ldb");
    SetWindowPos(form.Handle(), nullptr, 420, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    form.OnMessage = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg != kRollUp) return false;
        bar.RollUpButtonClick();
        return true;
    };
    app.SetMainForm(&form);
    form.Show();
    app.Run();
    return 0;
}

int RollUp() {
    HWND demo = nullptr;
    for (int i = 0; i < 100 && !demo; ++i, Sleep(100)) demo = FindWindowA(kDemoClass, nullptr);
    if (!demo) return 1;
    PostMessageA(demo, kRollUp, 0, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string what = argc == 2 ? argv[1] : "";
    if (what == "float") return Float();
    if (what == "dock") return Dock();
    if (what == "titlebar") return ShowTitleBar();
    if (what == "rollup") return RollUp();
    std::fprintf(stderr, "usage: WebShots float|dock|titlebar|rollup\n");
    return 2;
}
