// A combo box whose items carry pictures from an image list, with an edit field for typing.
#pragma once
#include "Controls.h"

namespace forms {

class ComboBoxEx : public Control {
public:
    explicit ComboBoxEx(Control* parent);
    void SetImages(ImageList* images);
    // Lines the drop-down list shows before it scrolls.
    void SetDropDownCount(int lines);
    // Places the box (96-DPI units); its window height follows from the edit field and the
    // drop-down lines.
    void Place(int left, int top, int width);
    // Height of the closed box, in 96-DPI units.
    int FieldHeight() const { return Unscale(FieldPixels()); }
    void DpiChanged(int oldDpi, int newDpi) override;

    int Count() const;
    // Appends an item; image -1 for none. Returns its index.
    int AddItem(const std::string& text, int image = -1);
    std::string ItemText(int i) const;
    int ItemImage(int i) const;  // -1 for none
    int ItemIndex() const;       // the selected item, -1 for none
    void SetItemIndex(int i);
    // The text of the edit field.
    std::string Text() const;
    void SetText(const std::string& text);
    HWND EditHandle() const;

    // Enter pressed in the edit field; runs once the box has done its own handling of the key.
    std::function<void()> OnReturn;
    // The user chose an item from the list.
    std::function<void()> OnSelect;

    bool HandleCommand(WORD code, WORD id) override;
    bool HandleNotify(NMHDR* hdr, LRESULT& result) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    int FieldPixels() const;
    int lines_ = 8;
    ImageList* images_ = nullptr;
    struct {
        int left, top, width;
    } placedAt_{0, 0, 100};
};

}  // namespace forms
