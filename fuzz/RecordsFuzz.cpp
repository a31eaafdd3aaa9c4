// Fuzz target: the record sections of Setup.ini through setup's real record handlers, with
// an install log in imitation (it records and writes nothing). "%Sandbox%" in a record stands
// for this run's folder. A record is handed to its handler only when everything it would write
// stays in the sandbox (files and folders) or below HKCU\Software\KorvaneFuzz (registry);
// the others are skipped, so a run never changes the machine outside those places. An input is
// refused (a handled error) when setup wrote error lines for it.
#include "FuzzDriver.h"
#include "Sandbox.h"

#include "ErrorLog.h"
#include "Exceptions.h"
#include "FileHandler.h"
#include "IniFile.h"
#include "IniFileHandler.h"
#include "InstallLog.h"
#include "RecordFields.h"
#include "RegistryHandler.h"
#include "ShortcutHandler.h"

#include "FilesInUse.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const char kRegistryPrefix[] = "Software\\KorvaneFuzz\\";
const char kSharedDlls[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

enum class Kind { Folders, Files, Registry, FileTypes, Shortcuts, IniFiles };

const struct {
    const char* section;
    Kind kind;
} kSections[] = {
    {"APPLICATION_FOLDERS", Kind::Folders}, {"APPLICATION_FILES", Kind::Files},   {"SHARED_FOLDERS", Kind::Folders},
    {"SHARED_FILES", Kind::Files},          {"SYSTEM_FOLDERS", Kind::Folders},    {"SYSTEM_FILES", Kind::Files},
    {"REGISTRY_ENTRIES", Kind::Registry},   {"FILE_TYPES", Kind::FileTypes},      {"SHORTCUTS", Kind::Shortcuts},
    {"INI_FILES", Kind::IniFiles},
};

// The field as the registry and file type handlers read it ("&comma;" is a comma).
std::string Decoded(const std::vector<std::string>& fields, size_t index) {
    std::string field = RecordField(fields, index);
    for (size_t at = field.find("&comma;"); at != std::string::npos; at = field.find("&comma;", at + 1))
        field.replace(at, 7, ",");
    return field.substr(0, field.find('\0'));
}

// The top key a file type record creates below HKCR, for removing it afterwards.
std::string TopKey(const std::string& key) { return key.substr(0, key.find('\\')); }

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

class RecordsFuzz : public fuzz::Target {
public:
    RecordsFuzz() : Target("records") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"%Sandbox%\\", ",", "&comma;", "\\..\\", "HKCU", "HKLM", "key,HKCU,Software\\KorvaneFuzz\\",
                         "value,HKCU,Software\\KorvaneFuzz\\", ",S,", ",D,", ",B,", "\r\n", "[SHORTCUTS]", ",2,",
                         ",4,", ",6", "(Default)"};
        format.Separators = "\r\n,\\";
        return format;
    }

    void Begin(const std::string& sandbox, const std::string& data) override {
        sandbox_ = sandbox;
        folder_ = fuzz::InputFolder(sandbox + "\\r");
        archive_ = data + "\\seeds\\zip\\package.zip";
        emptyLog_ = InstallLog(sandbox + "\\setup.log", true).Text();
        SetCurrentDirectoryA(sandbox.c_str());
        // Under Wine, saving a shell link starts a menu builder, which would make menu entries
        // for links it takes for start menu ones. Its process still starts but ends at once
        // (the variable means nothing to Windows).
        char overrides[1024] = "";
        GetEnvironmentVariableA("WINEDLLOVERRIDES", overrides, sizeof overrides);
        SetEnvironmentVariableA("WINEDLLOVERRIDES", (std::string(overrides) + (*overrides ? ";" : "") +
                                                     "winemenubuilder.exe=d").c_str());
    }

    fuzz::Outcome Run(const std::string& input) override {
        FUZZ_CHECK(folder_.Renew(), folder_.Path());
        root_ = folder_.Path();
        const IniFile ini = IniFile::FromText(input);
        InstallLog log(sandbox_ + "\\setup.log", true);
        ErrorLog errors(root_, nullptr);
        bool refused = false;
        {
            FileHandler files(log, nullptr, archive_);
            FolderHandler folders(log);
            RegistryHandler registry(log, errors);
            FileTypeHandler fileTypes(registry);
            ShortcutHandler shortcuts([this](std::string& text) { Expand(text); }, log, errors, nullptr);
            IniFileHandler iniFiles(errors, &log);
            for (const auto& s : kSections) {
                RecordHandler& handler = s.kind == Kind::Folders ? static_cast<RecordHandler&>(folders)
                                         : s.kind == Kind::Files ? files
                                         : s.kind == Kind::Registry ? registry
                                         : s.kind == Kind::FileTypes ? fileTypes
                                         : s.kind == Kind::Shortcuts ? static_cast<RecordHandler&>(shortcuts)
                                                                     : iniFiles;
                const int count = std::min(ini.GetLineCount(s.section), 32);
                for (int n = 0; n < count; ++n) {
                    std::string line;
                    ini.GetLine(s.section, n, line);
                    Expand(line);
                    if (!Confined(s.kind, line)) continue;
                    handler.Apply(line);
                    Undo(s.kind, line);
                }
            }
        }
        FUZZ_CHECK(log.Text() == emptyLog_, "an imitation log recorded something");
        if (!errors.GetLines().empty()) refused = true;
        try {
            errors.Close();
        } catch (const FileException&) {
            refused = true;
        }
        SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KorvaneFuzz");
        return refused ? fuzz::Outcome::Refused : fuzz::Outcome::Accepted;
    }

    void CleanUp(const std::string& sandbox) override {
        SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KorvaneFuzz");
        PendingRenames renames(sandbox);  // takes out, when it goes, renames that name the sandbox
    }

private:
    void Expand(std::string& text) const {
        static const std::string name = "%Sandbox%";
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + root_.size()))
            text.replace(at, name.size(), root_);
    }

    bool Inside(const std::string& path) const { return fuzz::IsConfined(path.substr(0, path.find('\0')), root_); }

    bool Confined(Kind kind, const std::string& record) const {
        const std::vector<std::string> fields = SplitRecord(record);
        switch (kind) {
        case Kind::Folders: return Inside(RecordField(fields, 0));
        case Kind::Files: return fields.size() < 3 || Inside(fields[2]);
        case Kind::Registry: {
            // A record that names no root, or no kind of record, only writes an error line.
            const std::string type = Decoded(fields, 0), root = Decoded(fields, 1);
            if (!RegistryRoot(root) || (type != "key" && type != "value")) return true;
            return root == "HKCU" && StartsWith(Decoded(fields, 2), kRegistryPrefix);
        }
        case Kind::FileTypes:
            return StartsWith(Decoded(fields, 0), ".kvfuzz") && StartsWith(Decoded(fields, 1), "KvFuzz.");
        case Kind::Shortcuts: return Inside(RecordField(fields, 1));
        case Kind::IniFiles: return Inside(RecordField(fields, 0));
        }
        return false;
    }

    // What a record left outside the sandbox: file type keys, shared library counts.
    void Undo(Kind kind, const std::string& record) const {
        const std::vector<std::string> fields = SplitRecord(record);
        if (kind == Kind::FileTypes) {
            SHDeleteKeyA(HKEY_CLASSES_ROOT, TopKey(Decoded(fields, 0)).c_str());
            SHDeleteKeyA(HKEY_CLASSES_ROOT, TopKey(Decoded(fields, 1)).c_str());
        } else if (kind == Kind::Files && fields.size() >= 3 && (RecordNumber(fields, 3) & FileFlagShared)) {
            HKEY key;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
                RegDeleteValueA(key, fields[2].c_str());
                RegCloseKey(key);
            }
        }
    }

    fuzz::InputFolder folder_;
    std::string sandbox_, root_, archive_, emptyLog_;
};

}  // namespace

FUZZ_MAIN(RecordsFuzz)
