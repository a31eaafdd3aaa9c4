// uninstall.exe from the command line: the plan printed with nothing removed, and
// what it does without a log.
#include "Manifest.h"
#include "ProgramRunner.h"
#include "Robot.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

DWORD RunUninstaller(TestFolder& folder, const std::string& args, std::string& output)
{
    return RunCapturing(folder, "\"" + WinePath(UNINSTALL_EXE_PATH) + "\" " + args, output);
}

TEST(UninstallProgram, PlanIsPrintedAndNothingIsRemoved)
{
    TestFolder folder;
    folder.WriteRaw("a.txt", "x");
    const std::string log = folder / "setup.log";
    folder.WriteLines("setup.log", {"[COMMON]", "Application_Name=Tool", "[APPFILES]", folder / "a.txt", log, "[APPDIR]",
                                    folder.Path(), "[REGENTRY]", "HKLM,SOFTWARE"});
    std::string output;
    EXPECT_EQ(0u, RunUninstaller(folder, "/plan \"" + log + "\"", output));
    // No digest for a log in this folder: trusted in its own folder only.
    EXPECT_EQ("trust only: " + folder.Path() + ", setup's own keys: setup.log does not match what setup wrote\r\n"
              "remove-file " + (folder / "a.txt") + "\r\nremove-log " + log + "\r\nremove-folder " + folder.Path() +
                  "\r\nrefused [REGENTRY] HKLM,SOFTWARE: a key the system shares\r\n",
              output);
    EXPECT_TRUE(folder.Exists("a.txt"));
    EXPECT_TRUE(folder.Exists("setup.log"));
}

TEST(UninstallProgram, WithoutALogItRemovesNothingAndSaysSoByItsExitCode)
{
    TestFolder folder;
    folder.WriteRaw("a.txt", "x");
    std::string output;
    EXPECT_EQ(2u, RunUninstaller(folder, "/plan \"" + (folder / "setup.log") + "\"", output));
    EXPECT_EQ("", output);
    folder.WriteRaw("setup.log", "not a log at all");
    EXPECT_EQ(2u, RunUninstaller(folder, "/S \"" + (folder / "setup.log") + "\"", output));
    EXPECT_TRUE(folder.Exists("a.txt"));
    EXPECT_TRUE(folder.Exists("setup.log"));
}

// The uninstaller removes what setup wrote below HKEY_LOCAL_MACHINE and in the program folder.
TEST(UninstallProgram, ManifestDeclaresAModernProgramThatRunsAsAdministrator)
{
    EXPECT_EQ(std::vector<std::string>{},
              manifest::Problems(manifest::Read(WinePath(UNINSTALL_EXE_PATH)), {"requireAdministrator", false}));
}

// The silent spellings people type all remove without a window (a window would
// keep the uninstaller waiting); a folder that holds the user's own file stays, and
// the exit code says so.
TEST(UninstallProgram, SilentSpellingsRemoveAndOwnFilesKeptHaveTheirExitCode)
{
    for (const char* option : {"/S", "/SILENT", "/VERYSILENT", "/quiet", "-s", "/q"}) {
        SCOPED_TRACE(option);
        TestFolder folder;
        CreateDirectoryA((folder / "App").c_str(), nullptr);
        folder.WriteRaw("App\\a.txt", "installed");
        folder.WriteRaw("App\\mine.ldb", "the user's own");
        const std::string log = folder / "setup.log";
        folder.WriteLines("setup.log", {"[COMMON]", "Application_Name=Tool", "[APPFILES]", folder / "App\\a.txt", log,
                                        "[APPDIR]", folder / "App"});
        std::string output;
        EXPECT_EQ(4u, RunUninstaller(folder, std::string(option) + " \"" + log + "\"", output)) << output;
        EXPECT_FALSE(folder.Exists("App\\a.txt"));
        EXPECT_FALSE(folder.Exists("setup.log"));
        EXPECT_TRUE(folder.Exists("App\\mine.ldb"));
    }
}

// /? prints the options and the exit codes; an option the uninstaller does not know
// is refused with the same text before anything is read or removed, and so is a
// second log.
TEST(UninstallProgram, UsageAndUnknownOptions)
{
    TestFolder folder;
    folder.WriteRaw("a.txt", "x");
    const std::string log = folder / "setup.log";
    folder.WriteLines("setup.log", {"[COMMON]", "Application_Name=Tool", "[APPFILES]", folder / "a.txt", log});
    const struct {
        std::string args;
        DWORD code;
        const char* problem;
    } cases[] = {
        {"/?", 0, ""},
        {"/S /? \"" + log + "\"", 0, ""},
        {"/bogus \"" + log + "\"", 1639, "Unknown option: /bogus"},
        {"/S --force \"" + log + "\"", 1639, "Unknown option: --force"},
        {"/S \"" + log + "\" \"" + log + "\"", 1639, "Only one log can be named: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string output;
        EXPECT_EQ(c.code, RunUninstaller(folder, c.args, output));
        EXPECT_EQ(0u, output.find(c.problem)) << output;
        for (const char* part : {"/S", "/plan", "/VERYSILENT", "\r\n32\t", "3010", "1639"})
            EXPECT_NE(std::string::npos, output.find(part)) << part;
        EXPECT_TRUE(folder.Exists("a.txt"));
        EXPECT_TRUE(folder.Exists("setup.log"));
    }
}

// A log with lines added outside its folder, carried out silently: what lies in the
// folder goes, a user's document and the machine's keys named in it stay.
TEST(UninstallProgram, AChangedLogRemovesOnlyWhatLiesInItsFolder)
{
    TestFolder folder;
    CreateDirectoryA((folder / "App").c_str(), nullptr);
    CreateDirectoryA((folder / "Documents").c_str(), nullptr);
    folder.WriteRaw("App\\tool.exe", "x");
    folder.WriteRaw("Documents\\thesis.doc", "the user's own");
    const char key[] = "Software\\KvUninstallProgramTest";
    HKEY created;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                                             nullptr));
    RegCloseKey(created);
    const std::string log = folder / "App\\setup.log";
    folder.WriteLines("App\\setup.log", {"[COMMON]", "Application_Name=Tool", "[APPFILES]", folder / "Documents\\thesis.doc",
                                         folder / "App\\tool.exe", log, "[APPFOLDERS]", folder / "Documents", "[APPDIR]",
                                         folder / "App", "[REGENTRY]", "HKCU," + std::string(key)});
    std::string output;
    EXPECT_EQ(3u, RunUninstaller(folder, "/S \"" + log + "\"", output)) << "entries were refused";
    EXPECT_FALSE(folder.Exists("App"));
    EXPECT_TRUE(folder.Exists("Documents\\thesis.doc"));
    HKEY opened;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened));
    RegCloseKey(opened);
    RegDeleteKeyA(HKEY_CURRENT_USER, key);
}

// A program still running from the product's folder keeps its files until the
// restart: a silent uninstall removes nothing and says so by its exit code.
TEST(UninstallProgram, SilentWithAProgramRunningFromTheFolderRemovesNothing)
{
    TestFolder folder;
    CreateDirectoryA((folder / "App").c_str(), nullptr);
    const std::string program = folder / "App\\Waiting.exe";
    ASSERT_TRUE(CopyFileA(WinePath(ROBOT_EXE_PATH).c_str(), program.c_str(), FALSE));
    const std::string log = folder / "App\\setup.log";
    folder.WriteLines("App\\setup.log", {"[COMMON]", "Application_Name=Tool", "[APPFILES]", program, log, "[APPDIR]",
                                         folder / "App"});
    RunningProgram running(program);
    ASSERT_TRUE(running.Started());
    std::string output;
    EXPECT_EQ(32u, RunUninstaller(folder, "/S \"" + log + "\"", output));
    EXPECT_TRUE(folder.Exists("App\\setup.log"));
    EXPECT_TRUE(folder.Exists("App\\Waiting.exe"));
    running.End();
    // Once it has ended, everything goes.
    EXPECT_EQ(0u, RunUninstaller(folder, "/S \"" + log + "\"", output));
    EXPECT_FALSE(folder.Exists("App"));
}

// The uninstaller with its window: the running program is named in a question that
// Cancel ends with nothing removed, and Retry, once the program has ended, goes on to
// the uninstaller's own question.
TEST(UninstallProgram, TheUserIsAskedToCloseRunningProgramsFirst)
{
    TestFolder folder;
    CreateDirectoryA((folder / "App").c_str(), nullptr);
    const std::string program = folder / "App\\Waiting.exe";
    ASSERT_TRUE(CopyFileA(WinePath(ROBOT_EXE_PATH).c_str(), program.c_str(), FALSE));
    const std::string log = folder / "App\\setup.log";
    folder.WriteLines("App\\setup.log", {"[COMMON]", "Application_Name=Tool", "[APPFILES]", program, log, "[APPDIR]",
                                         folder / "App"});
    RunningProgram running(program);
    ASSERT_TRUE(running.Started());

    for (const int answer : {IDCANCEL, IDRETRY}) {
        SCOPED_TRACE(answer == IDCANCEL ? "Cancel" : "Retry");
        std::string command = "\"" + WinePath(UNINSTALL_EXE_PATH) + "\" \"" + log + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
        robot::WindowQuery question = robot::ByClass("#32770");
        question.processId = info.dwProcessId;
        HWND box = robot::WaitForWindow(question, 20000);
        EXPECT_NE(nullptr, box);
        // The box exists before its texts are in: wait for them.
        std::string text;
        for (DWORD start = GetTickCount(); box && GetTickCount() - start < 20000; Sleep(50)) {
            text.clear();
            for (const robot::ControlInfo& control : robot::ListControls(box))
                text += control.text + "\n";
            if (IsWindowVisible(box) && text.find(program) != std::string::npos)
                break;
        }
        EXPECT_NE(std::string::npos, text.find("Please close these programs before Tool is removed:")) << text;
        EXPECT_NE(std::string::npos, text.find(program)) << text;
        if (answer == IDRETRY) {
            running.End();
            EXPECT_TRUE(robot::PressControl(box, IDRETRY));
            // The uninstaller's own question follows: No leaves everything.
            robot::WindowQuery dialog = robot::ByCaption("Remove Tool");
            dialog.processId = info.dwProcessId;
            HWND window = robot::WaitForWindow(dialog, 20000);
            EXPECT_NE(nullptr, window);
            EXPECT_TRUE(robot::PressControl(window, IDNO));
        } else {
            EXPECT_TRUE(robot::PressControl(box, IDCANCEL));
        }
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(info.hProcess, 20000) == WAIT_OBJECT_0)
            GetExitCodeProcess(info.hProcess, &code);
        else
            TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        EXPECT_EQ(1u, code);
        EXPECT_TRUE(folder.Exists("App\\setup.log"));
        EXPECT_TRUE(folder.Exists("App\\Waiting.exe"));
    }
}

}  // namespace
