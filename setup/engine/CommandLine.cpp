// setup's command-line options.
#include "CommandLine.h"

#include "ExitCodes.h"
#include "SetupConfig.h"

#include <windows.h>

namespace {

bool IsOption(const std::string& arg, const char* option) { return lstrcmpiA(arg.c_str(), option) == 0; }

// The text after a prefix such as "/D=", compared ignoring case; false when arg has none.
bool HasPrefix(const std::string& arg, const char* prefix, std::string& rest)
{
    const size_t length = std::char_traits<char>::length(prefix);
    if (arg.size() < length || CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, arg.c_str(), static_cast<int>(length),
                                              prefix, static_cast<int>(length)) != CSTR_EQUAL)
        return false;
    rest = arg.substr(length);
    return true;
}

}  // namespace

// The folder after the last " /D=" of the raw command line, blanks kept; false when
// there is none.
bool RawTarget(const std::string& rawLine, std::string& target)
{
    for (size_t at = rawLine.size(); at-- > 0;) {
        if (at + 4 > rawLine.size() || rawLine[at] != ' ' || rawLine[at + 1] != '/' ||
            (rawLine[at + 2] != 'D' && rawLine[at + 2] != 'd') || rawLine[at + 3] != '=')
            continue;
        target = rawLine.substr(at + 4);
        while (!target.empty() && (target.back() == ' ' || target.back() == '\t'))
            target.pop_back();
        if (target.size() >= 2 && target.front() == '"' && target.back() == '"')
            target = target.substr(1, target.size() - 2);
        return true;
    }
    return false;
}

CommandLineOptions ReadCommandLine(const std::vector<std::string>& args, const std::string& rawLine)
{
    CommandLineOptions options;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string rest;
        if (IsOption(args[i], "-d")) {
            ++i;  // the source folder, read with the configuration
        } else if (IsOption(args[i], "/S")) {
            options.silent = true;
        } else if (IsOption(args[i], "/?") || IsOption(args[i], "-?") || IsOption(args[i], "/h") ||
                   IsOption(args[i], "/help") || IsOption(args[i], "--help")) {
            options.usage = true;
        } else if (HasPrefix(args[i], "/LOG=", rest)) {
            options.logFile = rest;
        } else if (HasPrefix(args[i], "/D=", rest)) {
            // The folder is the rest of the line, blanks and all.
            for (size_t j = i + 1; j < args.size(); ++j)
                rest += " " + args[j];
            if (!RawTarget(rawLine, options.target))
                options.target = rest;
            break;
        }
    }
    return options;
}

CommandLineOptions ApplyCommandLine(SetupConfig& config, const std::string& programFolder,
                                    const std::vector<std::string>& args, const std::string& rawLine)
{
    config.SetVariable("SourceDir", programFolder);
    for (size_t i = 1; i < args.size(); ++i) {
        if (IsOption(args[i], "-i")) {
            config.SetVariable("Imitation", "Y");
        } else if (IsOption(args[i], "-d")) {
            if (i + 1 < args.size())
                config.SetVariable("SourceDir", args[++i]);
        } else if (args[i].size() > 3 && IsOption(args[i].substr(0, 3), "/D=")) {
            break;
        }
    }
    CommandLineOptions options = ReadCommandLine(args, rawLine);
    if (!options.target.empty()) {
        std::string target = options.target;
        while (target.size() > 3 && target.back() == '\\')
            target.pop_back();
        config.SetVariable("DefaultInstallationPath", target);
        config.SetAppDir(target);
        const size_t slash = target.rfind('\\');
        config.SetVariable("DefaultDirectoryName", slash == std::string::npos ? std::string() : target.substr(slash + 1));
    }
    if (options.silent) {
        config.SetVariable("Silent", "Y");
        config.SetUnattended();
    }
    return options;
}

std::string SetupUsageText()
{
    return "setup [/S] [/LOG=file] [-i] [-d folder] [/D=folder]\r\n"
           "\r\n"
           "/S\tinstalls unattended: no page but the progress, no question, no message box\r\n"
           "/D=folder\tinstalls into the folder; last on the line, the folder may hold blanks\r\n"
           "/LOG=file\twrites what happened and the exit code into the file\r\n"
           "-i\twalks through the pages and changes nothing\r\n"
           "-d folder\ttakes the package's files from the folder\r\n"
           "/?\tshows this\r\n"
           "\r\n"
           "Exit codes:\r\n" +
           SetupExitCodesText();
}
