// Carrying out an uninstall plan: each step as the plan gives it, nothing else.
#pragma once

#include "UninstallPlan.h"

#include <functional>
#include <string>
#include <vector>

struct UninstallOutcome {
    // What stayed, each with the reason ("C:\App: not empty").
    std::vector<std::string> kept;
    // Files in use, removed when Windows restarts.
    bool restartNeeded = false;
    // The steps left for after the uninstaller has ended: removing the uninstaller
    // itself and the folders that hold it.
    std::vector<PlanStep> afterExit;
    // Folders that stayed because something the installation did not make is in
    // them (the user's own files, mostly), with the first names found there; each
    // is in kept too, as "folder: not empty".
    struct KeptFolder {
        std::string folder;
        std::vector<std::string> names;
        bool more = false;  // more names than those
    };
    std::vector<KeptFolder> keptFolders;
};

// The uninstaller's exit codes, the one list its usage text and the package's
// documentation follow. When several apply, the first of refused, not removed,
// own files kept and restart is given.
enum UninstallExitCode : int {
    UninstallExitDone = 0,
    UninstallExitDeclined = 1,       // the user answered No
    UninstallExitNoLog = 2,          // no uninstall information
    UninstallExitRefused = 3,        // entries of the log were refused and stay
    UninstallExitOwnFilesKept = 4,   // folders that hold files not installed stay
    UninstallExitNotRemoved = 5,     // parts could not be removed (kept lists them)
    // Silent, and programs run from the target folder: nothing was removed (the
    // system's "file in use by another process").
    UninstallExitProgramsRunning = 32,
    UninstallExitBadCommandLine = 1639,
    UninstallExitRestartNeeded = 3010,  // removed; files in use go at the restart
};
int UninstallExitCodeOf(const UninstallPlan& plan, const UninstallOutcome& outcome);

// The programs running from inside folder (their full paths), this process left out:
// their files cannot be removed until they end.
std::vector<std::string> RunningProgramsIn(const std::string& folder);

// Runs every step up to the uninstaller's own; progress is told the number of
// steps done after each. Never throws for a step that fails.
UninstallOutcome CarryOut(const UninstallPlan& plan, const std::function<void(size_t done)>& progress);

// Removes the files and folders of steps (DeleteFile, DeleteSelf, RemoveFolder);
// what stays is added to outcome.
void RemovePaths(const std::vector<PlanStep>& steps, UninstallOutcome& outcome);

// Deletes a file: a read-only one is made writable first; one in use is deleted
// at the next restart (restartNeeded is set). False when it stays.
bool DeleteInstalledFile(const std::string& path, bool& restartNeeded);
