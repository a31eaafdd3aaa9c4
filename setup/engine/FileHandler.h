// Handlers of the folder and file sections: folders with their parents, and
// files unpacked from setup.zip under the overwrite rules.
#pragma once

#include "ErrorLog.h"
#include "InstallLog.h"
#include "RecordHandler.h"
#include "RemovalRules.h"
#include "ReplaceFile.h"
#include "ZipReader.h"

#include <windows.h>

#include <string>
#include <unordered_set>
#include <vector>

class FolderHandler : public RecordHandler {
public:
    explicit FolderHandler(InstallLog& log) : log_(log) {}
    // Records whose folders the uninstaller would refuse are skipped (check may be null).
    void SetRemovalCheck(const RemovalCheck* check) { check_ = check; }
    // Every missing level of the folder.
    void Announce(const std::string& record) override;
    // Field 1: the folder; it is created level by level and every level
    // created is recorded, parents first.
    void Apply(const std::string& record) override;

private:
    bool Allowed(const std::string& path, bool report) const;

    InstallLog& log_;
    const RemovalCheck* check_ = nullptr;
};

// FileFlags bits of field 4.
enum FileFlag {
    FileFlagRegister = 2,
    FileFlagShared = 4,
    FileFlagNoLog = 8,
};

class FileHandler : public RecordHandler {
public:
    // Opens the archive (normally "setup.zip" in the current folder).
    // statusText may be null.
    FileHandler(InstallLog& log, HWND statusText, const std::string& archive = "setup.zip");

    bool ArchiveOpen() const { return zip_.IsOpen(); }
    // Records whose file the uninstaller would refuse are skipped (check may be null).
    void SetRemovalCheck(const RemovalCheck* check) { check_ = check; }

    // The target's folder and the target, when they do not exist yet.
    void Announce(const std::string& record) override;
    // Fields: unused, archive entry, target path, FileFlags, OverwriteMode.
    void Apply(const std::string& record) override;

    // A file in use was replaced, or scheduled to be, on the NT family.
    bool RestartNeeded() const { return restartNeeded_; }

    // Where a damaged member is reported ("Damaged archive member:" and its name);
    // without it the member is only listed in DamagedMembers.
    void ReportTo(ErrorLog* errors) { errors_ = errors; }
    // The members whose data failed to inflate or its CRC, in the order met.
    const std::vector<std::string>& DamagedMembers() const { return damaged_; }
    // Bytes of every file the records installed or kept (each file once), for
    // the size the uninstall entry shows.
    unsigned long long InstalledBytes() const { return installedBytes_; }

private:
    static const DWORD kStatusIntervalMs = 40;

    bool Allowed(const std::vector<std::string>& fields, bool report) const;
    void ShowStatus(const std::string& target);
    ExtractResult Install(const std::string& entry, const std::string& target, int mode);
    ExtractResult ExtractBeside(const std::string& entry, const std::string& target);
    ExtractResult Overwrite(const std::string& entry, const std::string& target, int mode);
    void CountInstalled(const std::string& target);
    void ReportDamaged(const std::string& entry);

    ZipReader zip_;
    InstallLog& log_;
    HWND statusText_;
    bool statusShown_ = false;
    DWORD statusTime_ = 0;
    WindowsFamily family_;
    bool restartNeeded_ = false;
    ErrorLog* errors_ = nullptr;
    std::vector<std::string> damaged_;
    std::unordered_set<std::string> counted_;
    unsigned long long installedBytes_ = 0;
    const RemovalCheck* check_ = nullptr;
};

// The folder that holds the running program, without a trailing backslash.
std::string SetupProgramFolder();

// Runs Regsvr32.exe /s "target" from the program's folder, hidden, and waits
// for it; failures are ignored.
void RegisterLibrary(const std::string& target);

// Runs the command line hidden and waits for it up to waitMs; false when it cannot
// be started.
bool RunHidden(std::string commandLine, DWORD waitMs);
