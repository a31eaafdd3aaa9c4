// Hosting the browser control: CoCreateInstance, in-place activation in our window, and the
// connection of our event sink.
#include "WebBrowser.h"

#include "System.h"

#include <exdispid.h>
#include <ocidl.h>
#include <idispids.h>
#include <olectl.h>

#include <vector>

namespace {

// Every COM method of ours ends here: no exception crosses into the caller's code.
template <class F>
HRESULT ComBoundary(F&& fn) noexcept {
    HRESULT hr = E_UNEXPECTED;
    try {
        hr = fn();
    } catch (...) {
        forms::Guard([] { throw; });
    }
    return hr;
}

class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const std::string& text) {
        int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
        std::vector<wchar_t> wide(n + 1);
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), wide.data(), n);
        b_ = SysAllocStringLen(wide.data(), n);
    }
    ~Bstr() { SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return b_; }
    BSTR* Out() {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    std::string Text() const { return Narrow(b_); }
    static std::string Narrow(BSTR b) {
        if (!b) return {};
        int len = static_cast<int>(SysStringLen(b));
        int n = WideCharToMultiByte(CP_ACP, 0, b, len, nullptr, 0, nullptr, nullptr);
        std::string s(n, '\0');
        WideCharToMultiByte(CP_ACP, 0, b, len, &s[0], n, nullptr, nullptr);
        return s;
    }

private:
    BSTR b_ = nullptr;
};

class Variant {
public:
    Variant() { VariantInit(&v_); }
    ~Variant() { VariantClear(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* Get() { return &v_; }
    // The argument converted to the type; false when it cannot be.
    bool From(const VARIANT& arg, VARTYPE type) {
        VariantClear(&v_);
        return SUCCEEDED(VariantChangeType(&v_, const_cast<VARIANT*>(&arg), 0, type));
    }
    const VARIANT& operator*() const { return v_; }

private:
    VARIANT v_;
};

// The event's arguments in their declared order (DISPPARAMS holds them last first).
class EventArgs {
public:
    explicit EventArgs(const DISPPARAMS& p) : p_(p) {}
    bool Has(unsigned count) const { return p_.rgvarg && p_.cArgs >= count; }
    std::string Text(unsigned i) const {
        Variant v;
        return v.From(Arg(i), VT_BSTR) ? Bstr::Narrow(V_BSTR(&*v)) : std::string();
    }
    int Int(unsigned i) const {
        Variant v;
        return v.From(Arg(i), VT_I4) ? V_I4(&*v) : 0;
    }
    // Whether the argument is that object (compared as COM compares identities).
    bool Is(unsigned i, IUnknown* object) const {
        if (!object) return false;
        Variant v;
        if (!v.From(Arg(i), VT_UNKNOWN) || !V_UNKNOWN(&*v)) return false;
        IUnknown *a = nullptr, *b = nullptr;
        bool same = SUCCEEDED(V_UNKNOWN(&*v)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a))) &&
                    SUCCEEDED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b))) && a == b;
        if (a) a->Release();
        if (b) b->Release();
        return same;
    }
    bool Bool(unsigned i) const {
        Variant v;
        return v.From(Arg(i), VT_BOOL) && V_BOOL(&*v) != VARIANT_FALSE;
    }

private:
    const VARIANT& Arg(unsigned i) const { return p_.rgvarg[p_.cArgs - 1 - i]; }
    const DISPPARAMS& p_;
};

// The control shows pages in the oldest mode its engine knows unless the program asks for a
// newer one, by a per-user setting named after the program's file that the control reads when
// it is made: 11001 is the newest standards mode, whatever the page declares.
void RequestNewestPageMode() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    std::string exe(path, n);
    exe = exe.substr(exe.find_last_of('\\') + 1);
    try {
        forms::Registry reg;
        if (reg.OpenKey("\\Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION", true))
            reg.WriteInteger(exe, 11001);
    } catch (const std::exception&) {
        // Without the setting the preview still works, in the control's older mode.
    }
}

}  // namespace

// The control's container: one object that is its client site, in-place site, frame and event
// sink. The control may hold it longer than the window lives, so it only forwards to its owner
// while attached.
class TWebBrowser::Site final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame,
                                public IDispatch {
public:
    explicit Site(TWebBrowser* owner) : owner_(owner) {}
    void Detach() { owner_ = nullptr; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        return ComBoundary([&]() -> HRESULT {
            if (!out) return E_POINTER;
            *out = nullptr;
            if (iid == IID_IUnknown || iid == IID_IOleClientSite) *out = static_cast<IOleClientSite*>(this);
            else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) *out = static_cast<IOleInPlaceSite*>(this);
            else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
                *out = static_cast<IOleInPlaceFrame*>(this);
            else if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) *out = static_cast<IDispatch*>(this);
            else return E_NOINTERFACE;
            AddRef();
            return S_OK;
        });
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
        return ComBoundary([&] {
            if (out) *out = nullptr;
            return E_NOTIMPL;
        });
    }
    STDMETHODIMP GetContainer(IOleContainer** out) override {
        return ComBoundary([&] {
            if (out) *out = nullptr;
            return E_NOINTERFACE;
        });
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, for the in-place site and the frame alike: our window hosts the control.
    STDMETHODIMP GetWindow(HWND* out) override {
        return ComBoundary([&] {
            if (!out) return E_POINTER;
            *out = owner_ ? owner_->Handle() : nullptr;
            return *out ? S_OK : E_FAIL;
        });
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return owner_ ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override {
        return ComBoundary([&]() -> HRESULT {
            if (!frame || !doc || !pos || !clip || !info) return E_POINTER;
            *frame = static_cast<IOleInPlaceFrame*>(this);
            AddRef();
            *doc = nullptr;
            RECT r = owner_ ? owner_->PixelClientRect() : RECT{};
            *pos = r;
            *clip = r;
            info->fMDIApp = FALSE;
            info->hwndFrame = owner_ ? owner_->Handle() : nullptr;
            info->haccel = nullptr;
            info->cAccelEntries = 0;
            return S_OK;
        });
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT rect) override {
        return ComBoundary([&] {
            if (owner_ && owner_->inPlace_ && rect) owner_->inPlace_->SetObjectRects(rect, rect);
            return S_OK;
        });
    }

    // IOleInPlaceUIWindow, IOleInPlaceFrame: no menus, tool space or accelerators of ours.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return OLE_E_INVALIDRECT; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the events of the control.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        return ComBoundary([&] {
            if (count) *count = 0;
            return S_OK;
        });
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        return ComBoundary([&] {
            if (out) *out = nullptr;
            return E_NOTIMPL;
        });
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        return ComBoundary([&]() -> HRESULT {
            // As the container we ask for silence: a page's script errors never open a box.
            if (id == DISPID_AMBIENT_SILENT && (flags & DISPATCH_PROPERTYGET)) {
                if (!result) return E_POINTER;
                VariantInit(result);
                V_VT(result) = VT_BOOL;
                V_BOOL(result) = VARIANT_TRUE;
                return S_OK;
            }
            // A handler's failure is the program's error, reported as any other; the control
            // itself gets its answer.
            if (owner_ && params) forms::Guard([&] { owner_->Fire(id, *params); });
            return S_OK;
        });
    }

private:
    ~Site() = default;
    LONG refs_ = 1;
    TWebBrowser* owner_;
};

TWebBrowser::TWebBrowser(forms::Control* parent) : WinControl(parent) {
    HRESULT hr = OleInitialize(nullptr);
    oleStarted_ = SUCCEEDED(hr);
    site_ = new Site(this);
    Embed();
}

TWebBrowser::~TWebBrowser() {
    Unembed();
    site_->Detach();
    site_->Release();
    if (oleStarted_) OleUninitialize();
}

void TWebBrowser::Embed() {
    RequestNewestPageMode();
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, ole_.OutVoid())))
        return;
    IOleClientSite* site = static_cast<IOleClientSite*>(site_);
    if (FAILED(ole_->SetClientSite(site))) {
        ole_.Reset();
        return;
    }
    ole_->SetHostNames(L"Korvane", nullptr);
    RECT r = PixelClientRect();
    ole_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, hwnd_, &r);
    inPlace_ = ole_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    browser_ = ole_.As<IWebBrowser2>(IID_IWebBrowser2);
    if (browser_) browser_->put_Silent(VARIANT_TRUE);
    if (auto points = ole_.As<IConnectionPointContainer>(IID_IConnectionPointContainer)) {
        if (SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, events_.Out())) &&
            FAILED(events_->Advise(static_cast<IDispatch*>(site_), &cookie_)))
            events_.Reset();
    }
}

void TWebBrowser::Unembed() {
    if (events_) events_->Unadvise(cookie_);
    events_.Reset();
    browser_.Reset();
    if (inPlace_) inPlace_->InPlaceDeactivate();
    inPlace_.Reset();
    if (ole_) {
        ole_->Close(OLECLOSE_NOSAVE);
        ole_->SetClientSite(nullptr);
    }
    ole_.Reset();
}

IDispatch* TWebBrowser::EventSink() const { return static_cast<IDispatch*>(site_); }

void TWebBrowser::Navigate(const std::string& address) {
    if (!browser_) return;
    Bstr url(address);
    VARIANT empty;
    VariantInit(&empty);
    browser_->Navigate(url.Get(), &empty, &empty, &empty, &empty);
}

void TWebBrowser::GoBack() {
    if (browser_) browser_->GoBack();
}

void TWebBrowser::GoForward() {
    if (browser_) browser_->GoForward();
}

std::string TWebBrowser::LocationName() const {
    Bstr name;
    if (!browser_ || FAILED(browser_->get_LocationName(name.Out()))) return {};
    return name.Text();
}

std::string TWebBrowser::LocationURL() const {
    Bstr url;
    if (!browser_ || FAILED(browser_->get_LocationURL(url.Out()))) return {};
    return url.Text();
}

void TWebBrowser::Fire(DISPID id, const DISPPARAMS& params) {
    EventArgs args(params);
    switch (id) {
    case DISPID_DOWNLOADBEGIN:
        if (OnDownloadBegin) OnDownloadBegin();
        break;
    case DISPID_DOWNLOADCOMPLETE:
        if (OnDownloadComplete) OnDownloadComplete();
        break;
    case DISPID_TITLECHANGE:
        if (OnTitleChange && args.Has(1)) OnTitleChange(args.Text(0));
        break;
    case DISPID_STATUSTEXTCHANGE:
        if (OnStatusTextChange && args.Has(1)) OnStatusTextChange(args.Text(0));
        break;
    case DISPID_PROGRESSCHANGE:
        if (OnProgressChange && args.Has(2)) OnProgressChange(args.Int(0), args.Int(1));
        break;
    case DISPID_COMMANDSTATECHANGE:
        if (OnCommandStateChange && args.Has(2)) OnCommandStateChange(args.Int(0), args.Bool(1));
        break;
    case DISPID_BEFORENAVIGATE2:
        if (OnBeforeNavigate && args.Has(2)) OnBeforeNavigate(args.Text(1));
        if (OnNavigatePage && args.Has(2) && args.Is(0, browser_.Get())) OnNavigatePage(args.Text(1));
        break;
    }
}

LRESULT TWebBrowser::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE && inPlace_) {
        RECT r = PixelClientRect();
        inPlace_->SetObjectRects(&r, &r);
    }
    return WinControl::WndProc(msg, wp, lp);
}
