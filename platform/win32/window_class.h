// The one way the Windows desktop registers its window classes: the arrow
// cursor, the program's own instance, nothing else unless asked.
#pragma once

#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

bool register_window_class(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HBRUSH background = nullptr,
                           HICON icon = nullptr);

}  // namespace rediv::platform::win32
