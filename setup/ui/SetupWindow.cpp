// The background window: splash start, backdrop, and the wizard controller.
#include "SetupWindow.h"

#include "ChooserPages.h"
#include "Exceptions.h"
#include "Handles.h"
#include "InstallWorker.h"
#include "Pages.h"
#include "ProcessPage.h"
#include "ProcessWaiter.h"
#include "SetupConfig.h"
#include "SetupGlobals.h"
#include "SetupMessage.h"
#include "resource.h"

#include <shellapi.h>

const char kSetupWindowClass[] = "AESetup";
const char kSplashWindowClass[] = "AESetupSplash";

namespace {

const UINT_PTR kSplashTimer = 1;
const UINT kSplashMs = 2000;
// A stopped installation ends at its next record; this bounds the wait for it.
const DWORD kWorkerStopWaitMs = 5 * 60 * 1000;

struct SystemRow {
    const char* flag;
    DWORD platform;
    DWORD major;
    DWORD minor;
    bool majorOrLower;
    const char* name;
};

const SystemRow kSystems[] = {
    {"SysReqWindows95", VER_PLATFORM_WIN32_WINDOWS, 4, 0, false, "Windows 95"},
    {"SysReqWindows98", VER_PLATFORM_WIN32_WINDOWS, 4, 10, false, "Windows 98"},
    {"SysReqWindowsME", VER_PLATFORM_WIN32_WINDOWS, 4, 90, false, "Windows ME"},
    {"SysReqWindowsNT4", VER_PLATFORM_WIN32_NT, 4, 0, true, "Windows NT4"},
    {"SysReqWindows2000", VER_PLATFORM_WIN32_NT, 5, 0, false, "Windows 2000"},
    {"SysReqWindowsXP", VER_PLATFORM_WIN32_NT, 5, 1, false, "Windows XP"},
};

bool Matches(const SystemRow& row, const OSVERSIONINFOA& version)
{
    if (version.dwPlatformId != row.platform)
        return false;
    if (row.majorOrLower)
        return version.dwMajorVersion <= row.major;
    return version.dwMajorVersion == row.major && version.dwMinorVersion == row.minor;
}

}  // namespace

bool EnableShutdownPrivilege()
{
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &opened))
        return false;
    ScopedHandle token(opened);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
        return false;
    // The call succeeds also when the token lacks the privilege; only the last error tells.
    return AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr) &&
           GetLastError() == ERROR_SUCCESS;
}

void RequestSystemRestart()
{
    // Without the enabled privilege the NT family refuses the restart; the 9x family
    // has no tokens, and a refusal is not reported either way.
    EnableShutdownPrivilege();
    ExitWindowsEx(EWX_REBOOT, 0);
}

SetupWindow::SetupWindow(SetupConfig& config, RestartRequest requestRestart)
    : config_(config), unattended_(config.IsUnattended()), requestRestart_(std::move(requestRestart))
{
}

SetupWindow::~SetupWindow()
{
    if (worker_) {
        worker_->RequestStop();
        if (!worker_->Wait(kWorkerStopWaitMs))
            worker_.release();  // still running: it must never lose its object
    }
    readmeWaiter_.reset();
    splash_.ReleasePicture();
}

void SetupWindow::Create(HINSTANCE instance, const std::string& title)
{
    HWND window = CreateWindowExA(0, kSetupWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    Window::RethrowPendingException();
    if (!window)
        throw WinException("Can't create application window");
}

// --- Backdrop and splash

bool SetupWindow::OnCreate()
{
    if (unattended_ || !config_.IsVariableTrue("DlgSplashWindow")) {
        PostMessageA(handle_, UM_START, 0, 0);
        return true;
    }
    RegisterWindowClass(GetProgramInstance(), kSplashWindowClass, nullptr, nullptr);
    if (splash_.Create(kSplashWindowClass, handle_, GetProgramInstance(),
                       config_.GetVariable("SplWBitmap_Pathname", true))) {
        ShowWindow(splash_.GetHandle(), SW_SHOWNORMAL);
        timerId_ = SetTimer(handle_, kSplashTimer, kSplashMs, nullptr);
    } else {
        PostMessageA(handle_, UM_START, 0, 0);
    }
    return true;
}

void SetupWindow::OnTimer()
{
    KillTimer(handle_, timerId_);
    timerId_ = 0;
    PostMessageA(handle_, UM_START, 0, 0);
    ShowWindow(splash_.GetHandle(), SW_HIDE);
}

void SetupWindow::OnSize(int width, int height)
{
    ScopedWindowDC dc(handle_);
    background_.Build(dc.Get(), width, height, config_);
}

void SetupWindow::OnPaint()
{
    ScopedPaint paint(handle_);
    background_.Paint(paint.Get());
}

// --- Wizard controller

// The wizard's pages: the message that shows each, its slot in the page table, its
// template and how its page object is made.
struct SetupWindow::PageEntry {
    UINT message;
    int slot;
    int templateId;
    WizardPage* (*create)(SetupWindow& window, HWND dialog);
};

namespace {

template <class Page>
WizardPage* CreatePage(SetupWindow& window, HWND dialog)
{
    return new Page(window.Config(), dialog);
}

// The progress page hands its worker to the window, which keeps it until setup ends.
WizardPage* CreateProcessPage(SetupWindow& window, HWND dialog)
{
    return new ProcessPage(window.Config(), dialog, window.InstallationSlot());
}

}  // namespace

const SetupWindow::PageEntry SetupWindow::kPages[] = {
    {UM_SHOW_LANGUAGE, PageLanguage, IDD_LANGUAGE, &CreatePage<LanguagePage>},
    {UM_SHOW_WELCOME, PageWelcome, IDD_WELCOME, &CreatePage<WelcomePage>},
    {UM_SHOW_LICENSE, PageLicense, IDD_LICENSE, &CreatePage<LicensePage>},
    {UM_SHOW_README, PageReadme, IDD_README, &CreatePage<ReadmePage>},
    {UM_SHOW_USER_INFO, PageUserInfo, IDD_USER_INFO, &CreatePage<UserInfoPage>},
    {UM_SHOW_TARGET_DIR, PageTargetDirectory, IDD_TARGET_DIR, &CreatePage<TargetDirPage>},
    {UM_SHOW_PROGRAM_GROUP, PageProgramGroup, IDD_PROGRAM_GROUP, &CreatePage<ProgramGroupPage>},
    {UM_SHOW_START, PageStart, IDD_START, &CreatePage<class StartPage>},
    {UM_SHOW_PROCESS, PageProgress, IDD_PROCESS, &CreateProcessPage},
    {UM_SHOW_FINISH, PageFinish, IDD_FINISH, &CreatePage<FinishPage>},
};

// The message that shows a slot: its page's, the finish actions' for the end, and
// the way out for the reserved slot and anything outside the table.
UINT SetupWindow::ShowMessageOf(int page)
{
    if (page == PageEnd)
        return UM_FINISH_ACTIONS;
    for (const PageEntry& entry : kPages) {
        if (entry.slot == page)
            return entry.message;
    }
    return UM_EXIT;
}

void SetupWindow::OnMessage(UINT id, WPARAM, LPARAM)
{
    switch (id) {
    case UM_EXIT:
        ExitSetup();
        return;
    case UM_START:
        Start();
        return;
    case UM_NEXT:
        SendMessageA(handle_, ShowMessageOf(config_.GetNextPage()), 0, 0);
        return;
    case UM_BACK:
        SendMessageA(handle_, ShowMessageOf(config_.GetPreviousPage()), 0, 0);
        return;
    case UM_FINISH_ACTIONS:
        RunFinishActions();
        return;
    case UM_RUN_APPLICATION:
        RunApplication();
        return;
    default:
        for (const PageEntry& entry : kPages) {
            if (entry.message == id) {
                ShowPage(entry);
                return;
            }
        }
        return;
    }
}

void SetupWindow::ShowPage(const PageEntry& entry)
{
    class Factory : public PageFactory {
    public:
        Factory(SetupWindow& window, const PageEntry& entry) : PageFactory(window.Config()), window_(window), entry_(entry) {}
        WizardPage* CreatePage(HWND dialog) override { return entry_.create(window_, dialog); }

    private:
        SetupWindow& window_;
        const PageEntry& entry_;
    };
    config_.SetCurrentPage(entry.slot);
    Factory factory(*this, entry);
    const INT_PTR result = RunPageDialog(handle_, entry.templateId, factory);
    // A page that could not be shown gives no message and the wizard stays where it is.
    if (result == UM_EXIT || result == UM_NEXT || result == UM_BACK)
        PostMessageA(handle_, static_cast<UINT>(result), 0, 0);
}

void SetupWindow::Start()
{
    if (!unattended_ && config_.IsVariableTrue("DlgSetupWindow")) {
        ShowWindow(handle_, SW_SHOWMAXIMIZED);
        UpdateWindow(handle_);
    }
    if (!unattended_ && !CheckSystemRequirements())
        return;
    SendMessageA(handle_, ShowMessageOf(config_.GetFirstPage()), 0, 0);
}

bool SetupWindow::CheckSystemRequirements()
{
    const OSVERSIONINFOEXA extended = GetWindowsVersion();
    const OSVERSIONINFOA& version = reinterpret_cast<const OSVERSIONINFOA&>(extended);
    if (config_.IsVariableTrue("SysReqAnyWindows"))
        return true;
    const bool abort = config_.IsVariableTrue("SysReqAbortInstallation");
    for (const SystemRow& row : kSystems) {
        if (!Matches(row, version))
            continue;
        if (config_.IsVariableTrue(row.flag))
            return true;
        const std::string caption = config_.GetString(1);
        if (abort) {
            MessageBoxA(nullptr, config_.FormatString(21, row.name).c_str(), caption.c_str(), MB_ICONERROR);
            SendMessageA(handle_, UM_EXIT, 0, 0);
            return false;
        }
        MessageBoxA(nullptr, config_.FormatString(22, row.name).c_str(), caption.c_str(), MB_ICONWARNING);
        return true;
    }
    return true;
}

void SetupWindow::ExitSetup()
{
    // setup /S asks nothing: its exit code tells that a restart is needed.
    if (IsRestartNeeded() && !config_.IsVariableTrue("Silent")) {
        if (MessageBoxA(handle_, config_.GetString(11).c_str(), config_.GetString(10).c_str(),
                        MB_ICONQUESTION | MB_YESNO) == IDYES)
            requestRestart_();
    }
    PostMessageA(handle_, WM_CLOSE, 0, 0);
}

void SetupWindow::RunFinishActions()
{
    if (config_.IsVariableTrue("Imitation")) {
        PostMessageA(handle_, UM_EXIT, 0, 0);
        return;
    }
    config_.SetCurrentPage(PageEnd);
    if (config_.GetViewReadmeChosen()) {
        const std::string readme = config_.GetVariable("FinalReadmePathname", true);
        SHELLEXECUTEINFOA execute{};
        execute.cbSize = sizeof execute;
        execute.fMask = SEE_MASK_NOCLOSEPROCESS;
        execute.hwnd = handle_;
        execute.lpFile = readme.c_str();
        execute.nShow = SW_SHOWNORMAL;
        if (ShellExecuteExA(&execute)) {
            try {
                readmeWaiter_.reset(new ProcessWaiter(handle_, execute.hProcess));
                readmeWaiter_->start();
                return;
            } catch (const thread::GenericError&) {
                readmeWaiter_.reset();
            }
        }
    }
    RunApplication();
}

void SetupWindow::RunApplication()
{
    config_.SetCurrentPage(PageEnd);
    if (config_.GetRunApplicationChosen()) {
        std::string path = config_.GetVariable("Application_Pathname", true);
        const size_t slash = path.rfind('\\');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        if (path.find(".exe") != std::string::npos) {
            STARTUPINFOA startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION process{};
            if (CreateProcessA(nullptr, &path[0], nullptr, nullptr, FALSE, 0, nullptr,
                               folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
                ScopedHandle thread(process.hThread), started(process.hProcess);
            }
        } else {
            ShellExecuteA(handle_, nullptr, path.c_str(), nullptr, folder.empty() ? nullptr : folder.c_str(),
                          SW_SHOWNORMAL);
        }
    }
    PostMessageA(handle_, UM_EXIT, 0, 0);
}
