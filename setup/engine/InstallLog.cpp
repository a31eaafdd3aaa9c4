// The install log: everything an installation run created, kept on disk as
// setup.log for the product's uninstaller.
#include "InstallLog.h"

#include "Handles.h"
#include "IniFile.h"
#include "RemovalRules.h"

#include <windows.h>

namespace {

const char* const kSectionNames[] = {"COMMON", "SHAREDFILES", "STDFILES",   "APPFILES",  "APPFOLDERS", "APPDIR",
                                     "REGENTRY", "REGDLLS",   "RUNAPPS",   "INIENTRIES", "REGVALUES"};

const int kCloseAttempts = 25;

size_t Index(LogSection section) { return static_cast<size_t>(section); }

bool WriteWhole(const std::string& path, const std::string& text) {
    ScopedHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    DWORD written = 0;
    return WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

}  // namespace

const char kLogProductKey[] = "Application_Name";
const char kLogBeforeUninstallKey[] = "BeforeUninstall";
const char kLogDigestValue[] = "SetupLogDigest";

const char* LogSectionName(LogSection section) { return kSectionNames[Index(section)]; }

std::string LogTemporaryPath(const std::string& logPath) { return logPath + ".tmp"; }

InstallLog::InstallLog(std::string path, bool imitation) : path_(std::move(path)), imitation_(imitation) {}

InstallLog::~InstallLog() { Close(); }

bool InstallLog::Close() {
    if (closed_) return true;
    closed_ = true;
    return Write(kCloseAttempts);
}

void InstallLog::Add(LogSection section, const std::string& line) {
    if (imitation_) return;
    // [COMMON] holds empty lines on purpose; every other entry is taken once.
    bool known = false;
    if (section != LogSection::Common) {
        int& count = present_[Index(section)][FoldedText(line)];
        known = count > 0;
        if (!known) count = 1;
    }
    if (!known) sections_[Index(section)].push_back(line);
    // An announced entry is on disk already.
    auto& announced = announced_[Index(section)];
    auto found = announced.find(line);
    if (found == announced.end()) {
        changed_ = true;
    } else if (--found->second == 0) {
        announced.erase(found);
    }
}

void InstallLog::Announce(LogSection section, const std::string& line) {
    if (imitation_) return;
    ++announced_[Index(section)][line];
    changed_ = true;
}

void InstallLog::AnnounceFolder(const std::string& path) { Announce(FolderSection(), path); }
void InstallLog::AnnounceFile(const std::string& path) { Announce(FileSection(), path); }

void InstallLog::ForgetAnnounced() {
    for (auto& announced : announced_) announced.clear();
}

void InstallLog::RecordCommon(const std::string& line) { Add(LogSection::Common, line); }

LogSection InstallLog::FolderSection() const {
    return category_ == CategoryApplication ? LogSection::AppDir : LogSection::AppFolders;
}

LogSection InstallLog::FileSection() const {
    switch (category_) {
    case CategorySystem: return LogSection::StdFiles;
    case CategoryShared: return LogSection::SharedFiles;
    default: return LogSection::AppFiles;
    }
}

void InstallLog::RecordFolder(const std::string& path) { Add(FolderSection(), path); }
void InstallLog::RecordFile(const std::string& path) { Add(FileSection(), path); }

void InstallLog::RecordApplicationFile(const std::string& path) { Add(LogSection::AppFiles, path); }
void InstallLog::RecordLibrary(const std::string& path) { Add(LogSection::RegDlls, path); }
void InstallLog::RecordKey(const std::string& rootAndKey) { Add(LogSection::RegEntry, rootAndKey); }
void InstallLog::RecordRun(const std::string& line) { Add(LogSection::RunApps, line); }
void InstallLog::RecordIniEntry(const std::string& line) { Add(LogSection::IniEntries, line); }
void InstallLog::RecordValue(const std::string& line) { Add(LogSection::RegValues, line); }

InstallLog::Mark InstallLog::GetMark() const {
    Mark mark;
    for (size_t s = 0; s < sections_.size(); ++s) mark[s] = sections_[s].size();
    return mark;
}

void InstallLog::KeepEarlier(const std::string& earlierText,
                             const std::function<bool(LogSection section, const std::string& entry)>& keep) {
    const IniFile earlier = IniFile::FromText(earlierText);
    for (size_t s = 1; s < sections_.size(); ++s) {
        const LogSection section = static_cast<LogSection>(s);
        const std::vector<std::string> lines = earlier.GetLines(LogSectionName(section));
        // Written newest first: the oldest is recorded first.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (!it->empty() && keep(section, *it)) Add(section, *it);
        }
    }
}

bool InstallLog::Names(LogSection section, const std::string& entry) const {
    const auto& present = present_[Index(section)];
    auto found = present.find(FoldedText(entry));
    return found != present.end() && found->second > 0;
}

void InstallLog::Rollback(const Mark& mark) {
    for (size_t s = 0; s < sections_.size(); ++s) {
        if (sections_[s].size() > mark[s]) {
            if (s != Index(LogSection::Common)) {
                for (size_t i = mark[s]; i < sections_[s].size(); ++i) --present_[s][FoldedText(sections_[s][i])];
            }
            sections_[s].resize(mark[s]);
            changed_ = true;
        }
    }
}

bool InstallLog::Flush() {
    if (imitation_ || closed_ || !changed_) return true;
    if (!Write()) return false;
    changed_ = false;
    lastWrite_ = GetTickCount();
    return true;
}

void InstallLog::FlushLater() {
    if (changed_ && GetTickCount() - lastWrite_ >= kLaterMs) Flush();
}

std::string InstallLog::Text() const { return TextOf(false); }

std::string InstallLog::DiskText() const { return TextOf(!closed_); }

std::string InstallLog::TextOf(bool withAnnounced) const {
    std::string text;
    for (size_t s = 0; s < sections_.size(); ++s) {
        if (s > Index(kLastAlwaysWrittenSection) && sections_[s].empty() &&
            (!withAnnounced || announced_[s].empty()))
            continue;
        text += "[";
        text += kSectionNames[s];
        text += "]\r\n";
        const std::vector<std::string>& lines = sections_[s];
        if (withAnnounced) {
            for (const auto& announced : announced_[s]) text += announced.first + "\r\n";
        }
        // The uninstaller reads top to bottom: newest first puts files before
        // the folders that hold them, and inner keys before outer ones.
        if (s == Index(LogSection::Common)) {
            for (const std::string& line : lines) text += line + "\r\n";
        } else {
            for (auto it = lines.rbegin(); it != lines.rend(); ++it) text += *it + "\r\n";
        }
    }
    return text;
}

bool InstallLog::Write(int attempts) const {
    if (imitation_) return true;
    const std::string temporary = LogTemporaryPath(path_);
    const std::string text = DiskText();
    if (!WriteWhole(temporary, text)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    // A reader (a virus scanner, someone looking at the log) may hold the log
    // open for a moment; the last write waits for it a little.
    DWORD error = 0;
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExA(temporary.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) return Written(text);
        error = GetLastError();
        if (attempt + 1 >= attempts || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) break;
        Sleep(20);
    }
    // The 9x family has no replacing rename: the log is briefly missing there.
    if (error == ERROR_CALL_NOT_IMPLEMENTED) {
        DeleteFileA(path_.c_str());
        if (MoveFileA(temporary.c_str(), path_.c_str())) return Written(text);
    }
    DeleteFileA(temporary.c_str());
    return false;
}

bool InstallLog::Written(const std::string& text) const {
    if (written_) written_(text);
    return true;
}
