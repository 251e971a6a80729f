#pragma once
// The key handler installed on every menu, dialog and form of the program.
#include "platform/kit/kit.h"

namespace kova {

// Help chapters that change how keys behave.
constexpr int HELP_CHAPTER_USERS = 11;      // Tab at the last field ends the run with 0x0F09
constexpr int HELP_CHAPTER_MENU_BAR = 71;   // Left / Right move between the menu bar items

constexpr int RESULT_TAB_AT_END = 0x0F09;

// Returns non-zero when it consumed the key; 0 lets the kit and the field handle it.
int standard_key_handler(Window& w, int key);

} // namespace kova
