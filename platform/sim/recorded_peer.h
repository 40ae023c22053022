// The peer of a recorded control: what the program sets lands in its
// SimControl, for the test to read.
#pragma once

#include <string>

#include "platform/backend.h"
#include "platform/sim/desktop.h"

namespace rediv::platform::sim {

template <class Base>
class SimPeer : public Base {
 public:
  explicit SimPeer(SimControl& c) : c_(c) {}
  ~SimPeer() override { c_.alive = false; }
  void set_bounds(const platform::Rect& r) override { c_.bounds = r; }
  void set_text(const std::string& t) override { c_.text = t; }
  void set_label(const std::string& shown, int underline) override {
    c_.shown = shown;
    c_.underline = underline;
    ++c_.label_updates;
  }
  void set_visible(bool v) override { c_.visible = v; }
  void set_checked(bool v) override { c_.checked = v; }
  void set_item_index(int i) override { c_.item_index = i; }
  void set_selection(int start, int length) override {
    c_.sel_start = start;
    c_.sel_length = length;
  }
  void set_progress(int min, int max, int pos) override {
    c_.progress_min = min;
    c_.progress_max = max;
    c_.progress_pos = pos;
  }

 protected:
  SimControl& c_;
};

}  // namespace rediv::platform::sim
