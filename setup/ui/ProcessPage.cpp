// The progress page, the exit confirmation and the reinstall question.
#include "ProcessPage.h"

#include "InstallWorker.h"
#include "SetupConfig.h"
#include "SetupMessage.h"
#include "resource.h"

// --- ProcessPage

ProcessPage::ProcessPage(SetupConfig& config, HWND dialog, std::unique_ptr<InstallWorker>& slot)
    : WizardPage(config, dialog), worker_(slot)
{
}

bool ProcessPage::OnInit(HWND dialog)
{
    SetCaption(dialog, "ProcessTitle");
    SetText(IDCANCEL, "ProcessCancel");
    if (worker_) {
        // Only one installation may use the configuration at a time.
        worker_->RequestStop();
        worker_->Wait(INFINITE);
        worker_.reset();
    }
    try {
        worker_.reset(new InstallWorker(dialog, config_, Control(IDC_PROGRESS), Control(IDC_STATUS)));
    } catch (const thread::GenericError&) {
        return false;
    }
    worker_->start();
    CenterOnDesktop(dialog);
    return true;
}

bool ProcessPage::OnCommand(HWND dialog, int id, int code)
{
    if (id == IDCANCEL) {
        if (!AskExitSetup(dialog))
            return false;
        // The worker ends at its next record; setup waits for it before it ends.
        if (worker_)
            worker_->RequestStop();
        return true;
    }
    if (id == UM_INSTALL_DONE) {
        EndDialog(dialog, UM_NEXT);
        return true;
    }
    return false;
}

// --- ExitSetupDialog

bool ExitSetupDialog::OnInit(HWND dialog)
{
    SetCaption(dialog, "ExitSetupTitle");
    SetText(IDC_STATIC1, "ExitSetupText1");
    SetText(IDC_STATIC2, "ExitSetupText2");
    SetText(IDC_STATIC3, "ExitSetupText3");
    SetText(IDC_RESUME, "ExitResume");
    SetText(IDC_EXIT, "ExitExit");
    CenterOnDesktop(dialog);
    return true;
}

bool ExitSetupDialog::OnCommand(HWND dialog, int id, int code)
{
    if (id == IDC_EXIT || id == IDCANCEL) {
        EndDialog(dialog, UM_EXIT);
        return true;
    }
    if (id == IDC_RESUME) {
        EndDialog(dialog, UM_RESUME);
        return true;
    }
    return false;
}

// --- ReinstallDialog

bool ReinstallDialog::OnInit(HWND dialog)
{
    SetCaption(dialog, "ReinstallDialogTitle");
    SetText(IDC_STATIC1, "ReinstallDialogText");
    SetText(IDC_REINSTALL_YES, "ReinstallDialogYes");
    SetText(IDC_REINSTALL_NO, "ReinstallDialogNo");
    SetText(IDC_REINSTALL_CANCEL, "ReinstallDialogCancel");
    CenterOnDesktop(dialog);
    return true;
}

bool ReinstallDialog::OnCommand(HWND dialog, int id, int code)
{
    switch (id) {
    case IDC_REINSTALL_YES:
        EndDialog(dialog, UM_REINSTALL_YES);
        return true;
    case IDC_REINSTALL_NO:
        EndDialog(dialog, UM_REINSTALL_NO);
        return true;
    case IDC_REINSTALL_CANCEL:
    case IDCANCEL:
        EndDialog(dialog, UM_REINSTALL_CANCEL);
        return true;
    default:
        return false;
    }
}

ReinstallAnswer DialogReinstallPrompter::Ask()
{
    PageFactoryOf<ReinstallDialog> factory(config_);
    switch (RunPageDialog(nullptr, IDD_REINSTALL, factory)) {
    case UM_REINSTALL_YES:
        return ReinstallAnswer::Yes;
    case UM_REINSTALL_NO:
        return ReinstallAnswer::No;
    default:
        return ReinstallAnswer::Cancel;
    }
}

void DialogReinstallPrompter::ShowError(const std::string& text)
{
    MessageBoxA(nullptr, text.c_str(), "Setup", MB_ICONWARNING | MB_OK);
}
