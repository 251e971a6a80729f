#pragma once
// The live exchanges of the voice message and clock form: message lengths and free voice
// memory, record / play / stop, message length, and the unit's clock. The form keeps the
// port open between actions; every action after the first re-establishes contact first.
#include <ctime>

#include "link/link_result.h"

namespace kova {

constexpr int VOICE_MESSAGES = 99;
// query_voice_available's result when no reply line arrived.
constexpr int NO_NUMBER = 1000;
// set_message_length's result on failure: outside 0..999, so that a confirmed length of
// 999 seconds is not taken for a failure.
constexpr int LENGTH_FAILED = -1;

// read_reply, then the reply as an integer (blanks, sign, digits; none reads as 0) into
// value, NO_NUMBER when no line came. Sets status_text to "CONNECTED" when a line arrived.
LinkResult read_number(int& value);

// The form's first action: find the unit, then read lengths[1..99] (lengths has 100
// entries) and the free memory. Ok read; else why not (status and dialogs as the form
// expects).
LinkResult read_voice_table(short* lengths, short* available);
// The free voice memory in seconds, NO_NUMBER when the unit did not answer.
int query_voice_available();

// Each sent until a line answers it, at most three times.
LinkResult record_message(int n);
LinkResult play_message(int n);
LinkResult stop_message();

// Ok the unit answers; after three silent attempts the port is closed and the last
// failure returned.
LinkResult check_link();
// Searches for the unit again; ok with the port open at connect_speed.
LinkResult reconnect_unit();
// check_link, else reconnect_unit.
LinkResult ensure_link();

// The new length when the unit confirms it, LENGTH_FAILED otherwise.
int set_message_length(int n, int length);

// Clock records use the standard calendar layout: tm_mon 0..11, tm_year two digits or
// years since 1900 (sent modulo 100).
// Ok, or why not: no link, no answer, or (reading) fields that are no numbers (BadAnswer).
LinkResult read_unit_clock(std::tm* t);
LinkResult set_unit_clock(const std::tm* t);

// The form's sign-off: "001", port closed, status "DISCONNECTED".
void voice_sign_off();

// Reads count two-character fields of a clock reply, each blank- or zero-padded, into
// values. 1 when every field holds a number.
int parse_clock_fields(const char* reply, int count, int* values);

// Parses like scanf "%Nd": blanks skipped, then at most width characters of sign and
// digits. Advances *p; 1 when a number was read.
int scan_width_int(const char** p, int width, int* value);

} // namespace kova
