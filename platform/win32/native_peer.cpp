/*
 * Carries a control's window from creation to destruction for the peers derived from it. create()
 * must succeed before the setters are of use, since they act on window_.
 */
#include "platform/win32/native_peer.h"

#include "platform/win32/wide.h"
#include "platform/win32/desktop.h"

namespace rediv::platform::win32 {

WindowedPeer::~WindowedPeer() {
  if (window_ && IsWindow(window_)) {
    // Detached before DestroyWindow, which sends its messages at once, when the derived part of
    // this peer is already destroyed.
    detach(window_);
    DestroyWindow(window_);
  }
}

bool WindowedPeer::create(Container& parent, const wchar_t* window_class, DWORD style, DWORD ex_style,
                          const ControlSpec& desc) {
  const Rect& b = desc.bounds;
  window_ = CreateWindowExW(ex_style, window_class, to_wide(desc.text).c_str(), style | WS_CHILD | WS_VISIBLE,
                            b.left, b.top, b.width, b.height, parent.window(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(backend_.next_control_id())),
                            backend_.instance(), this);
  if (!window_) return false;
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(backend_.gdi().font(desc.font)), FALSE);
  attach(window_, this);
  parent.adopt(window_, desc.tab_order);
  return true;
}

void WindowedPeer::set_bounds(const Rect& r) {
  SetWindowPos(window_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowedPeer::set_text(const std::string& utf8) {
  // Keeps programmatic() true during the call below, as an edit control reports the change before
  // SetWindowTextW returns.
  ProgrammaticChange change(*this);
  SetWindowTextW(window_, to_wide(utf8).c_str());
}

void WindowedPeer::set_visible(bool v) { ShowWindow(window_, v ? SW_SHOWNA : SW_HIDE); }

std::string WindowedPeer::window_text() const {
  const int n = GetWindowTextLengthW(window_);
  // One extra place holds the terminator: 5 characters need 6. The resize then cuts to what was
  // really copied.
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(window_, w.data(), n + 1);
  w.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return to_utf8(w);
}

void WindowedPeer::defer(std::function<void()> call) {
  // The queued call holds only a weak reference, so it is dropped once alive_ has gone with the
  // peer.
  backend_.post([alive = std::weak_ptr<bool>(alive_), call = std::move(call)] {
    if (!alive.expired()) call();
  });
}

}  // namespace rediv::platform::win32
