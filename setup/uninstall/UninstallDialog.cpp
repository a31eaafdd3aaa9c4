// The uninstaller's dialog.
#include "UninstallDialog.h"
#include "Scale.h"

#include "Thread.h"
#include "resource.h"

#include <commctrl.h>

#include <memory>

namespace {

const UINT kProgressMessage = WM_APP + 1;
const UINT kDoneMessage = WM_APP + 2;

// The plan carried out off the dialog's thread, so that its window stays alive.
class UninstallWorker : public thread::Thread {
public:
    UninstallWorker(HWND dialog, const UninstallPlan& plan) : dialog_(dialog), plan_(plan) {}
    void run() override
    {
        outcome = CarryOut(plan_, [this](size_t done) { PostMessageA(dialog_, kProgressMessage, done, 0); });
        PostMessageA(dialog_, kDoneMessage, 0, 0);
    }
    UninstallOutcome outcome;

private:
    HWND dialog_;
    const UninstallPlan& plan_;
};

struct DialogState {
    const UninstallPlan& plan;
    UninstallOutcome& outcome;
    std::unique_ptr<UninstallWorker> worker;
    bool finished = false;
};

void SetText(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

void Show(HWND dialog, int id, bool shown) { ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE); }

void Start(HWND dialog, DialogState& state)
{
    Show(dialog, IDYES, false);
    Show(dialog, IDNO, false);
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
    SendMessageA(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(state.plan.steps.size()));
    ShowWindow(bar, SW_SHOW);
    SetText(dialog, IDC_STATIC1, state.plan.Text("Text2", "Removing %ProductName%..."));
    try {
        state.worker.reset(new UninstallWorker(dialog, state.plan));
        state.worker->start();
    } catch (const thread::GenericError&) {
        // Without a thread the plan is carried out here; the window waits meanwhile.
        state.worker.reset();
        state.outcome = CarryOut(state.plan, nullptr);
        state.finished = true;
        SetText(dialog, IDC_STATIC1, ClosingText(state.plan, state.outcome));
        Show(dialog, IDOK, true);
    }
}

// The closing notice may name many folders: the text grows downwards, the controls
// below it and the window with it, up to most of the screen's height.
void FitText(HWND dialog)
{
    HWND text = GetDlgItem(dialog, IDC_STATIC1);
    RECT bounds;
    GetWindowRect(text, &bounds);
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    char buffer[8192] = {};
    GetWindowTextA(text, buffer, sizeof buffer);
    HDC dc = GetDC(text);
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(text, WM_GETFONT, 0, 0)));
    RECT needed = {0, 0, width, 0};
    DrawTextA(dc, buffer, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int grow = needed.bottom - height;
    const int most = (work.bottom - work.top) * 3 / 5;
    if (grow > most)
        grow = most;
    if (grow <= 0)
        return;
    POINT origin = {bounds.left, bounds.top};
    ScreenToClient(dialog, &origin);
    SetWindowPos(text, nullptr, origin.x, origin.y, width, height + grow, SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : {IDC_PROGRESS, IDYES, IDNO, IDOK}) {
        HWND control = GetDlgItem(dialog, id);
        RECT place;
        GetWindowRect(control, &place);
        POINT at = {place.left, place.top};
        ScreenToClient(dialog, &at);
        SetWindowPos(control, nullptr, at.x, at.y + grow, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    RECT frame;
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top + grow,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Finish(HWND dialog, DialogState& state)
{
    if (!state.worker)
        return;
    WaitForSingleObject(static_cast<HANDLE>(state.worker->GetHandle()), INFINITE);
    state.outcome = state.worker->outcome;
    state.finished = true;
    SendMessageA(GetDlgItem(dialog, IDC_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(state.plan.steps.size()), 0);
    SetText(dialog, IDC_STATIC1, ClosingText(state.plan, state.outcome));
    FitText(dialog);
    Show(dialog, IDOK, true);
    SendMessageA(dialog, DM_SETDEFID, IDOK, 0);
    SetFocus(GetDlgItem(dialog, IDOK));
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    switch (message) {
    case WM_INITDIALOG: {
        state = reinterpret_cast<DialogState*>(lparam);
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lparam);
        const UninstallPlan& plan = state->plan;
        SetWindowTextA(dialog, plan.Text("Title", "Remove %ProductName%").c_str());
        SetText(dialog, IDC_STATIC1,
                plan.Text("Text1", "Do you want to remove %ProductName% and all of its parts from your computer?"));
        SetText(dialog, IDYES, plan.Text("Yes", "&Yes"));
        SetText(dialog, IDNO, plan.Text("No", "&No"));
        SetText(dialog, IDOK, plan.Text("OK", "OK"));
        return TRUE;
    }
    case WM_COMMAND:
        if (!state)
            return FALSE;
        switch (LOWORD(wparam)) {
        case IDYES:
            if (!state->worker && !state->finished)
                Start(dialog, *state);
            return TRUE;
        case IDNO:
        case IDCANCEL:
        case IDOK:
            // Nothing ends the dialog while the plan is being carried out.
            if (state->finished)
                EndDialog(dialog, IDOK);
            else if (!state->worker)
                EndDialog(dialog, IDNO);
            return TRUE;
        default:
            return FALSE;
        }
    case kProgressMessage:
        if (state)
            SendMessageA(GetDlgItem(dialog, IDC_PROGRESS), PBM_SETPOS, wparam, 0);
        return TRUE;
    case kDoneMessage:
        if (state)
            Finish(dialog, *state);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

bool RunUninstallDialog(HINSTANCE instance, const UninstallPlan& plan, UninstallOutcome& outcome)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    DialogState state{plan, outcome, nullptr};
    // In the system's message font at the display's scale, as setup's pages are.
    return DialogBoxInMessageFont(instance, IDD_UNINSTALL, nullptr, &DialogProc,
                                  reinterpret_cast<LPARAM>(&state)) == IDOK;
}

void ShowMissingLog(HINSTANCE, const UninstallPlan& plan, const std::string& logPath)
{
    const std::string text = std::string("The uninstall information is missing.") + "\r\n" + logPath;
    MessageBoxA(nullptr, text.c_str(), plan.Text("Title", "Uninstall").c_str(), MB_ICONWARNING | MB_OK);
}

bool AskToClosePrograms(const UninstallPlan& plan, const std::vector<std::string>& programs)
{
    std::string text = plan.Text("Running", "Please close these programs before %ProductName% is removed:") + "\r\n";
    for (const std::string& program : programs)
        text += "\r\n" + program;
    return MessageBoxA(nullptr, text.c_str(), plan.Text("Title", "Uninstall").c_str(),
                       MB_ICONWARNING | MB_RETRYCANCEL | MB_SETFOREGROUND) == IDRETRY;
}
