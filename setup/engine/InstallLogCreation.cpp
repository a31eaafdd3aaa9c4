// The configuration's ownership of the install log: creating and filling it
// at the start of the installation run, writing it at the end of setup.
#include "Exceptions.h"
#include "Handles.h"
#include "IniFile.h"
#include "InstallLog.h"
#include "RecordFields.h"
#include "RemovalRules.h"
#include "SetupConfig.h"
#include "Sha256.h"

#include <windows.h>

namespace {

std::string UninstallEntryKey(const std::string& product) {
    return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
}

std::string TextValue(HKEY key, const char* name) {
    char data[MAX_PATH * 2] = {};
    DWORD type = 0, size = sizeof data - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::string();
    return data;
}

// The digest the product's uninstall entry keeps for a log in folder: empty when there
// is none, or when the entry's uninstaller lies elsewhere (the digest is of that log).
std::string KeptDigest(const std::string& product, const std::string& folder) {
    ScopedKey key;
    if (product.empty() ||
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallEntryKey(product).c_str(), 0, KEY_QUERY_VALUE, key.Receive()) !=
            ERROR_SUCCESS)
        return std::string();
    std::string uninstaller;
    if (!UninstallerFolder(TextValue(key.Get(), "UninstallString"), uninstaller) ||
        !SameFoldedText(uninstaller, folder))
        return std::string();
    return TextValue(key.Get(), kLogDigestValue);
}

// The digest goes into the uninstall entry once it exists; until then (and when the
// product has none) the log matches nothing and the uninstaller trusts it only in the
// target folder and the program group.
void KeepDigest(const std::string& product, const std::string& text) {
    ScopedKey key;
    if (product.empty() ||
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallEntryKey(product).c_str(), 0, KEY_SET_VALUE, key.Receive()) !=
            ERROR_SUCCESS)
        return;
    const std::string digest = Sha256Hex(text);
    RegSetValueExA(key.Get(), kLogDigestValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(digest.c_str()),
                   static_cast<DWORD>(digest.size() + 1));
}

}  // namespace

InstallLog& SetupConfig::CreateInstallLog(bool imitation) {
    installLog_.reset();
    std::string appDir = GetAppDir();
    if (appDir.empty() || appDir.back() != '\\') appDir += '\\';
    auto log = std::make_shared<InstallLog>(appDir + "setup.log", imitation);
    const std::string product = GetProductName();
    std::string earlier;
    if (!imitation && IniFile::ReadWholeFile(log->Path(), earlier)) {
        // An installation over an earlier one keeps what that one made, so that one
        // uninstall removes both. A log someone changed is kept only inside the target
        // folder, as the uninstaller would trust it: setup's digest must never make a
        // changed entry trusted.
        const std::string target = WithoutTrailingBackslash(GetAppDir());
        const bool matches = !earlier.empty() && SameFoldedText(KeptDigest(product, target), Sha256Hex(earlier));
        log->KeepEarlier(earlier, [&](LogSection section, const std::string& entry) {
            if (matches) return true;
            // An INI entry by its file; a value, like a key, only from a log setup wrote.
            if (section == LogSection::IniEntries) return IsInsideFolder(RecordField(SplitRecord(entry), 0), target);
            return section != LogSection::RegEntry && section != LogSection::RunApps &&
                   section != LogSection::RegValues && IsAtOrInsideFolder(entry, target);
        });
    }
    if (!imitation) log->SetWrittenCallback([product](const std::string& text) { KeepDigest(product, text); });
    // Recorded first, so the uninstaller meets it last of [APPFILES].
    log->RecordApplicationFile(log->Path());
    log->RecordCommon("Application_Name=" + product);
    for (int n = 0; n < 13; ++n) {
        std::string line;
        if (!language_.GetLine("UNINSTALL_DIALOG", n, line)) line.clear();
        log->RecordCommon(line);
    }
    std::string beforeUninstall = GetBeforeUninstallText();
    if (!beforeUninstall.empty()) {
        ExpandVariables(beforeUninstall);
        log->RecordRun("BeforeUninstall=" + beforeUninstall);
    }
    // On disk from the start, as soon as the target folder exists.
    log->Flush();
    installLog_ = log;
    return *installLog_;
}

void SetupConfig::ReleaseInstallLog() {
    std::shared_ptr<InstallLog> log = std::move(installLog_);
    if (log && !log->Close()) throw FileException(log->Path(), FileErrorDiskFull);
}
