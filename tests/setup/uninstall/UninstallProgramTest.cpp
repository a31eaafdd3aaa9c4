// uninstall.exe from the command line: the plan printed with nothing removed, and
// what it does without a log.
#include "Manifest.h"
#include "ProgramRunner.h"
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

// The uninstaller removes what setup wrote below HKEY_LOCAL_MACHINE and in the program folder.
TEST(UninstallProgram, ManifestDeclaresAModernProgramThatRunsAsAdministrator)
{
    EXPECT_EQ(std::vector<std::string>{},
              manifest::Problems(manifest::Read(WinePath(UNINSTALL_EXE_PATH)), {"requireAdministrator", false}));
}

}  // namespace
