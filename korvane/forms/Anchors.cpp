// Anchored layout and flat picture buttons.
#include "Anchors.h"

namespace forms {

// ---- AnchorLayout

RECT AnchorLayout::Margins(const Control& control) {
    RECT r = control.Bounds();
    RECT client = control.Parent()->ClientRect();
    return {r.left, r.top, client.right - r.right, client.bottom - r.bottom};
}

void AnchorLayout::Add(Control& control, unsigned anchors) { items_.push_back({&control, anchors, Margins(control)}); }

void AnchorLayout::Update(Control& control) {
    for (Item& item : items_)
        if (item.control == &control) item.margins = Margins(control);
}

void AnchorLayout::Apply() {
    for (const Item& item : items_) {
        RECT client = item.control->Parent()->ClientRect();
        RECT r = item.control->Bounds();
        int width = r.right - r.left, height = r.bottom - r.top;
        int left = r.left, top = r.top;
        if (item.anchors & akRight) {
            int right = client.right - item.margins.right;
            if (item.anchors & akLeft) width = right - item.margins.left;
            else left = right - width;
        }
        if (item.anchors & akBottom) {
            int bottom = client.bottom - item.margins.bottom;
            if (item.anchors & akTop) height = bottom - item.margins.top;
            else top = bottom - height;
        }
        item.control->SetBounds(left, top, width < 0 ? 0 : width, height < 0 ? 0 : height);
    }
}

// ---- SpeedButton

SpeedButton::SpeedButton(Control* parent) : Button(parent, "") {
    SetWindowLongA(hwnd_, GWL_STYLE, GetWindowLongA(hwnd_, GWL_STYLE) | BS_ICON | BS_FLAT);
}

void SpeedButton::SetImage(const ImageList& images, int image) {
    images_ = &images;
    image_ = image;
    HICON old = icon_;
    icon_ = ImageList_GetIcon(images.Handle(), image, ILD_NORMAL);
    SendMessageA(hwnd_, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon_));
    if (old) DestroyIcon(old);
}

void SpeedButton::DpiChanged(int oldDpi, int newDpi) {
    Button::DpiChanged(oldDpi, newDpi);
    // The copy of the picture is taken again from the list at its new size.
    if (images_) SetImage(*images_, image_);
}

SpeedButton::~SpeedButton() {
    if (tip_) DestroyWindow(tip_);
    DestroyHandle();
    if (icon_) DestroyIcon(icon_);
}

void SpeedButton::SetHint(const std::string& hint) {
    Control::SetHint(hint);
    if (!tip_) {
        // Not owned by the form: a window that owns a topmost pop-up cannot itself be made to
        // stay on top under Wine.
        tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!tip_) return;  // no tooltip then, the button still works
    }
    TTTOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = GetAncestor(hwnd_, GA_ROOT);
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    ti.lpszText = const_cast<char*>(Hint().c_str());
    SendMessageA(tip_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

}  // namespace forms
