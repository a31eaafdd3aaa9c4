// setup's command line: the options of the installer's own (-i imitation, -s
// ignored, -d folder as the source folder) and those Windows users and deployment
// tools type (/S unattended, /D=folder target, /LOG=file, /? usage).
#pragma once
#include <string>
#include <vector>

class SetupConfig;

// What the command line asks of the program beyond the configuration.
struct CommandLineOptions {
    bool silent = false;      // /S: unattended, and no message box or question
    bool usage = false;       // /? (also -?, /h, /help): show the usage and end
    std::string logFile;      // /LOG=file: what happened, written when setup ends
    std::string target;       // /D=folder, empty when not given
};

// The options alone, without a configuration: /? must work where Setup.ini is missing.
// /D= takes the rest of the line, so it comes last, and a folder with blanks may
// stand unquoted: it is taken from rawLine (the command line as the program got it)
// as it stands, or, without one, from the arguments joined by single blanks.
CommandLineOptions ReadCommandLine(const std::vector<std::string>& args, const std::string& rawLine = std::string());

// Sets SourceDir to programFolder, then applies the arguments after the program name
// (options compared ignoring case; anything else ignored): -i, -d, and /S and /D=
// as unattended installation into the folder given.
CommandLineOptions ApplyCommandLine(SetupConfig& config, const std::string& programFolder,
                                    const std::vector<std::string>& args, const std::string& rawLine = std::string());

// The text of the usage window.
std::string SetupUsageText();
