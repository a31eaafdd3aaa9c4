// The browsers and profiles of the current user whose bookmarks Korvane can import.
#pragma once
#include "Bookmarks.h"
#include <string>
#include <vector>

struct TBrowserProfile {
    enum Kind { Chromium, Firefox } Is = Chromium;
    std::string Browser;   // "Chrome", "Edge", "Brave", "Vivaldi", "Firefox"
    std::string Profile;   // the profile's name as the browser shows it (ANSI)
    std::string File;      // its Bookmarks file or places.sqlite
    // What the Import menu shows: "Chrome", or "Chrome (Work)" when the browser has several.
    std::string Caption;
    // The folder an import makes: "Imported from Chrome", "Imported from Chrome (Work)".
    std::string FolderName() const { return "Imported from " + Caption; }
};

// Profiles below the given Local and Roaming application data folders: the Chromium family's
// "User Data" folders (a profile is a folder with a Bookmarks file; its name from "Local
// State") and Firefox's profiles.ini (profiles with a places.sqlite).
std::vector<TBrowserProfile> FindBrowserProfiles(const std::string& localAppData, const std::string& roamingAppData);
// The same for the current user's folders.
std::vector<TBrowserProfile> FindBrowserProfiles();

// The profile's bookmarks (a Chromium file read whole, Firefox's database from a copy).
// Throws EBookmarkError naming the file.
TBookmarkTree ReadBrowserProfile(const TBrowserProfile& profile);
