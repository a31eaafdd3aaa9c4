// The uninstaller's window: the question, the progress while the plan is carried
// out, and the closing notice, in the texts setup copied into the log's [COMMON].
#pragma once

#include "Uninstaller.h"

#include <windows.h>

#include <string>
#include <vector>

// Asks, carries the plan out on a worker thread and shows how it went. False when
// the user answered No (nothing was done).
bool RunUninstallDialog(HINSTANCE instance, const UninstallPlan& plan, UninstallOutcome& outcome);

// Asks the user to close the programs running from the target folder: true for Retry.
bool AskToClosePrograms(const UninstallPlan& plan, const std::vector<std::string>& programs);

// The notice that there is nothing to uninstall with.
void ShowMissingLog(HINSTANCE instance, const UninstallPlan& plan, const std::string& logPath);

// What the closing notice says: done, or what stayed and what was refused.
std::string ClosingText(const UninstallPlan& plan, const UninstallOutcome& outcome);
