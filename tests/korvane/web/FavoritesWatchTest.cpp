// The Favorites watch over a real folder tree: changes of names anywhere below it reach a window
// as posted messages; a missing folder is no error; the watch ends when asked. Wine watches the
// folders below only when they were made after the watch started, so the tests make them then.
#include "FavoritesWatch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

const UINT kChanged = WM_USER + 7;

class FavoritesWatchTest : public ::testing::Test {
protected:
    std::string dir;
    HWND target = nullptr;

    void SetUp() override {
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        dir = std::string(tmp) + "kvwatch" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount());
        CreateDirectoryA(dir.c_str(), nullptr);
        target = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_TRUE(target);
    }
    void TearDown() override {
        DestroyWindow(target);
        for (const char* f : {"\\News\\Sport\\a.url", "\\News\\Sport\\b.url", "\\top.url"}) DeleteFileA((dir + f).c_str());
        RemoveDirectoryA((dir + "\\News\\Sport").c_str());
        RemoveDirectoryA((dir + "\\News").c_str());
        RemoveDirectoryA(dir.c_str());
    }

    // Waits up to ms for the watch's message; true when it came.
    bool Reported(DWORD ms = 10000) {
        DWORD start = GetTickCount();
        MSG msg;
        while (!PeekMessageA(&msg, target, kChanged, kChanged, PM_REMOVE)) {
            DWORD elapsed = GetTickCount() - start;
            if (elapsed >= ms) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_POSTMESSAGE);
        }
        return true;
    }
};

TEST_F(FavoritesWatchTest, NameChangesAnywhereBelowAreReported) {
    TFavoritesWatch watch;
    ASSERT_TRUE(watch.Start(dir, target, kChanged));
    EXPECT_TRUE(watch.Watching());
    EXPECT_EQ(watch.Folder(), dir);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"folder added", [&] { CreateDirectoryA((dir + "\\News").c_str(), nullptr); }},
        {"folder added below it", [&] { CreateDirectoryA((dir + "\\News\\Sport").c_str(), nullptr); }},
        {"file added two levels down", [&] { std::ofstream(dir + "\\News\\Sport\\a.url") << "x"; }},
        {"file renamed", [&] { MoveFileA((dir + "\\News\\Sport\\a.url").c_str(), (dir + "\\News\\Sport\\b.url").c_str()); }},
        {"file removed", [&] { DeleteFileA((dir + "\\News\\Sport\\b.url").c_str()); }},
        {"file added at the top", [&] { std::ofstream(dir + "\\top.url") << "x"; }},
    };
    for (const auto& change : changes) {
        change.second();
        EXPECT_TRUE(Reported()) << change.first;
        watch.Acknowledge();
    }
    watch.Stop();
    EXPECT_FALSE(watch.Watching());
}

TEST_F(FavoritesWatchTest, AMissingFolderIsNoErrorAndAWatchCanStartAgain) {
    TFavoritesWatch watch;
    EXPECT_FALSE(watch.Start(dir + "\\gone", target, kChanged));
    EXPECT_FALSE(watch.Start("", target, kChanged));
    EXPECT_FALSE(watch.Watching());
    watch.Stop();  // nothing to stop

    CreateDirectoryA((dir + "\\News").c_str(), nullptr);
    ASSERT_TRUE(watch.Start(dir + "\\News", target, kChanged));
    ASSERT_TRUE(watch.Start(dir, target, kChanged));  // ends the first watch
    std::ofstream(dir + "\\top.url") << "x";
    EXPECT_TRUE(Reported());
}

}  // namespace
