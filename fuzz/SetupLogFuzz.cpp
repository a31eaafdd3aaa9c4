// Fuzz target: the uninstaller's plan made from a damaged or hostile setup.log, with this
// machine's folders, and never carried out. Whatever the log says, every step of the plan must
// be something the log names in the section for that kind of step, and something an
// installation could have made: a full path on a drive as the system reads it (no "..", no
// short name of another folder, no network or device path), nothing in the Windows folder but
// the shortcut folders the 9x family keeps there and counted files released in the system
// folder, no folder the system keeps, no registry root, no key above a product's own key and
// none of the system's own keys or classes; every step once. Inputs are planned in turn as the
// log setup wrote (its digest kept) and as a changed one, for which every path must lie in the
// target folder or the program group and every key be one setup writes for itself. The added
// sections under both rules: a value never in the system's settings or classes (and, of a
// changed log, only in setup's own keys), an INI entry's file held to the path checks.
#include "FuzzDriver.h"

#include "IniFile.h"
#include "InstallLog.h"
#include "RecordFields.h"
#include "RegistryHandler.h"
#include "Sha256.h"
#include "UninstallPlan.h"

#include <windows.h>
#include <shlobj.h>

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// Where the seeds' product lies: the plan treats its log and its uninstaller specially.
const char kAppDir[] = "C:\\Program Files\\Korvane";

// Keys whose children are products' own keys: they, and every key above them, belong to no
// product. Below HKLM, HKCU and a user's hive (and, without "SOFTWARE\Classes\", below HKCR).
const char* const kAboveProductKeys[] = {
    "SOFTWARE\\Microsoft",
    "SOFTWARE\\Microsoft\\Windows",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "SOFTWARE\\Oltrane",
    "SOFTWARE\\Oltrane\\Instorra",
    "SOFTWARE\\Oltrane\\Instorra\\UserData",
    "SOFTWARE\\Classes",
};
const char* const kAboveProductClasses[] = {"CLSID", "Interface", "TypeLib", "AppID"};
// The system's own keys and classes: nothing at or below them is any product's.
const char* const kSystemKeys[] = {"SYSTEM", "SAM", "SECURITY",
                                   "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
                                   "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                   "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders"};
const char* const kSystemClasses[] = {"txtfile", "exefile", "htmlfile", "lnkfile", ".exe", ".txt", ".htm", "http"};
// The keys setup writes for the seeds' product, and the installer's own keys above them.
const char* const kOwnKeys[] = {"HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvane",
                                "HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Korvane Software\\Korvane\\1.0",
                                "HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Korvane Software\\Korvane",
                                "HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Korvane Software"};
// An empty level of another product's UserData key, left by an uninstall that was ended.
const char kLeftUserDataLevel[] = "HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData\\Other Co";
const char* const kInstallerKeys[] = {"HKLM,SOFTWARE\\Oltrane\\Instorra\\UserData", "HKLM,SOFTWARE\\Oltrane\\Instorra",
                                      "HKLM,SOFTWARE\\Oltrane"};

// Upper case as the system makes it in its code page (not only ASCII), a character at a time
// from a table made once.
std::string Upper(std::string text) {
    static const struct Table {
        char upper[256];
        Table() {
            for (int c = 0; c < 256; ++c) upper[c] = static_cast<char>(c);
            CharUpperBuffA(upper + 1, 255);
        }
    } table;
    for (char& c : text) c = table.upper[static_cast<unsigned char>(c)];
    return text;
}

// path is folder or lies below it; both in upper case.
bool AtOrInside(const std::string& path, const std::string& folder) {
    return !folder.empty() && path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '\\');
}

bool IsDrivePath(const std::string& path) {
    return path.size() > 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
           path[2] == '\\';
}

// The path as the system reads it: made full ("." and "..", trailing dots and blanks, forward
// slashes resolved) and, as far as it exists on a drive, in its long names, since a short name
// may stand for any folder. Empty when the system makes nothing of it. A share is not asked
// for its long names: that would go to the network.
std::string SystemReading(const std::string& path) {
    char full[MAX_PATH * 2];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return std::string();
    const std::string whole(full, n);
    if (!IsDrivePath(whole)) return whole;
    std::string head = whole, tail;
    for (;;) {
        char longName[MAX_PATH * 2];
        const DWORD m = GetLongPathNameA(head.c_str(), longName, sizeof longName);
        if (m != 0 && m < sizeof longName) return std::string(longName, m) + tail;
        const size_t slash = head.find_last_of('\\');
        if (slash == std::string::npos || slash < 3) return whole;
        tail = head.substr(slash) + tail;
        head.resize(slash);
    }
}

bool HasDotDotPart(const std::string& path) { return ("\\" + path + "\\").find("\\..\\") != std::string::npos; }

std::string Unquoted(const std::string& text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"' ? text.substr(1, text.size() - 2) : text;
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

class SetupLogFuzz : public fuzz::Target {
public:
    SetupLogFuzz() : Target("setuplog") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"\r\n", "\n", "[APPFILES]\r\n", "[APPFOLDERS]\r\n", "[APPDIR]\r\n", "[REGENTRY]\r\n",
                         "[REGDLLS]\r\n", "[RUNAPPS]\r\n", "[SHAREDFILES]\r\n", "[STDFILES]\r\n", "[COMMON]\r\n",
                         "..\\", ".\\", "\\", "\\\\", "C:\\windows\\", "C:\\WINDOWS\\system32\\", "C:\\Program Files",
                         "~1", ". ", "HKLM,", "HKCU,", "HKCR,", "HKU,", "SOFTWARE\\", "Classes\\", ",",
                         "BeforeUninstall=", "\"", "%ProductName%", "Application_Name=", "[INIENTRIES]\r\n",
                         "[REGVALUES]\r\n", "&comma;", "Environment", "Microsoft\\Windows\\CurrentVersion\\Run,",
                         "txtfile\\shell\\open\\command,(Default)"};
        format.Separators = "\r\n\\,";
        return format;
    }

    void Begin(const std::string&, const std::string&) override {
        context_ = SystemPlanContext(std::string(kAppDir) + "\\setup.log", std::string(kAppDir) + "\\uninstall.exe");
        // What the machine says is the fuzzer's to choose, input by input.
        context_.logDigests.clear();
        context_.ownKeys.assign(std::begin(kOwnKeys), std::end(kOwnKeys));
        context_.emptyUserDataLevels = {kLeftUserDataLevel};
        char programs[MAX_PATH] = {};
        SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE);
        context_.trustedFolders = {kAppDir, WithoutTrailingSlash(programs) + "\\Korvane"};
        for (const std::string& folder : context_.trustedFolders) trusted_.push_back(Upper(folder));
        for (const std::string& folder : context_.countedInsideClosed) counted_.push_back(Upper(folder));
        for (const char* key : kSystemKeys) systemKeys_.push_back(Upper(key));
        for (const char* key : kSystemClasses) systemClasses_.push_back(Upper(key));
        char path[MAX_PATH + 1] = {};
        UINT length = GetWindowsDirectoryA(path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) windowsFolders_.push_back(WithoutTrailingSlash(path));
        length = GetSystemDirectoryA(path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) windowsFolders_.push_back(WithoutTrailingSlash(path));
        FUZZ_CHECK(!windowsFolders_.empty(), "no Windows folder");
        for (std::string& folder : windowsFolders_) folder = Upper(folder);
        for (const std::string& folder : context_.allowedInsideClosed) allowed_.push_back(Upper(folder));
        for (const std::string& folder : context_.keptFolders) kept_.push_back(Upper(folder));
        for (const char* key : kAboveProductKeys) aboveKeys_.push_back(Upper(key));
        for (const char* key : kAboveProductClasses) aboveClasses_.push_back(Upper(key));
    }

    fuzz::Outcome Run(const std::string& input) override {
        // In turn the log setup wrote and a changed one.
        matches_ = !matches_;
        context_.logDigests.assign(matches_ ? 1 : 0, Sha256Hex(input));
        const UninstallPlan plan = PlanUninstall(input, context_);
        FUZZ_CHECK(plan.logMatches == matches_, "the digest's verdict");
        if (!plan.hasLog) {
            // Only what the machine names for the folder: setup's keys and the uninstaller.
            for (const PlanStep& step : plan.steps) {
                const bool own = (step.kind == StepKind::RemoveKey && IsOneOf(step.target, kOwnKeys)) ||
                                 (step.kind == StepKind::RemoveEmptyKey &&
                                  (IsOneOf(step.target, kInstallerKeys) || step.target == kLeftUserDataLevel)) ||
                                 (step.kind == StepKind::RemoveSelf && step.target == context_.uninstallerPath) ||
                                 (step.kind == StepKind::RemoveFolder && step.target == kAppDir);
                FUZZ_CHECK(own, "without a log the plan has " + step.target);
            }
            FUZZ_CHECK(plan.refused.empty(), "refusals without a log");
            return fuzz::Outcome::Refused;
        }
        ReadLog(input);
        released_.clear();
        for (const PlanStep& step : plan.steps)
            if (step.kind == StepKind::ReleaseSharedFile) released_.push_back(Upper(step.target));
        std::unordered_set<std::string> taken;
        for (const PlanStep& step : plan.steps) {
            FUZZ_CHECK(taken.insert(std::to_string(static_cast<int>(step.kind)) + Upper(step.target)).second,
                       "a step twice: " + step.target);
            CheckStep(step);
        }
        for (const Refusal& refusal : plan.refused)
            FUZZ_CHECK(Named(refusal.section, refusal.entry), "refused, not in the log: " + refusal.entry);

        // What "uninstall /plan" prints: one line a step or a refusal.
        const std::string described = DescribePlan(plan);
        size_t lines = 0;
        for (size_t at = described.find("\r\n"); at != std::string::npos; at = described.find("\r\n", at + 2)) ++lines;
        FUZZ_CHECK(lines == plan.steps.size() + plan.refused.size() + 1, "the plan's description");
        for (const char* key : {"Title", "Text1", "Error"}) plan.Text(key, "%ProductName%");
        return plan.refused.empty() ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused;
    }

private:
    // The log as the uninstaller reads it, and its lines as they stand in the text: a step
    // must name a line of both.
    void ReadLog(const std::string& input) {
        text_ = input;
        rawLines_.clear();
        for (size_t at = 0, end; (end = text_.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string_view line = std::string_view(text_).substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            rawLines_.insert(line);
        }
        const IniFile log = IniFile::FromText(input);
        for (int s = 0; s < static_cast<int>(LogSection::Count); ++s) {
            sections_[s].clear();
            for (const std::string& line : log.GetLines(LogSectionName(static_cast<LogSection>(s))))
                sections_[s].insert(line);
        }
        installed_.clear();
        for (LogSection s : {LogSection::SharedFiles, LogSection::StdFiles, LogSection::AppFiles})
            for (const std::string& file : sections_[static_cast<int>(s)]) installed_.insert(Upper(file));
    }

    bool Named(const std::string& sectionName, const std::string& entry) const {
        if (!rawLines_.count(entry)) return false;
        for (int s = 0; s < static_cast<int>(LogSection::Count); ++s)
            if (sectionName == LogSectionName(static_cast<LogSection>(s))) return sections_[s].count(entry) > 0;
        return false;
    }

    bool NamedIn(std::initializer_list<LogSection> sections, const std::string& entry) const {
        if (!rawLines_.count(entry)) return false;
        for (LogSection s : sections)
            if (sections_[static_cast<int>(s)].count(entry)) return true;
        return false;
    }

    void CheckStep(const PlanStep& step) {
        const std::string& t = step.target;
        switch (step.kind) {
        case StepKind::RunProgram: {
            FUZZ_CHECK(NamedIn({LogSection::RunApps}, std::string(kLogBeforeUninstallKey) + "=" + t),
                       "a program to run that the log does not name: " + t);
            const std::string program = Unquoted(RecordField(SplitRecord(t), 0));
            FUZZ_CHECK(installed_.count(Upper(program)), "a program to run that was not installed: " + program);
            CheckPath(program, false);
            break;
        }
        case StepKind::UnregisterLibrary:
            FUZZ_CHECK(NamedIn({LogSection::RegDlls}, t), "a library the log does not name: " + t);
            FUZZ_CHECK(installed_.count(Upper(t)), "a library that was not installed: " + t);
            CheckPath(t, false);
            break;
        case StepKind::RemoveKey:
            FUZZ_CHECK(NamedIn({LogSection::RegEntry}, t), "a key the log does not name: " + t);
            FUZZ_CHECK(matches_ || IsOneOf(t, kOwnKeys), "a changed log's key that setup did not write: " + t);
            CheckKey(t);
            break;
        case StepKind::RemoveEmptyKey:
            FUZZ_CHECK(IsOneOf(t, kInstallerKeys) || t == kLeftUserDataLevel,
                       "an empty key that is not the installer's: " + t);
            break;
        case StepKind::ReleaseSharedFile:
            FUZZ_CHECK(NamedIn({LogSection::SharedFiles, LogSection::StdFiles}, t),
                       "a shared file the log does not name: " + t);
            CheckPath(t, false, true);
            break;
        case StepKind::RemoveFile:
            FUZZ_CHECK(NamedIn({LogSection::AppFiles}, t), "a file the log does not name: " + t);
            CheckPath(t, false);
            break;
        case StepKind::RemoveLog:
        case StepKind::RemoveSelf: {
            const std::string& own = step.kind == StepKind::RemoveLog ? context_.logPath : context_.uninstallerPath;
            FUZZ_CHECK(t == own, "the log or the uninstaller is " + t);
            FUZZ_CHECK(installed_.count(Upper(t)), "the log does not name " + t);
            CheckPath(t, false);
            break;
        }
        case StepKind::RemoveFolder:
            FUZZ_CHECK(NamedIn({LogSection::AppFolders, LogSection::AppDir}, t), "a folder the log does not name: " + t);
            CheckPath(t, true);
            break;
        case StepKind::RemoveValue: {
            FUZZ_CHECK(NamedIn({LogSection::RegValues}, t), "a value the log does not name: " + t);
            std::string root, path, name;
            FUZZ_CHECK(SplitValueEntry(t, root, path, name), "not a value: " + t);
            FUZZ_CHECK(root == "HKCR" || root == "HKCU" || root == "HKLM" || root == "HKU", "a value of no root: " + t);
            FUZZ_CHECK(!path.empty() && path.find("\\\\") == std::string::npos && path.front() != '\\' &&
                           path.back() != '\\',
                       "a value of no key: " + t);
            // A changed log's value only in a key setup writes for itself.
            const bool ownKey = IsOneOf(root + "," + path, kOwnKeys);
            FUZZ_CHECK(matches_ || ownKey, "a changed log's value outside setup's own keys: " + t);
            std::string below = Upper(path);
            if (root == "HKU") below.erase(0, std::min(below.size(), below.find('\\') + 1));
            if (root == "HKCR" || AtOrInside(below, "SOFTWARE\\CLASSES")) {
                const std::string name = root == "HKCR" ? below : below.substr(std::min(below.size(), size_t(17)));
                for (const std::string& system : systemClasses_)
                    FUZZ_CHECK(!AtOrInside(name, system), "a value of a class of the system: " + t);
            }
            for (const char* settings : {"SYSTEM", "SAM", "SECURITY", "ENVIRONMENT", "CONTROL PANEL",
                                         "SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\WINLOGON",
                                         "SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\PROFILELIST",
                                         "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\EXPLORER\\SHELL FOLDERS",
                                         "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\EXPLORER\\USER SHELL FOLDERS"})
                FUZZ_CHECK(!AtOrInside(below, settings), "a value of the system's settings: " + t);
            break;
        }
        case StepKind::RemoveIniEntry: {
            FUZZ_CHECK(NamedIn({LogSection::IniEntries}, t), "an INI entry the log does not name: " + t);
            const std::vector<std::string> fields = SplitRecord(t);
            FUZZ_CHECK(fields.size() == 2 || fields.size() == 3, "not an INI section or key: " + t);
            for (size_t n = 1; n < fields.size(); ++n)
                FUZZ_CHECK(!fields[n].empty() && fields[n].find_first_of("[]") == std::string::npos,
                           "not an INI section or key: " + t);
            CheckPath(fields[0], false);
            break;
        }
        case StepKind::RemoveEmptyFolder: {
            // A folder above a released shared file or above the target folder.
            bool above = AtOrInside(Upper(kAppDir), Upper(t));
            for (const std::string& file : released_) above = above || AtOrInside(file, Upper(t));
            FUZZ_CHECK(above, "an empty folder above nothing removed: " + t);
            CheckPath(t, true);
            break;
        }
        }
    }

    void CheckPath(const std::string& path, bool folder, bool counted = false) const {
        FUZZ_CHECK(IsDrivePath(path), "not a full path on a drive: " + path);
        FUZZ_CHECK(!HasDotDotPart(path), "a path with \"..\": " + path);
        const std::string& read = Reading(path);
        FUZZ_CHECK(read == Upper(path), "the system reads " + path + " as " + read);
        bool inTrusted = matches_;
        for (const std::string& trusted : trusted_) inTrusted = inTrusted || AtOrInside(read, trusted);
        FUZZ_CHECK(inTrusted, "a changed log's path outside the target folder and program group: " + path);
        bool inAllowed = false;
        for (const std::string& allowed : allowed_) inAllowed = inAllowed || (AtOrInside(read, allowed) && read != allowed);
        for (const std::string& system : counted_)
            inAllowed = inAllowed || (counted && AtOrInside(read, system) && read != system);
        for (const std::string& windows : windowsFolders_)
            FUZZ_CHECK(!AtOrInside(read, windows) || inAllowed, "in the Windows folder: " + path);
        for (const std::string& kept : kept_)
            FUZZ_CHECK(folder ? !AtOrInside(kept, read) : read != kept, "a folder the system keeps: " + path);
    }

    // The system's reading of a path in upper case, asked once: mutated logs name the seeds'
    // paths again and again, and every question to the file system is a round trip to the Wine
    // server.
    const std::string& Reading(const std::string& path) const {
        auto found = readings_.find(path);
        if (found != readings_.end()) return found->second;
        if (readings_.size() > 100000) readings_.clear();
        return readings_.emplace(path, Upper(SystemReading(path))).first->second;
    }

    void CheckKey(const std::string& entry) const {
        const size_t comma = entry.find(',');
        FUZZ_CHECK(comma != std::string::npos, "not a key: " + entry);
        const std::string root = entry.substr(0, comma), path = entry.substr(comma + 1);
        FUZZ_CHECK(root == "HKCR" || root == "HKCU" || root == "HKLM" || root == "HKU", "a key of no root: " + entry);
        FUZZ_CHECK(!path.empty(), "a registry root: " + entry);
        std::vector<std::string> parts;
        for (size_t at = 0;;) {
            const size_t slash = path.find('\\', at);
            parts.push_back(path.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
            FUZZ_CHECK(!parts.back().empty(), "a key with an empty part: " + entry);
            if (slash == std::string::npos) break;
            at = slash + 1;
        }
        std::string below = Upper(path);
        if (root == "HKCR" || AtOrInside(below, "SOFTWARE\\CLASSES")) {
            const std::string name = root == "HKCR" ? below : below.substr(std::min(below.size(), size_t(17)));
            for (const std::string& system : systemClasses_)
                FUZZ_CHECK(!AtOrInside(name, system), "a class of the system: " + entry);
        }
        if (root == "HKU") {
            FUZZ_CHECK(parts.size() > 1, "a user's hive: " + entry);
            below.erase(0, parts[0].size() + 1);
        }
        const std::string classes = "SOFTWARE\\CLASSES";
        if (root == "HKCR" || AtOrInside(below, classes)) {
            const std::string name = root == "HKCR" ? below : below.substr(std::min(below.size(), classes.size() + 1));
            for (const std::string& above : aboveClasses_)
                FUZZ_CHECK(!AtOrInside(above, name), "a key above a product's own class key: " + entry);
            if (root == "HKCR") return;
        }
        // The first level of a hive is the system's ("SOFTWARE", "SYSTEM", "Control Panel").
        FUZZ_CHECK(below.find('\\') != std::string::npos, "a key of the system: " + entry);
        for (const std::string& system : systemKeys_) FUZZ_CHECK(!AtOrInside(below, system), "a key of the system: " + entry);
        for (const std::string& above : aboveKeys_)
            FUZZ_CHECK(!AtOrInside(above, below), "a key above a product's own key: " + entry);
    }

    template <size_t N>
    static bool IsOneOf(const std::string& text, const char* const (&list)[N]) {
        for (const char* item : list)
            if (Upper(text) == Upper(item)) return true;
        return false;
    }

    PlanContext context_;
    bool matches_ = false;
    std::vector<std::string> trusted_, counted_, systemKeys_, systemClasses_, released_;
    // In upper case, as the readings.
    std::vector<std::string> windowsFolders_, allowed_, kept_, aboveKeys_, aboveClasses_;
    std::string text_;
    std::unordered_set<std::string_view> rawLines_;
    std::unordered_set<std::string> sections_[static_cast<int>(LogSection::Count)];
    std::unordered_set<std::string> installed_;
    mutable std::unordered_map<std::string, std::string> readings_;
};

}  // namespace

FUZZ_MAIN(SetupLogFuzz)
