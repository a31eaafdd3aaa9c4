// The uninstall plan: setup.log's entries checked one by one and put in the order
// the uninstaller undoes them.
#include "UninstallPlan.h"

#include "Handles.h"
#include "IniFile.h"
#include "InstallLog.h"
#include "RecordFields.h"
#include "RegistryHandler.h"
#include "Sha256.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

const char kReleasedFilesValue[] = "SetupLogReleased";

namespace {

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kUserDataKeyPath[] = "SOFTWARE\\Oltrane\\Instorra\\UserData";
// The installer's own keys above every product's UserData key, innermost first: each
// goes when the last product has left it empty.
const char* const kInstallerKeys[] = {"HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData", "HKLM,SOFTWARE\\Oltrane\\Instorra",
                                      "HKLM,SOFTWARE\\Oltrane"};

// A key setup writes for itself: an uninstall entry or a level of a UserData key.
bool IsSetupsOwnKey(const std::string& entry)
{
    return IsInsideFolder(entry, std::string("HKLM,") + kUninstallKey) ||
           IsInsideFolder(entry, std::string("HKLM,") + kUserDataKeyPath);
}

class Planner {
public:
    Planner(const IniFile& log, const PlanContext& context, UninstallPlan& plan)
        : log_(log), context_(context), plan_(plan)
    {
    }

    void Plan()
    {
        ReadCommon();
        for (const std::string& entry : Lines(LogSection::RegEntry))
            createdKeys_.insert(FoldedText(entry));
        CollectInstalledFiles();
        PlanRunApps();
        PlanEntries(LogSection::RegDlls, StepKind::UnregisterLibrary);
        PlanEntries(LogSection::RegEntry, StepKind::RemoveKey);
        PlanEntries(LogSection::RegValues, StepKind::RemoveValue);
        PlanEntries(LogSection::IniEntries, StepKind::RemoveIniEntry);
        PlanEntries(LogSection::SharedFiles, StepKind::ReleaseSharedFile);
        PlanEntries(LogSection::StdFiles, StepKind::ReleaseSharedFile);
        PlanEntries(LogSection::AppFiles, StepKind::RemoveFile);
        PlanEntries(LogSection::AppFolders, StepKind::RemoveFolder);
        PlanEntries(LogSection::AppDir, StepKind::RemoveFolder);
        AddFoldersOfReleasedFiles();
        // The log and the uninstaller go last, each with the folders that hold it, and
        // the uninstall entry and the UserData key after the log: an uninstall that is
        // ended before has its entry still, and a second run from it finishes the job.
        std::vector<PlanStep> holdingLog, holdingSelf, plain;
        for (const PlanStep& folder : folders_) {
            if (hasSelf_ && IsInsideFolder(context_.uninstallerPath, folder.target))
                holdingSelf.push_back(folder);
            else if (hasLog_ && IsInsideFolder(context_.logPath, folder.target))
                holdingLog.push_back(folder);
            else
                plain.push_back(folder);
        }
        // A target folder that another product's log named as made (a maker's folder
        // above its products) goes with the last of them, once empty.
        const std::string target = FolderOf(context_.logPath);
        for (std::vector<PlanStep>* group : {&holdingSelf, &holdingLog, &plain}) {
            const bool removesTarget = std::any_of(group->begin(), group->end(), [&](const PlanStep& folder) {
                return folder.kind == StepKind::RemoveFolder && SameFoldedText(folder.target, target);
            });
            if (removesTarget)
                AddEmptyLevelsAbove(target, *group);
        }
        plan_.steps.insert(plan_.steps.end(), plain.begin(), plain.end());
        if (hasLog_)
            plan_.steps.push_back({StepKind::RemoveLog, context_.logPath});
        plan_.steps.insert(plan_.steps.end(), holdingLog.begin(), holdingLog.end());
        plan_.steps.insert(plan_.steps.end(), ownKeys_.begin(), ownKeys_.end());
        if (removesUserData_)
            AddInstallerKeys();
        if (hasSelf_)
            plan_.steps.push_back({StepKind::RemoveSelf, context_.uninstallerPath});
        plan_.steps.insert(plan_.steps.end(), holdingSelf.begin(), holdingSelf.end());
    }

    // Without a log, the keys the machine names for this folder's installation: what
    // is left of an uninstall ended after it removed the log.
    void PlanLeftKeys()
    {
        for (const std::string& key : context_.ownKeys) {
            AddOwnKey(key);
            // The entry's name is the product's, for the window's texts.
            const std::string entries = std::string("HKLM,") + kUninstallKey;
            if (plan_.productName.empty() && IsInsideFolder(key, entries))
                plan_.productName = key.substr(entries.size() + 1);
        }
        if (ownKeys_.empty())
            return;
        // The product's UserData levels may have gone already, and the installer's keys
        // above them not.
        plan_.steps.insert(plan_.steps.end(), ownKeys_.begin(), ownKeys_.end());
        AddInstallerKeys();
        const std::string folder = FolderOf(context_.logPath);
        if (SameFoldedText(FolderOf(context_.uninstallerPath), folder)) {
            plan_.steps.push_back({StepKind::RemoveSelf, context_.uninstallerPath});
            if (PathProblemOf(folder, RemovalKind::Folder).empty())
                plan_.steps.push_back({StepKind::RemoveFolder, folder});
        }
    }

private:
    std::vector<std::string> Lines(LogSection section) const { return log_.GetLines(LogSectionName(section)); }

    void Refuse(LogSection section, const std::string& entry, const std::string& reason)
    {
        plan_.refused.push_back({LogSectionName(section), entry, reason});
    }

    void ReadCommon()
    {
        for (const std::string& line : Lines(LogSection::Common)) {
            size_t equals = line.find('=');
            if (equals != std::string::npos)
                plan_.texts.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
        plan_.productName = log_.GetValue(LogSectionName(LogSection::Common), kLogProductKey);
    }

    bool Trusted(const std::string& path) const
    {
        if (plan_.logMatches)
            return true;
        for (const std::string& folder : plan_.trustedFolders) {
            if (IsAtOrInsideFolder(path, folder))
                return true;
        }
        return false;
    }

    bool ReleasedBefore(const std::string& file) const
    {
        for (const std::string& released : context_.releasedBefore) {
            if (SameFoldedText(released, file))
                return true;
        }
        return false;
    }

    bool OwnKey(const std::string& entry) const
    {
        for (const std::string& own : context_.ownKeys) {
            if (SameFoldedText(own, entry))
                return true;
        }
        return false;
    }

    std::string PathProblemOf(const std::string& path, RemovalKind kind) const
    {
        std::string problem = RemovalProblem(path, kind, context_);
        if (problem.empty() && !Trusted(path))
            problem = "outside the target folder and program group, and setup.log was changed";
        return problem;
    }

    std::string KeyProblemOf(const std::string& entry) const
    {
        std::string problem = KeyRemovalProblem(
            entry, [this](const std::string& key) { return createdKeys_.count(FoldedText(key)) > 0; });
        if (problem.empty() && !plan_.logMatches && !OwnKey(entry))
            problem = "not a key setup writes for itself, and setup.log was changed";
        return problem;
    }

    // A value of a changed log is trusted only in a key setup writes for itself.
    std::string ValueProblemOf(const std::string& entry) const
    {
        std::string problem = ValueRemovalProblem(entry);
        std::string rootText, path, name;
        if (problem.empty() && !plan_.logMatches &&
            !(SplitValueEntry(entry, rootText, path, name) && OwnKey(rootText + "," + path)))
            problem = "not in a key setup writes for itself, and setup.log was changed";
        return problem;
    }

    void CollectInstalledFiles()
    {
        for (LogSection section : {LogSection::SharedFiles, LogSection::StdFiles, LogSection::AppFiles}) {
            const RemovalKind kind = section == LogSection::AppFiles ? RemovalKind::File : RemovalKind::CountedFile;
            for (const std::string& entry : Lines(section)) {
                if (PathProblemOf(entry, kind).empty())
                    installed_.insert(FoldedText(entry));
            }
        }
    }

    static std::string Unquoted(const std::string& text)
    {
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            return text.substr(1, text.size() - 2);
        return text;
    }

    void PlanRunApps()
    {
        const std::string prefix = std::string(kLogBeforeUninstallKey) + "=";
        std::unordered_set<std::string> done;
        for (const std::string& entry : Lines(LogSection::RunApps)) {
            if (entry.compare(0, prefix.size(), prefix) != 0) {
                Refuse(LogSection::RunApps, entry, "not a program to run before uninstalling");
                continue;
            }
            const std::string record = entry.substr(prefix.size());
            const std::string program = Unquoted(RecordField(SplitRecord(record), 0));
            if (!installed_.count(FoldedText(program))) {
                Refuse(LogSection::RunApps, entry, "a program the installation did not install");
                continue;
            }
            if (done.insert(record).second)
                plan_.steps.push_back({StepKind::RunProgram, record});
        }
    }

    void AddInstallerKeys()
    {
        for (const std::string& level : context_.emptyUserDataLevels) {
            if (IsInsideFolder(level, std::string("HKLM,") + kUserDataKeyPath))
                plan_.steps.push_back({StepKind::RemoveEmptyKey, level});
        }
        for (const char* key : kInstallerKeys)
            plan_.steps.push_back({StepKind::RemoveEmptyKey, key});
    }

    void AddOwnKey(const std::string& entry)
    {
        ownKeys_.push_back({StepKind::RemoveKey, entry});
        removesUserData_ = removesUserData_ || IsInsideFolder(entry, std::string("HKLM,") + kUserDataKeyPath);
    }

    void PlanEntries(LogSection section, StepKind kind)
    {
        for (const std::string& entry : Lines(section)) {
            std::string problem;
            switch (kind) {
            case StepKind::RemoveKey:
                problem = KeyProblemOf(entry);
                break;
            case StepKind::RemoveValue:
                problem = ValueProblemOf(entry);
                break;
            case StepKind::RemoveIniEntry:
                // The file is held to the rules, and the trust, of a file the log names.
                problem = IniEntryRemovalProblem(entry, context_);
                if (problem.empty())
                    problem = PathProblemOf(RecordField(SplitRecord(entry), 0), RemovalKind::File);
                break;
            case StepKind::RemoveFolder:
                problem = PathProblemOf(entry, RemovalKind::Folder);
                break;
            case StepKind::ReleaseSharedFile:
                problem = PathProblemOf(entry, RemovalKind::CountedFile);
                break;
            default:
                problem = PathProblemOf(entry, RemovalKind::File);
                break;
            }
            if (problem.empty() && kind == StepKind::UnregisterLibrary && !installed_.count(FoldedText(entry)))
                problem = "a library the installation did not install";
            if (!problem.empty()) {
                Refuse(section, entry, problem);
                continue;
            }
            // Every entry once: a shared file listed twice would give up a count that
            // another product holds.
            if (!done_[static_cast<int>(kind)].insert(FoldedText(entry)).second)
                continue;
            if (kind == StepKind::RemoveFile && SameFoldedText(entry, context_.logPath)) {
                hasLog_ = true;
            } else if (kind == StepKind::RemoveFile && SameFoldedText(entry, context_.uninstallerPath)) {
                hasSelf_ = true;
            } else if (kind == StepKind::RemoveFolder) {
                folders_.push_back({kind, entry});
            } else if (kind == StepKind::RemoveKey && IsSetupsOwnKey(entry)) {
                AddOwnKey(entry);
                if (plan_.releaseNotes.empty() && IsInsideFolder(entry, std::string("HKLM,") + kUninstallKey))
                    plan_.releaseNotes = entry;
            } else if (kind == StepKind::ReleaseSharedFile) {
                released_.push_back(entry);
                if (ReleasedBefore(entry))
                    plan_.releasedBefore.push_back(entry);
                else
                    plan_.steps.push_back({kind, entry});
            } else {
                plan_.steps.push_back({kind, entry});
            }
        }
    }

    // A shared folder is logged only by the product that made it: the folder that held
    // a released shared file, and each level above it that the rules allow, goes when
    // it is empty, whichever product is removed last.
    void AddFoldersOfReleasedFiles()
    {
        for (const std::string& file : released_)
            AddEmptyLevelsAbove(file, folders_);
        // Inner folders before outer ones: the deeper first, the log's order kept otherwise.
        if (!released_.empty()) {
            std::stable_sort(folders_.begin(), folders_.end(), [](const PlanStep& a, const PlanStep& b) {
                return std::count(a.target.begin(), a.target.end(), '\\') >
                       std::count(b.target.begin(), b.target.end(), '\\');
            });
        }
    }

    // The folders above path, innermost first, up to one the rules keep.
    void AddEmptyLevelsAbove(const std::string& path, std::vector<PlanStep>& folders)
    {
        auto& done = done_[static_cast<int>(StepKind::RemoveFolder)];
        for (std::string folder = FolderOf(path); folder.size() > 3; folder = FolderOf(folder)) {
            if (!PathProblemOf(folder, RemovalKind::Folder).empty())
                break;
            if (done.insert(FoldedText(folder)).second)
                folders.push_back({StepKind::RemoveEmptyFolder, folder});
        }
    }

    const IniFile& log_;
    const PlanContext& context_;
    UninstallPlan& plan_;
    std::unordered_set<std::string> installed_;
    std::unordered_set<std::string> createdKeys_;
    std::unordered_set<std::string> done_[static_cast<int>(StepKind::RemoveEmptyFolder) + 1];
    std::vector<PlanStep> folders_;
    std::vector<PlanStep> ownKeys_;
    std::vector<std::string> released_;
    bool hasLog_ = false;
    bool hasSelf_ = false;
    bool removesUserData_ = false;
};

const char* StepName(StepKind kind)
{
    switch (kind) {
    case StepKind::RunProgram: return "run";
    case StepKind::UnregisterLibrary: return "unregister";
    case StepKind::RemoveKey: return "remove-key";
    case StepKind::RemoveValue: return "remove-value";
    case StepKind::RemoveIniEntry: return "remove-ini-entry";
    case StepKind::ReleaseSharedFile: return "release-shared";
    case StepKind::RemoveFile: return "remove-file";
    case StepKind::RemoveLog: return "remove-log";
    case StepKind::RemoveFolder: return "remove-folder";
    case StepKind::RemoveSelf: return "remove-self";
    case StepKind::RemoveEmptyKey: return "remove-empty-key";
    case StepKind::RemoveEmptyFolder: return "remove-empty-folder";
    }
    return "?";
}

// A text value of key; empty when it is missing or no text.
std::string ReadText(HKEY key, const char* name)
{
    char data[1024] = {};
    DWORD type = 0, size = sizeof data - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::string();
    return std::string(data, strnlen(data, size));
}

// The texts of a REG_MULTI_SZ value; none when it is missing or of another type.
std::vector<std::string> ReadList(HKEY key, const char* name)
{
    std::vector<std::string> list;
    std::vector<char> data(65536);
    DWORD type = 0, size = static_cast<DWORD>(data.size() - 2);
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ)
        return list;
    for (const char* text = data.data(); text < data.data() + size && *text; text += std::strlen(text) + 1)
        list.push_back(text);
    return list;
}

std::vector<std::string> SubkeyNames(HKEY key)
{
    std::vector<std::string> names;
    char name[256];
    for (DWORD index = 0; index < 100000; ++index) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

// A key without values that holds no keys (or, with subkeysAllowed, only keys the
// caller looks at itself).
bool IsEmptyKey(HKEY key, bool subkeysAllowed)
{
    DWORD subkeys = 1, values = 1;
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS &&
           values == 0 && (subkeysAllowed || subkeys == 0);
}

// What HKLM says about the installation in folder: its uninstall entries (those whose
// command starts the uninstaller there) with the digests they keep, and the UserData
// keys whose AppDir is that folder, with their program groups.
void ReadInstallation(const std::string& folder, PlanContext& context)
{
    ScopedKey uninstall;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, uninstall.Receive()) == ERROR_SUCCESS) {
        for (const std::string& name : SubkeyNames(uninstall.Get())) {
            ScopedKey entry;
            if (RegOpenKeyExA(uninstall.Get(), name.c_str(), 0, KEY_READ, entry.Receive()) != ERROR_SUCCESS)
                continue;
            std::string uninstaller;
            UninstallerFolder(ReadText(entry.Get(), "UninstallString"), uninstaller);
            if (!SameFoldedText(uninstaller, folder))
                continue;
            context.ownKeys.push_back(std::string("HKLM,") + kUninstallKey + "\\" + name);
            const std::string digest = ReadText(entry.Get(), kLogDigestValue);
            if (!digest.empty())
                context.logDigests.push_back(digest);
            for (const std::string& file : ReadList(entry.Get(), kReleasedFilesValue))
                context.releasedBefore.push_back(file);
        }
    }
    // UserData\company\product\version
    ScopedKey userData;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUserDataKeyPath, 0, KEY_READ, userData.Receive()) != ERROR_SUCCESS)
        return;
    char programs[2][MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, programs[0], CSIDL_PROGRAMS, FALSE);
    SHGetSpecialFolderPathA(nullptr, programs[1], CSIDL_COMMON_PROGRAMS, FALSE);
    for (const std::string& company : SubkeyNames(userData.Get())) {
        const std::string companyPath = std::string(kUserDataKeyPath) + "\\" + company;
        ScopedKey companyKey;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, companyPath.c_str(), 0, KEY_READ, companyKey.Receive()) != ERROR_SUCCESS)
            continue;
        bool companyEmpty = IsEmptyKey(companyKey.Get(), true);
        for (const std::string& product : SubkeyNames(companyKey.Get())) {
            const std::string productPath = companyPath + "\\" + product;
            ScopedKey productKey;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, productPath.c_str(), 0, KEY_READ, productKey.Receive()) !=
                ERROR_SUCCESS) {
                companyEmpty = false;
                continue;
            }
            if (IsEmptyKey(productKey.Get(), false))
                context.emptyUserDataLevels.push_back("HKLM," + productPath);
            else
                companyEmpty = false;
            for (const std::string& version : SubkeyNames(productKey.Get())) {
                const std::string versionPath = productPath + "\\" + version;
                ScopedKey versionKey;
                if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, versionPath.c_str(), 0, KEY_READ, versionKey.Receive()) !=
                    ERROR_SUCCESS)
                    continue;
                const std::string appDir = WithoutTrailingBackslash(ReadText(versionKey.Get(), "AppDir"));
                if (!SameFoldedText(appDir, folder))
                    continue;
                for (const std::string* level : {&versionPath, &productPath, &companyPath})
                    context.ownKeys.push_back("HKLM," + *level);
                context.trustedFolders.push_back(appDir);
                // The program group's folders as setup made them (the common Start menu
                // for a per-machine installation); else the group's name in either.
                const std::vector<std::string> groupFolders = ReadList(versionKey.Get(), kUserDataGroupFoldersValue);
                for (const std::string& groupFolder : groupFolders)
                    context.trustedFolders.push_back(WithoutTrailingBackslash(groupFolder));
                if (!groupFolders.empty())
                    continue;
                const std::string group = ReadText(versionKey.Get(), "AppShortcutFolder");
                if (group.empty())
                    continue;
                if (group.size() > 2 && group[1] == ':') {
                    context.trustedFolders.push_back(WithoutTrailingBackslash(group));
                    continue;
                }
                for (const char* root : programs) {
                    if (*root)
                        context.trustedFolders.push_back(WithoutTrailingBackslash(root) + "\\" + group);
                }
            }
        }
        if (companyEmpty)
            context.emptyUserDataLevels.push_back("HKLM," + companyPath);
    }
}

}  // namespace

std::string UninstallPlan::Text(const std::string& key, const std::string& fallback) const
{
    std::string text = fallback;
    for (const auto& entry : texts) {
        if (entry.first == key) {
            if (!entry.second.empty())
                text = entry.second;
            break;
        }
    }
    const std::string marker = "%ProductName%";
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + productName.size()))
        text.replace(at, marker.size(), productName);
    return text;
}

UninstallPlan PlanUninstall(const std::string& logText, const PlanContext& context)
{
    UninstallPlan plan;
    const IniFile log = IniFile::FromText(logText);
    for (int s = 0; s < static_cast<int>(LogSection::Count); ++s)
        plan.hasLog = plan.hasLog || log.HasSection(LogSectionName(static_cast<LogSection>(s)));
    const std::string digest = Sha256Hex(logText);
    for (const std::string& kept : context.logDigests)
        plan.logMatches = plan.logMatches || SameFoldedText(kept, digest);
    // A trusted folder must be one an installation can have made and removes.
    for (const std::string& folder : context.trustedFolders) {
        if (RemovalProblem(folder, RemovalKind::Folder, context).empty())
            plan.trustedFolders.push_back(folder);
    }
    if (plan.hasLog)
        Planner(log, context, plan).Plan();
    else
        Planner(log, context, plan).PlanLeftKeys();
    return plan;
}

std::string DescribePlan(const UninstallPlan& plan)
{
    std::string text;
    if (!plan.hasLog && plan.steps.empty())
        return text;
    if (plan.logMatches) {
        text += "trust all: setup.log is as setup wrote it\r\n";
    } else {
        text += "trust only:";
        for (const std::string& folder : plan.trustedFolders)
            text += " " + folder + ",";
        text += " setup's own keys: setup.log does not match what setup wrote\r\n";
    }
    for (const PlanStep& step : plan.steps)
        text += std::string(StepName(step.kind)) + " " + step.target + "\r\n";
    for (const Refusal& refusal : plan.refused)
        text += "refused [" + refusal.section + "] " + refusal.entry + ": " + refusal.reason + "\r\n";
    return text;
}

PlanContext SystemPlanContext(const std::string& logPath, const std::string& uninstallerPath)
{
    PlanContext context;
    static_cast<MachineFolders&>(context) = SystemMachineFolders();
    context.logPath = logPath;
    context.uninstallerPath = uninstallerPath;
    const std::string folder = FolderOf(logPath);
    ReadInstallation(folder, context);
    // setup writes its log into the target folder, so an installation killed before
    // its UserData key was written is still trusted there.
    if (context.trustedFolders.empty() && !folder.empty())
        context.trustedFolders.push_back(folder);
    return context;
}
