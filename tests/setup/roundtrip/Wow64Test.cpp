// On 64-bit Windows setup, its uninstaller and Korvane run as 32-bit programs: the
// package lands where Windows keeps 32-bit programs (Program Files (x86), the 32-bit
// view of the registry, the uninstall list of 32-bit programs), its shortcut starts
// Korvane, and the pictures of the round trip see both registry views.
#include "Snapshot.h"
#include "WizardDriver.h"
#include "WizardSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>

namespace {

const DWORD kTimeoutMs = 60000;

// A key as the 64-bit programs see it (the machine's own names, Wow6432Node included).
bool Key64Exists(const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void MakeKey(REGSAM view, const std::string& path)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS | view, nullptr, &key, nullptr));
    RegCloseKey(key);
}

void RemoveKey(REGSAM view, const std::string& path)
{
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), view, 0);
}

// Registry names keep the spelling they were made with ("Software" in Wine's prefix).
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return lstrcmpiA(l.c_str(), line.c_str()) == 0; });
}

// What a shell link starts: program, arguments and folder, as the shell reads them.
struct LinkTarget {
    std::string path, arguments, folder;
};

LinkTarget ReadLink(const std::string& link)
{
    LinkTarget target;
    CoInitialize(nullptr);
    IShellLinkA* shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&shellLink)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            const std::wstring wide(link.begin(), link.end());
            char text[MAX_PATH] = {};
            if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
                if (SUCCEEDED(shellLink->GetPath(text, MAX_PATH, nullptr, 0)))
                    target.path = text;
                if (SUCCEEDED(shellLink->GetArguments(text, MAX_PATH)))
                    target.arguments = text;
                if (SUCCEEDED(shellLink->GetWorkingDirectory(text, MAX_PATH)))
                    target.folder = text;
            }
            file->Release();
        }
        shellLink->Release();
    }
    CoUninitialize();
    return target;
}

class Wow64 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!snapshot::Is64BitWindows())
            GTEST_SKIP() << "runs on 64-bit Windows only (the 64-bit prefix)";
    }
};

// A key a 64-bit program writes is invisible to a 32-bit program's own view and the
// reverse: the picture reads both and tells them apart by name.
TEST_F(Wow64, PicturesSeeBothRegistryViews)
{
    const std::string probe = "SOFTWARE\\KvWow64Probe";
    RemoveKey(KEY_WOW64_64KEY, probe);
    RemoveKey(KEY_WOW64_32KEY, probe);
    const snapshot::Picture before = snapshot::Take(snapshot::PrefixScope());
    MakeKey(KEY_WOW64_64KEY, probe);
    MakeKey(KEY_WOW64_32KEY, probe);
    const std::vector<std::string> difference =
        snapshot::Difference(before, snapshot::Take(snapshot::PrefixScope()));
    RemoveKey(KEY_WOW64_64KEY, probe);
    RemoveKey(KEY_WOW64_32KEY, probe);

    EXPECT_TRUE(Has(difference, "+ key HKLM\\SOFTWARE\\KvWow64Probe")) << "the 64-bit program's key";
    EXPECT_TRUE(Has(difference, "+ key HKLM\\SOFTWARE\\Wow6432Node\\KvWow64Probe")) << "the 32-bit program's key";
    EXPECT_TRUE(Has(difference, "+ key HKLM32\\SOFTWARE\\KvWow64Probe")) << "as 32-bit programs see it";
    // The churn rules written for a root cover its 32-bit view too.
    EXPECT_TRUE(snapshot::Difference({}, {{"key HKCU32\\Software\\Wine\\Temporary System Parameters\\x", ""}}).empty());
}

// Korvane's package installed unattended: the program folder under Program Files (x86),
// its keys and uninstall entry in the 32-bit view, the Start menu shortcut starting
// Korvane; then removed by the entry's command, with nothing left in either place.
TEST_F(Wow64, KorvaneInstallsWhere64BitWindowsKeeps32BitPrograms)
{
    const std::string programFiles = ShellFolder(CSIDL_PROGRAM_FILES);
    ASSERT_EQ("C:\\Program Files (x86)", programFiles);
    const std::string appDir = programFiles + "\\Korvane";
    OwnedFolder folder(appDir), group(ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Korvane");
    OwnedKey product(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane"), settings(HKEY_CURRENT_USER, "SOFTWARE\\Korvane");
    OwnedKey userData(HKEY_LOCAL_MACHINE, "SOFTWARE\\Oltrane\\Instorra\\UserData\\Korvane Software");
    OwnedKey extension(HKEY_CLASSES_ROOT, ".ldb"), type(HKEY_CLASSES_ROOT, "Korvane.LinkFile");
    const std::string uninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvane";
    OwnedKey uninstall(HKEY_LOCAL_MACHINE, uninstallKey);
    WizardRun run;
    run.UseRealPackage();
    run.SetIniLine("SetupType", "1");
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(0u, run.Wait(kTimeoutMs));

    EXPECT_TRUE(Exists(appDir + "\\Korvane.exe"));
    EXPECT_FALSE(Exists("C:\\Program Files\\Korvane")) << "the 64-bit programs' folder";
    EXPECT_TRUE(Key64Exists("SOFTWARE\\Wow6432Node\\Korvane"));
    EXPECT_FALSE(Key64Exists("SOFTWARE\\Korvane")) << "the 64-bit programs' view";
    EXPECT_TRUE(Key64Exists("SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvane"))
        << "where Windows lists 32-bit programs";
    EXPECT_FALSE(Key64Exists(uninstallKey)) << "the 64-bit programs' list";
    EXPECT_EQ("\"" + appDir + "\\uninstall.exe\"", RegistryText(HKEY_LOCAL_MACHINE, uninstallKey, "UninstallString"));

    // The shortcut (in the common Start menu: a per-machine installation), started as the
    // Start menu starts it, starts the installed program.
    const LinkTarget target = ReadLink(ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Korvane\\Korvane.lnk");
    EXPECT_EQ(appDir + "\\Korvane.exe", target.path);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION korvane{};
    std::string line = "\"" + target.path + "\" " + target.arguments;
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               target.folder.empty() ? nullptr : target.folder.c_str(), &startup, &korvane))
        << line;
    CloseHandle(korvane.hThread);
    robot::WindowQuery main = robot::ByClass("TFMainKvKorvane");
    main.processId = korvane.dwProcessId;
    HWND window = robot::WaitForWindow(main, kTimeoutMs);
    EXPECT_NE(nullptr, window) << "Korvane's main window";
    // Korvane asks nothing on a close without changes; it is ended if it does.
    if (window)
        PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(korvane.hProcess, kTimeoutMs) != WAIT_OBJECT_0)
        TerminateProcess(korvane.hProcess, 1);
    CloseHandle(korvane.hProcess);

    line = RegistryText(HKEY_LOCAL_MACHINE, uninstallKey, "UninstallString") + " /S";
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, appDir.c_str(), &startup, &info));
    CloseHandle(info.hThread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, kTimeoutMs));
    CloseHandle(info.hProcess);
    EXPECT_TRUE(WaitUntil([&] { return !Exists(appDir); }, kTimeoutMs)) << appDir << " stays";
    EXPECT_FALSE(Key64Exists("SOFTWARE\\Wow6432Node\\Korvane"));
    EXPECT_FALSE(Key64Exists("SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvane"));
}

}  // namespace
