// What the uninstaller removes, decided from the text of setup.log alone: the one
// place that says which entry may be undone and which is refused. It changes
// nothing; the uninstaller carries the plan out, and "uninstall /plan" prints it.
#pragma once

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

// The machine the log is read on: the folders nothing may remove, and the files
// that the plan treats specially. Paths without a trailing backslash.
struct PlanContext {
    std::string logPath;          // the log being read
    std::string uninstallerPath;  // the running uninstaller
    // Nothing inside these is removed, except inside an allowed folder below
    // them (the Windows and system folders; on the 9x family the Start menu
    // and the desktop lie inside the Windows folder).
    std::vector<std::string> closedFolders;
    std::vector<std::string> allowedInsideClosed;
    // These, and every folder above them, are never removed: Program Files,
    // the user's shell folders, the temporary folder and the like.
    std::vector<std::string> keptFolders;
};

struct UninstallPlan {
    bool hasLog = false;       // the text has at least one section of a log
    std::string productName;   // Application_Name of [COMMON], may be empty
    std::vector<std::pair<std::string, std::string>> texts;  // [COMMON] key=value lines
    std::vector<PlanStep> steps;  // in the order they are carried out
    std::vector<Refusal> refused;

    // The [COMMON] text with %ProductName% replaced by the product's name; fallback
    // when the log has none.
    std::string Text(const std::string& key, const std::string& fallback) const;
};

// Steps, in order: the before-uninstall program, libraries unregistered, keys
// deleted, values and INI entries removed, shared and system files released, application files deleted, the log,
// folders removed, the uninstaller itself. An entry that is not a full path or a
// key below a known root, that holds "." or ".." or a short name, that lies in the
// Windows folder or is or holds a kept folder, a key at or above one the system
// shares, and a program or library the log does not name as installed, is refused.
UninstallPlan PlanUninstall(const std::string& logText, const PlanContext& context);

// One line per step ("remove-file C:\..."), then one per refusal
// ("refused [APPFILES] entry: reason"), CR LF ends.
std::string DescribePlan(const UninstallPlan& plan);

// The context of the running system for a log at logPath.
PlanContext SystemPlanContext(const std::string& logPath, const std::string& uninstallerPath);
