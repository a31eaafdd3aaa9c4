// The main window with its real ways out to the web: the fake browser (tools/fakebrowser) is the
// program registered for .htm files and web addresses, and each command is checked in the
// fake's log of what it was asked, across processes, over real DDE and the real shell.
#include "MainFixture.h"

#include "Browser.h"
#include "../web/WebTestSupport.h"

namespace {

using namespace forms;
using namespace maintest;
using webtest::ClassesKeys;
using webtest::FakeBrowser;
using Lines = std::vector<std::string>;

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Fake(const std::string& exe) { return webtest::FakeBrowserFolder() + "\\" + exe; }

class MainWebTest : public MainTest {
protected:
    ClassesKeys keys{{".htm", "http"}};
    std::unique_ptr<TFBrowser> browser;

    void SetUp() override {
        MainTest::SetUp();
        ClassesKeys::Delete(".htm");
    }
    void TearDown() override {
        // Docked, the browser's contents live in the main window: they go first.
        browser.reset();
        MainTest::TearDown();
    }

    // The fake of this name answers for .htm files, and the other fake for the shell's web
    // addresses, each with the address as its argument.
    static void RegisterBrowser(const std::string& exe) {
        ClassesKeys::SetDefault(".htm\\shell\\open\\command", "\"" + Fake(exe) + "\" \"%1\"");
        ClassesKeys::SetDefault("http\\shell\\open\\command", "\"" + Fake("OTHERWEB.EXE") + "\" \"%1\"");
    }

    // The requests in the fake's log. DDE names are atoms that keep the spelling first given to
    // them in the session, so they are compared without case.
    static Lines Requests(const FakeBrowser& fake) {
        Lines out;
        for (const std::string& l : fake.LogLines())
            if (l.compare(0, 8, "request ") == 0) out.push_back(Lower(l));
        return out;
    }
    // Waits until the log holds this many requests and gives them.
    static Lines WaitForRequests(const FakeBrowser& fake, size_t count) {
        webtest::WaitUntil([&] { return Requests(fake).size() >= count; });
        return Requests(fake);
    }

    // Opens the sample with the preview browser docked in the window, as the program does.
    void OpenSampleWithBrowser() {
        SetSetting("LastOpenFile", WriteLinks("links.ldb"));
        Create();
        browser = std::make_unique<TFBrowser>();
        main->Browser = browser.get();
        browser->PreviewHeight = [this] { return main->PreviewHeight; };
        main->Show();
        PumpMessages(100);
    }
    void Enter() { PressKey(main->ListLinks.Handle(), VK_RETURN, false); }
};

// The two requests that open an address in a new window and bring it up.
Lines OpenedByDde(const std::string& address) {
    return {"request www_openurl " + Lower(address) + ",,0", "request www_activate 0,0"};
}

TEST_F(MainWebTest, BrowseInNewWindowAndOpeningALinkAskTheBrowserByDde) {
    FakeBrowser fake;
    RegisterBrowser("IEXPLORE.EXE");
    ASSERT_TRUE(fake.Start("IEXPLORE.EXE"));
    OpenSample();

    ChooseRow("Blog");
    Command(ListMenu("Browse in new window"));
    ChooseFolder("News/Sport");
    ChooseRow("Scores");
    DoubleClickList();
    ChooseFolder("Art");
    ChooseRow("Gallery");
    Enter();

    Lines want;
    for (const char* address : {"http://blog.example/", "http://scores.example/news", "http://gallery.example/"})
        for (const std::string& line : OpenedByDde(address)) want.push_back(line);
    EXPECT_EQ(WaitForRequests(fake, want.size()), want);
    // Nothing went the shell's way as well.
    for (const std::string& l : fake.LogLines()) EXPECT_NE(l.compare(0, 15, "start OTHERWEB"), 0) << l;
}

TEST_F(MainWebTest, BrowseInActiveWindowHandsTheAddressToTheShell) {
    FakeBrowser fake({"lifetime=2000"});
    RegisterBrowser("IEXPLORE.EXE");
    OpenSample();
    ChooseRow("Blog");
    Command(ListMenu("Browse in active window"));
    EXPECT_TRUE(fake.WaitForLine("start OTHERWEB.EXE \"http://blog.example/\"")) << fake.Log();
    ASSERT_TRUE(fake.WaitForLine("exit"));
    EXPECT_EQ(Requests(fake), Lines{}) << "no conversation with the .htm browser";
}

TEST_F(MainWebTest, TheCaptureButtonsTakeWhatTheBrowserShowsAndNothingElse) {
    FakeBrowser fake;
    RegisterBrowser("IEXPLORE.EXE");
    OpenSample();
    struct Case {
        const char* reply;  // the fake's reply to the window-information request
        const char* url;
        const char* description;
    };
    const Case cases[] = {
        {"text:\"http://page.example/a,b\",\"Page, \"\"quoted\"\"\",\"0\"", "http://page.example/a,b",
         "Page, \"quoted\""},
        {"nozero:\"http://page.example/\"", "http://page.example/", "typed description"},
        {"none", "typed url", "typed description"},
        {"text:", "typed url", "typed description"},
        {"text:\\x00\"http://hidden.example/\"", "typed url", "typed description"},
        {"text:\"http://unterminated.example/", "http://unterminated.example/", "typed description"},
        // The reply is text in the code page: its characters reach the fields as they are.
        {"text:\"http://caf\xE9.example/\",\"Caf\xE9 \x97 menu\"", "http://caf\xE9.example/", "Caf\xE9 \x97 menu"},
    };
    auto captureBoth = [&] {
        addItem->EditName.SetText("typed url");
        addItem->EditDescription.SetText("typed description");
        Click(addItem->BCaptureURL);
        Click(addItem->BCaptureTitle);
    };
    int result = WhileShown([&] { main->BAdd->Click(); }, [&] {
        // Before any browser runs: nobody answers, nothing is started, nothing changes.
        captureBoth();
        EXPECT_EQ(addItem->EditName.Text(), "typed url");
        EXPECT_EQ(addItem->EditDescription.Text(), "typed description");
        ASSERT_TRUE(fake.Start("IEXPLORE.EXE"));
        for (const Case& c : cases) {
            fake.Configure({std::string("reply.WWW_GetWindowInfo=") + c.reply});
            captureBoth();
            EXPECT_EQ(addItem->EditName.Text(), c.url) << c.reply;
            EXPECT_EQ(addItem->EditDescription.Text(), c.description) << c.reply;
        }
        addItem->SetModalResult(mrCancel);
    });
    EXPECT_EQ(result, mrCancel);
    // Each button asked the browser once, for its active window.
    EXPECT_EQ(Requests(fake), Lines(2 * std::size(cases), "request www_getwindowinfo 0xffffffff"));
    Lines starts;
    for (const std::string& l : fake.LogLines())
        if (l.compare(0, 6, "start ") == 0) starts.push_back(l);
    EXPECT_EQ(starts, Lines{"start IEXPLORE.EXE "}) << "the test's own start only: the capture starts nothing";
}

TEST_F(MainWebTest, WithThePreviewShownTheListOpensLinksInThePreviewOnly) {
    if (webtest::WineWouldAskForAnEngine())
        GTEST_SKIP() << "mshtml is enabled: run through scripts/as-test-user (WINEDLLOVERRIDES=mshtml=)";
    FakeBrowser fake;
    RegisterBrowser("IEXPLORE.EXE");
    ASSERT_TRUE(fake.Start("IEXPLORE.EXE"));
    OpenSampleWithBrowser();
    Lines navigated;
    browser->WebBrowser.OnBeforeNavigate = [&](const std::string& url) { navigated.push_back(url); };
    Command(main->MPreview);
    ASSERT_TRUE(browser->Visible());

    ChooseRow("Blog");
    DoubleClickList();
    EXPECT_EQ(browser->Caption(), "http://blog.example/");
    int last = browser->ComboAddress.Count() - 1;
    EXPECT_EQ(browser->ComboAddress.ItemText(last), "http://blog.example/");
    EXPECT_EQ(browser->ComboAddress.ItemIndex(), last);
    ChooseRow("Search");
    Enter();
    EXPECT_EQ(browser->Caption(), "http://search.example/");
    EXPECT_EQ(browser->ComboAddress.Text(), "http://search.example/");
    EXPECT_TRUE(webtest::WaitUntil([&] { return navigated.size() >= 2; }));
    EXPECT_EQ(navigated, (Lines{"http://blog.example/", "http://search.example/"}));

    // With the preview hidden again the browser is asked: its log then holds that request only.
    Command(main->MPreview);
    ChooseRow("Archive site");
    Enter();
    EXPECT_EQ(WaitForRequests(fake, 2), OpenedByDde("http://archive.example/"));
    EXPECT_EQ(navigated.size(), 2u);
}

}  // namespace
