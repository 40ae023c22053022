#include "platform/win32/pane_events.h"

#include <exdispid.h>

#include <string>

#include "platform/win32/pane_site.h"
#include "platform/win32/wide.h"

namespace rediv::platform::win32 {

namespace {

bool is_top(IDispatch* frame, IUnknown* control) {
  if (!frame || !control) return false;
  IUnknown* u = nullptr;
  if (FAILED(frame->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u)))) return false;
  const bool same = u == control;
  u->Release();
  return same;
}

}  // namespace

LoadEvent read_load_event(PaneLoadTracker& tracker, IUnknown* control, DISPID id, DISPPARAMS* p,
                          bool inside_navigate) {
  LoadEvent e;
  switch (id) {
    case DISPID_BEFORENAVIGATE2:  // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
      if (is_top(event_dispatch(p, 6), control)) {
        tracker.before_navigate(inside_navigate);
        e.page_started = !inside_navigate;
      }
      break;
    case DISPID_NAVIGATECOMPLETE2:  // (pDisp, URL)
      if (is_top(event_dispatch(p, 1), control)) tracker.navigate_complete(to_utf8(event_string(p, 0)));
      break;
    case DISPID_DOCUMENTCOMPLETE:  // (pDisp, URL)
      e.finished = is_top(event_dispatch(p, 1), control) && tracker.document_complete();
      break;
    case DISPID_NAVIGATEERROR:  // (pDisp, URL, TargetFrameName, StatusCode, Cancel)
      e.finished = is_top(event_dispatch(p, 4), control) &&
                   tracker.navigate_error(to_utf8(event_string(p, 3)), event_long(p, 1));
      break;
    default:
      break;
  }
  return e;
}

PaneDocument shown_document(const PaneLoadTracker& tracker, IWebBrowser2* web) {
  PaneDocument shown = tracker.document();
  if (!web || tracker.loading()) return shown;
  BSTR location = nullptr;
  if (SUCCEEDED(web->get_LocationURL(&location)) && location) {
    const std::string address = to_utf8(std::wstring(location, SysStringLen(location)));
    if (!address.empty() && address.rfind("res:", 0) != 0) shown.address = address;
  }
  SysFreeString(location);
  return shown;
}

}  // namespace rediv::platform::win32
