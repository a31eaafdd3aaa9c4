// setup's program run: configuration, system libraries, background window, message
// loop, and the one place where failures that end setup are reported.
#include "Program.h"

#include "CommandLine.h"
#include "ExitCodes.h"
#include "Exceptions.h"
#include "Handles.h"
#include "InstallWorker.h"
#include "PackageCheck.h"
#include "ProcessPage.h"
#include "ReinstallCheck.h"
#include "SetupConfig.h"
#include "SetupGlobals.h"
#include "SetupWindow.h"
#include "ZipReader.h"
#include "resource.h"

#include <commctrl.h>
#include <objbase.h>

#include <memory>
#include <new>

namespace {

void OutOfMemoryHandler() { throw WinException("Out of memory"); }

// Writes a line for a debugger; end-to-end tests read the start state this way.
void Trace(const std::string& text) { OutputDebugStringA(("setup: " + text + "\n").c_str()); }

// What /S and /LOG= ask of the way out: the report of what happened goes to the
// log file, and to a message box only when setup may show one.
struct Reporter {
    bool silent = false;
    std::string logFile;
    std::string lines;

    void Note(const std::string& text)
    {
        Trace(text);
        lines += text + "\r\n";
    }
    void Show(const std::string& text, const char* caption)
    {
        Note(std::string(caption) + ": " + text);
        if (!silent)
            MessageBoxA(nullptr, text.c_str(), caption, MB_ICONWARNING | MB_OK);
    }
    int End(int code)
    {
        Note("exit code " + std::to_string(code));
        if (!logFile.empty()) {
            ScopedHandle file(CreateFileA(logFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
            DWORD written = 0;
            if (file.IsValid())
                WriteFile(file.Get(), lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
        }
        return code;
    }
};

// An archive that cannot be installed from is stopped before anything is shown,
// named with what is wrong with it.
void CheckInstallationArchive()
{
    const char name[] = "setup.zip";
    char full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(name, MAX_PATH, full, nullptr);
    const std::string path = length > 0 && length < MAX_PATH ? std::string(full, length) : std::string(name);
    std::string member;
    switch (CheckArchive(name, &member)) {
    case ArchiveProblem::None:
        return;
    case ArchiveProblem::CannotOpen:
        throw FileException(path, FileErrorCanNotOpen);
    case ArchiveProblem::Empty:
        throw FileException(path, FileErrorArchiveEmpty);
    case ArchiveProblem::NotZip:
        throw FileException(path, FileErrorArchiveNotZip);
    case ArchiveProblem::Truncated:
        throw FileException(path, FileErrorArchiveTruncated);
    case ArchiveProblem::Damaged:
        throw FileException(member.empty() ? path : path + " (" + member + ")", FileErrorArchiveDamaged);
    }
}

bool IsArchiveError(FileErrorCode code)
{
    return code == FileErrorArchiveEmpty || code == FileErrorArchiveNotZip || code == FileErrorArchiveTruncated ||
           code == FileErrorArchiveDamaged;
}

// The exit code of a run that got to its end, and the message it leaves.
int Conclude(Reporter& reporter)
{
    const RunOutcome outcome = LastRunOutcome();
    for (const std::string& line : outcome.errorLines)
        reporter.Note("error.log: " + line);
    if (outcome.end == RunOutcome::Failed) {
        reporter.Show("The installation ended early: " + outcome.failure, "Error");
        return SetupExitRunFailed;
    }
    if (!outcome.damagedMembers.empty()) {
        std::string text = "The installation is incomplete: these files of setup.zip are damaged and were not "
                           "installed (error.log in the target folder names them too):";
        for (const std::string& member : outcome.damagedMembers)
            text += "\r\n" + member;
        reporter.Show(text, "Error");
        return SetupExitDamagedMember;
    }
    if (!outcome.errorLines.empty())
        return SetupExitRecordsFailed;
    if (outcome.end == RunOutcome::Completed && IsRestartNeeded())
        return SetupExitRestartNeeded;
    return SetupExitDone;
}

void InitCommonControlsForSystem()
{
    const OSVERSIONINFOEXA extended = GetWindowsVersion();
    const OSVERSIONINFOA& version = reinterpret_cast<const OSVERSIONINFOA&>(extended);
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && version.dwMajorVersion == 4 &&
        version.dwMinorVersion == 0) {
        InitCommonControls();
    } else {
        INITCOMMONCONTROLSEX controls{};
        controls.dwSize = 8;
        controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES;
        InitCommonControlsEx(&controls);
    }
}

HICON LoadProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric)
{
    return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_SETUP), IMAGE_ICON,
                                         GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), 0));
}

// What exists of the run, torn down in the order the way out needs.
struct Run {
    std::unique_ptr<SetupConfig> config;
    bool comInitialised = false;
    std::unique_ptr<SetupWindow> window;

    void TearDown()
    {
        window.reset();
        if (comInitialised) {
            CoUninitialize();
            comInitialised = false;
        }
        PublishSetupConfig(nullptr);
        config.reset();
    }
};

int MessageLoop()
{
    MSG message;
    for (;;) {
        BOOL result = GetMessageA(&message, nullptr, 0, 0);
        if (result == 0)
            return static_cast<int>(message.wParam);
        if (result == -1)
            return -1;
        TranslateMessage(&message);
        DispatchMessageA(&message);
        Window::RethrowPendingException();
    }
}

int Report(Run& run, Reporter& reporter, const std::string& text, const char* caption, int code = SetupExitError)
{
    try {
        run.TearDown();
    } catch (...) {
    }
    reporter.Show(text, caption);
    return reporter.End(code);
}

}  // namespace

int RunSetup(HINSTANCE instance, const std::vector<std::string>& args)
{
    SetProgramInstance(instance);
    std::set_new_handler(&OutOfMemoryHandler);
    Reporter reporter;
    {
        const CommandLineOptions options = ReadCommandLine(args, GetCommandLineA());
        reporter.silent = options.silent;
        reporter.logFile = options.logFile;
        if (options.usage) {
            reporter.Note(SetupUsageText());
            if (!options.silent)
                MessageBoxA(nullptr, SetupUsageText().c_str(), "Setup", MB_ICONINFORMATION | MB_OK);
            return reporter.End(SetupExitDone);
        }
    }
    ResetRunOutcome();
    Run run;
    try {
        run.config.reset(new SetupConfig());
        SetupConfig& config = *run.config;

        if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
            throw WinException("Couldn't initialize COM");
        run.comInitialised = true;

        InitCommonControlsForSystem();

        ApplyCommandLine(config, config.GetSetupDir(), args, GetCommandLineA());
        PublishSetupConfig(&config);
        Trace("SourceDir=" + config.GetVariable("SourceDir", false) +
              " Imitation=" + config.GetVariable("Imitation", false));
        CheckProduct(config);
        CheckInstallationArchive();

        RegisterWindowClass(instance, kSetupWindowClass, LoadProgramIcon(instance, SM_CXICON, SM_CYICON),
                            LoadProgramIcon(instance, SM_CXSMICON, SM_CYSMICON));

        run.window.reset(new SetupWindow(config));

        if (!config.IsUnattended() && config.IsVariableTrue("EnableUninstaller")) {
            DialogReinstallPrompter prompter(config);
            if (!ReinstallCheck(config, prompter)) {
                run.TearDown();
                return reporter.End(SetupExitDone);
            }
        }

        // The reinstall answer may have changed the target folder.
        CheckTargetFolder(config);
        if (const RunCommand* before = config.GetBeforeInstallCommand())
            before->Run();

        run.window->Create(instance, config.GetVariable("SWWindowTitle", true));

        int exitCode = MessageLoop();
        // The window waits for a stopped installation; only then is the log complete.
        run.window.reset();
        config.ReleaseInstallLog();
        run.TearDown();
        return reporter.End(exitCode != 0 ? exitCode : Conclude(reporter));
    } catch (const WinException& e) {
        return Report(run, reporter, e.Describe(), "Exception");
    } catch (const FileException& e) {
        return Report(run, reporter, e.Describe(), "Error",
                      IsArchiveError(e.GetCode()) ? SetupExitBadArchive : SetupExitError);
    } catch (...) {
        return Report(run, reporter, "Unknown", "Exception");
    }
}
