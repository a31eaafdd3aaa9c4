// Backups of a link file.
#include "Backups.h"
#include "LinkRecord.h"
#include "Paths.h"
#include "Platform.h"
#include <algorithm>
#include <windows.h>

namespace {

std::string Stem(const std::string& fileName) {
    std::string name(ExtractFileName(fileName));
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string BackupFolder(const std::string& fileName) {
    return std::string(ExtractFilePath(fileName)) + "Backups";
}

bool IsDay(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The backups on disk, newest first (the day in the name sorts as text).
std::vector<TBackup> FindBackups(const std::string& fileName) {
    const std::string folder = BackupFolder(fileName) + "\\";
    const std::string stem = Stem(fileName);
    std::vector<TBackup> found;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + stem + " *.ldb").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string name = fd.cFileName;
        // "<stem> YYYY-MM-DD.ldb": other files that the pattern matches are not ours.
        if (name.size() != stem.size() + 15 || !SameTextAscii(name.substr(0, stem.size()), stem)) continue;
        std::string day = name.substr(stem.size() + 1, 10);
        if (!IsDay(day) || !SameTextAscii(name.substr(name.size() - 4), ".ldb")) continue;
        TBackup b;
        b.File = folder + name;
        b.Day = day;
        b.Records = static_cast<int>(fd.nFileSizeLow / sizeof(TLinkRecord));
        found.push_back(std::move(b));
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(found.begin(), found.end(), [](const TBackup& a, const TBackup& b) { return a.Day > b.Day; });
    return found;
}

}  // namespace

std::string TodayText() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char buf[16];
    wsprintfA(buf, "%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
    return buf;
}

bool BackUpBeforeSave(const std::string& fileName, const std::string& today) {
    if (GetFileAttributesA(fileName.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    const std::string folder = BackupFolder(fileName);
    const std::string target = folder + "\\" + Stem(fileName) + " " + today + ".ldb";
    if (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    // A file that cannot be read now (another program holds it) cannot be saved over either:
    // the save reports that itself.
    HANDLE probe = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    CloseHandle(probe);
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw EInOutError::FromCode(GetLastError());
    if (!CopyFileA(fileName.c_str(), target.c_str(), TRUE)) throw EInOutError::FromCode(GetLastError());
    std::vector<TBackup> all = FindBackups(fileName);
    for (size_t i = KeptBackups; i < all.size(); ++i) DeleteFileA(all[i].File.c_str());
    return true;
}

std::vector<TBackup> ListBackups(const std::string& fileName) {
    std::vector<TBackup> all = FindBackups(fileName);
    for (TBackup& b : all) {
        HANDLE h = CreateFileA(b.File.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        std::vector<TLinkRecord> block(1024);
        DWORD got = 0;
        while (ReadFile(h, block.data(), static_cast<DWORD>(block.size() * sizeof(TLinkRecord)), &got, nullptr) && got > 0)
            for (size_t i = 0; i < got / sizeof(TLinkRecord); ++i)
                if (!block[i].IsFolder()) ++b.Links;
        CloseHandle(h);
    }
    return all;
}
