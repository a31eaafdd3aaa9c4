// Daily backups before a save, the newest ten kept, and their listing.
#include "Backups.h"
#include "LinkStore.h"
#include "Platform.h"
#include "StoreTestSupport.h"
#include <gtest/gtest.h>
#include <windows.h>

namespace {

bool Exists(const std::string& f) { return GetFileAttributesA(f.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Records(int links, int folders) {
    std::string bytes;
    for (int i = 0; i < links + folders; ++i) {
        TLinkRecord r = i < folders ? MakeLinkRecord("Favorites\\F" + std::to_string(i) + "\\", "", 0, FolderType)
                                    : MakeLinkRecord("Favorites\\L" + std::to_string(i), "http://x/", 0, UrlType);
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return bytes;
}

TEST(Backups, FirstSaveOfADayCopiesTheFileAsItWas) {
    TempFolder dir;
    const std::string file = dir.File("links.ldb");
    EXPECT_FALSE(BackUpBeforeSave(file, "2026-01-01"));   // nothing to keep yet
    EXPECT_FALSE(Exists(dir.File("Backups")));

    WriteBytes(file, Records(2, 1));
    EXPECT_TRUE(BackUpBeforeSave(file, "2026-01-01"));
    const std::string backup = dir.File("Backups\\links 2026-01-01.ldb");
    EXPECT_EQ(ReadBytes(backup), Records(2, 1));

    // A later save the same day keeps the morning's copy, whatever the file holds now.
    WriteBytes(file, Records(5, 0));
    EXPECT_FALSE(BackUpBeforeSave(file, "2026-01-01"));
    EXPECT_EQ(ReadBytes(backup), Records(2, 1));

    // Through the store's own save, as the window does it.
    ScriptedPrompter prompter;
    LinkStore store(prompter);
    Fill(store, {Rec("Favorites\\new", "http://n/")});
    EXPECT_TRUE(BackUpBeforeSave(file, "2026-01-02"));
    store.SaveLinkFile(file);
    EXPECT_EQ(ReadBytes(dir.File("Backups\\links 2026-01-02.ldb")), Records(5, 0));
}

TEST(Backups, KeepsTheNewestTenAndListsThemNewestFirst) {
    TempFolder dir;
    const std::string file = dir.File("my.links.ldb");
    for (int day = 1; day <= 12; ++day) {
        WriteBytes(file, Records(day, 1));
        char today[16];
        wsprintfA(today, "2026-02-%02d", day);
        EXPECT_TRUE(BackUpBeforeSave(file, today));
    }
    // A file of another name in the folder is not one of them.
    WriteBytes(dir.File("Backups\\my.links notes.ldb"), "x");
    std::vector<TBackup> list = ListBackups(file);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front().Day, "2026-02-12");
    EXPECT_EQ(list.front().Links, 12);
    EXPECT_EQ(list.front().Records, 13);
    EXPECT_EQ(list.back().Day, "2026-02-03");
    EXPECT_EQ(list.back().File, dir.File("Backups\\my.links 2026-02-03.ldb"));
    EXPECT_FALSE(Exists(dir.File("Backups\\my.links 2026-02-02.ldb")));
    EXPECT_TRUE(Exists(dir.File("Backups\\my.links notes.ldb")));
}

TEST(Backups, ACopyThatCannotBeMadeStopsTheSave) {
    TempFolder dir;
    const std::string file = dir.File("links.ldb");
    WriteBytes(file, Records(1, 0));
    WriteBytes(dir.File("Backups"), "a file where the folder should be");
    EXPECT_THROW(BackUpBeforeSave(file, "2026-03-01"), EInOutError);

    // A file another program holds cannot be saved over either: no backup, no error, and the
    // save reports its own.
    const std::string held = dir.File("held.ldb");
    WriteBytes(held, Records(1, 0));
    HANDLE hold = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(BackUpBeforeSave(held, "2026-03-01"));
    CloseHandle(hold);
}

}  // namespace
