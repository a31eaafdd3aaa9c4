// The install log's sections and the setup.log file.
#include "InstallLog.h"
#include "Sha256.h"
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

// The digest setup keeps of its log: the published test vectors, and the lengths
// around the block size where the padding spills into a second block.
TEST(Sha256, KnownVectors) {
    struct Vector {
        std::string data;
        const char* digest;
    };
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string("\x00\xff\x80", 3), "f742b965f156c10374bc23aea96e3a8aff8facd6fc079defeaa30219ad86f211"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.data.size());
        EXPECT_EQ(Sha256Hex(v.data), v.digest);
    }
}

// Every write of the log tells its text, so the digest kept of it follows each rewrite;
// an entry is in the log once, and an earlier log's entries stay as the oldest.
TEST(InstallLog, EachWriteIsToldAndEveryEntryIsTakenOnce) {
    TempFolder temp;
    const std::string path = temp / "setup.log";
    InstallLog log(path, false);
    std::vector<std::string> written;
    log.SetWrittenCallback([&written](const std::string& text) { written.push_back(text); });
    log.KeepEarlier("[COMMON]\r\nApplication_Name=Old\r\n[APPFILES]\r\nC:\\App\\new.exe\r\nC:\\App\\old.exe\r\n"
                    "C:\\Elsewhere\\x.exe\r\n[APPDIR]\r\nC:\\App\r\n[REGENTRY]\r\nHKLM,Software\\Old\r\n",
                    [](LogSection section, const std::string& entry) {
                        return section != LogSection::RegEntry && entry.compare(0, 6, "C:\\App") == 0;
                    });
    log.RecordCommon("Application_Name=Tool");
    log.RecordCommon("");
    log.RecordCommon("");
    log.RecordFolder("c:\\app");
    log.RecordFile("C:\\App\\NEW.EXE");
    log.RecordFile("C:\\App\\third.exe");
    const InstallLog::Mark mark = log.GetMark();
    log.RecordFile("C:\\App\\old.exe");
    log.Rollback(mark);
    EXPECT_TRUE(log.Names(LogSection::AppFiles, "c:\\app\\OLD.exe")) << "an earlier entry stays after a rollback";
    EXPECT_FALSE(log.Names(LogSection::AppFiles, "C:\\Elsewhere\\x.exe"));
    ASSERT_TRUE(log.Flush());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.back(), ReadFileText(path));
    EXPECT_EQ(SplitLines(written.back()),
              (Lines{"[COMMON]", "Application_Name=Tool", "", "", "[SHAREDFILES]", "[STDFILES]", "[APPFILES]",
                     "C:\\App\\third.exe", "C:\\App\\new.exe", "C:\\App\\old.exe", "[APPFOLDERS]", "[APPDIR]",
                     "C:\\App", "[REGENTRY]", "[REGDLLS]", "[RUNAPPS]"}));
    log.RecordKey("HKCU,Software\\Tool");
    ASSERT_TRUE(log.Close());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written.back(), ReadFileText(path));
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
