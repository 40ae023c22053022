// The base of every control: name, bounds, parent, font and colour, and the
// native peer that a backend makes for it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace rediv::ui {

class TForm;

using TPoint = platform::Point;
using TRect = platform::Rect;
using TFont = platform::Font;
using TColor = platform::Color;

inline TColor RgbColor(uint32_t rgb) { return {platform::SysColor::None, rgb, true}; }
inline TColor SysColor(platform::SysColor sys) { return {sys, 0, true}; }
constexpr uint32_t clFuchsia = 0xFF00FF;
constexpr uint32_t clMaroon = 0x800000;
constexpr uint32_t clSilver = 0xC0C0C0;

class TControl : protected platform::PeerEvents {
 public:
  TControl(TControl* parent, std::string name, platform::Kind kind);
  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  const std::string& Name() const { return name_; }
  platform::Kind Kind() const { return kind_; }
  TControl* Parent() const { return parent_; }
  TForm* OwnerForm();
  const std::vector<TControl*>& Controls() const { return children_; }

  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  const TRect& BoundsRect() const { return bounds_; }
  void SetBounds(int left, int top, int width, int height);

  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int order) { tab_order_ = order; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font) { font_ = font; }
  const TColor& Color() const { return color_; }
  void SetColor(const TColor& color) { color_ = color; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Makes this control's native peer and then its children's, in order.
  void CreatePeers(platform::Backend& backend);
  bool HasPeer() const { return peer_ != nullptr; }

 protected:
  // What the backend needs to build the peer; controls add their own settings.
  virtual platform::ControlSpec Description() const;
  virtual std::unique_ptr<platform::Peer> MakePeer(platform::Backend& backend,
                                                   const platform::ControlSpec& desc,
                                                   platform::Peer* parent_peer);
  virtual void PeerCreated() {}
  platform::Peer* peer() const { return peer_.get(); }

 private:
  void RemoveChild(TControl* child);

  std::string name_;
  platform::Kind kind_;
  TControl* parent_;
  std::vector<TControl*> children_;
  TRect bounds_;
  int tab_order_ = -1;
  TFont font_;
  TColor color_;
  bool visible_ = true;
  std::unique_ptr<platform::Peer> peer_;
};

}  // namespace rediv::ui
