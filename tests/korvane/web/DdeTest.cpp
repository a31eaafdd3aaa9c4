// Opening addresses and capturing the browser's page over real DDE with the fake browser
// (tools/fakebrowser) in its own process, registered as the .htm handler of the test prefix.
#include "DdeClient.h"
#include "OpenUrl.h"

#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using webtest::ClassesKeys;
using webtest::FakeBrowser;
using webtest::FakeBrowserFolder;
using webtest::TempFolder;
using Lines = std::vector<std::string>;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return s;
}

// DDE names are atoms, which keep the spelling first given to them: the log is compared without
// case. Only the requests and connections count; "disconnect" lines only tell a step ended.
Lines Conversation(const FakeBrowser& fake) {
    Lines out;
    for (const std::string& l : fake.LogLines())
        if (l.compare(0, 8, "connect ") == 0 || l.compare(0, 8, "request ") == 0) out.push_back(Lower(l));
    return out;
}

Lines Starts(const FakeBrowser& fake) {
    Lines out;
    for (const std::string& l : fake.LogLines())
        if (l.compare(0, 6, "start ") == 0) out.push_back(l);
    return out;
}

std::string Fake(const std::string& exe) { return FakeBrowserFolder() + "\\" + exe; }

class DdeTest : public ::testing::Test {
protected:
    ClassesKeys keys{{".htm", "http"}};
    void SetUp() override { ClassesKeys::Delete(".htm"); }
    static void RegisterBrowser(const std::string& command) {
        ClassesKeys::SetDefault(".htm\\shell\\open\\command", command);
    }
};

TEST_F(DdeTest, ARunningBrowserOpensTheAddressAndComesUp) {
    struct Case { const char* exe; const char* registered; const char* address; Lines conversation; };
    const Case cases[] = {
        {"NETSCAPE.EXE", "\"%s\" -h \"%%1\"", "http://example.org/a,b",
         {"connect netscape www_openurl", "request www_openurl http://example.org/a,b,,0x0,0x0",
          "connect netscape www_activate", "request www_activate 0xffffffff,0x0"}},
        {"IEXPLORE.EXE", "\"%s\" -nohome", "http://example.org/ie",
         {"connect iexplore www_openurl", "request www_openurl http://example.org/ie,,0",
          "connect iexplore www_activate", "request www_activate 0,0"}},
    };
    for (const Case& c : cases) {
        FakeBrowser fake({"quit-after=WWW_Activate"});
        char command[1024];
        snprintf(command, sizeof(command), c.registered, Fake(c.exe).c_str());
        RegisterBrowser(command);
        ASSERT_TRUE(fake.Start(c.exe));
        EXPECT_TRUE(OpenUrlByDde(c.address)) << c.exe;
        ASSERT_TRUE(fake.WaitForExit()) << c.exe;
        EXPECT_EQ(Conversation(fake), c.conversation) << c.exe;
    }
}

TEST_F(DdeTest, ABrowserThatDoesNotAnswerIsStartedByItsQuotedPathAndAskedAgain) {
    FakeBrowser fake({"quit-after=WWW_Activate"});
    TempFolder folder;
    std::string program = folder.Dir("kv fake browser") + "\\NETSCAPE.EXE";
    ASSERT_TRUE(CopyFileA(Fake("NETSCAPE.EXE").c_str(), program.c_str(), FALSE));
    // Run unquoted, the path would start "kv.exe" of the folder above first.
    ASSERT_TRUE(CopyFileA(Fake("OTHERWEB.EXE").c_str(), (folder.path + "\\kv.exe").c_str(), FALSE));
    RegisterBrowser(program + " -h %1");

    EXPECT_TRUE(OpenUrlByDde("http://example.org/started"));
    ASSERT_TRUE(fake.WaitForLine("exit"));
    EXPECT_EQ(Starts(fake), Lines{"start NETSCAPE.EXE "}) << "started alone, without arguments";
    EXPECT_EQ(Conversation(fake), (Lines{"connect netscape www_openurl",
                                          "request www_openurl http://example.org/started,,0x0,0x0",
                                          "connect netscape www_activate", "request www_activate 0xffffffff,0x0"}));
}

TEST_F(DdeTest, AStepWithoutAReplyEndsTheConversation) {
    FakeBrowser fake({"reply.WWW_OpenURL=none"});
    RegisterBrowser(Fake("IEXPLORE.EXE"));
    ASSERT_TRUE(fake.Start("IEXPLORE.EXE"));

    EXPECT_FALSE(OpenUrlByDde("http://example.org/1"));
    ASSERT_TRUE(fake.WaitForLine("disconnect WWW_OpenURL"));
    EXPECT_EQ(Conversation(fake), (Lines{"connect iexplore www_openurl", "request www_openurl http://example.org/1,,0"}));

    fake.Configure({"reply.WWW_Activate=none", "quit-after=WWW_Activate"});
    EXPECT_FALSE(OpenUrlByDde("http://example.org/2"));
    ASSERT_TRUE(fake.WaitForExit());
    EXPECT_EQ(Conversation(fake).back(), "request www_activate 0,0");
}

TEST_F(DdeTest, AReplyLaterThanTenSecondsCountsAsNone) {
    FakeBrowser fake({"reply.WWW_OpenURL=late", "quit-after=WWW_OpenURL"});
    RegisterBrowser(Fake("IEXPLORE.EXE"));
    ASSERT_TRUE(fake.Start("IEXPLORE.EXE"));
    DWORD start = GetTickCount();
    EXPECT_FALSE(OpenUrlByDde("http://example.org/late"));
    DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, 9500u);
    EXPECT_LT(waited, 30000u);
    ASSERT_TRUE(fake.WaitForExit(30000));
    EXPECT_EQ(Conversation(fake), (Lines{"connect iexplore www_openurl", "request www_openurl http://example.org/late,,0"}));
}

// A window of the thread that waits for a browser: counts what it paints and what it is sent,
// and the keys and commands that reach it.
struct WaitingWindow {
    static constexpr UINT kAsk = WM_APP + 1;
    static constexpr UINT kCommand = WM_APP + 2;
    static inline std::atomic<int> paints{0}, answers{0}, commands{0};
    HWND hwnd = nullptr;
    WaitingWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KvDdeWaitingWindow";
        RegisterClassA(&wc);
        hwnd = CreateWindowA(wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                             wc.hInstance, nullptr);
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd);
        paints = answers = commands = 0;
    }
    ~WaitingWindow() { DestroyWindow(hwnd); }
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(w, &ps);
            EndPaint(w, &ps);
            ++paints;
            return 0;
        }
        case kAsk: ++answers; return 42;
        case kCommand: case WM_KEYDOWN: ++commands; return 0;
        }
        return DefWindowProcA(w, msg, wp, lp);
    }
};

// While a browser is waited for (here a request it answers too late), the waiting thread's
// windows paint and answer what is sent to them, but a key or a posted command waits until the
// exchange is over: it can start no second command in the middle of the first.
TEST_F(DdeTest, WhileABrowserIsWaitedForTheWindowsPaintAndAnswerButTakeNoInput) {
    FakeBrowser fake({"reply.WWW_OpenURL=late", "quit-after=WWW_OpenURL"});
    RegisterBrowser(Fake("IEXPLORE.EXE"));
    ASSERT_TRUE(fake.Start("IEXPLORE.EXE"));
    WaitingWindow window;
    std::atomic<bool> returned{false};
    bool answeredWhileWaiting = false, paintedWhileWaiting = false, commandsWhileWaiting = true;
    std::thread meanwhile([&] {
        const Lines asked{"connect iexplore www_openurl", "request www_openurl http://example.org/wait,,0"};
        if (!webtest::WaitUntil([&] { return Conversation(fake) == asked; })) return;
        DWORD_PTR answer = 0;
        answeredWhileWaiting = SendMessageTimeoutA(window.hwnd, WaitingWindow::kAsk, 0, 0, SMTO_BLOCK, 3000, &answer) &&
                               answer == 42 && !returned;
        PostMessageA(window.hwnd, WM_KEYDOWN, VK_DELETE, 0);
        PostMessageA(window.hwnd, WaitingWindow::kCommand, 0, 0);
        const int before = WaitingWindow::paints;
        InvalidateRect(window.hwnd, nullptr, TRUE);
        for (DWORD start = GetTickCount(); GetTickCount() - start < 3000 && WaitingWindow::paints == before;) Sleep(10);
        paintedWhileWaiting = WaitingWindow::paints > before && !returned;
        commandsWhileWaiting = WaitingWindow::commands > 0;
    });
    EXPECT_FALSE(OpenUrlByDde("http://example.org/wait"));
    returned = true;
    const int commandsAtReturn = WaitingWindow::commands;
    meanwhile.join();
    EXPECT_TRUE(answeredWhileWaiting);
    EXPECT_TRUE(paintedWhileWaiting);
    EXPECT_FALSE(commandsWhileWaiting);
    EXPECT_EQ(commandsAtReturn, 0);
    MSG msg;
    while (PeekMessageA(&msg, window.hwnd, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(WaitingWindow::commands, 2) << "kept for after the exchange";
    ASSERT_TRUE(fake.WaitForExit(30000));
}

TEST_F(DdeTest, OtherBrowsersAreNotAskedByDde) {
    // This fake answers every browser service: a conversation it was asked for would show.
    FakeBrowser fake({"quit-after=WWW_GetWindowInfo"});
    ASSERT_TRUE(fake.Start("OTHERWEB.EXE"));
    for (const std::string& r : {"\"" + Fake("OTHERWEB.EXE") + "\" \"%1\"", std::string("htmlfile")}) {
        RegisterBrowser(r);
        EXPECT_FALSE(OpenUrlByDde("http://example.org/")) << r;
    }
    // The capture's request is logged before it is answered: after it, the log holds all earlier ones.
    EXPECT_EQ(GetBrowserWindowInfo("IExplore"), "1");
    ASSERT_TRUE(fake.WaitForExit());
    EXPECT_EQ(Conversation(fake), (Lines{"connect iexplore www_getwindowinfo", "request www_getwindowinfo 0xffffffff"}));
}

TEST_F(DdeTest, BrokenRegistrationsAndOverlongAddressesFail) {
    for (const std::string& r : {std::string(10000, 'N') + "NETSCAPE.EXE", std::string("C:\\nowhere\\IEXPLORE.EXE %1")}) {
        RegisterBrowser(r);
        EXPECT_FALSE(OpenUrlByDde("http://example.org/")) << r.substr(r.size() - 30);
    }
    FakeBrowser fake({"quit-after=WWW_OpenURL"});
    RegisterBrowser(Fake("IEXPLORE.EXE"));
    ASSERT_TRUE(fake.Start("IEXPLORE.EXE"));
    EXPECT_FALSE(OpenUrlByDde("http://example.org/" + std::string(300, 'a'))) << "an item too long for a DDE name";
    ASSERT_TRUE(fake.WaitForExit());
    EXPECT_EQ(Conversation(fake), Lines{"connect iexplore www_openurl"});
}

TEST_F(DdeTest, CaptureSplitsWhateverTheBrowserReplies) {
    using Items = std::vector<std::string>;
    struct Case { std::string reply; Items items; };
    const Case cases[] = {
        {"text:\"http://example.org/\",\"Example, the page\"", {"http://example.org/", "Example, the page"}},
        {"text:\"http://example.org/\"", {"http://example.org/"}},
        {"nozero:\"http://example.org/\",\"Title\"", {"http://example.org/", "Title"}},
        {"text:\"\"\"\"", {"\""}},
        {"text:\"http://example.org/,\"unterminated", {"http://example.org/,", "unterminated"}},
        {"text:\"a\"\\x00,\"hidden\"", {"a"}},
        {"text:", {}},
        {"none", {}},
    };
    FakeBrowser fake;
    ASSERT_TRUE(fake.Start("IEXPLORE.EXE"));
    for (const Case& c : cases) {
        fake.Configure({"reply.WWW_GetWindowInfo=" + c.reply});
        EXPECT_EQ(SplitWindowInfo(GetBrowserWindowInfo("IExplore")), c.items) << c.reply;
    }
    fake.Configure({"reply.WWW_GetWindowInfo=big:1048576"});
    Items big = SplitWindowInfo(GetBrowserWindowInfo("IExplore"));
    ASSERT_EQ(big.size(), 2u);
    EXPECT_EQ(big[0], "http://big.example/");
    EXPECT_EQ(big[1], std::string(1048576, 'T'));
    EXPECT_EQ(Conversation(fake).back(), "request www_getwindowinfo 0xffffffff");
}

TEST_F(DdeTest, CaptureStartsNothingWhenNoBrowserAnswers) {
    // A program of the service's name where a search would find it first.
    FakeBrowser decoy;
    TempFolder folder;
    ASSERT_TRUE(CopyFileA(Fake("OTHERWEB.EXE").c_str(), (folder.path + "\\IExplore.exe").c_str(), FALSE));
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(folder.path.c_str());
    std::string info = GetBrowserWindowInfo("IExplore");
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(info, "");
    EXPECT_EQ(decoy.Log(), "");
}

TEST_F(DdeTest, WithoutDdeOnlyWebAddressesReachTheShell) {
    FakeBrowser fake({"lifetime=1000"});
    std::string other = Fake("OTHERWEB.EXE");
    RegisterBrowser("\"" + other + "\" \"%1\"");
    ClassesKeys::SetDefault("http\\shell\\open\\command", "\"" + other + "\" \"%1\"");

    EXPECT_FALSE(OpenUrlInBrowser("\"" + other + "\" marker"));
    EXPECT_FALSE(OpenUrlInBrowser("cmd /c \"" + other + "\" marker"));
    EXPECT_FALSE(OpenUrlInActiveWindow(nullptr, other));
    EXPECT_TRUE(OpenUrlInBrowser("www.example.org"));
    ASSERT_TRUE(fake.WaitForLine("exit"));
    EXPECT_EQ(Starts(fake), Lines{"start OTHERWEB.EXE \"http://www.example.org\""});
}

}  // namespace
