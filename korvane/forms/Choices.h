// The controls of settings dialogs: group boxes, check boxes, radio groups and spin edits.
#pragma once
#include "Controls.h"

#include <memory>
#include <vector>

namespace forms {

// An etched frame with a caption; the controls inside it are its children.
class GroupBox : public WinControl {
public:
    GroupBox(Control* parent, const std::string& caption);
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

class CheckBox : public Control {
public:
    CheckBox(Control* parent, const std::string& caption) : CheckBox(parent, caption, BS_AUTOCHECKBOX) {}
    bool Checked() const;
    // Sets the mark without an OnClick: only the user's clicks are changes.
    void SetChecked(bool c);
    bool HandleCommand(WORD code, WORD id) override;

protected:
    CheckBox(Control* parent, const std::string& caption, DWORD kind);
};

// One choice of a RadioGroup.
class RadioButton : public CheckBox {
public:
    RadioButton(Control* parent, const std::string& caption, bool firstOfGroup)
        : CheckBox(parent, caption, BS_AUTORADIOBUTTON | (firstOfGroup ? WS_GROUP : 0)) {}
};

// A group box holding one radio button per item, in a column. OnClick runs when the user
// chooses an item.
class RadioGroup : public GroupBox {
public:
    RadioGroup(Control* parent, const std::string& caption, const std::vector<std::string>& items);
    int ItemIndex() const;  // -1 when none is chosen
    void SetItemIndex(int index);
    int Count() const { return static_cast<int>(buttons_.size()); }
    RadioButton& Item(int index) const { return *buttons_[index]; }
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    std::vector<std::unique_ptr<RadioButton>> buttons_;
};

// A number typed into an edit or stepped with the arrows beside it, kept within Min..Max.
class SpinEdit : public WinControl {
public:
    SpinEdit(Control* parent, int min, int max, int maxLength);
    ~SpinEdit() override;
    // The number shown, brought into range; the last good number while the text is none.
    int Value() const;
    void SetValue(int value);
    Edit& Field() { return edit_; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    // Runs on every change of the text, typed or stepped.
    std::function<void()> OnChange;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    class UpDown;
    Edit edit_;
    std::unique_ptr<UpDown> upDown_;
    int min_, max_;
    mutable int last_;
};

}  // namespace forms
