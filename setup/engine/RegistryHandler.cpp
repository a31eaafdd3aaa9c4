// Handlers of the registry and file type sections.
#include "RegistryHandler.h"

#include "Handles.h"
#include "RecordFields.h"
#include "RemovalRules.h"

#include <cctype>
#include <cstdlib>
#include <vector>

const char kUserDataKey[] = "SOFTWARE\\Oltrane\\Instorra\\UserData\\";

namespace {

// The fields of a registry or file type record: "&comma;" inside a field
// stands for a comma.
std::vector<std::string> DecodedFields(const std::string& record, size_t count) {
    std::vector<std::string> all = SplitRecord(record);
    std::vector<std::string> fields(count);
    static const std::string token = "&comma;";
    for (size_t i = 0; i < count; ++i) {
        fields[i] = RecordField(all, i);
        for (size_t at = fields[i].find(token); at != std::string::npos; at = fields[i].find(token, at + 1))
            fields[i].replace(at, token.size(), ",");
    }
    return fields;
}

bool KeyExists(HKEY root, const std::string& path) {
    ScopedKey key;
    return RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}

bool CreateKey(HKEY root, const std::string& path) {
    ScopedKey key;
    return RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           key.Receive(), nullptr) == ERROR_SUCCESS;
}

void SetDefaultValue(HKEY root, const std::string& path, const std::string& data) {
    ScopedKey key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_SET_VALUE, key.Receive()) != ERROR_SUCCESS) return;
    RegSetValueExA(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>(data.size() + 1));
}

bool WriteValue(HKEY key, const char* name, char type, const std::string& data) {
    switch (type) {
    case 'S':
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                              static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
    case 'D': {
        DWORD number = std::strtoul(data.c_str(), nullptr, 16);
        return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number)) ==
               ERROR_SUCCESS;
    }
    case 'B': {
        std::vector<BYTE> bytes;
        const char* p = data.c_str();
        for (;;) {
            while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
            if (!*p) break;
            char* end = nullptr;
            bytes.push_back(static_cast<BYTE>(std::strtoul(p, &end, 16) & 0xFF));
            if (end == p) {  // not a hex digit: skip the word
                while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
            } else {
                p = end;
            }
        }
        return RegSetValueExA(key, name, 0, REG_BINARY, bytes.empty() ? nullptr : bytes.data(),
                              static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
    }
    default:
        return false;
    }
}

const std::string kCommaToken = "&comma;";

std::string WithCommaTokens(std::string text) {
    for (size_t at = text.find(','); at != std::string::npos; at = text.find(',', at + kCommaToken.size()))
        text.replace(at, 1, kCommaToken);
    return text;
}

std::string WithCommas(std::string text) {
    for (size_t at = text.find(kCommaToken); at != std::string::npos; at = text.find(kCommaToken, at + 1))
        text.replace(at, kCommaToken.size(), ",");
    return text;
}

bool ValueExists(HKEY key, const char* name) {
    return RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace

std::string ValueEntry(const std::string& rootText, const std::string& path, const std::string& name) {
    return rootText + "," + WithCommaTokens(path) + "," + WithCommaTokens(name);
}

bool SplitValueEntry(const std::string& entry, std::string& rootText, std::string& path, std::string& name) {
    std::vector<std::string> fields = SplitRecord(entry);
    if (fields.size() != 3) return false;
    rootText = fields[0];
    path = WithCommas(fields[1]);
    name = WithCommas(fields[2]);
    return true;
}

HKEY RegistryRoot(const std::string& text) {
    if (text == "HKCR") return HKEY_CLASSES_ROOT;
    if (text == "HKCU") return HKEY_CURRENT_USER;
    if (text == "HKLM") return HKEY_LOCAL_MACHINE;
    if (text == "HKU") return HKEY_USERS;
    return nullptr;
}

void RegistryHandler::Apply(const std::string& record) {
    std::vector<std::string> fields = DecodedFields(record, 6);
    HKEY root = RegistryRoot(fields[1]);
    if (!root) {
        errors_.Add("Invalid major key:", fields[1]);
        return;
    }
    if (fields[0] == "key")
        ApplyKey(root, fields[1], fields[2]);
    else if (fields[0] == "value")
        ApplyValue(root, fields[1], fields[2], fields[3], fields[4], fields[5]);
    else
        errors_.Add("Invalid record type(need key or value):", fields[0]);
}

void RegistryHandler::ApplyKey(HKEY root, const std::string& rootText, const std::string& path) {
    const std::string entry = rootText + "," + path;
    if (KeyExists(root, path)) {
        if (recordAllKeys_) log_.RecordKey(entry);
        return;
    }
    if (CreateKeyLevels(root, rootText, path)) return;
    errors_.Add("Cannot create key:", path);
    if (recordAllKeys_) log_.RecordKey(entry);
}

bool RegistryHandler::IsOwnKey(const std::string& rootText, const std::string& path) const {
    return log_.Names(LogSection::RegEntry, rootText + "," + path);
}

bool RegistryHandler::CreateKeyLevels(HKEY root, const std::string& rootText, const std::string& path) {
    // Keys above the key that do not exist are made too, and undone with it.
    std::vector<std::string> missing;
    for (size_t slash = path.find('\\');; slash = path.find('\\', slash + 1)) {
        const std::string level = path.substr(0, slash);
        if (!KeyExists(root, level)) missing.push_back(rootText + "," + level);
        if (slash == std::string::npos) break;
    }
    // A key the uninstaller would refuse to delete is not made at all.
    auto created = [&](const std::string& key) {
        if (log_.Names(LogSection::RegEntry, key)) return true;
        for (const std::string& level : missing)
            if (SameFoldedText(level, key)) return true;
        return false;
    };
    for (const std::string& level : missing) {
        const std::string problem = KeyRemovalProblem(level, created);
        if (!problem.empty()) {
            errors_.Add("Cannot install " + problem + ": ", level);
            return false;
        }
    }
    for (const std::string& level : missing) {
        const std::string keyPath = level.substr(rootText.size() + 1);
        if (!RecordAhead(log_, &InstallLog::RecordKey, level, [&] { return CreateKey(root, keyPath); })) return false;
    }
    return true;
}

void RegistryHandler::ApplyValue(HKEY root, const std::string& rootText, const std::string& path,
                                 const std::string& name, const std::string& type, const std::string& data) {
    bool ok = false;
    ScopedKey key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_SET_VALUE | KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS) {
        if (type.empty() || data.empty()) return;
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
        const char* valueName = name == "(Default)" ? nullptr : name.c_str();
        // A new value in a key that was there before is the installation's alone: it
        // is named, and taken away again without the key. One that existed is
        // another's, changed but never removed.
        if (!IsOwnKey(rootText, path) && !log_.Imitation() && !ValueExists(key.Get(), valueName)) {
            // A value the uninstaller would refuse to remove is not written at all.
            const std::string entry = ValueEntry(rootText, path, name);
            const std::string problem = ValueRemovalProblem(entry);
            if (!problem.empty()) {
                errors_.Add("Cannot install " + problem + ": ", entry);
                return;
            }
            ok = RecordAhead(log_, &InstallLog::RecordValue, entry,
                             [&] { return WriteValue(key.Get(), valueName, letter, data); });
        } else
            ok = WriteValue(key.Get(), valueName, letter, data);
    }
    if (!ok)
        errors_.Add("Cannot create value:", "key='" + path + "' value name='" + name + "' value type='" + type +
                        "' value='" + data);
}

void RegistryHandler::Undo(const std::string& entry) {
    HKEY root = RegistryRoot(RecordField(SplitRecord(entry), 0));
    size_t comma = entry.find(',');
    if (root && comma != std::string::npos) RegDeleteKeyA(root, entry.substr(comma + 1).c_str());
}

bool RegistryHandler::EnsureKey(HKEY root, const std::string& path) {
    if (KeyExists(root, path)) return true;
    if (CreateKey(root, path)) return true;
    errors_.Add("Cannot create key:", path);
    return false;
}

bool RegistryHandler::SetStringValue(HKEY root, const std::string& path, const std::string& name,
                                     const std::string& data) {
    if (data.empty()) return true;
    ScopedKey key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_SET_VALUE, key.Receive()) != ERROR_SUCCESS) return false;
    return WriteValue(key.Get(), name.c_str(), 'S', data);
}

void FileTypeHandler::Apply(const std::string& record) {
    std::vector<std::string> fields = DecodedFields(record, 6);
    const std::string& extension = fields[0];
    const std::string& className = fields[1];
    if (KeyExists(HKEY_CLASSES_ROOT, extension)) return;

    auto create = [this](const std::string& path, const std::string& data) {
        if (!registry_.CreateKeyLevels(HKEY_CLASSES_ROOT, "HKCR", path)) return false;
        SetDefaultValue(HKEY_CLASSES_ROOT, path, data);
        return true;
    };
    if (!create(extension, className) || !create(className, fields[2])) return;
    if (!create(className + "\\shell\\open\\command", fields[3]) || fields[4].empty()) return;
    std::string icon = fields[4];
    if (!fields[5].empty()) icon += "," + fields[5];
    create(className + "\\DefaultIcon", icon);
}

void WriteUserDataKey(RegistryHandler& registry, const std::string& company, const std::string& product,
                      const std::string& version, const std::string& appDir, const std::string& shortcutFolder,
                      const std::string& installSource, const std::vector<std::string>& groupFolders) {
    // An empty level would make the shared key above the product's its own.
    if (company.empty() || product.empty() || version.empty()) {
        registry.ReportKey(kUserDataKey + company + "\\" + product + "\\" + version);
        return;
    }
    // Every level is recorded, also one that existed, and named before it is made.
    auto ensure = [&registry](const std::string& path) {
        registry.Log().RecordKey("HKLM," + path);
        registry.Log().Flush();
        return registry.EnsureKey(HKEY_LOCAL_MACHINE, path);
    };
    std::string path = kUserDataKey + company;
    bool exists = ensure(path);
    for (const std::string* level : {&product, &version}) {
        path += "\\" + *level;
        exists = ensure(path);
    }
    if (!exists) return;
    registry.SetStringValue(HKEY_LOCAL_MACHINE, path, "AppDir", appDir);
    registry.SetStringValue(HKEY_LOCAL_MACHINE, path, "AppShortcutFolder", shortcutFolder);
    registry.SetStringValue(HKEY_LOCAL_MACHINE, path, "InstallSource", installSource);
    registry.SetStringValue(HKEY_LOCAL_MACHINE, path, "InstallerVersion", "1.5");
    if (groupFolders.empty()) return;
    std::string list;
    for (const std::string& folder : groupFolders) list += folder + '\0';
    list += '\0';
    ScopedKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, key.Receive()) == ERROR_SUCCESS)
        RegSetValueExA(key.Get(), kUserDataGroupFoldersValue, 0, REG_MULTI_SZ,
                       reinterpret_cast<const BYTE*>(list.data()), static_cast<DWORD>(list.size()));
}

const char kUserDataGroupFoldersValue[] = "AppShortcutPaths";
