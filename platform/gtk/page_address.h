// How the browser pane reads the addresses it is given, and how it reports
// the progress of a load.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rediv::gtk {

// The address the engine is asked to load: an empty address is the empty
// page, one without a scheme (a bare host such as "127.0.0.1:8000") is taken
// as "http://". Surrounding blanks are dropped.
std::string page_address(std::string_view address);

// The progress bar position for the engine's estimate (0..1) of a load still
// running: a percentage that stays below 100 until the load has ended.
int32_t load_progress_position(double fraction);

}  // namespace rediv::gtk
