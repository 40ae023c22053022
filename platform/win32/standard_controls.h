// Makers of the controls, one per kind; null when the window cannot be made.
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/win32/container.h"

namespace rediv::platform::win32 {

// A forward declaration is enough here, since the makers take the backend only by reference.
class Win32Backend;

std::unique_ptr<Peer> make_edit(Win32Backend&, const ControlSpec&, Container& parent, PeerEvents*);
std::unique_ptr<Peer> make_memo(Win32Backend&, const ControlSpec&, Container& parent, PeerEvents*);
std::unique_ptr<Peer> make_check_box(Win32Backend&, const ControlSpec&, Container& parent, PeerEvents*);
std::unique_ptr<Peer> make_button(Win32Backend&, const ControlSpec&, Container& parent, PeerEvents*);
// Takes no PeerEvents, as make_panel does not: neither kind is given a way to report user events.
std::unique_ptr<Peer> make_progress_bar(Win32Backend&, const ControlSpec&, Container& parent);
std::unique_ptr<Peer> make_combo_box(Win32Backend&, const ControlSpec&, Container& parent, PeerEvents*);
std::unique_ptr<Peer> make_speed_button(Win32Backend&, const ControlSpec&, Container& parent, PeerEvents*);
std::unique_ptr<Peer> make_panel(Win32Backend&, const ControlSpec&, Container& parent);

// Win32 cannot create a window of a class that is not yet registered, so a class must be
// registered before its first window is made.
bool register_speed_button_class(HINSTANCE instance);
bool register_panel_class(HINSTANCE instance);

}  // namespace rediv::platform::win32
