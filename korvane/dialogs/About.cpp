// The about box.
#include "About.h"

#include "ProductVersion.h"

#include <shellapi.h>

using namespace forms;

namespace {
const char kMailAddress[] = "korvane@example.com";
}  // namespace

TFAbout::Label::Label(Control* parent, const std::string& caption, DWORD kind) {
    CreateNative("STATIC", WS_VISIBLE | SS_NOTIFY | kind, 0, parent, caption);
}

bool TFAbout::Label::HandleCommand(WORD code, WORD) {
    if (code != STN_CLICKED) return false;
    if (OnClick) OnClick();
    return true;
}

TFAbout::TFAbout()
    : Form("TFAbout", "About", 320, 190, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME, WS_EX_DLGMODALFRAME),
      Version(this, "Version " KV_VERSION_TEXT),
      BMail(this, kMailAddress) {
    SetClientSize(300, 150);
    SetStayOnTop(true);
    SetPosition(FormPosition::MainFormCenter);
    ShellOpen = [this](const std::string& target) {
        ShellExecuteA(hwnd_, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    };

    Image.SetBounds(18, 16, 32, 32);
    MakeTitleFont();
    OnDpiChanging = [this](int, int) { MakeTitleFont(); };
    ProductName.SetBounds(66, 10, 220, 32);
    Version.SetBounds(68, 46, 220, 16);
    Comment.SetBounds(68, 64, 220, 16);
    SetWindowLongA(BMail.Handle(), GWL_STYLE, GetWindowLongA(BMail.Handle(), GWL_STYLE) | BS_FLAT);
    BMail.SetBounds(64, 86, 170, 22);
    BOk.SetBounds(112, 118, 75, 25);

    for (Label* l : {&Image, &ProductName, &Version, &Comment}) l->OnClick = [this] { CloseClick(); };
    BOk.OnClick = [this] { CloseClick(); };
    BMail.OnClick = [this] { MailClick(); };
    OnShow = [this] { BOk.SetFocus(); };
}

TFAbout::~TFAbout() {
    if (icon_) DestroyIcon(icon_);
}

void TFAbout::MakeTitleFont() {
    // The program's icon in the size of its place (the file holds 16, 32 and 48 pixels).
    HICON icon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), IMAGE_ICON, Scale(32), Scale(32), 0));
    SendMessageA(Image.Handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon ? icon : Application::Instance().Icon()), 0);
    if (icon_) DestroyIcon(icon_);
    icon_ = icon;
    forms::Font font(CreateFontA(-Scale(26), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial"));
    ProductName.SetFont(font.Get());
    titleFont_ = std::move(font);
}

void TFAbout::CloseClick() {
    if (Modal()) SetModalResult(mrOk);
    else Hide();
}

void TFAbout::MailClick() {
    ShellOpen("mailto:" + BMail.Caption());
    CloseClick();
}

LRESULT TFAbout::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Escape arrives from the dialog navigation as a Cancel command without a control.
    if (msg == WM_LBUTTONUP || (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL && !lp)) {
        CloseClick();
        return 0;
    }
    return Form::WndProc(msg, wp, lp);
}
