#pragma once
// The voice message selector: a scrolling list of the messages with their names, from
// which a form chooses a message and in which message names are edited.
#include <cstdint>

namespace kova {

// Runs the "VOICE MESSAGES" window. Returns the chosen message number, or `current`
// when the user leaves with Esc. Every name edited in the window is stored and
// journalled ("219", n, 1), however the window was left. With open_on_current the
// cursor starts on the item of `current` (when listed) rather than on the first item.
std::int16_t select_message(std::int16_t current, bool open_on_current = false);

// The stored name of message n, or an empty text for a number outside 0..99, so that
// a form never points outside the message table.
char* message_name(int n);

} // namespace kova
