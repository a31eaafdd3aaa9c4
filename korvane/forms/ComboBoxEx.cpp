// The combo box with item pictures over the common control.
#include "ComboBoxEx.h"

#include <algorithm>

namespace forms {

namespace {
// After its Enter notification the box still changes its selection; what Enter does for the
// program comes after that.
const UINT kReturnPressed = WM_APP + 0x51;
}  // namespace

ComboBoxEx::ComboBoxEx(Control* parent) {
    CreateNative(WC_COMBOBOXEXA, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, parent);
    SetBounds(0, 0, 100, 200);
}

void ComboBoxEx::SetImages(ImageList* images) {
    images_ = images;
    SendMessageA(hwnd_, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

void ComboBoxEx::SetDropDownCount(int lines) {
    lines_ = std::max(1, lines);
    RECT r = Bounds();
    Place(r.left, r.top, r.right - r.left);
}

int ComboBoxEx::FieldPixels() const {
    HWND combo = reinterpret_cast<HWND>(SendMessageA(hwnd_, CBEM_GETCOMBOCONTROL, 0, 0));
    RECT r{};
    GetWindowRect(combo, &r);
    return r.bottom - r.top;
}

void ComboBoxEx::Place(int left, int top, int width) {
    // A combo box's window height is its edit field and its dropped-down list together. The box
    // passes only its width on to its inner combo box, which under Wine keeps the height it was
    // made with (none: its list then drops down empty), so the inner one gets its height here.
    HWND combo = reinterpret_cast<HWND>(SendMessageA(hwnd_, CBEM_GETCOMBOCONTROL, 0, 0));
    int item = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
    placedAt_ = {left, top, width};
    const int height = FieldPixels() + 2 + lines_ * item;
    SetWindowPos(combo, nullptr, 0, 0, Scale(width), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hwnd_, nullptr, Scale(left), Scale(top), Scale(width), height, SWP_NOZORDER | SWP_NOACTIVATE);
    // A text set while the field was narrower stays scrolled to its end; unless the user is
    // typing in it, the field shows the text from its start.
    HWND edit = EditHandle();
    if (edit && GetFocus() != edit) {
        SendMessageA(edit, EM_SETSEL, 0, 0);
        SendMessageA(edit, EM_SCROLLCARET, 0, 0);
    }
}

void ComboBoxEx::DpiChanged(int oldDpi, int newDpi) {
    Control::DpiChanged(oldDpi, newDpi);
    SetImages(images_);
    Place(placedAt_.left, placedAt_.top, placedAt_.width);
}

int ComboBoxEx::Count() const { return static_cast<int>(SendMessageA(hwnd_, CB_GETCOUNT, 0, 0)); }

int ComboBoxEx::AddItem(const std::string& text, int image) {
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = -1;
    item.pszText = const_cast<char*>(text.c_str());
    item.iImage = item.iSelectedImage = image < 0 ? I_IMAGENONE : image;
    return static_cast<int>(SendMessageA(hwnd_, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

std::string ComboBoxEx::ItemText(int i) const {
    // The control keeps texts of any length; ask until the buffer was big enough.
    for (size_t size = 256;; size *= 4) {
        std::string text(size, '\0');
        COMBOBOXEXITEMA item{};
        item.mask = CBEIF_TEXT;
        item.iItem = i;
        item.pszText = &text[0];
        item.cchTextMax = static_cast<int>(size);
        if (!SendMessageA(hwnd_, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return {};
        size_t n = text.find('\0');
        if (n + 1 < size || size > (1u << 24)) return text.substr(0, n);
    }
}

int ComboBoxEx::ItemImage(int i) const {
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_IMAGE;
    item.iItem = i;
    if (!SendMessageA(hwnd_, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return -1;
    return item.iImage < 0 ? -1 : item.iImage;
}

int ComboBoxEx::ItemIndex() const { return static_cast<int>(SendMessageA(hwnd_, CB_GETCURSEL, 0, 0)); }

void ComboBoxEx::SetItemIndex(int i) { SendMessageA(hwnd_, CB_SETCURSEL, i, 0); }

HWND ComboBoxEx::EditHandle() const {
    return reinterpret_cast<HWND>(SendMessageA(hwnd_, CBEM_GETEDITCONTROL, 0, 0));
}

std::string ComboBoxEx::Text() const {
    HWND edit = EditHandle();
    int n = GetWindowTextLengthA(edit);
    std::string s(n + 1, '\0');
    n = GetWindowTextA(edit, &s[0], n + 1);
    s.resize(n);
    return s;
}

void ComboBoxEx::SetText(const std::string& text) { SetWindowTextA(EditHandle(), text.c_str()); }

bool ComboBoxEx::HandleCommand(WORD code, WORD) {
    if (code == CBN_SELENDOK && OnSelect) {
        OnSelect();
        return true;
    }
    return false;
}

bool ComboBoxEx::HandleNotify(NMHDR* hdr, LRESULT& result) {
    int why = 0;
    if (hdr->code == CBEN_ENDEDITA) why = reinterpret_cast<NMCBEENDEDITA*>(hdr)->iWhy;
    else if (hdr->code == CBEN_ENDEDITW) why = reinterpret_cast<NMCBEENDEDITW*>(hdr)->iWhy;
    else return false;
    if (why == CBENF_RETURN) PostMessageA(hwnd_, kReturnPressed, 0, 0);
    result = 0;
    return true;
}

LRESULT ComboBoxEx::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kReturnPressed) {
        if (OnReturn) OnReturn();
        return 0;
    }
    return Control::WndProc(msg, wp, lp);
}

}  // namespace forms
