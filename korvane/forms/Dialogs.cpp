// The message dialog and the text prompt.
#include "Dialogs.h"
#include "Gdi.h"

#include <commdlg.h>

#include <algorithm>

namespace forms {

namespace {

struct ButtonInfo {
    MsgDlgButton button;
    const char* caption;
    int result;
};

const ButtonInfo kButtons[] = {
    {mbYes, "&Yes", mrYes},           {mbNo, "&No", mrNo},
    {mbOK, "OK", mrOk},               {mbCancel, "Cancel", mrCancel},
    {mbAbort, "&Abort", mrAbort},     {mbRetry, "&Retry", mrRetry},
    {mbIgnore, "&Ignore", mrIgnore},  {mbAll, "&All", mrAll},
    {mbNoToAll, "N&o to All", mrNoToAll}, {mbYesToAll, "Yes to &All", mrYesToAll},
    {mbHelp, "&Help", mrNone},
};

// The size of a wrapped text in the font of dpi, in 96-DPI units rounded up (never a pixel
// short, which would cut the last line).
SIZE TextExtent(const std::string& text, int maxWidth, int dpi) {
    WindowDC dc(nullptr);
    SelectScope font(dc.Get(), MessageFont(dpi));
    RECT r{0, 0, DpiScale(maxWidth, dpi), 0};
    DrawTextA(dc.Get(), text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    auto up = [dpi](LONG v) { return static_cast<LONG>((v * DesignDpi + dpi - 1) / dpi); };
    return {up(r.right), up(r.bottom)};
}

class IconControl : public Control {
public:
    IconControl(Control* parent, HICON icon) {
        CreateNative("STATIC", WS_VISIBLE | SS_ICON, 0, parent);
        SendMessageA(hwnd_, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
};

}  // namespace

std::string MsgDlgCaption(MsgDlgType type) {
    switch (type) {
    case MsgDlgType::Warning: return "Warning";
    case MsgDlgType::Error: return "Error";
    case MsgDlgType::Information: return "Information";
    case MsgDlgType::Confirmation: return "Confirmation";
    default: return Application::Instance().Title();
    }
}

void MsgDlgBeep(MsgDlgType type) {
    switch (type) {
    case MsgDlgType::Warning: MessageBeep(MB_ICONEXCLAMATION); break;
    case MsgDlgType::Error: MessageBeep(MB_ICONHAND); break;
    case MsgDlgType::Confirmation: MessageBeep(MB_ICONQUESTION); break;
    default: MessageBeep(MB_OK); break;
    }
}

bool Prompter::Query(const std::string& caption, const std::string& prompt, std::string& value) {
    return InputQuery(caption, prompt, value);
}

int DialogPrompter::Ask(const std::string& text, MsgDlgType type, unsigned buttons, bool beep) {
    if (beep) MsgDlgBeep(type);
    return MessageDlg(text, type, buttons);
}

MessageForm::MessageForm(const std::string& text, MsgDlgType type, unsigned buttons)
    : Form("TMessageForm", MsgDlgCaption(type), 200, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME,
           WS_EX_DLGMODALFRAME) {
    const char* iconId = type == MsgDlgType::Warning       ? IDI_EXCLAMATION
                         : type == MsgDlgType::Error        ? IDI_HAND
                         : type == MsgDlgType::Information  ? IDI_ASTERISK
                         : type == MsgDlgType::Confirmation ? IDI_QUESTION
                                                            : nullptr;
    const int margin = 10, bw = 75, bh = 25, gap = 6;
    int textLeft = margin;
    if (iconId) {
        icon_ = std::make_unique<IconControl>(this, LoadIcon(nullptr, iconId));
        icon_->SetBounds(margin, margin, 32, 32);
        textLeft = margin + 32 + margin;
    }
    SIZE ts = TextExtent(text, Unscale(GetSystemMetrics(SM_CXSCREEN) / 2), Dpi());
    text_ = std::make_unique<StaticText>(this, text);
    SetWindowLongA(text_->Handle(), GWL_STYLE, GetWindowLongA(text_->Handle(), GWL_STYLE) | SS_NOPREFIX);
    text_->SetBounds(textLeft, margin, ts.cx + 4, ts.cy);

    bool defaultSet = false;
    for (const ButtonInfo& info : kButtons) {
        if (!(buttons & info.button)) continue;
        bool isDefault = !defaultSet && (info.button == mbOK || info.button == mbYes);
        defaultSet |= isDefault;
        buttons_.push_back(std::make_unique<forms::Button>(this, info.caption, info.result, isDefault));
    }
    int n = static_cast<int>(buttons_.size());
    int rowWidth = n * bw + (n - 1) * gap;
    int clientW = std::max<int>(textLeft + ts.cx + margin, rowWidth + 2 * margin);
    int top = margin + std::max<int>(ts.cy, iconId ? 32 : 0) + 16;
    int x = (clientW - rowWidth) / 2;
    for (auto& b : buttons_) {
        b->SetBounds(x, top, bw, bh);
        x += bw + gap;
    }
    SetClientSize(clientW, top + bh + margin);
    SetPosition(FormPosition::DesktopCenter);
    // Escape presses a Cancel button by its id; a notice with only OK is closed by it as well,
    // while a question without Cancel waits for its answer.
    if ((buttons & mbOK) && !(buttons & mbCancel)) escapeResult_ = mrOk;
    // The keyboard starts on the default button (the first one without OK or Yes), so that
    // Enter answers at once and Tab moves on from there.
    forms::Button* first = nullptr;
    for (auto& b : buttons_)
        if (!first || (GetWindowLongA(b->Handle(), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) first = b.get();
    if (first) OnShow = [first] { first->SetFocus(); };
}

LRESULT MessageForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Enter presses the button that has the keyboard (the default one until Tab moves on).
    if (msg == DM_GETDEFID) {
        const HWND focus = GetFocus();
        const forms::Button* chosen = nullptr;
        for (auto& b : buttons_)
            if (b->Handle() == focus) chosen = b.get();
        for (auto& b : buttons_)
            if (!chosen && (GetWindowLongA(b->Handle(), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) chosen = b.get();
        return chosen ? MAKELONG(chosen->ModalResult, DC_HASDEFID) : 0;
    }
    // Without a Cancel button the dialog navigation sends Escape's command with no control.
    if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL && !lp && escapeResult_ != mrNone) {
        SetModalResult(escapeResult_);
        return 0;
    }
    return Form::WndProc(msg, wp, lp);
}

MessageForm::~MessageForm() {
    buttons_.clear();
    text_.reset();
    icon_.reset();
}

std::string MessageForm::Text() const { return text_->Caption(); }

int MessageDlg(const std::string& text, MsgDlgType type, unsigned buttons) {
    MessageForm form(text, type, buttons);
    return form.ShowModal();
}

InputForm::InputForm(const std::string& caption, const std::string& prompt, const std::string& value)
    : Form("TInputForm", caption, 200, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME, WS_EX_DLGMODALFRAME) {
    SIZE ps = TextExtent(prompt, 400, Dpi());
    int w = std::max<int>(ps.cx, 240) + 16;
    prompt_ = std::make_unique<StaticText>(this, prompt);
    prompt_->SetBounds(8, 8, w - 16, ps.cy);
    edit_ = std::make_unique<Edit>(this);
    edit_->SetBounds(8, 12 + ps.cy, w - 16, 21);
    edit_->SetText(value);
    int top = 12 + ps.cy + 21 + 12;
    ok_ = std::make_unique<forms::Button>(this, "OK", mrOk, true);
    cancel_ = std::make_unique<forms::Button>(this, "Cancel", mrCancel);
    ok_->SetBounds(w / 2 - 79, top, 75, 25);
    cancel_->SetBounds(w / 2 + 4, top, 75, 25);
    SetClientSize(w, top + 25 + 8);
    SetPosition(FormPosition::DesktopCenter);
    OnShow = [this] {
        edit_->SetFocus();
        SendMessageA(edit_->Handle(), EM_SETSEL, 0, -1);
    };
}

InputForm::~InputForm() {
    ok_.reset();
    cancel_.reset();
    edit_.reset();
    prompt_.reset();
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    InputForm form(caption, prompt, value);
    if (form.ShowModal() != mrOk) return false;
    value = form.Value().Text();
    return true;
}

namespace {

std::string AskFileName(const FileDialog& dialog, bool save) {
    ModalScope modal;
    char name[MAX_PATH] = "";
    lstrcpynA(name, dialog.Proposed.c_str(), MAX_PATH);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = modal.Owner();
    ofn.lpstrFilter = dialog.Filter;
    ofn.lpstrFile = name;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = dialog.InitialFolder.empty() ? nullptr : dialog.InitialFolder.c_str();
    if (save) {
        ofn.lpstrDefExt = dialog.DefaultExt;
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        return GetSaveFileNameA(&ofn) ? name : "";
    }
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    return GetOpenFileNameA(&ofn) ? name : "";
}

}  // namespace

std::string AskOpenFileName(const FileDialog& dialog) { return AskFileName(dialog, false); }
std::string AskSaveFileName(const FileDialog& dialog) { return AskFileName(dialog, true); }

}  // namespace forms
