// Handlers of the folder and file sections: folders with their parents, and
// files unpacked from setup.zip under the overwrite rules.
#include "FileHandler.h"

#include "FileVersion.h"
#include "FolderCreation.h"
#include "Handles.h"
#include "RecordFields.h"

#include <optional>

namespace {

std::optional<FILETIME> LastWriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return data.ftLastWriteTime;
}

std::string NewTemporaryFile() {
    char folder[MAX_PATH], name[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) return std::string();
    if (!GetTempFileNameA(folder, "tmp", 0, name)) return std::string();
    return name;
}

// Whether the archived file (version and time given) should replace the
// installed one under modes 1 to 6.
bool ShouldReplace(int mode, const std::string& archived, const std::string& installed) {
    if (mode == 1 || mode == 2 || mode == 5 || mode == 6) {
        std::optional<FileVersion> ours = ReadFileVersion(archived);
        std::optional<FileVersion> theirs = ReadFileVersion(installed);
        if (ours && theirs) {
            bool orEqual = mode == 1 || mode == 5;
            if (*theirs < *ours || (orEqual && *ours == *theirs)) return true;
        }
    }
    if (mode >= 3 && mode <= 6) {
        std::optional<FILETIME> ours = LastWriteTime(archived);
        std::optional<FILETIME> theirs = LastWriteTime(installed);
        if (ours && theirs) {
            long order = CompareFileTime(&*ours, &*theirs);
            bool orEqual = mode == 3 || mode == 5;
            return order > 0 || (orEqual && order == 0);
        }
    }
    return false;
}

// The levels of a folder that do not exist, outermost first.
std::vector<std::string> MissingLevels(const std::string& folder) {
    std::vector<std::string> levels;
    if (folder.empty() || FolderExists(folder)) return levels;
    size_t at = FirstLevelStart(folder);
    if (at != std::string::npos) {
        for (size_t slash = folder.find('\\', at); slash != std::string::npos; slash = folder.find('\\', slash + 1)) {
            std::string level = folder.substr(0, slash);
            if (!FolderExists(level)) levels.push_back(level);
        }
    }
    levels.push_back(folder);
    return levels;
}

}  // namespace

bool FolderHandler::Allowed(const std::string& path, bool report) const {
    if (!check_) return true;
    for (const std::string& level : MissingLevels(path))
        if (!check_->Allows(level, RemovalKind::Folder, report)) return false;
    return true;
}

void FolderHandler::Announce(const std::string& record) {
    std::string path = RecordField(SplitRecord(record), 0);
    if (!path.empty() && path.back() == '\\') path.pop_back();
    if (!Allowed(path, false)) return;
    for (const std::string& level : MissingLevels(path)) log_.AnnounceFolder(level);
}

void FolderHandler::Apply(const std::string& record) {
    std::string path = RecordField(SplitRecord(record), 0);
    if (!path.empty() && path.back() == '\\') path.pop_back();
    if (!Allowed(path, true)) return;
    CreateFolderLevels(path, [this](const std::string& level) {
        return RecordAhead(log_, &InstallLog::RecordFolder, level, [&level] { return MakeDirectory(level); });
    });
}

FileHandler::FileHandler(InstallLog& log, HWND statusText, const std::string& archive)
    : zip_(archive), log_(log), statusText_(statusText), family_(CurrentWindowsFamily()) {}

bool FileHandler::Allowed(const std::vector<std::string>& fields, bool report) const {
    if (!check_ || (RecordNumber(fields, 3) & FileFlagNoLog)) return true;
    const std::string& target = fields[2];
    // Counted files of the shared and system sections are released through their count.
    const bool counted = log_.Category() != CategoryApplication && (RecordNumber(fields, 3) & FileFlagShared);
    if (!check_->Allows(target, counted ? RemovalKind::CountedFile : RemovalKind::File, report)) return false;
    const std::string folder = FolderOf(target);
    return folder.empty() || FolderExists(folder) || check_->Allows(folder, RemovalKind::Folder, report);
}

void FileHandler::Announce(const std::string& record) {
    std::vector<std::string> fields = SplitRecord(record);
    if (fields.size() < 3 || !Allowed(fields, false)) return;
    const std::string& target = fields[2];
    size_t slash = target.rfind('\\');
    if (slash == std::string::npos) return;
    const std::string folder = target.substr(0, slash);
    if (!folder.empty() && !FolderExists(folder)) log_.AnnounceFolder(folder);
    if (!(RecordNumber(fields, 3) & FileFlagNoLog) && GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES)
        log_.AnnounceFile(target);
}

void FileHandler::Apply(const std::string& record) {
    std::vector<std::string> fields = SplitRecord(record);
    if (fields.size() < 3) return;
    const std::string& entry = fields[1];
    const std::string& target = fields[2];
    int flags = RecordNumber(fields, 3);
    int mode = RecordNumber(fields, 4);
    if (!Allowed(fields, true)) return;
    ShowStatus(target);

    size_t slash = target.rfind('\\');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash);
    // Only the file's own folder is recorded, not the parents made on the way.
    unsigned long error = CreateFolderLevels(folder, [this, &folder](const std::string& level) {
        if (level != folder) return MakeDirectory(level);
        return RecordAhead(log_, &InstallLog::RecordFolder, level, [&level] { return MakeDirectory(level); });
    });
    if (error != 0 && error != ERROR_ALREADY_EXISTS) return;

    const bool logged = !(flags & FileFlagNoLog);
    // A file this installation's log names already (an installation over an earlier
    // one) holds its use count already: one count per log entry.
    const bool counted = logged && log_.NamesFile(target);
    ExtractResult result = ExtractResult::Done;
    if (GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // A new file is named before it is written; one that cannot be written
        // whole is not left behind, half written or unnamed.
        auto install = [&] {
            result = Install(entry, target, mode);
            if (result == ExtractResult::Done) return true;
            DeleteFileA(target.c_str());
            return false;
        };
        if (logged ? !RecordAhead(log_, &InstallLog::RecordFile, target, install) : !install()) {
            if (result == ExtractResult::Damaged) ReportDamaged(entry);
            return;
        }
    } else {
        result = Install(entry, target, mode);
        if (result != ExtractResult::Done) {
            if (result == ExtractResult::Damaged) ReportDamaged(entry);
            return;
        }
        if (logged) log_.RecordFile(target);
    }
    CountInstalled(target);
    if ((flags & FileFlagShared) && !counted) IncrementSharedDllCount(target);
    if (flags & FileFlagRegister) {
        // Named first: what the library registers is undone by unregistering it.
        if (logged) {
            log_.RecordLibrary(target);
            log_.Flush();
        }
        RegisterLibrary(target);
    }
}

void FileHandler::ReportDamaged(const std::string& entry) {
    damaged_.push_back(entry);
    if (errors_) errors_->Add("Damaged archive member:", entry);
}

void FileHandler::CountInstalled(const std::string& target) {
    if (!counted_.insert(FoldedText(target)).second) return;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &data))
        installedBytes_ += (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void FileHandler::ShowStatus(const std::string& target) {
    // Each text is a message the page's thread must answer before the run goes on;
    // with setup's pause per record every file is shown, without it not all are.
    if (!statusText_ || (statusShown_ && GetTickCount() - statusTime_ < kStatusIntervalMs)) return;
    SendMessageA(statusText_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
    statusShown_ = true;
    statusTime_ = GetTickCount();
}

ExtractResult FileHandler::Install(const std::string& entry, const std::string& target, int mode) {
    if (GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES) return zip_.Extract(entry, target);
    if (mode == 0) return ExtractBeside(entry, target);
    if (mode < 0 || mode > 6) return ExtractResult::Done;
    return Overwrite(entry, target, mode);
}

ExtractResult FileHandler::ExtractBeside(const std::string& entry, const std::string& target) {
    // The member is written whole beside the file it replaces and only then renamed
    // over it: a damaged member, a full disk or a kill leave the old file as it was.
    // The file beside is named in the log while it exists.
    const std::string beside = target + "." + std::to_string(GetCurrentProcessId()) + ".new";
    const InstallLog::Mark mark = log_.GetMark();
    log_.RecordFile(beside);
    log_.Flush();
    ExtractResult result = zip_.Extract(entry, beside);
    if (result == ExtractResult::Done) {
        DWORD attributes = GetFileAttributesA(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesA(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        if (!MoveFileExA(beside.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            // The 9x family has no replacing rename.
            if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED || !CopyFileA(beside.c_str(), target.c_str(), FALSE))
                result = ExtractResult::CannotWrite;
        }
    }
    DeleteFileA(beside.c_str());
    log_.Rollback(mark);
    return result;
}

ExtractResult FileHandler::Overwrite(const std::string& entry, const std::string& target, int mode) {
    std::string temporary = NewTemporaryFile();
    if (temporary.empty()) return ExtractResult::CannotWrite;
    ExtractResult extracted = zip_.Extract(entry, temporary);
    if (extracted != ExtractResult::Done) {
        DeleteFileA(temporary.c_str());
        return extracted;
    }
    ReplaceResult result = ReplaceResult::NotReplaced;
    if (ShouldReplace(mode, temporary, target)) result = ReplaceFile(temporary, target, family_, restartNeeded_);
    if (result != ReplaceResult::ScheduledAtRestart) DeleteFileA(temporary.c_str());
    return ExtractResult::Done;
}

std::string SetupProgramFolder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    std::string folder(path, length);
    size_t slash = folder.rfind('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

void RegisterLibrary(const std::string& target) {
    RunHidden(SetupProgramFolder() + "\\Regsvr32.exe /s \"" + target + "\"", INFINITE);
}

bool RunHidden(std::string commandLine, DWORD waitMs) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    ScopedHandle thread(process.hThread), running(process.hProcess);
    WaitForSingleObject(running.Get(), waitMs);
    return true;
}
