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
        for (const char* part : {"/S", "/plan", "/VERYSILENT", "3010", "1639"})
            EXPECT_NE(std::string::npos, output.find(part)) << part;
        EXPECT_TRUE(folder.Exists("a.txt"));
        EXPECT_TRUE(folder.Exists("setup.log"));
    }
}

}  // namespace
