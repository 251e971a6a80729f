#pragma once
// The forms that work on the unit itself while it is connected: the voice message and
// clock form, its message length dialog and the unit clock form. The connection is
// opened by the form's first read and kept until the form is left.

#include "link/link_result.h"

namespace kova {

// "VOICE MESSAGES & SYSTEM CLOCK SETUP": ok after the form was shown and left (signed off,
// status "DISCONNECTED"); the failed read's result when the unit could not be read and no
// form was shown (cancelled when Esc or a stop ended it).
LinkResult voice_clock_form();

// Asks for a new length of message n (now length seconds, `available` seconds free).
// Returns the length the unit confirmed, `length` when the user did not choose SET, or
// LENGTH_FAILED (link/voice_clock.h) when setting failed.
int message_length_dialog(int n, int length, int available);

// "SYSTEM DATE & TIME": 1 when the clock was set or the user left without setting, 0 when
// the clock could not be read (no window) or not set.
int unit_clock_form();

} // namespace kova
