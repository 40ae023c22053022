// The WebBrowser control's load events, read for the pane: which of them
// end its latest navigation, and which document it shows.
#pragma once

#include <exdisp.h>

#include "platform/backend.h"
#include "platform/win32/pane_loads.h"
#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

struct LoadEvent {
  bool page_started = false;  // a top-level load the page began itself (a link, a script)
  bool finished = false;      // the end, finished or failed, of the latest navigation
};

// One event of the control whose IUnknown is `control`; inside_navigate
// while the program's own Navigate call is under way. Events of frames
// within the page and events other than loads' change nothing.
LoadEvent read_load_event(PaneLoadTracker& tracker, IUnknown* control, DISPID id, DISPPARAMS* params,
                          bool inside_navigate);

// The document shown: the events' facts, with the control's own address
// once the load has ended (it follows redirects, where the events name the
// address asked for; its error page, res://ieframe.dll/..., stands for the
// address that failed).
PaneDocument shown_document(const PaneLoadTracker& tracker, IWebBrowser2* web);

}  // namespace rediv::platform::win32
