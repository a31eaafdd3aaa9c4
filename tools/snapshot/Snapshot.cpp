// Pictures of the file system and the registry, and their difference.
#include "Snapshot.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace snapshot {

// Reasons are given with each rule; the list is kept to what the prefix changed by
// itself in the round trips, once the session's first window had been made.
const std::vector<Churn> kWineChurn = {
    {"value HKLM\\System\\CurrentControlSet\\Control\\ServiceCurrent|",
     "services.exe counts there every service it starts, whenever a program needs one"},
    {"key HKCU\\Software\\Wine\\Temporary System Parameters\\",
     "user32 keeps the session's system parameters there as programs first ask for them"},
    {"value HKCU\\Software\\Wine\\Temporary System Parameters\\",
     "user32 keeps the session's system parameters there as programs first ask for them"},
};

namespace {

std::string Folded(const std::string& text)
{
    std::string folded = text;
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}

uint64_t Hash(const BYTE* data, size_t size)
{
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

void WalkFolder(const std::string& folder, Picture& picture)
{
    WIN32_FIND_DATAA found;
    const std::string base = folder.back() == '\\' ? folder : folder + "\\";
    HANDLE search = FindFirstFileA((base + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> folders;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string path = base + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            picture["folder " + path] = std::string();
            folders.push_back(path);
        } else {
            char description[96];
            std::snprintf(description, sizeof description, "size=%llu time=%08lx%08lx",
                          (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow,
                          found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime);
            picture["file " + path] = description;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (const std::string& path : folders)
        WalkFolder(path, picture);
}

void WalkKey(HKEY key, const std::string& name, REGSAM view, Picture& picture)
{
    picture["key " + name] = std::string();
    DWORD subkeys = 0, maxSubkey = 0, values = 0, maxValueName = 0, maxData = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxValueName,
                         &maxData, nullptr, nullptr) != ERROR_SUCCESS) {
        picture["key " + name] = "unreadable";
        return;
    }
    std::vector<char> valueName(maxValueName + 2);
    std::vector<BYTE> data(maxData + 1);
    for (DWORD i = 0; i < values; ++i) {
        DWORD nameLength = static_cast<DWORD>(valueName.size());
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueA(key, i, valueName.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            continue;
        char description[96];
        std::snprintf(description, sizeof description, "type=%lu size=%lu hash=%016llx", type, size,
                      static_cast<unsigned long long>(Hash(data.data(), size)));
        picture["value " + name + "|" + std::string(valueName.data(), nameLength)] = description;
    }
    std::vector<std::string> names;
    std::vector<char> subkey(maxSubkey + 2);
    for (DWORD i = 0; i < subkeys; ++i) {
        DWORD length = static_cast<DWORD>(subkey.size());
        if (RegEnumKeyExA(key, i, subkey.data(), &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            names.emplace_back(subkey.data(), length);
    }
    for (const std::string& child : names) {
        HKEY opened;
        if (RegOpenKeyExA(key, child.c_str(), 0, KEY_READ | view, &opened) != ERROR_SUCCESS) {
            picture["key " + name + "\\" + child] = "unreadable";
            continue;
        }
        WalkKey(opened, name + "\\" + child, view, picture);
        RegCloseKey(opened);
    }
}

// "key HKLM32\..." read as "key HKLM\...", so that churn rules cover both views.
std::string WithoutView(const std::string& name)
{
    const size_t blank = name.find(' ');
    const size_t root = name.find_first_of("\\|", blank + 1);
    if (blank == std::string::npos || root == std::string::npos || root < blank + 3 ||
        name.compare(root - 2, 2, "32") != 0)
        return name;
    return name.substr(0, root - 2) + name.substr(root);
}

bool Ignored(const std::string& name, const std::vector<Churn>& churn)
{
    const std::string folded = Folded(WithoutView(name));
    for (const Churn& rule : churn) {
        const std::string prefix = Folded(rule.prefix);
        if (folded.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

}  // namespace

bool Is64BitWindows()
{
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

Scope PrefixScope()
{
    Scope scope;
    scope.folders = {"C:\\"};
    const std::vector<std::pair<HKEY, std::string>> roots = {
        {HKEY_LOCAL_MACHINE, "HKLM"}, {HKEY_CURRENT_USER, "HKCU"}, {HKEY_CLASSES_ROOT, "HKCR"}};
    // Both views, read whole: most keys are the same in each, but a picture of one
    // view alone misses what a program wrote in the other.
    const bool both = Is64BitWindows();
    for (const auto& root : roots)
        scope.keys.push_back({root.first, root.second, both ? static_cast<REGSAM>(KEY_WOW64_64KEY) : 0});
    if (both) {
        for (const auto& root : roots)
            scope.keys.push_back({root.first, root.second + "32", KEY_WOW64_32KEY});
    }
    return scope;
}

Picture Take(const Scope& scope)
{
    Picture picture;
    for (const std::string& folder : scope.folders)
        WalkFolder(folder, picture);
    for (const Root& root : scope.keys) {
        // The predefined handle lists the subkeys of this process's own view; a key
        // opened below it with the view flag gives the other's.
        HKEY opened;
        if (RegOpenKeyExA(root.key, "", 0, KEY_READ | root.view, &opened) != ERROR_SUCCESS) {
            picture["key " + root.name] = "unreadable";
            continue;
        }
        WalkKey(opened, root.name, root.view, picture);
        RegCloseKey(opened);
    }
    return picture;
}

std::vector<std::string> Difference(const Picture& before, const Picture& after, const std::vector<Churn>& churn)
{
    std::vector<std::string> lines;
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            if (!Ignored(b->first, churn))
                lines.push_back("- " + b->first);
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            if (!Ignored(a->first, churn))
                lines.push_back("+ " + a->first);
            ++a;
        } else {
            if (a->second != b->second && !Ignored(a->first, churn))
                lines.push_back("~ " + a->first + ": " + b->second + " -> " + a->second);
            ++a;
            ++b;
        }
    }
    return lines;
}

std::string Save(const Picture& picture)
{
    std::string text;
    for (const auto& entry : picture)
        text += entry.first + "\t" + entry.second + "\n";
    return text;
}

Picture Load(const std::string& text)
{
    Picture picture;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            picture[line.substr(0, tab)] = line.substr(tab + 1);
        start = end + 1;
    }
    return picture;
}

}  // namespace snapshot
