// A top-level window. It owns its controls and timers for its whole life.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/control.h"

namespace rediv::ui {

class TTimer;

class TForm : public TControl {
 public:
  explicit TForm(std::string name = "Form");
  ~TForm() override;

  // Makes a control or timer owned by this form.
  template <class T, class... Args>
  T* Make(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    components_.push_back(Owned(std::move(owned)));
    return raw;
  }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  void SetClientSize(int width, int height);
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }

  bool AlwaysOnTop = false;
  bool FixedBorder = false;
  bool CloseBoxOnly = false;
  bool TitleBarButtons = true;
  std::string Icon;

  std::function<void()> OnCreate;

  // Screen point of the client area's top-left corner, asked anew each time.
  TPoint ClientOrigin() const;
  void Show();
  void Hide();
  void Close();
  bool Showing() const { return showing_; }

  // Realises the form and its controls, starts its timers, runs OnCreate.
  void Create(platform::Backend& backend);
  void AddTimer(TTimer* timer) { timers_.push_back(timer); }

 protected:
  platform::ControlSpec Description() const override;
  std::unique_ptr<platform::Peer> MakePeer(platform::Backend& backend,
                                           const platform::ControlSpec& desc,
                                           platform::Peer* parent_peer) override;
  void peer_close_requested() override;

 private:
  struct Owned {
    template <class T>
    explicit Owned(std::unique_ptr<T> p)
        : ptr(p.release()), deleter([](void* q) { delete static_cast<T*>(q); }) {}
    Owned(Owned&& o) noexcept : ptr(o.ptr), deleter(o.deleter) { o.ptr = nullptr; }
    Owned& operator=(Owned&&) = delete;
    Owned(const Owned&) = delete;
    ~Owned() {
      if (ptr) deleter(ptr);
    }
    void* ptr;
    void (*deleter)(void*);
  };

  std::string caption_;
  bool showing_ = false;
  platform::FormPeer* form_peer_ = nullptr;
  std::vector<TTimer*> timers_;
  std::vector<Owned> components_;
};

}  // namespace rediv::ui
