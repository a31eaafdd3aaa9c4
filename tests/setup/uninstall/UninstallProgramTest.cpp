// uninstall.exe from the command line: the plan printed with nothing removed, and
// what it does without a log.
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

std::string UninstallerPath()
{
    std::string path = std::string("Z:") + UNINSTALL_EXE_PATH;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

// Runs uninstall.exe with args, its output into a file of the folder; the exit code,
// or STILL_ACTIVE when it did not end in time.
DWORD RunUninstaller(TestFolder& folder, const std::string& args, std::string& output)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileA((folder / "out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = file;
    PROCESS_INFORMATION info{};
    std::string line = "\"" + UninstallerPath() + "\" " + args;
    DWORD code = STILL_ACTIVE;
    if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        if (WaitForSingleObject(info.hProcess, 30000) == WAIT_OBJECT_0)
            GetExitCodeProcess(info.hProcess, &code);
        else
            TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CloseHandle(file);
    output = folder.Read("out.txt");
    return code;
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
    EXPECT_EQ("remove-file " + (folder / "a.txt") + "\r\nremove-log " + log + "\r\nremove-folder " + folder.Path() +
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

}  // namespace
