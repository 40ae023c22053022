// The drop-down combo box with editable text. What the user types is not
// applied here: each character (and Backspace) goes to the program, which
// completes the text and sends back text, selection and item. Everything
// else the user does to the text (Delete, cut, paste, the edit's menu) goes
// to the program as the whole new text, and every change of the selection
// or caret (mouse, Shift+arrows, Home/End, Ctrl+A, focus) as it happens, so
// the program always types into what the box shows.
#include <algorithm>
#include <vector>

#include "platform/win32/gdi_cache.h"
#include "platform/win32/standard_controls.h"
#include "platform/win32/wide.h"
#include "platform/win32/native_peer.h"
#include "platform/win32/desktop.h"

namespace rediv::platform::win32 {

namespace {

constexpr int kDropDownCount = 8;

// Code point index -> UTF-16 index in `w`.
int utf16_offset(const std::wstring& w, int code_points) {
  int units = 0;
  const int n = static_cast<int>(w.size());
  for (int cp = 0; cp < code_points && units < n; ++cp) {
    const bool pair = units + 1 < n && IS_HIGH_SURROGATE(w[static_cast<std::size_t>(units)]) &&
                      IS_LOW_SURROGATE(w[static_cast<std::size_t>(units) + 1]);
    units += pair ? 2 : 1;
  }
  return units;
}

// UTF-16 index in `w` -> code point index.
int code_points(const std::wstring& w, int units) {
  int cp = 0;
  const int n = std::min(units, static_cast<int>(w.size()));
  for (int i = 0; i < n; ++i) {
    if (!(IS_LOW_SURROGATE(w[static_cast<std::size_t>(i)]) && i > 0 &&
          IS_HIGH_SURROGATE(w[static_cast<std::size_t>(i) - 1]))) {
      ++cp;
    }
  }
  return cp;
}

// Messages after which the edit's selection may have changed by the user's hand.
bool may_move_selection(UINT msg) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_SETFOCUS:
    case WM_CONTEXTMENU:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
      return true;
    default:
      return false;
  }
}

struct Selection {
  DWORD start = 0;
  DWORD end = 0;
  friend bool operator==(const Selection&, const Selection&) = default;
};

class ComboPeer final : public WindowedPeer {
 public:
  ComboPeer(Win32Backend& backend, const ControlSpec& desc, Container& parent, PeerEvents* events)
      : WindowedPeer(backend, events),
        text_color_(text_color(desc.font)),
        background_(color_ref(desc.color, COLOR_WINDOW)) {
    ControlSpec s = desc;
    const int item_height = desc.item_height > 0 ? desc.item_height : desc.bounds.height - 8;
    // The window's height includes the dropped list.
    list_height_ = item_height * kDropDownCount + 2;
    s.bounds.height = desc.bounds.height + list_height_;
    s.text.clear();
    const DWORD tab = desc.tab_order >= 0 && desc.takes_focus ? WS_TABSTOP : 0;
    if (!create(parent, L"COMBOBOX", tab | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, s)) return;
    ProgrammaticChange change(*this);
    if (desc.bounds.height > 6) SendMessageW(window_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), desc.bounds.height - 6);
    for (const std::string& item : desc.items) {
      SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(item).c_str()));
    }
    if (desc.item_index >= 0) SendMessageW(window_, CB_SETCURSEL, static_cast<WPARAM>(desc.item_index), 0);
    if (!desc.text.empty()) SetWindowTextW(window_, to_wide(desc.text).c_str());

    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (GetComboBoxInfo(window_, &info)) edit_ = info.hwndItem;
    if (desc.item_height > 0) {
      SendMessageW(window_, CB_SETITEMHEIGHT, 0, desc.item_height);
      // Some combo boxes keep that for owner-drawn lists only; tell the list too.
      if (info.hwndList) SendMessageW(info.hwndList, LB_SETITEMHEIGHT, 0, desc.item_height);
    }
    if (edit_) SetWindowSubclass(edit_, edit_proc, 1, reinterpret_cast<DWORD_PTR>(this));
    SetWindowSubclass(window_, combo_proc, 1, reinterpret_cast<DWORD_PTR>(this));
    known_ = selection();
  }

  ~ComboPeer() override {
    if (edit_ && IsWindow(edit_)) RemoveWindowSubclass(edit_, edit_proc, 1);
    if (window_ && IsWindow(window_)) RemoveWindowSubclass(window_, combo_proc, 1);
  }

  void set_bounds(const Rect& r) override {
    Rect with_list = r;
    with_list.height += list_height_;
    WindowedPeer::set_bounds(with_list);
  }

  void set_text(const std::string& utf8) override {
    WindowedPeer::set_text(utf8);
    known_ = selection();
  }

  void set_item_index(int index) override {
    // Choosing the item must not change the text the program has set.
    ProgrammaticChange change(*this);
    const std::wstring text = wide_text();
    DWORD start = 0, end = 0;
    SendMessageW(window_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SendMessageW(window_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (wide_text() != text) SetWindowTextW(window_, text.c_str());
    SendMessageW(window_, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
    known_ = selection();
  }

  void set_selection(int start, int length) override {
    ProgrammaticChange change(*this);
    if (start < 0) {
      SendMessageW(window_, CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
    } else {
      const std::wstring text = wide_text();
      const int from = utf16_offset(text, start);
      const int to = utf16_offset(text, start + std::max(0, length));
      SendMessageW(window_, CB_SETEDITSEL, 0, MAKELPARAM(from, to));
    }
    known_ = selection();
  }

  void on_command(WORD code) override {
    if (!events_) return;
    if (code == CBN_SELCHANGE) {
      // The control writes the chosen item into its edit after telling us;
      // the program's answer has to come after that.
      const int index = static_cast<int>(SendMessageW(window_, CB_GETCURSEL, 0, 0));
      defer([this, index] { events_->peer_item_chosen(index); });
    } else if (code == CBN_EDITCHANGE && !programmatic()) {
      // Pasting, cutting, Delete, the edit's menu: edits that are not typed
      // characters. The program takes the caret to be at the end; where it
      // really is follows once the edit is done with the message.
      const std::wstring text = wide_text();
      const auto end = static_cast<DWORD>(text.size());
      known_ = Selection{end, end};
      events_->peer_text_edited(to_utf8(text));
    }
  }

 private:
  std::wstring wide_text() const {
    const int n = GetWindowTextLengthW(window_);
    std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(window_, w.data(), n + 1);
    w.resize(static_cast<std::size_t>(std::max(got, 0)));
    return w;
  }

  Selection selection() const {
    Selection s;
    if (edit_) SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start), reinterpret_cast<LPARAM>(&s.end));
    return s;
  }

  // Tells the program of a selection the user has made, in characters.
  void report_selection() {
    if (!events_ || programmatic()) return;
    const Selection now = selection();
    if (now == known_) return;
    known_ = now;
    const std::wstring text = wide_text();
    const DWORD from = std::min(now.start, now.end);
    const DWORD to = std::max(now.start, now.end);
    const int start = code_points(text, static_cast<int>(from));
    events_->peer_selection_changed(start, code_points(text, static_cast<int>(to)) - start);
  }

  bool on_char(WPARAM ch) {
    if (!events_) return false;
    if (ch == 1) {  // Ctrl+A, which not every edit control knows
      SendMessageW(edit_, EM_SETSEL, 0, -1);
      report_selection();
      return true;
    }
    if (ch == VK_BACK) {
      events_->peer_backspace();
      return true;
    }
    if (ch < 0x20 || ch == 0x7F) return false;  // Ctrl+C, Ctrl+V, ... stay the edit's
    const auto unit = static_cast<wchar_t>(ch);
    if (IS_HIGH_SURROGATE(unit)) {
      high_surrogate_ = unit;
      return true;
    }
    std::wstring typed;
    if (IS_LOW_SURROGATE(unit)) {
      if (!high_surrogate_) return true;
      typed = {high_surrogate_, unit};
    } else {
      typed = {unit};
    }
    high_surrogate_ = 0;
    events_->peer_char_typed(to_utf8(typed));
    return true;
  }

  static LRESULT CALLBACK edit_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<ComboPeer*>(data);
    if (msg == WM_CHAR && self->on_char(wp)) return 0;
    const LRESULT result = DefSubclassProc(w, msg, wp, lp);
    if (may_move_selection(msg)) self->report_selection();
    return result;
  }

  static LRESULT CALLBACK combo_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<ComboPeer*>(data);
    if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, IsWindowEnabled(w) ? self->text_color_ : GetSysColor(COLOR_GRAYTEXT));
      SetBkColor(dc, self->background_);
      return reinterpret_cast<LRESULT>(self->backend_.gdi().brush(self->background_));
    }
    return DefSubclassProc(w, msg, wp, lp);
  }

  COLORREF text_color_;
  COLORREF background_;
  int list_height_ = 0;
  HWND edit_ = nullptr;
  wchar_t high_surrogate_ = 0;
  Selection known_;  // the selection as the program knows it
};

}  // namespace

std::unique_ptr<Peer> make_combo_box(Win32Backend& backend, const ControlSpec& desc, Container& parent,
                                     PeerEvents* events) {
  return WindowedPeer::made<ComboPeer>(backend, desc, parent, events);
}

}  // namespace rediv::platform::win32
