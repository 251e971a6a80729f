#pragma once
// Internal to the codec: the row handlers (one per value family, serving many rows through
// each row's binding) and the helpers they share.
#include <cstdint>
#include <cstdio>

#include "config/config_image.h"
#include "config/param_row.h"

namespace kova {

const RowBinding& row_binding(std::int16_t row);

// Helpers shared by the handler files.
bool row_in_table(std::int16_t row);
bool options_have(std::int16_t bits);
// True when the row's binding is indexed by index1 (points, call lists).
bool binding_indexed(const RowBinding& b);
// Address of the bound field for index1, or nullptr when index1 lies outside its table.
void* bound_field(const RowBinding& b, int index1);
bool gate_open(const RowBinding& b, int index1);
// Writes the row's heading as the binding asks (marker = text holds "New Block").
void write_heading(const RowBinding& b, const char* text, std::FILE* out);
bool has_marker(const char* text);
// Builds the command in text (at most 96 characters) and sends it; returns the send result.
int send_built(char* text, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Writes the label part with the index even when it is 0 or negative.
int print_label_indexed(std::FILE* out, std::int16_t row, int index);
// Checks a fprintf result: 1 for a successful write, 0 for an error.
inline std::int16_t write_ok(int n) { return n < 0 ? 0 : 1; }
// Puts the value text and the line end after a label part; 0 when the write failed, else 1.
std::int16_t write_value(std::FILE* out, const char* value);
// Puts the row's label part (with the index when above 0) and the value text; 0 without a
// file or when the value write failed, else 1.
std::int16_t write_value_line(std::FILE* out, std::int16_t row, const char* value, int index = 0);
// The same for a "%d" value.
std::int16_t write_number_line(std::FILE* out, std::int16_t row, int value);

// Value families (one handler serves all rows of its family through the row's binding).
std::int16_t h_integer(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_message(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_text(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_call_lists(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_hours_minutes(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_tenths(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_float(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_count(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_delay(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_point_name(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_units(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_time_of_day(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_read_only_int(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);

// System rows, holidays, users.
std::int16_t h_system_type(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_version(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_rs232_speed(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_holiday(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_user_name(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_user(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_end_list(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);

// POCSAG and TAP terminals.
std::int16_t h_pocsag_speed(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_pocsag_type(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_tap_text(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_tap_parity(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_tap_baud(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_tap_format(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);

// Call lists, calls, voice messages.
std::int16_t h_call_list_name(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_day_set(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_call_name_unit(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_call_record(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_call_name_file(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_call_type(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_voice_plays(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_siren(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_phone_number(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_two_tone(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_capcode(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_function_code(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_tap_pager_id(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);
std::int16_t h_voice_message(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*);

} // namespace kova

// The rows these handlers serve (included last: the table names the handlers above).
#include "config/param_table.h"
