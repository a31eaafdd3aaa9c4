// Handler of the INI file section: entries in private profile files.
#pragma once

#include "ErrorLog.h"
#include "RecordHandler.h"

// INI entries are not recorded for the uninstaller, and a failed write goes
// unreported; only a record the handler refuses leaves an error line.
class IniFileHandler : public RecordHandler {
public:
    explicit IniFileHandler(ErrorLog& errors) : errors_(errors) {}

    // file,section,key,value; an empty value writes the key with no value. A
    // record with a text longer than kLongestText is refused.
    void Apply(const std::string& record) override;

    // The profile functions take a text's length in bytes, as UTF-16 with its
    // terminating zero, in 16 bits; under Wine a longer text crashes the write.
    static constexpr size_t kLongestText = 32766;

private:
    ErrorLog& errors_;
};
