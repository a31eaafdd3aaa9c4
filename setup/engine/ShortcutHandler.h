// Handler of the shortcut section: shell links (.lnk) and Internet
// shortcuts (.url) made through the system's COM objects.
#pragma once

#include "ErrorLog.h"
#include "InstallLog.h"
#include "RecordHandler.h"
#include "RemovalRules.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class ShortcutHandler : public RecordHandler {
public:
    // Expands %Name% references of a text in place (the configuration's
    // expansion). Initialises COM for the calling thread and shows
    // "Create shortcuts" in statusText (may be null).
    using Expander = std::function<void(std::string&)>;
    ShortcutHandler(Expander expand, InstallLog& log, ErrorLog& errors, HWND statusText);
    ~ShortcutHandler() override;
    ShortcutHandler(const ShortcutHandler&) = delete;
    ShortcutHandler& operator=(const ShortcutHandler&) = delete;

    // type,path without extension,target or address,arguments,icon file,
    // icon index,show command,working folder
    void Apply(const std::string& record) override;
    // Shortcuts whose file or new folders the uninstaller would refuse are skipped
    // (check may be null).
    void SetRemovalCheck(const RemovalCheck* check) { check_ = check; }
    // The folders the handler put shortcuts into, each once.
    const std::vector<std::string>& Folders() const { return folders_; }

private:
    bool Allowed(const std::string& file, const std::string& folder) const;
    bool EnsureFolder(const std::string& folder);
    void MakeShellLink(const std::string& path, const std::string& target, const std::string& arguments,
                       const std::string& iconFile, const std::string& iconIndex, const std::string& show,
                       const std::string& workingFolder);
    void MakeInternetShortcut(const std::string& path, const std::string& address);
    bool SaveRecorded(struct IPersistFile* file, const std::string& name);

    Expander expand_;
    InstallLog& log_;
    ErrorLog& errors_;
    HWND statusText_;
    const RemovalCheck* check_ = nullptr;
    std::vector<std::string> folders_;
};
