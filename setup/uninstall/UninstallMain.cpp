// uninstall.exe: removes what setup.log in its own folder (or the log named on the
// command line) says the installation made. Its options and exit codes are listed in
// UsageText below (and UninstallExitCode in Uninstaller.h), which /? shows.
#include "Handles.h"
#include "IniFile.h"
#include "ReplaceFile.h"
#include "UninstallDialog.h"
#include "Uninstaller.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kCleanupOption[] = "/cleanup";
// Tests end a silent uninstall after this many steps, the hard way, as a power cut or
// the task manager would: a second run from the uninstall entry must finish the job.
const char kEndAfterStepsVariable[] = "KV_UNINSTALL_END_AFTER";
// How long the copy that removes the uninstaller waits for it to end.
const DWORD kCleanupWaitMs = 60 * 1000;

bool IsOption(const std::string& arg, const char* option) { return lstrcmpiA(arg.c_str(), option) == 0; }

// The spellings of "silent" that other installers taught people, with / or -.
bool IsSilentOption(const std::string& arg)
{
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-'))
        return false;
    const std::string name = arg.compare(0, 2, "--") == 0 ? arg.substr(2) : arg.substr(1);
    for (const char* silent : {"S", "SILENT", "VERYSILENT", "QUIET", "Q", "QN"}) {
        if (IsOption(name, silent))
            return true;
    }
    return false;
}

bool IsUsageOption(const std::string& arg)
{
    for (const char* usage : {"/?", "-?", "/h", "-h", "/help", "-help", "--help"}) {
        if (IsOption(arg, usage))
            return true;
    }
    return false;
}

const char kUsageText[] =
    "uninstall [/S] [/plan] [log]\r\n"
    "\r\n"
    "/S\tremoves without a question or a window (also /SILENT, /VERYSILENT, /quiet, /Q, -s)\r\n"
    "/plan\tprints what would be removed and what is refused; removes nothing\r\n"
    "log\tthe setup.log to follow (default: the one beside the uninstaller)\r\n"
    "/?\tshows this\r\n"
    "\r\n"
    "Exit codes:\r\n"
    "0\tremoved\r\n"
    "1\tthe user answered No\r\n"
    "2\tno uninstall information\r\n"
    "3\tentries of the log were refused and stay\r\n"
    "4\tfolders that hold files not installed with the product stay\r\n"
    "5\tparts could not be removed\r\n"
    "32\tprograms run from the program's folder (with /S): nothing was removed\r\n"
    "3010\tremoved; files in use go when Windows restarts\r\n"
    "1639\tthe command line was not understood\r\n";

// Usage (and what was wrong) on the standard output when it leads somewhere, in a
// message box otherwise, which a silent uninstaller never shows.
void ShowUsage(const std::string& problem, bool silent)
{
    const std::string text = (problem.empty() ? std::string() : problem + "\r\n\r\n") + kUsageText;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) {
        DWORD written = 0;
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    } else if (!silent) {
        MessageBoxA(nullptr, text.c_str(), "Uninstall", (problem.empty() ? MB_ICONINFORMATION : MB_ICONWARNING) | MB_OK);
    }
}

std::string ModulePath()
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

void WriteOut(const std::string& text)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The running program cannot delete its own file: a copy of it in the temporary
// folder waits for this process to end, then removes the uninstaller and the folders
// that held it. The copy is opened to be deleted when its last handle closes, which
// it inherits, so it goes when it ends.
bool StartCleanupCopy(const std::vector<PlanStep>& afterExit)
{
    const std::string self = ModulePath();
    char temp[MAX_PATH] = {};
    DWORD length = GetTempPathA(MAX_PATH, temp);
    if (self.empty() || length == 0 || length >= MAX_PATH)
        return false;
    std::string copy;
    for (int n = 0; n < 100 && copy.empty(); ++n) {
        std::string name = std::string(temp) + "un" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(n) +
                           ".exe";
        if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES)
            copy = name;
    }
    if (copy.empty() || !CopyFileA(self.c_str(), copy.c_str(), TRUE))
        return false;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    ScopedHandle file(CreateFileA(copy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                                  OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    HANDLE duplicate = nullptr;
    if (!file.IsValid() || !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &duplicate,
                                            SYNCHRONIZE, TRUE, 0)) {
        DeleteFileA(copy.c_str());
        return false;
    }
    ScopedHandle parent(duplicate);
    std::string command = Quoted(copy) + " " + kCleanupOption + " " +
                          std::to_string(reinterpret_cast<UINT_PTR>(parent.Get()));
    for (const PlanStep& step : afterExit)
        command += std::string(" ") +
                   (step.kind == StepKind::RemoveFolder ? "D" : step.kind == StepKind::RemoveEmptyFolder ? "E" : "F") +
                   Quoted(step.target);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(copy.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, temp, &startup, &process))
        return false;
    ScopedHandle thread(process.hThread), started(process.hProcess);
    // The 9x family knows no deleting on close.
    if (CurrentWindowsFamily() == WindowsFamily::Win9x)
        DeleteAtRestart(copy, WindowsFamily::Win9x);
    return true;
}

// The copy's part: args are the parent's handle, then F"file", D"folder" and
// E"folder removed only when empty" steps.
int Cleanup(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return 2;
    ScopedHandle parent(reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::strtoul(args[2].c_str(), nullptr, 10))));
    WaitForSingleObject(parent.Get(), kCleanupWaitMs);
    std::vector<PlanStep> steps;
    for (size_t i = 3; i < args.size(); ++i) {
        if (args[i].size() < 2)
            continue;
        std::string path = args[i].substr(1);
        if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
            path = path.substr(1, path.size() - 2);
        const char kind = args[i][0];
        steps.push_back({kind == 'D' ? StepKind::RemoveFolder
                                     : kind == 'E' ? StepKind::RemoveEmptyFolder : StepKind::RemoveFile,
                         path});
    }
    // The ended program's file may stay locked for a moment.
    UninstallOutcome outcome;
    for (int attempt = 0; attempt < 50; ++attempt) {
        outcome = UninstallOutcome();
        RemovePaths(steps, outcome);
        if (outcome.kept.empty())
            break;
        Sleep(100);
    }
    return outcome.kept.empty() ? 0 : 3;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    std::vector<std::string> args(__argv, __argv + __argc);
    if (args.size() >= 2 && IsOption(args[1], kCleanupOption))
        return Cleanup(args);

    bool silent = false, planOnly = false, usage = false;
    std::string self = ModulePath();
    std::string logPath, problem;
    for (size_t i = 1; i < args.size(); ++i) {
        if (IsSilentOption(args[i]))
            silent = true;
        else if (IsOption(args[i], "/plan"))
            planOnly = true;
        else if (IsUsageOption(args[i]))
            usage = true;
        else if (!args[i].empty() && (args[i][0] == '/' || args[i][0] == '-'))
            problem = "Unknown option: " + args[i];
        else if (!logPath.empty())
            problem = "Only one log can be named: " + args[i];
        else
            logPath = args[i];
    }
    if (usage || !problem.empty()) {
        ShowUsage(problem, silent);
        return problem.empty() ? UninstallExitDone : UninstallExitBadCommandLine;
    }
    if (logPath.empty()) {
        logPath = self.substr(0, self.rfind('\\') + 1) + "setup.log";
    } else {
        // The log names itself by its full path.
        char full[MAX_PATH] = {};
        DWORD length = GetFullPathNameA(logPath.c_str(), MAX_PATH, full, nullptr);
        if (length > 0 && length < MAX_PATH)
            logPath = full;
    }
    // Started from its own folder (the reinstall question does), it must not hold that
    // folder as its current one while it removes it.
    char temp[MAX_PATH] = {};
    DWORD tempLength = GetTempPathA(MAX_PATH, temp);
    if (tempLength > 0 && tempLength < MAX_PATH)
        SetCurrentDirectoryA(temp);

    std::string text;
    IniFile::ReadWholeFile(logPath, text);
    const UninstallPlan plan = PlanUninstall(text, SystemPlanContext(logPath, self));
    if (planOnly) {
        WriteOut(DescribePlan(plan));
        return plan.hasLog ? UninstallExitDone : UninstallExitNoLog;
    }
    // Without a log, only what an uninstall ended early left: its entry and itself.
    if (!plan.hasLog && plan.steps.empty()) {
        if (!silent)
            ShowMissingLog(instance, plan, logPath);
        return UninstallExitNoLog;
    }

    // Files of programs still running would only go at the next restart: the user
    // closes them first.
    const std::string target = logPath.substr(0, logPath.rfind('\\'));
    for (std::vector<std::string> running = RunningProgramsIn(target); !running.empty();
         running = RunningProgramsIn(target)) {
        if (silent)
            return UninstallExitProgramsRunning;
        if (!AskToClosePrograms(plan, running))
            return UninstallExitDeclined;
    }

    UninstallOutcome outcome;
    if (silent) {
        char endAfter[16] = {};
        const size_t steps = GetEnvironmentVariableA(kEndAfterStepsVariable, endAfter, sizeof endAfter)
                                 ? std::strtoul(endAfter, nullptr, 10)
                                 : 0;
        outcome = CarryOut(plan, [steps](size_t done) {
            if (done == steps)
                TerminateProcess(GetCurrentProcess(), 99);
        });
    } else if (!RunUninstallDialog(instance, plan, outcome)) {
        return UninstallExitDeclined;
    }
    if (!outcome.afterExit.empty() && !StartCleanupCopy(outcome.afterExit)) {
        // No copy could be started: the system removes what is left at the next restart.
        for (const PlanStep& step : outcome.afterExit)
            DeleteAtRestart(step.target, CurrentWindowsFamily());
    }
    return UninstallExitCodeOf(plan, outcome);
}
