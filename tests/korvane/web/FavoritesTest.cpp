// The Favorites scan over real .URL files in a fresh temporary folder, and the folder chooser.
#include "Favorites.h"

#include "Forms.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

namespace {

using webtest::TempFolder;

std::string Shortcut(const std::string& url) { return "[InternetShortcut]\r\nURL=" + url + "\r\n"; }

using Row = std::tuple<std::string, std::string, std::string>;  // path, url, type

std::vector<Row> Rows(const TLinkList& list) {
    std::vector<Row> rows;
    for (const TLinkRecord& r : list)
        rows.emplace_back(std::string(r.GetPath()), std::string(r.GetUrl()), std::string(r.GetItemType()));
    return rows;
}

// Pre-order: within each folder its links come before its sub-folders, and every sub-folder's
// record is followed directly by everything inside it.
void ExpectPreOrder(const std::vector<Row>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string& p = std::get<0>(rows[i]);
        if (std::get<2>(rows[i]) != "Folder") continue;
        size_t j = i + 1;
        while (j < rows.size() && std::get<0>(rows[j]).compare(0, p.size(), p) == 0) ++j;
        for (size_t k = j; k < rows.size(); ++k)
            EXPECT_NE(std::get<0>(rows[k]).compare(0, p.size(), p), 0) << std::get<0>(rows[k]) << " after " << p;
        std::string parent = p.substr(0, p.rfind('\\', p.size() - 2) + 1);
        for (size_t k = j; k < rows.size(); ++k) {
            const std::string& q = std::get<0>(rows[k]);
            bool linkOfParent = std::get<2>(rows[k]) == "Url" && q.rfind('\\') + 1 == parent.size() &&
                                q.compare(0, parent.size(), parent) == 0;
            EXPECT_FALSE(linkOfParent) << q << " after the sub-folder " << p;
        }
    }
}

TEST(FavoritesScan, ImportsEveryShortcutAndFolderInPreOrder) {
    TempFolder fav;
    fav.File("Daily.URL", Shortcut("http://daily.example/"));
    fav.File("hidden.url", Shortcut("http://hidden.example/"), FILE_ATTRIBUTE_HIDDEN);
    fav.File("system.url", Shortcut("http://system.example/"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
    fav.File("notes.txt", "not a shortcut");
    fav.File("nourl.url", "[Other]\r\nURL=http://elsewhere/\r\n");
    fav.Dir("Sport");
    fav.File("Sport\\News.url", Shortcut("http://sport.example/news"));
    fav.Dir("Sport\\Deeper", FILE_ATTRIBUTE_HIDDEN);
    fav.File("Sport\\Deeper\\Deep.url", Shortcut("http://deep.example/"));
    fav.Dir("Empty");
    fav.Dir(".private");
    fav.File(".private\\secret.url", Shortcut("http://secret.example/"));
    fav.Dir("Odd.url");

    TLinkList list;
    ScanFavoritesFolder(list, fav.path);
    std::vector<Row> rows = Rows(list);
    std::set<Row> got(rows.begin(), rows.end());
    std::set<Row> want = {
        {"Favorites\\Daily.URL", "http://daily.example/", "Url"},
        {"Favorites\\hidden.url", "http://hidden.example/", "Url"},
        {"Favorites\\system.url", "http://system.example/", "Url"},
        {"Favorites\\nourl.url", "", "Url"},
        {"Favorites\\Sport\\", "", "Folder"},
        {"Favorites\\Sport\\News.url", "http://sport.example/news", "Url"},
        {"Favorites\\Sport\\Deeper\\", "", "Folder"},
        {"Favorites\\Sport\\Deeper\\Deep.url", "http://deep.example/", "Url"},
        {"Favorites\\Empty\\", "", "Folder"},
        {"Favorites\\Odd.url\\", "", "Folder"},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(rows.size(), want.size());
    ExpectPreOrder(rows);

    ScanFavoritesFolder(list, fav.path);  // a second scan appends everything again
    EXPECT_EQ(list.Count(), 2 * static_cast<int>(want.size()));
}

TEST(FavoritesScan, DatesAreTheEntriesLastWriteTimesAndEmptyFoldersAddNothing) {
    TempFolder fav;
    TLinkList list;
    ScanFavoritesFolder(list, fav.path);
    EXPECT_EQ(list.Count(), 0);

    fav.File("Dated.url", Shortcut("http://dated.example/"));
    std::string folder = fav.Dir("Kept");
    SYSTEMTIME st{2004, 7, 0, 15, 13, 45, 30, 0};
    FILETIME local, utc;
    SystemTimeToFileTime(&st, &local);
    LocalFileTimeToFileTime(&local, &utc);
    for (const std::string& p : {fav.path + "\\Dated.url", folder}) {
        HANDLE h = CreateFileA(p.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        SetFileTime(h, nullptr, nullptr, &utc);
        CloseHandle(h);
    }
    ScanFavoritesFolder(list, fav.path);
    ASSERT_EQ(list.Count(), 2);
    const uint32_t want = (24u << 25) | (7u << 21) | (15u << 16) | (13u << 11) | (45u << 5) | 15u;
    EXPECT_EQ(list[0].Date, want);
    EXPECT_EQ(list[1].Date, want);
}

TEST(FavoritesScan, AFolderGivenWithATrailingSeparatorStillGivesFavoritesPaths) {
    // As for a drive's root, whose path the shell returns with its "\".
    TempFolder fav;
    fav.File("Top.url", Shortcut("http://top.example/"));
    fav.Dir("News");
    fav.File("News\\Daily.url", Shortcut("http://news.example/"));
    TLinkList list;
    ScanFavoritesFolder(list, fav.path + "\\");
    std::vector<Row> rows = Rows(list);
    EXPECT_EQ(rows, (std::vector<Row>{{"Favorites\\Top.url", "http://top.example/", "Url"},
                                      {"Favorites\\News\\", "", "Folder"},
                                      {"Favorites\\News\\Daily.url", "http://news.example/", "Url"}}));
}

TEST(FavoritesScan, LongPathsAndAddressesAreCut) {
    TempFolder fav;
    std::string longName(200, 'n');
    fav.Dir(longName);
    fav.File(longName + "\\" + std::string(100, 'd') + ".url", Shortcut("http://x/"));
    fav.File("long.url", Shortcut("http://x/" + std::string(300, 'u')));
    TLinkList list;
    ScanFavoritesFolder(list, fav.path);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0].GetUrl().size(), 255u);
    EXPECT_EQ(list[2].GetPath().size(), 255u);
}

// Names and addresses the code page cannot hold, on real files: every name read as Unicode and
// kept by best fit, every address (as the system writes it: the code page's section, a UTF-7
// section beside it, or a UTF-16 file) in its ASCII form.
TEST(FavoritesScan, UnicodeNamesAndAddressesFollowTheTextRules) {
    if (GetACP() != 1252) GTEST_SKIP() << "the names are written for code page 1252";
    TempFolder fav;
    fav.FileW(L"Caf\xE9 \x2212 news.url", Shortcut("http://plain.example/caf\xE9"));
    fav.FileW(L"\x5317\x4EAC Caf\xE9.url",
              "[InternetShortcut]\r\nURL=http://??.jp/??\r\n[InternetShortcut.W]\r\nURL=http://+T4swSA.jp/+UxdOrA-\r\n");
    const std::wstring utf16 = L"\xFEFF[InternetShortcut]\r\nURL=http://\x043F\x0440\x0438\x043C\x0435\x0440.\x0440\x0444/\r\n";
    fav.FileW(L"Wide.url", std::string(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2));
    fav.FileW(L"x\x4E0A.url", Shortcut("http://up.example/"));
    fav.FileW(L"x\x4E0B.url", Shortcut("http://down.example/"));
    fav.DirW(L"\x6771\x4EAC");
    fav.FileW(L"\x6771\x4EAC\\Inside.url", Shortcut("http://inside.example/"));

    TLinkList list;
    std::wstring leftOut;
    ScanFavoritesFolder(list, fav.path, fav.path, &leftOut);
    std::map<std::string, std::string> urls;
    for (const TLinkRecord& r : list) urls[std::string(r.GetPath())] = std::string(r.GetUrl());
    EXPECT_EQ(urls["Favorites\\Caf\xE9 - news.url"], "http://plain.example/caf%C3%A9");
    EXPECT_EQ(urls["Favorites\\ Caf\xE9.url"], "http://xn--r8jz45g.jp/%E5%8C%97%E4%BA%AC");
    EXPECT_EQ(urls["Favorites\\Wide.url"], "http://xn--e1afmkfd.xn--p1ai/");
    // Two names that come out the same, and a folder name that comes out empty, take the
    // system's short names: no two records share a path, none names the folder's own record.
    EXPECT_EQ(list.Count(), 7);
    EXPECT_EQ(urls.size(), 7u);
    EXPECT_EQ(urls.count("Favorites\\\\"), 0u);
    int shortNamed = 0;
    for (const auto& [path, url] : urls) {
        EXPECT_EQ(path.find('?'), std::string::npos) << path;
        EXPECT_EQ(path.find("\\\\"), std::string::npos) << path;
        if (url == "http://inside.example/") {
            EXPECT_NE(path.find('~'), std::string::npos) << path;
            ++shortNamed;
        }
    }
    EXPECT_EQ(shortNamed, 1);
    EXPECT_TRUE(urls.count("Favorites\\x.url"));
    std::sort(leftOut.begin(), leftOut.end());  // in the order the folder lists its names
    EXPECT_EQ(leftOut, L"\x4E0A\x4E0B\x4EAC\x5317\x6771");
}

class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override { forms::Application::Instance().Initialize(); }
};

TEST_F(ChooserTest, CallbackCentresPreselectsAndShowsTheStatusPath) {
    TempFolder dir;
    std::vector<std::pair<UINT, std::string>> sent;
    forms::Form dialog("TChooserStandIn", "Browse", 300, 200);
    dialog.OnMessage = [&](UINT msg, WPARAM wp, LPARAM lp, LRESULT&) {
        if (msg == BFFM_SETSELECTIONA) {
            EXPECT_EQ(wp, static_cast<WPARAM>(TRUE));
            sent.emplace_back(msg, reinterpret_cast<const char*>(lp));
        } else if (msg == BFFM_SETSTATUSTEXTA) {
            sent.emplace_back(msg, reinterpret_cast<const char*>(lp));
        } else {
            return false;
        }
        return true;
    };
    ChooserInitialFolder = dir.path;
    EXPECT_EQ(BrowseFolderCallback(dialog.Handle(), BFFM_INITIALIZED, 0, 0), 0);
    RECT r = dialog.Bounds();
    EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) / 2 - 300 / 2);
    EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) / 2 - 200 / 2);
    EXPECT_EQ(r.right - r.left, 300);

    LPITEMIDLIST item = nullptr;
    std::wstring wide(dir.path.begin(), dir.path.end());
    ASSERT_TRUE(SUCCEEDED(SHParseDisplayName(wide.c_str(), nullptr, &item, 0, nullptr)));
    BrowseFolderCallback(dialog.Handle(), BFFM_SELCHANGED, reinterpret_cast<LPARAM>(item), 0);
    CoTaskMemFree(item);
    LPITEMIDLIST printers = nullptr;
    SHGetSpecialFolderLocation(nullptr, CSIDL_PRINTERS, &printers);
    BrowseFolderCallback(dialog.Handle(), BFFM_SELCHANGED, reinterpret_cast<LPARAM>(printers), 0);
    CoTaskMemFree(printers);
    EXPECT_EQ(sent, (std::vector<std::pair<UINT, std::string>>{
                        {BFFM_SETSELECTIONA, dir.path}, {BFFM_SETSTATUSTEXTA, dir.path}, {BFFM_SETSTATUSTEXTA, ""}}));
}

// Presses a button of the folder browser once it is up.
struct DialogPresser {
    static inline int button;
    static inline bool pressed;
    static BOOL CALLBACK Find(HWND wnd, LPARAM) {
        char cls[32];
        GetClassNameA(wnd, cls, sizeof cls);
        if (std::string(cls) == "#32770" && IsWindowVisible(wnd)) {
            PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(wnd, button)));
            pressed = true;
            return FALSE;
        }
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (!pressed) EnumThreadWindows(GetCurrentThreadId(), Find, 0);
    }
};

TEST_F(ChooserTest, TheShellsBrowserReturnsThePreselectedFolderOrNothing) {
    // Wine's browser matches the preselected path level by level, and a level whose
    // modification time changes meanwhile (the temporary folder, while other programs
    // use it) no longer matches. The root of C: stays quiet.
    TempFolder dir("C:\\");
    for (int button : {IDOK, IDCANCEL}) {
        DialogPresser::button = button;
        DialogPresser::pressed = false;
        UINT_PTR timer = SetTimer(nullptr, 0, 200, DialogPresser::Tick);
        std::string chosen = ChooseFolder("Choose favorites folder:", dir.path);
        KillTimer(nullptr, timer);
        EXPECT_TRUE(DialogPresser::pressed);
        EXPECT_EQ(ChooserInitialFolder, dir.path);
        if (button == IDOK) EXPECT_EQ(chosen, dir.path);
        else EXPECT_EQ(chosen, "");
    }
}

}  // namespace
