// What the options dialog changes in the main window: its bars, view settings, preview panel,
// recent files and tray icon.
#include "Main.h"

using namespace forms;

namespace {

class TMainOptionsTarget : public TOptionsTarget {
public:
    explicit TMainOptionsTarget(TFMainKvKorvane& main) : m_(main) {}

    void ShowToolBar(bool visible) override {
        m_.ControlBar.SetVisible(visible);
        m_.MToolbar->SetChecked(visible);
    }
    void ShowStatusBar(bool visible) override {
        m_.KvStatusBar.SetVisible(visible);
        m_.MStatusbar->SetChecked(visible);
    }
    void CheckViewStyle(bool classic) override {
        (classic ? m_.MClassic : m_.MExplorer)->SetChecked(true);
        (classic ? m_.BClassic : m_.BExplorer)->SetDown(true);
        m_.Store.ClassicStyle = classic;
    }
    void CheckPreview(bool checked) override { m_.MPreview->SetChecked(checked); }
    void SetRecentDeleteOnClick(bool on) override { m_.RecentFiles.DeleteEntryOnClick = on; }
    void SetTrayIconActive(bool active) override {
        // Until the window is shown its start-up puts the icon up whatever the setting says.
        if (IsWindowVisible(m_.Handle())) m_.TrayIcon1.SetActive(active);
    }
    void SetPreviewHeight(int height) override { m_.PreviewHeight = height; }
    void ApplyPreviewPanel() override { m_.ApplyPreviewPanel(); }
    void ChooseViewMode(int icons) override {
        m_.ViewModeClick(icons == 0 ? ViewStyle::Icon : icons == 1 ? ViewStyle::List : ViewStyle::Report);
    }
    void RefillList() override { m_.FillLinkList(); }
    void ClearRecentFiles() override {
        m_.RecentFiles.Clear();
        m_.RebuildRecentMenu();
    }

private:
    TFMainKvKorvane& m_;
};

}  // namespace

std::unique_ptr<TOptionsTarget> MakeOptionsTarget(TFMainKvKorvane& main) {
    return std::make_unique<TMainOptionsTarget>(main);
}
