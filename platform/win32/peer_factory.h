// Where the backend's peers come from; each kind lives in its own file.
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

class Win32Backend;

bool register_peer_classes(HINSTANCE instance);
bool register_form_class(HINSTANCE instance);

std::unique_ptr<FormPeer> make_form(Win32Backend& backend, const ControlSpec& desc, PeerEvents* events);
std::unique_ptr<BrowserPeer> make_browser(Win32Backend& backend, const ControlSpec& desc, Peer* parent,
                                          PeerEvents* events);
std::unique_ptr<Peer> make_control(Win32Backend& backend, const ControlSpec& desc, Peer* parent,
                                   PeerEvents* events);

// Top-level windows whose keyboard goes through IsDialogMessage (Tab, Enter,
// Esc, the space bar on check boxes).
void mark_dialog_keys(HWND window);
bool wants_dialog_keys(HWND window);

}  // namespace rediv::platform::win32
