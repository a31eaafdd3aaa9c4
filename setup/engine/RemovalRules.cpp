// The rules of what an installation may make and its uninstaller remove.
#include "RemovalRules.h"

#include "RecordFields.h"
#include "RegistryHandler.h"
#include "SetupConfig.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

const size_t kMaxPath = MAX_PATH - 1;

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsAtOrAbove(const std::string& path, const std::string& folder)
{
    return SameFoldedText(path, folder) || IsInsideFolder(folder, path);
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
    std::string base = FoldedText(part.substr(0, part.find('.')));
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

// Why the text is not a full path to something below a drive's root. Network paths
// ("\\server\share", "\\localhost\C$" reaching the Windows folder by another name) and
// device paths ("\\?\", "\\.\") are never an installation's.
std::string PathProblem(const std::string& path)
{
    if (path.size() > kMaxPath)
        return "a path too long";
    if (path.compare(0, 2, "\\\\") == 0)
        return "a network or device path";
    if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' || path[2] != '\\')
        return "not a full path";
    if (path.size() == 3)
        return "a drive or share root";
    for (const std::string& part : Split(path.substr(3), '\\')) {
        std::string problem = PartProblem(part);
        if (!problem.empty())
            return problem;
    }
    return std::string();
}

bool InsideAny(const std::string& path, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        if (IsInsideFolder(path, folder))
            return true;
    }
    return false;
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
};

// Keys of the system itself: no key at, above or below them is ever an installation's
// to delete (the services, the environment, the users' profiles and shell folders).
const char* const kSystemTrees[] = {
    "SYSTEM",
    "SAM",
    "SECURITY",
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
};

// Keys whose children are the system's own lists and settings.
const char* const kSystemParents[] = {
    "SOFTWARE\\Microsoft",
    "SOFTWARE\\Microsoft\\Windows",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
    "SOFTWARE\\Microsoft\\Windows NT",
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
    "Control Panel",
};

// Class keys whose children are classes of their own (a product's CLSID, its verb on
// every file): the child is the class the product must have made.
const char* const kClassContainers[] = {
    "CLSID", "Interface", "TypeLib", "AppID", "MIME\\Database\\Content Type", "Protocols\\Handler",
    "SystemFileAssociations", "*\\shell", "*\\shellex\\ContextMenuHandlers", "*\\shellex",
    "AllFilesystemObjects\\shell", "Directory\\shell", "Directory\\shellex\\ContextMenuHandlers", "Directory\\shellex",
    "Directory\\Background\\shell", "Folder\\shell", "Drive\\shell",
};

// Classes and extensions every program relies on: never removed, nor anything below.
const char* const kSystemClasses[] = {
    "Unknown", "exefile", "batfile", "cmdfile", "comfile", "dllfile", "lnkfile", "htmlfile", "txtfile", "inifile",
    "regfile", "http", "https", "ftp", "file", "mailto", "InternetShortcut", ".exe", ".com", ".bat", ".cmd",
    ".pif", ".scr", ".dll", ".sys", ".lnk", ".url", ".txt", ".ini", ".inf", ".reg", ".htm", ".html", ".msi", ".zip",
    ".js", ".vbs",
};

// Keys whose values are the system's or a user's own settings: besides the system's
// own trees, logon, the environment and the control panel.
const char* const kSettingsKeys[] = {
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
    "Environment",
    "Control Panel",
};

std::string MachineKeyProblem(const std::string& path)
{
    if (path.find('\\') == std::string::npos)
        return "a key the system shares";
    for (const char* tree : kSystemTrees) {
        if (IsAtOrInsideFolder(path, tree))
            return "a key the system keeps";
    }
    for (const char* shared : kSharedKeys) {
        if (IsAtOrAbove(path, shared))
            return "a key the system shares";
    }
    for (const char* parent : kSystemParents) {
        if (SameFoldedText(FolderOf(path), parent))
            return "a key the system shares";
    }
    return std::string();
}

// path is below a classes root (HKCR, or prefix such as "HKLM,SOFTWARE\Classes\").
std::string ClassKeyProblem(const std::string& path, const std::string& prefix,
                            const std::function<bool(const std::string&)>& createdByInstallation)
{
    for (const char* system : kSystemClasses) {
        if (IsAtOrAbove(path, system) || IsInsideFolder(path, system))
            return "a key the system shares";
    }
    // The class the key belongs to: the child of the deepest container above it, or
    // the first level.
    std::string owner = path.substr(0, path.find('\\'));
    for (const char* container : kClassContainers) {
        if (IsAtOrAbove(path, container))
            return "a key the system shares";
        if (IsInsideFolder(path, container)) {
            const size_t end = path.find('\\', std::strlen(container) + 1);
            std::string child = path.substr(0, end);
            if (child.size() > owner.size())
                owner = child;
        }
    }
    if (path == "*" || SameFoldedText(path, "Directory") || SameFoldedText(path, "Folder") ||
        SameFoldedText(path, "Drive") || SameFoldedText(path, "AllFilesystemObjects") ||
        SameFoldedText(path, "Protocols") || SameFoldedText(path, "MIME"))
        return "a key the system shares";
    if (createdByInstallation && !createdByInstallation(prefix + owner))
        return "a class the installation did not create";
    return std::string();
}

}  // namespace

std::string FoldedText(const std::string& text)
{
    std::string folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(), Fold);
    return folded;
}

bool SameFoldedText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && FoldedText(a) == FoldedText(b);
}

bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
           SameFoldedText(path.substr(0, folder.size()), folder);
}

bool IsAtOrInsideFolder(const std::string& path, const std::string& folder)
{
    return !folder.empty() && (SameFoldedText(path, folder) || IsInsideFolder(path, folder));
}

std::string WithoutTrailingBackslash(std::string path)
{
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool UninstallerFolder(const std::string& uninstallString, std::string& folder)
{
    std::string program = uninstallString;
    if (program.size() >= 2 && program.front() == '"')
        program = program.substr(1, program.find('"', 1) - 1);
    // A target folder given with a trailing backslash leaves two in the command.
    folder = WithoutTrailingBackslash(FolderOf(program));
    return program.find('\\') != std::string::npos;
}

std::string RemovalProblem(const std::string& path, RemovalKind kind, const MachineFolders& folders)
{
    std::string problem = PathProblem(path);
    if (!problem.empty())
        return problem;
    for (const std::string& kept : folders.keptFolders) {
        if (kind == RemovalKind::Folder ? IsAtOrAbove(path, kept) : SameFoldedText(path, kept))
            return "a folder the system keeps";
    }
    for (const std::string& closed : folders.closedFolders) {
        if (kind == RemovalKind::Folder ? IsAtOrAbove(path, closed) : SameFoldedText(path, closed))
            return "a folder the system keeps";
        if (!IsInsideFolder(path, closed) || InsideAny(path, folders.allowedInsideClosed))
            continue;
        if (kind == RemovalKind::CountedFile && InsideAny(path, folders.countedInsideClosed))
            continue;
        return kind == RemovalKind::Folder ? "a folder in the Windows folder" : "a file in the Windows folder";
    }
    return std::string();
}

bool RemovalCheck::Allows(const std::string& path, RemovalKind kind, bool report) const
{
    const std::string problem = RemovalProblem(path, kind, folders_);
    if (problem.empty())
        return true;
    if (report)
        errors_.Add("Cannot install " + problem + ": ", path);
    return false;
}

std::string KeyRemovalProblem(const std::string& entry,
                              const std::function<bool(const std::string&)>& createdByInstallation)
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
        return ClassKeyProblem(path, "HKCR,", createdByInstallation);
    std::string below = path;
    std::string prefix = root + ",";
    if (root == "HKU") {
        // Below HKU lie the users' hives; a hive itself is never the product's.
        size_t slash = path.find('\\');
        if (slash == std::string::npos)
            return "a key the system shares";
        below = path.substr(slash + 1);
        prefix += path.substr(0, slash + 1);
    }
    const std::string classes = "SOFTWARE\\Classes\\";
    if (below.size() > classes.size() && SameFoldedText(below.substr(0, classes.size()), classes))
        return ClassKeyProblem(below.substr(classes.size()), prefix + below.substr(0, classes.size()),
                               createdByInstallation);
    return MachineKeyProblem(below);
}

std::string ValueRemovalProblem(const std::string& entry)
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
    for (const char* tree : kSystemTrees) {
        if (IsAtOrInsideFolder(below, tree))
            return "a value of the system's settings";
    }
    for (const char* settings : kSettingsKeys) {
        if (IsAtOrInsideFolder(below, settings))
            return "a value of the system's settings";
    }
    // A value in a class every program relies on ("txtfile"'s command) changes every
    // file of that type; a value in another class is the installation's to undo.
    std::string classPath;
    const std::string classes = "SOFTWARE\\Classes\\";
    if (rootText == "HKCR")
        classPath = path;
    else if (below.size() > classes.size() && SameFoldedText(below.substr(0, classes.size()), classes))
        classPath = below.substr(classes.size());
    for (const char* system : kSystemClasses) {
        if (!classPath.empty() && IsAtOrInsideFolder(classPath, system))
            return "a value of a class the system shares";
    }
    return std::string();
}

std::string IniEntryRemovalProblem(const std::string& entry, const MachineFolders& folders)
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
    return RemovalProblem(fields[0], RemovalKind::File, folders);
}

namespace {

std::string ShellFolder(int csidl)
{
    char path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE))
        return std::string();
    return WithoutTrailingBackslash(path);
}

}  // namespace

MachineFolders SystemMachineFolders()
{
    MachineFolders folders;
    char path[MAX_PATH + 1] = {};
    UINT length = GetWindowsDirectoryA(path, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        folders.closedFolders.push_back(WithoutTrailingBackslash(path));
    length = GetSystemDirectoryA(path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        folders.closedFolders.push_back(WithoutTrailingBackslash(path));
        folders.countedInsideClosed.push_back(WithoutTrailingBackslash(path));
    }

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
        folders.allowedInsideClosed.push_back(folder);
        folders.keptFolders.push_back(folder);
    }
    for (int csidl : otherFolders) {
        std::string folder = ShellFolder(csidl);
        if (!folder.empty())
            folders.keptFolders.push_back(folder);
    }
    const char currentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
    for (const char* value : {"ProgramFilesDir", "CommonFilesDir"}) {
        std::string folder = ReadRegistryDirectory(HKEY_LOCAL_MACHINE, currentVersion, value, "", false);
        if (!folder.empty())
            folders.keptFolders.push_back(WithoutTrailingBackslash(folder));
    }
    length = GetTempPathA(MAX_PATH, path);
    if (length > 0 && length < MAX_PATH)
        folders.keptFolders.push_back(WithoutTrailingBackslash(path));
    return folders;
}
