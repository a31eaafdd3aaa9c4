// The main window and the dialogs at 144 DPI measure one and a half times their 96-DPI sizes,
// read back from the native controls, and a window told that it moved to a 144-DPI display
// measures as one started there. Wine reads the DPI (LogPixels of HKCU\Control Panel\Desktop)
// once, when a process starts: each scale is a process of its own, a copy of this program, run
// in a Wine prefix of its own (see CMakeLists.txt) so that no other test program starts at the
// scale being tried.
#include "MainFixture.h"

#include "Browser.h"
#include "KvTitleBar.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

using namespace forms;
using Measures = std::map<std::string, int>;

int PixelWidth(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r.right - r.left;
}
int PixelHeight(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r.bottom - r.top;
}
SIZE ClientSize(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    return {r.right, r.bottom};
}
int FontHeight(HWND h) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return tm.tmHeight;
}
RECT ButtonRect(HWND bar, int index) {
    RECT r{};
    SendMessageA(bar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    return r;
}

// The child: what it measures, in the window as it starts and after a DPI change.
class DpiMeasure : public maintest::MainTest {
protected:
    Measures m;

    void Put(const std::string& phase, const std::string& name, int value) { m[phase + "." + name] = value; }

    // The sizes every scale must multiply. Tool bar buttons with the system's standard pictures
    // (which keep the size they were loaded at) are measured only at the start.
    void MeasureMain(const std::string& phase, bool standardPictures) {
        TFMainKvKorvane& w = *main;
        Put(phase, "font.height", FontHeight(w.ListLinks.Handle()));
        if (standardPictures) {
            RECT b = ButtonRect(w.ToolBar3.Handle(), 0);
            Put(phase, "toolbar3.button.width", b.right - b.left);
            Put(phase, "toolbar3.button.height", b.bottom - b.top);
            Put(phase, "controlbar.height", PixelHeight(w.ControlBar.Handle()));
        }
        Put(phase, "find.height", PixelHeight(w.EditFind.Handle()));
        Put(phase, "find.width", PixelWidth(w.EditFind.Handle()));
        RECT tb = ButtonRect(w.TreeToolBar.Handle(), 0);
        Put(phase, "treebar.button.width", tb.right - tb.left);
        Put(phase, "treebar.button.height", tb.bottom - tb.top);
        RECT row{};
        row.left = LVIR_BOUNDS;
        SendMessageA(w.ListLinks.Handle(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        Put(phase, "list.row.height", row.bottom - row.top);
        Put(phase, "list.column0.width", static_cast<int>(SendMessageA(w.ListLinks.Handle(), LVM_GETCOLUMNWIDTH, 0, 0)));
        Put(phase, "list.column3.width", static_cast<int>(SendMessageA(w.ListLinks.Handle(), LVM_GETCOLUMNWIDTH, 3, 0)));
        Put(phase, "tree.row.height", static_cast<int>(SendMessageA(w.TreeLinks.Handle(), TVM_GETITEMHEIGHT, 0, 0)));
        Put(phase, "tree.indent", static_cast<int>(SendMessageA(w.TreeLinks.Handle(), TVM_GETINDENT, 0, 0)));
        int cx = 0, cy = 0;
        ImageList_GetIconSize(w.SmallImages.Handle(), &cx, &cy);
        Put(phase, "images.small", cx);
        ImageList_GetIconSize(w.LargeImages.Handle(), &cx, &cy);
        Put(phase, "images.large", cx);
        Put(phase, "treepanel.width", PixelWidth(w.Panel2.Handle()));
        Put(phase, "headerline.height", PixelHeight(w.Panel5.Handle()));
        Put(phase, "splitter.width", PixelWidth(w.Splitter1.Handle()));
        int parts[2] = {};
        SendMessageA(w.KvStatusBar.Handle(), SB_GETPARTS, 2, reinterpret_cast<LPARAM>(parts));
        Put(phase, "status.part0", parts[0]);
        Put(phase, "status.height", PixelHeight(w.KvStatusBar.Handle()));

        // The splitter's limits, last: they change the layout.
        w.Splitter1.MoveBy(-10000);
        Put(phase, "splitter.min", PixelWidth(w.Panel2.Handle()));
        w.Splitter1.MoveBy(10000);
        Put(phase, "splitter.keeps", PixelWidth(w.Panel3.Handle()));
        w.Splitter1.MoveBy(201 - w.Panel2.Width());
    }

    void MeasureBrowser(const std::string& phase, TFBrowser& b) {
        RECT back = ButtonRect(b.ToolBar.Handle(), 0);
        Put(phase, "browser.back.width", back.right - back.left);
        Put(phase, "browser.back.height", back.bottom - back.top);
        int cx = 0, cy = 0;
        ImageList_GetIconSize(b.ToolImages.Handle(), &cx, &cy);
        Put(phase, "browser.images", cx);
        Put(phase, "browser.toolbarpanel.height", PixelHeight(b.ToolBarPanel.Handle()));
    }

    void MeasureDialogs(const std::string& phase, TFAddItem& add, TFAbout& box, Form& titled, TKvTitleBar& bar) {
        Put(phase, "additem.width", PixelWidth(add.Handle()));
        Put(phase, "additem.ok.width", PixelWidth(add.BOk.Handle()));
        Put(phase, "additem.ok.height", PixelHeight(add.BOk.Handle()));
        Put(phase, "additem.edit.height", PixelHeight(add.EditDescription.Handle()));
        // Its place, not its width: the width follows the window's frame, which is the system's.
        RECT tree{};
        GetWindowRect(add.TreeViewAdd.Handle(), &tree);
        MapWindowPoints(nullptr, add.Handle(), reinterpret_cast<POINT*>(&tree), 2);
        Put(phase, "additem.tree.left", tree.left);
        Put(phase, "additem.tree.top", tree.top);
        Put(phase, "about.client.width", ClientSize(box.Handle()).cx);
        Put(phase, "about.client.height", ClientSize(box.Handle()).cy);
        Put(phase, "about.ok.width", PixelWidth(box.BOk.Handle()));
        ICONINFO icon{};
        if (GetIconInfo(reinterpret_cast<HICON>(SendMessageA(box.Image.Handle(), STM_GETICON, 0, 0)), &icon)) {
            BITMAP mask{};
            GetObject(icon.hbmMask, sizeof mask, &mask);
            Put(phase, "about.icon", mask.bmWidth);
            DeleteObject(icon.hbmMask);
            if (icon.hbmColor) DeleteObject(icon.hbmColor);
        }
        Put(phase, "titlebar.height", PixelHeight(bar.Handle()));
        Put(phase, "titlebar.close.width", PixelWidth(bar.CloseButton.Handle()));
        BITMAP picture{};
        GetObject(bar.CloseButton.Bitmap(), sizeof picture, &picture);
        Put(phase, "titlebar.close.picture", picture.bmWidth);
        Put(phase, "titled.client.width", ClientSize(titled.Handle()).cx);
    }

    // What the system does when a window moves to a display of another DPI: it suggests the
    // client area at the new scale in the frame (here the frame of this process's DPI, which
    // Wine keeps).
    static void MoveToDpi(Form& form, int dpi) {
        RECT client{}, r{};
        GetClientRect(form.Handle(), &client);
        GetWindowRect(form.Handle(), &r);
        RECT frame{0, 0, MulDiv(client.right, dpi, form.FormDpi()), MulDiv(client.bottom, dpi, form.FormDpi())};
        AdjustWindowRectEx(&frame, GetWindowLongA(form.Handle(), GWL_STYLE), GetMenu(form.Handle()) != nullptr,
                           GetWindowLongA(form.Handle(), GWL_EXSTYLE));
        r = {r.left, r.top, r.left + frame.right - frame.left, r.top + frame.bottom - frame.top};
        SendMessageA(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
        Application::Instance().ProcessMessages();
    }
};

TEST_F(DpiMeasure, Window) {
    const char* out = std::getenv("KV_DPI_MEASURES");
    if (!out) GTEST_SKIP() << "run by DpiScaling with a DPI set";
    // With the preview browser docked, as the program starts.
    SetSetting("LastOpenFile", WriteLinks("links.ldb"));
    Create();
    TFBrowser browser;
    main->Browser = &browser;
    browser.PreviewHeight = [this] { return main->PreviewHeight; };
    main->Show();
    WaitForShown(main->TreeLinks);
    main->MPreview->Click();
    Application::Instance().ProcessMessages();
    Form titled("TDpiTitled", "Titled", 300, 200);
    TKvTitleBar bar(titled);
    bar.SetCaption("Titled");
    const int dpi = main->FormDpi();
    m["dpi"] = dpi;
    ASSERT_TRUE(browser.Docked());
    MeasureBrowser("start", browser);
    MeasureMain("start", true);
    MeasureDialogs("start", *addItem, *about, titled, bar);
    if (dpi == 96) {
        for (Form* f : std::initializer_list<Form*>{main.get(), addItem.get(), about.get(), &titled}) MoveToDpi(*f, 144);
        MeasureBrowser("moved", browser);
        MeasureMain("moved", false);
        MeasureDialogs("moved", *addItem, *about, titled, bar);
    }
    std::ofstream file(out);
    for (const auto& [name, value] : m) file << name << ' ' << value << '\n';
    EXPECT_TRUE(errors.empty());
}

// The parent: sets the DPI, runs the child, puts the DPI back.

class LogPixelsSetting {
public:
    LogPixelsSetting() {
        Registry reg;
        if (reg.OpenKey(kKey, false) && reg.ValueExists("LogPixels")) saved_ = reg.ReadInteger("LogPixels");
    }
    ~LogPixelsSetting() {
        Registry reg;
        if (!reg.OpenKey(kKey, true)) return;
        if (saved_) reg.WriteInteger("LogPixels", *saved_);
        else reg.DeleteValue("LogPixels");
    }
    void Set(int dpi) {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteInteger("LogPixels", dpi);
    }

private:
    static constexpr const char* kKey = "\\Control Panel\\Desktop";
    std::optional<int> saved_;
};

// Runs this program's child test at dpi and reads what it measured.
Measures MeasureAt(LogPixelsSetting& setting, int dpi) {
    setting.Set(dpi);
    const std::string dir = MakeTestFolder("kvdpi");
    const std::string out = dir + "\\measures.txt", log = dir + "\\child.log";
    SetEnvironmentVariableA("KV_DPI_MEASURES", out.c_str());
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" --gtest_filter=DpiMeasure.Window";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE logFile = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = logFile;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableA("KV_DPI_MEASURES", nullptr);
    Measures m;
    EXPECT_TRUE(started) << "cannot start " << command;
    if (started) {
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 120000), WAIT_OBJECT_0) << "the child at " << dpi << " DPI hangs";
        DWORD code = 1;
        GetExitCodeProcess(pi.hProcess, &code);
        if (code == STILL_ACTIVE) TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        CloseHandle(logFile);
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(code, 0u) << "the child at " << dpi << " DPI failed:\n" << text.str();
        std::ifstream measured(out);
        std::string name;
        int value;
        while (measured >> name >> value) m[name] = value;
    } else {
        CloseHandle(logFile);
    }
    RemoveTestFolder(dir);
    return m;
}

TEST(DpiScaling, MainWindowAndDialogsMeasureOneAndAHalfTimesTheirSizesAt144Dpi) {
    LogPixelsSetting setting;
    const Measures at96 = MeasureAt(setting, 96);
    const Measures at144 = MeasureAt(setting, 144);
    ASSERT_EQ(at96.count("dpi") ? at96.at("dpi") : 0, 96);
    ASSERT_EQ(at144.count("dpi") ? at144.at("dpi") : 0, 144);
    int compared = 0;
    for (const auto& [name, value] : at96) {
        if (name.rfind("start.", 0) != 0) continue;
        ASSERT_TRUE(at144.count(name)) << name;
        EXPECT_GT(value, 0) << name;
        // Within two pixels: the platform rounds, and a font's height is whole pixels.
        EXPECT_NEAR(at144.at(name), value * 1.5, 2.0) << name << " at 96 DPI: " << value;
        ++compared;
    }
    EXPECT_GE(compared, 20) << "the child measured too little";
    // The window that was told it moved to a 144-DPI display: as if started there.
    for (const auto& [name, value] : at96) {
        if (name.rfind("moved.", 0) != 0) continue;
        const std::string started = "start." + name.substr(6);
        ASSERT_TRUE(at144.count(started)) << started;
        EXPECT_NEAR(value, at144.at(started), 2.0) << name;
    }
    EXPECT_TRUE(at96.count("moved.list.row.height")) << "no measures after the move";
}

}  // namespace
