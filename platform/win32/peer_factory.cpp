/*
 * Registers the window classes and turns a control description into the peer of its kind.
 * make_control first needs the parent's Container side, then picks the maker by desc.kind. The
 * window property at the end is a separate matter: it marks windows whose keys get dialog
 * handling.
 */
#include "platform/win32/peer_factory.h"

#include "platform/win32/container.h"
#include "platform/win32/modal_boxes.h"
#include "platform/win32/painted_controls.h"
#include "platform/win32/standard_controls.h"

namespace rediv::platform::win32 {

namespace {
constexpr wchar_t kDialogKeysProp[] = L"RedivBot.DialogKeys";
}

bool register_peer_classes(HINSTANCE instance) {
  // Registration stops at the first class that fails, and the whole then counts as failed.
  return register_form_class(instance) && register_panel_class(instance) &&
         register_speed_button_class(instance) && register_notice_class(instance);
}

std::unique_ptr<Peer> make_control(Win32Backend& backend, const ControlSpec& desc, Peer* parent,
                                   PeerEvents* events) {
  // The cast gives null for a null parent as well as for a peer that cannot hold children; both
  // end without a control.
  auto* container = dynamic_cast<Container*>(parent);
  if (!container) return nullptr;
  Container& c = *container;
  switch (desc.kind) {
    case Kind::Label: return make_label(backend, desc, c);
    case Kind::Image: return make_picture(desc, c);
    case Kind::Edit: return make_edit(backend, desc, c, events);
    case Kind::Memo: return make_memo(backend, desc, c, events);
    case Kind::CheckBox: return make_check_box(backend, desc, c, events);
    case Kind::ComboBox: return make_combo_box(backend, desc, c, events);
    case Kind::Button: return make_button(backend, desc, c, events);
    case Kind::SpeedButton: return make_speed_button(backend, desc, c, events);
    case Kind::Panel: return make_panel(backend, desc, c);
    case Kind::ProgressBar: return make_progress_bar(backend, desc, c);
    case Kind::Form:
    case Kind::Browser: break;  // they have their own makers
  }
  return nullptr;
}

// The 1 is only a mark: GetPropW answers null for a property that is not there, so the value must
// not be null.
void mark_dialog_keys(HWND window) { SetPropW(window, kDialogKeysProp, reinterpret_cast<HANDLE>(1)); }

bool wants_dialog_keys(HWND window) { return GetPropW(window, kDialogKeysProp) != nullptr; }

}  // namespace rediv::platform::win32
