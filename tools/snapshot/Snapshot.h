// A picture of a Wine prefix (or a Windows machine): every file and folder of the
// drives given, with size and time, and every key and value of the registry roots
// given; two pictures compared, leaving out the prefix's own churn.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace snapshot {

// Entry name to what it looks like:
//   "file C:\path"          -> "size=N time=T" (last write time)
//   "folder C:\path"        -> ""   (a folder's time is the time its list of names last
//                                    changed, which any install and uninstall changes)
//   "key HKLM\path"         -> ""
//   "value HKLM\path|name"  -> "type=N size=N hash=H"
using Picture = std::map<std::string, std::string>;

// A registry root read in one view: on 64-bit Windows a 32-bit program's keys below
// HKLM\SOFTWARE and the classes are kept apart from the 64-bit programs' (Wow6432Node).
struct Root {
    HKEY key;
    std::string name;  // "HKLM", "HKLM32"
    REGSAM view;       // 0, KEY_WOW64_64KEY or KEY_WOW64_32KEY
};

struct Scope {
    std::vector<std::string> folders;  // "C:\"
    std::vector<Root> keys;
};

// C:\ and HKLM, HKCU, HKCR; on 64-bit Windows each root in both views: the 64-bit
// view under the root's name, the 32-bit view under the name followed by 32.
Scope PrefixScope();

// True when this 32-bit process runs on 64-bit Windows.
bool Is64BitWindows();

Picture Take(const Scope& scope);

// What the prefix changes by itself, whatever a program does: each rule is an entry
// name prefix with the reason it is left out of a comparison.
struct Churn {
    const char* prefix;
    const char* why;
};
extern const std::vector<Churn> kWineChurn;

// "+ entry", "- entry" and "~ entry: before -> after" for every difference whose name
// starts with none of the churn prefixes (compared ignoring ASCII case; a rule for a
// root covers its 32-bit view as well).
std::vector<std::string> Difference(const Picture& before, const Picture& after,
                                    const std::vector<Churn>& churn = kWineChurn);

// One "name\tdescription" line per entry, and back.
std::string Save(const Picture& picture);
Picture Load(const std::string& text);

}  // namespace snapshot
