// Korvane's settings in the registry of the current user: the key "\SOFTWARE\<title>\Settings"
// and its sibling "FileHistory". The one place that knows the keys and each value's name, type,
// default and range.
#pragma once
#include "System.h"

#include <climits>
#include <string>
#include <vector>

namespace settings {

std::string ProductKey();      // "\SOFTWARE\" + the application's title
std::string SettingsKey();     // ProductKey() + "\Settings"
std::string FileHistoryKey();  // ProductKey() + "\FileHistory"

// A boolean kept as REG_DWORD 0 or 1, true when not 0.
struct Flag {
    const char* Name;
    bool Default;
};
// A whole number kept as REG_DWORD.
struct Number {
    const char* Name;
    int Default;
    int Min = INT_MIN;
    int Max = INT_MAX;
};
// A whole number kept as REG_SZ of decimal digits.
struct DigitText {
    const char* Name;
    int Default;
    int Min;
    int Max;
};
// A text kept as REG_SZ.
struct Text {
    const char* Name;
};

// The ReOpen list holds as many files as "FileHistory" has value names.
inline constexpr int MaxFileHistory = 35;
inline constexpr DigitText MaxFiles{"MaxFiles", 10, 1, MaxFileHistory};
inline constexpr Flag DeleteEntryOnClick{"DeleteEntryOnClick", false};
inline constexpr Flag SaveEntryList{"SaveEntryList", true};
// The options dialog shows it on when missing; program start takes a missing value as off.
inline constexpr Flag OnlyOne{"OnlyOne", true};
inline constexpr Flag IconTray{"IconTray", true};
inline constexpr Flag MainStatus{"MainStatus", true};
inline constexpr Flag ToolBar{"ToolBar", true};
inline constexpr Flag ShowPreview{"Show preview panel", true};
inline constexpr Number Icons{"Icons", 2, 0, 2};  // 0 large icons, 1 list, 2 report
inline constexpr Number Style{"Style", 1, 0, 1};  // 0 Classic, 1 Explorer
// 0 stands for "none stored": the main window then takes half the list's height.
inline constexpr Number BrowserHeight{"BrowserHeight", 0, 0, INT_MAX};
inline constexpr Text LastOpenFile{"LastOpenFile"};
inline constexpr Number Left{"Left", 0};
inline constexpr Number Top{"Top", 0};
// 0 stands for "none stored": the main window then takes the desktop work area's size.
inline constexpr Number Height{"Height", 0, 0, INT_MAX};
inline constexpr Number Width{"Width", 0, 0, INT_MAX};

// The open Settings key. Reading never fails: a missing value, one of the wrong type or a
// number that is no number gives the default, a number out of its range is brought into it.
class Settings {
public:
    enum class Open {
        Create,           // creates the product key and "Settings" as needed (Save, program start)
        IfProductExists,  // opens "Settings" (creating it) only below an existing product key
    };
    explicit Settings(Open how);
    bool IsOpen() const { return open_; }
    bool Has(const char* name) const;

    bool Get(const Flag& v) const { return Get(v, v.Default); }
    bool Get(const Flag& v, bool def) const;
    int Get(const Number& v) const;
    int Get(const DigitText& v) const;
    std::string Get(const Text& v, const std::string& def) const;

    // Writers do nothing on a key that is not open.
    void Set(const Flag& v, bool value);
    void Set(const Number& v, int value);
    void Set(const DigitText& v, int value);
    void Set(const Text& v, const std::string& value);

private:
    forms::Registry reg_;
    bool open_ = false;
};

// The "FileHistory" key: the ReOpen list's file names, most recent first, as REG_SZ values named
// "File" and one character, "1".."9" and then "A".."Z".
std::string FileHistoryValueName(int index);  // index 0..MaxFileHistory-1
// The stored names in order. A gap, a value that is no text or is empty, and any value beyond
// the named ones are passed over quietly.
std::vector<std::string> ReadFileHistory();
// Rewrites the key with these names (at most MaxFileHistory), only below an existing product key.
void WriteFileHistory(const std::vector<std::string>& files);
// Deletes the key and creates it again empty.
void ClearFileHistory();

}  // namespace settings
