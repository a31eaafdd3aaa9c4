// Registry, file type and INI records against the real registry and real
// profile files, with every error line read back from the ErrorLog.
#include "ErrorLog.h"
#include "IniFileHandler.h"
#include "InstallLog.h"
#include "RegistryHandler.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using Lines = std::vector<std::string>;

// Cuts registry string data at its first NUL, since REG_SZ data read back carries its terminator;
// with no NUL, find gives npos and the whole string is kept.
std::string Text(const std::string& data) { return data.substr(0, data.find('\0')); }

// Members are built in declaration order, so temp_ must come before log_ and errors_, which take
// paths inside it, and both must come before registry_, which takes them.
class RegistryRecords : public ::testing::Test {
protected:
    TempFolder temp_;
    OwnedKey user_{HKEY_CURRENT_USER, "Software\\KvInstallTest"};
    OwnedKey machine_{HKEY_LOCAL_MACHINE, "Software\\KvInstallTest"};
    InstallLog log_{temp_ / "setup.log", false};
    ErrorLog errors_{temp_.Path(), nullptr};
    RegistryHandler registry_{log_, errors_};
};

// The first Apply makes and records the key; the second finds it present and records nothing; with
// SetRecordAllKeys(true) the third records it although it exists, which is why the expected log
// holds Tool twice.
TEST_F(RegistryRecords, KeyRecordsCreateAndRecordOnlyNewKeysUnlessAllAreRecorded) {
    registry_.Apply("key,HKCU,Software\\KvInstallTest\\Tool");
    registry_.Apply("key,HKCU,Software\\KvInstallTest\\Tool");  // exists: nothing
    registry_.SetRecordAllKeys(true);
    registry_.Apply("key,HKCU,Software\\KvInstallTest\\Tool");
    // Reset so that later Apply calls in this fixture go back to recording only new keys.
    registry_.SetRecordAllKeys(false);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KvInstallTest\\Tool", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // Creating keys, new or existing, must leave no error line.
    EXPECT_TRUE(errors_.GetLines().empty());
    // The missing key above it is made and recorded too, so that it goes with it.
    InstallLog expected(temp_ / "expected.log", false);
    expected.RecordKey("HKCU,Software\\KvInstallTest");
    expected.RecordKey("HKCU,Software\\KvInstallTest\\Tool");
    expected.RecordKey("HKCU,Software\\KvInstallTest\\Tool");
    EXPECT_EQ(log_.Text(), expected.Text());

    // Undo takes the same "root,path" text that RecordKey was given, and the key must be gone
    // afterwards.
    registry_.Undo("HKCU,Software\\KvInstallTest\\Tool");
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KvInstallTest\\Tool", 0, KEY_READ, &key), ERROR_SUCCESS);
}

// Each case pairs a value record with the type and raw bytes read back.
TEST_F(RegistryRecords, ValueRecordsWriteTheirTypesAndReportFailuresCharacterForCharacter) {
    registry_.Apply("key,HKLM,Software\\KvInstallTest");
    struct Case { const char* record; const char* name; DWORD type; std::string data; };
    const Case cases[] = {
        {"value,HKLM,Software\\KvInstallTest,Count,D,10", "Count", REG_DWORD, std::string("\x10\0\0\0", 4)},
        {"value,HKLM,Software\\KvInstallTest,(Default),S,Hello", "", REG_SZ, std::string("Hello\0", 6)},
        {"value,HKLM,Software\\KvInstallTest,Path,string,a&comma;b", "Path", REG_SZ, std::string("a,b\0", 4)},
        {"value,HKLM,Software\\KvInstallTest,Bytes,b,01 ff\t10\r\n1FF", "Bytes", REG_BINARY, "\x01\xff\x10\xff"},
        {"value,HKLM,Software\\KvInstallTest,NoBytes,B, ", "NoBytes", REG_BINARY, ""},
    };
    for (const Case& c : cases) {
        registry_.Apply(c.record);
        DWORD type = 0;
        std::string data;
        ASSERT_TRUE(ReadValue(HKEY_LOCAL_MACHINE, "Software\\KvInstallTest", c.name, type, data)) << c.record;
        EXPECT_EQ(type, c.type) << c.record;
        EXPECT_EQ(data, c.data) << c.record;
    }

    // A value record with no data field writes nothing and logs nothing.
    registry_.Apply("value,HKLM,Software\\KvInstallTest,Empty,S");  // no data: nothing, no error
    DWORD type;
    std::string data;
    EXPECT_FALSE(ReadValue(HKEY_LOCAL_MACHINE, "Software\\KvInstallTest", "Empty", type, data));
    EXPECT_TRUE(errors_.GetLines().empty());

    // Each failing record adds exactly one error line, in call order. The key must already exist
    // for a value; the type letter, the major key and the record type are all matched with case,
    // and 400 commas give an empty major key.
    registry_.Apply("value,HKLM,Software\\KvInstallTest\\Missing,Name,S,x");
    registry_.Apply("value,HKLM,Software\\KvInstallTest,Odd,X,1");
    registry_.Apply("value,HKXX,Software,Name,S,x");
    registry_.Apply("value,hklm,Software,Name,S,x");
    registry_.Apply("Key,HKLM,Software\\KvInstallTest");
    registry_.Apply(std::string(400, ','));
    EXPECT_EQ(errors_.GetLines(),
              (Lines{"Cannot create value:key='Software\\KvInstallTest\\Missing' value name='Name' value type='S' "
                     "value='x",
                     "Cannot create value:key='Software\\KvInstallTest' value name='Odd' value type='X' value='1",
                     "Invalid major key:HKXX", "Invalid major key:hklm",
                     "Invalid record type(need key or value):Key", "Invalid major key:"}));
}

TEST_F(RegistryRecords, UserDataKeyRecordsItsThreeLevelsAndWritesNonEmptyValues) {
    OwnedKey company(HKEY_LOCAL_MACHINE, std::string(kUserDataKey) + "KvTestCo");
    // The empty fifth argument stands for the shortcut folder, which is then not written at all
    // (checked below), while InstallerVersion is written though no argument gives it.
    WriteUserDataKey(registry_, "KvTestCo", "Tool", "1.0", "C:\\Apps\\Tool", "", "Z:\\cd");
    std::string key = std::string(kUserDataKey) + "KvTestCo\\Tool\\1.0";
    DWORD type;
    std::string data;
    ASSERT_TRUE(ReadValue(HKEY_LOCAL_MACHINE, key, "AppDir", type, data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(Text(data), "C:\\Apps\\Tool");
    EXPECT_FALSE(ReadValue(HKEY_LOCAL_MACHINE, key, "AppShortcutFolder", type, data));
    ASSERT_TRUE(ReadValue(HKEY_LOCAL_MACHINE, key, "InstallSource", type, data));
    EXPECT_EQ(Text(data), "Z:\\cd");
    ASSERT_TRUE(ReadValue(HKEY_LOCAL_MACHINE, key, "InstallerVersion", type, data));
    EXPECT_EQ(Text(data), "1.5");

    // The company, product and version levels are each recorded as their own key, outermost first.
    InstallLog expected(temp_ / "expected.log", false);
    expected.RecordKey("HKLM," + std::string(kUserDataKey) + "KvTestCo");
    expected.RecordKey("HKLM," + std::string(kUserDataKey) + "KvTestCo\\Tool");
    expected.RecordKey("HKLM," + key);
    EXPECT_EQ(log_.Text(), expected.Text());
}

// The fields are extension, class name, description, open command and an optional icon. "&comma;"
// is decoded in the description.
TEST_F(RegistryRecords, FileTypeCreatesItsKeysOnceAndRecordsThem) {
    OwnedKey extension(HKEY_CLASSES_ROOT, ".kvinsttest");
    OwnedKey type(HKEY_CLASSES_ROOT, "KvInstTest.Document");
    OwnedKey plainExtension(HKEY_CLASSES_ROOT, ".kvinstplain");
    OwnedKey plainType(HKEY_CLASSES_ROOT, "KvInstPlain");
    FileTypeHandler fileTypes(registry_);
    fileTypes.Apply(".kvinsttest,KvInstTest.Document,Test&comma; document,\"C:\\Tool.exe\" \"%1\",C:\\Tool.exe,2");
    // Since the extension key already exists, nothing is written: the class stays
    // KvInstTest.Document and no log line is added.
    fileTypes.Apply(".kvinsttest,Other,changed,x");  // exists: nothing at all
    // With no icon field, no DefaultIcon key is made (checked at the end).
    fileTypes.Apply(".kvinstplain,KvInstPlain,Plain,open");

    struct Expect { const char* key; const char* value; };
    const Expect expects[] = {
        {".kvinsttest", "KvInstTest.Document"},
        {"KvInstTest.Document", "Test, document"},
        {"KvInstTest.Document\\shell\\open\\command", "\"C:\\Tool.exe\" \"%1\""},
        {"KvInstTest.Document\\DefaultIcon", "C:\\Tool.exe,2"},
        {".kvinstplain", "KvInstPlain"},
    };
    for (const Expect& e : expects) {
        DWORD kind;
        std::string data;
        ASSERT_TRUE(ReadValue(HKEY_CLASSES_ROOT, e.key, "", kind, data)) << e.key;
        EXPECT_EQ(kind, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(Text(data), e.value) << e.key;
    }
    HKEY icon;
    EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, "KvInstPlain\\DefaultIcon", 0, KEY_READ, &icon), ERROR_SUCCESS);

    // Every key made is recorded, the levels below the class key included.
    InstallLog expected(temp_ / "expected.log", false);
    // The shell and open levels are recorded as well as command, in the order they are made:
    // extension, class, then the shell chain, then DefaultIcon.
    for (const char* key : {".kvinsttest", "KvInstTest.Document", "KvInstTest.Document\\shell",
                            "KvInstTest.Document\\shell\\open", "KvInstTest.Document\\shell\\open\\command",
                            "KvInstTest.Document\\DefaultIcon", ".kvinstplain", "KvInstPlain", "KvInstPlain\\shell",
                            "KvInstPlain\\shell\\open", "KvInstPlain\\shell\\open\\command"})
        expected.RecordKey(std::string("HKCR,") + key);
    EXPECT_EQ(log_.Text(), expected.Text());
}

TEST(IniRecords, WriteEntriesIncludingEmptyValues) {
    TempFolder temp;
    std::string file = temp / "tool.ini";
    ErrorLog errors(temp.Path(), nullptr);
    IniFileHandler ini(errors);
    ini.Apply(file + ",Options,Path,C:\\Apps\\Tool");
    // An empty value still writes "Empty=", so the profile read returns "" rather than the default
    // "missing".
    ini.Apply(file + ",Options,Empty,");
    // An empty file name writes nothing.
    ini.Apply(",Options,Lost,x");  // no file: nothing
    char value[MAX_PATH];
    GetPrivateProfileStringA("Options", "Path", "missing", value, MAX_PATH, file.c_str());
    EXPECT_STREQ(value, "C:\\Apps\\Tool");
    GetPrivateProfileStringA("Options", "Empty", "missing", value, MAX_PATH, file.c_str());
    EXPECT_STREQ(value, "");
    // The file holds only the section and the two entries, in the order written.
    EXPECT_EQ(SplitLines(ReadFileText(file)), (Lines{"[Options]", "Path=C:\\Apps\\Tool", "Empty="}));
}

// A text the profile functions cannot take (a setup run crashed on it under Wine) is refused
// with an error line, whichever field holds it; the longest they take is written whole.
TEST(IniRecords, TextsTooLongForProfileFunctionsAreRefusedWithAnErrorLine) {
    TempFolder temp;
    const std::string file = temp / "tool.ini";
    ErrorLog errors(temp.Path(), nullptr);
    IniFileHandler ini(errors);
    // One character past the limit; each record below puts it in a different field, the last one
    // also past 32K.
    const std::string tooLong(IniFileHandler::kLongestText + 1, 'x');
    const std::string records[] = {
        file + "," + tooLong + ",Key,value",
        file + ",Options," + tooLong + ",value",
        file + ",Options,Key," + tooLong,
        file + ",Options,Key," + tooLong + std::string(32 * 1024, 'y'),
    };
    for (const std::string& record : records) ini.Apply(record);
    // Refused records leave no file at all, so nothing was partly written.
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(errors.GetLines().size(), std::size(records));
    for (size_t n = 0; n < std::size(records); ++n)
        EXPECT_EQ(errors.GetLines()[n], "INI record text too long:" + records[n].substr(0, 200));

    // Exactly kLongestText characters is accepted, with no new error line.
    const std::string longest(IniFileHandler::kLongestText, 'z');
    ini.Apply(file + ",Options,Key," + longest);
    EXPECT_EQ(errors.GetLines().size(), std::size(records));
    // Two spare characters leave room for the terminator plus one: a value longer than longest
    // would fill the buffer and return longest.size() + 1, so the comparison would fail instead of
    // passing on a truncated read.
    std::string value(longest.size() + 2, '\0');
    // The returned count excludes the NUL, so resizing to it leaves just the text read.
    value.resize(GetPrivateProfileStringA("Options", "Key", "", &value[0], static_cast<DWORD>(value.size()),
                                          file.c_str()));
    EXPECT_EQ(value, longest);
}

}  // namespace
