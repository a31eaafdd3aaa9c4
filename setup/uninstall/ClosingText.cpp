// What the uninstaller's closing notice says, apart from its window, so the tests
// can read it from a plain outcome.
#include "UninstallDialog.h"

namespace {

// The closing notice lists this many of the parts that stayed.
const size_t kListedParts = 8;

}  // namespace

std::string ClosingText(const UninstallPlan& plan, const UninstallOutcome& outcome)
{
    // A folder that holds the user's own files is not a failure: it is named, with
    // why it stays, below the notice whatever else happened.
    std::vector<std::string> parts;
    for (const std::string& kept : outcome.kept) {
        bool folder = false;
        for (const UninstallOutcome::KeptFolder& stayed : outcome.keptFolders)
            folder = folder || kept == stayed.folder + ": not empty";
        if (!folder)
            parts.push_back(kept);
    }
    for (const Refusal& refusal : plan.refused)
        parts.push_back(refusal.entry + ": " + refusal.reason);
    std::string text;
    if (parts.empty()) {
        text = plan.Text("Text3", "%ProductName% has been removed from your computer.");
    } else {
        text = plan.Text("Error", "Some parts of %ProductName% could not be removed:");
        for (size_t i = 0; i < parts.size() && i < kListedParts; ++i)
            text += "\r\n" + parts[i];
        if (parts.size() > kListedParts)
            text += "\r\n(" + std::to_string(parts.size() - kListedParts) + " more)";
    }
    if (!outcome.keptFolders.empty()) {
        text += "\r\n\r\n" + plan.Text("Kept", "These folders stay because they hold files that were not installed "
                                                 "with %ProductName%:");
        for (const UninstallOutcome::KeptFolder& stayed : outcome.keptFolders) {
            std::string names;
            for (const std::string& name : stayed.names)
                names += (names.empty() ? "" : ", ") + name;
            text += "\r\n" + stayed.folder + " (" + names + (stayed.more ? ", ..." : "") + ")";
        }
    }
    if (outcome.restartNeeded)
        text += "\r\n\r\n" + plan.Text("Restart", "Files in use are removed when Windows restarts.");
    return text;
}
