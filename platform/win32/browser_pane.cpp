// The browser pane: the system WebBrowser control hosted in place in the
// form. Its events are turned into the pane's reports and delivered from the
// loop, never from inside the control's own calls.
#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>

#include "platform/win32/container.h"
#include "platform/win32/pane_address.h"
#include "platform/win32/pane_load_tracker.h"
#include "platform/win32/peer_factory.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_backend.h"

namespace rediv::platform::win32 {

namespace {

// The argument of an event as the control passed it, by value or by reference.
const VARIANT* deref(const VARIANT* v) {
  while (v && V_VT(v) == (VT_BYREF | VT_VARIANT)) v = V_VARIANTREF(v);
  return v;
}

long arg_long(const DISPPARAMS* p, UINT i) {
  if (!p || i >= p->cArgs) return 0;
  VARIANT tmp;
  VariantInit(&tmp);
  long out = 0;
  if (SUCCEEDED(VariantChangeType(&tmp, const_cast<VARIANT*>(deref(&p->rgvarg[i])), 0, VT_I4))) out = V_I4(&tmp);
  VariantClear(&tmp);
  return out;
}

std::string arg_string(const DISPPARAMS* p, UINT i) {
  if (!p || i >= p->cArgs) return {};
  const VARIANT* v = deref(&p->rgvarg[i]);
  if (V_VT(v) == VT_BSTR && V_BSTR(v)) return to_utf8(std::wstring_view(V_BSTR(v), SysStringLen(V_BSTR(v))));
  return {};
}

IDispatch* arg_dispatch(const DISPPARAMS* p, UINT i) {
  if (!p || i >= p->cArgs) return nullptr;
  const VARIANT* v = deref(&p->rgvarg[i]);
  if (V_VT(v) == VT_DISPATCH) return V_DISPATCH(v);
  if (V_VT(v) == (VT_BYREF | VT_DISPATCH) && V_DISPATCHREF(v)) return *V_DISPATCHREF(v);
  return nullptr;
}

class PanePeer;

// The control's site in our window, its frame, and the sink of its events.
class PaneSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public IDispatch {
 public:
  PaneSite(PanePeer* peer, HWND parent, RECT position) : peer_(peer), parent_(parent), position_(position) {}
  void detach() { peer_ = nullptr; }
  void set_position(RECT r) { position_ = r; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
      *out = static_cast<IOleClientSite*>(this);
    } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) {
      *out = static_cast<IOleInPlaceSite*>(this);
    } else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame) {
      *out = static_cast<IOleInPlaceFrame*>(this);
    } else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) {
      *out = static_cast<IDispatch*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override {
    if (m) *m = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** c) override {
    if (c) *c = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (both the site's and the frame's)
  STDMETHODIMP GetWindow(HWND* w) override {
    if (!w) return E_POINTER;
    *w = parent_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO info) override {
    if (frame) {
      *frame = static_cast<IOleInPlaceFrame*>(this);
      AddRef();
    }
    if (doc) *doc = nullptr;
    if (pos) *pos = position_;
    if (clip) GetClientRect(parent_, clip);
    if (info) {
      info->fMDIApp = FALSE;
      info->hwndFrame = GetAncestor(parent_, GA_ROOT);
      info->haccel = nullptr;
      info->cAccelEntries = 0;
    }
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow / IOleInPlaceFrame: no menus, toolbars or borders.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDispatch: DWebBrowserEvents2
  STDMETHODIMP GetTypeInfoCount(UINT* n) override {
    if (n) *n = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** t) override {
    if (t) *t = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;

 private:
  ~PaneSite() = default;
  LONG refs_ = 1;
  PanePeer* peer_;
  HWND parent_;
  RECT position_;
};

class PanePeer final : public BrowserPeer {
 public:
  PanePeer(Win32Backend& backend, const ControlSpec& desc, Container& parent, PeerEvents* events)
      : backend_(backend), events_(events), parent_(parent.window()), position_(to_rect(desc.bounds)) {
    site_ = new PaneSite(this, parent_, position_);
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&object_)))) {
      return;
    }
    object_->SetClientSite(static_cast<IOleClientSite*>(site_));
    OleSetContainedObject(object_, TRUE);
    RECT pos = position_;
    object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(site_), 0, parent_, &pos);
    object_->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&web_));
    object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&in_place_));
    object_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity_));
    if (in_place_) {
      place();
      in_place_->GetWindow(&window_);
      if (window_) parent.adopt(window_, desc.tab_order);
    }
    IConnectionPointContainer* points = nullptr;
    if (SUCCEEDED(object_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) {
      if (SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &events_point_))) {
        if (FAILED(events_point_->Advise(static_cast<IDispatch*>(site_), &cookie_))) cookie_ = 0;
      }
      points->Release();
    }
    backend_.add_key_filter(this, [this](MSG& m) { return translate_key(m); });
  }

  ~PanePeer() override {
    backend_.remove_key_filter(this);
    if (events_point_) {
      if (cookie_) events_point_->Unadvise(cookie_);
      events_point_->Release();
    }
    if (web_) {
      web_->Stop();
      web_->Release();
    }
    if (in_place_) {
      in_place_->InPlaceDeactivate();
      in_place_->Release();
    }
    if (object_) {
      object_->Close(OLECLOSE_NOSAVE);
      object_->SetClientSite(nullptr);
      object_->Release();
    }
    if (identity_) identity_->Release();
    site_->detach();
    site_->Release();
  }

  bool navigate(const std::string& address) override {
    if (!web_) return false;
    const std::wstring url = to_wide(pane_address(address));
    BSTR b = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
    VARIANT empty;
    VariantInit(&empty);
    tracker_.program_navigates();
    inside_navigate_ = true;
    const HRESULT hr = web_->Navigate(b, &empty, &empty, &empty, &empty);
    inside_navigate_ = false;
    SysFreeString(b);
    if (FAILED(hr)) {
      tracker_.refused();
      return false;
    }
    return true;
  }

  void set_bounds(const Rect& r) override {
    position_ = to_rect(r);
    site_->set_position(position_);
    place();
  }

  void set_visible(bool v) override {
    if (window_) ShowWindow(window_, v ? SW_SHOWNA : SW_HIDE);
  }

  void set_enabled(bool e) override {
    if (window_) EnableWindow(window_, e);
  }

  void on_event(DISPID id, DISPPARAMS* p) {
    switch (id) {
      case DISPID_BEFORENAVIGATE2:
        if (is_top(arg_dispatch(p, 6))) tracker_.before_navigate(inside_navigate_);
        break;
      case DISPID_NAVIGATECOMPLETE2:
        if (is_top(arg_dispatch(p, 1))) tracker_.navigate_complete();
        break;
      case DISPID_DOCUMENTCOMPLETE:
        if (is_top(arg_dispatch(p, 1)) && tracker_.document_complete()) deliver_finish();
        break;
      case DISPID_NAVIGATEERROR:
        if (is_top(arg_dispatch(p, 4)) && tracker_.navigate_error()) deliver_finish();
        break;
      case DISPID_PROGRESSCHANGE: {
        const PaneProgress pr = pane_progress(static_cast<int32_t>(arg_long(p, 1)), static_cast<int32_t>(arg_long(p, 0)));
        deliver([pr](PeerEvents& e) { e.peer_progress(pr.position, pr.maximum); });
        break;
      }
      case DISPID_STATUSTEXTCHANGE: {
        std::string text = arg_string(p, 0);
        deliver([text = std::move(text)](PeerEvents& e) { e.peer_status_text(text); });
        break;
      }
      default:
        break;
    }
  }

 private:
  void place() {
    if (!in_place_) return;
    RECT clip;
    GetClientRect(parent_, &clip);
    in_place_->SetObjectRects(&position_, &clip);
  }

  bool is_top(IDispatch* frame) const {
    if (!frame || !identity_) return false;
    IUnknown* u = nullptr;
    if (FAILED(frame->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u)))) return false;
    const bool same = u == identity_;
    u->Release();
    return same;
  }

  bool translate_key(MSG& m) {
    if (!web_ || !window_ || !m.hwnd || (m.hwnd != window_ && !IsChild(window_, m.hwnd))) return false;
    IOleInPlaceActiveObject* active = nullptr;
    if (FAILED(web_->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active)))) return false;
    const HRESULT hr = active->TranslateAccelerator(&m);
    active->Release();
    return hr == S_OK;
  }

  template <class F>
  void deliver(F f) {
    backend_.post([alive = std::weak_ptr<bool>(alive_), this, f = std::move(f)] {
      if (!alive.expired() && events_) f(*events_);
    });
  }

  void deliver_finish() {
    const uint64_t generation = tracker_.generation();
    deliver([this, generation](PeerEvents& e) {
      if (generation != tracker_.generation()) return;  // a newer navigation has begun since
      e.peer_progress(-1, 100);
      e.peer_load_finished();
    });
  }

  Win32Backend& backend_;
  PeerEvents* events_;
  HWND parent_;
  RECT position_;
  PaneSite* site_ = nullptr;
  IOleObject* object_ = nullptr;
  IWebBrowser2* web_ = nullptr;
  IOleInPlaceObject* in_place_ = nullptr;
  IUnknown* identity_ = nullptr;
  IConnectionPoint* events_point_ = nullptr;
  DWORD cookie_ = 0;
  HWND window_ = nullptr;
  PaneLoadTracker tracker_;
  bool inside_navigate_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

STDMETHODIMP PaneSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  if (peer_) peer_->on_event(id, params);
  return S_OK;
}

}  // namespace

std::unique_ptr<BrowserPeer> make_browser(Win32Backend& backend, const ControlSpec& desc, Peer* parent,
                                          PeerEvents* events) {
  auto* container = dynamic_cast<Container*>(parent);
  if (!container) return nullptr;
  return std::make_unique<PanePeer>(backend, desc, *container, events);
}

}  // namespace rediv::platform::win32
