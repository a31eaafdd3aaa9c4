// Opening an address in the user's web browser, and taking the address and title of the page
// a running browser shows.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Opens the address in a new window of the default browser: by DDE when the browser registered
// for .htm files takes addresses that way, otherwise (or when it does not answer) through the
// shell, and then only an address the shell may open (see ShellOpenableAddress).
void OpenUrlInBrowser(const std::string& address);
// The DDE part of OpenUrlInBrowser: asks the recognised default browser to open the address and
// to bring its window up. False when the browser is not recognised or a step failed.
bool OpenUrlByDde(const std::string& address);
// Opens the address with the shell's "open" verb in whatever window the system chooses; only an
// address the shell may open, anything else does nothing.
void OpenUrlInActiveWindow(HWND owner, const std::string& address);
// The reply of the browser service to the request for its active window: the page's address and
// title as a comma list, up to its first zero; empty when nobody answers. Starts no program.
std::string GetBrowserWindowInfo(const std::string& service);
// The items of a comma list whose items may be quoted (a doubled quote inside a quoted item is
// one quote; an unterminated quoted item runs to the end of the text).
std::vector<std::string> SplitWindowInfo(const std::string& reply);
// The page a running browser shows, as the Add dialog's fields take it: the items of the
// service's reply (address, then title), read from the code page the reply is written in
// (DDE's text format), in UTF-8. Empty when nobody answers.
std::vector<std::string> CaptureBrowserPage(const std::string& service);
