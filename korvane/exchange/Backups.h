// The daily backups of a link file: "<name> YYYY-MM-DD.ldb" in a "Backups" folder beside it.
#pragma once
#include <string>
#include <vector>

constexpr int KeptBackups = 10;

struct TBackup {
    std::string File;     // full path
    std::string Day;      // "YYYY-MM-DD"
    int Links = 0;        // link records in it
    int Records = 0;
};

// Before the first save of a day (today "YYYY-MM-DD"): copies fileName as it is into its
// "Backups" folder and keeps the newest KeptBackups of it. True when a copy was made; nothing
// happens when fileName does not exist yet or today's copy exists. Throws EInOutError when the
// copy cannot be made (the save must not go on over the only good file).
bool BackUpBeforeSave(const std::string& fileName, const std::string& today);
// The backups of fileName, newest first.
std::vector<TBackup> ListBackups(const std::string& fileName);
// Today in the local calendar as "YYYY-MM-DD".
std::string TodayText();
