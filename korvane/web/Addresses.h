// Rules for addresses that leave the program: which may be handed to the shell, and the address
// the preview browser goes to for what the user typed.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// True when the address starts with a URL scheme ("https:", "about:", "mailto:"). A drive letter
// ("C:\...") and a host with a port ("localhost:8080") are not schemes.
bool HasScheme(std::string_view address);

// What the shell may open for an address that a browser did not take by DDE: an address with a
// web scheme (http, https, ftp) as it is, a bare host name ("www.example.org/page") with "http://"
// in front, and nothing for anything else (program paths, command lines, file and other schemes,
// or text the shell would split into several arguments).
std::optional<std::string> ShellOpenableAddress(std::string_view address);

// The address the preview browser's Go navigates to: the typed text without surrounding blanks,
// with "http://" in front when it has no scheme and is not a local path. Empty for blank text.
std::string GoAddress(std::string_view typed);
