#pragma once
// What a value of a row may be, checked on the value as a settings file writes it (the
// text after the label part, the index of an indexed line left off). Loads store what they
// parse; the scripting tools check with this before they store or send anything.
#include <cstdint>
#include <string>
#include <string_view>

namespace kova {

// Whether the row's value is one number (its JSON form is a number).
bool row_value_is_number(std::int16_t row);
// Whether the row carries a password.
bool row_is_secret(std::int16_t row);

// Why value cannot be a value of row: "outside 1..255", "longer than 20 characters", or
// the form it must take with an example; empty when it can (and for rows without a value
// of their own or outside the table).
std::string value_problem(std::int16_t row, std::string_view value);

// The values row takes, as the problems name them: "1..255", "at most 20 characters".
std::string value_range_text(std::int16_t row);

} // namespace kova
