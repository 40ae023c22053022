// The desktop pointer through XTest, on GDK's own X connection: a second
// connection would read positions that lag behind the moves made here.
#pragma once

#include "platform/backend.h"

struct _XDisplay;

namespace rediv::gtk {

class XPointer {
 public:
  explicit XPointer(_XDisplay* display) : display_(display) {}

  platform::Point position() const;
  void move_to(platform::Point screen) const;
  void press() const;
  void release() const;
  void flush() const;

 private:
  _XDisplay* display_;
};

}  // namespace rediv::gtk
