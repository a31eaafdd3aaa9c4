// Carrying out an uninstall plan.
#include "Uninstaller.h"

#include "FileHandler.h"
#include "Handles.h"
#include "IniFileHandler.h"
#include "InstallLog.h"
#include "RecordFields.h"
#include "RegistryHandler.h"
#include "ReplaceFile.h"
#include "RunCommand.h"

#include <windows.h>
#include <tlhelp32.h>

#include <set>

namespace {

// A library's unregistration that hangs must not hold the uninstaller forever.
const DWORD kRegsvr32WaitMs = 60 * 1000;

bool Gone(DWORD attributes)
{
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return false;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

void Unregister(const std::string& library)
{
    char system[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(system, MAX_PATH);
    std::string program = length > 0 && length < MAX_PATH ? std::string(system) + "\\regsvr32.exe" : "regsvr32.exe";
    RunHidden("\"" + program + "\" /u /s \"" + library + "\"", kRegsvr32WaitMs);
}

// Deletes a key that has no keys below it; what stays is told in why.
bool DeleteKey(const std::string& entry, std::string& why)
{
    size_t comma = entry.find(',');
    HKEY root = RegistryRoot(entry.substr(0, comma));
    const std::string path = entry.substr(comma + 1);
    {
        ScopedKey key;
        LONG opened = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive());
        if (opened == ERROR_FILE_NOT_FOUND)
            return true;
        if (opened != ERROR_SUCCESS) {
            why = "cannot be opened";
            return false;
        }
        DWORD subkeys = 0;
        // The 9x family would delete the whole tree: only a key without keys below
        // it goes, whatever the system.
        if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            subkeys > 0) {
            why = "has keys below it";
            return false;
        }
    }
    if (RegDeleteKeyA(root, path.c_str()) == ERROR_SUCCESS)
        return true;
    why = "cannot be deleted";
    return false;
}

// Deletes a value the installation added to a key that was there before.
bool DeleteValue(const std::string& entry, std::string& why)
{
    std::string rootText, path, name;
    SplitValueEntry(entry, rootText, path, name);
    ScopedKey key;
    LONG opened = RegOpenKeyExA(RegistryRoot(rootText), path.c_str(), 0, KEY_SET_VALUE, key.Receive());
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    LONG deleted = opened == ERROR_SUCCESS
                       ? RegDeleteValueA(key.Get(), name == "(Default)" ? nullptr : name.c_str())
                       : opened;
    if (deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND)
        return true;
    why = "cannot be deleted";
    return false;
}

// Removes the section when nothing is left in it.
void RemoveEmptyIniSection(const std::string& file, const std::string& section)
{
    char lines[4] = {};
    if (GetPrivateProfileSectionA(section.c_str(), lines, sizeof lines, file.c_str()) == 0 &&
        IniSectionExists(file, section))
        WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
}

// Removes a key an installation added to an INI file, or a section it added once
// nothing is left in it; a file that is gone is not made again. A section that the
// removed key leaves empty goes too: an installation that added a key to a section
// another one made logs only the key, and the one that made the section may have
// been removed first.
void RemoveIniEntry(const std::string& entry)
{
    std::vector<std::string> fields = SplitRecord(entry);
    const std::string& file = fields[0];
    if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    if (fields.size() == 3) {
        if (!IniKeyExists(file, fields[1], fields[2]))
            return;
        WritePrivateProfileStringA(fields[1].c_str(), fields[2].c_str(), nullptr, file.c_str());
    }
    RemoveEmptyIniSection(file, fields[1]);
}

// The installer's own key, deleted only when nothing at all is left in it.
void DeleteEmptyKey(const std::string& entry)
{
    size_t comma = entry.find(',');
    HKEY root = RegistryRoot(entry.substr(0, comma));
    const std::string path = entry.substr(comma + 1);
    {
        ScopedKey key;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
            return;
        DWORD subkeys = 1, values = 1;
        if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            subkeys > 0 || values > 0)
            return;
    }
    RegDeleteKeyA(root, path.c_str());
}

// Why the path must not be touched: a folder on the way to it is a link (a symbolic
// link, a junction, a mount point) that would lead elsewhere, maybe to a user's
// documents. The path itself may be a link: removing it removes the link alone.
std::string LinkOnTheWay(const std::string& path)
{
    for (size_t slash = path.find('\\', 3); slash != std::string::npos; slash = path.find('\\', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        const DWORD attributes = GetFileAttributesA(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return "reached through a link (" + folder + ")";
    }
    return std::string();
}

// Notes file in the uninstall entry's list of released shared files before its count
// is given up: an uninstall ended after that and run again from the entry skips it.
void NoteRelease(const std::string& entry, const std::string& file)
{
    if (entry.empty())
        return;
    ScopedKey key;
    if (RegOpenKeyExA(RegistryRoot(entry.substr(0, entry.find(','))), entry.substr(entry.find(',') + 1).c_str(), 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, key.Receive()) != ERROR_SUCCESS)
        return;
    std::vector<char> notes(65536);
    DWORD type = 0, size = static_cast<DWORD>(notes.size() - 2);
    if (RegQueryValueExA(key.Get(), kReleasedFilesValue, nullptr, &type, reinterpret_cast<BYTE*>(notes.data()),
                         &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ)
        size = 0;
    std::string list(notes.data(), size);
    while (!list.empty() && list.back() == '\0')
        list.pop_back();
    if (!list.empty())
        list += '\0';
    list += file;
    list += std::string(2, '\0');
    RegSetValueExA(key.Get(), kReleasedFilesValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                   static_cast<DWORD>(list.size()));
}

// A library that other products share stays registered for them: it is
// unregistered only when this plan's releases bring its count to 0.
bool LastUser(const UninstallPlan& plan, const std::string& library)
{
    // Released by an earlier run: the last user's count is gone with it.
    for (const std::string& released : plan.releasedBefore) {
        if (lstrcmpiA(released.c_str(), library.c_str()) == 0)
            return SharedDllCount(library) <= 0;
    }
    long releases = 0;
    for (const PlanStep& step : plan.steps) {
        if (step.kind == StepKind::ReleaseSharedFile && lstrcmpiA(step.target.c_str(), library.c_str()) == 0)
            ++releases;
    }
    if (releases == 0)
        return true;
    long count = SharedDllCount(library);
    return count >= 0 && count <= releases;
}

const size_t kNamesOfKeptFolder = 3;

// The folder with the first names in it; skip (the running uninstaller, which goes
// after its end) is left out.
UninstallOutcome::KeptFolder KeptFolderOf(const std::string& path, const std::string& skip = std::string())
{
    UninstallOutcome::KeptFolder kept{path, {}, false};
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return kept;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == ".." || lstrcmpiA((path + "\\" + name).c_str(), skip.c_str()) == 0)
            continue;
        if (kept.names.size() == kNamesOfKeptFolder) {
            kept.more = true;
            break;
        }
        kept.names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return kept;
}

class Remover {
public:
    explicit Remover(UninstallOutcome& outcome) : outcome_(outcome), family_(CurrentWindowsFamily()) {}

    void File(const std::string& path)
    {
        const std::string link = LinkOnTheWay(path);
        if (!link.empty()) {
            Keep(path, link);
            return;
        }
        bool later = false;
        if (!DeleteInstalledFile(path, later))
            Keep(path, "cannot be deleted");
        if (later) {
            outcome_.restartNeeded = true;
            for (std::string folder = FolderOf(path); !folder.empty(); folder = FolderOf(folder))
                waitingFolders_.insert(folder);
        }
    }

    void Folder(const std::string& path, bool report = true)
    {
        const std::string link = LinkOnTheWay(path);
        if (!link.empty()) {
            Keep(path, link);
            return;
        }
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (Gone(attributes) || RemoveDirectoryA(path.c_str()))
            return;
        // A folder that waits for a file in use goes at the same restart.
        if (waitingFolders_.count(path) && DeleteAtRestart(path, family_))
            return;
        if (!report)
            return;
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        Keep(path, folder ? "not empty" : "not a folder");
        if (folder)
            outcome_.keptFolders.push_back(KeptFolderOf(path));
    }

    void Keep(const std::string& what, const std::string& why) { outcome_.kept.push_back(what + ": " + why); }

    // The folders left for after the uninstaller's end that hold a file deleted at the
    // restart go at that restart too, after the file.
    void ScheduleWaiting(const std::vector<PlanStep>& steps)
    {
        for (const PlanStep& step : steps) {
            if ((step.kind == StepKind::RemoveFolder || step.kind == StepKind::RemoveEmptyFolder) &&
                waitingFolders_.count(step.target))
                DeleteAtRestart(step.target, family_);
        }
    }

private:
    UninstallOutcome& outcome_;
    WindowsFamily family_;
    std::set<std::string> waitingFolders_;
};

}  // namespace

std::vector<std::string> RunningProgramsIn(const std::string& folder)
{
    std::vector<std::string> programs;
    ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.IsValid() || folder.empty())
        return programs;
    // The NT family names a process's file through its handle; the 9x family gives the
    // full path in the snapshot itself.
    using QueryName = BOOL(WINAPI*)(HANDLE, DWORD, LPSTR, PDWORD);
    const auto queryName = reinterpret_cast<QueryName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA")));
    std::string prefix = folder;
    if (prefix.back() != '\\')
        prefix += '\\';
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId() || entry.th32ProcessID == 0)
            continue;
        std::string path = entry.szExeFile;
        if (queryName) {
            ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
            char name[MAX_PATH * 2] = {};
            DWORD length = sizeof name;
            if (process.IsValid() && queryName(process.Get(), 0, name, &length))
                path.assign(name, length);
        }
        if (path.size() > prefix.size() && lstrcmpiA(path.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0)
            programs.push_back(path);
    }
    return programs;
}

bool DeleteInstalledFile(const std::string& path, bool& restartNeeded)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (Gone(attributes))
        return true;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // A link to a folder where the file was: the link goes, never what it leads to.
        return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && RemoveDirectoryA(path.c_str());
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (DeleteFileA(path.c_str()))
        return true;
    DWORD error = GetLastError();
    if ((error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) &&
        DeleteAtRestart(path, CurrentWindowsFamily())) {
        restartNeeded = true;
        return true;
    }
    return false;
}

void RemovePaths(const std::vector<PlanStep>& steps, UninstallOutcome& outcome)
{
    Remover remover(outcome);
    for (const PlanStep& step : steps) {
        if (step.kind == StepKind::RemoveFolder || step.kind == StepKind::RemoveEmptyFolder)
            remover.Folder(step.target, step.kind == StepKind::RemoveFolder);
        else
            remover.File(step.target);
    }
}

UninstallOutcome CarryOut(const UninstallPlan& plan, const std::function<void(size_t done)>& progress)
{
    UninstallOutcome outcome;
    Remover remover(outcome);
    size_t done = 0;
    for (const PlanStep& step : plan.steps) {
        if (step.kind == StepKind::RemoveSelf) {
            outcome.afterExit.assign(plan.steps.begin() + static_cast<std::ptrdiff_t>(done), plan.steps.end());
            // The folders left for after the end that hold a folder which stayed stay
            // too: the closing notice names them now.
            for (const PlanStep& later : outcome.afterExit) {
                bool holdsKept = false;
                for (const UninstallOutcome::KeptFolder& kept : outcome.keptFolders)
                    holdsKept = holdsKept || (kept.folder.size() > later.target.size() &&
                                              kept.folder[later.target.size()] == '\\' &&
                                              lstrcmpiA(kept.folder.substr(0, later.target.size()).c_str(),
                                                        later.target.c_str()) == 0);
                if (later.kind == StepKind::RemoveFolder && holdsKept) {
                    remover.Keep(later.target, "not empty");
                    outcome.keptFolders.push_back(KeptFolderOf(later.target, step.target));
                }
            }
            remover.ScheduleWaiting(outcome.afterExit);
            return outcome;
        }
        std::string why;
        switch (step.kind) {
        case StepKind::RunProgram:
            RunCommand(step.target).Run();
            break;
        case StepKind::UnregisterLibrary:
            if (LastUser(plan, step.target))
                Unregister(step.target);
            break;
        case StepKind::RemoveKey:
            if (!DeleteKey(step.target, why))
                remover.Keep(step.target, why);
            break;
        case StepKind::RemoveValue:
            if (!DeleteValue(step.target, why))
                remover.Keep(step.target, why);
            break;
        case StepKind::RemoveIniEntry: {
            const std::string link = LinkOnTheWay(RecordField(SplitRecord(step.target), 0));
            if (!link.empty())
                remover.Keep(step.target, link);
            else
                RemoveIniEntry(step.target);
            break;
        }
        case StepKind::RemoveEmptyKey:
            DeleteEmptyKey(step.target);
            break;
        case StepKind::ReleaseSharedFile: {
            const std::string link = LinkOnTheWay(step.target);
            if (!link.empty()) {
                remover.Keep(step.target, link);
                break;
            }
            NoteRelease(plan.releaseNotes, step.target);
            long count = DecrementSharedDllCount(step.target);
            if (count == 0)
                remover.File(step.target);
            else if (count < 0)
                remover.Keep(step.target, "its use count cannot be read");
            break;
        }
        case StepKind::RemoveFile:
            remover.File(step.target);
            break;
        case StepKind::RemoveLog:
            remover.File(step.target);
            remover.File(LogTemporaryPath(step.target));
            break;
        case StepKind::RemoveFolder:
            remover.Folder(step.target);
            break;
        case StepKind::RemoveEmptyFolder:
            remover.Folder(step.target, false);
            break;
        case StepKind::RemoveSelf:
            break;
        }
        if (progress)
            progress(++done);
        else
            ++done;
    }
    return outcome;
}

int UninstallExitCodeOf(const UninstallPlan& plan, const UninstallOutcome& outcome)
{
    if (!plan.refused.empty())
        return UninstallExitRefused;
    if (outcome.kept.size() > outcome.keptFolders.size())
        return UninstallExitNotRemoved;
    if (!outcome.keptFolders.empty())
        return UninstallExitOwnFilesKept;
    if (outcome.restartNeeded)
        return UninstallExitRestartNeeded;
    return UninstallExitDone;
}
