// Fuzz target: setup's configuration loaded from a folder (Setup.ini, language files and
// setup.zip), then read as the wizard and the installation run read it: the named settings,
// the page table, the languages and their strings and fonts, the records of every section
// split into their fields, and the install log of an imitation.
//
// An input is Setup.ini, optionally followed by more files, each introduced by a line
// "@@ name" (English.dat, Deutsch.dat, ...).
#include "FuzzDriver.h"
#include "Sandbox.h"

#include "Exceptions.h"
#include "InstallLog.h"
#include "RecordFields.h"
#include "SetupConfig.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

const char* const kRecordSections[] = {
    "APPLICATION_FOLDERS", "APPLICATION_FILES", "SHARED_FOLDERS", "SHARED_FILES", "SYSTEM_FOLDERS",
    "SYSTEM_FILES",        "REGISTRY_ENTRIES",  "FILE_TYPES",     "SHORTCUTS",    "INI_FILES"};

const char* const kFlags[] = {"EnableUninstaller", "DlgSplashWindow", "DlgSetupWindow", "DlgLanguageDialog",
                              "DlgFinishDialog", "SysReqAnyWindows", "SysReqAbortInstallation", "SWGradientFill"};

const size_t kMaxExpanded = 1u << 20;

// The files of an input: Setup.ini first, then one per "@@ name" line.
std::vector<std::pair<std::string, std::string>> SplitFiles(const std::string& input) {
    std::vector<std::pair<std::string, std::string>> files = {{"Setup.ini", ""}};
    size_t at = 0;
    while (at < input.size()) {
        size_t marker = input.find("\r\n@@ ", at);
        if (marker == std::string::npos || files.size() >= 16) {
            files.back().second += input.substr(at);
            break;
        }
        files.back().second += input.substr(at, marker + 2 - at);
        size_t nameEnd = input.find("\r\n", marker + 5);
        if (nameEnd == std::string::npos) nameEnd = input.size();
        files.emplace_back(input.substr(marker + 5, nameEnd - marker - 5), "");
        at = nameEnd + 2;
    }
    return files;
}

std::string Lower(std::string s) {
    CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

void CheckExpanded(SetupConfig& config, const std::string& name, const std::string& value) {
    FUZZ_CHECK(value.size() <= std::max(kMaxExpanded, config.GetVariable(name, false).size()), name);
}

class SetupConfigFuzz : public fuzz::Target {
public:
    SetupConfigFuzz() : Target("setupconfig") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"%ProductName%", "%AppDir%", "%SetupDir%", "%%", "%", "[SETUP_INFO]", "[DIALOGS]",
                         "[STRINGS]", "[FINISH_DIALOG]", "=Yes", "=1", "\r\n@@ English.dat\r\n", ",", "\r\n", "..\\",
                         "SetupLanguages=English,,Deutsch,", "DefaultSetupLanguage="};
        format.Separators = "\r\n,=%";
        return format;
    }

    void Begin(const std::string& sandbox, const std::string&) override {
        folder_ = sandbox + "\\setup";
        FUZZ_CHECK(CreateDirectoryA(folder_.c_str(), nullptr), folder_);
        fuzz::WriteFileBytes(folder_ + "\\setup.zip", "PK");
        // The configuration looks for setup.zip in the current folder.
        SetCurrentDirectoryA(folder_.c_str());
    }

    fuzz::Outcome Run(const std::string& input) override {
        // The folder holds this input's files only: those of the input before that this one
        // does not write again go (rewriting costs less than removing the folder each time).
        // Names are kept in lower case: the file system ignores case. setup.zip is put back.
        std::set<std::string> written;
        for (const auto& file : SplitFiles(input)) {
            const std::string path = folder_ + "\\" + file.first;
            if (fuzz::IsConfined(path, folder_) && fuzz::WriteFileBytes(path, file.second)) written.insert(Lower(path));
        }
        const std::string zip = Lower(folder_ + "\\setup.zip");
        for (const std::string& path : written_) {
            if (written.count(path)) continue;
            if (path == zip) fuzz::WriteFileBytes(path, "PK");
            else DeleteFileA(path.c_str());
        }
        written_ = written;
        std::unique_ptr<SetupConfig> config;
        bool refused = false;
        try {
            config.reset(new SetupConfig(folder_));
            Exercise(*config);
        } catch (const FileException&) {
            refused = true;
        } catch (const WinException&) {
            refused = true;
        }
        config.reset();
        return refused ? fuzz::Outcome::Refused : fuzz::Outcome::Accepted;
    }

private:
    void Exercise(SetupConfig& config) {
        const struct {
            const char* variable;
            std::string (SetupConfig::*get)();
        } named[] = {
            {"ProductName", &SetupConfig::GetProductName},
            {"CompanyName", &SetupConfig::GetCompanyName},
            {"ProductVersion", &SetupConfig::GetProductVersion},
            {"AppDir", &SetupConfig::GetAppDir},
            {"OutputProgramGroup", &SetupConfig::GetProgramGroup},
            {"DefaultInstallationPath", &SetupConfig::GetDefaultInstallationPath},
            {"DefaultDirectoryName", &SetupConfig::GetDefaultDirectoryName},
        };
        for (const auto& n : named) CheckExpanded(config, n.variable, (config.*n.get)());
        for (const char* flag : kFlags) config.IsVariableTrue(flag);
        config.GetVariableNumber("RequiredDiskSpace", 10);
        config.GetVariableNumber("SWColorFrom", 16);
        LOGFONTA font;
        for (const char* name : {"SWHeadingFont", "SWSubheadingFont", "SWFooterFont", "ProductName"})
            config.GetFont(name, font);

        WalkPages(config);
        ReadRecords(config);
        if (const RunCommand* before = config.GetBeforeInstallCommand()) SplitRecord(before->GetProgram());
        for (std::string text : {config.GetAfterInstallText(), config.GetBeforeUninstallText()}) {
            config.ExpandVariables(text);
            SplitRecord(text);
        }
        config.CreateInstallLog(true);
        FUZZ_CHECK(config.GetInstallLog() && config.GetInstallLog()->Imitation(), "imitation log");
        config.ReleaseInstallLog();

        for (int n = 0; n < 6; ++n) {
            std::string name;
            if (!config.GetLanguageName(n, name)) break;
            // Only language files inside the setup folder: a name may point anywhere. A list
            // naming a missing file is the wizard's to report when the user picks it.
            if (!fuzz::IsConfined(folder_ + "\\" + name + ".dat", folder_)) continue;
            try {
                config.LoadLanguage(name);
            } catch (const FileException&) {
            }
            for (int s = 0; s < 40; ++s) config.FormatString(s, "argument");
        }
    }

    static void WalkPages(SetupConfig& config) {
        int page = config.GetFirstPage();
        FUZZ_CHECK(page >= 0 && page < PageCount && config.IsPageEnabled(page), std::to_string(page));
        config.SetCurrentPage(page);
        int steps = 0;
        for (int next; (next = config.GetNextPage()) != -1; ++steps) {
            FUZZ_CHECK(next > config.GetCurrentPage() && config.IsPageEnabled(next) && steps < PageCount, "next page");
            config.SetCurrentPage(next);
        }
        for (int previous; (previous = config.GetPreviousPage()) != -1; ++steps) {
            FUZZ_CHECK(previous < config.GetCurrentPage() && config.IsPageEnabled(previous) && steps < 2 * PageCount,
                       "previous page");
            config.SetCurrentPage(previous);
        }
    }

    // The run's view of the records: each line expanded, then split into its fields.
    static void ReadRecords(SetupConfig& config) {
        for (const char* section : kRecordSections) {
            const int count = config.GetLineCount(section);
            for (int n = 0; n < std::min(count, 64); ++n) {
                std::string line;
                FUZZ_CHECK(config.GetLine(section, n, line), section);
                const size_t raw = line.size();
                config.ExpandVariables(line);
                FUZZ_CHECK(line.size() <= std::max(kMaxExpanded, raw), section);
                std::vector<std::string> fields = SplitRecord(line);
                FUZZ_CHECK(!fields.empty(), line);
                for (size_t f = 0; f < 8; ++f) {
                    RecordField(fields, f);
                    RecordNumber(fields, f);
                }
            }
        }
    }

    std::string folder_;
    std::set<std::string> written_;
};

}  // namespace

FUZZ_MAIN(SetupConfigFuzz)
