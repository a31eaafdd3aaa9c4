// Opening an address in the user's web browser, and taking the address and title of the page
// a running browser shows.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Opens the address in a new window of the default browser.
void OpenUrlInBrowser(const std::string& address);
// Opens the address with the shell's "open" verb in whatever window the system chooses.
void OpenUrlInActiveWindow(HWND owner, const std::string& address);
// The reply of the browser service to the request for its active window: the page's address and
// title as a comma list; empty when nobody answers.
std::string GetBrowserWindowInfo(const std::string& service);
// The items of a comma list whose items may be quoted.
std::vector<std::string> SplitWindowInfo(const std::string& reply);
