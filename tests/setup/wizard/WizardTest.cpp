// setup's wizard end to end on fixture packages: page order with Next and Back, the
// exit confirmation, the progress page and Exit during it, the reinstall question,
// the disk-space lines, the folder browser, the program group list, the user
// information page, the language switch, the version messages, the finish actions
// and the restart question.
#include "FilesInUse.h"
#include "WizardDriver.h"
#include "WizardSupport.h"
#include "resource.h"

#include <gtest/gtest.h>

namespace {


std::string Pid() { return std::to_string(GetCurrentProcessId()); }

// A fixture package in the run's folder, installing into its Target folder.
struct Fixture {
    explicit Fixture(WizardRun& run) : run(run), target(run.Folder() / "Target"), group("Kv Wizard " + Pid()) {}
    void Write(const std::vector<std::string>& dialogs, const Lines& extra = {})
    {
        run.Folder().WriteLines("Setup.ini", FixtureSetupIni(dialogs, target, group, extra));
        run.Folder().WriteLines("English.dat", FixtureLanguage());
    }
    WizardRun& run;
    std::string target;
    std::string group;
};

// Presses the control and waits for the page with the caption.
HWND Go(WizardRun& run, HWND page, int id, const char* caption)
{
    EXPECT_TRUE(robot::PressControl(page, id)) << "no control " << id;
    HWND next = run.WaitDialog(caption);
    EXPECT_NE(nullptr, next) << "no page " << caption << " after " << id;
    return next;
}

// Cancel, then Exit in the confirmation; setup ends with 0.
void LeaveSetup(WizardRun& run, HWND page)
{
    HWND leave = Go(run, page, IDCANCEL, "Leave");
    ASSERT_NE(nullptr, leave);
    ASSERT_TRUE(robot::PressControl(leave, IDC_EXIT));
    EXPECT_EQ(0u, run.Wait());
}

const std::vector<std::string> kAllPages = {
    "LanguageDialog", "WelcomeDialog", "LicenseDialog", "ReadmeDialog", "UserInfoDialog",
    "TargetDirectoryDialog", "ProgramGroupDialog", "StartDialog", "FinishDialog"};

TEST(Wizard, NextAndBackWalkTheEnabledPagesInOrder)
{
    WizardRun run;
    Fixture fixture(run);
    fixture.Write(kAllPages);
    ASSERT_TRUE(run.Start());
    struct Step {
        const char* caption;
        int forward;  // the control that goes on
    };
    const Step steps[] = {{"Page 0", IDC_NEXT}, {"Page 1", IDC_NEXT}, {"Page 2", IDYES}, {"Page 3", IDC_NEXT},
                          {"Page 4", IDC_NEXT}, {"Page 5", IDC_NEXT}, {"Page 6", IDC_NEXT}, {"Page 7", IDC_NEXT}};
    HWND page = run.WaitDialog("Page 0");
    ASSERT_NE(nullptr, page);
    EXPECT_FALSE(robot::FindControl(page, IDC_BACK)) << "the language page has no Back";
    for (size_t i = 0; i + 1 < std::size(steps); ++i) {
        page = Go(run, page, steps[i].forward, steps[i + 1].caption);
        ASSERT_NE(nullptr, page);
    }
    for (size_t i = std::size(steps) - 1; i > 0; --i) {
        if (i == 1) {
            EXPECT_TRUE(IsShown(page, IDC_BACK)) << "Back leads to the language page";
        }
        page = Go(run, page, IDC_BACK, steps[i - 1].caption);
        ASSERT_NE(nullptr, page);
    }
    for (size_t i = 0; i + 1 < std::size(steps); ++i) {
        page = Go(run, page, steps[i].forward, steps[i + 1].caption);
        ASSERT_NE(nullptr, page);
    }
    // One folder record: the progress page ends at once and the finish page follows.
    page = Go(run, page, IDC_NEXT, "Page 9");
    ASSERT_NE(nullptr, page);
    EXPECT_FALSE(IsOn(page, IDC_BACK));
    EXPECT_EQ("Finish 9", TextOf(page, IDC_FINISH));
    ASSERT_TRUE(robot::PressControl(page, IDC_FINISH));
    EXPECT_EQ(0u, run.Wait());
}

TEST(Wizard, BackOnTheFirstPageLeavesWithoutConfirmation)
{
    WizardRun run;
    Fixture fixture(run);
    fixture.Write({"LicenseDialog", "WelcomeDialog"});
    ASSERT_TRUE(run.Start());
    HWND welcome = run.WaitDialog("Page 1");
    ASSERT_NE(nullptr, welcome);
    EXPECT_FALSE(IsShown(welcome, IDC_BACK)) << "no language page to go back to";
    HWND license = Go(run, welcome, IDC_NEXT, "Page 2");
    ASSERT_NE(nullptr, license);
    welcome = Go(run, license, IDC_BACK, "Page 1");
    ASSERT_NE(nullptr, welcome);
    ASSERT_TRUE(robot::PressControl(welcome, IDC_BACK));  // hidden, but still a button
    EXPECT_EQ(0u, run.Wait());
    EXPECT_EQ(nullptr, run.WaitDialog("Leave", 0));
}

TEST(Wizard, LicenseNoAndEscapeAskForConfirmationAndResumeStays)
{
    WizardRun run;
    Fixture fixture(run);
    // Every byte of an 8-bit code page reaches the edit, up to the last one.
    std::string license = "Terms \xE4\xF6\xFC\xDF \xE9\xE8\xEA \xC7\xF1\r\nSecond line\r\nLast\xFF";
    run.Folder().WriteRaw("Terms.txt", license);
    fixture.Write({"LicenseDialog"}, {"[LICENSE_DIALOG]", "License_Pathname=%SetupDir%\\Terms.txt"});
    ASSERT_TRUE(run.Start());
    HWND page = run.WaitDialog("Page 2");
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(license, TextOf(page, IDC_TEXT_BOX));
    EXPECT_EQ("Static1 of 2", TextOf(page, IDC_STATIC1));
    EXPECT_EQ("Yes 2", TextOf(page, IDYES));
    EXPECT_EQ("No 2", TextOf(page, IDNO));

    HWND leave = Go(run, page, IDNO, "Leave");
    ASSERT_NE(nullptr, leave);
    const std::pair<int, const char*> texts[] = {
        {IDC_STATIC1, "Leave text 1"}, {IDC_STATIC2, "Leave text 2"}, {IDC_STATIC3, "Leave text 3"}, {IDC_RESUME, "Resume"}, {IDC_EXIT, "Exit"}};
    for (const auto& text : texts)
        EXPECT_EQ(text.second, TextOf(leave, text.first));
    ASSERT_TRUE(robot::PressControl(leave, IDC_RESUME));
    ASSERT_TRUE(robot::WaitForWindowGone(run.Dialogs("Leave"), kPageTimeoutMs));
    EXPECT_TRUE(IsWindowVisible(page)) << "Resume keeps the license page";

    PressKey(robot::FindControl(page, IDC_TEXT_BOX), VK_ESCAPE);
    leave = run.WaitDialog("Leave");
    ASSERT_NE(nullptr, leave);
    PressKey(leave, VK_RETURN);  // Enter: Exit, the default button
    EXPECT_EQ(0u, run.Wait());
    EXPECT_FALSE(Exists(fixture.target));
}

Lines FolderRecords(int count)
{
    Lines lines = {"[APPLICATION_FOLDERS]"};
    for (int i = 1; i <= count; ++i)
        lines.push_back("%AppDir%\\F" + std::to_string(i));
    return lines;
}

TEST(Wizard, ExitDuringTheProgressStopsTheInstallationAndWaitsForIt)
{
    WizardRun run;
    Fixture fixture(run);
    // Records enough for a run of fifteen seconds: Exit comes long before its end.
    fixture.Write({"WelcomeDialog"}, FolderRecords(300));
    ASSERT_TRUE(run.Start());
    HWND progress = Go(run, run.WaitDialog("Page 1"), IDC_NEXT, "Page 8");
    ASSERT_NE(nullptr, progress);
    HWND bar = robot::FindControl(progress, IDC_PROGRESS);
    EXPECT_EQ("msctls_progress32", robot::GetClass(bar));
    EXPECT_EQ("Cancel 8", TextOf(progress, IDCANCEL));
    auto position = [bar] { return SendMessageA(bar, PBM_GETPOS, 0, 0); };
    ASSERT_TRUE(WaitUntil([&] { return position() > 0; }));
    HWND leave = Go(run, progress, IDCANCEL, "Leave");
    ASSERT_NE(nullptr, leave);
    const LRESULT before = position();
    EXPECT_EQ(300, SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
    EXPECT_TRUE(WaitUntil([&] { return position() > before; })) << "the installation goes on behind the question";
    ASSERT_TRUE(robot::PressControl(leave, IDC_RESUME));
    ASSERT_TRUE(robot::WaitForWindowGone(run.Dialogs("Leave"), kPageTimeoutMs));
    leave = Go(run, progress, IDCANCEL, "Leave");
    ASSERT_NE(nullptr, leave);
    ASSERT_TRUE(robot::PressControl(leave, IDC_EXIT));
    EXPECT_EQ(0u, run.Wait());
    EXPECT_TRUE(Exists(fixture.target + "\\F1"));
    EXPECT_FALSE(Exists(fixture.target + "\\F300")) << "stopped at its next record";
    // The log of what was done is written once the worker has let go of the configuration.
    EXPECT_TRUE(Exists(fixture.target + "\\setup.log"));
}

TEST(Wizard, ProgressResumedRunsToTheFinishPage)
{
    WizardRun run;
    Fixture fixture(run);
    fixture.Write({"FinishDialog"}, FolderRecords(30));
    ASSERT_TRUE(run.Start());
    HWND progress = run.WaitDialog("Page 8");
    ASSERT_NE(nullptr, progress);
    HWND leave = Go(run, progress, IDCANCEL, "Leave");
    ASSERT_NE(nullptr, leave);
    ASSERT_TRUE(robot::PressControl(leave, IDC_RESUME));
    HWND finish = run.WaitDialog("Page 9");
    ASSERT_NE(nullptr, finish);
    EXPECT_TRUE(Exists(fixture.target + "\\F30"));
    ASSERT_TRUE(robot::PressControl(finish, IDC_FINISH));
    EXPECT_EQ(0u, run.Wait());
}

const char kUserDataKey[] = "SOFTWARE\\Oltrane\\Instorra\\UserData\\KvWizardCo";
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KvWizardTest";

TEST(Wizard, ReinstallDialogAnswers)
{
    enum Answer { No, Cancel, CloseBox, YesUninstalls, YesFails };
    for (Answer answer : {No, Cancel, CloseBox, YesUninstalls, YesFails}) {
        SCOPED_TRACE(answer);
        OwnedKey userData(HKEY_LOCAL_MACHINE, kUserDataKey);
        OwnedKey uninstall(HKEY_LOCAL_MACHINE, kUninstallKey);
        WizardRun run;
        Fixture fixture(run);
        fixture.Write({"TargetDirectoryDialog", "ProgramGroupDialog"});
        run.SetIniLine("EnableUninstaller", "Yes");
        const std::string earlier = run.Folder() / "Earlier";
        const std::string version = std::string(kUserDataKey) + "\\KvWizardTest\\2.5";
        WriteRegistryText(HKEY_LOCAL_MACHINE, version, "AppDir", earlier);
        WriteRegistryText(HKEY_LOCAL_MACHINE, version, "AppShortcutFolder", "Earlier Group");
        const std::string log = run.Folder() / "record.log";
        SetEnvironmentVariableA("KV_RECORD_LOG", log.c_str());
        if (answer == YesUninstalls) {
            CopyFileA(WinePath(RECORDER_EXE_PATH).c_str(), (run.Folder() / "uninstall.exe").c_str(), FALSE);
            WriteRegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString",
                              "\"" + (run.Folder() / "uninstall.exe") + "\"");
        }
        ASSERT_TRUE(run.Start());
        HWND question = run.WaitDialog("Again");
        ASSERT_NE(nullptr, question);
        EXPECT_EQ(nullptr, GetWindow(question, GW_OWNER));
        EXPECT_EQ("Installed already", TextOf(question, IDC_STATIC1));
        EXPECT_EQ("Remove", TextOf(question, IDC_REINSTALL_YES));
        EXPECT_EQ("Over", TextOf(question, IDC_REINSTALL_NO));
        EXPECT_EQ("Stop", TextOf(question, IDC_REINSTALL_CANCEL));
        switch (answer) {
        case No: {
            HWND target = Go(run, question, IDC_REINSTALL_NO, "Page 5");
            ASSERT_NE(nullptr, target);
            EXPECT_EQ(earlier, TextOf(target, IDC_FOLDER));
            HWND group = Go(run, target, IDC_NEXT, "Page 6");
            ASSERT_NE(nullptr, group);
            EXPECT_EQ("Earlier Group", TextOf(group, IDC_GROUP));
            LeaveSetup(run, group);
            break;
        }
        case Cancel:
        case CloseBox:
            if (answer == Cancel)
                ASSERT_TRUE(robot::PressControl(question, IDC_REINSTALL_CANCEL));
            else
                ASSERT_TRUE(robot::CloseWindow(question));
            EXPECT_EQ(0u, run.Wait());
            EXPECT_EQ(nullptr, run.WaitDialog("Page 5", 0));
            break;
        case YesUninstalls:
            ASSERT_TRUE(robot::PressControl(question, IDC_REINSTALL_YES));
            EXPECT_EQ(0u, run.Wait());
            EXPECT_TRUE(WaitForFileText(log, "uninstall.exe"));
            break;
        case YesFails: {
            HWND box = Go(run, question, IDC_REINSTALL_YES, "Setup");
            ASSERT_NE(nullptr, box);
            bool found = false;
            for (const robot::ControlInfo& control : robot::ListControls(box))
                found = found || control.text == "Cannot remove KvWizardTest";
            EXPECT_TRUE(found);
            HWND target = Go(run, box, IDOK, "Page 5");
            ASSERT_NE(nullptr, target);
            EXPECT_EQ(fixture.target, TextOf(target, IDC_FOLDER)) << "the default stays the configured one";
            LeaveSetup(run, target);
            break;
        }
        }
        SetEnvironmentVariableA("KV_RECORD_LOG", nullptr);
    }
}

unsigned long long FreeKb(const std::string& path)
{
    ULARGE_INTEGER available{}, total{}, free{};
    GetDiskFreeSpaceExA(path.substr(0, 3).c_str(), &available, &total, &free);
    return available.QuadPart / 1024;
}

TEST(Wizard, DiskSpaceLinesAndNextFollowTheRequiredSpace)
{
    struct Case {
        const char* required;
        bool lines;
        bool next;
    };
    for (const Case& c : {Case{"", false, true}, Case{"1", true, true}, Case{"4294967295", true, false}}) {
        SCOPED_TRACE(c.required);
        WizardRun run;
        Fixture fixture(run);
        fixture.Write({"TargetDirectoryDialog"});
        run.SetIniLine("RequiredDiskSpace", c.required);
        ASSERT_TRUE(run.Start());
        HWND page = run.WaitDialog("Page 5");
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(fixture.target, TextOf(page, IDC_FOLDER));
        for (int id : {IDC_STATIC5, IDC_REQUIRED_SPACE, IDC_STATIC7, IDC_AVAILABLE_SPACE})
            EXPECT_EQ(c.lines, IsShown(page, id)) << id;
        EXPECT_EQ(c.next, IsOn(page, IDC_NEXT));
        if (c.lines) {
            EXPECT_EQ("Static5 of 5", TextOf(page, IDC_STATIC5));
            EXPECT_EQ("Static7 of 5", TextOf(page, IDC_STATIC7));
            EXPECT_EQ(std::string(c.required) + " KB", TextOf(page, IDC_REQUIRED_SPACE));
            const std::string shown = TextOf(page, IDC_AVAILABLE_SPACE);
            const unsigned long long free = FreeKb(fixture.target);
            const unsigned long long read = std::strtoull(shown.c_str(), nullptr, 10);
            // Other test programs write to the same disk meanwhile, so allow 256 MB of drift.
            EXPECT_LE(read > free ? read - free : free - read, 256u * 1024u) << shown << " against " << free;
            EXPECT_EQ(" KB", shown.substr(shown.size() - 3));
        }
        // An empty folder name is refused: Next does nothing.
        ASSERT_TRUE(robot::SetControlText(page, IDC_FOLDER, ""));
        robot::PressControl(page, IDC_NEXT);
        Sleep(300);
        EXPECT_TRUE(IsWindowVisible(page));
        LeaveSetup(run, page);
    }
}

TEST(Wizard, TypedFolderAndChosenGroupReachTheSummaryAndBackDropsThem)
{
    const std::string pid = Pid();
    const std::string programs = ShellFolder(CSIDL_PROGRAMS);
    OwnedFolder groupA(programs + "\\KvWizGroupA" + pid);
    OwnedFolder groupB(programs + "\\KvWizGroupB" + pid);
    OwnedFolder hidden(programs + "\\.KvWizHidden" + pid);
    CreateDirectoryA(groupA.Path().c_str(), nullptr);
    CreateDirectoryA(groupB.Path().c_str(), nullptr);
    CreateDirectoryA(hidden.Path().c_str(), nullptr);
    const std::string file = programs + "\\KvWizFile" + pid + ".lnk";
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(handle);

    WizardRun run;
    Fixture fixture(run);
    fixture.group = "kvwizgroupa" + pid;  // found in the list ignoring case
    fixture.Write({"WelcomeDialog", "TargetDirectoryDialog", "ProgramGroupDialog", "StartDialog"});
    ASSERT_TRUE(run.Start());
    HWND target = Go(run, run.WaitDialog("Page 1"), IDC_NEXT, "Page 5");
    ASSERT_NE(nullptr, target);
    ASSERT_TRUE(robot::SetControlText(target, IDC_FOLDER, run.Folder() / "Dropped"));
    target = Go(run, Go(run, target, IDC_BACK, "Page 1"), IDC_NEXT, "Page 5");
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(fixture.target, TextOf(target, IDC_FOLDER)) << "Back drops what was typed";
    const std::string typed = run.Folder() / "Typed";
    ASSERT_TRUE(robot::SetControlText(target, IDC_FOLDER, typed));

    HWND group = Go(run, target, IDC_NEXT, "Page 6");
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(fixture.group, TextOf(group, IDC_GROUP));
    const std::vector<std::string> items = ListItems(group, IDC_GROUP_LIST);
    int indexA = -1, indexB = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_NE('.', items[i][0]) << items[i];
        EXPECT_NE("KvWizFile" + pid + ".lnk", items[i]);
        if (items[i] == "KvWizGroupA" + pid)
            indexA = static_cast<int>(i);
        if (items[i] == "KvWizGroupB" + pid)
            indexB = static_cast<int>(i);
        if (i > 0) {
            EXPECT_LE(lstrcmpiA(items[i - 1].c_str(), items[i].c_str()), 0) << "sorted";
        }
    }
    ASSERT_GE(indexA, 0);
    ASSERT_GE(indexB, 0);
    EXPECT_EQ(indexA, ListSelection(group, IDC_GROUP_LIST));
    EXPECT_EQ(fixture.group, TextOf(group, IDC_GROUP)) << "the selection does not change the edit";
    SelectListItem(group, IDC_GROUP_LIST, indexB);
    EXPECT_TRUE(WaitUntil([&] { return TextOf(group, IDC_GROUP) == "KvWizGroupB" + pid; })) << TextOf(group, IDC_GROUP);

    HWND start = Go(run, group, IDC_NEXT, "Page 7");
    ASSERT_NE(nullptr, start);
    EXPECT_EQ("String1 7\r\n  " + typed + "\r\n\r\nString2 7\r\n  KvWizGroupB" + pid, TextOf(start, IDC_TEXT_BOX));
    LeaveSetup(run, start);
    DeleteFileA(file.c_str());
}

TEST(Wizard, LanguageSwitchReloadsThePageTexts)
{
    WizardRun run;
    Fixture fixture(run);
    fixture.Write({"LanguageDialog", "WelcomeDialog"});
    run.SetIniLine("SetupLanguages", "English,Deutsch");
    run.SetIniLine("DefaultSetupLanguage", "Deu");
    run.Folder().WriteLines("Deu.dat", FixtureLanguage(" Deu"));
    run.Folder().WriteLines("Deutsch.dat", FixtureLanguage(" DE"));
    ASSERT_TRUE(run.Start());
    HWND page = run.WaitDialog("Page 0 Deu");
    ASSERT_NE(nullptr, page);
    EXPECT_EQ((std::vector<std::string>{"English", "Deutsch"}), ListItems(page, IDC_LANGUAGE_LIST));
    EXPECT_EQ(1, ListSelection(page, IDC_LANGUAGE_LIST)) << "Deu selects Deutsch";
    HWND welcome = Go(run, page, IDC_NEXT, "Page 1 DE");
    ASSERT_NE(nullptr, welcome);
    EXPECT_EQ("Next 1 DE", TextOf(welcome, IDC_NEXT));
    EXPECT_EQ("Static4 of 1 DE", TextOf(welcome, IDC_STATIC4));
    HWND leave = Go(run, welcome, IDCANCEL, "Leave DE");
    ASSERT_NE(nullptr, leave);
    ASSERT_TRUE(robot::PressControl(leave, IDC_EXIT));
    EXPECT_EQ(0u, run.Wait());
}

TEST(Wizard, VersionMessagesUnderWindows98AndXp)
{
    struct Case {
        const char* exe;
        const char* version;
        const char* key;
        const char* name;
        bool abort;
    };
    const Case cases[] = {
        {"setup98.exe", "win98", "Windows98", "Windows 98", false},
        {"setup98.exe", "win98", "Windows98", "Windows 98", true},
        {"setupxp.exe", "winxp", "WindowsXP", "Windows XP", false},
        {"setupxp.exe", "winxp", "WindowsXP", "Windows XP", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.abort ? " abort" : " warn"));
        const std::string appDefaults = std::string("Software\\Wine\\AppDefaults\\") + c.exe;
        OwnedKey key(HKEY_CURRENT_USER, appDefaults);
        WriteRegistryText(HKEY_CURRENT_USER, appDefaults, "Version", c.version);
        WizardRun run(c.exe);
        Fixture fixture(run);
        fixture.Write({"WelcomeDialog"});
        run.SetIniLine("AnyWindows", "No");
        run.SetIniLine("AbortInstallation", c.abort ? "Yes" : "No");
        run.SetIniLine(c.key, "No");
        ASSERT_TRUE(run.Start());
        HWND box = run.WaitDialog("Requirements");
        ASSERT_NE(nullptr, box);
        const std::string expected = c.abort ? std::string("Not on ") + c.name + ", ending. %1"
                                             : std::string("Not tested on ") + c.name + ". %1";
        bool found = false;
        std::string texts;
        for (const robot::ControlInfo& control : robot::ListControls(box)) {
            texts += control.text + "|";
            found = found || control.text == expected;
        }
        EXPECT_TRUE(found) << texts;
        ASSERT_TRUE(robot::PressControl(box, IDOK));
        if (c.abort) {
            EXPECT_EQ(0u, run.Wait());
            EXPECT_EQ(nullptr, run.WaitDialog("Page 1", 0));
        } else {
            HWND welcome = run.WaitDialog("Page 1");
            ASSERT_NE(nullptr, welcome);
            LeaveSetup(run, welcome);
        }
    }
}

// With its manifest setup is told the true version of Windows 10 and 11 (10.0, where an
// undeclared program is told 6.2): no row of the requirements table names it, so it is never
// refused, even with every listed system switched off and aborting asked for.
TEST(Wizard, Windows10IsNeverRefusedByTheRequirementsCheck)
{
    const std::string appDefaults = "Software\\Wine\\AppDefaults\\setup10.exe";
    OwnedKey key(HKEY_CURRENT_USER, appDefaults);
    WriteRegistryText(HKEY_CURRENT_USER, appDefaults, "Version", "win10");
    WizardRun run("setup10.exe");
    Fixture fixture(run);
    fixture.Write({"WelcomeDialog"});
    run.SetIniLine("AnyWindows", "No");
    run.SetIniLine("AbortInstallation", "Yes");
    for (const char* system : {"Windows95", "Windows98", "WindowsME", "WindowsNT4", "Windows2000", "WindowsXP"})
        run.SetIniLine(system, "No");
    ASSERT_TRUE(run.Start());
    HWND welcome = run.WaitDialog("Page 1");
    ASSERT_NE(nullptr, welcome);
    EXPECT_EQ(nullptr, run.WaitDialog("Requirements", 0));
    LeaveSetup(run, welcome);
}

TEST(Wizard, FinishChoicesOpenTheReadmeThenStartTheApplication)
{
    WizardRun run;
    Fixture fixture(run);
    const std::string log = run.Folder() / "record.log";
    SetEnvironmentVariableA("KV_RECORD_LOG", log.c_str());
    CopyFileA(WinePath(RECORDER_EXE_PATH).c_str(), (run.Folder() / "Tool.exe").c_str(), FALSE);
    run.Folder().WriteLines("notes.bat", {"@echo viewed> \"%~dp0viewed.txt\""});
    fixture.Write({"FinishDialog"},
                  {"[FINISH_DIALOG]", "Show_ViewReadme_CheckBox=Yes", "Show_ViewReadme_Checked=Yes",
                   "Readme_Pathname=%SetupDir%\\notes.bat", "Show_RunApplication_CheckBox=Yes",
                   "Show_RunApplication_Checked=No", "Application_Pathname=%SetupDir%\\Tool.exe"});
    ASSERT_TRUE(run.Start());
    HWND finish = run.WaitDialog("Page 9");
    ASSERT_NE(nullptr, finish);
    EXPECT_TRUE(IsShown(finish, IDC_VIEW_README));
    EXPECT_TRUE(IsChecked(finish, IDC_VIEW_README));
    EXPECT_EQ("Check1 9", TextOf(finish, IDC_VIEW_README));
    EXPECT_TRUE(IsShown(finish, IDC_RUN_APPLICATION));
    EXPECT_FALSE(IsChecked(finish, IDC_RUN_APPLICATION));
    ASSERT_TRUE(robot::PressControl(finish, IDC_RUN_APPLICATION));
    EXPECT_TRUE(IsChecked(finish, IDC_RUN_APPLICATION));
    PressKey(finish, VK_ESCAPE);
    Sleep(300);
    EXPECT_TRUE(IsWindowVisible(finish)) << "Escape does nothing on the finish page";
    ASSERT_TRUE(robot::PressControl(finish, IDC_FINISH));
    EXPECT_EQ(0u, run.Wait());
    // The application starts once the readme viewer has ended; it writes its line then.
    EXPECT_TRUE(WaitForFileText(log, "Tool.exe")) << ReadFileBytes(log);
    EXPECT_TRUE(run.Folder().Exists("viewed.txt"));
    SetEnvironmentVariableA("KV_RECORD_LOG", nullptr);
}

TEST(Wizard, HiddenFinishChoicesAreNeverChosen)
{
    WizardRun run;
    Fixture fixture(run);
    const std::string log = run.Folder() / "record.log";
    SetEnvironmentVariableA("KV_RECORD_LOG", log.c_str());
    CopyFileA(WinePath(RECORDER_EXE_PATH).c_str(), (run.Folder() / "Tool.exe").c_str(), FALSE);
    fixture.Write({"FinishDialog"}, {"[FINISH_DIALOG]", "Show_ViewReadme_CheckBox=No", "Show_ViewReadme_Checked=Yes",
                                     "Show_RunApplication_CheckBox=No", "Show_RunApplication_Checked=Yes",
                                     "Application_Pathname=%SetupDir%\\Tool.exe"});
    ASSERT_TRUE(run.Start());
    HWND finish = run.WaitDialog("Page 9");
    ASSERT_NE(nullptr, finish);
    EXPECT_FALSE(IsShown(finish, IDC_VIEW_README));
    EXPECT_FALSE(IsChecked(finish, IDC_VIEW_README));
    EXPECT_FALSE(IsShown(finish, IDC_RUN_APPLICATION));
    ASSERT_TRUE(robot::PressControl(finish, IDC_FINISH));
    EXPECT_EQ(0u, run.Wait());
    Sleep(500);
    EXPECT_FALSE(run.Folder().Exists("record.log"));
    SetEnvironmentVariableA("KV_RECORD_LOG", nullptr);
}

}  // namespace

namespace {

TEST(Wizard, SetupLogThatCannotBeWrittenIsReportedAtTheEnd)
{
    WizardRun run;
    Fixture fixture(run);
    fixture.Write({"FinishDialog"});
    // The target folder is a file, so neither the folder nor setup.log can be made.
    run.Folder().WriteRaw("Target", "in the way");
    ASSERT_TRUE(run.Start());
    HWND finish = run.WaitDialog("Page 9");
    ASSERT_NE(nullptr, finish);
    ASSERT_TRUE(robot::PressControl(finish, IDC_FINISH));
    HWND box = run.WaitDialog("Error");
    ASSERT_NE(nullptr, box);
    bool found = false;
    std::string texts;
    for (const robot::ControlInfo& control : robot::ListControls(box)) {
        texts += control.text + "|";
        found = found || control.text == "The disk is full: \"" + fixture.target + "\\setup.log\"";
    }
    EXPECT_TRUE(found) << texts;
    ASSERT_TRUE(robot::PressControl(box, IDOK));
    const DWORD code = run.Wait();
    EXPECT_TRUE(code == 0xFFFFFFFFu || code == 255) << code;
}

}  // namespace

namespace {

TEST(Wizard, ProgressAloneConfirmsExitWithEmptyTexts)
{
    WizardRun run;
    Fixture fixture(run);
    fixture.Write({}, FolderRecords(100));
    run.Folder().WriteLines("English.dat", {"[STRINGS]", "1=Setup"});
    ASSERT_TRUE(run.Start());
    robot::WindowQuery progressPage = run.Dialogs("");
    HWND progress = run.WaitDialog("");
    ASSERT_NE(nullptr, progress);
    ASSERT_NE(nullptr, robot::FindControl(progress, IDC_PROGRESS)) << "the progress page comes first";
    ASSERT_TRUE(robot::PressControl(progress, IDCANCEL));
    HWND leave = nullptr;
    DWORD start = GetTickCount();
    while (!leave && GetTickCount() - start < kPageTimeoutMs) {
        for (HWND window : robot::FindWindows(progressPage)) {
            if (window != progress && IsWindowVisible(window))
                leave = window;
        }
        Sleep(50);
    }
    ASSERT_NE(nullptr, leave);
    for (int id : {IDC_STATIC1, IDC_STATIC2, IDC_STATIC3, IDC_RESUME, IDC_EXIT})
        EXPECT_EQ("", TextOf(leave, id)) << id;
    PressKey(leave, VK_RETURN);
    EXPECT_EQ(0u, run.Wait());
    EXPECT_FALSE(Exists(fixture.target + "\\F100"));
}

TEST(Wizard, MissingSplashPictureStartsTheWizardAtOnce)
{
    WizardRun run;
    Fixture fixture(run);
    fixture.Write({"SplashWindow", "WelcomeDialog"}, {"[SPLASH_WINDOW]", "Bitmap_Pathname=%SetupDir%\\none.bmp"});
    const DWORD start = GetTickCount();
    ASSERT_TRUE(run.Start());
    HWND welcome = run.WaitDialog("Page 1");
    ASSERT_NE(nullptr, welcome);
    EXPECT_LT(GetTickCount() - start, 2000u) << "no two-second splash";
    robot::WindowQuery splash = robot::ByClass("AESetupSplash");
    splash.processId = run.Pid();
    EXPECT_TRUE(robot::FindWindows(splash).empty());
    LeaveSetup(run, welcome);
}

TEST(Wizard, SplashPictureShowsForTwoSecondsBeforeTheFirstPage)
{
    WizardRun run;
    Fixture fixture(run);
    fixture.Write({"SplashWindow", "WelcomeDialog"}, {"[SPLASH_WINDOW]", "Bitmap_Pathname=%SetupDir%\\Splash.bmp"});
    const DWORD start = GetTickCount();
    ASSERT_TRUE(run.Start());
    robot::WindowQuery splash = robot::ByClass("AESetupSplash");
    splash.processId = run.Pid();
    HWND window = robot::WaitForWindow(splash, kPageTimeoutMs);
    ASSERT_NE(nullptr, window);
    RECT rect;
    GetClientRect(window, &rect);
    EXPECT_EQ(360, rect.right) << "sized to the picture";
    EXPECT_EQ(200, rect.bottom);
    HWND welcome = run.WaitDialog("Page 1");
    ASSERT_NE(nullptr, welcome);
    EXPECT_GE(GetTickCount() - start, 1900u);
    EXPECT_FALSE(IsWindowVisible(window)) << "hidden once the wizard starts";
    LeaveSetup(run, welcome);
}

}  // namespace

namespace {

// A drive letter that no drive uses, so that its free space cannot be read.
std::string MissingDrive()
{
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Y'; ++letter) {
        if (!(drives & (1u << (letter - 'A'))))
            return std::string(1, letter) + ":";
    }
    return "Q:";
}

// Selects the folder in setup's folder browser as a click in its tree does. The
// browser takes the path from its own process, so it is written there first.
bool SelectInBrowser(DWORD pid, HWND browser, const std::string& path)
{
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process)
        return false;
    void* remote = VirtualAllocEx(process, nullptr, path.size() + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    DWORD_PTR result = 0;
    const bool selected =
        remote && WriteProcessMemory(process, remote, path.c_str(), path.size() + 1, nullptr) &&
        SendMessageTimeoutA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(remote), SMTO_NORMAL,
                            kPageTimeoutMs, &result);
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return selected;
}

TEST(Wizard, BrowsedFolderTakesTheDefaultDirectoryNameAndUpdatesTheFreeSpace)
{
    // Directly under C:, because the shell's browser matches a selected path level by
    // level with the folders' times, and the busy temporary folder keeps changing.
    OwnedFolder chosen("C:\\KvWizBrowse" + Pid());
    ASSERT_TRUE(CreateDirectoryA(chosen.Path().c_str(), nullptr));
    // The default target lies on a missing drive: no free space, Next disabled, until
    // Browse picks a folder on a drive with room.
    const std::string nowhere = MissingDrive() + "\\Nowhere\\Target";
    struct Case {
        std::string defaultPath;
        std::string folder;
        int button;
        std::string edit;
    };
    const Case cases[] = {
        {nowhere, chosen.Path(), IDOK, chosen.Path() + "\\Target"},
        {nowhere, "C:\\", IDOK, "C:\\Target"},
        {"KvNoSlash", chosen.Path(), IDOK, chosen.Path() + "\\"},
        {nowhere, chosen.Path(), IDCANCEL, nowhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultPath + " " + c.folder + (c.button == IDOK ? " OK" : " Cancel"));
        OwnedKey userData(HKEY_LOCAL_MACHINE, kUserDataKey);
        WizardRun run;
        Fixture fixture(run);
        fixture.target = c.defaultPath;
        fixture.Write({"TargetDirectoryDialog"});
        run.SetIniLine("RequiredDiskSpace", "1");
        ASSERT_TRUE(run.Start());
        HWND page = run.WaitDialog("Page 5");
        ASSERT_NE(nullptr, page);
        EXPECT_EQ("Browse 5", TextOf(page, IDC_BROWSE));
        EXPECT_EQ(c.defaultPath, TextOf(page, IDC_FOLDER));
        EXPECT_EQ("0 KB", TextOf(page, IDC_AVAILABLE_SPACE));
        EXPECT_FALSE(IsOn(page, IDC_NEXT));

        HWND browser = Go(run, page, IDC_BROWSE, "Choose");
        ASSERT_NE(nullptr, browser);
        EXPECT_EQ(page, GetWindow(browser, GW_OWNER));
        EXPECT_TRUE(HasControlText(browser, "Pick a folder"));
        ASSERT_TRUE(SelectInBrowser(run.Pid(), browser, c.folder));
        ASSERT_TRUE(robot::PressControl(browser, c.button));
        ASSERT_TRUE(robot::WaitForWindowGone(run.Dialogs("Choose"), kPageTimeoutMs));
        // A chosen folder fills the edit, then the free space, the last thing the page does.
        if (c.button == IDOK) {
            EXPECT_TRUE(WaitUntil([&] { return TextOf(page, IDC_AVAILABLE_SPACE) != "0 KB"; }));
        }
        EXPECT_TRUE(IsWindowVisible(page)) << "the page stays";
        EXPECT_EQ(c.edit, TextOf(page, IDC_FOLDER));
        EXPECT_EQ(c.button == IDOK, IsOn(page, IDC_NEXT));
        if (c.button == IDOK) {
            const unsigned long long read = std::strtoull(TextOf(page, IDC_AVAILABLE_SPACE).c_str(), nullptr, 10);
            const unsigned long long free = FreeKb("C:\\");
            // Other test programs write to the same disk meanwhile, so allow 256 MB of drift.
            EXPECT_LE(read > free ? read - free : free - read, 256u * 1024u) << read << " against " << free;
        } else {
            EXPECT_EQ("0 KB", TextOf(page, IDC_AVAILABLE_SPACE));
        }
        if (c.edit == chosen.Path() + "\\Target") {
            // No further page: Next installs into the composed folder and setup ends.
            ASSERT_TRUE(robot::PressControl(page, IDC_NEXT));
            EXPECT_EQ(0u, run.Wait());
            EXPECT_TRUE(Exists(c.edit + "\\setup.log"));
        } else {
            LeaveSetup(run, page);
        }
    }
}

// All string values of a registry key as name=data.
std::vector<std::string> RegistryValues(HKEY root, const std::string& path)
{
    std::vector<std::string> values;
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        char name[256] = {};
        char data[1024] = {};
        DWORD nameSize = sizeof name;
        DWORD dataSize = sizeof data - 1;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &dataSize) !=
            ERROR_SUCCESS)
            break;
        values.push_back(std::string(name) + "=" + data);
    }
    RegCloseKey(key);
    return values;
}

TEST(Wizard, UserInformationStartsEmptyHoldsNothingBackAndIsNotKept)
{
    OwnedKey userData(HKEY_LOCAL_MACHINE, kUserDataKey);
    WizardRun run;
    Fixture fixture(run);
    fixture.Write({"UserInfoDialog", "StartDialog"});
    ASSERT_TRUE(run.Start());
    HWND page = run.WaitDialog("Page 4");
    ASSERT_NE(nullptr, page);
    const std::pair<int, const char*> texts[] = {{IDC_STATIC1, "Static1 of 4"}, {IDC_STATIC2, "Static2 of 4"},
                                                 {IDC_STATIC3, "Static3 of 4"}, {IDC_STATIC4, "Static4 of 4"},
                                                 {IDC_BACK, "Back 4"},      {IDC_NEXT, "Next 4"},
                                                 {IDCANCEL, "Cancel 4"}};
    for (const auto& text : texts)
        EXPECT_EQ(text.second, TextOf(page, text.first)) << text.first;
    // Longer than the fields are wide: they scroll as the user types on.
    const std::string tail(60, 'x');
    const std::pair<int, std::string> fields[] = {{IDC_USER_NAME, "Typed Name " + tail},
                                                  {IDC_USER_COMPANY, "Typed Company " + tail},
                                                  {IDC_USER_EMAIL, "Typed Serial " + tail}};
    const std::string summary =
        "String1 7\r\n  " + fixture.target + "\r\n\r\nString2 7\r\n  " + fixture.group;
    // First with the fields left empty, then typed into; coming back builds them anew.
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "empty");
        for (const auto& field : fields) {
            EXPECT_EQ("", TextOf(page, field.first)) << field.first;
            if (typed) {
                TypeText(robot::FindControl(page, field.first), field.second);
                EXPECT_TRUE(WaitUntil([&] { return TextOf(page, field.first) == field.second; }))
                    << field.first << " holds " << TextOf(page, field.first);
            }
        }
        EXPECT_TRUE(IsOn(page, IDC_NEXT));
        HWND start = Go(run, page, IDC_NEXT, "Page 7");
        ASSERT_NE(nullptr, start);
        EXPECT_EQ(summary, TextOf(start, IDC_TEXT_BOX));
        if (!typed) {
            page = Go(run, start, IDC_BACK, "Page 4");
            ASSERT_NE(nullptr, page);
        } else {
            ASSERT_TRUE(robot::PressControl(start, IDC_NEXT));
        }
    }
    EXPECT_EQ(0u, run.Wait());
    const std::vector<std::string> values =
        RegistryValues(HKEY_LOCAL_MACHINE, std::string(kUserDataKey) + "\\KvWizardTest\\2.5");
    std::string all;
    for (const std::string& value : values)
        all += value + "|";
    EXPECT_NE(std::string::npos, all.find("AppDir=" + fixture.target + "|")) << all;
    EXPECT_EQ(std::string::npos, all.find("Typed")) << all;
    EXPECT_EQ(std::string::npos, ReadFileBytes(fixture.target + "\\setup.log").find("Typed"));
}

// An installed file, older than the archived one, read-only and held open by a running
// program: it can only be replaced at the next restart, and setup asks to restart as it
// ends. No is the answer here; what Yes does is tested where the restart can be replaced.
// setup /S asks nothing. Either way the exit code says a restart is needed.
TEST(Wizard, FileReplacedAtTheNextRestartAsksToRestartAsSetupEnds)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "/S" : "asked");
        OwnedKey userData(HKEY_LOCAL_MACHINE, kUserDataKey);
        WizardRun run;
        Fixture fixture(run);
        PendingRenames pending(fixture.target);
        fixture.Write({}, {"[APPLICATION_FILES]", "2,Readme.txt,%AppDir%\\Readme.txt,0,3"});
        ASSERT_TRUE(CreateDirectoryA(fixture.target.c_str(), nullptr));
        const std::string installed = fixture.target + "\\Readme.txt";
        run.Folder().WriteRaw("Target\\Readme.txt", "installed earlier");
        {
            HANDLE file = CreateFileA(installed.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            SYSTEMTIME old{2001, 1, 1, 1, 0, 0, 0, 0};
            FILETIME time;
            SystemTimeToFileTime(&old, &time);
            EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
            CloseHandle(file);
        }
        SetFileAttributesA(installed.c_str(), FILE_ATTRIBUTE_READONLY);
        HeldFile held(installed, FILE_SHARE_READ | FILE_SHARE_DELETE);
        ASSERT_TRUE(held.Held());
        ASSERT_TRUE(run.Start(silent ? "/S" : ""));
        if (!silent) {
            HWND box = run.WaitDialog("Restart");
            ASSERT_NE(nullptr, box);
            EXPECT_TRUE(HasControlText(box, "Restart now?"));
            EXPECT_NE(nullptr, robot::FindControl(box, IDYES));
            EXPECT_EQ(nullptr, robot::FindControl(box, IDCANCEL)) << "Yes and No only";
            EXPECT_EQ("AESetup", robot::GetClass(GetWindow(box, GW_OWNER)));
            ASSERT_TRUE(robot::PressControl(box, IDNO));
        }
        // Silent, setup ends by itself: a question would keep it waiting.
        EXPECT_EQ(3010u, run.Wait()) << "installed, the restart still to come";
        held.Release();
        EXPECT_NE(std::string::npos, PendingRenames::Read().find(fixture.target)) << "a rename waits for the restart";
    }
}

}  // namespace

namespace {

// A folder with a comma would split every record that names %AppDir%; one that is not a
// full path would put the files wherever setup was started. The page says so and stays.
TEST(Wizard, TargetFolderThatTheRecordsCannotNameIsRefusedOnThePage)
{
    WizardRun run;
    Fixture fixture(run);
    fixture.Write({"TargetDirectoryDialog", "StartDialog"});
    ASSERT_TRUE(run.Start());
    HWND page = run.WaitDialog("Page 5");
    ASSERT_NE(nullptr, page);
    const struct {
        std::string folder;
        std::string message;
    } refused[] = {
        {"C:\\KvAcme, Inc\\Tool", "The target folder cannot hold a comma: \"C:\\KvAcme, Inc\\Tool\""},
        {"Relative\\Tool", "The target folder is not a full path: \"Relative\\Tool\""},
        {"C:\\", "The target folder is not a full path: \"C:\\\""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.folder);
        ASSERT_TRUE(robot::SetControlText(page, IDC_FOLDER, c.folder));
        HWND box = Go(run, page, IDC_NEXT, "Requirements");
        ASSERT_NE(nullptr, box);
        EXPECT_TRUE(HasControlText(box, c.message));
        ASSERT_TRUE(robot::PressControl(box, IDOK));
        ASSERT_TRUE(robot::WaitForWindowGone(run.Dialogs("Requirements"), kPageTimeoutMs));
        EXPECT_TRUE(IsWindowVisible(page)) << "the page stays";
    }
    ASSERT_TRUE(robot::SetControlText(page, IDC_FOLDER, fixture.target));
    HWND start = Go(run, page, IDC_NEXT, "Page 7");
    ASSERT_NE(nullptr, start);
    EXPECT_NE(std::string::npos, TextOf(start, IDC_TEXT_BOX).find(fixture.target));
    LeaveSetup(run, start);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("C:\\KvAcme, Inc"));
}

// The program after installation runs on after the user chose Exit; setup no longer
// waits for it.
TEST(Wizard, ExitWhileTheProgramAfterInstallationRunsEndsSetupAtOnce)
{
    WizardRun run;
    Fixture fixture(run);
    const std::string log = run.Folder() / "record.log";
    SetEnvironmentVariableA("KV_RECORD_LOG", log.c_str());
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, "KvRecorderRelease");
    CopyFileA(WinePath(RECORDER_EXE_PATH).c_str(), (run.Folder() / "After.exe").c_str(), FALSE);
    // Records enough to press Cancel while the page is still shown.
    Lines extra = FolderRecords(60);
    for (const char* line : {"[RUNAPPS]", "RunAfterInstall=Yes", "AfterInstall=%SetupDir%\\After.exe,--wait,,1"})
        extra.push_back(line);
    fixture.Write({"FinishDialog"}, extra);
    ASSERT_TRUE(run.Start());
    HWND progress = run.WaitDialog("Page 8");
    ASSERT_NE(nullptr, progress);
    HWND leave = Go(run, progress, IDCANCEL, "Leave");
    ASSERT_NE(nullptr, leave);
    ASSERT_TRUE(WaitForFileText(log, "--wait")) << "the program after installation started";
    ASSERT_TRUE(robot::PressControl(leave, IDC_EXIT));
    EXPECT_EQ(0u, run.Wait(10000)) << "setup ends without waiting for the program";
    SetEvent(release);
    CloseHandle(release);
    SetEnvironmentVariableA("KV_RECORD_LOG", nullptr);
}

}  // namespace
