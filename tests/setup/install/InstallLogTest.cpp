// The install log's sections and the setup.log file.
#include "InstallLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// What INI and registry records added to what was there before goes in two sections
// after the nine, newest first like them, and only when there is something to say:
// a log without them is the nine sections exactly.
TEST(InstallLog, AddedEntriesFollowTheNineSectionsOnlyWhenThereAreAny) {
    InstallLog plain("C:\\App\\setup.log", false);
    plain.RecordKey("HKLM,Software\\Maker");
    EXPECT_EQ(plain.Text().find("[INIENTRIES]"), std::string::npos);
    EXPECT_EQ(plain.Text().find("[REGVALUES]"), std::string::npos);
    EXPECT_EQ(SplitLines(plain.Text()).back(), "[RUNAPPS]");

    InstallLog log("C:\\App\\setup.log", false);
    log.RecordRun("BeforeUninstall=C:\\App\\stop.exe");
    log.RecordIniEntry("C:\\Common\\tools.ini,Tool");
    log.RecordIniEntry("C:\\Common\\tools.ini,Tool,Path");
    log.RecordValue("HKCU,Software\\Run,Tool");
    const Lines lines = SplitLines(log.Text());
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(Lines(lines.end() - 6, lines.end()),
              (Lines{"BeforeUninstall=C:\\App\\stop.exe", "[INIENTRIES]", "C:\\Common\\tools.ini,Tool,Path",
                     "C:\\Common\\tools.ini,Tool", "[REGVALUES]", "HKCU,Software\\Run,Tool"}));
}

TEST(InstallLog, CategoriesChooseTheSectionsAndAllButCommonAreNewestFirst) {
    TempFolder temp;
    std::string path = temp / "setup.log";
    {
        InstallLog log(path, false);
        log.RecordApplicationFile(path);
        log.RecordCommon("Application_Name=Tool");
        log.RecordCommon("Title=Remove");
        log.RecordFolder("C:\\App");
        log.RecordFile("C:\\App\\a.exe");
        log.RecordFile("C:\\App\\b.exe");
        log.SetCategory(CategoryShared);
        log.RecordFolder("C:\\Common\\Maker");
        log.RecordFile("C:\\Common\\Maker\\s.dll");
        log.SetCategory(CategorySystem);
        log.RecordFile("C:\\Windows\\System\\x.dll");
        log.RecordApplicationFile("C:\\Menu\\Tool.lnk");
        log.RecordLibrary("C:\\Common\\Maker\\s.dll");
        log.RecordKey("HKLM,Software\\Maker");
        log.RecordKey("HKLM,Software\\Maker\\Tool");
        log.RecordRun("BeforeUninstall=C:\\App\\stop.exe");
        EXPECT_FALSE(FileExists(path)) << "recording writes nothing; Flush and Close do";
    }
    EXPECT_EQ(SplitLines(ReadFileText(path)),
              (Lines{"[COMMON]", "Application_Name=Tool", "Title=Remove",
                     "[SHAREDFILES]", "C:\\Common\\Maker\\s.dll",
                     "[STDFILES]", "C:\\Windows\\System\\x.dll",
                     "[APPFILES]", "C:\\Menu\\Tool.lnk", "C:\\App\\b.exe", "C:\\App\\a.exe", path,
                     "[APPFOLDERS]", "C:\\Common\\Maker",
                     "[APPDIR]", "C:\\App",
                     "[REGENTRY]", "HKLM,Software\\Maker\\Tool", "HKLM,Software\\Maker",
                     "[REGDLLS]", "C:\\Common\\Maker\\s.dll",
                     "[RUNAPPS]", "BeforeUninstall=C:\\App\\stop.exe"}));
    EXPECT_EQ(ReadFileText(path).substr(0, 10), "[COMMON]\r\n");
}

TEST(InstallLog, ImitationRecordsAndWritesNothing) {
    TempFolder temp;
    {
        InstallLog log(temp / "setup.log", true);
        log.RecordFile("C:\\x");
        EXPECT_EQ(SplitLines(log.Text()), (Lines{"[COMMON]", "[SHAREDFILES]", "[STDFILES]", "[APPFILES]",
                                                 "[APPFOLDERS]", "[APPDIR]", "[REGENTRY]", "[REGDLLS]",
                                                 "[RUNAPPS]"}));
    }
    EXPECT_FALSE(FileExists(temp / "setup.log"));
}

TEST(InstallLog, CloseReportsAFileThatCannotBeWritten) {
    TempFolder temp;
    InstallLog log(temp / "missing\\setup.log", false);
    EXPECT_FALSE(log.Close());
    EXPECT_TRUE(log.Close()) << "written once";
}

}  // namespace

namespace {

// A section's files are named on disk before any is made; those that are then not
// made leave the log when it is closed, and the recorded ones keep their order.
TEST(InstallLog, AnnouncedEntriesAreOnDiskFirstAndOnlyRecordedOnesStay) {
    TempFolder temp;
    std::string path = temp / "setup.log";
    InstallLog log(path, false);
    log.RecordApplicationFile(path);
    log.AnnounceFolder("C:\\App");
    log.AnnounceFile("C:\\App\\a.exe");
    log.AnnounceFile("C:\\App\\b.exe");
    EXPECT_TRUE(log.Flush());
    std::string onDisk = ReadFileText(path);
    for (const char* entry : {"\r\nC:\\App\r\n", "\r\nC:\\App\\a.exe\r\n", "\r\nC:\\App\\b.exe\r\n"})
        EXPECT_NE(onDisk.find(entry), std::string::npos) << entry;
    EXPECT_EQ(log.Text().find("a.exe"), std::string::npos) << "not recorded yet";

    log.RecordFolder("C:\\App");
    log.RecordFile("C:\\App\\a.exe");
    log.ForgetAnnounced();
    ASSERT_TRUE(log.Close());
    EXPECT_EQ(SplitLines(ReadFileText(path)),
              (Lines{"[COMMON]", "[SHAREDFILES]", "[STDFILES]", "[APPFILES]", "C:\\App\\a.exe", path, "[APPFOLDERS]",
                     "[APPDIR]", "C:\\App", "[REGENTRY]", "[REGDLLS]", "[RUNAPPS]"}));
    EXPECT_FALSE(FileExists(path + ".tmp"));
}

}  // namespace
