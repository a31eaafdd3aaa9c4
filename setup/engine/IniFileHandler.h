// Handler of the INI file section: entries in private profile files.
#pragma once

#include "ErrorLog.h"
#include "InstallLog.h"
#include "RecordHandler.h"
#include "RemovalRules.h"

#include <string>
#include <unordered_set>

// A failed write goes unreported; only a record the handler refuses leaves an
// error line. With an install log, what a record adds is named there first: a file
// it makes as an application file, a section or key it adds to a file that existed
// in the log's INI section, so the uninstaller takes exactly that away again.
class IniFileHandler : public RecordHandler {
public:
    explicit IniFileHandler(ErrorLog& errors, InstallLog* log = nullptr) : errors_(errors), log_(log) {}
    // A record that would make a file or add entries the uninstaller would refuse to
    // remove gets an error.log line and writes nothing (check may be null).
    void SetRemovalCheck(const RemovalCheck* check) { check_ = check; }

    // file,section,key,value; an empty value writes the key with no value. A
    // record with a text longer than kLongestText is refused.
    void Apply(const std::string& record) override;

    // The profile functions take a text's length in bytes, as UTF-16 with its
    // terminating zero, in 16 bits; under Wine a longer text crashes the write.
    static constexpr size_t kLongestText = 32766;

private:
    ErrorLog& errors_;
    InstallLog* log_;
    const RemovalCheck* check_ = nullptr;
    // Files this handler made (names folded): what is added to them goes with them.
    std::unordered_set<std::string> made_;
};

// Whether the file has the section, or the section the key (names compared as the
// profile functions compare them, ignoring case).
bool IniSectionExists(const std::string& file, const std::string& section);
bool IniKeyExists(const std::string& file, const std::string& section, const std::string& key);
