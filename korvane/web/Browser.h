// The preview browser window: the browser control with an address box and its history, Back
// and Forward, and a status line with the download progress. It sits docked in the main
// window's preview panel or floats as a window of its own.
#pragma once
#include "ComboBoxEx.h"
#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "WebBrowser.h"

// A small picture drawn from an image list.
class TPicture : public forms::WinControl {
public:
    TPicture(forms::Control* parent, forms::ImageList& images, int index);
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    forms::ImageList& images_;
    int index_;
};

class TFBrowser;

// Everything the window shows. Docking moves it into the dock site and hides the window itself;
// floating brings it back into the window. (A window that changes between top level and child
// keeps, under Wine, the drawing surface of its top-level days and then never appears.)
class TBrowserContent : public forms::Panel {
public:
    explicit TBrowserContent(TFBrowser& owner);
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    TFBrowser& owner_;
};

class TFBrowser : public forms::Form {
public:
    static constexpr const char* kCaptionSuffix = " - Korvane Internet Browser";

    TFBrowser();
    ~TFBrowser() override;

    // Moves the browser into the panel, its dock site, which it fills.
    void DockInto(forms::Control& panel, forms::Align align);
    bool Docked() const { return Content.Parent() != this; }
    // The sizes the window measures itself, again at its scale: run by the window the contents
    // are docked in after its own DPI change (the docked contents follow that window's scale).
    void LayoutAtScale();
    // Takes the browser out of its dock site as a window of its own with these screen bounds.
    void Float(const RECT& bounds);
    // Whether the browser shows, docked or floating; showing a docked browser shows it in its
    // dock site, never the empty window.
    bool Visible() const;
    void SetVisible(bool visible);
    // What the end of a drag of the window does with the mouse at this screen point: over the
    // dock site the window docks (or stays docked) and loads its address again; elsewhere it
    // floats there. The preview panel then has its remembered height, or none.
    void EndDockDrag(POINT screen);

    // The list's double-click or Enter on a link while the preview shows: navigates to the url,
    // takes it as the caption and appends it to the address history; after a double-click the
    // new entry has the page picture and is selected, after Enter the box's text is the url.
    void NavigateFromList(const std::string& url, bool byDoubleClick);

    // The remembered height of the preview panel (the main window's PreviewHeight); while it
    // gives none, the panel gets back the height it had when the window left it.
    std::function<int()> PreviewHeight;

    // ---- controls, in the order they are laid out
    forms::ImageList ToolImages{25, 25};
    forms::ImageList ToolDisabledImages{25, 25};
    forms::ImageList AddressImages{16, 16};
    forms::ImageList StatusImages{16, 15};
    TBrowserContent Content{*this};
    // The form layer's own status bar: the dialogs library, home of the other Kv controls, uses
    // this library, not the reverse.
    forms::StatusBar StatusBar{&Content};
    forms::ProgressBar PrgBar{&StatusBar};
    TPicture Image1{&StatusBar, StatusImages, 0};
    forms::StaticText LURL{&StatusBar, ""};
    forms::Panel MainPanel{&Content};
    forms::Panel ToolBarPanel{&MainPanel};
    forms::ToolBar ToolBar{&ToolBarPanel, true, false};
    forms::Panel AddressPanel{&ToolBarPanel};
    forms::StaticText LabelAddress{&AddressPanel, "Address"};
    forms::ComboBoxEx ComboAddress{&AddressPanel};
    forms::ToolBar GoBar{&AddressPanel, true, true};
    TWebBrowser WebBrowser{&MainPanel};
    forms::PopupMenu PopToolBar;

    forms::ToolButton *BackButton, *ForwardButton, *BAddress;
    forms::MenuItem *MShowStatusBar, *MShowToolBar;

    // ---- handlers
    void BAddressClick();
    void ComboAddressSelect();
    void BackButtonClick() { WebBrowser.GoBack(); }
    void ForwardButtonClick() { WebBrowser.GoForward(); }
    void WebBrowserDownloadBegin();
    void WebBrowserDownloadComplete();
    void WebBrowserNavigating(const std::string& url);
    void WebBrowserTitleChange(const std::string& text);
    void WebBrowserStatusTextChange(const std::string& text);
    void WebBrowserProgressChange(int progress, int progressMax);
    void WebBrowserCommandStateChange(int command, bool enabled);
    void ShowStatusBarClick();
    void ShowToolBarClick();
    void FormCloseQuery(bool& canClose);
    void FormEndDock(bool inPreviewPanel);

    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    friend class TBrowserContent;
    // The mouse while a drag of the docked browser is under way; true when it took the message.
    bool DragMessage(UINT msg, LPARAM lp);
    void BuildImages();
    void SizeToolBar();
    void SizeToolBarPanel();
    void BuildLayout();
    void LayoutStatusBar();
    void LayoutAddressPanel();
    void BeginDockDrag(forms::Control& from, int x, int y);
    void DrawDragFrame();
    bool OverDockSite(POINT screen) const;
    int RememberedHeight() const;
    void SetPanelHeight(int height);

    // The address the box showed when the browser last went somewhere: the box follows the page
    // only while it still shows it (nothing typed since), and not for our own navigations.
    std::string shownAddress_ = "about:blank";
    forms::Control* dockSite_ = nullptr;
    int heightWhenLeft_ = 0;
    SIZE floatSize_{763, 361};
    POINT floatPos_{-1, -1};
    HICON icon_ = nullptr;
    // A drag of the docked window: pending until the mouse has moved far enough.
    bool dragPending_ = false;
    bool dragging_ = false;
    POINT dragStart_{};
    POINT grabOffset_{};
    RECT dragFrame_{};
    // The system's move-or-size loop of the floating window resized it.
    bool sized_ = false;
};

