// Opening addresses in the browser: for now through the shell only.
#include "OpenUrl.h"

#include <shellapi.h>

void OpenUrlInBrowser(const std::string& address) {
    ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void OpenUrlInActiveWindow(HWND owner, const std::string& address) {
    ShellExecuteA(owner, "open", address.c_str(), "", "", SW_SHOWNORMAL);
}

std::string GetBrowserWindowInfo(const std::string&) { return {}; }

std::vector<std::string> SplitWindowInfo(const std::string&) { return {}; }
