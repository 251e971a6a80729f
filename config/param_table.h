#pragma once
// The parameter table: every outside form of every parameter (settings-file line, report,
// unit command, unit reply, journal replay, transfer log) goes through one of these rows and
// its handler. The global HandlerMode (config/handler_mode.h) says which job a handler does.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string_view>

#include "config/param_row.h"
#include "config/param_rows.h"

namespace kova {

// Size of the text buffer handed to handlers (they need at least 96 characters).
constexpr int PARAM_TEXT_SIZE = 128;
// The block marker the settings-file writer hands to the first call of each block.
inline constexpr const char* NEW_BLOCK_MARKER = "New Block";

// Every row, and the shapes the walk, the reader and the names rely on.
inline constexpr int PARAM_ROW_COUNT = static_cast<int>(std::size(ParamTable));
// The last row ends every walk and stands for "no such row" in the finds.
inline constexpr std::int16_t END_CMD_LIST_ROW = static_cast<std::int16_t>(PARAM_ROW_COUNT - 1);
static_assert(std::string_view(ParamTable[END_CMD_LIST_ROW].label) == "END CMD LIST");

namespace param_rows {
constexpr bool well_formed(const ParamRow& r) {
    const std::string_view code = r.code;
    if (!code.empty() && (code.size() != 3 || code.find_first_not_of("0123456789") != code.npos)) return false;
    if (r.count1 < 1 || r.count2 < 1 || r.count3 < 1) return false;
    // A row's handler is checked by the tests: with the sanitizers a function's address is
    // no constant to compare.
    const bool texty = r.value.kind == ParamKind::Text || r.value.kind == ParamKind::Password;
    // A bound text's capacity is the length a value may have.
    if (texty && r.bind.cap != 0 && r.bind.cap != r.value.length) return false;
    return !texty || r.value.length > 0;
}
constexpr bool rows_well_formed() {
    for (const ParamRow& r : ParamTable)
        if (!well_formed(r)) return false;
    return true;
}
// The row of a label (or, for unit-only rows, a code): the nth one in table order; -1 when
// there is none. For tests and tables that name rows instead of numbering them.
constexpr std::int16_t find(std::string_view key, int nth = 1) {
    for (int r = 0; r < PARAM_ROW_COUNT; ++r) {
        const ParamRow& p = ParamTable[r];
        if ((key == p.label || (p.label[0] == '\0' && key == p.code)) && --nth == 0)
            return static_cast<std::int16_t>(r);
    }
    return -1;
}
} // namespace param_rows
static_assert(param_rows::rows_well_formed(), "a row of ParamTable has a bad code, count or text length");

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
