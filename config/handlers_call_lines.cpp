// The settings-file lines of a call (files only) and the voice message names.
#include <cmath>
#include <cstring>

#include "config/handler_mode.h"
#include "config/param_handlers.h"
#include "config/unit_channel.h"
#include "config/value_format.h"

namespace kova {

namespace {

constexpr unsigned type_bit(int t) { return 1u << t; }
constexpr unsigned TYPES_VOICE = 0x7Eu;  // types 1..6
constexpr unsigned TYPES_DIALED = type_bit(CALL_PHONE) | type_bit(CALL_OVERDIAL);

enum class Step { Fail, Skip, Go };

// Decides what a call line does with call index2 of list index1 in the current mode:
// only lines of the call's own type are written or read.
Step call_line(std::int16_t index1, std::int16_t index2, unsigned types, CallEntry*& call) {
    if (HandlerMode != MODE_READ_FILE && HandlerMode != MODE_WRITE_FILE) return Step::Skip;
    if (index1 < 1 || index1 > CALL_LIST_COUNT || index2 < 1 || index2 > CALLS_PER_LIST)
        return Step::Fail;
    call = &config.calls[index1 - 1][index2 - 1];
    const int type = config.call_lists[index1 - 1].call_type[index2 - 1];
    const bool applies = type >= 0 && type < 16 && (types & type_bit(type));
    if (applies) return Step::Go;
    return HandlerMode == MODE_READ_FILE ? Step::Fail : Step::Skip;
}

// Runs line(call) when the line applies to the call, else gives the skip or fail result.
template <class Line>
std::int16_t on_call(std::int16_t index1, std::int16_t index2, unsigned types, Line line) {
    CallEntry* c = nullptr;
    switch (call_line(index1, index2, types, c)) {
    case Step::Fail: return 0;
    case Step::Skip: return 1;
    case Step::Go: break;
    }
    return line(*c);
}

// A number line: written as "%d", read with "%d".
std::int16_t number_line(char* text, std::int16_t row, std::FILE* out, std::int16_t& f) {
    if (HandlerMode == MODE_WRITE_FILE) return write_number_line(out, row, f);
    long long n = 0;
    Scan s(text);
    if (!s.integer(n)) return 0;
    f = clamp16(n);
    return 1;
}

std::int16_t short_line(char* text, std::int16_t index1, std::int16_t index2, std::int16_t row,
                        std::FILE* out, unsigned types, std::int16_t* (*field)(CallEntry&),
                        bool written = true) {
    return on_call(index1, index2, types, [&](CallEntry& c) -> std::int16_t {
        if (HandlerMode == MODE_WRITE_FILE && !written) return 1;
        return number_line(text, row, out, *field(c));
    });
}

std::int16_t* siren_of(CallEntry& c) { return &c.v.voice.siren; }
std::int16_t* plays_of(CallEntry& c) { return &c.v.voice.voice_plays; }
std::int16_t* function_of(CallEntry& c) { return &c.v.pocsag.function_code; }

} // namespace

std::int16_t h_call_name_file(char* text, std::int16_t index1, std::int16_t index2,
                              std::int16_t row, std::FILE* out) {
    if (HandlerMode != MODE_READ_FILE && HandlerMode != MODE_WRITE_FILE) return 1;
    if (index1 < 1 || index1 > CALL_LIST_COUNT) return 0;
    if (HandlerMode == MODE_READ_FILE) {
        long long n = 0;
        Scan s(text);
        if (!s.integer(n) || n < 1 || n > CALLS_PER_LIST) return 0;
        CallEntry& c = config.calls[index1 - 1][n - 1];
        copy_text(c.name, trim_text(text_from(text, 5), 16), 16);
        return 1;
    }
    if (index2 < 1 || index2 > CALLS_PER_LIST || !out) return 0;
    if (has_marker(text))
        std::fputs("\n\n** CALL TYPES **\n"
                   "** 0 = NONE\n"
                   "** 1 = PHONE      5 = RADIO DTMF\n"
                   "** 2 = RADIO      6 = TWO TONE\n"
                   "** 3 = SPEAKER    7 = POCSAG\n"
                   "** 4 = OVERDIAL   8 = TAP PAGING\n",
                   out);
    std::fputs("\n", out);
    return write_value_line(out, row, config.calls[index1 - 1][index2 - 1].name, index2);
}

std::int16_t h_call_type(char* text, std::int16_t index1, std::int16_t index2, std::int16_t row,
                         std::FILE* out) {
    if (HandlerMode != MODE_READ_FILE && HandlerMode != MODE_WRITE_FILE) return 1;
    if (index1 < 1 || index1 > CALL_LIST_COUNT || index2 < 1 || index2 > CALLS_PER_LIST) return 0;
    return number_line(text, row, out, config.call_lists[index1 - 1].call_type[index2 - 1]);
}

// Rows 139 and 140 share the field; only "VOICE PLAYS" is written.
std::int16_t h_voice_plays(char* text, std::int16_t index1, std::int16_t index2,
                           std::int16_t row, std::FILE* out) {
    const bool written = row_binding(row).flags & BIND_FILE_LINE;
    return short_line(text, index1, index2, row, out, TYPES_VOICE, plays_of, written);
}

std::int16_t h_siren(char* text, std::int16_t index1, std::int16_t index2, std::int16_t row,
                     std::FILE* out) {
    return short_line(text, index1, index2, row, out, TYPES_VOICE, siren_of);
}

std::int16_t h_function_code(char* text, std::int16_t index1, std::int16_t index2,
                             std::int16_t row, std::FILE* out) {
    return short_line(text, index1, index2, row, out, type_bit(CALL_POCSAG), function_of);
}

std::int16_t h_phone_number(char* text, std::int16_t index1, std::int16_t index2,
                            std::int16_t row, std::FILE* out) {
    return on_call(index1, index2, TYPES_DIALED, [&](CallEntry& c) -> std::int16_t {
        char* number = c.v.voice.phone_number;
        if (HandlerMode == MODE_WRITE_FILE) return write_value_line(out, row, number);
        copy_text(number, trim_text(text, 30), 30);
        return 1;
    });
}

std::int16_t h_two_tone(char* text, std::int16_t index1, std::int16_t index2, std::int16_t row,
                        std::FILE* out) {
    return on_call(index1, index2, type_bit(CALL_TWO_TONE), [&](CallEntry& c) -> std::int16_t {
        auto& tones = c.v.two_tone;
        if (HandlerMode == MODE_WRITE_FILE) {
            char a[64], b[64], v[132];
            std::snprintf(v, sizeof v, "%s %s", format_fixed(a, tones.tone_a / 10.0, 1),
                          format_fixed(b, tones.tone_b / 10.0, 1));
            return write_value_line(out, row, v);
        }
        double a = 0.0, b = 0.0;
        Scan s(text);
        if (!s.real(a) || !s.real(b)) return 0;
        // Hertz to tenths, rounded to the nearest (halves away from zero, so that a negative
        // value reads back as written), through the float the value was read into.
        auto tenths = [](double hz) {
            double t = std::round(static_cast<double>(clamp_float(hz)) * 10.0);
            return clamp32(static_cast<long long>(std::fmax(std::fmin(t, 4e18), -4e18)));
        };
        tones.tone_a = tenths(a);
        tones.tone_b = tenths(b);
        return 1;
    });
}

std::int16_t h_capcode(char* text, std::int16_t index1, std::int16_t index2, std::int16_t row,
                       std::FILE* out) {
    return on_call(index1, index2, type_bit(CALL_POCSAG), [&](CallEntry& c) -> std::int16_t {
        char cap[16];
        if (HandlerMode == MODE_WRITE_FILE) {
            std::snprintf(cap, sizeof cap, "%7s", c.v.pocsag.capcode);
            return write_value_line(out, row, cap);
        }
        Scan s(text);
        if (!s.word(cap, 7, 7)) {
            // An empty capcode is written as seven blanks; it must read back, not fail the file.
            if (*s.p != '\0') return 0;
            cap[0] = '\0';
        }
        copy_text(c.v.pocsag.capcode, cap, 7);
        return 1;
    });
}

// From firmware 2.0 on the label part carries the call's TAP service as its index. The
// index is written even for a service outside 1..3 (only a unit reply can give one), so the
// pager id never moves into the index position on the way back.
std::int16_t h_tap_pager_id(char* text, std::int16_t index1, std::int16_t index2,
                            std::int16_t row, std::FILE* out) {
    return on_call(index1, index2, type_bit(CALL_TAP), [&](CallEntry& c) -> std::int16_t {
        auto& tap = c.v.tap;
        if (HandlerMode == MODE_WRITE_FILE) {
            if (!out) return 0;
            if (system_version >= 2.0) {
                const int service =
                    tap.tap_service >= 0 && tap.tap_service <= 9 ? tap.tap_service : 0;
                print_label_indexed(out, row, service);
            } else {
                print_label(out, row, 0);
            }
            return write_value(out, tap.tap_pager_id);
        }
        if (system_version >= 2.0) {
            double service = 0.0;
            Scan s(text);
            // One digit is all the unit's record can carry.
            if (!s.real(service) || !(service >= 0.0 && service < 10.0)) return 0;
            tap.tap_service = static_cast<std::int16_t>(service);
            copy_text(tap.tap_pager_id, trim_text(text_from(text, 5), 15), 15);
            return 1;
        }
        copy_text(tap.tap_pager_id, trim_text(text, 15), 15);
        return 1;
    });
}

std::int16_t h_voice_message(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                             std::FILE* out) {
    // Message 0 is the default message; it has no row and never travels.
    const bool valid = index1 >= 1 && index1 < VOICE_MESSAGE_COUNT;
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!valid || !out) return 0;
        if (has_marker(text)) std::fputs("\n\n** VOICE MESSAGES **\n\n", out);
        return write_value_line(out, row, config.voice_messages[index1].name, index1);
    case MODE_READ_FILE: {
        long long n = 0;
        Scan s(text);
        if (!s.integer(n) || n < 1 || n >= VOICE_MESSAGE_COUNT) return 0;
        copy_text(config.voice_messages[n].name,
                  trim_text(text_from(text, 5), 16), 16);
        return 1;
    }
    case MODE_READ_UNIT:
        if (system_version < 3.0) return 1;
        if (!valid || !unit_reply_fits(text, 16)) return 0;
        copy_text(config.voice_messages[index1].name, trim_text(text, 16), 16);
        return 1;
    case MODE_WRITE_UNIT:
        if (system_version < 3.0) return 1;
        if (!valid) return 0;
        return static_cast<std::int16_t>(send_built(text, "%03d%02d%s", row_code_number(row),
                                                    index1, config.voice_messages[index1].name));
    }
    return 1;
}

} // namespace kova
