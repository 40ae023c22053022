// The browser pane's OLE site, driven by a stand-in for the WebBrowser
// control (Wine here has none that renders): a Windows program of its own,
// run under Wine. Prints each failed check and exits non-zero on any.
#include <exdispid.h>
#include <idispids.h>
#include <mshtmdid.h>

#include <cstdio>
#include <string>
#include <vector>

#include "native_check.h"
#include "platform/win32/pane_site.h"

using rediv::platform::win32::PaneSite;
using rediv::platform::win32::PaneSiteOwner;

namespace {

struct Owner final : PaneSiteOwner {
  std::vector<DISPID> events;
  std::vector<std::wstring> opened;
  void site_event(DISPID id, DISPPARAMS*) override { events.push_back(id); }
  void open_in_pane(const std::wstring& address) override { opened.push_back(address); }
};

// What a control does with its site: takes the interfaces it needs (each a
// reference), asks for its window context and ambient properties, sends
// events, and lets go of everything when it is closed.
struct FakeControl {
  IOleClientSite* client = nullptr;
  IOleInPlaceSite* in_place = nullptr;
  IOleInPlaceFrame* frame = nullptr;
  IDispatch* ambient = nullptr;
  IDispatch* sink = nullptr;

  void attach(IOleClientSite* site) {
    client = site;
    client->AddRef();
    client->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&in_place));
    RECT pos, clip;
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof(info);
    IOleInPlaceUIWindow* doc = nullptr;
    in_place->GetWindowContext(&frame, &doc, &pos, &clip, &info);
    client->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient));
    client->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&sink));
  }

  HRESULT get_ambient(DISPID id, VARIANT* result) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return ambient->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result, nullptr, nullptr);
  }

  HRESULT fire(DISPID id, DISPPARAMS* params) {
    return sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, nullptr, nullptr, nullptr);
  }

  // NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl); rgvarg is last first.
  HRESULT new_window(const wchar_t* url, VARIANT_BOOL* cancel) {
    IDispatch* window = nullptr;
    VARIANT args[5];
    for (VARIANT& a : args) VariantInit(&a);
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = SysAllocString(url);
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = SysAllocString(L"http://127.0.0.1:8000/");
    V_VT(&args[2]) = VT_I4;
    V_I4(&args[2]) = 0x6;  // NWMF_USERINITED | NWMF_FIRST
    V_VT(&args[3]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&args[3]) = cancel;
    V_VT(&args[4]) = VT_BYREF | VT_DISPATCH;
    V_DISPATCHREF(&args[4]) = &window;
    DISPPARAMS params{args, nullptr, 5, 0};
    const HRESULT hr = fire(DISPID_NEWWINDOW3, &params);
    SysFreeString(V_BSTR(&args[0]));
    SysFreeString(V_BSTR(&args[1]));
    return hr;
  }

  // The site's count after the control's last release.
  ULONG close() {
    ULONG left = 0;
    for (IUnknown* p : {static_cast<IUnknown*>(sink), static_cast<IUnknown*>(ambient), static_cast<IUnknown*>(frame),
                        static_cast<IUnknown*>(in_place), static_cast<IUnknown*>(client)}) {
      if (p) left = p->Release();
    }
    sink = ambient = nullptr;
    frame = nullptr;
    in_place = nullptr;
    client = nullptr;
    return left;
  }
};

IUnknown* identity(IUnknown* p) {
  IUnknown* u = nullptr;
  if (FAILED(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u)))) return nullptr;
  u->Release();
  return u;
}

void interfaces_have_one_identity() {
  Owner owner;
  auto* site = new PaneSite(&owner, nullptr, RECT{0, -8, 857, 649});
  FakeControl control;
  control.attach(site);
  IUnknown* self = identity(static_cast<IOleClientSite*>(site));
  CHECK(self != nullptr);
  for (IUnknown* p : {static_cast<IUnknown*>(control.in_place), static_cast<IUnknown*>(control.frame),
                      static_cast<IUnknown*>(control.ambient), static_cast<IUnknown*>(control.sink)}) {
    CHECK(p != nullptr && identity(p) == self);
  }
  // Asked from any of its interfaces, the site gives the same ones.
  IOleInPlaceSite* again = nullptr;
  CHECK(SUCCEEDED(control.frame->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&again))));
  CHECK(again == control.in_place);
  if (again) again->Release();
  IOleWindow* window = nullptr;
  CHECK(SUCCEEDED(control.sink->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window))));
  CHECK(window == static_cast<IOleWindow*>(control.in_place));
  if (window) window->Release();
  // What it does not implement it says so, and hands out nothing.
  void* none = reinterpret_cast<void*>(1);
  CHECK(control.client->QueryInterface(IID_IOleControlSite, &none) == E_NOINTERFACE && none == nullptr);
  CHECK(control.client->QueryInterface(IID_IOleContainer, &none) == E_NOINTERFACE && none == nullptr);
  CHECK(control.close() == 1);
  CHECK(site->Release() == 0);
}

void references_go_back_to_zero() {
  Owner owner;
  auto* site = new PaneSite(&owner, nullptr, RECT{0, 0, 100, 100});
  FakeControl control;
  control.attach(site);
  // Ours, the control's client site, in-place site, frame (from the window
  // context), ambient dispatch and event sink.
  CHECK(site->AddRef() == 7);
  CHECK(site->Release() == 6);
  site->detach();  // the pane goes first; the control lets go later
  VARIANT_BOOL cancel = VARIANT_FALSE;
  CHECK(control.new_window(L"http://127.0.0.1:8000/x", &cancel) == S_OK);
  CHECK(cancel == VARIANT_TRUE && owner.opened.empty());
  CHECK(site->Release() == 5);
  CHECK(control.close() == 0);  // gone with the control's last reference
}

void ambient_properties_it_does_not_set_are_not_found() {
  Owner owner;
  auto* site = new PaneSite(&owner, nullptr, RECT{0, 0, 100, 100});
  FakeControl control;
  control.attach(site);
  static_assert(DISPID_AMBIENT_DLCONTROL == -5512);
  for (DISPID id : {DISPID_AMBIENT_DLCONTROL, DISPID_AMBIENT_USERAGENT, DISPID_AMBIENT_OFFLINEIFNOTCONNECTED,
                    DISPID_AMBIENT_SILENT, DISPID_STATUSTEXTCHANGE}) {
    VARIANT result;
    VariantInit(&result);
    V_VT(&result) = VT_I4;  // garbage the site must not leave as an answer
    CHECK(control.get_ambient(id, &result) == DISP_E_MEMBERNOTFOUND);
    CHECK(V_VT(&result) == VT_EMPTY);
  }
  CHECK(owner.events.empty());
  // Events still reach the pane.
  VARIANT text;
  VariantInit(&text);
  V_VT(&text) = VT_BSTR;
  V_BSTR(&text) = SysAllocString(L"Gotowe");
  DISPPARAMS params{&text, nullptr, 1, 0};
  CHECK(control.fire(DISPID_STATUSTEXTCHANGE, &params) == S_OK);
  VariantClear(&text);
  CHECK(owner.events == std::vector<DISPID>{DISPID_STATUSTEXTCHANGE});
  CHECK(control.close() == 1);
  CHECK(site->Release() == 0);
}

void a_new_window_is_cancelled_and_its_address_opened_in_the_pane() {
  Owner owner;
  auto* site = new PaneSite(&owner, nullptr, RECT{0, 0, 100, 100});
  FakeControl control;
  control.attach(site);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  CHECK(control.new_window(L"http://127.0.0.1:8000/Game/Messages/", &cancel) == S_OK);
  CHECK(cancel == VARIANT_TRUE);
  CHECK(owner.opened == std::vector<std::wstring>{L"http://127.0.0.1:8000/Game/Messages/"});
  CHECK(owner.events.empty());  // not passed on as any other event
  CHECK(control.close() == 1);
  CHECK(site->Release() == 0);
}

}  // namespace

int main() {
  interfaces_have_one_identity();
  references_go_back_to_zero();
  ambient_properties_it_does_not_set_are_not_found();
  a_new_window_is_cancelled_and_its_address_opened_in_the_pane();
  return native_check::report();
}
