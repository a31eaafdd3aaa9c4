// The system's web browser control hosted in a window of ours through COM, with our own client
// site, in-place site and frame, and the sink of its events.
#pragma once
#include "Forms.h"

#include "ComPtr.h"

#include <ole2.h>
#include <exdisp.h>

class TWebBrowser : public forms::WinControl {
public:
    explicit TWebBrowser(forms::Control* parent);
    ~TWebBrowser() override;

    // False when the platform has no browser control; then the window stays empty and every
    // operation does nothing.
    bool Available() const { return static_cast<bool>(browser_); }
    // Navigates with no flags, no target frame, no post data and no headers.
    void Navigate(const std::string& address);
    void GoBack();
    void GoForward();
    std::string LocationName() const;
    std::string LocationURL() const;

    // Events of the control.
    std::function<void()> OnDownloadBegin;
    std::function<void()> OnDownloadComplete;
    std::function<void(const std::string& text)> OnTitleChange;
    std::function<void(const std::string& text)> OnStatusTextChange;
    std::function<void(int progress, int progressMax)> OnProgressChange;
    std::function<void(int command, bool enabled)> OnCommandStateChange;
    std::function<void(const std::string& url)> OnBeforeNavigate;
    // BeforeNavigate2 of the page itself, not of a frame inside it.
    std::function<void(const std::string& url)> OnNavigatePage;

    // What the control fires its events at.
    IDispatch* EventSink() const;
    IWebBrowser2* Browser() const { return browser_.Get(); }

    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    class Site;
    void Fire(DISPID id, const DISPPARAMS& params);
    void Embed();
    void Unembed();

    bool oleStarted_ = false;
    Site* site_ = nullptr;
    ComPtr<IOleObject> ole_;
    ComPtr<IOleInPlaceObject> inPlace_;
    ComPtr<IWebBrowser2> browser_;
    ComPtr<IConnectionPoint> events_;
    DWORD cookie_ = 0;
};
