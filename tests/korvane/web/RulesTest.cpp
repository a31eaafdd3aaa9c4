// The pure rules of the web part as tables: which addresses the shell may open, the address Go
// navigates to, the cleaning of a registered browser command and its recognition, and the
// splitting of a browser's window-information reply.
#include "Addresses.h"
#include "DefaultBrowser.h"
#include "OpenUrl.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellOpenableAddress, OnlyWebAddressesAndBareHostsReachTheShell) {
    struct Case { const char* address; const char* opened; const char* why; };
    const Case cases[] = {
        {"http://example.org/a?b=c#d", "http://example.org/a?b=c#d", "web scheme as stored"},
        {"HTTPS://Example.org", "HTTPS://Example.org", "scheme case does not matter"},
        {"ftp://files.example.org/x", "ftp://files.example.org/x", "ftp is a web scheme"},
        {"  http://example.org  ", "http://example.org", "surrounding blanks dropped"},
        {"www.example.org", "http://www.example.org", "bare host gets the web scheme"},
        {"example.org/path/page.htm", "http://example.org/path/page.htm", "bare host with a path"},
        {"localhost:8080/x", "http://localhost:8080/x", "a port is not a scheme"},
        {"calc.exe", "http://calc.exe", "a program name only ever reaches the browser as a host"},
        {"cmd /c del C:\\x", nullptr, "a command line"},
        {"C:\\Windows\\System32\\calc.exe", nullptr, "a program path"},
        {"\\\\server\\share\\run.exe", nullptr, "a network path"},
        {"file:///C:/Windows/System32/calc.exe", nullptr, "file scheme"},
        {"javascript:alert(1)", nullptr, "script scheme"},
        {"mailto:someone@example.org", nullptr, "other schemes"},
        {"http://example.org\" --switch", nullptr, "a quote would end the browser's argument"},
        {"http://example.org/a b", nullptr, "a blank would split the argument"},
        {"http://example.org/\x01x", nullptr, "control characters"},
        {"-switch", nullptr, "not a host"},
        {"", nullptr, "nothing"},
        {"   ", nullptr, "only blanks"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> got = ShellOpenableAddress(c.address);
        if (c.opened) {
            EXPECT_EQ(got.value_or("<nothing>"), c.opened) << c.why;
        } else {
            EXPECT_FALSE(got) << c.why << ": " << *got;
        }
    }
}

TEST(GoAddress, TheWebSchemeGoesOnlyInFrontOfAnAddressWithoutOne) {
    struct Case { const char* typed; const char* address; };
    const Case cases[] = {
        {"example.org", "http://example.org"},
        {"http://example.org", "http://example.org"},
        {"https://example.org", "https://example.org"},
        {"HTTP://EXAMPLE.ORG", "HTTP://EXAMPLE.ORG"},
        {"ftp://files.example.org", "ftp://files.example.org"},
        {"about:blank", "about:blank"},
        {"localhost:8080", "http://localhost:8080"},
        {"C:\\pages\\index.htm", "C:\\pages\\index.htm"},
        {"\\\\server\\pages\\index.htm", "\\\\server\\pages\\index.htm"},
        {"  example.org ", "http://example.org"},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GoAddress(c.typed), c.address) << c.typed;
}

TEST(BrowserCommand, CleaningLeavesTheProgramPath) {
    struct Case { const char* registered; const char* cleaned; };
    const Case cases[] = {
        {"\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" -nohome",
         "C:\\Program Files\\Internet Explorer\\iexplore.exe"},
        {"C:\\NETSCAPE\\PROGRAM\\NETSCAPE.EXE -h \"%1\"", "C:\\NETSCAPE\\PROGRAM\\NETSCAPE.EXE -h"},
        {"\"C:\\Program Files\\Web\\browser.exe\" \"%1\"", "C:\\Program Files\\Web\\browser.exe"},
        {"C:\\WEB\\BROWSER.EXE %1", "C:\\WEB\\BROWSER.EXE"},
        {"C:\\WEB\\BROWSER.EXE", "C:\\WEB\\BROWSER.EXE"},
        {"\"C:\\WEB\\BROWSER.EXE", "C:\\WEB\\BROWSER.EXE"},
        {"htmlfile", "htmlfile"},
        {"%1", ""},
        {"\"\"", ""},
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanBrowserCommand(c.registered), c.cleaned) << c.registered;
}

TEST(BrowserCommand, RecognitionAndTheApplicationToStart) {
    struct Case { const char* command; const char* service; const char* application; };
    const Case cases[] = {
        {"C:\\NETSCAPE\\PROGRAM\\NETSCAPE.EXE -h", "NETSCAPE", "C:\\NETSCAPE\\PROGRAM\\NETSCAPE"},
        {"C:\\Program Files\\Internet Explorer\\iexplore.exe", "iexplore", "C:\\Program Files\\Internet Explorer\\iexplore"},
        {"C:\\PROGRAM FILES\\INTERNET EXPLORER\\IEXPLORE.EXE", "iexplore", "C:\\PROGRAM FILES\\INTERNET EXPLORER\\IEXPLORE"},
        {"C:\\Both\\netscape.exe\\iexplore.exe", "NETSCAPE", "C:\\Both\\netscape"},
        {"C:\\Web\\other.exe", nullptr, "C:\\Web\\other"},
        {"htmlfile", nullptr, "htmlfile"},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        const TBrowserDde* browser = RecognizeBrowser(c.command);
        if (c.service) {
            ASSERT_NE(browser, nullptr) << c.command;
            EXPECT_STREQ(browser->Service, c.service) << c.command;
        } else {
            EXPECT_EQ(browser, nullptr) << c.command;
        }
        EXPECT_EQ(BrowserApplication(c.command), c.application) << c.command;
    }
}

TEST(SplitWindowInfo, QuotedAndUnquotedItems) {
    using Items = std::vector<std::string>;
    struct Case { std::string reply; Items items; const char* why; };
    const Case cases[] = {
        {"\"http://example.org/\",\"Example, a page\"", {"http://example.org/", "Example, a page"}, "address and title"},
        {" \t\"http://example.org/\" , \"Title\" ", {"http://example.org/", "Title"}, "blanks around items"},
        {"\"http://example.org/\"", {"http://example.org/"}, "only an address"},
        {"a,b", {"a", "b"}, "unquoted"},
        {"a b,c", {"a", "b", "c"}, "an unquoted item ends at a blank"},
        {"\"a\",", {"a", ""}, "a trailing comma gives an empty item"},
        {",,", {"", "", ""}, "only commas"},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}, "doubled quotes stand for one"},
        {"\"\"\"\"", {"\""}, "only quotes"},
        {"\"\"", {""}, "an empty quoted item"},
        {"\"unterminated, still one item", {"unterminated, still one item"}, "an open quote runs to the end"},
        {"\"a\"b", {"a", "b"}, "text right after a closing quote starts an item"},
        {std::string("\"a\",\"b\"\0,\"c\"", 11), {"a", "b"}, "a zero ends the reply"},
        {"\xE9t\xE9,x", {"\xE9t\xE9", "x"}, "characters above 127 are not blanks"},
        {"", {}, "empty"},
        {" \r\n", {}, "only blanks"},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitWindowInfo(c.reply), c.items) << c.why;
}

}  // namespace
