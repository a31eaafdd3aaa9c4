// The installation run: a worker thread that applies the record sections of
// Setup.ini in their fixed order and reports to the progress page.
#include "InstallWorker.h"

#include "ErrorLog.h"
#include "Exceptions.h"
#include "FileHandler.h"
#include "IniFileHandler.h"
#include "InstallLog.h"
#include "RegistryHandler.h"
#include "SetupConfig.h"
#include "ShortcutHandler.h"

#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

// A benchmark may build this unit with its own pause; setup keeps 50 ms.
#ifndef INSTALL_RECORD_PAUSE_MS
#define INSTALL_RECORD_PAUSE_MS 50
#endif
const DWORD kRecordPauseMs = INSTALL_RECORD_PAUSE_MS;

namespace {

// The command the progress page waits for (UM_INSTALL_DONE).
const WORD kInstallDoneCommand = 1048;

std::atomic<bool> restartNeeded{false};

std::mutex outcomeLock;
RunOutcome lastOutcome;

void PublishRunOutcome(const RunOutcome& outcome) {
    std::lock_guard<std::mutex> lock(outcomeLock);
    lastOutcome = outcome;
}

// Whether a %Name% reference to an existing variable is left in the text, found the
// way expansion scans for them.
bool HoldsKnownReference(const SetupConfig& config, const std::string& text) {
    for (size_t open = text.find('%'); open != std::string::npos; open = text.find('%', open + 1)) {
        size_t close = text.find('%', open + 1);
        if (close == std::string::npos) return false;
        if (config.HasVariable(text.substr(open + 1, close - open - 1))) return true;
    }
    return false;
}

// Thrown between records when a stop was requested.
struct StopRequested {};

const char* const kSections[] = {
    "APPLICATION_FOLDERS", "APPLICATION_FILES", "SHARED_FOLDERS", "SHARED_FILES", "SYSTEM_FOLDERS",
    "SYSTEM_FILES",        "REGISTRY_ENTRIES",  "FILE_TYPES",     "SHORTCUTS",    "INI_FILES"};

const char* const kUninstallRecords[] = {
    "key,HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ProductName%",
    "value,HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ProductName%,DisplayName,S,"
    "%AddRemoveProgramsDescription%",
    "value,HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ProductName%,UninstallString,S,"
    "\"%AppDir%\\uninstall.exe\"",
};

// What Windows and its tools read from an uninstall entry beyond the name and the
// command, each from Setup.ini; a value with empty data is not written.
const char* const kUninstallDetails[] = {
    "value,HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ProductName%,DisplayVersion,S,%ProductVersion%",
    "value,HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ProductName%,Publisher,S,%CompanyName%",
    "value,HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ProductName%,DisplayIcon,S,%DisplayIcon%",
    "value,HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ProductName%,InstallLocation,S,%AppDir%",
    "value,HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ProductName%,URLInfoAbout,S,%ProductURL%",
    // setup can neither change nor repair an installation.
    "value,HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ProductName%,NoModify,D,1",
    "value,HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ProductName%,NoRepair,D,1",
    "value,HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ProductName%,QuietUninstallString,S,"
    "\"%AppDir%\\uninstall.exe\" /S",
};
const char kEstimatedSizeRecord[] =
    "value,HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ProductName%,EstimatedSize,D,";

}  // namespace

RunOutcome LastRunOutcome() {
    std::lock_guard<std::mutex> lock(outcomeLock);
    return lastOutcome;
}

void ResetRunOutcome() { PublishRunOutcome(RunOutcome()); }

bool IsRestartNeeded() { return restartNeeded; }
void SetRestartNeeded(bool needed) { restartNeeded = needed; }

InstallWorker::InstallWorker(HWND page, SetupConfig& config, HWND progressBar, HWND statusText)
    : page_(page), config_(config), progressBar_(progressBar), statusText_(statusText),
      stopEvent_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

InstallWorker::~InstallWorker() {
    if (stopEvent_) CloseHandle(stopEvent_);
}

void InstallWorker::RequestStop() {
    stopRequested_ = true;
    if (stopEvent_) SetEvent(stopEvent_);
}

bool InstallWorker::Wait(DWORD milliseconds) const {
    HANDLE thread = static_cast<HANDLE>(GetHandle());
    DWORD start = GetTickCount();
    for (;;) {
        DWORD passed = GetTickCount() - start;
        DWORD left = milliseconds == INFINITE ? INFINITE : (passed >= milliseconds ? 0 : milliseconds - passed);
        DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, left, QS_SENDMESSAGE);
        if (woke == WAIT_OBJECT_0) return true;
        if (woke != WAIT_OBJECT_0 + 1) return false;
        // The worker may be inside a send to a control of this thread: answer
        // it, or neither thread would go on.
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

std::string InstallWorker::UninstallRecord(const char* record) const {
    // The values go in with their commas written as "&comma;": a product name or a
    // target folder with a comma would otherwise split the record's fields.
    std::string line = record;
    for (const char* name :
         {"ProductName", "AddRemoveProgramsDescription", "AppDir", "ProductVersion", "CompanyName", "DisplayIcon",
          "ProductURL"}) {
        const std::string reference = std::string("%") + name + "%";
        std::string value = config_.GetVariable(name, true);
        for (size_t at = value.find(','); at != std::string::npos; at = value.find(',', at))
            value.replace(at, 1, "&comma;");
        for (size_t at = line.find(reference); at != std::string::npos; at = line.find(reference, at + value.size()))
            line.replace(at, reference.size(), value);
    }
    config_.ExpandVariables(line);
    return line;
}

void InstallWorker::RegisterUninstallEntry(RegistryHandler& registry, unsigned long long installedBytes) {
    for (const char* record : kUninstallRecords) registry.Apply(UninstallRecord(record));
    config_.CopyIniValue("SETUP_INFO", "DisplayIcon");
    for (const char* record : kUninstallDetails) registry.Apply(UninstallRecord(record));
    // Kilobytes, rounded up; the record's number is hexadecimal.
    char size[16];
    std::snprintf(size, sizeof size, "%llx", (installedBytes + 1023) / 1024);
    registry.Apply(UninstallRecord(kEstimatedSizeRecord) + size);
}

void InstallWorker::SetStatus(const char* text) const {
    if (statusText_) SendMessageA(statusText_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void InstallWorker::run() {
    // A failed run ends where it is; the page moves on all the same, and setup
    // tells what happened when it ends.
    RunOutcome outcome;
    outcome.end = RunOutcome::Failed;
    try {
        Install();
        outcome.end = RunOutcome::Completed;
    } catch (const StopRequested&) {
        outcome.end = RunOutcome::Stopped;
    } catch (const FileException& e) {
        outcome.failure = e.Describe();
    } catch (const WinException& e) {
        outcome.failure = e.Describe();
    } catch (...) {
        outcome.failure = "Unknown";
    }
    outcome.damagedMembers = damaged_;
    outcome.errorLines = errorLines_;
    PublishRunOutcome(outcome);
    PostMessageA(page_, WM_COMMAND, MAKEWPARAM(kInstallDoneCommand, 0), 0);
}

void InstallWorker::ProcessSection(const char* section, RecordHandler& handler) {
    // The section's records, expanded once for announcing and applying them.
    struct Record {
        enum { Missing, Unexpanded, Ready } state = Missing;
        std::string text;  // expanded; the raw line when it could not be
    };
    std::vector<Record> records(static_cast<size_t>(config_.GetLineCount(section)));
    if (!imitation_) {
        for (size_t n = 0; n < records.size(); ++n) {
            Record& record = records[n];
            std::string line;
            if (!config_.GetLine(section, static_cast<int>(n), line)) continue;
            record.text = line;
            config_.ExpandVariables(record.text);
            if (HoldsKnownReference(config_, record.text)) {
                // Expansion stops at its bounds (a record longer than they allow, a value
                // that refers to itself); such a record would name literal %Name% paths.
                record.state = Record::Unexpanded;
                record.text = line.substr(0, ErrorLog::kQuotedRecordLength);
                continue;
            }
            record.state = Record::Ready;
            handler.Announce(record.text);
        }
        // What the whole section will create is named on disk in one rewrite.
        log_->Flush();
    }
    for (const Record& record : records) {
        if (stopRequested_) throw StopRequested();
        if (record.state == Record::Ready) {
            handler.Apply(record.text);
            log_->FlushLater();
        } else if (record.state == Record::Unexpanded) {
            errors_->Add("Cannot expand record:", record.text);
        }
        // Sleep(0) would hand the processor to whoever waits for it, every record.
        if (kRecordPauseMs) Sleep(kRecordPauseMs);
        Step(false);
    }
    Step(true);
    log_->ForgetAnnounced();
    log_->Flush();
}

void InstallWorker::Step(bool now) {
    // The steps go to the bar posted, not sent, and gathered when records come faster
    // than anyone sees them (with setup's pause every record is its own step): each
    // one is work for the page's thread, which shares the processor with the run.
    if (!now) ++steps_;
    if (steps_ == 0 || (!now && GetTickCount() - lastStep_ < kStepIntervalMs)) return;
    PostMessageA(progressBar_, steps_ == 1 ? PBM_STEPIT : PBM_DELTAPOS, steps_ == 1 ? 0 : steps_, 0);
    steps_ = 0;
    lastStep_ = GetTickCount();
}

void InstallWorker::Install() {
    int total = 0;
    for (const char* section : kSections) total += config_.GetLineCount(section);
    SendMessageA(progressBar_, PBM_SETRANGE32, 0, total);
    SendMessageA(progressBar_, PBM_SETSTEP, 1, 0);
    SetStatus("");

    imitation_ = config_.IsVariableTrue("Imitation");
    InstallLog& log = config_.CreateInstallLog(imitation_);
    log_ = &log;
    ErrorLog errors(config_.GetAppDir(), [&log](const std::string& path) {
        log.SetCategory(CategoryApplication);
        log.RecordFile(path);
        log.Flush();
    });
    errors_ = &errors;

    auto files = std::make_unique<FileHandler>(log, statusText_);
    if (!files->ArchiveOpen()) throw FileException("setup.zip", FileErrorNotFound);
    files->ReportTo(&errors);
    FolderHandler folders(log);
    const RemovalCheck removal(SystemMachineFolders(), errors);
    files->SetRemovalCheck(&removal);
    folders.SetRemovalCheck(&removal);
    const InstallCategory categories[] = {CategoryApplication, CategoryShared, CategorySystem};
    for (int group = 0; group < 3; ++group) {
        log.SetCategory(categories[group]);
        ProcessSection(kSections[group * 2], folders);
        ProcessSection(kSections[group * 2 + 1], *files);
    }
    SetRestartNeeded(files->RestartNeeded());
    damaged_ = files->DamagedMembers();

    std::vector<std::string> groupFolders;
    SetStatus("Create registry keys");
    auto registry = std::make_unique<RegistryHandler>(log, errors);
    ProcessSection("REGISTRY_ENTRIES", *registry);
    FileTypeHandler fileTypes(*registry);
    ProcessSection("FILE_TYPES", fileTypes);
    {
        ShortcutHandler shortcuts([this](std::string& text) { config_.ExpandVariables(text); }, log, errors,
                                  statusText_);
        shortcuts.SetRemovalCheck(&removal);
        ProcessSection("SHORTCUTS", shortcuts);
        // The program group as the run made it: in the common Start menu for a
        // per-machine installation, the user's own otherwise (or both).
        for (const char* variable : {"CommonAppSCFolder", "AppSCFolder"}) {
            const std::string group = WithoutTrailingBackslash(config_.GetVariable(variable, true));
            for (const std::string& folder : shortcuts.Folders())
                if (!group.empty() && SameFoldedText(folder, group)) groupFolders.push_back(group);
        }
    }
    IniFileHandler ini(errors, &log);
    ini.SetRemovalCheck(&removal);
    ProcessSection("INI_FILES", ini);
    if (stopRequested_) throw StopRequested();

    if (!imitation_) {
        registry->SetRecordAllKeys(true);
        const std::string product = config_.GetProductName();
        if (config_.IsVariableTrue("EnableUninstaller")) {
            // Without a product name the entry would be the Uninstall key itself.
            if (product.empty()) registry->ReportKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
            if (!product.empty()) RegisterUninstallEntry(*registry, files->InstalledBytes());
        }
        WriteUserDataKey(*registry, config_.GetCompanyName(), product, config_.GetProductVersion(),
                         config_.GetAppDir(), config_.GetProgramGroup(), SetupProgramFolder(), groupFolders);
        registry->SetRecordAllKeys(false);
    }

    SetStatus("");
    ShowWindow(page_, SW_HIDE);
    config_.RunAfterInstall(stopEvent_);

    registry.reset();
    files.reset();
    errorLines_ = errors.GetLines();
    const InstallLog::Mark beforeErrors = log.GetMark();
    try {
        errors.Close();
    } catch (...) {
        log.Rollback(beforeErrors);
        throw;
    }
}
