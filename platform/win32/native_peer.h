// The part every control with a window of its own shares: creation inside
// its container, font, tab place, and the usual setters.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/backend.h"
#include "platform/win32/container.h"
#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

class Win32Backend;

class WindowedPeer : public Peer, public ControlHandler {
 public:
  // The peer, or null when its window could not be made.
  template <class Derived, class... Args>
  static std::unique_ptr<Peer> made(Args&&... args) {
    auto peer = std::make_unique<Derived>(std::forward<Args>(args)...);
    if (!peer->ok()) return nullptr;
    return peer;
  }

 public:
  WindowedPeer(Win32Backend& backend, PeerEvents* events) : backend_(backend), events_(events) {}
  ~WindowedPeer() override;

  bool ok() const { return window_ != nullptr; }
  HWND hwnd() const { return window_; }

  void set_bounds(const Rect& r) override;
  void set_text(const std::string& utf8) override;
  void set_visible(bool v) override;

 protected:
  bool create(Container& parent, const wchar_t* window_class, DWORD style, DWORD ex_style,
              const ControlSpec& desc);
  std::string window_text() const;
  // The peer that a window of one of our own classes belongs to: create()
  // passes it as the creation parameter, and WM_NCCREATE binds it.
  template <class Derived>
  static Derived* bound_peer(HWND w, UINT msg, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      auto* peer = static_cast<WindowedPeer*>(cs->lpCreateParams);
      SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<Derived*>(peer)));
    }
    return reinterpret_cast<Derived*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  }
  // Runs `call` from the loop later, unless this peer is gone by then.
  void defer(std::function<void()> call);
  // True while the program itself is changing the control (its notifications
  // are then not the user's).
  bool programmatic() const { return programmatic_ > 0; }

  struct ProgrammaticChange {
    explicit ProgrammaticChange(WindowedPeer& p) : peer(p) { ++peer.programmatic_; }
    ~ProgrammaticChange() { --peer.programmatic_; }
    WindowedPeer& peer;
  };

  Win32Backend& backend_;
  PeerEvents* events_;
  HWND window_ = nullptr;

 private:
  int programmatic_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace rediv::platform::win32
