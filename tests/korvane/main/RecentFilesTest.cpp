// The recent-files list as plain logic: order, maximum, captions and a stored list.
#include "RecentFiles.h"

#include <gtest/gtest.h>

namespace {

using Files = std::vector<std::string>;

TEST(RecentFilesTest, NewestFirstWithinTheMaximum) {
    TRecentFiles recent(3);
    for (const char* f : {"C:\\a.ldb", "C:\\b.ldb", "C:\\c.ldb"}) recent.Add(f);
    EXPECT_EQ(recent.Files(), (Files{"C:\\c.ldb", "C:\\b.ldb", "C:\\a.ldb"}));
    recent.Add("c:\\A.LDB");  // the same file in other letters moves up under its new spelling
    EXPECT_EQ(recent.Files(), (Files{"c:\\A.LDB", "C:\\c.ldb", "C:\\b.ldb"}));
    recent.Add("C:\\d.ldb");  // the oldest goes
    EXPECT_EQ(recent.Files(), (Files{"C:\\d.ldb", "c:\\A.LDB", "C:\\c.ldb"}));
    recent.SetMaxFiles(1);
    EXPECT_EQ(recent.Files(), (Files{"C:\\d.ldb"}));
    recent.Remove(5);  // no such entry
    recent.Remove(0);
    EXPECT_EQ(recent.Count(), 0);

    for (int asked : {0, -5, 36, 1000}) {
        recent.SetMaxFiles(asked);
        EXPECT_EQ(recent.MaxFiles(), asked < 1 ? 1 : 35) << asked;
    }
}

TEST(RecentFilesTest, CaptionsNumberThenLetterTheEntries) {
    TRecentFiles recent(35);
    for (int i = 35; i >= 1; --i) recent.Add("C:\\f" + std::to_string(i) + ".ldb");
    EXPECT_EQ(recent.Caption(0), "&1 C:\\f1.ldb");
    EXPECT_EQ(recent.Caption(8), "&9 C:\\f9.ldb");
    EXPECT_EQ(recent.Caption(9), "&A C:\\f10.ldb");
    EXPECT_EQ(recent.Caption(34), "&Z C:\\f35.ldb");
    recent.Add("C:\\Tom & Jerry.ldb");  // shown with its "&", not as a shortcut letter
    EXPECT_EQ(recent.Caption(0), "&1 C:\\Tom && Jerry.ldb");
}

TEST(RecentFilesTest, AStoredListIsTakenInItsOrderWithoutBlanksOrRepeats) {
    TRecentFiles recent(3);
    recent.Add("C:\\old.ldb");
    recent.Assign({"  C:\\a.ldb ", "", "   ", "C:\\A.ldb", "C:\\b.ldb", "C:\\c.ldb", "C:\\d.ldb"});
    EXPECT_EQ(recent.Files(), (Files{"C:\\a.ldb", "C:\\b.ldb", "C:\\c.ldb"}));
}

}  // namespace
