// The options dialog and the about box against the real registry, under a product key of the
// test's own, with a target that records what the dialog asks of the main window.
#include "About.h"
#include "Options.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <map>

using namespace forms;

namespace {

// The main window as the dialog sees it: the last value of each change.
class RecordingTarget : public TOptionsTarget {
public:
    std::map<std::string, int> last;
    int refills = 0, cleared = 0;
    void ShowToolBar(bool v) override { last["toolbar"] = v; }
    void ShowStatusBar(bool v) override { last["statusbar"] = v; }
    void CheckViewStyle(bool classic) override { last["classic"] = classic; }
    void CheckPreview(bool v) override { last["preview"] = v; }
    void SetRecentDeleteOnClick(bool v) override { last["deleteOnClick"] = v; }
    void SetTrayIconActive(bool v) override { last["tray"] = v; }
    void SetPreviewHeight(int h) override { last["previewHeight"] = h; }
    void ApplyPreviewPanel() override { ++last["panelApplied"]; }
    void ChooseViewMode(int icons) override { last["icons"] = icons; }
    void RefillList() override { ++refills; }
    void ClearRecentFiles() override { ++cleared; }
};

class OptionsTest : public ::testing::Test {
protected:
    std::string title = "KorvaneOptionsTest" + std::to_string(GetCurrentProcessId());
    RecordingTarget target;

    void SetUp() override {
        Application& app = Application::Instance();
        app.SetTitle(title);
        app.Initialize();
        Registry().DeleteKey(settings::ProductKey());
        ASSERT_TRUE(Registry().OpenKey(settings::SettingsKey(), true));
    }
    void TearDown() override { Registry().DeleteKey(settings::ProductKey()); }

    void Store(const char* name, int value) {
        Registry reg;
        reg.OpenKey(settings::SettingsKey(), true);
        reg.WriteInteger(name, value);
    }
    void StoreText(const char* name, const std::string& value) {
        Registry reg;
        reg.OpenKey(settings::SettingsKey(), true);
        reg.WriteString(name, value);
    }
    // What a user's click does to a check box or radio button.
    static void Click(const Control& c) { SendMessageA(c.Handle(), BM_CLICK, 0, 0); }
};

TEST_F(OptionsTest, AnEmptyRegistryGivesTheDesignValues) {
    TFOptions options(target);
    EXPECT_EQ(options.Caption(), "Options");
    RECT client = options.ClientRect();
    EXPECT_EQ(client.right, 381);
    EXPECT_EQ(client.bottom, 331);
    EXPECT_TRUE(options.StayOnTop());
    EXPECT_EQ(options.BMaxFiles.Value(), 10);
    EXPECT_FALSE(options.CheckDeleteEntry.Checked());
    for (const CheckBox* c : {&options.CheckSaveEntryList, &options.CheckOneCopy, &options.CheckIconSysTray,
                              &options.CheckMainStatus, &options.CheckToolBar, &options.CheckShowBrowser})
        EXPECT_TRUE(c->Checked()) << c->Caption();
    EXPECT_EQ(options.RadioIcons.ItemIndex(), 2);
    EXPECT_EQ(options.RadioStyle.ItemIndex(), 1);
    EXPECT_FALSE(options.ButApply.Enabled());

    const std::map<std::string, int> applied = {{"toolbar", 1}, {"statusbar", 1}, {"classic", 0},   {"preview", 1},
                                                {"deleteOnClick", 0}, {"tray", 1}, {"panelApplied", 1}, {"icons", 2}};
    EXPECT_EQ(target.last, applied);  // no preview height without "BrowserHeight", and no refill
    EXPECT_EQ(target.refills, 0);
}

TEST_F(OptionsTest, StoredValuesAreLoadedOddOnesAsDefaultsOrWithinRange) {
    struct Case {
        const char* maxFiles;
        int icons;
        int style;
        int wantMax, wantIcons, wantStyle;
    };
    const Case cases[] = {
        {"12", 0, 0, 12, 0, 0},
        {"-5", 7, 1, 1, 2, 1},  // below the range, and an "Icons" of 7 taken as the highest
        {"abc", 1, -3, 10, 1, 0},
        {"50", 2, 1, 35, 2, 1},
    };
    for (const Case& c : cases) {
        StoreText("MaxFiles", c.maxFiles);
        Store("Icons", c.icons);
        Store("Style", c.style);
        Store("ToolBar", 0);
        Store("DeleteEntryOnClick", 5);  // any number but 0 is on
        Store("BrowserHeight", 120);
        TFOptions options(target);
        SCOPED_TRACE(c.maxFiles);
        EXPECT_EQ(options.BMaxFiles.Value(), c.wantMax);
        EXPECT_EQ(options.BMaxFiles.Field().Text(), std::to_string(c.wantMax));
        EXPECT_EQ(options.RadioIcons.ItemIndex(), c.wantIcons);
        EXPECT_EQ(options.RadioStyle.ItemIndex(), c.wantStyle);
        EXPECT_EQ(target.last["icons"], c.wantIcons);
        EXPECT_EQ(target.last["classic"], c.wantStyle == 0);
        EXPECT_EQ(target.last["toolbar"], 0);
        EXPECT_EQ(target.last["deleteOnClick"], 1);
        EXPECT_EQ(target.last["previewHeight"], 120);
    }
    // A value of the wrong type reads as its default.
    StoreText("ToolBar", "no");
    Store("MaxFiles", 20);
    TFOptions options(target);
    EXPECT_TRUE(options.CheckToolBar.Checked());
    EXPECT_EQ(options.BMaxFiles.Value(), 10);
}

TEST_F(OptionsTest, EveryChangeButTheSaveListOptionEnablesApply) {
    TFOptions options(target);
    options.Show();
    std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"max files typed", [&] { options.BMaxFiles.Field().SetText("7"); }},
        {"max files stepped", [&] { SendMessageA(options.BMaxFiles.Field().Handle(), WM_KEYDOWN, VK_UP, 0); }},
        {"delete entry", [&] { Click(options.CheckDeleteEntry); }},
        {"one copy", [&] { Click(options.CheckOneCopy); }},
        {"tray", [&] { Click(options.CheckIconSysTray); }},
        {"status bar", [&] { Click(options.CheckMainStatus); }},
        {"tool bar", [&] { Click(options.CheckToolBar); }},
        {"preview", [&] { Click(options.CheckShowBrowser); }},
        {"icons", [&] { Click(options.RadioIcons.Item(0)); }},
        {"style", [&] { Click(options.RadioStyle.Item(0)); }},
    };
    for (auto& change : changes) {
        options.ApplySettings();
        ASSERT_FALSE(options.ButApply.Enabled());
        change.second();
        EXPECT_TRUE(options.ButApply.Enabled()) << change.first;
    }
    options.ApplySettings();
    Click(options.CheckSaveEntryList);
    EXPECT_FALSE(options.ButApply.Enabled());

    // Apply hands the controls to the main window, refills its list and disables itself.
    Click(options.CheckToolBar);
    int refills = target.refills;
    Click(options.ButApply);
    EXPECT_EQ(target.refills, refills + 1);
    EXPECT_EQ(target.last["toolbar"], options.CheckToolBar.Checked());
    EXPECT_EQ(target.last["icons"], 0);
    EXPECT_EQ(target.last["classic"], 1);
    EXPECT_FALSE(options.ButApply.Enabled());

    // Every showing starts with Apply disabled.
    Click(options.CheckToolBar);
    options.Hide();
    options.Show();
    EXPECT_FALSE(options.ButApply.Enabled());
}

TEST_F(OptionsTest, SaveStoresEveryValueAndAppliesPendingChangesFirst) {
    TFOptions options(target);
    options.BMaxFiles.SetValue(22);
    for (CheckBox* c : {&options.CheckDeleteEntry, &options.CheckSaveEntryList, &options.CheckOneCopy,
                        &options.CheckIconSysTray, &options.CheckMainStatus, &options.CheckToolBar,
                        &options.CheckShowBrowser})
        Click(*c);
    Click(options.RadioIcons.Item(1));
    Click(options.RadioStyle.Item(0));
    int refills = target.refills;
    options.ButOkClick();
    EXPECT_EQ(target.refills, refills + 1);  // Apply was enabled, so it ran
    EXPECT_EQ(target.last["statusbar"], 0);

    Registry reg;
    ASSERT_TRUE(reg.OpenKey(settings::SettingsKey(), false));
    EXPECT_EQ(reg.ReadString("MaxFiles"), "22");
    EXPECT_EQ(reg.ReadInteger("DeleteEntryOnClick"), 1);
    for (const char* off : {"SaveEntryList", "OnlyOne", "IconTray", "MainStatus", "ToolBar", "Show preview panel"})
        EXPECT_EQ(reg.ReadInteger(off), 0) << off;
    EXPECT_EQ(reg.ReadInteger("Icons"), 1);
    EXPECT_EQ(reg.ReadInteger("Style"), 0);

    // With Apply disabled Save only stores; a later dialog reads back what was stored.
    Click(options.CheckSaveEntryList);
    options.ButOkClick();
    EXPECT_EQ(target.refills, refills + 1);
    TFOptions again(target);
    EXPECT_TRUE(again.CheckSaveEntryList.Checked());
    EXPECT_EQ(again.BMaxFiles.Value(), 22);
    EXPECT_EQ(again.RadioIcons.ItemIndex(), 1);
}

TEST_F(OptionsTest, CancelKeepsTheControlsAndStoresNothing) {
    TFOptions options(target);
    PostMessageA(options.Handle(), WM_CLOSE, 0, 0);
    Click(options.CheckOneCopy);
    EXPECT_EQ(options.ShowModal(), mrCancel);
    EXPECT_FALSE(options.CheckOneCopy.Checked());
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(settings::SettingsKey(), false));
    EXPECT_FALSE(reg.ValueExists("OnlyOne"));
}

TEST_F(OptionsTest, DeleteAllLeavesAnEmptyFileHistory) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(settings::FileHistoryKey(), true));
    reg.WriteString("File1", "C:\\a.ldb");
    reg.WriteString("File2", "C:\\b.ldb");
    reg.CloseKey();
    TFOptions options(target);
    EXPECT_TRUE(options.BDeleteAll.Enabled());
    Click(options.BDeleteAll);
    EXPECT_EQ(target.cleared, 1);
    EXPECT_FALSE(options.BDeleteAll.Enabled());
    ASSERT_TRUE(reg.OpenKey(settings::FileHistoryKey(), false));
    EXPECT_FALSE(reg.ValueExists("File1"));
    EXPECT_TRUE(settings::ReadFileHistory().empty());
}

TEST(AboutTest, ShowsTheProgramAndClosesOnAnyClick) {
    Application::Instance().Initialize();
    TFAbout about;
    std::vector<std::string> opened;
    about.ShellOpen = [&](const std::string& target) { opened.push_back(target); };
    EXPECT_EQ(about.Caption(), "About");
    EXPECT_TRUE(about.StayOnTop());
    EXPECT_EQ(about.ProductName.Caption(), "Korvane");
    EXPECT_EQ(about.Version.Caption(), "Version 1.3.2");
    EXPECT_EQ(about.Comment.Caption(), "Internet Links Organizer");
    EXPECT_EQ(about.BOk.Caption(), "&Ok");
    EXPECT_NE(about.BMail.Caption().find('@'), std::string::npos);
    EXPECT_TRUE(SendMessageA(about.Image.Handle(), STM_GETICON, 0, 0));

    // Each way out, clicked while the box is up.
    const std::vector<std::pair<const char*, HWND>> clicks = {
        {"Ok", about.BOk.Handle()}, {"picture", about.Image.Handle()}, {"name", about.ProductName.Handle()},
        {"version", about.Version.Handle()}, {"box", about.Handle()}, {"address", about.BMail.Handle()}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.first);
        about.Show();
        if (click.second == about.Handle()) {
            SendMessageA(about.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 140));
        } else if (click.second == about.BOk.Handle() || click.second == about.BMail.Handle()) {
            SendMessageA(click.second, BM_CLICK, 0, 0);
        } else {
            SendMessageA(about.Handle(), WM_COMMAND, MAKEWPARAM(0, STN_CLICKED), reinterpret_cast<LPARAM>(click.second));
        }
        EXPECT_FALSE(about.Visible());
    }
    EXPECT_EQ(opened, std::vector<std::string>{"mailto:" + about.BMail.Caption()});
}

}  // namespace
