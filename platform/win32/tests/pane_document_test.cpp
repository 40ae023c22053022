// Which document the browser pane says it shows, with Wine's own WebBrowser
// control on the practice site: the address after a redirect, the HTTP
// status of a page the server does not have, and the engine's failure for
// an address nobody answers on. A Windows program of its own, run under Wine
// with the addresses on its command line (test_native_programs.py); prints
// each failed check and exits non-zero on any.
#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>

#include <cstdio>
#include <string>

#include "native_check.h"
#include "platform/win32/pane_events.h"
#include "platform/win32/pane_site.h"
#include "platform/win32/wide.h"

using rediv::platform::PaneDocument;
using namespace rediv::platform::win32;

namespace {

// The pane's part: every event goes through the same reading as the pane's.
struct Pane final : PaneSiteOwner {
  PaneLoadTracker tracker;
  IUnknown* control = nullptr;
  bool inside_navigate = false;
  int finished = 0;
  void site_event(DISPID id, DISPPARAMS* p) override {
    if (read_load_event(tracker, control, id, p, inside_navigate).finished) ++finished;
  }
  void open_in_pane(const std::wstring&) override {}
};

LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, msg, wp, lp); }

void pump_until(unsigned ms, const Pane& pane, int finished) {
  const ULONGLONG until = GetTickCount64() + ms;
  while (pane.finished < finished && GetTickCount64() < until) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void print(const char* what, const PaneDocument& d) {
  std::printf("%s: address '%s', status %d, error page %d\n", what, d.address.c_str(), d.http_status,
              d.error_page ? 1 : 0);
}

}  // namespace

// Arguments: a page of the site, one it answers 404 for, an address that
// redirects to the first, and one nobody listens on.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::printf("usage: pane_document_test PAGE MISSING REDIRECT REFUSED\n");
    return 2;
  }
  const std::string page = argv[1], missing = argv[2], redirect = argv[3], refused = argv[4];
  OleInitialize(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PaneDocumentTest";
  RegisterClassW(&wc);
  HWND form = CreateWindowExW(0, L"PaneDocumentTest", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                              nullptr, nullptr, wc.hInstance, nullptr);
  Pane pane;
  RECT position{0, 0, 700, 500};
  auto* site = new PaneSite(&pane, form, position);
  IOleObject* object = nullptr;
  IWebBrowser2* web = nullptr;
  CHECK(SUCCEEDED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                   reinterpret_cast<void**>(&object))));
  if (!object) return native_check::report();
  object->SetClientSite(static_cast<IOleClientSite*>(site));
  OleSetContainedObject(object, TRUE);
  object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(site), 0, form, &position);
  object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&web));
  object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&pane.control));
  CHECK(web && pane.control);
  if (!web || !pane.control) return native_check::report();
  web->put_Silent(VARIANT_TRUE);
  IConnectionPointContainer* points = nullptr;
  IConnectionPoint* point = nullptr;
  DWORD cookie = 0;
  object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points));
  CHECK(points && SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) &&
        SUCCEEDED(point->Advise(static_cast<IDispatch*>(site), &cookie)));

  CHECK(shown_document(pane.tracker, web) == PaneDocument{});

  // As the pane navigates: the tracker told first, the call, then the loop
  // until the load has ended.
  auto open = [&](const std::string& address) {
    pane.tracker.program_navigates();
    const std::wstring wide = to_wide(address);
    BSTR b = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    VARIANT empty;
    VariantInit(&empty);
    pane.inside_navigate = true;
    const HRESULT hr = web->Navigate(b, &empty, &empty, &empty, &empty);
    pane.inside_navigate = false;
    SysFreeString(b);
    CHECK(SUCCEEDED(hr));
    const int before = pane.finished;
    pump_until(20000, pane, before + 1);
    CHECK(pane.finished == before + 1);
    // What comes after the end (the engine's error page) changes nothing.
    pump_until(500, pane, before + 2);
    const PaneDocument shown = shown_document(pane.tracker, web);
    print(address.c_str(), shown);
    return shown;
  };

  CHECK((open(page) == PaneDocument{page, 0, false}));
  CHECK((open(missing) == PaneDocument{missing, 404, false}));
  CHECK((open(page) == PaneDocument{page, 0, false}));  // a later load that went well clears it
  CHECK((open(redirect) == PaneDocument{page, 0, false}));
  CHECK((open(refused) == PaneDocument{refused, 0, true}));
  CHECK((open(page) == PaneDocument{page, 0, false}));

  if (point) {
    if (cookie) point->Unadvise(cookie);
    point->Release();
  }
  if (points) points->Release();
  web->Release();
  pane.control->Release();
  object->Close(OLECLOSE_NOSAVE);
  object->SetClientSite(nullptr);
  object->Release();
  site->detach();
  site->Release();
  return native_check::report();
}
