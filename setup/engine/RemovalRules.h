// What an installation may make and its uninstaller may remove: one set of rules
// for both ends, so that setup refuses a record whose traces the uninstaller would
// refuse to remove, and nothing it installs is left behind for ever.
#pragma once

#include "ErrorLog.h"

#include <functional>
#include <string>
#include <vector>

// The folders of a machine that nothing removes. Paths without a trailing backslash.
struct MachineFolders {
    // Nothing inside these is removed, except inside an allowed folder below them
    // (the Windows and system folders; on the 9x family the Start menu and the
    // desktop lie inside the Windows folder).
    std::vector<std::string> closedFolders;
    std::vector<std::string> allowedInsideClosed;
    // Inside these a file with a SharedDLLs count is released like any counted
    // file (the system folder).
    std::vector<std::string> countedInsideClosed;
    // These, and every folder above them, are never removed: Program Files, the
    // user's shell folders, the temporary folder and the like.
    std::vector<std::string> keptFolders;
};

// The folders of the running system.
MachineFolders SystemMachineFolders();

enum class RemovalKind {
    File,         // a file the installation made
    CountedFile,  // a file released through its SharedDLLs count
    Folder,       // a folder the installation made (removed when empty)
};

// Why the path cannot be something an installation made and its uninstaller
// removes; empty when it can.
std::string RemovalProblem(const std::string& path, RemovalKind kind, const MachineFolders& folders);

// Why "ROOT,path" cannot be a key an installation made; empty when it can.
// createdByInstallation tells whether the installation made a key ("ROOT,path" as
// the log writes it): a key below a class is only the product's when the product
// made the class.
std::string KeyRemovalProblem(const std::string& entry,
                              const std::function<bool(const std::string&)>& createdByInstallation);

// Why the [REGVALUES] entry "ROOT,key,name" cannot be a value an installation added
// and its uninstaller removes; empty when it can. No value of the system's or a user's
// settings (the system's own keys, the profile list, shell folders, the environment,
// the control panel, logon) nor of a class every program relies on, whatever a log says.
std::string ValueRemovalProblem(const std::string& entry);

// Why the [INIENTRIES] entry "file,section[,key]" cannot be one an installation added;
// empty when it can. The file is held to the rule of a file the installation made.
std::string IniEntryRemovalProblem(const std::string& entry, const MachineFolders& folders);

// The rule as setup applies it: what the uninstaller would refuse to remove is not
// made, and an error.log line says why.
class RemovalCheck {
public:
    RemovalCheck(MachineFolders folders, ErrorLog& errors) : folders_(std::move(folders)), errors_(errors) {}
    // True when path may be made; otherwise the line is added (when report is set).
    bool Allows(const std::string& path, RemovalKind kind, bool report) const;
    // The same for the INI file a record would make or add entries to.
    bool AllowsIniFile(const std::string& file, bool report) const { return Allows(file, RemovalKind::File, report); }
    const MachineFolders& Folders() const { return folders_; }

private:
    MachineFolders folders_;
    ErrorLog& errors_;
};

// Path helpers, ASCII case ignored as the file system does.
std::string FoldedText(const std::string& text);
bool SameFoldedText(const std::string& a, const std::string& b);
// path lies below folder (not the folder itself).
bool IsInsideFolder(const std::string& path, const std::string& folder);
bool IsAtOrInsideFolder(const std::string& path, const std::string& folder);
std::string WithoutTrailingBackslash(std::string path);
// What comes before the last backslash of path (a file's folder, a key's parent); empty
// when there is none.
std::string FolderOf(const std::string& path);
// The folder of the program an uninstall entry's command starts (the command unquoted),
// without a trailing backslash; false, folder empty, when the command names no folder.
// setup keeps an earlier log, and the uninstaller trusts a log's digest, by this folder.
bool UninstallerFolder(const std::string& uninstallString, std::string& folder);
