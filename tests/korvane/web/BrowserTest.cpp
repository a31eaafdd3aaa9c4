// The preview browser with the real browser control, created headless: its controls, the Go
// rule and the history, the list's navigation, the control's events fired at our sink, the
// pop-up menu, and docking, floating and closing back into a dock site.
#include "Browser.h"

#include "System.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <exdispid.h>
#include <idispids.h>
#include <olectl.h>

using namespace forms;

namespace {

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (webtest::WineWouldAskForAnEngine())
            GTEST_SKIP() << "mshtml is enabled: run through scripts/as-test-user (WINEDLLOVERRIDES=mshtml=)";
        Application& app = Application::Instance();
        app.Initialize();
        app.OnException = [this](const std::string& e) { errors.push_back(e); };
    }
    void TearDown() override { Application::Instance().OnException = nullptr; }
    std::vector<std::string> errors;
};

// A main window stand-in: a list area above a dock site at the bottom, as the preview panel.
struct Docked {
    Form host{"TKvDockHost", "Host", 900, 600};
    Panel list{&host};
    Panel site{&host};
    TFBrowser browser;
    int previewHeight = 150;
    std::vector<std::string> navigated;

    Docked() {
        site.SetHeight(120);
        site.SetAlign(Align::Bottom);
        list.SetAlign(Align::Client);
        browser.PreviewHeight = [this] { return previewHeight; };
        browser.WebBrowser.OnBeforeNavigate = [this](const std::string& url) { navigated.push_back(url); };
        browser.DockInto(site, Align::Left);
        browser.SetVisible(true);
    }
    bool NavigatedTo(const std::string& url) {
        return webtest::WaitUntil([&] { return !navigated.empty() && navigated.back() == url; });
    }
    void Type(const std::string& text) { browser.ComboAddress.SetText(text); }
    void PressEnter() {
        HWND edit = browser.ComboAddress.EditHandle();
        SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
        SendMessageA(edit, WM_KEYUP, VK_RETURN, 0);
        Application::Instance().ProcessMessages();
    }
    std::vector<std::string> History() {
        std::vector<std::string> items;
        for (int i = 0; i < browser.ComboAddress.Count(); ++i) items.push_back(browser.ComboAddress.ItemText(i));
        return items;
    }
    RECT Screen(const Control& c) const {
        RECT r;
        GetWindowRect(c.Handle(), &r);
        return r;
    }
    // A drag of the docked browser by its address label to a screen point: the mouse goes to
    // the window that took the capture.
    void DragLabelTo(POINT screen) {
        SendMessageA(browser.LabelAddress.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        HWND capture = GetCapture();
        ASSERT_NE(capture, nullptr);
        POINT p = screen;
        ScreenToClient(capture, &p);
        SendMessageA(capture, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageA(capture, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
};

bool Contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST_F(BrowserTest, CreatedWithTheControlInPlaceAndEveryControlWhole) {
    Docked d;
    TFBrowser& b = d.browser;
    TFBrowser fresh;
    EXPECT_EQ(fresh.Caption(), "about:blank - Korvane Internet Browser");
    EXPECT_TRUE(GetWindowLongA(fresh.Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);

    ASSERT_TRUE(b.WebBrowser.Available());
    EXPECT_NE(GetWindow(b.WebBrowser.Handle(), GW_CHILD), nullptr) << "the control's window lives in ours";
    EXPECT_EQ(d.History(), std::vector<std::string>{"about:blank"});
    EXPECT_EQ(b.ComboAddress.ItemImage(0), 0);
    EXPECT_EQ(b.ComboAddress.ItemIndex(), 0);
    EXPECT_FALSE(b.BackButton->Enabled());
    EXPECT_FALSE(b.ForwardButton->Enabled());
    EXPECT_EQ(b.BackButton->Hint(), "Back");
    EXPECT_EQ(b.ForwardButton->Hint(), "Forward");
    EXPECT_EQ(b.BAddress->Caption(), "Go");
    EXPECT_EQ(b.BAddress->Hint(), "Go to");
    EXPECT_EQ(b.LabelAddress.Caption(), "Address");
    EXPECT_EQ(b.StatusBar.PanelRect(0).right - b.StatusBar.PanelRect(0).left, 150);
    EXPECT_TRUE(b.MShowStatusBar->Checked());
    EXPECT_TRUE(b.MShowToolBar->Checked());
    EXPECT_EQ(b.AddressPanel.GetPopupMenu(), &b.PopToolBar);

    // Docked in a panel the width of the host, every control lies inside the window and its
    // parent, and the address box ends before Go.
    d.host.SetBounds(0, 0, 700, 500);
    RECT window = d.Screen(b.Content);
    for (Control* c : std::initializer_list<Control*>{&b.StatusBar, &b.MainPanel, &b.ToolBarPanel, &b.ToolBar,
                                                      &b.AddressPanel, &b.LabelAddress, &b.GoBar, &b.WebBrowser,
                                                      &b.PrgBar, &b.Image1, &b.LURL}) {
        RECT r = d.Screen(*c);
        EXPECT_TRUE(Contains(window, r) && Contains(d.Screen(*c->Parent()), r))
            << "control at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
    }
    RECT field;
    GetWindowRect(reinterpret_cast<HWND>(SendMessageA(b.ComboAddress.Handle(), CBEM_GETCOMBOCONTROL, 0, 0)), &field);
    EXPECT_LE(field.right, d.Screen(b.GoBar).left);
    EXPECT_GE(static_cast<short>(LOWORD(SendMessageA(b.ComboAddress.EditHandle(), EM_POSFROMCHAR, 0, 0))), 0)
        << "the address shows from its start";
    EXPECT_TRUE(Contains(d.Screen(b.AddressPanel), {field.left, field.top, field.right, field.top + b.ComboAddress.FieldHeight()}));
    RECT site = d.Screen(d.site), content = d.Screen(b.Content);
    EXPECT_TRUE(EqualRect(&site, &content)) << "fills its site";
    EXPECT_FALSE(IsWindowVisible(b.Handle())) << "docked, the window itself stays hidden";
}

TEST_F(BrowserTest, GoPutsTheWebSchemeOnlyInFrontOfAnAddressWithoutOne) {
    Docked d;
    struct Step { const char* typed; bool byButton; const char* address; size_t historySize; };
    const Step steps[] = {
        {"example.invalid/a", false, "http://example.invalid/a", 2},
        {" example.invalid/a ", true, "http://example.invalid/a", 2},  // the same address: no second entry
        {"https://example.invalid/b", false, "https://example.invalid/b", 3},
        {"HTTP://EXAMPLE.INVALID/C", true, "HTTP://EXAMPLE.INVALID/C", 4},
    };
    for (const Step& s : steps) {
        d.Type(s.typed);
        if (s.byButton) d.browser.BAddress->Click();
        else d.PressEnter();
        EXPECT_EQ(d.browser.ComboAddress.Text(), s.address);
        ASSERT_EQ(d.History().size(), s.historySize) << s.typed;
        int selected = d.browser.ComboAddress.ItemIndex();
        ASSERT_GE(selected, 0) << s.typed;
        EXPECT_EQ(d.browser.ComboAddress.ItemText(selected), s.address);
        EXPECT_EQ(d.browser.ComboAddress.ItemImage(selected), 0);
        EXPECT_TRUE(d.NavigatedTo(s.address)) << s.typed;
    }
    size_t before = d.navigated.size();
    d.Type("   ");
    d.PressEnter();
    EXPECT_EQ(d.History().size(), 4u) << "blank text goes nowhere";

    // An address chosen from the list is navigated to as stored.
    d.browser.ComboAddress.SetItemIndex(0);
    SendMessageA(d.browser.AddressPanel.Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(d.browser.ComboAddress.Handle()));
    EXPECT_TRUE(d.NavigatedTo("about:blank"));
    EXPECT_EQ(d.navigated.size(), before + 1);
}

TEST_F(BrowserTest, TheListsDoubleClickAndEnterNavigateAndFillTheHistory) {
    Docked d;
    TFBrowser& b = d.browser;
    b.NavigateFromList("http://example.invalid/double", true);
    EXPECT_EQ(b.Caption(), "http://example.invalid/double");
    EXPECT_EQ(d.History(), (std::vector<std::string>{"about:blank", "http://example.invalid/double"}));
    EXPECT_EQ(b.ComboAddress.ItemImage(1), 0);
    EXPECT_EQ(b.ComboAddress.ItemIndex(), 1);
    EXPECT_TRUE(d.NavigatedTo("http://example.invalid/double"));

    b.NavigateFromList("http://example.invalid/enter", false);
    EXPECT_EQ(b.Caption(), "http://example.invalid/enter");
    EXPECT_EQ(d.History().back(), "http://example.invalid/enter");
    EXPECT_EQ(b.ComboAddress.ItemImage(2), -1);
    EXPECT_EQ(b.ComboAddress.Text(), "http://example.invalid/enter");
    EXPECT_TRUE(d.NavigatedTo("http://example.invalid/enter"));

    b.NavigateFromList("http://example.invalid/double", true);
    EXPECT_EQ(d.History().size(), 4u) << "the list's addresses are added every time";
}

// Whichever way a link opens, the address box shows the address of the page the preview
// shows, and its history drops down with its entries.
TEST_F(BrowserTest, TheAddressBoxShowsTheOpenedLinkAndItsHistoryDropsDown) {
    Docked d;
    TFBrowser& b = d.browser;
    const struct {
        const char* url;
        bool byDoubleClick;
    } opened[] = {{"http://example.invalid/first", true}, {"http://example.invalid/second", false},
                  {"http://example.invalid/third", true}, {"http://example.invalid/first", true}};
    for (const auto& o : opened) {
        b.NavigateFromList(o.url, o.byDoubleClick);
        EXPECT_EQ(b.ComboAddress.Text(), o.url) << (o.byDoubleClick ? "double-click" : "Enter");
        EXPECT_TRUE(d.NavigatedTo(o.url));
    }
    // The page goes elsewhere by itself (a link of the page, Back): the box follows it.
    const std::string followed = "http://example.invalid/followed";
    b.WebBrowser.Navigate(followed);
    EXPECT_TRUE(webtest::WaitUntil([&] { return b.ComboAddress.Text() == followed; }))
        << "the box shows " << b.ComboAddress.Text();

    HWND combo = reinterpret_cast<HWND>(SendMessageA(b.ComboAddress.Handle(), CBEM_GETCOMBOCONTROL, 0, 0));
    SendMessageA(b.ComboAddress.Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    RECT list{};
    GetClientRect(info.hwndList, &list);
    const int item = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
    EXPECT_TRUE(IsWindowVisible(info.hwndList));
    EXPECT_GE(list.bottom - list.top, b.ComboAddress.Count() * item) << "every entry of the history shows";
    SendMessageA(b.ComboAddress.Handle(), CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
}

// The control is asked for the newest page mode through the program's own setting, before it
// is made, and for silence: a page's script errors open no box.
TEST_F(BrowserTest, TheControlShowsPagesInItsNewestModeAndKeepsScriptErrorsSilent) {
    const std::string key = "\\Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
    {
        Registry reg;
        if (reg.OpenKey(key, false)) reg.DeleteValue("web_tests.exe");
    }
    TFBrowser b;
    ASSERT_TRUE(b.WebBrowser.Available());
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(key, false));
        EXPECT_EQ(reg.ReadInteger("web_tests.exe"), 11001);
    }
    VARIANT_BOOL silent = VARIANT_FALSE;
    if (SUCCEEDED(b.WebBrowser.Browser()->get_Silent(&silent))) EXPECT_EQ(silent, VARIANT_TRUE);

    // The control also asks its container, as an ambient property.
    VARIANT answer;
    VariantInit(&answer);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(b.WebBrowser.EventSink()->Invoke(DISPID_AMBIENT_SILENT, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &answer,
                                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(V_VT(&answer), VT_BOOL);
    EXPECT_EQ(V_BOOL(&answer), VARIANT_TRUE);
}

// Fires an event at the sink as the control does: arguments last first.
HRESULT Fire(TFBrowser& b, DISPID id, std::vector<VARIANT> args) {
    std::reverse(args.begin(), args.end());
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    return b.WebBrowser.EventSink()->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

VARIANT Text(const wchar_t* s) {
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(s);
    return v;
}

VARIANT Long(LONG n) {
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = n;
    return v;
}

VARIANT Flag(bool b) {
    VARIANT v;
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

TEST_F(BrowserTest, TheControlsEventsUpdateTheWindow) {
    Docked d;
    TFBrowser& b = d.browser;
    b.WebBrowser.Navigate("about:blank");
    ASSERT_TRUE(d.NavigatedTo("about:blank"));
    ASSERT_TRUE(webtest::WaitUntil([&] { return b.WebBrowser.LocationURL() == "about:blank"; }));

    std::vector<VARIANT> title{Text(L"A page, titled")};
    Fire(b, DISPID_TITLECHANGE, title);
    EXPECT_EQ(b.Caption(), "A page, titled - Korvane Internet Browser");
    Fire(b, DISPID_DOWNLOADBEGIN, {});
    EXPECT_EQ(b.Caption(), b.WebBrowser.LocationName() + " - Korvane Internet Browser");
    Fire(b, DISPID_TITLECHANGE, title);
    Fire(b, DISPID_DOWNLOADCOMPLETE, {});
    EXPECT_EQ(b.Caption(), b.WebBrowser.LocationName() + " - Korvane Internet Browser");

    std::vector<VARIANT> status{Text(L"Opening page http://example.invalid/")};
    Fire(b, DISPID_STATUSTEXTCHANGE, status);
    EXPECT_EQ(b.LURL.Caption(), "Opening page http://example.invalid/");

    Fire(b, DISPID_PROGRESSCHANGE, {Long(30), Long(120)});
    EXPECT_EQ(b.PrgBar.Max(), 120);
    EXPECT_EQ(b.PrgBar.Position(), 30);

    struct Command { LONG command; bool enabled; bool back, forward; };
    const Command commands[] = {
        {CSC_NAVIGATEFORWARD, true, false, true},
        {CSC_NAVIGATEBACK, true, true, true},
        {CSC_NAVIGATEFORWARD, false, true, false},
        {CSC_UPDATECOMMANDS, false, true, false},  // no button of its own
        {CSC_NAVIGATEBACK, false, false, false},
    };
    for (const Command& c : commands) {
        b.BAddress->SetHint("");
        Fire(b, DISPID_COMMANDSTATECHANGE, {Long(c.command), Flag(c.enabled)});
        EXPECT_EQ(b.BackButton->Enabled(), c.back) << c.command;
        EXPECT_EQ(b.ForwardButton->Enabled(), c.forward) << c.command;
        EXPECT_EQ(b.BAddress->Hint(), "Go to \"about:blank\"");
    }
    for (VARIANT& v : title) VariantClear(&v);
    for (VARIANT& v : status) VariantClear(&v);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BrowserTest, TheSinkTakesMalformedEventsAndNeverLetsAnExceptionOut) {
    Docked d;
    TFBrowser& b = d.browser;
    b.SetCaption("before");
    EXPECT_EQ(Fire(b, DISPID_TITLECHANGE, {}), S_OK) << "no arguments";
    EXPECT_EQ(Fire(b, DISPID_PROGRESSCHANGE, {Long(5)}), S_OK) << "too few";
    EXPECT_EQ(b.Caption(), "before");
    std::vector<VARIANT> wrong{Text(L"many"), Text(L"7")};
    EXPECT_EQ(Fire(b, DISPID_PROGRESSCHANGE, wrong), S_OK) << "texts where numbers belong";
    EXPECT_EQ(b.PrgBar.Max(), 7);
    EXPECT_EQ(b.PrgBar.Position(), 0);
    for (VARIANT& v : wrong) VariantClear(&v);
    EXPECT_EQ(Fire(b, 9999, {Long(1)}), S_OK) << "an event nobody handles";
    DISPPARAMS none{nullptr, nullptr, 3, 0};
    EXPECT_EQ(b.WebBrowser.EventSink()->Invoke(DISPID_TITLECHANGE, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr,
                                               nullptr, nullptr),
              S_OK)
        << "a count without arguments";

    b.WebBrowser.OnTitleChange = [](const std::string&) { throw std::runtime_error("handler failed"); };
    std::vector<VARIANT> title{Text(L"x")};
    EXPECT_EQ(Fire(b, DISPID_TITLECHANGE, title), S_OK);
    VariantClear(&title[0]);
    EXPECT_EQ(errors, std::vector<std::string>{"handler failed"});

    IDispatch* sink = b.WebBrowser.EventSink();
    for (REFIID iid : {IID_IOleClientSite, IID_IOleInPlaceSite, IID_IOleInPlaceFrame, IID_IDispatch,
                       DIID_DWebBrowserEvents2}) {
        IUnknown* got = nullptr;
        EXPECT_EQ(sink->QueryInterface(iid, reinterpret_cast<void**>(&got)), S_OK);
        if (got) got->Release();
    }
    IUnknown* got = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(sink->QueryInterface(IID_IStorage, reinterpret_cast<void**>(&got)), E_NOINTERFACE);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(sink->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
}

TEST_F(BrowserTest, ThePopupMenuShowsAndHidesTheBars) {
    Docked d;
    TFBrowser& b = d.browser;
    int withBars = b.WebBrowser.Height();
    b.MShowStatusBar->Click();
    EXPECT_FALSE(b.MShowStatusBar->Checked());
    EXPECT_FALSE(b.StatusBar.Visible());
    b.MShowToolBar->Click();
    EXPECT_FALSE(b.MShowToolBar->Checked());
    EXPECT_FALSE(b.ToolBarPanel.Visible());
    EXPECT_GT(b.WebBrowser.Height(), withBars) << "the page takes the room";
    b.MShowStatusBar->Click();
    b.MShowToolBar->Click();
    EXPECT_TRUE(b.StatusBar.Visible());
    EXPECT_TRUE(b.ToolBarPanel.Visible());
    EXPECT_TRUE(b.MShowStatusBar->Checked() && b.MShowToolBar->Checked());
    EXPECT_EQ(b.WebBrowser.Height(), withBars);
}

TEST_F(BrowserTest, DraggedOutItFloatsAndClosingDocksItBack) {
    Docked d;
    TFBrowser& b = d.browser;
    b.NavigateFromList("http://example.invalid/kept", true);
    RECT site = d.Screen(d.site);
    POINT away{site.left + 40, site.top - 300};
    RECT label = d.Screen(b.LabelAddress);
    POINT grab{label.left + 3, label.top + 3};
    RECT before = d.Screen(b.Content);
    d.DragLabelTo(away);

    ASSERT_FALSE(b.Docked());
    EXPECT_EQ(b.Content.Parent(), &b);
    EXPECT_TRUE(IsWindowVisible(b.Handle()));
    EXPECT_TRUE(b.Visible());
    EXPECT_TRUE(GetWindowLongA(b.Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW) << "a taskbar button of its own";
    EXPECT_EQ(GetWindow(b.Handle(), GW_OWNER), Application::Instance().Handle());
    RECT floating = d.Screen(b);
    EXPECT_EQ(floating.right - floating.left, 763);
    EXPECT_EQ(floating.bottom - floating.top, 361);
    EXPECT_EQ(floating.left, away.x - (grab.x - before.left));
    RECT client = d.Screen(b.Content);
    EXPECT_TRUE(Contains(floating, client));
    EXPECT_EQ(d.site.Height(), 0);

    d.site.SetHeight(60);
    SetWindowPos(b.Handle(), nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(d.site.Height(), 0) << "a resized floating window keeps the panel empty";

    PostMessageA(b.Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(webtest::WaitUntil([&] { return b.Docked(); }));
    EXPECT_EQ(b.Content.Parent(), &d.site);
    EXPECT_FALSE(IsWindowVisible(b.Handle()));
    EXPECT_TRUE(b.Visible()) << "the close was refused: it shows docked";
    EXPECT_EQ(d.site.Height(), 150);
    EXPECT_EQ(d.History().back(), "http://example.invalid/kept") << "the history stays";

    // Dropped back over the panel it docks and loads its address again; without a remembered
    // height the panel gets the height it had when the browser left it.
    d.previewHeight = 0;
    d.site.SetHeight(90);
    d.DragLabelTo(away);
    ASSERT_FALSE(b.Docked());
    size_t loads = d.navigated.size();
    site = d.Screen(d.site);
    b.EndDockDrag({site.left + 10, site.bottom - 2});
    ASSERT_TRUE(b.Docked());
    EXPECT_EQ(d.site.Height(), 90);
    EXPECT_TRUE(d.NavigatedTo("http://example.invalid/kept"));
    EXPECT_GT(d.navigated.size(), loads);

    // A drag that ends inside the panel leaves it docked.
    RECT inside = d.Screen(b.Content);
    d.DragLabelTo({inside.left + 50, inside.top + 40});
    EXPECT_TRUE(b.Docked());

    // Hidden while docked, it stays hidden when it floats and shows again where it docks.
    b.SetVisible(false);
    EXPECT_FALSE(b.Content.Visible());
    b.Float({100, 100, 863, 461});
    EXPECT_FALSE(b.Visible());
    b.DockInto(d.site, Align::Left);
    b.SetVisible(true);
    EXPECT_TRUE(b.Content.Visible());
    EXPECT_FALSE(IsWindowVisible(b.Handle()));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
