// Resizable forms: controls that keep their distances to chosen edges of their parent, and
// flat picture buttons with a tooltip.
#pragma once
#include "Controls.h"

namespace forms {

enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// Places controls of one parent by their anchors whenever the parent is resized: a control
// anchored to both opposite edges stretches, one anchored to the far edge only moves with it.
class AnchorLayout {
public:
    // Records the control's distances to its parent's edges as they are now.
    void Add(Control& control, unsigned anchors);
    // Records them again after the control was placed or sized by hand.
    void Update(Control& control);
    // Places every control for its parent's present size.
    void Apply();

private:
    struct Item {
        Control* control;
        unsigned anchors;
        RECT margins;  // distances to the parent's left, top, right and bottom edges
    };
    static RECT Margins(const Control& control);
    std::vector<Item> items_;
};

// A flat button that shows a picture of an image list and its hint as a tooltip.
class SpeedButton : public Button {
public:
    explicit SpeedButton(Control* parent);
    ~SpeedButton() override;
    void SetImage(const ImageList& images, int image);
    void SetHint(const std::string& hint);

void DpiChanged(int oldDpi, int newDpi) override;

private:
    HICON icon_ = nullptr;
    const ImageList* images_ = nullptr;
    int image_ = 0;
    HWND tip_ = nullptr;
};

}  // namespace forms
