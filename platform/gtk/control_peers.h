// Factories of the windowed controls' peers, one file each.
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/gtk/child_area.h"

namespace rediv::platform::gtk {

using AreaPtr = std::shared_ptr<ChildArea>;
using platform::ControlSpec;
using platform::PeerEvents;

// The edit peer keeps this raw PeerEvents pointer and calls it when the user changes the text, so
// the events object stays with the caller and must outlive the peer.
std::unique_ptr<platform::Peer> make_edit(const ControlSpec&, AreaPtr, PeerEvents*);
std::unique_ptr<platform::Peer> make_check_box(const ControlSpec&, AreaPtr, PeerEvents*);
std::unique_ptr<platform::Peer> make_button(const ControlSpec&, AreaPtr, PeerEvents*);
std::unique_ptr<platform::Peer> make_combo_box(const ControlSpec&, AreaPtr, PeerEvents*);
// These last three take no PeerEvents, so GtkDesktop::create_control drops the events pointer it
// was given for them.
std::unique_ptr<platform::Peer> make_memo(const ControlSpec&, AreaPtr);
std::unique_ptr<platform::Peer> make_progress_bar(const ControlSpec&, AreaPtr);
std::unique_ptr<platform::Peer> make_panel(const ControlSpec&, AreaPtr);

}  // namespace rediv::platform::gtk
