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

struct Scope {
    std::vector<std::string> folders;              // "C:\"
    std::vector<std::pair<HKEY, std::string>> keys;  // root and its name ("HKLM")
};

// C:\ and HKLM, HKCU, HKCR.
Scope PrefixScope();

Picture Take(const Scope& scope);

// What the prefix changes by itself, whatever a program does: each rule is an entry
// name prefix with the reason it is left out of a comparison.
struct Churn {
    const char* prefix;
    const char* why;
};
extern const std::vector<Churn> kWineChurn;

// "+ entry", "- entry" and "~ entry: before -> after" for every difference whose name
// starts with none of the churn prefixes (compared ignoring ASCII case).
std::vector<std::string> Difference(const Picture& before, const Picture& after,
                                    const std::vector<Churn>& churn = kWineChurn);

// One "name\tdescription" line per entry, and back.
std::string Save(const Picture& picture);
Picture Load(const std::string& text);

}  // namespace snapshot
