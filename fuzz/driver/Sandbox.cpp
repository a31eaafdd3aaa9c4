// Files and folders of a fuzz run.
#include "Sandbox.h"

#include "TestFolder.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace fuzz {

std::string TempFolderPath() {
    char path[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, path);
    std::string folder(path, n < MAX_PATH ? n : 0);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

bool MakeFolders(const std::string& path) {
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void RemoveTree(const std::string& path) { TestFolder::Remove(path); }

std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(folder + "\\" + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFileBytes(const std::string& path) { return ::ReadFileBytes(path); }

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    return CloseHandle(file) && ok;
}

namespace {

void List(const std::string& folder, const std::string& relative, std::vector<std::string>& out) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(relative + name + "\\");
            List(folder + "\\" + name, relative + name + "\\", out);
        } else {
            out.push_back(relative + name + " " + std::to_string(found.nFileSizeLow));
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

bool IsDeviceName(std::string component) {
    component = component.substr(0, component.find('.'));
    while (!component.empty() && component.back() == ' ') component.pop_back();
    for (char& c : component) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : devices)
        if (component == d) return true;
    return component.size() == 4 && (component.compare(0, 3, "COM") == 0 || component.compare(0, 3, "LPT") == 0) &&
           std::isdigit(static_cast<unsigned char>(component[3]));
}

}  // namespace

bool InputFolder::Renew() {
    // A file may still be open in a process the input started (under Wine, saving a shell link
    // starts a menu builder that reads it): wait a little for it to let go.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 2000; Sleep(20)) {
        RemoveTree(path_);
        if (CreateDirectoryA(path_.c_str(), nullptr)) return true;
    }
    std::string left;
    for (const std::string& entry : TreeListing(path_)) left += " \"" + entry + "\"";
    std::printf("note: %s could not be emptied (%s ); the next inputs use a new folder\n", path_.c_str(), left.c_str());
    path_ = base_ + "-" + std::to_string(++replaced_);
    RemoveTree(path_);
    return CreateDirectoryA(path_.c_str(), nullptr) != 0;
}

std::vector<std::string> TreeListing(const std::string& folder) {
    std::vector<std::string> out;
    List(folder, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

bool IsConfined(const std::string& path, const std::string& folder) {
    // Wine keeps the length of a path given to an ANSI file function in 16 bits: a path of
    // 64 KiB or more wraps around and names a place far shorter, outside the folder.
    if (path.size() >= 32768) return false;
    if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 || path[folder.size()] != '\\')
        return false;
    const std::string rest = path.substr(folder.size() + 1);
    if (rest.find_first_of(":/") != std::string::npos) return false;
    size_t start = 0;
    for (;;) {
        size_t end = rest.find('\\', start);
        std::string component = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The system drops trailing dots and blanks ("..." is ".."), and Wine does so only in
        // part, making names it cannot remove again.
        if ((!component.empty() && (component.back() == '.' || component.back() == ' ')) || IsDeviceName(component))
            return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

}  // namespace fuzz
