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
};

// The exit code of a silent uninstall that found programs running from the target
// folder and removed nothing (the system's "file in use by another process").
const int kExitProgramsRunning = 32;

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
