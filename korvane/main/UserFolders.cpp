// The user's folders and the profile file of the Open dialog's folder.
#include "UserFolders.h"

#include "System.h"

#include <windows.h>
#include <shlobj.h>

namespace {

const char kPathsSection[] = "KorvanesPaths";
const char kPathsKey[] = "Korvanes.exe";
const char kProfileName[] = "Korvanes.ini";

std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

std::string FolderOf(const std::string& file) {
    size_t slash = file.find_last_of('\\');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// Makes the folder and the folders above it that are missing.
void MakeFolders(const std::string& folder) {
    if (folder.empty() || forms::DirectoryExists(folder)) return;
    MakeFolders(FolderOf(folder));
    CreateDirectoryA(folder.c_str(), nullptr);
}

}  // namespace

std::string UserProfileFile() {
    std::string appData = ShellFolder(CSIDL_APPDATA);
    return appData.empty() ? std::string() : appData + "\\Korvane\\" + kProfileName;
}

std::string OldProfileFile() {
    char windows[MAX_PATH] = "";
    UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
    return n == 0 || n >= MAX_PATH ? std::string() : std::string(windows, n) + "\\" + kProfileName;
}

std::string DocumentsFolder() { return ShellFolder(CSIDL_PERSONAL); }

std::string ReadRememberedFolder(const std::string& profile, const std::string& oldProfile) {
    if (profile.empty()) return {};
    if (!forms::FileExists(profile) && !oldProfile.empty() && forms::FileExists(oldProfile)) {
        MakeFolders(FolderOf(profile));
        CopyFileA(oldProfile.c_str(), profile.c_str(), TRUE);
    }
    char folder[256] = "";
    GetPrivateProfileStringA(kPathsSection, kPathsKey, "", folder, sizeof folder, profile.c_str());
    return folder;
}

void WriteRememberedFolder(const std::string& profile, const std::string& folder) {
    if (profile.empty()) return;
    MakeFolders(FolderOf(profile));
    WritePrivateProfileStringA(kPathsSection, kPathsKey, folder.c_str(), profile.c_str());
}
