// setup.exe end to end: its error reports read from the real message box, its exit
// codes, and the start state it traces for a debugger.
#include "Robot.h"
#include "Manifest.h"
#include "ProgramRunner.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

namespace {

const DWORD kTimeoutMs = 20000;

bool IsFailureExitCode(DWORD code) { return code == 0xFFFFFFFFu || code == 255; }

uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string Le(uint32_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text += static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
}

// A zip archive of one stored member, its CRC as given.
std::string StoredZip(const std::string& name, const std::string& data, uint32_t crc)
{
    const std::string common = Le(20, 2) + Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(0x21, 2) + Le(crc, 4) +
                               Le(static_cast<uint32_t>(data.size()), 4) + Le(static_cast<uint32_t>(data.size()), 4) +
                               Le(static_cast<uint32_t>(name.size()), 2) + Le(0, 2);
    const std::string local = "PK\x03\x04" + common + name + data;
    const std::string entry =
        "PK\x01\x02" + Le(20, 2) + common + Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) + Le(0, 4) + name;
    return local + entry + "PK\x05\x06" + Le(0, 2) + Le(0, 2) + Le(1, 2) + Le(1, 2) +
           Le(static_cast<uint32_t>(entry.size()), 4) + Le(static_cast<uint32_t>(local.size()), 4) + Le(0, 2);
}

// A program started by the test; ended by force if the test fails before it ends.
class Child {
public:
    Child(const std::string& commandLine, const std::string& folder, DWORD flags = 0)
    {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        std::string line = commandLine;
        started_ = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, flags, nullptr,
                                  folder.empty() ? nullptr : folder.c_str(), &startup, &info_) != FALSE;
    }
    ~Child()
    {
        if (!started_)
            return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info_.hProcess, 1);
            WaitForSingleObject(info_.hProcess, 5000);
        }
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    bool Started() const { return started_; }
    DWORD Id() const { return info_.dwProcessId; }
    // The exit code, or STILL_ACTIVE when it did not end in time.
    DWORD Wait(DWORD ms = kTimeoutMs)
    {
        if (WaitForSingleObject(info_.hProcess, ms) != WAIT_OBJECT_0)
            return STILL_ACTIVE;
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

// A folder holding a copy of setup.exe and whichever package files a case needs.
class SetupFolder {
public:
    SetupFolder()
    {
        CopyFileA(WinePath(SETUP_EXE_PATH).c_str(), (folder_ / "setup.exe").c_str(), FALSE);
        RemoveProductKeys();
    }
    // The minimal package installs: its keys go at both ends.
    ~SetupFolder() { RemoveProductKeys(); }
    static void RemoveProductKeys()
    {
        DeleteKeyTree("SOFTWARE\\Oltrane\\Instorra\\UserData\\Maker");
        DeleteKeyTree("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool");
    }
    static void DeleteKeyTree(const std::string& path) { SHDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str()); }
    TestFolder& Folder() { return folder_; }
    std::string CommandLine(const std::string& args = std::string())
    {
        return "\"" + (folder_ / "setup.exe") + "\"" + (args.empty() ? "" : " " + args);
    }
    // A product installing into the folder itself; its archive holds no member, so
    // the run installs nothing and setup ends by itself.
    void WriteMinimalPackage(std::vector<std::string> extraSetupIni = {})
    {
        std::vector<std::string> ini = {"[GENERAL_INFO]", "ProductName=Tool", "CompanyName=Maker",
                                        "ProductVersion=1", "[SETUP_INFO]",
                                        "DefaultInstallationPath=" + folder_.Path()};
        ini.insert(ini.end(), extraSetupIni.begin(), extraSetupIni.end());
        folder_.WriteLines("Setup.ini", ini);
        folder_.WriteLines("English.dat", {"[STRINGS]", "1=Setup"});
        folder_.WriteRaw("setup.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    }

private:
    TestFolder folder_;
};

robot::WindowQuery MessageBoxOf(DWORD pid)
{
    robot::WindowQuery query = robot::ByClass("#32770");
    query.processId = pid;
    return query;
}

struct ErrorCase {
    const char* name;
    bool setupIni;
    bool language;
    bool zip;
    const char* text;
};

TEST(SetupProgram, EachMissingFileGivesOneErrorBoxAndExitCodeMinusOne)
{
    const ErrorCase cases[] = {
        {"no Setup.ini", false, false, false, "Can not open file: \"Setup.ini\""},
        {"no language file", true, false, true, "Can not open file: \"English.dat\""},
        {"no setup.zip", true, true, false, "File not found: \"setup.zip\""},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetupFolder setup;
        setup.WriteMinimalPackage();
        if (!c.setupIni)
            DeleteFileA((setup.Folder() / "Setup.ini").c_str());
        if (!c.language)
            DeleteFileA((setup.Folder() / "English.dat").c_str());
        if (!c.zip)
            DeleteFileA((setup.Folder() / "setup.zip").c_str());

        Child child(setup.CommandLine(), setup.Folder().Path());
        ASSERT_TRUE(child.Started());
        HWND box = robot::WaitForWindow(MessageBoxOf(child.Id()), kTimeoutMs);
        ASSERT_NE(nullptr, box) << "no message box";
        EXPECT_EQ("Error", robot::GetText(box));
        std::string texts;
        bool found = false;
        for (const robot::ControlInfo& control : robot::ListControls(box)) {
            texts += control.text + "|";
            found = found || control.text == c.text;
        }
        EXPECT_TRUE(found) << texts;
        EXPECT_EQ(1u, robot::FindWindows(MessageBoxOf(child.Id())).size());
        robot::WindowQuery setupWindow = robot::ByClass("AESetup");
        setupWindow.processId = child.Id();
        EXPECT_TRUE(robot::FindWindows(setupWindow).empty());

        ASSERT_TRUE(robot::PressControl(box, IDOK));
        DWORD code = child.Wait();
        EXPECT_TRUE(IsFailureExitCode(code)) << code;
    }
}

// A package that would write into keys shared by every product, or whose target
// folder the records cannot name, stops before anything is shown or installed.
TEST(SetupProgram, PackageThatCannotBeInstalledStopsAndSaysWhy)
{
    const struct {
        const char* name;
        std::vector<std::string> ini;
        std::string text;
    } cases[] = {
        {"saved with LF alone, no company",
         {"[GENERAL_INFO]", "ProductName=Tool", "ProductVersion=1", "[SETUP_INFO]", "SetupType=1"},
         "A value setup needs is missing: \"Setup.ini [GENERAL_INFO] CompanyName\""},
        {"no version", {"[GENERAL_INFO]", "ProductName=Tool", "CompanyName=Maker", "[SETUP_INFO]"},
         "A value setup needs is missing: \"Setup.ini [GENERAL_INFO] ProductVersion\""},
        {"comma in the folder",
         {"[GENERAL_INFO]", "ProductName=Tool", "CompanyName=Maker", "ProductVersion=1", "[SETUP_INFO]",
          "SetupType=1", "DefaultInstallationPath=C:\\KvAcme, Inc\\Tool", "[APPLICATION_FOLDERS]", "%AppDir%"},
         "The target folder cannot hold a comma: \"C:\\KvAcme, Inc\\Tool\""},
        {"no folder", {"[GENERAL_INFO]", "ProductName=Tool", "CompanyName=Maker", "ProductVersion=1"},
         "The target folder is not a full path: \"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupFolder setup;
        setup.WriteMinimalPackage();
        std::string ini;
        for (const std::string& line : c.ini)
            ini += line + (c.name[0] == 's' ? "\n" : "\r\n");
        setup.Folder().WriteRaw("Setup.ini", ini);
        Child child(setup.CommandLine(), setup.Folder().Path());
        ASSERT_TRUE(child.Started());
        HWND box = robot::WaitForWindow(MessageBoxOf(child.Id()), kTimeoutMs);
        ASSERT_NE(nullptr, box) << "no message box";
        EXPECT_EQ("Error", robot::GetText(box));
        bool found = false;
        std::string texts;
        for (const robot::ControlInfo& control : robot::ListControls(box)) {
            texts += control.text + "|";
            found = found || control.text == c.text;
        }
        EXPECT_TRUE(found) << texts;
        ASSERT_TRUE(robot::PressControl(box, IDOK));
        EXPECT_TRUE(IsFailureExitCode(child.Wait()));
        EXPECT_FALSE(setup.Folder().Exists("setup.log"));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("C:\\KvAcme, Inc"));
        HKEY key;
        EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Oltrane\\Instorra\\UserData\\Maker", 0,
                                               KEY_READ, &key));
    }
}

// The caption and texts of a message box of the process, "|" after each; empty
// when none came. With a caption, only a box of that caption counts (the progress
// page is a dialog too).
std::string BoxTexts(DWORD pid, HWND& box, const char* caption = nullptr)
{
    robot::WindowQuery query = MessageBoxOf(pid);
    if (caption) {
        query.caption = caption;
        query.hasCaption = true;
    }
    box = robot::WaitForWindow(query, kTimeoutMs);
    std::string texts;
    if (box) {
        texts = robot::GetText(box) + "|";
        for (const robot::ControlInfo& control : robot::ListControls(box))
            texts += control.text + "|";
    }
    return texts;
}

// An archive that cannot be installed from is named, with what is wrong with it,
// before anything is shown or installed.
TEST(SetupProgram, ArchiveThatCannotBeReadIsNamedWithWhatIsWrong)
{
    const std::string sound = StoredZip("tool.txt", "hello", Crc32("hello"));
    const struct {
        const char* name;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"empty", "", "The installation archive is empty"},
        {"random", std::string(3000, '\x5a') + "no archive", "The installation archive is not a zip archive"},
        {"truncated", sound.substr(0, sound.size() - 30), "The installation archive is truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupFolder setup;
        setup.WriteMinimalPackage({"SetupType=1"});
        setup.Folder().WriteRaw("setup.zip", c.bytes);
        Child child(setup.CommandLine(), setup.Folder().Path());
        ASSERT_TRUE(child.Started());
        HWND box = nullptr;
        const std::string texts = BoxTexts(child.Id(), box);
        ASSERT_NE(nullptr, box) << "no message box";
        EXPECT_EQ(0u, texts.find("Error|")) << "the caption: " << texts;
        EXPECT_NE(std::string::npos, texts.find(std::string(c.text) + ": \"" + (setup.Folder() / "setup.zip") + "\""))
            << texts;
        EXPECT_EQ(std::string::npos, texts.find("disk is full")) << texts;
        ASSERT_TRUE(robot::PressControl(box, IDOK));
        EXPECT_EQ(2u, child.Wait());
        EXPECT_FALSE(setup.Folder().Exists("setup.log"));
    }
}

// setup /S installs without a page or a box, into the /D= folder (blanks and all),
// and its exit code and /LOG= file say how it went; a damaged member is named.
TEST(SetupProgram, SilentInstallationTellsByExitCodeAndLogFile)
{
    const struct {
        const char* name;
        uint32_t crc;
        DWORD code;
        bool installed;
    } cases[] = {
        {"sound", Crc32("hello"), 0, true},
        {"damaged member", 0x12345678u, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupFolder setup;
        setup.WriteMinimalPackage({"[DIALOGS]", "WelcomeDialog=Yes", "FinishDialog=Yes", "[APPLICATION_FILES]",
                                   "1,tool.txt,%AppDir%\\tool.txt"});
        setup.Folder().WriteRaw("setup.zip", StoredZip("tool.txt", "hello", c.crc));
        const std::string target = setup.Folder() / "My  Target";
        const std::string log = setup.Folder() / "run.log";
        Child child(setup.CommandLine("/S /LOG=\"" + log + "\" /D=" + target), setup.Folder().Path());
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(c.code, child.Wait());
        const std::string installed = target + "\\tool.txt";
        EXPECT_EQ(c.installed, GetFileAttributesA(installed.c_str()) != INVALID_FILE_ATTRIBUTES) << installed;
        const std::string report = ReadFileBytes(log);
        EXPECT_NE(std::string::npos, report.find("exit code " + std::to_string(c.code))) << report;
        if (!c.installed) {
            EXPECT_NE(std::string::npos, report.find("Damaged archive member:tool.txt")) << report;
            EXPECT_EQ("Damaged archive member:tool.txt\r\n", ReadFileBytes(target + "\\error.log"));
        }
        TestFolder::Remove(target);
    }
}

// Without /S the damaged member is told in a message box as setup ends.
TEST(SetupProgram, DamagedMemberIsToldInAMessageBoxAsSetupEnds)
{
    SetupFolder setup;
    setup.WriteMinimalPackage({"SetupType=1", "[APPLICATION_FILES]", "1,tool.txt,%AppDir%\\tool.txt"});
    setup.Folder().WriteRaw("setup.zip", StoredZip("tool.txt", "hello", 0x12345678u));
    Child child(setup.CommandLine(), setup.Folder().Path());
    ASSERT_TRUE(child.Started());
    HWND box = nullptr;
    const std::string texts = BoxTexts(child.Id(), box, "Error");
    ASSERT_NE(nullptr, box) << "no message box";
    EXPECT_EQ(0u, texts.find("Error|")) << texts;
    EXPECT_NE(std::string::npos, texts.find("damaged")) << texts;
    EXPECT_NE(std::string::npos, texts.find("\r\ntool.txt")) << texts;
    ASSERT_TRUE(robot::PressControl(box, IDOK));
    EXPECT_EQ(3u, child.Wait());
    EXPECT_FALSE(setup.Folder().Exists("tool.txt"));
    EXPECT_EQ("Damaged archive member:tool.txt\r\n", setup.Folder().Read("error.log"));
}

TEST(SetupProgram, UsageShowsOptionsAndExitCodes)
{
    SetupFolder setup;  // no package at all: the usage needs none
    Child child(setup.CommandLine("/?"), setup.Folder().Path());
    ASSERT_TRUE(child.Started());
    HWND box = nullptr;
    const std::string texts = BoxTexts(child.Id(), box);
    ASSERT_NE(nullptr, box);
    for (const char* part : {"/S", "/D=folder", "/LOG=file", "-i", "-d folder", "3010"})
        EXPECT_NE(std::string::npos, texts.find(part)) << part << " in " << texts;
    ASSERT_TRUE(robot::PressControl(box, IDOK));
    EXPECT_EQ(0u, child.Wait());

    // Silent: no box, the usage goes to the log file.
    const std::string log = setup.Folder() / "usage.log";
    Child silent(setup.CommandLine("/S /? /LOG=" + log), setup.Folder().Path());
    ASSERT_TRUE(silent.Started());
    EXPECT_EQ(0u, silent.Wait());
    EXPECT_NE(std::string::npos, ReadFileBytes(log).find("/D=folder"));
}

TEST(SetupProgram, RobotProgramReadsAndAnswersTheBox)
{
    SetupFolder setup;
    setup.WriteMinimalPackage();
    DeleteFileA((setup.Folder() / "setup.zip").c_str());
    Child child(setup.CommandLine(), setup.Folder().Path());
    ASSERT_TRUE(child.Started());
    const std::string selector = "--class #32770 --pid " + std::to_string(child.Id()) + " --timeout 20";

    std::string output;
    ASSERT_EQ(0u, RunRobot(setup.Folder(), "dump " + selector, output)) << output;
    EXPECT_NE(std::string::npos, output.find("caption=\"Error\"")) << output;
    EXPECT_NE(std::string::npos, output.find("text=" + robot::Quote("File not found: \"setup.zip\""))) << output;
    EXPECT_NE(std::string::npos, output.find("control id=1 ")) << output;

    EXPECT_EQ(3u, RunRobot(setup.Folder(), "press --id 4242 " + selector, output));
    EXPECT_EQ(0u, RunRobot(setup.Folder(), "press --id 1 " + selector, output)) << output;
    EXPECT_EQ(0u, RunRobot(setup.Folder(), "gone " + selector, output)) << output;
    EXPECT_TRUE(IsFailureExitCode(child.Wait()));

    EXPECT_EQ(2u, RunRobot(setup.Folder(), "wait --caption \"No such window here\" --timeout 0.3", output));
    EXPECT_EQ(1u, RunRobot(setup.Folder(), "press --caption x", output));
}

// Runs setup under the test as debugger and collects what it traces; the process
// ends by itself (no wizard yet) and its exit code comes back.
DWORD RunTraced(SetupFolder& setup, const std::string& args, std::string& trace)
{
    Child child(setup.CommandLine(args), setup.Folder().Path(), DEBUG_ONLY_THIS_PROCESS);
    if (!child.Started())
        return STILL_ACTIVE;
    DWORD start = GetTickCount();
    DWORD exitCode = STILL_ACTIVE;
    HANDLE process = nullptr;
    while (GetTickCount() - start < kTimeoutMs) {
        DEBUG_EVENT event;
        if (!WaitForDebugEvent(&event, 200))
            continue;
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            process = event.u.CreateProcessInfo.hProcess;
            if (event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            break;
        case OUTPUT_DEBUG_STRING_EVENT: {
            const OUTPUT_DEBUG_STRING_INFO& info = event.u.DebugString;
            std::string text(info.nDebugStringLength, '\0');
            SIZE_T got = 0;
            if (process && !info.fUnicode &&
                ReadProcessMemory(process, info.lpDebugStringData, &text[0], text.size(), &got)) {
                text.resize(got);
                trace += text.c_str();
            }
            break;
        }
        case EXCEPTION_DEBUG_EVENT:
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            exitCode = event.u.ExitProcess.dwExitCode;
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (exitCode != STILL_ACTIVE)
            break;
    }
    return exitCode;
}

TEST(SetupProgram, CommandLineReachesSourceDirAndImitation)
{
    const struct {
        const char* args;
        const char* sourceDir;  // null: the program's folder
        const char* imitation;
    } cases[] = {
        {"", nullptr, ""},
        {"-d C:\\CD -i", "C:\\CD", "Y"},
        {"-I -s", nullptr, "Y"},
        {"-d", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        SetupFolder setup;
        setup.WriteMinimalPackage();
        std::string trace;
        EXPECT_EQ(0u, RunTraced(setup, c.args, trace));
        std::string expected = std::string("setup: SourceDir=") +
                               (c.sourceDir ? c.sourceDir : setup.Folder().Path().c_str()) +
                               " Imitation=" + c.imitation + "\n";
        EXPECT_NE(std::string::npos, trace.find(expected)) << trace;
    }
}

TEST(SetupProgram, BeforeInstallProgramRunsAtStartAndIsWaitedFor)
{
    SetupFolder setup;
    setup.WriteMinimalPackage({"[RUNAPPS]", "RunBeforeInstall=true",
                               "BeforeInstall=cmd.exe,/c ping -n 2 127.0.0.1 >nul & echo ran> \"%SetupDir%\\before.txt\""});
    Child child(setup.CommandLine(), setup.Folder().Path());
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(0u, child.Wait());
    EXPECT_TRUE(setup.Folder().Exists("before.txt"));
}

// setup writes below HKEY_LOCAL_MACHINE and into the program folder, so it asks for an
// administrator; it keeps paths in MAX_PATH buffers, so it does not claim long paths.
TEST(SetupProgram, ManifestDeclaresAModernProgramThatRunsAsAdministrator)
{
    EXPECT_EQ(std::vector<std::string>{},
              manifest::Problems(manifest::Read(WinePath(SETUP_EXE_PATH)), {"requireAdministrator", false}));
}

}  // namespace
