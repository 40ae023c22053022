// A top-level window of the program.
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/gtk/key_watch.h"
#include "platform/gtk/window_list.h"

namespace rediv::platform::gtk {

std::unique_ptr<platform::FormPeer> make_form(const platform::ControlSpec& control, platform::PeerEvents* events,
                                              WindowList& windows, KeyWatch& keys);

}  // namespace rediv::platform::gtk
