// The install log: everything an installation run created, kept on disk as
// setup.log for the product's uninstaller while the run goes on. The one
// writer of the format; the uninstaller reads it through the names below.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

enum InstallCategory {
    CategoryApplication = 0,
    CategorySystem = 1,
    CategoryShared = 2,
};

// The sections of setup.log, in the order of the file. The nine first are written
// always; those after them only when they hold entries.
enum class LogSection {
    Common, SharedFiles, StdFiles, AppFiles, AppFolders, AppDir, RegEntry, RegDlls, RunApps,
    // What INI records added to files that existed: "file,section" for a section,
    // "file,section,key" for a key (the record's fields hold no comma).
    IniEntries,
    // Values that registry records wrote, where none was, into keys that existed:
    // "ROOT,key,name", a comma inside the key or the name written "&comma;".
    RegValues,
    Count
};
const LogSection kLastAlwaysWrittenSection = LogSection::RunApps;
// The section's name without brackets ("APPFILES").
const char* LogSectionName(LogSection section);
// The key of [COMMON] that names the product, and the [RUNAPPS] key of the
// program run before uninstalling.
extern const char kLogProductKey[];
extern const char kLogBeforeUninstallKey[];
// The value of the uninstall entry (HKLM, which only administrators may change) that
// holds the SHA-256 of setup.log as setup last wrote it: a log that matches is this
// installation's own, whatever folder it lies in.
extern const char kLogDigestValue[];
// The file that setup.log is rewritten through: written whole, then renamed
// over the log, so the log on disk is never half written. An uninstaller
// removes it with the log.
std::string LogTemporaryPath(const std::string& logPath);

class InstallLog {
public:
    // path is the full name of setup.log; an imitation log records nothing
    // and writes nothing.
    InstallLog(std::string path, bool imitation);
    // Writes setup.log unless Close did already; a failure goes unreported.
    ~InstallLog();
    InstallLog(const InstallLog&) = delete;
    InstallLog& operator=(const InstallLog&) = delete;

    const std::string& Path() const { return path_; }
    bool Imitation() const { return imitation_; }

    void SetCategory(InstallCategory category) { category_ = category; }
    InstallCategory Category() const { return category_; }

    // Told the text of the log after every write of it to disk (the digest goes with it).
    void SetWrittenCallback(std::function<void(const std::string& text)> written) { written_ = std::move(written); }

    // The entries of the log an earlier installation left in the same place, kept as
    // the oldest ones (the [COMMON] lines are this run's): keep says which entry of
    // which section stays. Each entry is in the log once, whoever records it again.
    void KeepEarlier(const std::string& earlierText,
                     const std::function<bool(LogSection section, const std::string& entry)>& keep);
    // Whether the section holds the entry (ASCII case ignored).
    bool Names(LogSection section, const std::string& entry) const;
    // Whether the section of the current category's files holds path.
    bool NamesFile(const std::string& path) const { return Names(FileSection(), path); }

    // Handlers record what they are about to create before they create it and
    // Flush, so that a run that is killed leaves a log naming all it made; an
    // action that then fails takes its entries back with Rollback.
    void RecordCommon(const std::string& line);
    // A created folder, in the section of the current category.
    void RecordFolder(const std::string& path);
    // An installed file, in the section of the current category.
    void RecordFile(const std::string& path);
    // A file that belongs to the application whatever the category
    // (shortcuts, error.log).
    void RecordApplicationFile(const std::string& path);
    void RecordLibrary(const std::string& path);
    // rootAndKey: root text, a comma, the key path (HKLM,Software\Maker).
    void RecordKey(const std::string& rootAndKey);
    void RecordRun(const std::string& line);
    void RecordIniEntry(const std::string& line);
    void RecordValue(const std::string& line);

    // How far every section has come; Rollback drops what was recorded since.
    using Mark = std::array<size_t, static_cast<size_t>(LogSection::Count)>;
    Mark GetMark() const;
    void Rollback(const Mark& mark);

    // What a run of records is about to create, named on disk all at once (one
    // rewrite of the log for a section of files instead of one per file): the
    // entries are written with the log but are not part of its text until a
    // Record operation records them. Forget drops those that never were.
    void AnnounceFolder(const std::string& path);
    void AnnounceFile(const std::string& path);
    void ForgetAnnounced();

    // Rewrites setup.log when something was recorded since the last write that
    // the file on disk does not name yet. A failure (the target folder may not
    // exist yet) is tried again at the next call. True when the file on disk
    // names everything recorded. Nothing happens in imitation and after Close.
    bool Flush();
    // Flush, but at most every kLaterMs: for entries of things that existed before
    // the run (an installed file kept or replaced), which need not be named first.
    void FlushLater();

    // The text of setup.log: nine sections, CR LF line ends, every section
    // but [COMMON] newest first. While a run goes on, the file on disk holds the
    // announced entries too.
    std::string Text() const;

    // Writes setup.log, replacing an earlier one; false when the file cannot
    // be created or written. Nothing happens (true) in imitation. A log held
    // open by a reader is tried again, attempts times in all.
    bool Write(int attempts = 1) const;
    // Write once: later calls and the destructor write nothing.
    bool Close();

private:
    static const unsigned long kLaterMs = 250;

    // Where a folder or a file of the current category goes.
    LogSection FolderSection() const;
    LogSection FileSection() const;
    void Add(LogSection section, const std::string& line);
    void Announce(LogSection section, const std::string& line);
    std::string DiskText() const;
    bool Written(const std::string& text) const;
    std::string TextOf(bool withAnnounced) const;

    std::string path_;
    bool imitation_;
    bool closed_ = false;
    // Something recorded is not named on disk yet.
    bool changed_ = false;
    unsigned long lastWrite_ = 0;
    InstallCategory category_ = CategoryApplication;
    std::array<std::vector<std::string>, static_cast<size_t>(LogSection::Count)> sections_;
    // The entries of each section in upper case, to take each once.
    std::array<std::unordered_map<std::string, int>, static_cast<size_t>(LogSection::Count)> present_;
    std::function<void(const std::string&)> written_;
    // Announced entries not recorded yet, with how many times each was announced.
    std::array<std::unordered_map<std::string, int>, static_cast<size_t>(LogSection::Count)> announced_;
};

// Names entry in the log on disk (through record, one of the Record operations)
// and only then makes it; when make fails the entry is taken back. So a run
// ended between the two leaves nothing the log does not name. make keeps the
// system's last error when it fails.
template <class Make>
bool RecordAhead(InstallLog& log, void (InstallLog::*record)(const std::string&), const std::string& entry,
                 Make make) {
    const InstallLog::Mark mark = log.GetMark();
    (log.*record)(entry);
    const bool named = log.Flush();
    if (make()) {
        // What was made may be the folder the log goes into: name it now.
        if (!named) log.Flush();
        return true;
    }
    log.Rollback(mark);
    return false;
}
