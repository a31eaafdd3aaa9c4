// The simple wizard pages.
#include "Pages.h"

#include "SetupConfig.h"
#include "SetupMessage.h"
#include "resource.h"

#include <cstdio>

namespace {

const size_t kLanguageNameRoom = 511;

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    if (prefix.size() > text.size())
        return false;
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, text.c_str(), static_cast<int>(prefix.size()),
                          prefix.c_str(), static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

}  // namespace

// Selects the first list box entry that begins with prefix; nothing when none does.
void SelectByPrefix(HWND list, const std::string& prefix)
{
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(SendMessageA(list, LB_GETTEXTLEN, i, 0));
        std::string item(length > 0 ? length : 0, '\0');
        if (length > 0)
            SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&item[0]));
        if (StartsWithIgnoringCase(item, prefix)) {
            SendMessageA(list, LB_SETCURSEL, i, 0);
            return;
        }
    }
}

void LoadTextFile(HWND edit, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += static_cast<char>(c);
    std::fclose(file);
    SetWindowTextA(edit, text.c_str());
}

// --- Language

bool LanguagePage::OnInit(HWND dialog)
{
    AttachSideImage();
    SetCaption(dialog, "LanguageTitle");
    SetText(IDC_STATIC1, "LanguageText1");
    SetText(IDC_NEXT, "LanguageNext");
    SetText(IDCANCEL, "LanguageCancel");
    HWND list = Control(IDC_LANGUAGE_LIST);
    std::string name;
    for (int n = 0; config_.GetLanguageName(n, name); ++n)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SelectByPrefix(list, Text("DefaultSetupLanguage"));
    CenterOnDesktop(dialog);
    return true;
}

bool LanguagePage::OnCommand(HWND dialog, int id, int code)
{
    if (id == IDCANCEL)
        return AskExitSetup(dialog);
    if (id != IDC_NEXT)
        return false;
    HWND list = Control(IDC_LANGUAGE_LIST);
    const int selected = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
    // Without a selection the language stays as it is.
    if (selected != LB_ERR) {
        const int length = static_cast<int>(SendMessageA(list, LB_GETTEXTLEN, selected, 0));
        std::string name(length > 0 ? length : 0, '\0');
        if (length > 0)
            SendMessageA(list, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(&name[0]));
        if (name.size() > kLanguageNameRoom)
            name.resize(kLanguageNameRoom);
        if (name != Text("DefaultSetupLanguage"))
            config_.LoadLanguage(name);
    }
    EndDialog(dialog, UM_NEXT);
    return true;
}

// --- Welcome

bool WelcomePage::OnInit(HWND dialog)
{
    AttachSideImage();
    SetCaption(dialog, "WelcomeTitle");
    SetText(IDC_STATIC1, "WelcomeText1");
    SetText(IDC_STATIC2, "WelcomeText2");
    SetText(IDC_STATIC3, "WelcomeText3");
    SetText(IDC_STATIC4, "WelcomeText4");
    SetText(IDC_BACK, "WelcomeBack");
    SetText(IDC_NEXT, "WelcomeNext");
    SetText(IDCANCEL, "WelcomeCancel");
    CenterOnDesktop(dialog);
    if (!config_.IsVariableTrue("DlgLanguageDialog"))
        ShowWindow(Control(IDC_BACK), SW_HIDE);
    return true;
}

// --- License

bool LicensePage::OnInit(HWND dialog)
{
    SetCaption(dialog, "LicenseTitle");
    SetText(IDC_STATIC1, "LicenseText1");
    SetText(IDC_STATIC2, "LicenseText2");
    SetText(IDC_BACK, "LicenseBack");
    SetText(IDYES, "LicenseYes");
    SetText(IDNO, "LicenseNo");
    const std::string path = Text("License_Pathname");
    if (!path.empty())
        LoadTextFile(Control(IDC_TEXT_BOX), path);
    SetFocus(Control(IDC_TEXT_BOX));
    CenterOnDesktop(dialog);
    return false;
}

bool LicensePage::OnCommand(HWND dialog, int id, int code)
{
    switch (id) {
    case IDNO:
    case IDCANCEL:
        return AskExitSetup(dialog);
    case IDYES:
        EndDialog(dialog, UM_NEXT);
        return true;
    case IDC_BACK:
        EndDialog(dialog, UM_BACK);
        return true;
    default:
        return false;
    }
}

// --- Readme

bool ReadmePage::OnInit(HWND dialog)
{
    SetCaption(dialog, "ReadmeTitle");
    SetText(IDC_STATIC1, "ReadmeText1");
    SetText(IDC_BACK, "ReadmeBack");
    SetText(IDC_NEXT, "ReadmeNext");
    SetText(IDCANCEL, "ReadmeCancel");
    const std::string path = Text("Readme_Pathname");
    if (!path.empty())
        LoadTextFile(Control(IDC_TEXT_BOX), path);
    CenterOnDesktop(dialog);
    return true;
}

// --- User information

bool UserInfoPage::OnInit(HWND dialog)
{
    AttachSideImage();
    SetCaption(dialog, "UserInfoTitle");
    SetText(IDC_STATIC1, "UserInfoText1");
    SetText(IDC_STATIC2, "UserInfoText2");
    SetText(IDC_STATIC3, "UserInfoText3");
    SetText(IDC_STATIC4, "UserInfoText4");
    SetText(IDC_BACK, "UserInfoBack");
    SetText(IDC_NEXT, "UserInfoNext");
    SetText(IDCANCEL, "UserInfoCancel");
    CenterOnDesktop(dialog);
    return true;
}

// --- Start copying

bool StartPage::OnInit(HWND dialog)
{
    AttachSideImage();
    SetCaption(dialog, "StartTitle");
    SetText(IDC_STATIC1, "StartSText1");
    SetText(IDC_STATIC2, "StartSText2");
    SetText(IDC_BACK, "StartBack");
    SetText(IDC_NEXT, "StartNext");
    SetText(IDCANCEL, "StartCancel");
    const std::string summary = Text("StartEText1") + "\r\n  " + Text("AppDir") + "\r\n\r\n" + Text("StartEText2") +
                                "\r\n  " + Text("OutputProgramGroup");
    SetWindowTextA(Control(IDC_TEXT_BOX), summary.c_str());
    CenterOnDesktop(dialog);
    return true;
}

// --- Finish

namespace {

void SetUpCheckBox(HWND box, bool shown, const std::string& text, bool checked)
{
    ShowWindow(box, shown ? SW_SHOW : SW_HIDE);
    if (shown)
        SetWindowTextA(box, text.c_str());
    SendMessageA(box, BM_SETCHECK, shown && checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace

bool FinishPage::OnInit(HWND dialog)
{
    AttachSideImage();
    SetCaption(dialog, "FinishTitle");
    SetText(IDC_STATIC1, "FinishText1");
    SetText(IDC_STATIC2, "FinishText2");
    SetText(IDC_BACK, "FinishBack");
    SetText(IDC_FINISH, "FinishFinish");
    SetUpCheckBox(Control(IDC_VIEW_README), config_.GetShowViewReadme(), Text("FinishCheck1"),
                  config_.GetViewReadmeChecked());
    SetUpCheckBox(Control(IDC_RUN_APPLICATION), config_.GetShowRunApplication(), Text("FinishCheck2"),
                  config_.GetRunApplicationChecked());
    CenterOnDesktop(dialog);
    return true;
}

bool FinishPage::OnCommand(HWND dialog, int id, int code)
{
    if (id != IDC_FINISH)
        return false;
    config_.SetViewReadmeChosen(SendMessageA(Control(IDC_VIEW_README), BM_GETCHECK, 0, 0) == BST_CHECKED);
    config_.SetRunApplicationChosen(SendMessageA(Control(IDC_RUN_APPLICATION), BM_GETCHECK, 0, 0) == BST_CHECKED);
    EndDialog(dialog, UM_NEXT);
    return true;
}
