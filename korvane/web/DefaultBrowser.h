// The default web browser: the program registered for opening .htm files, and how to tell the
// browsers that take addresses by DDE.
#pragma once
#include <string>

// The command registered under HKEY_CLASSES_ROOT for opening files of the extension ("HTM"),
// cleaned by CleanBrowserCommand; empty when nothing is registered.
std::string GetDefaultBrowserCommand(const std::string& extension);

// Cuts a registered open command down to its program: everything from the first '%' on goes,
// then a leading double quote, then everything from the next double quote on, then trailing
// blanks. An unquoted path keeps its switches.
std::string CleanBrowserCommand(std::string command);

// The DDE names of a browser that takes addresses by DDE.
struct TBrowserDde {
    const char* Command;        // what the upper-case command contains
    const char* Service;
    const char* OpenTopic;
    const char* OpenItemSuffix;  // follows the address in the open item
    const char* ActivateTopic;
    const char* ActivateItem;
};

// The first row of the recognition table whose name the command contains (ASCII case ignored);
// nullptr for any other browser.
const TBrowserDde* RecognizeBrowser(const std::string& command);

// The program to start when the browser does not answer: the command without the first ".EXE"
// (any case) and everything after it.
std::string BrowserApplication(const std::string& command);
