// Handlers of the registry and file type sections.
#pragma once

#include "ErrorLog.h"
#include "InstallLog.h"
#include "RecordHandler.h"

#include <windows.h>

#include <string>
#include <vector>

// Root texts HKCR, HKCU, HKLM, HKU (exact case); null for any other text.
HKEY RegistryRoot(const std::string& text);

class RegistryHandler : public RecordHandler {
public:
    RegistryHandler(InstallLog& log, ErrorLog& errors) : log_(log), errors_(errors) {}

    // key,ROOT,path  or  value,ROOT,path,name,type,data
    void Apply(const std::string& record) override;
    // entry: ROOT,path as recorded; deletes that key.
    void Undo(const std::string& entry) override;

    // By default only keys that a key record created are recorded; in
    // RecordAllKeys mode every key record is.
    void SetRecordAllKeys(bool all) { recordAllKeys_ = all; }

    // Creates the key when it does not exist ("Cannot create key:" on
    // failure). True when the key exists afterwards.
    bool EnsureKey(HKEY root, const std::string& path);
    // Writes a string value into an existing key; empty data writes nothing.
    bool SetStringValue(HKEY root, const std::string& path, const std::string& name, const std::string& data);

    // Makes the key and every missing key above it, each named in the install log
    // (rootText,level) before it is made; false when one cannot be made.
    bool CreateKeyLevels(HKEY root, const std::string& rootText, const std::string& path);

    InstallLog& Log() { return log_; }
    // The error line of a key that cannot be made.
    void ReportKey(const std::string& path) { errors_.Add("Cannot create key:", path); }

private:
    void ApplyKey(HKEY root, const std::string& rootText, const std::string& path);
    void ApplyValue(HKEY root, const std::string& rootText, const std::string& path, const std::string& name,
                    const std::string& type, const std::string& data);
    // Keys the log names (made or recorded by this run, or kept from an earlier one):
    // their values go with them. A value written anew into any other key is logged by itself.
    bool IsOwnKey(const std::string& rootText, const std::string& path) const;

    InstallLog& log_;
    ErrorLog& errors_;
    bool recordAllKeys_ = false;
};

// The [REGVALUES] entry of a value: "ROOT,key,name" with a comma inside the key or
// the name written "&comma;"; SplitValueEntry reads it back (false when it is none).
std::string ValueEntry(const std::string& rootText, const std::string& path, const std::string& name);
bool SplitValueEntry(const std::string& entry, std::string& rootText, std::string& path, std::string& name);

class FileTypeHandler : public RecordHandler {
public:
    explicit FileTypeHandler(RegistryHandler& registry) : registry_(registry) {}
    // .ext,class,description,open command[,icon file[,icon index]]; an
    // extension that already exists is left alone.
    void Apply(const std::string& record) override;

private:
    RegistryHandler& registry_;
};

// Writes the product's key below HKLM SOFTWARE\Oltrane\Instorra\UserData
// (company, product, version, each level recorded) with its four values.
// groupFolders, when there are any, go beside as "AppShortcutPaths" (REG_MULTI_SZ):
// the full folders of the program group, where the uninstaller trusts a changed log.
void WriteUserDataKey(RegistryHandler& registry, const std::string& company, const std::string& product,
                      const std::string& version, const std::string& appDir, const std::string& shortcutFolder,
                      const std::string& installSource, const std::vector<std::string>& groupFolders = {});
extern const char kUserDataGroupFoldersValue[];

extern const char kUserDataKey[];
