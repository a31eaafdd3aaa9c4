// The options dialog: the preferences kept under the Settings key, loaded and applied to the
// main window when the dialog is created, and edited, applied and saved by the user.
#pragma once
#include "Choices.h"

// What the options change in the main window. The main window implements it, so that this
// library needs nothing of the main window's own.
class TOptionsTarget {
public:
    virtual ~TOptionsTarget() = default;
    virtual void ShowToolBar(bool visible) = 0;      // the tool bar area and View > Toolbar
    virtual void ShowStatusBar(bool visible) = 0;    // the status bar and View > Statusbar
    virtual void CheckViewStyle(bool classic) = 0;   // View menu and style buttons; no refill
    virtual void CheckPreview(bool checked) = 0;     // View > Preview
    virtual void SetRecentDeleteOnClick(bool on) = 0;
    virtual void SetTrayIconActive(bool active) = 0;
    virtual void SetPreviewHeight(int height) = 0;
    virtual void ApplyPreviewPanel() = 0;
    virtual void ChooseViewMode(int icons) = 0;      // 0 Large Icons, 1 List, 2 Details, as the View menu does
    virtual void RefillList() = 0;
    virtual void ClearRecentFiles() = 0;             // the ReOpen list emptied, its menus rebuilt
};

class TFOptions : public forms::Form {
public:
    // Loads the stored settings and applies them to the target.
    explicit TFOptions(TOptionsTarget& target);
    ~TFOptions() override;

    void LoadSettings();
    void ApplySettings();
    void SaveSettings();
    void ButOkClick();
    void BDeleteAllClick();

    forms::GroupBox GroupBox1{this, "Menu"};
    forms::StaticText Label1{&GroupBox1, "Maximum number of files in the ReOpen list"};
    forms::SpinEdit BMaxFiles{&GroupBox1, 1, 35, 2};
    forms::Button BDeleteAll{&GroupBox1, "&Delete All"};
    forms::CheckBox CheckDeleteEntry{&GroupBox1, "Delete entry OnClick item into ReOpen list"};
    forms::CheckBox CheckSaveEntryList{&GroupBox1, "Save entries in registry from ReOpen list"};
    forms::GroupBox GroupBox2{this, "Preferences"};
    forms::CheckBox CheckOneCopy{&GroupBox2, "Allow only one copy at a time"};
    forms::CheckBox CheckIconSysTray{&GroupBox2, "Icon to system tray"};
    forms::CheckBox CheckMainStatus{&GroupBox2, "Show status bar "};
    forms::CheckBox CheckToolBar{&GroupBox2, "Show toolbar"};
    forms::CheckBox CheckShowBrowser{&GroupBox2, "Show preview panel"};
    forms::RadioGroup RadioIcons{&GroupBox2, "Icons", {"Large", "List", "Report"}};
    forms::RadioGroup RadioStyle{&GroupBox2, "View Style", {"Classic style", "Explorer style"}};
    forms::Button ButOk{this, "&Save", forms::mrOk, true};
    forms::Button ButCancel{this, "&Cancel", forms::mrCancel};
    forms::Button ButApply{this, "&Apply"};

private:
    // The steps of Apply that loading runs too: everything but the refill.
    void ApplyToMainWindow();
    TOptionsTarget& target_;
};
