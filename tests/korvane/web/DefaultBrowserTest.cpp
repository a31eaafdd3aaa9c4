// The default browser's command read from the real HKEY_CLASSES_ROOT of the test prefix, with
// the keys the test writes put back afterwards.
#include "DefaultBrowser.h"

#include "WebTestSupport.h"

#include <gtest/gtest.h>

namespace {

using webtest::ClassesKeys;

const char kType[] = "KvTest.HtmlFile";

class DefaultBrowserTest : public ::testing::Test {
protected:
    ClassesKeys keys{{".htm", kType}};
    void SetUp() override {
        ClassesKeys::Delete(".htm");
        ClassesKeys::Delete(kType);
    }
    static std::string TypeCommandKey() { return std::string(kType) + "\\shell\\open\\command"; }
};

TEST_F(DefaultBrowserTest, TheExtensionsOwnCommandComesFirst) {
    ClassesKeys::SetDefault(".htm", kType);
    ClassesKeys::SetDefault(TypeCommandKey(), "C:\\Other\\other.exe %1");
    ClassesKeys::SetDefault(".htm\\shell\\open\\command", "\"C:\\Program Files\\Web\\NETSCAPE.EXE\" -h \"%1\"");
    EXPECT_EQ(GetDefaultBrowserCommand("HTM"), "C:\\Program Files\\Web\\NETSCAPE.EXE");
}

TEST_F(DefaultBrowserTest, OtherwiseTheFileTypesCommandOrItsName) {
    EXPECT_EQ(GetDefaultBrowserCommand("HTM"), "") << "nothing registered";
    ClassesKeys::SetDefault(".htm", kType);
    EXPECT_EQ(GetDefaultBrowserCommand("HTM"), kType) << "a type without an open command gives its name";
    ClassesKeys::SetDefault(TypeCommandKey(), "C:\\IE\\iexplore.exe -nohome %1");
    EXPECT_EQ(GetDefaultBrowserCommand("HTM"), "C:\\IE\\iexplore.exe -nohome");
    ClassesKeys::SetDefault(".htm", "");
    EXPECT_EQ(GetDefaultBrowserCommand("HTM"), "") << "an empty type name";
}

TEST_F(DefaultBrowserTest, ValuesOfAnyTypeAndLengthAreReadSafely) {
    const std::string command = ".htm\\shell\\open\\command";
    std::string longPath = "C:\\" + std::string(10000, 'x') + ".exe";
    ClassesKeys::SetDefault(command, longPath);
    EXPECT_EQ(GetDefaultBrowserCommand("HTM"), longPath);

    DWORD number = 42;
    ClassesKeys::SetDefault(command, REG_DWORD, &number, sizeof(number));
    EXPECT_EQ(GetDefaultBrowserCommand("HTM"), "");

    const char bytes[] = {'C', ':', '\\', 'a', '.', 'e', 'x', 'e'};
    ClassesKeys::SetDefault(command, REG_BINARY, bytes, sizeof(bytes));
    EXPECT_EQ(GetDefaultBrowserCommand("HTM"), "");
    ClassesKeys::SetDefault(command, REG_SZ, bytes, sizeof(bytes));
    EXPECT_EQ(GetDefaultBrowserCommand("HTM"), "C:\\a.exe") << "a text stored without its zero";

    const char withZero[] = "C:\\a.exe\0C:\\hidden.exe";
    ClassesKeys::SetDefault(command, REG_SZ, withZero, sizeof(withZero));
    EXPECT_EQ(GetDefaultBrowserCommand("HTM"), "C:\\a.exe") << "a text ends at its first zero";

    const std::string expandable = "%SystemRoot%\\browser.exe \"%1\"";
    ClassesKeys::SetDefault(command, REG_EXPAND_SZ, expandable.c_str(), static_cast<DWORD>(expandable.size() + 1));
    char root[MAX_PATH];
    GetEnvironmentVariableA("SystemRoot", root, MAX_PATH);
    EXPECT_EQ(GetDefaultBrowserCommand("HTM"), std::string(root) + "\\browser.exe");

    ClassesKeys::Delete(".htm");
    ClassesKeys::SetDefault(".htm", std::string(10000, 't'));
    EXPECT_EQ(GetDefaultBrowserCommand("HTM"), std::string(10000, 't')) << "a type name too long for a key";
}

}  // namespace
