// Installing and uninstalling leaves the machine as it was: a picture of every file,
// folder, key and value before, the package installed by setup.exe and removed by the
// command of its uninstall entry, a picture after, and no difference between them
// but the prefix's own churn. For Korvane's package, for two products that share
// files and a registered library, and for installations ended in the middle.
#include "Snapshot.h"
#include "WizardDriver.h"
#include "WizardSupport.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>

namespace {

const DWORD kTimeoutMs = 60000;

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size() && i < 60; ++i)
        text += lines[i] + "\n";
    if (lines.size() > 60)
        text += "... " + std::to_string(lines.size() - 60) + " more\n";
    return text;
}

std::string TempFolderPath()
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

// A started program: its exit code once it ends, and its process id.
struct Started {
    DWORD pid = 0;
    DWORD code = STILL_ACTIVE;
};

// A running process by its id, to wait for its end.
std::shared_ptr<void> OpenRunning(DWORD pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    return process ? std::shared_ptr<void>(process, CloseHandle) : nullptr;
}

Started RunProgram(std::string command, const std::string& folder, bool wait = true)
{
    Started started;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return started;
    started.pid = info.dwProcessId;
    if (wait && WaitForSingleObject(info.hProcess, kTimeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(info.hProcess, &started.code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return started;
}

// The uninstaller removes itself through a copy in the temporary folder that it makes
// as it ends and that ends after it; the round trip is complete once the uninstaller
// has ended (running, when the test did not wait for it) and that copy is gone too.
bool WaitForUninstallerCopy(DWORD uninstallerPid, const std::shared_ptr<void>& running = nullptr)
{
    if (running && WaitForSingleObject(running.get(), kTimeoutMs) != WAIT_OBJECT_0)
        return false;
    const std::string copy = TempFolderPath() + "un" + std::to_string(uninstallerPid) + "_0.exe";
    return WaitUntil([&] { return !Exists(copy); }, kTimeoutMs);
}

// Runs the command of the product's uninstall entry, silent, from the program's
// folder as the reinstall question does; returns its exit code.
DWORD UninstallThroughTheEntry(const std::string& product, const std::string& appDir)
{
    const std::string entry = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
    const std::string command = RegistryText(HKEY_LOCAL_MACHINE, entry, "UninstallString");
    EXPECT_EQ("\"" + appDir + "\\uninstall.exe\"", command);
    const Started uninstaller = RunProgram(command + " /S", appDir);
    EXPECT_TRUE(WaitForUninstallerCopy(uninstaller.pid));
    EXPECT_TRUE(WaitUntil([&] { return !Exists(appDir); }, kTimeoutMs)) << appDir << " stays";
    return uninstaller.code;
}

class RoundTrip : public ::testing::Test {
protected:
    // The picture before, once the prefix is as any machine that ran a program is: the
    // desktop's display keys written (the first window of a session writes them), the
    // shell folders made and the SharedDLLs key there. The installer's own keys are
    // not: the last product's uninstall removes them.
    void TakeBefore()
    {
        DestroyWindow(CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
        HKEY created;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) == ERROR_SUCCESS)
            RegCloseKey(created);
        for (const char* key : {"SOFTWARE\\Oltrane\\Instorra\\UserData", "SOFTWARE\\Oltrane\\Instorra",
                                "SOFTWARE\\Oltrane"})
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
        for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY,
                          CSIDL_STARTUP, CSIDL_COMMON_STARTUP, CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU,
                          CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILES_COMMON, CSIDL_APPDATA}) {
            char path[MAX_PATH];
            SHGetSpecialFolderPathA(nullptr, path, csidl, TRUE);
        }
        before_ = snapshot::Take(snapshot::PrefixScope());
    }
    // The test's own folders (the packages it runs setup from) are not the machine's.
    void Ignore(const std::string& folder)
    {
        ownFolders_.push_back("folder " + folder);
        ownFolders_.push_back("file " + folder + "\\");
    }
    // What changed since the picture before, the test's own packages left out.
    std::vector<std::string> DifferenceNow() const
    {
        std::vector<snapshot::Churn> churn = snapshot::kWineChurn;
        for (const std::string& own : ownFolders_)
            churn.push_back({own.c_str(), "the test's own package"});
        return snapshot::Difference(before_, snapshot::Take(snapshot::PrefixScope()), churn);
    }
    void ExpectAsBefore()
    {
        const std::vector<std::string> difference = DifferenceNow();
        EXPECT_TRUE(difference.empty()) << JoinLines(difference);
    }

    snapshot::Picture before_;
    std::vector<std::string> ownFolders_;
};

// Korvane's own package, its paths and keys; removed at both ends should a run fail.
struct KorvaneTraces {
    KorvaneTraces()
        : appDir(ShellFolder(CSIDL_PROGRAM_FILES) + "\\Korvane"),
          group(ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Korvane"),
          folder(appDir),
          programs(group)
    {
    }
    std::string appDir;
    std::string group;
    OwnedFolder folder;
    OwnedFolder programs;
    OwnedKey extension{HKEY_CLASSES_ROOT, ".ldb"};
    OwnedKey type{HKEY_CLASSES_ROOT, "Korvane.LinkFile"};
    OwnedKey product{HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane"};
    OwnedKey userData{HKEY_LOCAL_MACHINE, "SOFTWARE\\Oltrane\\Instorra\\UserData\\Korvane Software"};
    OwnedKey uninstall{HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvane"};
};

// What deployment tools do: setup /S /D= into a folder with blanks in it, and the
// entry's QuietUninstallString. A file of the user's own in the program folder stays
// with the folders that hold it, the exit code says so, and nothing else stays.
TEST_F(RoundTrip, SilentInstallIntoAChosenFolderAndQuietUninstallKeepOnlyTheUsersFile)
{
    KorvaneTraces traces;
    const std::string top = "C:\\Kv Round  Trip", appDir = top + "\\Korvane";
    OwnedFolder owned(top);
    WizardRun run;
    run.UseRealPackage();
    Ignore(run.Folder().Path());
    TakeBefore();
    ASSERT_TRUE(run.Start("/S /D=" + appDir));
    ASSERT_EQ(0u, run.Wait(kTimeoutMs));
    ASSERT_TRUE(Exists(appDir + "\\Korvane.exe"));
    ASSERT_TRUE(Exists(traces.group + "\\Korvane.lnk")) << "the common Start menu";
    const std::string mine = appDir + "\\Links\\mine.ldb";
    {
        HANDLE file = CreateFileA(mine.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        CloseHandle(file);
    }
    const std::string entry = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvane";
    const std::string quiet = RegistryText(HKEY_LOCAL_MACHINE, entry, "QuietUninstallString");
    ASSERT_EQ("\"" + appDir + "\\uninstall.exe\" /S", quiet);
    const Started uninstaller = RunProgram(quiet, appDir);
    EXPECT_TRUE(WaitForUninstallerCopy(uninstaller.pid));
    EXPECT_EQ(4u, uninstaller.code) << "the user's own files were kept";
    EXPECT_TRUE(Exists(mine));
    EXPECT_FALSE(Exists(appDir + "\\uninstall.exe"));
    // Only the user's file and the folders that hold it are left.
    ASSERT_TRUE(DeleteFileA(mine.c_str()));
    for (const std::string& folder : {appDir + "\\Links", appDir, top})
        EXPECT_TRUE(RemoveDirectoryA(folder.c_str())) << folder << " held more";
    ExpectAsBefore();
}

TEST_F(RoundTrip, KorvanePackageInstallsAndUninstallsWithNothingLeftBehind)
{
    KorvaneTraces traces;
    WizardRun run;
    run.UseRealPackage();
    run.SetIniLine("SetupType", "1");
    Ignore(run.Folder().Path());
    TakeBefore();
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(0u, run.Wait(kTimeoutMs));
    ASSERT_TRUE(Exists(traces.appDir + "\\Korvane.exe"));
    ASSERT_TRUE(Exists(traces.appDir + "\\uninstall.exe"));
    ASSERT_TRUE(Exists(traces.group + "\\Korvane.lnk"));
    EXPECT_EQ(0u, UninstallThroughTheEntry("Korvane", traces.appDir));
    ExpectAsBefore();
}

// Korvane installed unattended, then again over itself: the second log keeps what the
// first made, and one uninstall removes everything.
TEST_F(RoundTrip, KorvaneInstalledTwiceIsRemovedWithNothingLeftBehind)
{
    KorvaneTraces traces;
    WizardRun first, second;
    for (WizardRun* run : {&first, &second}) {
        run->UseRealPackage();
        run->SetIniLine("SetupType", "1");
        Ignore(run->Folder().Path());
    }
    TakeBefore();
    for (WizardRun* run : {&first, &second}) {
        ASSERT_TRUE(run->Start());
        ASSERT_EQ(0u, run->Wait(kTimeoutMs));
    }
    ASSERT_TRUE(Exists(traces.appDir + "\\Korvane.exe"));
    EXPECT_EQ(0u, UninstallThroughTheEntry("Korvane", traces.appDir));
    ExpectAsBefore();
}

// Setup started again over an installed Korvane and the reinstall question answered
// No: the second run goes over the first into the same folder, and one uninstall
// removes what both made.
TEST_F(RoundTrip, ReinstallQuestionsNoInstallsOverKorvaneAndOneUninstallRemovesBoth)
{
    KorvaneTraces traces;
    WizardRun first, again;
    first.UseRealPackage();
    first.SetIniLine("SetupType", "1");
    again.UseRealPackage();
    for (const char* page : {"SplashWindow", "SetupWindow", "LanguageDialog", "WelcomeDialog", "LicenseDialog",
                             "ReadmeDialog", "UserInfoDialog", "TargetDirectoryDialog", "ProgramGroupDialog"})
        again.SetIniLine(page, "No");
    again.SetIniLine("Show_RunApplication_Checked", "No");
    Ignore(first.Folder().Path());
    Ignore(again.Folder().Path());
    TakeBefore();
    ASSERT_TRUE(first.Start());
    ASSERT_EQ(0u, first.Wait(kTimeoutMs));

    ASSERT_TRUE(again.Start());
    HWND question = again.WaitDialog("Korvane Setup", kTimeoutMs);
    ASSERT_NE(nullptr, question);
    ASSERT_TRUE(robot::PressControl(question, IDC_REINSTALL_NO));
    HWND start = again.WaitDialog("Start Copying Files", kTimeoutMs);
    ASSERT_NE(nullptr, start);
    ASSERT_TRUE(robot::PressControl(start, IDC_NEXT));
    HWND finish = again.WaitDialog("Setup Complete", kTimeoutMs);
    ASSERT_NE(nullptr, finish);
    ASSERT_TRUE(robot::PressControl(finish, IDC_FINISH));
    ASSERT_EQ(0u, again.Wait(kTimeoutMs));
    EXPECT_EQ(0u, UninstallThroughTheEntry("Korvane", traces.appDir));
    ExpectAsBefore();
}

// An uninstall ended the hard way at several points (among the keys, among the files,
// just after the log went, between the UserData key's levels, between the UserData key
// and the uninstall entry) is finished by running the command of the uninstall entry
// again.
TEST_F(RoundTrip, AnUninstallEndedPartWayIsFinishedFromTheEntry)
{
    for (const char* endAfter : {"3", "10", "17", "18", "19", "20"}) {
        SCOPED_TRACE(std::string("ended after step ") + endAfter);
        KorvaneTraces traces;
        WizardRun run;
        run.UseRealPackage();
        run.SetIniLine("SetupType", "1");
        ownFolders_.clear();
        Ignore(run.Folder().Path());
        TakeBefore();
        ASSERT_TRUE(run.Start());
        ASSERT_EQ(0u, run.Wait(kTimeoutMs));
        const std::string command = RegistryText(
            HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvane", "UninstallString");
        SetEnvironmentVariableA("KV_UNINSTALL_END_AFTER", endAfter);
        const Started ended = RunProgram(command + " /S", traces.appDir);
        SetEnvironmentVariableA("KV_UNINSTALL_END_AFTER", nullptr);
        EXPECT_EQ(99u, ended.code);
        ASSERT_TRUE(Exists(traces.appDir + "\\uninstall.exe"));
        EXPECT_EQ(0u, UninstallThroughTheEntry("Korvane", traces.appDir));
        ExpectAsBefore();
    }
}

// A log with lines added: the uninstaller removes Korvane's files, its program group
// and setup's own keys, and keeps (and reports) the rest, its other keys among them;
// the machine's keys and a user's document it names stay untouched.
TEST_F(RoundTrip, AChangedLogTouchesNothingOutsideTheInstallation)
{
    KorvaneTraces traces;
    const std::string document = ShellFolder(CSIDL_COMMON_DOCUMENTS) + "\\KvRoundTrip thesis.doc";
    {
        HANDLE file = CreateFileA(document.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, "the user's own", 14, &written, nullptr);
        CloseHandle(file);
    }
    const std::shared_ptr<void> removeDocument(nullptr, [&document](void*) { DeleteFileA(document.c_str()); });
    // A folder of the group's name in the user's own Start menu: the per-machine
    // installation never made it, so a changed log is not followed there.
    const OwnedFolder userGroup(ShellFolder(CSIDL_PROGRAMS) + "\\Korvane");
    const std::string userShortcut = userGroup.Path() + "\\Mine.lnk";
    ASSERT_TRUE(CreateDirectoryA(userGroup.Path().c_str(), nullptr));
    {
        HANDLE file = CreateFileA(userShortcut.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        CloseHandle(file);
    }
    OwnedKey victim(HKEY_CURRENT_USER, "Software\\KvRoundVictim");
    HKEY created;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KvRoundVictim", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &created, nullptr));
    RegCloseKey(created);
    WizardRun run;
    run.UseRealPackage();
    run.SetIniLine("SetupType", "1");
    Ignore(run.Folder().Path());
    TakeBefore();
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(0u, run.Wait(kTimeoutMs));

    const std::string logPath = traces.appDir + "\\setup.log";
    std::string log = ReadFileBytes(logPath);
    const std::pair<const char*, std::string> added[] = {
        {"[APPFILES]\r\n", document},
        {"[APPFILES]\r\n", userShortcut},
        {"[REGENTRY]\r\n", "HKCU,Software\\KvRoundVictim"},
        {"[REGENTRY]\r\n", "HKLM,SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"},
        {"[REGENTRY]\r\n", "HKCR,txtfile\\shell\\open\\command"},
        {"[RUNAPPS]\r\n", "BeforeUninstall=C:\\windows\\system32\\cmd.exe,/c del /q \"" + document + "\""},
    };
    for (const auto& line : added)
        log.insert(log.find(line.first) + std::strlen(line.first), line.second + "\r\n");
    {
        HANDLE file = CreateFileA(logPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, log.data(), static_cast<DWORD>(log.size()), &written, nullptr);
        CloseHandle(file);
    }
    // The UserData key names the program group where setup made it.
    std::string groups(MAX_PATH * 2, '\0');
    DWORD size = static_cast<DWORD>(groups.size()), type = 0;
    EXPECT_EQ(ERROR_SUCCESS, SHGetValueA(HKEY_LOCAL_MACHINE,
                                         "SOFTWARE\\Oltrane\\Instorra\\UserData\\Korvane Software\\Korvane\\1.0",
                                         "AppShortcutPaths", &type, &groups[0], &size));
    EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), type);
    EXPECT_EQ(traces.group + std::string(2, '\0'), groups.substr(0, size));
    EXPECT_NE(0u, UninstallThroughTheEntry("Korvane", traces.appDir)) << "entries were refused";
    EXPECT_FALSE(Exists(traces.group));
    EXPECT_TRUE(Exists(userShortcut)) << "not in the group the installation made";
    EXPECT_EQ("the user's own", ReadFileBytes(document));
    for (const auto& key : {std::make_pair(HKEY_CURRENT_USER, "Software\\KvRoundVictim"),
                            {HKEY_CLASSES_ROOT, "txtfile\\shell\\open\\command"},
                            {HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"}}) {
        HKEY opened;
        EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(key.first, key.second, 0, KEY_READ, &opened)) << key.second;
        RegCloseKey(opened);
    }
    // What stays is Korvane's own keys outside setup's, kept because the log changed (on
    // 64-bit Windows also as the 64-bit view shows them, below Wow6432Node).
    std::vector<std::string> unexpected;
    for (const std::string& line : DifferenceNow()) {
        std::string upper = line;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        bool kept = false;
        for (const char* part : {"\\SOFTWARE\\KORVANE", "\\SOFTWARE\\WOW6432NODE\\KORVANE", "\\.LDB", "\\KORVANE.LINKFILE"})
            kept = kept || upper.find(part) != std::string::npos;
        if (!kept || line.compare(0, 2, "+ ") != 0)
            unexpected.push_back(line);
    }
    EXPECT_TRUE(unexpected.empty()) << JoinLines(unexpected);
}

// Setup started again over an installed Korvane: the reinstall question's Yes starts
// the installed uninstaller, whose window asks and then removes everything.
TEST_F(RoundTrip, ReinstallQuestionsYesRemovesTheInstalledKorvane)
{
    KorvaneTraces traces;
    WizardRun installing;
    installing.UseRealPackage();
    installing.SetIniLine("SetupType", "1");
    WizardRun again;
    again.UseRealPackage();
    Ignore(installing.Folder().Path());
    Ignore(again.Folder().Path());
    TakeBefore();
    ASSERT_TRUE(installing.Start());
    ASSERT_EQ(0u, installing.Wait(kTimeoutMs));

    ASSERT_TRUE(again.Start());
    HWND question = again.WaitDialog("Korvane Setup", kTimeoutMs);
    ASSERT_NE(nullptr, question);
    ASSERT_TRUE(robot::PressControl(question, IDC_REINSTALL_YES));
    EXPECT_EQ(0u, again.Wait(kTimeoutMs)) << "setup ends once the uninstaller started";

    HWND window = robot::WaitForWindow(robot::ByCaption("Remove Korvane"), kTimeoutMs);
    ASSERT_NE(nullptr, window);
    DWORD uninstallerPid = 0;
    GetWindowThreadProcessId(window, &uninstallerPid);
    const std::shared_ptr<void> uninstaller = OpenRunning(uninstallerPid);
    ASSERT_NE(nullptr, uninstaller);
    EXPECT_EQ("Do you want to remove Korvane and all of its parts from your computer?", TextOf(window, IDC_STATIC1));
    ASSERT_TRUE(robot::PressControl(window, IDYES));
    ASSERT_TRUE(WaitUntil([&] { return IsShown(window, IDOK); }, kTimeoutMs));
    EXPECT_EQ("Korvane has been removed from your computer.", TextOf(window, IDC_STATIC1));
    ASSERT_TRUE(robot::PressControl(window, IDOK));
    EXPECT_TRUE(WaitForUninstallerCopy(uninstallerPid, uninstaller));
    EXPECT_TRUE(WaitUntil([&] { return !Exists(traces.appDir); }, kTimeoutMs));
    ExpectAsBefore();
}

// Two products that share a registered library and a system file, each with all ten
// sections and a program run before it is uninstalled.
// An INI file and a key that were there before both products: each adds its own entry.
const char kExistingIni[] = "C:\\KvRoundIni\\shared.ini";
const char kExistingKey[] = "Software\\KvRoundExisting";
const char kExistingIniText[] = "[Existing]\r\nKeep=1\r\n";

void WriteBytes(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

class SharedProducts : public RoundTrip {
protected:
    struct Product {
        std::string name;
        std::unique_ptr<WizardRun> run;
        std::string appDir;
    };

    Product Package(const std::string& letter)
    {
        Product product{"KvRound" + letter, std::make_unique<WizardRun>(), "C:\\KvRound\\" + letter};
        TestFolder& folder = product.run->Folder();
        const std::string fixtures = WinePath(ROUNDTRIP_DIR);
        for (const char* name : {"setup.zip"})
            CopyFileA((fixtures + "\\" + name).c_str(), (folder / name).c_str(), FALSE);
        // setup registers libraries with the Regsvr32.exe beside it.
        char system[MAX_PATH];
        GetSystemDirectoryA(system, MAX_PATH);
        CopyFileA((std::string(system) + "\\regsvr32.exe").c_str(), (folder / "Regsvr32.exe").c_str(), FALSE);
        const std::string x = product.name;
        folder.WriteLines("Setup.ini", {
            "[GENERAL_INFO]", "ProductName=" + x, "CompanyName=KvRoundCo", "ProductVersion=1.0",
            "[SETUP_INFO]", "EnableUninstaller=Yes", "AddRemoveProgramsDescription=Round " + letter, "SetupType=1",
            "DefaultInstallationPath=" + product.appDir, "DefaultShortcutFolderName=KvRound " + letter,
            "[RUNAPPS]", "RunBeforeUninstall=Yes", "BeforeUninstall=%AppDir%\\cleaner.exe,\"%AppDir%\\marker.txt\",,0",
            "[APPLICATION_FOLDERS]", "%AppDir%\\Data",
            "[APPLICATION_FILES]", "1,uninstall.exe,%AppDir%\\uninstall.exe", "2,cleaner.exe,%AppDir%\\cleaner.exe",
            "3,marker.txt,%AppDir%\\marker.txt,8", "4,tool.ini,%AppDir%\\tool.ini",
            "[SHARED_FOLDERS]", "C:\\KvRoundShared\\Maker",
            "[SHARED_FILES]", "5,registered.dll,C:\\KvRoundShared\\Maker\\registered.dll,6",
            "[SYSTEM_FOLDERS]", "C:\\KvRoundSystem",
            "[SYSTEM_FILES]", "6,system.dll," + systemFile_ + ",4",
            "[REGISTRY_ENTRIES]", "key,HKLM,SOFTWARE\\" + x, "value,HKLM,SOFTWARE\\" + x + ",Path,S,%AppDir%",
            "key,HKCU,Software\\" + x, "key,HKCU,Software\\" + x + "\\Settings",
            "value,HKCU,Software\\" + x + "\\Settings,Count,D,10",
            "value,HKCU," + std::string(kExistingKey) + ",Round " + letter + ",S,%AppDir%",
            "[FILE_TYPES]", ".kvr" + letter + "," + x + ".Document,Round document,\"%AppDir%\\cleaner.exe\" \"%1\","
                            "%AppDir%\\cleaner.exe,0",
            "[SHORTCUTS]", "s,%AppSCFolder%\\Round " + letter + ",%AppDir%\\cleaner.exe",
            "i,%AppSCFolder%\\Round site,http://www.example.com/",
            "[INI_FILES]", "%AppDir%\\tool.ini,Options,Path,%AppDir%",
            std::string(kExistingIni) + ",Round,Product" + letter + ",%AppDir%"});
        folder.WriteLines("English.dat", {"[UNINSTALL_DIALOG]", "Title=Remove %ProductName%",
                                          "Text1=Remove %ProductName%?", "Text3=%ProductName% is gone.", "OK=Close"});
        Ignore(folder.Path());
        return product;
    }

    void Install(Product& product)
    {
        ASSERT_TRUE(product.run->Start());
        ASSERT_EQ(0u, product.run->Wait(kTimeoutMs)) << product.name;
        ASSERT_TRUE(Exists(product.appDir + "\\marker.txt"));
    }

    // The INI file and the key that were there before both products, each of which
    // adds an entry of its own to them.
    void MakeExistingIniAndKey()
    {
        iniFolder_ = std::make_unique<OwnedFolder>("C:\\KvRoundIni");
        existingKey_ = std::make_unique<OwnedKey>(HKEY_CURRENT_USER, kExistingKey);
        ASSERT_TRUE(CreateDirectoryA(iniFolder_->Path().c_str(), nullptr));
        WriteBytes(kExistingIni, kExistingIniText);
        ASSERT_EQ(ERROR_SUCCESS, SHSetValueA(HKEY_CURRENT_USER, kExistingKey, "Keep", REG_SZ, "1", 2));
        // The INI file is rewritten, so its time changes: its bytes are compared instead.
        Ignore(iniFolder_->Path());
    }

    std::string systemFile_ = "C:\\KvRoundSystem\\system.dll";
    std::unique_ptr<OwnedFolder> iniFolder_;
    std::unique_ptr<OwnedKey> existingKey_;

    static long SharedCount(const std::string& path)
    {
        DWORD count = 0, size = sizeof count;
        if (SHGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", path.c_str(),
                        nullptr, &count, &size) != ERROR_SUCCESS)
            return -1;
        return static_cast<long>(count);
    }
};

const char kSharedLibrary[] = "C:\\KvRoundShared\\Maker\\registered.dll";
const char kRegistration[] = "Software\\KvRoundTrip\\Registered\\registered.dll";

TEST_F(SharedProducts, TheSharedLibraryStaysWithItsLastUserAndGoesWithIt)
{
    OwnedFolder shared("C:\\KvRoundShared"), system("C:\\KvRoundSystem"), apps("C:\\KvRound");
    OwnedKey company(HKEY_LOCAL_MACHINE, "SOFTWARE\\Oltrane\\Instorra\\UserData\\KvRoundCo");
    OwnedKey registration(HKEY_CURRENT_USER, "Software\\KvRoundTrip");
    Product a = Package("A"), b = Package("B");
    OwnedKey aKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\KvRoundA"), bKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\KvRoundB");
    OwnedKey aUser(HKEY_CURRENT_USER, "Software\\KvRoundA"), bUser(HKEY_CURRENT_USER, "Software\\KvRoundB");
    OwnedKey aType(HKEY_CLASSES_ROOT, ".kvrA"), bType(HKEY_CLASSES_ROOT, ".kvrB");
    OwnedKey aClass(HKEY_CLASSES_ROOT, "KvRoundA.Document"), bClass(HKEY_CLASSES_ROOT, "KvRoundB.Document");
    OwnedFolder aGroup(ShellFolder(CSIDL_PROGRAMS) + "\\KvRound A"), bGroup(ShellFolder(CSIDL_PROGRAMS) + "\\KvRound B");
    MakeExistingIniAndKey();
    TakeBefore();

    Install(a);
    Install(b);
    EXPECT_EQ(2, SharedCount(kSharedLibrary));
    EXPECT_EQ(2, SharedCount("C:\\KvRoundSystem\\system.dll"));
    EXPECT_EQ(kSharedLibrary, RegistryText(HKEY_CURRENT_USER, kRegistration, nullptr)) << "registered";
    EXPECT_EQ(a.appDir, RegistryText(HKEY_CURRENT_USER, kExistingKey, "Round A"));
    char written[MAX_PATH] = {};
    GetPrivateProfileStringA("Round", "ProductB", "", written, sizeof written, kExistingIni);
    EXPECT_EQ(b.appDir, std::string(written));

    // The later product goes first: the shared library stays, registered, for A.
    UninstallThroughTheEntry(b.name, b.appDir);
    EXPECT_TRUE(Exists(kSharedLibrary));
    EXPECT_EQ(1, SharedCount(kSharedLibrary));
    EXPECT_EQ(kSharedLibrary, RegistryText(HKEY_CURRENT_USER, kRegistration, nullptr)) << "still registered";
    EXPECT_TRUE(Exists(a.appDir + "\\cleaner.exe"));
    EXPECT_EQ("<missing>", RegistryText(HKEY_CLASSES_ROOT, ".kvrB", nullptr));

    // The first product through the uninstaller's window: the question, then the notice.
    const std::string command =
        RegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KvRoundA",
                     "UninstallString");
    const Started uninstaller = RunProgram(command, a.appDir, false);
    const std::shared_ptr<void> running = OpenRunning(uninstaller.pid);
    ASSERT_NE(nullptr, running);
    robot::WindowQuery dialog = robot::ByCaption("Remove KvRoundA");
    dialog.processId = uninstaller.pid;
    HWND window = robot::WaitForWindow(dialog, kPageTimeoutMs);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ("Remove KvRoundA?", TextOf(window, IDC_STATIC1));
    ASSERT_TRUE(robot::PressControl(window, IDYES));
    ASSERT_TRUE(WaitUntil([&] { return IsShown(window, IDOK); }, kTimeoutMs));
    EXPECT_EQ("KvRoundA is gone.", TextOf(window, IDC_STATIC1));
    EXPECT_EQ("Close", TextOf(window, IDOK));
    ASSERT_TRUE(robot::PressControl(window, IDOK));
    EXPECT_TRUE(WaitForUninstallerCopy(uninstaller.pid, running));
    EXPECT_TRUE(WaitUntil([&] { return !Exists(a.appDir); }, kTimeoutMs));
    EXPECT_FALSE(Exists(kSharedLibrary));
    EXPECT_EQ("<missing>", RegistryText(HKEY_CURRENT_USER, kRegistration, nullptr)) << "unregistered";
    EXPECT_EQ(kExistingIniText, ReadFileBytes(kExistingIni)) << "only what the products added is gone";
    ExpectAsBefore();
}

// The product that made the shared folder removed first: the last product, which
// never logged the folder, takes it with the shared file it releases; their counted
// file in the system folder goes with its last count.
TEST_F(SharedProducts, TheFirstProductRemovedFirstLeavesNothingEither)
{
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    systemFile_ = std::string(system) + "\\kvround-system.dll";
    const std::shared_ptr<void> removeSystemFile(nullptr, [this](void*) { DeleteFileA(systemFile_.c_str()); });
    OwnedFolder shared("C:\\KvRoundShared"), systemFolder("C:\\KvRoundSystem"), apps("C:\\KvRound");
    OwnedKey company(HKEY_LOCAL_MACHINE, "SOFTWARE\\Oltrane\\Instorra\\UserData\\KvRoundCo");
    OwnedKey registration(HKEY_CURRENT_USER, "Software\\KvRoundTrip");
    Product a = Package("A"), b = Package("B");
    OwnedKey aKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\KvRoundA"), bKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\KvRoundB");
    OwnedKey aUser(HKEY_CURRENT_USER, "Software\\KvRoundA"), bUser(HKEY_CURRENT_USER, "Software\\KvRoundB");
    OwnedKey aType(HKEY_CLASSES_ROOT, ".kvrA"), bType(HKEY_CLASSES_ROOT, ".kvrB");
    OwnedKey aClass(HKEY_CLASSES_ROOT, "KvRoundA.Document"), bClass(HKEY_CLASSES_ROOT, "KvRoundB.Document");
    OwnedFolder aGroup(ShellFolder(CSIDL_PROGRAMS) + "\\KvRound A"), bGroup(ShellFolder(CSIDL_PROGRAMS) + "\\KvRound B");
    MakeExistingIniAndKey();
    TakeBefore();

    Install(a);
    Install(b);
    EXPECT_EQ(2, SharedCount(systemFile_));
    // C:\KvRound, which A made, still holds B: it stays, and goes with B.
    UninstallThroughTheEntry(a.name, a.appDir);
    EXPECT_TRUE(Exists(kSharedLibrary));
    EXPECT_TRUE(Exists(systemFile_));
    EXPECT_EQ(1, SharedCount(systemFile_));
    EXPECT_EQ(0u, UninstallThroughTheEntry(b.name, b.appDir));
    EXPECT_FALSE(Exists(systemFile_));
    EXPECT_FALSE(Exists("C:\\KvRoundShared"));
    EXPECT_EQ(kExistingIniText, ReadFileBytes(kExistingIni)) << "the section A made goes with B's key";
    ExpectAsBefore();
}

// An installation ended at some moment, then removed with the uninstaller it got as
// its first file: nothing stays.
class Interrupted : public RoundTrip {
protected:
    void SetUp() override
    {
        run_.UseRealPackage();
        for (const char* page : {"SplashWindow", "SetupWindow", "LanguageDialog", "WelcomeDialog", "LicenseDialog",
                                 "ReadmeDialog", "UserInfoDialog", "TargetDirectoryDialog", "ProgramGroupDialog"})
            run_.SetIniLine(page, "No");
        Ignore(run_.Folder().Path());
        TakeBefore();
        ASSERT_TRUE(run_.Start());
        ASSERT_NE(nullptr, start_ = run_.WaitDialog("Start Copying Files", kTimeoutMs));
    }
    // Goes on to the progress page and waits until Korvane.exe, the second file, is
    // being written: the uninstaller, the first, is whole by then.
    HWND Installing()
    {
        HWND progress = nullptr;
        EXPECT_TRUE(robot::PressControl(start_, IDC_NEXT));
        EXPECT_NE(nullptr, progress = run_.WaitDialog("Installing Korvane"));
        EXPECT_TRUE(WaitUntil([&] { return Exists(traces_.appDir + "\\Korvane.exe"); }, kTimeoutMs));
        return progress;
    }
    // Removes what the log names with the uninstaller in the program folder.
    void Uninstall()
    {
        ASSERT_TRUE(Exists(traces_.appDir + "\\uninstall.exe"));
        const Started uninstaller = RunProgram("\"" + traces_.appDir + "\\uninstall.exe\" /S", traces_.appDir);
        EXPECT_TRUE(WaitForUninstallerCopy(uninstaller.pid));
        EXPECT_TRUE(WaitUntil([&] { return !Exists(traces_.appDir); }, kTimeoutMs));
    }

    KorvaneTraces traces_;
    WizardRun run_;
    HWND start_ = nullptr;
};

TEST_F(Interrupted, KilledBeforeTheFirstRecordLeavesNothing)
{
    run_.Kill();
    EXPECT_FALSE(Exists(traces_.appDir));
    ExpectAsBefore();
}

TEST_F(Interrupted, KilledInTheMiddleIsRemovedCompletely)
{
    ASSERT_NE(nullptr, Installing());
    run_.Kill();
    Uninstall();
    ExpectAsBefore();
}

TEST_F(Interrupted, KilledAfterTheLastRecordIsRemovedCompletely)
{
    ASSERT_TRUE(robot::PressControl(start_, IDC_NEXT));
    ASSERT_NE(nullptr, run_.WaitDialog("Setup Complete", kTimeoutMs));
    run_.Kill();
    Uninstall();
    ExpectAsBefore();
}

TEST_F(Interrupted, ExitOnTheProgressPageIsRemovedCompletely)
{
    HWND progress = Installing();
    ASSERT_NE(nullptr, progress);
    ASSERT_TRUE(robot::PressControl(progress, IDCANCEL));
    HWND leave = run_.WaitDialog("Exit Setup");
    ASSERT_NE(nullptr, leave);
    ASSERT_TRUE(robot::PressControl(leave, IDC_EXIT));
    EXPECT_EQ(0u, run_.Wait(kTimeoutMs));
    Uninstall();
    ExpectAsBefore();
}

}  // namespace
