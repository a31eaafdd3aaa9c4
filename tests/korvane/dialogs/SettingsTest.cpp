// The settings owner against the real registry, under a product key of the test's own.
#include "Settings.h"

#include "Forms.h"

#include <gtest/gtest.h>

using namespace settings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    std::string title = "KorvaneSettingsTest" + std::to_string(GetCurrentProcessId());
    void SetUp() override {
        forms::Application::Instance().SetTitle(title);
        forms::Registry().DeleteKey(ProductKey());
    }
    void TearDown() override { forms::Registry().DeleteKey(ProductKey()); }

    // Writes a raw value of any type under the Settings key.
    void Raw(const char* name, DWORD type, const void* data, DWORD size) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey().substr(1).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    void RawText(const char* name, const std::string& text) { Raw(name, REG_SZ, text.c_str(), DWORD(text.size() + 1)); }
    void RawNumber(const char* name, DWORD n) { Raw(name, REG_DWORD, &n, sizeof n); }
};

TEST_F(SettingsTest, KeysFollowTheApplicationTitle) {
    EXPECT_EQ(ProductKey(), "\\SOFTWARE\\" + title);
    EXPECT_EQ(SettingsKey(), "\\SOFTWARE\\" + title + "\\Settings");
    EXPECT_EQ(FileHistoryKey(), "\\SOFTWARE\\" + title + "\\FileHistory");
}

TEST_F(SettingsTest, MissingValuesGiveTheirDefaults) {
    Settings s(Settings::Open::Create);
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(s.Get(MaxFiles), 10);
    EXPECT_FALSE(s.Get(DeleteEntryOnClick));
    EXPECT_TRUE(s.Get(SaveEntryList));
    EXPECT_TRUE(s.Get(OnlyOne));
    EXPECT_FALSE(s.Get(OnlyOne, false));
    EXPECT_EQ(s.Get(Icons), 2);
    EXPECT_EQ(s.Get(Style), 1);
    EXPECT_EQ(s.Get(BrowserHeight), 0);
    EXPECT_EQ(s.Get(LastOpenFile, "default.ldb"), "default.ldb");
}

// Values anyone may have left in the registry: never an error, the default or the nearest
// value in range.
TEST_F(SettingsTest, OddStoredValuesReadAsDefaultsOrWithinRange) {
    const DWORD seven = 7, big = 0xFFFFFFFF;
    RawText(MaxFiles.Name, "abc");
    RawText(Icons.Name, "2");                   // a text where a number belongs
    Raw(Style.Name, REG_BINARY, "\x01", 1);     // binary where a number belongs
    RawNumber(SaveEntryList.Name, 0);
    Raw(OnlyOne.Name, REG_SZ, "1", 2);          // a text where a flag belongs
    RawNumber(BrowserHeight.Name, big);         // -1 as a signed number
    Raw(LastOpenFile.Name, REG_DWORD, &seven, sizeof seven);
    Settings s(Settings::Open::Create);
    EXPECT_EQ(s.Get(MaxFiles), 10);
    EXPECT_EQ(s.Get(Icons), 2);
    EXPECT_EQ(s.Get(Style), 1);
    EXPECT_FALSE(s.Get(SaveEntryList));
    EXPECT_FALSE(s.Get(OnlyOne, false));
    EXPECT_EQ(s.Get(BrowserHeight), 0);
    EXPECT_EQ(s.Get(LastOpenFile, "x"), "x");

    const struct {
        const char* text;
        int want;
    } maxFiles[] = {{"50", 35}, {"0", 1}, {"-5", 1}, {"12", 12}, {"99999999999999999999", 35}, {"3x", 10}, {"", 10}};
    for (const auto& c : maxFiles) {
        RawText(MaxFiles.Name, c.text);
        EXPECT_EQ(Settings(Settings::Open::Create).Get(MaxFiles), c.want) << c.text;
    }
    RawNumber(Icons.Name, 7);
    EXPECT_EQ(Settings(Settings::Open::Create).Get(Icons), 2);
}

TEST_F(SettingsTest, WritersOtherThanSaveNeedTheProductKey) {
    {
        Settings s(Settings::Open::IfProductExists);
        EXPECT_FALSE(s.IsOpen());
        s.Set(LastOpenFile, "C:\\a.ldb");  // goes nowhere
    }
    EXPECT_FALSE(forms::Registry().KeyExists(ProductKey()));
    ASSERT_TRUE(forms::Registry().OpenKey(ProductKey(), true));
    {
        Settings s(Settings::Open::IfProductExists);
        ASSERT_TRUE(s.IsOpen());
        s.Set(LastOpenFile, "C:\\a.ldb");
        s.Set(MaxFiles, 12);
        s.Set(IconTray, false);
        s.Set(Left, -20);
    }
    Settings s(Settings::Open::IfProductExists);
    EXPECT_EQ(s.Get(LastOpenFile, ""), "C:\\a.ldb");
    EXPECT_EQ(s.Get(MaxFiles), 12);
    EXPECT_FALSE(s.Get(IconTray));
    EXPECT_EQ(s.Get(Left), -20);
    forms::Registry reg;
    ASSERT_TRUE(reg.OpenKey(SettingsKey(), false));
    EXPECT_EQ(reg.ReadString("MaxFiles"), "12");  // kept as decimal text
}

TEST_F(SettingsTest, FileHistoryRoundTripsAndPassesOverOddValues) {
    EXPECT_EQ(FileHistoryValueName(0), "File1");
    EXPECT_EQ(FileHistoryValueName(8), "File9");
    EXPECT_EQ(FileHistoryValueName(9), "FileA");
    EXPECT_EQ(FileHistoryValueName(34), "FileZ");

    WriteFileHistory({"C:\\a.ldb"});  // no product key: nothing is written
    EXPECT_FALSE(forms::Registry().KeyExists(FileHistoryKey()));
    EXPECT_TRUE(ReadFileHistory().empty());

    ASSERT_TRUE(forms::Registry().OpenKey(ProductKey(), true));
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i) files.push_back("C:\\f" + std::to_string(i) + ".ldb");
    WriteFileHistory(files);
    files.resize(MaxFileHistory);
    EXPECT_EQ(ReadFileHistory(), files);

    // A key anyone may have written: gaps, a number, an empty text, and far more values than names.
    forms::Registry reg;
    reg.DeleteKey(FileHistoryKey());
    ASSERT_TRUE(reg.OpenKey(FileHistoryKey(), true));
    for (int i = 1; i <= 1000; ++i) reg.WriteString("File" + std::to_string(i), "C:\\n" + std::to_string(i) + ".ldb");
    reg.DeleteValue("File2");
    reg.WriteInteger("File3", 7);
    reg.WriteString("File4", "");
    reg.WriteString("FileB", "C:\\b.ldb");
    EXPECT_EQ(ReadFileHistory(), (std::vector<std::string>{"C:\\n1.ldb", "C:\\n5.ldb", "C:\\n6.ldb", "C:\\n7.ldb",
                                                           "C:\\n8.ldb", "C:\\n9.ldb", "C:\\b.ldb"}));
    // Writing replaces everything that was there.
    WriteFileHistory({"C:\\only.ldb"});
    ASSERT_TRUE(reg.OpenKey(FileHistoryKey(), false));
    EXPECT_FALSE(reg.ValueExists("File500"));
    EXPECT_EQ(ReadFileHistory(), (std::vector<std::string>{"C:\\only.ldb"}));

    ClearFileHistory();
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, FileHistoryKey().substr(1).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 99;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    EXPECT_EQ(values, 0u);
}

}  // namespace
