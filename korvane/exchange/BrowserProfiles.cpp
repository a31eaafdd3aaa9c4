// Finding the browsers' profiles.
#include "BrowserProfiles.h"
#include "ChromiumBookmarks.h"
#include "FirefoxPlaces.h"
#include "Paths.h"
#include "TextRules.h"
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <shlobj.h>
#include <windows.h>

namespace {

bool FileExists(const std::string& f) {
    DWORD a = GetFileAttributesA(f.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> SubFolders(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && fd.cFileName[0] != '.') names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

// A UTF-8 text from a browser's file as the ANSI text of a menu and a folder name.
std::string ToAnsi(const std::string& utf8) { return DescriptionToAnsi(utf8).Text; }

struct ChromiumBrowser {
    const char* Name;
    const char* UserData;   // below Local AppData
};
const ChromiumBrowser kChromium[] = {
    {"Chrome", "Google\\Chrome\\User Data"},
    {"Edge", "Microsoft\\Edge\\User Data"},
    {"Brave", "BraveSoftware\\Brave-Browser\\User Data"},
    {"Vivaldi", "Vivaldi\\User Data"},
};

// Profile folder -> the name the browser shows, from "Local State".
std::map<std::string, std::string> ChromiumProfileNames(const std::string& userData) {
    std::map<std::string, std::string> names;
    std::string text;
    try {
        text = ReadBookmarkFile(userData + "\\Local State");
    } catch (const EBookmarkError&) {
        return names;
    }
    nlohmann::json state = nlohmann::json::parse(text, nullptr, false);
    if (!state.is_object()) return names;
    auto profile = state.find("profile");
    if (profile == state.end() || !profile->is_object()) return names;
    auto cache = profile->find("info_cache");
    if (cache == profile->end() || !cache->is_object()) return names;
    for (auto it = cache->begin(); it != cache->end(); ++it) {
        if (!it.value().is_object()) continue;
        auto name = it.value().find("name");
        if (name != it.value().end() && name->is_string()) names[it.key()] = ToAnsi(name->get<std::string>());
    }
    return names;
}

// profiles.ini: [ProfileN] sections with Name, IsRelative and Path.
std::vector<std::pair<std::string, std::string>> FirefoxProfiles(const std::string& firefox) {
    std::vector<std::pair<std::string, std::string>> found;   // name, folder
    std::string text;
    try {
        text = ReadBookmarkFile(firefox + "\\profiles.ini");
    } catch (const EBookmarkError&) {
        return found;
    }
    std::string section, name, path;
    bool relative = true;
    auto flush = [&] {
        if (StartsWithAscii(section, "PROFILE") && !path.empty()) {
            std::replace(path.begin(), path.end(), '/', '\\');
            found.emplace_back(name.empty() ? path : name, relative ? firefox + "\\" + path : path);
        }
        name.clear();
        path.clear();
        relative = true;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            flush();
            section = line.substr(1, line.size() - 2);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (SameTextAscii(key, "Name")) name = ToAnsi(value);
        else if (SameTextAscii(key, "Path")) path = ToAnsi(value);
        else if (SameTextAscii(key, "IsRelative")) relative = value != "0";
    }
    flush();
    return found;
}

std::string KnownFolder(int csidl) {
    char path[MAX_PATH];
    if (SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return {};
    return path;
}

}  // namespace

std::vector<TBrowserProfile> FindBrowserProfiles(const std::string& localAppData, const std::string& roamingAppData) {
    std::vector<TBrowserProfile> found;
    auto addGroup = [&](std::vector<TBrowserProfile> group) {
        for (TBrowserProfile& p : group) {
            p.Caption = group.size() == 1 ? p.Browser : p.Browser + " (" + p.Profile + ")";
            found.push_back(std::move(p));
        }
    };
    if (!localAppData.empty()) {
        for (const ChromiumBrowser& b : kChromium) {
            const std::string userData = localAppData + "\\" + b.UserData;
            std::vector<std::string> folders = SubFolders(userData);
            // "Default" first, then the others as the browser numbers them.
            std::stable_sort(folders.begin(), folders.end(), [](const std::string& x, const std::string& y) {
                if ((x == "Default") != (y == "Default")) return x == "Default";
                return x.size() != y.size() ? x.size() < y.size() : x < y;
            });
            std::map<std::string, std::string> names;
            bool namesRead = false;
            std::vector<TBrowserProfile> group;
            for (const std::string& f : folders) {
                const std::string file = userData + "\\" + f + "\\Bookmarks";
                if (!FileExists(file)) continue;
                if (!namesRead) {
                    names = ChromiumProfileNames(userData);
                    namesRead = true;
                }
                TBrowserProfile p;
                p.Is = TBrowserProfile::Chromium;
                p.Browser = b.Name;
                auto n = names.find(f);
                p.Profile = n != names.end() && !n->second.empty() ? n->second : f;
                p.File = file;
                group.push_back(std::move(p));
            }
            addGroup(std::move(group));
        }
    }
    if (!roamingAppData.empty()) {
        std::vector<TBrowserProfile> group;
        for (auto& [name, folder] : FirefoxProfiles(roamingAppData + "\\Mozilla\\Firefox")) {
            const std::string file = folder + "\\places.sqlite";
            if (!FileExists(file)) continue;
            TBrowserProfile p;
            p.Is = TBrowserProfile::Firefox;
            p.Browser = "Firefox";
            p.Profile = name;
            p.File = file;
            group.push_back(std::move(p));
        }
        addGroup(std::move(group));
    }
    return found;
}

std::vector<TBrowserProfile> FindBrowserProfiles() {
    return FindBrowserProfiles(KnownFolder(CSIDL_LOCAL_APPDATA), KnownFolder(CSIDL_APPDATA));
}

TBookmarkTree ReadBrowserProfile(const TBrowserProfile& profile) {
    if (profile.Is == TBrowserProfile::Firefox) return ReadFirefoxProfile(profile.File);
    return ReadChromiumBookmarks(ReadBookmarkFile(profile.File));
}
