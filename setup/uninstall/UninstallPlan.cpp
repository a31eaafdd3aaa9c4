// The uninstall plan: setup.log's entries checked one by one and put in the order
// the uninstaller undoes them.
#include "UninstallPlan.h"

#include "IniFile.h"
#include "InstallLog.h"
#include "RecordFields.h"
#include "RegistryHandler.h"
#include "SetupConfig.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>

namespace {

const size_t kMaxPath = MAX_PATH - 1;

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Folded(const std::string& text)
{
    std::string folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(), Fold);
    return folded;
}

bool SameText(const std::string& a, const std::string& b) { return Folded(a) == Folded(b); }

// path lies below folder (not the folder itself).
bool IsInside(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
           SameText(path.substr(0, folder.size()), folder);
}

bool IsAtOrAbove(const std::string& path, const std::string& folder)
{
    return SameText(path, folder) || IsInside(folder, path);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// A name the system takes for a device wherever it stands and whatever extension follows
// it ("C:\Apps\prn.ini" is the printer): no installation can have made a file of that name.
bool IsDeviceName(const std::string& part)
{
    std::string base = Folded(part.substr(0, part.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (base == device)
            return true;
    }
    // Windows also takes the superscript digits one to three.
    const char last = base.empty() ? '\0' : base.back();
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           ((last >= '1' && last <= '9') || last == '\xB9' || last == '\xB2' || last == '\xB3');
}

// Why a name part of a path cannot be one the installation made; empty when it can.
std::string PartProblem(const std::string& part)
{
    if (part.empty() || part == "." || part == "..")
        return "an empty, \".\" or \"..\" part";
    // Windows drops trailing dots and blanks, so "Windows." would be the Windows folder.
    if (part.back() == '.' || part.back() == ' ')
        return "a part that ends with a dot or a blank";
    if (IsDeviceName(part))
        return "a device name";
    for (size_t i = 0; i < part.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(part[i]);
        if (c < 32 || std::strchr("<>:\"/|?*", c))
            return "characters a file name cannot have";
        // A short name may stand for any folder, the Windows folder too.
        if (c == '~' && i + 1 < part.size() && part[i + 1] >= '0' && part[i + 1] <= '9')
            return "a short name";
    }
    return std::string();
}

// Why the text is not a full path to something below a drive or share root.
std::string PathProblem(const std::string& path)
{
    if (path.size() > kMaxPath)
        return "a path too long";
    size_t rest;
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\') {
        rest = 3;
    } else if (path.compare(0, 2, "\\\\") == 0) {
        std::vector<std::string> parts = Split(path.substr(2), '\\');
        if (parts.size() < 2 || !PartProblem(parts[0]).empty() || !PartProblem(parts[1]).empty())
            return "not a full path";
        rest = 2 + parts[0].size() + 1 + parts[1].size() + 1;
    } else {
        return "not a full path";
    }
    if (rest >= path.size())
        return "a drive or share root";
    for (const std::string& part : Split(path.substr(rest), '\\')) {
        std::string problem = PartProblem(part);
        if (!problem.empty())
            return problem;
    }
    return std::string();
}

// Keys that many products share, under HKLM and HKCU (and a user's hive under HKU):
// they, and every key above them, are never deleted.
const char* const kSharedKeys[] = {
    "SOFTWARE\\Classes",
    "SOFTWARE\\Policies",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer",
    "SOFTWARE\\Oltrane\\Instorra\\UserData",
    "SYSTEM\\CurrentControlSet\\Services",
};

// Keys whose children are the system's own lists and settings.
const char* const kSystemParents[] = {
    "SOFTWARE\\Microsoft",
    "SOFTWARE\\Microsoft\\Windows",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
    "SOFTWARE\\Microsoft\\Windows NT",
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
    "SYSTEM",
    "SYSTEM\\CurrentControlSet",
    "SYSTEM\\CurrentControlSet\\Control",
    "Control Panel",
};

// Class keys every program relies on, below HKCR.
const char* const kSharedClasses[] = {
    "*\\shell", "*\\shellex", "AllFilesystemObjects\\shell", "Directory\\shell", "Directory\\shellex",
    "Folder\\shell", "Drive\\shell", "CLSID", "Interface", "TypeLib", "AppID", "MIME\\Database",
    "Protocols\\Handler", "SystemFileAssociations", "Unknown", "exefile", "batfile", "cmdfile", "comfile",
    "dllfile", "lnkfile", "htmlfile", "txtfile", "inifile", "regfile", "http", "https", "ftp", "file", "mailto",
    ".exe", ".com", ".bat", ".cmd", ".pif", ".scr", ".dll", ".sys", ".lnk", ".url", ".txt", ".ini", ".inf",
    ".reg", ".htm", ".html", ".msi", ".zip", ".js", ".vbs",
};

std::string Parent(const std::string& key)
{
    size_t slash = key.rfind('\\');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

std::string MachineKeyProblem(const std::string& path)
{
    if (path.find('\\') == std::string::npos)
        return "a key the system shares";
    for (const char* shared : kSharedKeys) {
        if (IsAtOrAbove(path, shared))
            return "a key the system shares";
    }
    for (const char* parent : kSystemParents) {
        if (SameText(Parent(path), parent))
            return "a key the system shares";
    }
    return std::string();
}

std::string ClassKeyProblem(const std::string& path)
{
    for (const char* shared : kSharedClasses) {
        if (IsAtOrAbove(path, shared))
            return "a key the system shares";
    }
    if (path == "*" || SameText(path, "Directory") || SameText(path, "Folder") || SameText(path, "Drive") ||
        SameText(path, "AllFilesystemObjects") || SameText(path, "Protocols") || SameText(path, "MIME"))
        return "a key the system shares";
    return std::string();
}

// Why the entry "ROOT,path" is not a key the installation may have made.
std::string KeyProblem(const std::string& entry)
{
    size_t comma = entry.find(',');
    if (comma == std::string::npos)
        return "not a registry key";
    const std::string root = entry.substr(0, comma);
    const std::string path = entry.substr(comma + 1);
    if (root != "HKCR" && root != "HKCU" && root != "HKLM" && root != "HKU")
        return "an unknown registry root";
    if (path.empty())
        return "a registry root";
    if (path.size() > 255 * 2)
        return "a key too long";
    for (const std::string& part : Split(path, '\\')) {
        if (part.empty())
            return "an empty part of a key";
        for (char c : part) {
            if (static_cast<unsigned char>(c) < 32)
                return "characters a key cannot have";
        }
    }
    if (root == "HKCR")
        return ClassKeyProblem(path);
    std::string below = path;
    if (root == "HKU") {
        // Below HKU lie the users' hives; a hive itself is never the product's.
        size_t slash = path.find('\\');
        if (slash == std::string::npos)
            return "a key the system shares";
        below = path.substr(slash + 1);
    }
    const std::string classes = "SOFTWARE\\Classes\\";
    if (below.size() > classes.size() && SameText(below.substr(0, classes.size()), classes))
        return ClassKeyProblem(below.substr(classes.size()));
    return MachineKeyProblem(below);
}

// Keys whose values are the system's or a user's own settings: no value in them is
// removed, whatever the log says.
const char* const kKeysOfSettings[] = {
    "SYSTEM",
    "SAM",
    "SECURITY",
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
    "Environment",
    "Control Panel",
};

// Why the [REGVALUES] entry is not a value the installation may have added.
std::string ValueProblem(const std::string& entry)
{
    std::string rootText, path, name;
    if (!SplitValueEntry(entry, rootText, path, name))
        return "not a registry value";
    if (rootText != "HKCR" && rootText != "HKCU" && rootText != "HKLM" && rootText != "HKU")
        return "an unknown registry root";
    if (path.empty() || path.size() > 255 * 2 || name.size() > 16383)
        return "not a registry value";
    for (const std::string& part : Split(path, '\\')) {
        if (part.empty())
            return "an empty part of a key";
    }
    for (char c : path + name) {
        if (static_cast<unsigned char>(c) < 32)
            return "characters a key cannot have";
    }
    std::string below = path;
    if (rootText == "HKU") {
        const size_t slash = path.find('\\');
        below = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    }
    for (const char* settings : kKeysOfSettings) {
        if (IsAtOrAbove(settings, below))
            return "a value of the system's settings";
    }
    return std::string();
}

// Why the [INIENTRIES] entry is not a section or key an installation may have added.
std::string IniEntryProblem(const std::string& entry, std::string& file)
{
    std::vector<std::string> fields = SplitRecord(entry);
    if (fields.size() < 2 || fields.size() > 3 || fields[1].empty() || (fields.size() == 3 && fields[2].empty()))
        return "not an INI section or key";
    for (size_t n = 1; n < fields.size(); ++n) {
        for (char c : fields[n]) {
            if (static_cast<unsigned char>(c) < 32 || c == '[' || c == ']' || (n == 2 && c == '='))
                return "not an INI section or key";
        }
    }
    file = fields[0];
    return std::string();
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
        // The log and the uninstaller go last, each with the folders that hold it.
        std::vector<PlanStep> holdingLog, holdingSelf;
        for (const PlanStep& folder : folders_) {
            if (hasSelf_ && IsInside(context_.uninstallerPath, folder.target))
                holdingSelf.push_back(folder);
            else if (hasLog_ && IsInside(context_.logPath, folder.target))
                holdingLog.push_back(folder);
            else
                plan_.steps.push_back(folder);
        }
        if (hasLog_)
            plan_.steps.push_back({StepKind::RemoveLog, context_.logPath});
        plan_.steps.insert(plan_.steps.end(), holdingLog.begin(), holdingLog.end());
        if (hasSelf_)
            plan_.steps.push_back({StepKind::RemoveSelf, context_.uninstallerPath});
        plan_.steps.insert(plan_.steps.end(), holdingSelf.begin(), holdingSelf.end());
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

    std::string FileProblem(const std::string& path) const
    {
        std::string problem = PathProblem(path);
        if (!problem.empty())
            return problem;
        for (const std::string& kept : context_.keptFolders) {
            if (SameText(path, kept))
                return "a folder the system keeps";
        }
        for (const std::string& closed : context_.closedFolders) {
            if (SameText(path, closed))
                return "a folder the system keeps";
            if (IsInside(path, closed) && !InsideAllowed(path))
                return "a file in the Windows folder";
        }
        return std::string();
    }

    std::string FolderProblem(const std::string& path) const
    {
        std::string problem = PathProblem(path);
        if (!problem.empty())
            return problem;
        for (const std::string& kept : context_.keptFolders) {
            if (IsAtOrAbove(path, kept))
                return "a folder the system keeps";
        }
        for (const std::string& closed : context_.closedFolders) {
            if (IsAtOrAbove(path, closed))
                return "a folder the system keeps";
            if (IsInside(path, closed) && !InsideAllowed(path))
                return "a folder in the Windows folder";
        }
        return std::string();
    }

    bool InsideAllowed(const std::string& path) const
    {
        for (const std::string& allowed : context_.allowedInsideClosed) {
            if (IsInside(path, allowed))
                return true;
        }
        return false;
    }

    void CollectInstalledFiles()
    {
        for (LogSection section : {LogSection::SharedFiles, LogSection::StdFiles, LogSection::AppFiles}) {
            for (const std::string& entry : Lines(section)) {
                if (FileProblem(entry).empty())
                    installed_.insert(Folded(entry));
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
        for (const std::string& entry : Lines(LogSection::RunApps)) {
            if (entry.compare(0, prefix.size(), prefix) != 0) {
                Refuse(LogSection::RunApps, entry, "not a program to run before uninstalling");
                continue;
            }
            const std::string record = entry.substr(prefix.size());
            const std::string program = Unquoted(RecordField(SplitRecord(record), 0));
            if (!installed_.count(Folded(program))) {
                Refuse(LogSection::RunApps, entry, "a program the installation did not install");
                continue;
            }
            plan_.steps.push_back({StepKind::RunProgram, record});
        }
    }

    void PlanEntries(LogSection section, StepKind kind)
    {
        for (const std::string& entry : Lines(section)) {
            std::string problem;
            switch (kind) {
            case StepKind::RemoveKey:
                problem = KeyProblem(entry);
                break;
            case StepKind::RemoveValue:
                problem = ValueProblem(entry);
                break;
            case StepKind::RemoveIniEntry: {
                // The file is held to the rules of a file the log names.
                std::string file;
                problem = IniEntryProblem(entry, file);
                if (problem.empty())
                    problem = FileProblem(file);
                break;
            }
            case StepKind::RemoveFolder:
                problem = FolderProblem(entry);
                break;
            default:
                problem = FileProblem(entry);
                break;
            }
            if (problem.empty() && kind == StepKind::UnregisterLibrary && !installed_.count(Folded(entry)))
                problem = "a library the installation did not install";
            if (!problem.empty()) {
                Refuse(section, entry, problem);
                continue;
            }
            // A shared file counted twice is released twice; everything else once.
            if (kind != StepKind::ReleaseSharedFile && !done_[static_cast<int>(kind)].insert(Folded(entry)).second)
                continue;
            if (kind == StepKind::RemoveFile && SameText(entry, context_.logPath)) {
                hasLog_ = true;
            } else if (kind == StepKind::RemoveFile && SameText(entry, context_.uninstallerPath)) {
                hasSelf_ = true;
            } else if (kind == StepKind::RemoveFolder) {
                folders_.push_back({kind, entry});
            } else {
                plan_.steps.push_back({kind, entry});
            }
        }
    }

    const IniFile& log_;
    const PlanContext& context_;
    UninstallPlan& plan_;
    std::unordered_set<std::string> installed_;
    std::unordered_set<std::string> done_[static_cast<int>(StepKind::RemoveSelf) + 1];
    std::vector<PlanStep> folders_;
    bool hasLog_ = false;
    bool hasSelf_ = false;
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
    }
    return "?";
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

std::string ShellFolder(int csidl)
{
    char path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE))
        return std::string();
    return WithoutTrailingSlash(path);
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
    if (plan.hasLog)
        Planner(log, context, plan).Plan();
    return plan;
}

std::string DescribePlan(const UninstallPlan& plan)
{
    std::string text;
    for (const PlanStep& step : plan.steps)
        text += std::string(StepName(step.kind)) + " " + step.target + "\r\n";
    for (const Refusal& refusal : plan.refused)
        text += "refused [" + refusal.section + "] " + refusal.entry + ": " + refusal.reason + "\r\n";
    return text;
}

PlanContext SystemPlanContext(const std::string& logPath, const std::string& uninstallerPath)
{
    PlanContext context;
    context.logPath = logPath;
    context.uninstallerPath = uninstallerPath;
    char path[MAX_PATH + 1] = {};
    UINT length = GetWindowsDirectoryA(path, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        context.closedFolders.push_back(WithoutTrailingSlash(path));
    length = GetSystemDirectoryA(path, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        context.closedFolders.push_back(WithoutTrailingSlash(path));

    // Where setup puts shortcuts: inside the Windows folder on the 9x family.
    const int shortcutFolders[] = {CSIDL_PROGRAMS,        CSIDL_STARTMENU,        CSIDL_DESKTOPDIRECTORY,
                                   CSIDL_STARTUP,         CSIDL_COMMON_PROGRAMS,  CSIDL_COMMON_STARTMENU,
                                   CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_STARTUP, CSIDL_DESKTOP};
    const int otherFolders[] = {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROFILE, CSIDL_APPDATA,
                                CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA, CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS,
                                CSIDL_FAVORITES, CSIDL_FONTS, CSIDL_SENDTO, CSIDL_TEMPLATES};
    for (int csidl : shortcutFolders) {
        std::string folder = ShellFolder(csidl);
        if (folder.empty())
            continue;
        context.allowedInsideClosed.push_back(folder);
        context.keptFolders.push_back(folder);
    }
    for (int csidl : otherFolders) {
        std::string folder = ShellFolder(csidl);
        if (!folder.empty())
            context.keptFolders.push_back(folder);
    }
    const char currentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
    for (const char* value : {"ProgramFilesDir", "CommonFilesDir"}) {
        std::string folder = ReadRegistryDirectory(HKEY_LOCAL_MACHINE, currentVersion, value, "", false);
        if (!folder.empty())
            context.keptFolders.push_back(WithoutTrailingSlash(folder));
    }
    length = GetTempPathA(MAX_PATH, path);
    if (length > 0 && length < MAX_PATH)
        context.keptFolders.push_back(WithoutTrailingSlash(path));
    return context;
}
