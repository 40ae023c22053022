// The user's keys into the program's forms: each key press a form's window
// is handed, noted before any widget of it sees the key (the web view and
// the panel's boxes included).
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>

namespace rediv::platform::gtk {

class KeyWatch {
 public:
  // Watches a form's toplevel for as long as it lives.
  void watch(GtkWidget* toplevel);
  // When (GLib's monotonic clock, ms) the last key was pressed; none before the first.
  std::optional<uint64_t> last_ms() const { return last_ms_; }

 private:
  std::optional<uint64_t> last_ms_;
};

}  // namespace rediv::platform::gtk
