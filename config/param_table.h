#pragma once
// The parameter table: every outside form of every parameter (settings-file line, report,
// unit command, unit reply, journal replay, transfer log) goes through one of these rows and
// its handler. The global HandlerMode (config/handler_mode.h) says which job a handler does.
#include <cstdint>
#include <cstdio>
#include <functional>

namespace kova {

constexpr int PARAM_ROW_COUNT = 149;
constexpr std::int16_t END_CMD_LIST_ROW = 148;
// Size of the text buffer handed to handlers (they need at least 96 characters).
constexpr int PARAM_TEXT_SIZE = 128;
// The block marker the settings-file writer hands to the first call of each block.
inline constexpr const char* NEW_BLOCK_MARKER = "New Block";

// text: in MODE_READ_FILE the value after the colon (newline included); in MODE_WRITE_FILE
// the block marker or ""; in MODE_READ_UNIT the reply without CR/LF; in MODE_WRITE_UNIT the
// output (the command text is built here and sent). text must hold PARAM_TEXT_SIZE chars.
// out: the open stream in MODE_WRITE_FILE, otherwise nullptr. Returns 1 success, 0 failure.
using ParamHandler = std::int16_t (*)(char* text, std::int16_t index1, std::int16_t index2,
                                      std::int16_t row, std::FILE* out);

struct ParamRow {
    const char* code;      // three digits, "" for settings-file-only rows
    const char* label;     // "" for unit-only rows
    std::int16_t count1;
    std::int16_t count2;
    std::int16_t count3;
    float min_version;
    ParamHandler handler;
};

extern const ParamRow ParamTable[PARAM_ROW_COUNT];

enum class WalkFilter { Label, Code };

// One handler call as the walk offers it. first_of_block is set where the marker (if any)
// is in text: the first call of a group and the first call of each inner-group pass.
// group_start is set on the call of a group row with index1 == 1.
struct WalkCall {
    char* text;
    std::int16_t index1;
    std::int16_t index2;
    std::int16_t row;
    bool first_of_block;
    bool group_start;
};

// Per-call step supplied by the caller (busy indicator, retries, Esc, log entry). It must
// return 1 to go on; any other value ends the walk and becomes the walk's result. An empty
// step just calls the row's handler with (text, index1, index2, row, out).
using WalkStep = std::function<int(const WalkCall&)>;

// Visits the rows in table order (groups, inner groups), skipping rows that fail the filter
// and group rows above system_version. marker may be nullptr (no marker). Always stops at
// END CMD LIST. Returns 1 when the whole table was walked, otherwise the failing step's
// result (0 for a handler failure).
int walk_table(WalkFilter filter, const char* marker, std::FILE* out = nullptr,
               const WalkStep& step = {});

// Calls the handler of row with bounds on the row number; 0 for a row outside the table.
std::int16_t call_row_handler(char* text, std::int16_t index1, std::int16_t index2,
                              std::int16_t row, std::FILE* out);

// Lowest row whose label (code) equals text exactly and whose min_version does not exceed
// system_version; END_CMD_LIST_ROW when none does. Empty texts never match a row without
// label (code).
std::int16_t find_row_by_label(const char* text);
std::int16_t find_row_by_code(const char* text);

// The row's command code as a number (0 for rows without a code or outside the table).
int row_code_number(std::int16_t row);

// Writes "%s:" (or "%s:  %d." when index > 0) and pads with blanks to 50 characters.
// Returns the number of characters written, negative on a write error.
int print_label(std::FILE* out, std::int16_t row, int index);

// Moves the text after leading white space to the front, then ends it at the first
// character outside ' '..'~' or after max characters. Returns text.
char* trim_text(char* text, int max);

} // namespace kova
