// Handler of the INI file section: entries in private profile files.
#include "IniFileHandler.h"

#include "RecordFields.h"

#include <windows.h>

#include <vector>

bool IniSectionExists(const std::string& file, const std::string& section) {
    // The names come as a list of texts each ended by a zero; a buffer that was too
    // small is filled to its size less two.
    std::vector<char> names(4096);
    for (;;) {
        DWORD length = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), file.c_str());
        if (length + 2 < names.size() || names.size() >= (1u << 24)) {
            names.resize(length + 1);
            break;
        }
        names.assign(names.size() * 4, '\0');
    }
    for (size_t at = 0; at < names.size() && names[at];) {
        const std::string name(&names[at]);
        if (lstrcmpiA(name.c_str(), section.c_str()) == 0) return true;
        at += name.size() + 1;
    }
    return false;
}

bool IniKeyExists(const std::string& file, const std::string& section, const std::string& key) {
    // A default no value can have: a line break.
    const char missing[] = "\n";
    char value[4];
    GetPrivateProfileStringA(section.c_str(), key.c_str(), missing, value, sizeof value, file.c_str());
    return std::string(value) != missing;
}

void IniFileHandler::Apply(const std::string& record) {
    std::vector<std::string> fields = SplitRecord(record);
    std::string file = RecordField(fields, 0);
    if (file.empty()) return;
    for (size_t n = 0; n < 4; ++n) {
        if (RecordField(fields, n).size() > kLongestText) {
            errors_.Add("INI record text too long:", record.substr(0, ErrorLog::kQuotedRecordLength));
            return;
        }
    }
    const std::string section = RecordField(fields, 1), key = RecordField(fields, 2);
    auto write = [&] {
        return WritePrivateProfileStringA(section.c_str(), key.c_str(), RecordField(fields, 3).c_str(),
                                          file.c_str()) != FALSE;
    };
    if (!log_ || made_.count(FoldedText(file))) {
        write();
        return;
    }
    // What the record adds, and so what the uninstaller must be able to take away.
    const bool makesFile = GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES;
    std::vector<std::string> entries;
    if (!makesFile && !section.empty()) {
        if (!IniSectionExists(file, section)) entries.push_back(file + "," + section);
        if (!key.empty() && !IniKeyExists(file, section, key)) entries.push_back(file + "," + section + "," + key);
    }
    if (check_) {
        if (makesFile && !check_->AllowsIniFile(file, true)) return;
        for (const std::string& entry : entries) {
            const std::string problem = IniEntryRemovalProblem(entry, check_->Folders());
            if (!problem.empty()) {
                errors_.Add("Cannot install " + problem + ": ", entry);
                return;
            }
        }
    }
    const InstallLog::Mark mark = log_->GetMark();
    if (makesFile) {
        log_->RecordApplicationFile(file);
        made_.insert(FoldedText(file));
    }
    for (const std::string& entry : entries) log_->RecordIniEntry(entry);
    // Named on disk before it is written.
    log_->Flush();
    if (!write()) {
        made_.erase(FoldedText(file));
        log_->Rollback(mark);
    }
}
