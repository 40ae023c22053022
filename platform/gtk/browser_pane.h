// The browser pane: a WebKitWebView whose events reach the program only from
// the event loop, never inside navigate(). It answers whether a press at a
// screen point would reach it (from GTK's own state and the X server's
// stacking of top-level windows) and tells when the page it shows has
// handled the releases the pointer sent (a script of the program's own,
// in a world apart from the page's, reports each release the page takes).
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/gtk/child_area.h"
#include "platform/gtk/event_loop.h"
#include "platform/gtk/pointer.h"
#include "platform/gtk/session_watch.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace rediv::platform::gtk {

std::unique_ptr<platform::BrowserPeer> make_browser(const platform::ControlSpec& control,
                                                    std::shared_ptr<ChildArea> area, platform::PeerEvents* events,
                                                    EventLoop& loop, WebKitWebContext* context,
                                                    XPointer& pointer, const SessionWatch& session);

// A context that keeps nothing on disk: no cookies, cache or history survive
// the run.
WebKitWebContext* new_ephemeral_web_context();

}  // namespace rediv::platform::gtk
