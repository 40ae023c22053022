// Edits, the memo, check boxes, push buttons and the progress bar: system
// controls, told apart by what they report.
#include <optional>

#include "platform/win32/gdi_cache.h"
#include "platform/win32/painted_controls.h"
#include "platform/win32/standard_controls.h"
#include "platform/win32/native_peer.h"
#include "platform/win32/desktop.h"

namespace rediv::platform::win32 {

namespace {

// Font colours hold red in the high byte, a COLORREF in the low one: 0xFF8000 splits into 255,
// 128, 0 and becomes 0x000080FF.
COLORREF font_color(const Font& f) { return RGB((f.rgb >> 16) & 0xFF, (f.rgb >> 8) & 0xFF, f.rgb & 0xFF); }

// Both conditions are needed: a control with a negative tab order, or one that takes no focus, is
// left out of the Tab sequence.
DWORD tab_stop(const ControlSpec& s) { return s.tab_order >= 0 && s.takes_focus ? WS_TABSTOP : 0; }

// Edit boxes and the memo: every change the user makes is reported with the
// whole new text.
class EditPeer final : public WindowedPeer {
 public:
  EditPeer(Win32Backend& backend, const ControlSpec& desc, Container& parent, PeerEvents* events, bool memo)
      : WindowedPeer(backend, events), text_color_(font_color(desc.font)),
        background_(color_ref(desc.color, COLOR_WINDOW)) {
    DWORD style = tab_stop(desc) | ES_LEFT;
    if (memo) {
      style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    } else {
      style |= ES_AUTOHSCROLL;
    }
    if (desc.read_only) style |= ES_READONLY;
    // Without a window there is nothing to set up, and the label is not made either.
    if (!create(parent, L"EDIT", style, WS_EX_CLIENTEDGE, desc)) return;
    // The limit holds for what the user types or pastes, not for text the program sets. Zero or
    // less leaves the control's own default.
    if (desc.max_length > 0) SendMessageW(window_, EM_SETLIMITTEXT, static_cast<WPARAM>(desc.max_length), 0);
    // The read-only state travels as the subclass's reference data, so memo_proc needs no pointer
    // to this object. It is fixed here and would not follow a later EM_SETREADONLY.
    if (memo) SetWindowSubclass(window_, memo_proc, 1, desc.read_only ? 1 : 0);
    if (!desc.label_text.empty()) {
      caption_.emplace(backend, parent.surface(), desc.label_bounds, desc.font, false);
      caption_->set_text(desc.label_text, -1);
    }
  }

  // The label is a separate item on the parent's surface, not part of the edit's window, so it has
  // to be hidden and shown along with it.
  void set_visible(bool v) override {
    WindowedPeer::set_visible(v);
    if (caption_) caption_->set_visible(v);
  }

  void on_command(WORD code) override {
    // EN_CHANGE can also come from text the program sets; without the programmatic() check that
    // text would be reported back as the user's edit.
    if (code == EN_CHANGE && !programmatic() && events_) events_->peer_text_edited(window_text());
  }

  // A multi-line edit asks for every key, Tab too, and outside a dialog box
  // nothing moves the focus on; the memo leaves Tab (and, read-only, Enter)
  // to the form.
  static LRESULT CALLBACK memo_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR read_only) {
    if (msg != WM_GETDLGCODE) return DefSubclassProc(w, msg, wp, lp);
    LRESULT code = DefSubclassProc(w, msg, wp, lp) & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    const auto* key = reinterpret_cast<const MSG*>(lp);
    // DLGC_WANTMESSAGE is the same bit as DLGC_WANTALLKEYS, cleared just above. It is put back
    // only when the question is about an Enter key press in an editable memo; lp is null when the
    // question is about no particular key.
    if (!read_only && key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
    return code;
  }

  // The background colour lies behind the characters and the brush fills the rest, so both must be
  // the same colour. A disabled or read-only edit asks through the message for static controls;
  // the message is ignored here, so it keeps these colours.
  HBRUSH on_color(HDC dc, UINT) override {
    SetTextColor(dc, IsWindowEnabled(window_) ? text_color_ : GetSysColor(COLOR_GRAYTEXT));
    SetBkColor(dc, background_);
    return backend_.gdi().brush(background_);
  }

 private:
  COLORREF text_color_;
  COLORREF background_;
  std::optional<TextItem> caption_;
};

class CheckBoxPeer final : public WindowedPeer {
 public:
  CheckBoxPeer(Win32Backend& backend, const ControlSpec& desc, Container& parent, PeerEvents* events)
      : WindowedPeer(backend, events), text_color_(font_color(desc.font)),
        background_(color_ref(desc.color, COLOR_BTNFACE)) {
    create(parent, L"BUTTON", tab_stop(desc) | BS_AUTOCHECKBOX, 0, desc);
  }

  // BM_SETCHECK raises no BN_CLICKED, so a state set by the program is not reported as the user's
  // and needs no guard.
  void set_checked(bool c) override { SendMessageW(window_, BM_SETCHECK, c ? BST_CHECKED : BST_UNCHECKED, 0); }

  void on_command(WORD code) override {
    if (code == BN_CLICKED && events_) {
      // BS_AUTOCHECKBOX has already switched the box when BN_CLICKED arrives, so this reads the
      // new state.
      events_->peer_checked_changed(SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED);
    }
  }

  HBRUSH on_color(HDC dc, UINT) override {
    SetTextColor(dc, text_color_);
    SetBkColor(dc, background_);
    return backend_.gdi().brush(background_);
  }

 private:
  COLORREF text_color_;
  COLORREF background_;
};

class ButtonPeer final : public WindowedPeer {
 public:
  ButtonPeer(Win32Backend& backend, const ControlSpec& desc, Container& parent, PeerEvents* events)
      : WindowedPeer(backend, events), background_(color_ref(desc.color, COLOR_BTNFACE)) {
    create(parent, L"BUTTON", tab_stop(desc) | BS_PUSHBUTTON, 0, desc);
  }

  void on_command(WORD code) override {
    if (code == BN_CLICKED && events_) events_->peer_clicked();
  }

  // No text colour is set, because the system draws a push button's caption in its own colour.
  HBRUSH on_color(HDC, UINT) override { return backend_.gdi().brush(background_); }

 private:
  COLORREF background_;
};

class ProgressPeer final : public WindowedPeer {
 public:
  // The bar reports nothing back, hence the null events.
  ProgressPeer(Win32Backend& backend, const ControlSpec& desc, Container& parent)
      : WindowedPeer(backend, nullptr) {
    create(parent, PROGRESS_CLASSW, desc.smooth ? PBS_SMOOTH : 0, 0, desc);
  }

  void set_progress(int min, int max, int position) override {
    // The range goes first because PBM_SETPOS limits the position to the current range: going from
    // 0..100 to 0..200 with position 150, the other order would stop at 100. The 32-bit message
    // also takes limits above 65535.
    SendMessageW(window_, PBM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
    SendMessageW(window_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  }
};

}  // namespace

std::unique_ptr<Peer> make_edit(Win32Backend& backend, const ControlSpec& desc, Container& parent,
                                PeerEvents* events) {
  return WindowedPeer::made<EditPeer>(backend, desc, parent, events, false);
}

std::unique_ptr<Peer> make_memo(Win32Backend& backend, const ControlSpec& desc, Container& parent,
                                PeerEvents* events) {
  // The memo is the same class as the edit; the last argument switches on the multi-line styles
  // and the key handling.
  return WindowedPeer::made<EditPeer>(backend, desc, parent, events, true);
}

std::unique_ptr<Peer> make_check_box(Win32Backend& backend, const ControlSpec& desc, Container& parent,
                                     PeerEvents* events) {
  return WindowedPeer::made<CheckBoxPeer>(backend, desc, parent, events);
}

std::unique_ptr<Peer> make_button(Win32Backend& backend, const ControlSpec& desc, Container& parent,
                                  PeerEvents* events) {
  return WindowedPeer::made<ButtonPeer>(backend, desc, parent, events);
}

std::unique_ptr<Peer> make_progress_bar(Win32Backend& backend, const ControlSpec& desc, Container& parent) {
  return WindowedPeer::made<ProgressPeer>(backend, desc, parent);
}

}  // namespace rediv::platform::win32
