// The options dialog.
#include "Options.h"

#include "Settings.h"

using namespace forms;

TFOptions::TFOptions(TOptionsTarget& target)
    : Form("TFOptions", "Options", 400, 370, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME, WS_EX_DLGMODALFRAME),
      target_(target) {
    SetClientSize(381, 331);
    SetStayOnTop(true);
    SetPosition(FormPosition::DesktopCenter);

    GroupBox1.SetBounds(8, 4, 365, 108);
    Label1.SetBounds(12, 24, 226, 16);
    BMaxFiles.SetBounds(240, 20, 44, 21);
    BDeleteAll.SetBounds(290, 19, 66, 23);
    CheckDeleteEntry.SetBounds(12, 52, 340, 17);
    CheckSaveEntryList.SetBounds(12, 78, 340, 17);
    GroupBox2.SetBounds(8, 118, 365, 172);
    int y = 22;
    for (CheckBox* c : {&CheckOneCopy, &CheckIconSysTray, &CheckMainStatus, &CheckToolBar, &CheckShowBrowser}) {
        c->SetBounds(12, y, 192, 17);
        y += 26;
    }
    RadioIcons.SetBounds(212, 16, 143, 80);
    RadioStyle.SetBounds(212, 102, 143, 60);
    ButOk.SetBounds(134, 298, 75, 25);
    ButCancel.SetBounds(215, 298, 75, 25);
    ButApply.SetBounds(296, 298, 75, 25);

    // The design values, which are also the defaults of the stored ones.
    BMaxFiles.SetValue(settings::MaxFiles.Default);
    CheckSaveEntryList.SetChecked(settings::SaveEntryList.Default);
    for (CheckBox* c : {&CheckOneCopy, &CheckIconSysTray, &CheckMainStatus, &CheckToolBar, &CheckShowBrowser})
        c->SetChecked(true);
    RadioIcons.SetItemIndex(settings::Icons.Default);
    RadioStyle.SetItemIndex(settings::Style.Default);

    auto changed = [this] { ButApply.SetEnabled(true); };
    BMaxFiles.OnChange = changed;
    for (Control* c : std::initializer_list<Control*>{&CheckDeleteEntry, &CheckOneCopy, &CheckIconSysTray,
                                                       &CheckMainStatus, &CheckToolBar, &CheckShowBrowser,
                                                       &RadioIcons, &RadioStyle})
        c->OnClick = changed;
    ButOk.OnClick = [this] { ButOkClick(); };
    ButApply.OnClick = [this] { ApplySettings(); };
    BDeleteAll.OnClick = [this] { BDeleteAllClick(); };
    OnShow = [this] { ButApply.SetEnabled(false); };
    LoadSettings();
}

TFOptions::~TFOptions() = default;

void TFOptions::LoadSettings() {
    {
        // Values that are missing, of another type or out of range read as their defaults or
        // within their range; a missing key reads as all defaults.
        settings::Settings stored(settings::Settings::Open::IfProductExists);
        BMaxFiles.SetValue(stored.Get(settings::MaxFiles));
        CheckDeleteEntry.SetChecked(stored.Get(settings::DeleteEntryOnClick));
        CheckSaveEntryList.SetChecked(stored.Get(settings::SaveEntryList));
        CheckOneCopy.SetChecked(stored.Get(settings::OnlyOne));
        CheckIconSysTray.SetChecked(stored.Get(settings::IconTray));
        CheckMainStatus.SetChecked(stored.Get(settings::MainStatus));
        CheckToolBar.SetChecked(stored.Get(settings::ToolBar));
        CheckShowBrowser.SetChecked(stored.Get(settings::ShowPreview));
        RadioIcons.SetItemIndex(stored.Get(settings::Icons));
        RadioStyle.SetItemIndex(stored.Get(settings::Style));
        if (stored.Has(settings::BrowserHeight.Name)) target_.SetPreviewHeight(stored.Get(settings::BrowserHeight));
    }
    ApplyToMainWindow();
    ButApply.SetEnabled(false);  // what was loaded is no change of the user's
}

void TFOptions::ApplyToMainWindow() {
    target_.ShowToolBar(CheckToolBar.Checked());
    target_.ShowStatusBar(CheckMainStatus.Checked());
    target_.CheckViewStyle(RadioStyle.ItemIndex() == 0);
    target_.CheckPreview(CheckShowBrowser.Checked());
    target_.SetRecentDeleteOnClick(CheckDeleteEntry.Checked());
    target_.SetTrayIconActive(CheckIconSysTray.Checked());
    target_.ApplyPreviewPanel();
    target_.ChooseViewMode(RadioIcons.ItemIndex());
}

void TFOptions::ApplySettings() {
    ApplyToMainWindow();
    target_.RefillList();
    ButApply.SetEnabled(false);
}

void TFOptions::SaveSettings() {
    settings::Settings stored(settings::Settings::Open::Create);
    stored.Set(settings::MaxFiles, BMaxFiles.Value());
    stored.Set(settings::DeleteEntryOnClick, CheckDeleteEntry.Checked());
    stored.Set(settings::SaveEntryList, CheckSaveEntryList.Checked());
    stored.Set(settings::OnlyOne, CheckOneCopy.Checked());
    stored.Set(settings::IconTray, CheckIconSysTray.Checked());
    stored.Set(settings::MainStatus, CheckMainStatus.Checked());
    stored.Set(settings::ToolBar, CheckToolBar.Checked());
    stored.Set(settings::ShowPreview, CheckShowBrowser.Checked());
    stored.Set(settings::Icons, RadioIcons.ItemIndex());
    stored.Set(settings::Style, RadioStyle.ItemIndex());
}

void TFOptions::ButOkClick() {
    if (ButApply.Enabled()) ApplySettings();
    SaveSettings();
}

void TFOptions::BDeleteAllClick() {
    settings::ClearFileHistory();
    target_.ClearRecentFiles();
    // Nothing is left to delete: the button stays disabled for the rest of the run.
    BDeleteAll.SetEnabled(false);
}
