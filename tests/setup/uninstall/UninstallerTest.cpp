// Carrying out plans on real files and registry keys: shared use counts, keys with
// keys below them, files in use, read-only files and folders that are not empty.
#include "FilesInUse.h"
#include "ProgramRunner.h"
#include "TestFolder.h"
#include "ErrorLog.h"
#include "IniFileHandler.h"
#include "InstallLog.h"
#include "RegistryHandler.h"
#include "Sha256.h"
#include "UninstallDialog.h"
#include "Uninstaller.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

namespace {

const char kSharedDlls[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kTestKey[] = "Software\\KvUninstallTest";

// A registry key the test owns, removed with everything below it at both ends.
struct OwnedKey {
    explicit OwnedKey(const char* path) : path(path) { SHDeleteKeyA(HKEY_CURRENT_USER, path); }
    ~OwnedKey() { SHDeleteKeyA(HKEY_CURRENT_USER, path); }
    const char* path;
};

bool KeyExists(HKEY root, const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void CreateKey(HKEY root, const std::string& path)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
}

// The SharedDLLs count of path, -1 when there is none.
long Count(const std::string& path)
{
    DWORD count = 0, size = sizeof count;
    if (SHGetValueA(HKEY_LOCAL_MACHINE, kSharedDlls, path.c_str(), nullptr, &count, &size) != ERROR_SUCCESS)
        return -1;
    return static_cast<long>(count);
}

void SetCount(const std::string& path, DWORD count)
{
    CreateKey(HKEY_LOCAL_MACHINE, kSharedDlls);
    SHSetValueA(HKEY_LOCAL_MACHINE, kSharedDlls, path.c_str(), REG_DWORD, &count, sizeof count);
}

UninstallPlan PlanOf(std::vector<PlanStep> steps)
{
    UninstallPlan plan;
    plan.hasLog = true;
    plan.productName = "Tool";
    plan.steps = std::move(steps);
    return plan;
}

// Two products installed the same shared file: removing the first keeps it, removing
// the second removes it and its count. A count that cannot be read keeps the file.
TEST(Uninstaller, SharedFilesGoWhenTheirLastUserGoes)
{
    TestFolder folder;
    const std::string shared = folder / "shared.dll";
    const std::string uncounted = folder / "uncounted.dll";
    folder.WriteRaw("shared.dll", "library");
    folder.WriteRaw("uncounted.dll", "library");
    SetCount(shared, 2);
    const UninstallPlan plan =
        PlanOf({{StepKind::ReleaseSharedFile, shared}, {StepKind::ReleaseSharedFile, uncounted}});

    UninstallOutcome first = CarryOut(plan, nullptr);
    EXPECT_EQ(1, Count(shared));
    EXPECT_TRUE(folder.Exists("shared.dll"));
    EXPECT_TRUE(folder.Exists("uncounted.dll"));
    EXPECT_EQ(std::vector<std::string>{uncounted + ": its use count cannot be read"}, first.kept);

    size_t steps = 0;
    UninstallOutcome second = CarryOut(plan, [&steps](size_t done) { steps = done; });
    EXPECT_EQ(2u, steps);
    EXPECT_EQ(-1, Count(shared)) << "the count goes with the file";
    EXPECT_FALSE(folder.Exists("shared.dll"));
    EXPECT_TRUE(folder.Exists("uncounted.dll"));
}

// Each shared file is noted in the uninstall entry before its count is given up, so
// that an uninstall ended part-way and run again from the entry gives up no count twice.
TEST(Uninstaller, ReleasedSharedFilesAreNotedInTheEntryFirst)
{
    TestFolder folder;
    OwnedKey owned(kTestKey);
    const std::string entry = std::string(kTestKey) + "\\Entry";
    CreateKey(HKEY_CURRENT_USER, entry);
    const std::string first = folder / "first.dll", second = folder / "second.dll";
    folder.WriteRaw("first.dll", "library");
    folder.WriteRaw("second.dll", "library");
    SetCount(first, 2);
    SetCount(second, 1);
    UninstallPlan plan = PlanOf({{StepKind::ReleaseSharedFile, first}, {StepKind::ReleaseSharedFile, second}});
    plan.releaseNotes = "HKCU," + entry;
    CarryOut(plan, nullptr);
    EXPECT_EQ(1, Count(first));
    EXPECT_FALSE(folder.Exists("second.dll"));
    char notes[1024] = {};
    DWORD type = 0, size = sizeof notes;
    ASSERT_EQ(ERROR_SUCCESS, SHGetValueA(HKEY_CURRENT_USER, entry.c_str(), "SetupLogReleased", &type, notes, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), type);
    EXPECT_EQ(first + std::string(1, '\0') + second + std::string(2, '\0'), std::string(notes, size));
    SHDeleteValueA(HKEY_LOCAL_MACHINE, kSharedDlls, first.c_str());
}

TEST(Uninstaller, KeysWithKeysBelowThemStay)
{
    OwnedKey owned(kTestKey);
    const std::string product = std::string(kTestKey) + "\\Product";
    CreateKey(HKEY_CURRENT_USER, product + "\\Settings");
    CreateKey(HKEY_CURRENT_USER, product + "\\Empty");
    const UninstallPlan plan = PlanOf({{StepKind::RemoveKey, "HKCU," + product + "\\Empty"},
                                       {StepKind::RemoveKey, "HKCU," + product},
                                       {StepKind::RemoveKey, "HKCU," + product + "\\Missing"}});
    UninstallOutcome outcome = CarryOut(plan, nullptr);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, product + "\\Empty"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, product + "\\Settings"));
    EXPECT_EQ(std::vector<std::string>{"HKCU," + product + ": has keys below it"}, outcome.kept);
    EXPECT_EQ(UninstallExitNotRemoved, UninstallExitCodeOf(plan, outcome));
    EXPECT_NE(std::string::npos, ClosingText(plan, outcome).find("Some parts of Tool could not be removed:"));
}

TEST(Uninstaller, ReadOnlyFilesGoFilesInUseGoAtRestartAndFullFoldersStay)
{
    TestFolder folder;
    PendingRenames pending(folder.Path());
    CreateDirectoryA((folder / "App").c_str(), nullptr);
    CreateDirectoryA((folder / "App\\Busy").c_str(), nullptr);
    CreateDirectoryA((folder / "Data").c_str(), nullptr);
    folder.WriteRaw("App\\read-only.txt", "x");
    SetFileAttributesA((folder / "App\\read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    folder.WriteRaw("App\\Busy\\in-use.dll", "x");
    folder.WriteRaw("Data\\user.txt", "the user's own");
    HeldFile held(folder / "App\\Busy\\in-use.dll", FILE_SHARE_READ);
    ASSERT_TRUE(held.Held());
    const UninstallPlan plan = PlanOf({{StepKind::RemoveFile, folder / "App\\read-only.txt"},
                                       {StepKind::RemoveFile, folder / "App\\Busy\\in-use.dll"},
                                       {StepKind::RemoveFile, folder / "App\\never-installed.txt"},
                                       {StepKind::RemoveFolder, folder / "App\\Busy"},
                                       {StepKind::RemoveFolder, folder / "Data"},
                                       {StepKind::RemoveFolder, folder / "App"}});
    UninstallOutcome outcome = CarryOut(plan, nullptr);
    EXPECT_FALSE(folder.Exists("App\\read-only.txt"));
    EXPECT_TRUE(outcome.restartNeeded);
    EXPECT_TRUE(folder.Exists("Data\\user.txt"));
    EXPECT_EQ(std::vector<std::string>{folder / "Data" + ": not empty"}, outcome.kept);
    // The user's folder is named with what holds it, and is no failure.
    ASSERT_EQ(1u, outcome.keptFolders.size());
    EXPECT_EQ(folder / "Data", outcome.keptFolders[0].folder);
    EXPECT_EQ(std::vector<std::string>{"user.txt"}, outcome.keptFolders[0].names);
    const std::string closing = ClosingText(plan, outcome);
    EXPECT_EQ(0u, closing.find("Tool has been removed from your computer.")) << closing;
    EXPECT_NE(std::string::npos, closing.find("hold files that were not installed with Tool:\r\n" + folder / "Data" +
                                              " (user.txt)"))
        << closing;
    EXPECT_EQ(UninstallExitOwnFilesKept, UninstallExitCodeOf(plan, outcome));
    const std::string renames = PendingRenames::Read();
    for (const char* waiting : {"App\\Busy\\in-use.dll", "App\\Busy", "App"})
        EXPECT_NE(std::string::npos, renames.find(folder / waiting + std::string(1, '\0'))) << waiting;
}

std::string StringOf(HKEY root, const std::string& key, const char* name)
{
    char data[256] = {};
    DWORD size = sizeof data;
    if (SHGetValueA(root, key.c_str(), name, nullptr, data, &size) != ERROR_SUCCESS)
        return "<missing>";
    return data;
}

std::string Profile(const std::string& file, const char* section, const char* key)
{
    char value[256];
    GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, file.c_str());
    return value;
}

// What INI and registry records add to files and keys that were there before is
// named in the log, and the uninstaller takes exactly that away: the sections and
// keys it added (a section only once it is empty), the file it made, and the values it
// wrote where there were none. What was there before, and what the user added
// since, stays.
TEST(Uninstaller, WhatRecordsAddedToExistingFilesAndKeysGoesAndNothingElse)
{
    OwnedKey owned(kTestKey);
    TestFolder folder;
    const std::string existing = std::string(kTestKey) + "\\Existing";
    CreateKey(HKEY_CURRENT_USER, existing);
    SHSetValueA(HKEY_CURRENT_USER, existing.c_str(), "Theirs", REG_SZ, "keep", 5);
    const std::string tools = folder / "tools.ini", user = folder / "user.ini", made = folder / "made.ini";
    folder.WriteRaw("tools.ini", "[Shared]\r\nOther=1\r\n[Mixed]\r\nMine=keep\r\n");
    folder.WriteRaw("user.ini", "[Shared]\r\nOther=1\r\n");

    const std::string logPath = folder / "setup.log";
    {
        InstallLog log(logPath, false);
        ErrorLog errors(folder.Path(), nullptr);
        IniFileHandler ini(errors, &log);
        for (const std::string& file : {tools, user}) {
            ini.Apply(file + ",Shared,Korvane,yes");    // a key in a section that was there
            ini.Apply(file + ",Korvane,Path,C:\\x");     // a section and its key
            ini.Apply(file + ",Korvane,Second,y");
            ini.Apply(file + ",Korvane,Path,C:\\y");     // written again: named once
        }
        ini.Apply(tools + ",Mixed,Mine,changed");  // a key that was there: changed, never removed
        ini.Apply(made + ",Options,Path,x");
        ini.Apply(made + ",Options,More,y");
        RegistryHandler registry(log, errors);
        registry.Apply("value,HKCU," + existing + ",Added&comma; too,S,x");
        registry.Apply("value,HKCU," + existing + ",Theirs,S,changed");
        registry.Apply("key,HKCU," + std::string(kTestKey) + "\\Made");
        registry.Apply("value,HKCU," + std::string(kTestKey) + "\\Made,Inside,S,x");
        ASSERT_TRUE(log.Close());
        const std::string text = folder.Read("setup.log");
        EXPECT_NE(std::string::npos,
                  text.find("[INIENTRIES]\r\n" + user + ",Korvane,Second\r\n" + user + ",Korvane,Path\r\n" + user +
                            ",Korvane\r\n" + user + ",Shared,Korvane\r\n" + tools + ",Korvane,Second\r\n"))
            << text;
        EXPECT_NE(std::string::npos, text.find("[REGVALUES]\r\nHKCU," + existing + ",Added&comma; too\r\n")) << text;
        EXPECT_EQ(std::string::npos, text.find("Inside")) << "a value of a key the installation made goes with it";
        EXPECT_EQ(std::string::npos, text.find("Theirs")) << text;
        EXPECT_EQ(std::string::npos, text.find("Mine")) << text;
    }
    folder.WriteRaw("user.ini", folder.Read("user.ini") + "[Korvane]\r\nUserKey=mine\r\n");

    // The log as setup wrote it: its digest is the one the uninstall entry keeps.
    const std::string text = folder.Read("setup.log");
    PlanContext context = SystemPlanContext(logPath, folder / "un.exe");
    context.logDigests.push_back(Sha256Hex(text));
    const UninstallPlan plan = PlanUninstall(text, context);
    EXPECT_TRUE(plan.refused.empty()) << DescribePlan(plan);
    UninstallOutcome outcome = CarryOut(plan, nullptr);
    EXPECT_TRUE(outcome.kept.empty());

    EXPECT_EQ("[Shared]\r\nOther=1\r\n[Mixed]\r\nMine=changed\r\n", folder.Read("tools.ini"));
    EXPECT_EQ("<missing>", Profile(user, "Shared", "Korvane"));
    EXPECT_EQ("<missing>", Profile(user, "Korvane", "Path"));
    EXPECT_EQ("mine", Profile(user, "Korvane", "UserKey")) << "the section the user wrote into stays";
    EXPECT_EQ("1", Profile(user, "Shared", "Other"));
    EXPECT_FALSE(folder.Exists("made.ini"));
    EXPECT_EQ("<missing>", StringOf(HKEY_CURRENT_USER, existing, "Added, too"));
    EXPECT_EQ("changed", StringOf(HKEY_CURRENT_USER, existing, "Theirs"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kTestKey) + "\\Made"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, existing));
}

// Two products add keys to one section that the first made: whichever is removed
// first, the section goes with the last key, and what was in the file before stays.
TEST(Uninstaller, ASectionTwoProductsAddedToGoesWithTheLastOfThem)
{
    TestFolder folder;
    const std::string file = folder / "shared.ini";
    const std::string before = "[Existing]\r\nKeep=1\r\n";
    const UninstallPlan first = PlanOf({{StepKind::RemoveIniEntry, file + ",Round,ProductA"},
                                        {StepKind::RemoveIniEntry, file + ",Round"}});
    const UninstallPlan second = PlanOf({{StepKind::RemoveIniEntry, file + ",Round,ProductB"}});
    for (const bool firstFirst : {true, false}) {
        SCOPED_TRACE(firstFirst ? "the product that made the section first" : "the other first");
        folder.WriteRaw("shared.ini", before + "[Round]\r\nProductA=a\r\nProductB=b\r\n");
        EXPECT_TRUE(CarryOut(firstFirst ? first : second, nullptr).kept.empty());
        EXPECT_EQ("<missing>", Profile(file, "Round", firstFirst ? "ProductA" : "ProductB"));
        EXPECT_NE("<missing>", Profile(file, "Round", firstFirst ? "ProductB" : "ProductA")) << "the other's key stays";
        EXPECT_TRUE(CarryOut(firstFirst ? second : first, nullptr).kept.empty());
        EXPECT_EQ(before, folder.Read("shared.ini"));
    }
    // A key the user removed meanwhile: the section the user keeps is not touched.
    folder.WriteRaw("shared.ini", before + "[Round]\r\n");
    CarryOut(second, nullptr);
    EXPECT_EQ(before + "[Round]\r\n", folder.Read("shared.ini"));
}

// A file in use goes at the restart and takes its folders with it, also the folder
// that holds the uninstaller, which is removed after the uninstaller's end.
TEST(Uninstaller, AFileLeftForTheRestartTakesTheUninstallersFolderWithIt)
{
    TestFolder folder;
    PendingRenames pending(folder.Path());
    CreateDirectoryA((folder / "App").c_str(), nullptr);
    folder.WriteRaw("App\\Korvane.exe", "x");
    HeldFile held(folder / "App\\Korvane.exe", FILE_SHARE_READ);
    ASSERT_TRUE(held.Held());
    const UninstallPlan plan = PlanOf({{StepKind::RemoveFile, folder / "App\\Korvane.exe"},
                                       {StepKind::RemoveSelf, folder / "App\\uninstall.exe"},
                                       {StepKind::RemoveFolder, folder / "App"}});
    const UninstallOutcome outcome = CarryOut(plan, nullptr);
    EXPECT_TRUE(outcome.restartNeeded);
    const std::string renames = PendingRenames::Read();
    const size_t file = renames.find(folder / "App\\Korvane.exe" + std::string(1, '\0'));
    const size_t app = renames.find(folder / "App" + std::string(1, '\0'));
    EXPECT_NE(std::string::npos, file);
    EXPECT_NE(std::string::npos, app) << "the folder goes at the restart too";
    EXPECT_LT(file, app) << "after the file it holds";
}

TEST(Uninstaller, StepsAfterTheUninstallersOwnAreLeftForAfterItEnds)
{
    TestFolder folder;
    folder.WriteRaw("a.txt", "x");
    const UninstallPlan plan = PlanOf({{StepKind::RemoveFile, folder / "a.txt"},
                                       {StepKind::RemoveSelf, folder / "uninstall.exe"},
                                       {StepKind::RemoveFolder, folder.Path()}});
    UninstallOutcome outcome = CarryOut(plan, nullptr);
    EXPECT_FALSE(folder.Exists("a.txt"));
    ASSERT_EQ(2u, outcome.afterExit.size());
    EXPECT_EQ(StepKind::RemoveSelf, outcome.afterExit[0].kind);
    EXPECT_EQ(folder.Path(), outcome.afterExit[1].target);
}

// A folder left for after the uninstaller's end that holds a folder which stayed is
// named with it at once: it will stay too, and the uninstaller's own file is no reason.
TEST(Uninstaller, FoldersAboveAKeptFolderAreNamedBeforeTheUninstallerEnds)
{
    TestFolder folder;
    CreateDirectoryA((folder / "Links").c_str(), nullptr);
    folder.WriteRaw("Links\\mine.ldb", "the user's own");
    folder.WriteRaw("uninstall.exe", "x");
    const UninstallPlan plan = PlanOf({{StepKind::RemoveFolder, folder / "Links"},
                                       {StepKind::RemoveSelf, folder / "uninstall.exe"},
                                       {StepKind::RemoveFolder, folder.Path()}});
    UninstallOutcome outcome = CarryOut(plan, nullptr);
    ASSERT_EQ(2u, outcome.keptFolders.size());
    EXPECT_EQ(folder / "Links", outcome.keptFolders[0].folder);
    EXPECT_EQ(folder.Path(), outcome.keptFolders[1].folder);
    EXPECT_EQ(std::vector<std::string>{"Links"}, outcome.keptFolders[1].names);
    EXPECT_EQ(UninstallExitOwnFilesKept, UninstallExitCodeOf(plan, outcome));
    EXPECT_NE(std::string::npos, ClosingText(plan, outcome).find(folder.Path() + " (Links)"));
}

// The installer's own keys go only when nothing at all is left in them.
TEST(Uninstaller, EmptyKeysGoOnlyWhenNothingIsLeftInThem)
{
    OwnedKey owned(kTestKey);
    const std::string base = std::string(kTestKey) + "\\";
    CreateKey(HKEY_CURRENT_USER, base + "WithValue");
    SHSetValueA(HKEY_CURRENT_USER, (base + "WithValue").c_str(), "Setting", REG_SZ, "x", 2);
    CreateKey(HKEY_CURRENT_USER, base + "WithKey\\Below");
    CreateKey(HKEY_CURRENT_USER, base + "Empty");
    const UninstallPlan plan = PlanOf({{StepKind::RemoveEmptyKey, "HKCU," + base + "WithValue"},
                                       {StepKind::RemoveEmptyKey, "HKCU," + base + "WithKey"},
                                       {StepKind::RemoveEmptyKey, "HKCU," + base + "Empty"},
                                       {StepKind::RemoveEmptyKey, "HKCU," + base + "Missing"}});
    const UninstallOutcome outcome = CarryOut(plan, nullptr);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, base + "WithValue"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, base + "WithKey\\Below"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, base + "Empty"));
    EXPECT_TRUE(outcome.kept.empty()) << "a shared key that stays is no failure";
}

// Wine shows a Unix symbolic link to a folder as a reparse point, as Windows shows a
// symbolic link or a junction; Wine's own CreateSymbolicLink makes nothing, so the
// test makes the link with the system's ln.
class UnixLink {
public:
    // link: a path whose folder exists (Wine finds the Unix name of existing paths only).
    UnixLink(const std::string& target, const std::string& link)
        : link_(UnixName(link.substr(0, link.rfind('\\'))) + "/" + link.substr(link.rfind('\\') + 1))
    {
        // Wine gives no handle of a Unix program to wait for: the link tells.
        if (!link_.empty() && Run("/bin/ln -s \"" + target + "\" \"" + link_ + "\""))
            made_ = WaitFor([&] { return GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES; });
        path_ = link;
    }
    ~UnixLink()
    {
        if (made_ && Run("/bin/rm -f \"" + link_ + "\""))
            WaitFor([&] { return GetFileAttributesA(path_.c_str()) == INVALID_FILE_ATTRIBUTES; });
    }
    bool Made() const { return made_; }

private:
    static std::string UnixName(const std::string& path)
    {
        using Convert = char*(CDECL*)(const WCHAR*);
        const auto convert = reinterpret_cast<Convert>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
        WCHAR wide[MAX_PATH];
        if (!convert || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH))
            return std::string();
        char* name = convert(wide);
        if (!name)
            return std::string();
        std::string text = name;
        HeapFree(GetProcessHeap(), 0, name);
        return text;
    }
    static bool Run(std::string command)
    {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
            return false;
        if (info.hThread)
            CloseHandle(info.hThread);
        if (info.hProcess)
            CloseHandle(info.hProcess);
        return true;
    }
    template <class Condition>
    static bool WaitFor(Condition condition)
    {
        for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(20)) {
            if (condition())
                return true;
        }
        return condition();
    }

    std::string link_, path_;
    bool made_ = false;
};

// A folder of the installation replaced by a link to a user's documents: nothing is
// removed or released through it.
TEST(Uninstaller, NothingIsRemovedThroughALink)
{
    TestFolder folder;
    CreateDirectoryA((folder / "App").c_str(), nullptr);
    CreateDirectoryA((folder / "Documents").c_str(), nullptr);
    folder.WriteRaw("Documents\\thesis.doc", "the user's own");
    folder.WriteRaw("Documents\\counted.dll", "library");
    const UnixLink link("../Documents", folder / "App\\Data");
    if (!link.Made())
        GTEST_SKIP() << "links are made with Wine's Unix tools";
    const DWORD attributes = GetFileAttributesA((folder / "App\\Data").c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    const std::string counted = folder / "App\\Data\\counted.dll";
    SetCount(counted, 1);
    const UninstallPlan plan = PlanOf({{StepKind::ReleaseSharedFile, counted},
                                       {StepKind::RemoveFile, folder / "App\\Data\\thesis.doc"},
                                       {StepKind::RemoveFolder, folder / "App\\Data"},
                                       {StepKind::RemoveFolder, folder / "App"}});
    const UninstallOutcome outcome = CarryOut(plan, nullptr);
    EXPECT_TRUE(folder.Exists("Documents\\thesis.doc"));
    EXPECT_TRUE(folder.Exists("Documents\\counted.dll"));
    EXPECT_EQ(1, Count(counted)) << "no count given up through a link";
    ASSERT_GE(outcome.kept.size(), 2u);
    EXPECT_EQ(counted + ": reached through a link (" + (folder / "App\\Data") + ")", outcome.kept[0]);
    EXPECT_EQ(folder / "App\\Data\\thesis.doc" + ": reached through a link (" + (folder / "App\\Data") + ")",
              outcome.kept[1]);
    SHDeleteValueA(HKEY_LOCAL_MACHINE, kSharedDlls, counted.c_str());
}

// Running programs are found by the folder they were started from.
TEST(Uninstaller, ProgramsRunningFromTheFolderAreFound)
{
    TestFolder folder;
    CreateDirectoryA((folder / "App").c_str(), nullptr);
    const std::string program = folder / "App\\Waiting.exe";
    ASSERT_TRUE(CopyFileA(WinePath(ROBOT_EXE_PATH).c_str(), program.c_str(), FALSE));
    EXPECT_TRUE(RunningProgramsIn(folder / "App").empty());
    RunningProgram running(program);
    ASSERT_TRUE(running.Started());
    std::vector<std::string> found;
    for (DWORD start = GetTickCount(); found.empty() && GetTickCount() - start < 20000; Sleep(50))
        found = RunningProgramsIn(folder / "App");
    EXPECT_EQ(std::vector<std::string>{program}, found);
    EXPECT_TRUE(RunningProgramsIn(folder / "Other").empty());
    running.End();
    EXPECT_TRUE(RunningProgramsIn(folder / "App").empty());
}

}  // namespace
