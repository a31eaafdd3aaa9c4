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
// happens when fileName does not exist yet, cannot be read (the save then fails on its own), or
// today's copy exists. Throws EInOutError when the copy cannot be made: the caller decides
// whether the save goes on without it.
bool BackUpBeforeSave(const std::string& fileName, const std::string& today);
// The backups of fileName, newest first.
std::vector<TBackup> ListBackups(const std::string& fileName);
// Today in the local calendar as "YYYY-MM-DD".
std::string TodayText();
