// What the uninstaller removes, decided from the text of setup.log alone: the one
// place that says which entry may be undone and which is refused. It changes
// nothing; the uninstaller carries the plan out, and "uninstall /plan" prints it.
#pragma once

#include "RemovalRules.h"

#include <string>
#include <vector>

enum class StepKind {
    RunProgram,         // the before-uninstall record (RunCommand format)
    UnregisterLibrary,  // Regsvr32 /u /s; a shared one only by its last user
    RemoveKey,          // ROOT,path; never a key that still has subkeys
    RemoveValue,        // ROOT,key,name of [REGVALUES]: the value alone
    RemoveIniEntry,     // file,section,key or file,section of [INIENTRIES]; a section only when empty
    ReleaseSharedFile,  // SharedDLLs count down; the file and its count go at 0
    RemoveFile,
    RemoveLog,          // setup.log itself, with its temporary file
    RemoveFolder,       // only when empty
    RemoveSelf,         // the running uninstaller, once it has ended
    RemoveEmptyKey,     // the installer's own shared keys, only when nothing is left in them
    RemoveEmptyFolder,  // a folder the log does not name (above a released shared file or
                        // the target folder), only when empty; one that stays is no failure
};

struct PlanStep {
    StepKind kind;
    std::string target;
};

struct Refusal {
    std::string section;  // without brackets
    std::string entry;
    std::string reason;
};

// The machine the log is read on: the folders nothing may remove, the files that
// the plan treats specially, and what the machine (HKLM, which only administrators
// may change) says about the installation in the log's folder. Paths without a
// trailing backslash.
struct PlanContext : MachineFolders {
    std::string logPath;          // the log being read
    std::string uninstallerPath;  // the running uninstaller
    // The SHA-256 digests (hexadecimal) that setup kept for logs in this folder.
    std::vector<std::string> logDigests;
    // Where a log that does not match is still trusted: the target folder and the
    // program group of the installation.
    std::vector<std::string> trustedFolders;
    // The keys setup itself wrote for that installation ("HKLM,path"): its uninstall
    // entry and the levels of its UserData key.
    std::vector<std::string> ownKeys;
    // The shared files an earlier run of the uninstaller gave a count up for (it was
    // ended before it finished): never released twice.
    std::vector<std::string> releasedBefore;
    // Levels of UserData keys ("HKLM,path", product levels before company levels) that
    // hold nothing but empty levels: what an uninstall ended between removing a
    // product's levels left, which no AppDir names any more. They go, when still
    // empty, with the installer's own keys.
    std::vector<std::string> emptyUserDataLevels;
};

// The value of the uninstall entry where the uninstaller notes each shared file before
// it gives up its count (REG_MULTI_SZ), so that a second run from the entry does not
// give it up again.
extern const char kReleasedFilesValue[];

struct UninstallPlan {
    bool hasLog = false;       // the text has at least one section of a log
    // The log is the one setup wrote (its digest matches): every entry is taken
    // under the rules that hold for all logs. Otherwise only entries inside
    // trustedFolders and the keys of ownKeys are.
    bool logMatches = false;
    std::vector<std::string> trustedFolders;
    // The uninstall entry ("HKLM,path") that notes the released shared files; empty
    // when the plan removes none.
    std::string releaseNotes;
    // Shared files of the log an earlier run released already: no step gives them up again.
    std::vector<std::string> releasedBefore;
    std::string productName;   // Application_Name of [COMMON], may be empty
    std::vector<std::pair<std::string, std::string>> texts;  // [COMMON] key=value lines
    std::vector<PlanStep> steps;  // in the order they are carried out
    std::vector<Refusal> refused;

    // The [COMMON] text with %ProductName% replaced by the product's name; fallback
    // when the log has none.
    std::string Text(const std::string& key, const std::string& fallback) const;
};

// Steps, in order: the before-uninstall program, libraries unregistered, keys
// deleted, values and INI entries removed, shared and system files released,
// application files deleted, folders removed, the log, the uninstall entry and the
// UserData levels, the installer's own keys when empty, the uninstaller itself. Each
// entry is taken once. Refused: an entry that is not a full path on a drive or a key
// below a known root, that holds "." or ".." or a short name, that lies in the Windows
// folder (a counted file in the system folder apart) or is or holds a kept folder, a
// key at or above one the system shares or in one it keeps, a key of a class the log
// did not create, a value in the system's or a user's settings, an INI entry whose
// file a file entry could not name, a program or library the log does not name as
// installed, and, when the log does not match its digest, whatever lies outside the
// trusted folders and keys.
UninstallPlan PlanUninstall(const std::string& logText, const PlanContext& context);

// The rule that applied ("trust all: ..." or "trust only: ..."), then one line per
// step ("remove-file C:\..."), then one per refusal
// ("refused [APPFILES] entry: reason"), CR LF ends.
std::string DescribePlan(const UninstallPlan& plan);

// The context of the running system for a log at logPath.
PlanContext SystemPlanContext(const std::string& logPath, const std::string& uninstallerPath);
