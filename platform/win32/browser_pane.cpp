// The browser pane: the system WebBrowser control hosted in place in the
// form. Its events are turned into the pane's reports and delivered from the
// loop, never from inside the control's own calls.
#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>

#include <memory>
#include <string>

#include "platform/win32/container.h"
#include "platform/win32/pane_cookies.h"
#include "platform/win32/pane_events.h"
#include "platform/win32/pane_loads.h"
#include "platform/win32/pane_site.h"
#include "platform/win32/peer_factory.h"
#include "platform/win32/wide.h"
#include "platform/win32/desktop.h"

namespace rediv::platform::win32 {

namespace {

// A hosted WebBrowser control renders in Internet Explorer 7's document mode
// unless the program is named in this feature key; 11001 is IE 11's edge
// mode. The current user's key needs no administrator and is not redirected
// for 32-bit programs. It must be there before the control is created.
void ask_for_current_document_mode() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return;
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::wstring exe = path.substr(path.find_last_of(L"\\/") + 1);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER,
                      L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION", 0,
                      nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;  // the pages then show as in IE 7
  }
  const DWORD mode = 11001;
  RegSetValueExW(key, exe.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof(mode));
  RegCloseKey(key);
}

class PanePeer final : public BrowserPeer, public PaneSiteOwner {
 public:
  PanePeer(Win32Backend& backend, const ControlSpec& desc, Container& parent, PeerEvents* events)
      : backend_(backend), events_(events), parent_(parent.window()), position_(to_rect(desc.bounds)) {
    site_ = new PaneSite(this, parent_, position_);
    ask_for_current_document_mode();
    keep_cookies_in_this_program();
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&object_)))) {
      return;
    }
    object_->SetClientSite(static_cast<IOleClientSite*>(site_));
    OleSetContainedObject(object_, TRUE);
    RECT pos = position_;
    object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(site_), 0, parent_, &pos);
    object_->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&web_));
    // Script errors and the like must not open boxes of the control's own.
    if (web_) web_->put_Silent(VARIANT_TRUE);
    object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&in_place_));
    object_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity_));
    if (in_place_) {
      place();
      in_place_->GetWindow(&window_);
      if (window_) parent.adopt(window_, desc.tab_order);
    }
    if (window_) backend_.pointer().set_target(window_);
    IConnectionPointContainer* points = nullptr;
    if (SUCCEEDED(object_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) {
      if (SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &events_point_))) {
        if (FAILED(events_point_->Advise(static_cast<IDispatch*>(site_), &cookie_))) cookie_ = 0;
      }
      points->Release();
    }
    backend_.add_key_filter(this, [this](MSG& m) { return route_key(m); });
  }

  ~PanePeer() override {
    backend_.remove_key_filter(this);
    if (window_) backend_.pointer().set_target(nullptr);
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
    tracker_.program_navigates();
    inside_navigate_ = true;
    const HRESULT hr = load(to_wide(address));
    inside_navigate_ = false;
    if (FAILED(hr)) {
      tracker_.refused();
      return false;
    }
    return true;
  }

  PaneDocument document() override { return shown_document(tracker_, web_); }

  Session session() override { return backend_.session(); }

  PaneWindowState window_state() override {
    HWND main = window_ ? GetAncestor(window_, GA_ROOT) : nullptr;
    PaneWindowState state;
    state.shown = main && IsWindowVisible(main);
    state.minimised = state.shown && IsIconic(main);
    state.takes_input = state.shown && IsWindowEnabled(main);
    return state;
  }

  // The pane's part of its parent's client area, on the screen.
  bool on_visible_area(Point screen) override {
    RECT pane{}, client{}, visible{};
    if (!window_ || !IsWindowVisible(window_) || !GetWindowRect(window_, &pane) || !GetClientRect(parent_, &client)) {
      return false;
    }
    MapWindowPoints(parent_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return IntersectRect(&visible, &pane, &client) && PtInRect(&visible, POINT{screen.x, screen.y});
  }

  bool on_monitor(Point screen) override {
    const POINT p{screen.x, screen.y};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    HMONITOR m = MonitorFromPoint(p, MONITOR_DEFAULTTONULL);
    return m && GetMonitorInfoW(m, &monitor) && PtInRect(&monitor.rcWork, p);
  }

  // Any other window there, our own notice included, would take the press.
  Uppermost uppermost_at(Point screen) override {
    HWND hit = WindowFromPoint(POINT{screen.x, screen.y});
    if (!hit) return Uppermost::Nothing;
    const bool pane = window_ && (hit == window_ || IsChild(window_, hit));
    return pane ? Uppermost::Pane : Uppermost::OtherWindow;
  }

  // The hook sees a release when the UI thread takes it for a window.
  void when_input_delivered(std::function<void()> done) override {
    PointerInput& pointer = backend_.pointer();
    pointer.when_received(pointer.sent() + 1, [done = std::move(done)](const InputReceipt&) { done(); });
  }

  void when_input_received(std::function<void(const InputReceipt&)> done) override {
    PointerInput& pointer = backend_.pointer();
    const uint32_t from = reported_ + 1;
    reported_ = pointer.sent();
    pointer.when_received(from, std::move(done));
  }

  // PaneSiteOwner
  void site_event(DISPID id, DISPPARAMS* p) override { on_event(id, p); }

  void open_in_pane(const std::wstring& address) override {
    // Not from inside the control's event: from the loop, as the page's own
    // navigation (it is the page's, not the program's).
    backend_.post([alive = std::weak_ptr<bool>(alive_), this, address] {
      if (!alive.expired() && web_) load(address);
    });
  }

  void set_bounds(const Rect& r) override {
    position_ = to_rect(r);
    site_->set_position(position_);
    place();
  }

  void set_visible(bool v) override {
    if (window_) ShowWindow(window_, v ? SW_SHOWNA : SW_HIDE);
  }

  void on_event(DISPID id, DISPPARAMS* p) {
    const LoadEvent load = read_load_event(tracker_, identity_, id, p, inside_navigate_);
    if (load.page_started) deliver([](PeerEvents& e) { e.peer_load_started(); });
    if (load.finished) deliver_finish();
    switch (id) {
      case DISPID_PROGRESSCHANGE: {
        const auto progress = static_cast<int32_t>(event_long(p, 1));
        const auto maximum = static_cast<int32_t>(event_long(p, 0));
        deliver([progress, maximum](PeerEvents& e) { e.peer_progress(progress, maximum); });
        break;
      }
      case DISPID_STATUSTEXTCHANGE: {
        std::string text = to_utf8(event_string(p, 0));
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

  HRESULT load(const std::wstring& url) {
    BSTR b = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
    if (!b) return E_OUTOFMEMORY;
    VARIANT empty;
    VariantInit(&empty);
    const HRESULT hr = web_->Navigate(b, &empty, &empty, &empty, &empty);
    SysFreeString(b);
    return hr;
  }

  // Keys for the page go to the control first. What it declines is still
  // the page's (Enter submits a form, Esc and the arrows act in it); only Tab
  // and Shift+Tab go on to the dialog navigation, to leave the pane.
  Win32Backend::KeyRoute route_key(MSG& m) {
    using Route = Win32Backend::KeyRoute;
    if (!web_ || !window_ || !m.hwnd || (m.hwnd != window_ && !IsChild(window_, m.hwnd))) return Route::NotMine;
    IOleInPlaceActiveObject* active = nullptr;
    if (SUCCEEDED(web_->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active)))) {
      const HRESULT hr = active->TranslateAccelerator(&m);
      active->Release();
      if (hr == S_OK) return Route::Consumed;
    }
    const bool tab = (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR) && m.wParam == VK_TAB;
    return tab ? Route::NotMine : Route::Window;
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
  uint32_t reported_ = 0;  // the last click batch a when_input_received call covered
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<BrowserPeer> make_browser(Win32Backend& backend, const ControlSpec& desc, Peer* parent,
                                          PeerEvents* events) {
  auto* container = dynamic_cast<Container*>(parent);
  if (!container) return nullptr;
  return std::make_unique<PanePeer>(backend, desc, *container, events);
}

}  // namespace rediv::platform::win32
