// Group boxes, check boxes, radio groups and spin edits.
#include "Choices.h"

#include <algorithm>
#include <cstdlib>

namespace forms {

namespace {
const int kRadioHeight = 17;
const int kRadioGap = 3;
const int kUpDownWidth = 16;
}  // namespace

// ---- GroupBox

GroupBox::GroupBox(Control* parent, const std::string& caption) : WinControl(parent, 0, WS_EX_CONTROLPARENT) {
    SetCaption(caption);
}

LRESULT GroupBox::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PaintDC paint(hwnd_);
        HDC dc = paint.Get();
        RECT r = PixelClientRect();
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        SelectScope font(dc, Font());
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        RECT frame = r;
        frame.top = tm.tmHeight / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        std::string text = Caption();
        if (!text.empty()) {
            SIZE size{};
            GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
            RECT label{Scale(8), 0, Scale(8) + size.cx + Scale(4), tm.tmHeight};
            FillRect(dc, &label, GetSysColorBrush(COLOR_BTNFACE));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            DrawTextA(dc, text.c_str(), -1, &label, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_SIZE) InvalidateRect(hwnd_, nullptr, FALSE);
    return WinControl::WndProc(msg, wp, lp);
}

// ---- CheckBox

CheckBox::CheckBox(Control* parent, const std::string& caption, DWORD kind) {
    CreateNative("BUTTON", WS_VISIBLE | WS_TABSTOP | kind, 0, parent, caption);
}

bool CheckBox::Checked() const { return SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool c) { SendMessageA(hwnd_, BM_SETCHECK, c ? BST_CHECKED : BST_UNCHECKED, 0); }

bool CheckBox::HandleCommand(WORD code, WORD) {
    if (code != BN_CLICKED) return false;
    if (OnClick) OnClick();
    return true;
}

// ---- RadioGroup

RadioGroup::RadioGroup(Control* parent, const std::string& caption, const std::vector<std::string>& items)
    : GroupBox(parent, caption) {
    for (const std::string& item : items) {
        buttons_.push_back(std::make_unique<RadioButton>(this, item, buttons_.empty()));
        buttons_.back()->OnClick = [this] {
            if (OnClick) OnClick();
        };
    }
}

int RadioGroup::ItemIndex() const {
    for (int i = 0; i < Count(); ++i)
        if (buttons_[i]->Checked()) return i;
    return -1;
}

void RadioGroup::SetItemIndex(int index) {
    for (int i = 0; i < Count(); ++i) buttons_[i]->SetChecked(i == index);
}

LRESULT RadioGroup::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE) {
        RECT r = ClientRect();
        for (int i = 0; i < Count(); ++i)
            buttons_[i]->SetBounds(10, 18 + i * (kRadioHeight + kRadioGap), std::max(0L, r.right - 20), kRadioHeight);
    }
    return GroupBox::WndProc(msg, wp, lp);
}

// ---- SpinEdit

class SpinEdit::UpDown : public Control {
public:
    UpDown(SpinEdit* owner, int min, int max) {
        CreateNative(UPDOWN_CLASSA, WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, owner);
        SendMessageA(hwnd_, UDM_SETRANGE32, min, max);
        SendMessageA(hwnd_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(owner->edit_.Handle()), 0);
    }
    void SetPosition(int value) { SendMessageA(hwnd_, UDM_SETPOS32, 0, value); }
};

SpinEdit::SpinEdit(Control* parent, int min, int max, int maxLength)
    : WinControl(parent, 0, WS_EX_CONTROLPARENT), edit_(this, ES_AUTOHSCROLL | ES_NUMBER), min_(min), max_(max),
      last_(min) {
    SendMessageA(edit_.Handle(), EM_LIMITTEXT, maxLength, 0);
    upDown_ = std::make_unique<UpDown>(this, min, max);
    edit_.OnChange = [this] {
        if (OnChange) OnChange();
    };
}

SpinEdit::~SpinEdit() = default;

int SpinEdit::Value() const {
    std::string text = edit_.Text();
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && end && *end == '\0') last_ = static_cast<int>(std::clamp<long>(n, min_, max_));
    return last_;
}

void SpinEdit::SetValue(int value) {
    last_ = std::clamp(value, min_, max_);
    upDown_->SetPosition(last_);
    edit_.SetText(std::to_string(last_));
}

LRESULT SpinEdit::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE) {
        RECT r = ClientRect();
        int w = std::max(0L, r.right - kUpDownWidth);
        edit_.SetBounds(0, 0, w, r.bottom);
        upDown_->SetBounds(w, 0, kUpDownWidth, r.bottom);
    }
    return WinControl::WndProc(msg, wp, lp);
}

}  // namespace forms
