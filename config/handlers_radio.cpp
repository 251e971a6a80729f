// POCSAG format and TAP paging terminals: values kept in one combined form and split
// into parts for settings files or for the unit.
#include <cstddef>
#include <cstring>

#include "config/handler_mode.h"
#include "config/param_handlers.h"
#include "config/unit_channel.h"
#include "config/value_format.h"

namespace kova {

std::int16_t h_pocsag_speed(char* text, std::int16_t, std::int16_t, std::int16_t row,
                            std::FILE* out) {
    if (!options_have(OPT_TWO_TONE_POCSAG)) return 1;
    std::int16_t& format = config.pocsag.pocsag_format;
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        std::fputs("\n\n** POCSAG FORMAT **\n\n"
                   "** BAUD RATES: 0 =  512 baud\n"
                   "**             1 = 1200 baud\n"
                   "**             2 = 2400 baud\n\n",
                   out);
        // A format outside the table is written as it was read, never folded into it.
        return write_number_line(out, row, format >= 3 && format < 6 ? format - 3 : format);
    case MODE_READ_FILE:
    case MODE_READ_UNIT: {
        long long n = 0;
        Scan s(text);
        if (!s.integer(n)) return 0;
        // A file carries the speed only; the alphanumeric part is kept.
        if (HandlerMode == MODE_READ_FILE && format >= 3 && format < 6 && n >= 0 && n < 3) n += 3;
        format = clamp16(n);
        return 1;
    }
    case MODE_WRITE_UNIT:
        return static_cast<std::int16_t>(send_built(text, "%03d%d", row_code_number(row), format));
    }
    return 1;
}

std::int16_t h_pocsag_type(char* text, std::int16_t, std::int16_t, std::int16_t row,
                           std::FILE* out) {
    if (!options_have(OPT_TWO_TONE_POCSAG)) return 1;
    std::int16_t& format = config.pocsag.pocsag_format;
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        return write_number_line(out, row, format >= 3 ? 1 : 0);
    case MODE_READ_FILE: {
        long long t = 0;
        Scan s(text);
        if (!s.integer(t)) return 0;
        // Only a format of the table has a type to change; another stays as read.
        if (format >= 3 && format < 6 && t == 0) format = static_cast<std::int16_t>(format - 3);
        else if (format >= 0 && format < 3 && t == 1) format = static_cast<std::int16_t>(format + 3);
        return 1;
    }
    }
    return 1;
}

namespace {

// The rows 65-68 describe the single terminal of firmware before 2.0; 69-73 the three
// terminals of 2.0 and later. Which layout applies is decided by the version now in force.
bool new_layout() { return system_version >= 2.0; }
bool old_row(std::int16_t row) { return ParamTable[row].min_version < 2.0f; }

TapTerminal* terminal(int n) { return n >= 1 && n <= TAP_COUNT ? &config.tap[n - 1] : nullptr; }

} // namespace

// Rows 65/69 (phone number, opens each terminal) and 66/70 (password).
std::int16_t h_tap_text(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                        std::FILE* out) {
    if (!row_in_table(row)) return 0;
    const RowBinding& b = row_binding(row);
    if (!gate_open(b, index1)) return 1;
    const bool opens_terminal = b.offset == offsetof(TapTerminal, phone_number);
    auto field = [&](TapTerminal* t) { return reinterpret_cast<char*>(t) + b.offset; };
    switch (HandlerMode) {
    case MODE_WRITE_FILE: {
        int n;
        if (old_row(row) && !new_layout() && index1 == 1) n = 0;
        else if (!old_row(row) && new_layout()) n = index1;
        else return 1;
        TapTerminal* t = terminal(n == 0 ? 1 : n);
        if (!t) return 0;
        if (!out) return 0;
        if (opens_terminal) {
            if (has_marker(text)) std::fputs("\n\n** TAP PAGING TERMINALS **\n", out);
            std::fputs("\n", out);
        }
        return write_value_line(out, row, field(t), n);
    }
    case MODE_READ_FILE: {
        if (!new_layout()) {
            copy_text(field(&config.tap[0]), trim_text(text, b.cap), b.cap);
            return 1;
        }
        long long n = 0;
        Scan s(text);
        if (!s.integer(n)) return 0;
        TapTerminal* t = terminal(n >= 1 && n <= TAP_COUNT ? static_cast<int>(n) : 0);
        if (!t) return 0;
        copy_text(field(t), trim_text(text_from(text, 5), b.cap), b.cap);
        return 1;
    }
    case MODE_READ_UNIT: {
        TapTerminal* t = terminal(index1);
        if (!t || !unit_reply_fits(text, b.cap)) return 0;
        copy_text(field(t), trim_text(text, b.cap), b.cap);
        return 1;
    }
    case MODE_WRITE_UNIT: {
        const int code = row_code_number(row);
        if (new_layout()) {
            TapTerminal* t = terminal(index1);
            if (!t) return 0;
            return static_cast<std::int16_t>(send_built(text, "%03d%d%s", code, index1, field(t)));
        }
        if (index1 != 1) return 1;
        return static_cast<std::int16_t>(send_built(text, "%03d%s", code, field(&config.tap[0])));
    }
    }
    return 1;
}

namespace {

// Codes 177 and 178 carry the parity and the speed part of a terminal's format.
std::int16_t send_format_part(char* text, std::int16_t index1, std::int16_t row, bool speed) {
    const int code = row_code_number(row);
    if (new_layout()) {
        TapTerminal* t = terminal(index1);
        if (!t) return 0;
        const int part = speed ? t->format / 3 : t->format % 3;
        return static_cast<std::int16_t>(send_built(text, "%03d%d%d", code, index1, part));
    }
    if (index1 != 1) return 1;
    const int f = config.tap[0].format;
    return static_cast<std::int16_t>(send_built(text, "%03d%d", code, speed ? f / 3 : f % 3));
}

// A terminal's format is parity + 3 * speed; the unit reports the parity first, then the
// speed of the same terminal.
std::int16_t format_part_row(char* text, std::int16_t index1, std::int16_t row, bool speed) {
    if (!options_have(OPT_TAP)) return 1;
    if (HandlerMode == MODE_READ_UNIT) {
        TapTerminal* t = terminal(index1);
        long long n = 0;
        Scan s(text);
        // Only the three parities and five speeds exist; anything else would later index
        // past the tables.
        if (!t || !s.integer(n) || n < 0 || n > (speed ? 4 : 2)) return 0;
        t->format = static_cast<std::int16_t>(speed ? t->format + 3 * n : n);
        return 1;
    }
    if (HandlerMode == MODE_WRITE_UNIT) return send_format_part(text, index1, row, speed);
    return 1;
}

} // namespace

std::int16_t h_tap_parity(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                          std::FILE*) {
    return format_part_row(text, index1, row, false);
}

std::int16_t h_tap_baud(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                        std::FILE*) {
    return format_part_row(text, index1, row, true);
}

std::int16_t h_tap_format(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                          std::FILE* out) {
    if (!options_have(OPT_TAP) || !new_layout()) return 1;
    static const char* const speeds[] = {"300 ", "1200 ", "2400 ", "4800 ", "9600 "};
    static const char* const parities[] = {"n/8/1\n", "o/7/1\n", "e/7/1\n"};
    switch (HandlerMode) {
    case MODE_WRITE_FILE: {
        TapTerminal* t = terminal(index1);
        if (!t) return 0;
        if (!out) return 0;
        int s = t->format / 3, p = t->format % 3;
        // A format outside the tables cannot come from a load; never index past them.
        if (s < 0 || s > 4) s = 0;
        if (p < 0) p = 0;
        print_label(out, row, index1);
        std::fputs(speeds[s], out);
        std::fputs(parities[p], out);
        return 1;
    }
    case MODE_READ_FILE: {
        double number = 0.0;
        long long baud = 0;
        char parity[6];
        Scan s(text);
        if (!s.real(number) || !s.integer(baud) || !s.word(parity, 5, 5)) return 0;
        if (!(number >= 1.0 && number < TAP_COUNT + 1.0)) return 0;
        int si = baud == 1200 ? 1 : baud == 2400 ? 2 : baud == 4800 ? 3 : baud == 9600 ? 4 : 0;
        int pi = (parity[0] == 'e' || parity[0] == 'E') ? 2
               : (parity[0] == 'o' || parity[0] == 'O') ? 1 : 0;
        config.tap[static_cast<int>(number) - 1].format = static_cast<std::int16_t>(si * 3 + pi);
        return 1;
    }
    }
    return 1;
}

} // namespace kova
