#pragma once
// The key handler installed on every menu, dialog and form of the program.
#include "platform/kit/kit.h"

namespace kova {

constexpr int RESULT_TAB_AT_END = 0x0F09;

// The keys that differ between windows follow Window::kind: Left and Right on the menu bar
// always move between its items, and a window that ends on its last Tab ends with
// RESULT_TAB_AT_END. Returns non-zero when it consumed the key; 0 lets the kit and the
// field handle it.
int standard_key_handler(Window& w, int key);

} // namespace kova
