// Call lists, calls and voice message names. On the unit a call is one composite record
// (code 310) and its name (321); in settings files it is a small group of lines, each
// written only for the call types it applies to.
#include <cstring>

#include "config/handler_mode.h"
#include "config/param_handlers.h"
#include "config/unit_channel.h"
#include "config/value_format.h"

namespace kova {

namespace {

// Turns a 1-based list number into its entry and answers null outside 1 to CALL_LIST_COUNT. The
// callers in this file test for null and return 0, so a bad row index never reaches the array.
CallList* list_at(int n) {
    return n >= 1 && n <= CALL_LIST_COUNT ? &config.call_lists[n - 1] : nullptr;
}

// Both numbers count from 1 and both are checked, so list 1, call 1 is config.calls[0][0]. Null
// means that either number is out of range.
CallEntry* call_at(int list, int call) {
    if (list < 1 || list > CALL_LIST_COUNT || call < 1 || call > CALLS_PER_LIST) return nullptr;
    return &config.calls[list - 1][call - 1];
}

// The type of a call is kept in its list, not in the CallEntry. There is no range check here, so
// call_at must have accepted the same pair of numbers first, as h_call_record does.
std::int16_t& type_of(int list, int call) { return config.call_lists[list - 1].call_type[call - 1]; }

// Name lines of indexed blocks: the number in the label part, the name from the sixth
// character of the value on.
bool read_indexed_name(char* text, int max_number, char* const* names, int cap) {
    // The name is stored only after the number has been read and lies within 1 to max_number; a
    // line that fails either test changes nothing. Number 3 fills names[2].
    long long n = 0;
    Scan s(text);
    if (!s.integer(n) || n < 1 || n > max_number) return false;
    copy_text(names[n - 1], trim_text(text_from(text, 5), cap), cap);
    return true;
}

} // namespace

std::int16_t h_call_list_name(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                              std::FILE* out) {
    switch (HandlerMode) {
    case MODE_WRITE_FILE: {
        CallList* l = list_at(index1);
        if (!l || !out) return 0;
        if (has_marker(text)) std::fputs("\n\n** CALL LISTS **", out);
        std::fputs("\n\n** ACKNOWLEDGE TYPES: 0 = NONE\n"
                   "**                    1 = ALL MUST ACKNOWLEDGE\n"
                   "**                    2 = FIRST ACKNOWLEDGE STOPS ALARM\n"
                   "**                    3 = FIRST ACKNOWLEDGE PAUSES ALARM\n\n",
                   out);
        return write_value_line(out, row, l->name, index1);
    }
    case MODE_READ_FILE: {
        char* names[CALL_LIST_COUNT];
        for (int i = 0; i < CALL_LIST_COUNT; ++i) names[i] = config.call_lists[i].name;
        return read_indexed_name(text, CALL_LIST_COUNT, names, 16) ? 1 : 0;
    }
    case MODE_READ_UNIT: {
        if (system_version < 3.0) return 1;
        CallList* l = list_at(index1);
        if (!l || !unit_reply_fits(text, 16)) return 0;
        copy_text(l->name, trim_text(text, 16), 16);
        return 1;
    }
    case MODE_WRITE_UNIT: {
        if (system_version < 3.0) return 1;
        CallList* l = list_at(index1);
        if (!l) return 0;
        return static_cast<std::int16_t>(
            send_built(text, "%03d%02d%s", row_code_number(row), index1, l->name));
    }
    }
    return 1;
}

// Keeps the enabled days as a bit mask, bit 0 for Sunday up to bit 6 for Saturday and bit 7 for
// holidays. Monday, Friday and holidays give 2 + 32 + 128 = 162, which is "Mo Fr Holiday" in a
// file and the digits "260" on the unit.
std::int16_t h_day_set(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                       std::FILE* out) {
    // Position in both tables is the bit number, so words and digits must stay in the same order.
    // On the unit Sunday is 1, Saturday 7 and the holiday 0.
    static const char* const words[8] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa", "Holiday"};
    static const char digits[9] = "12345670";
    if (!options_have(OPT_CALENDAR)) return 1;
    CallList* l = list_at(index1);
    if (!l) return 0;
    // A reference into the list: clearing or setting bits below changes the configuration at once.
    std::int16_t& days = l->enabled_days;
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        print_label(out, row, 0);
        for (int bit = 0; bit < 8; ++bit)
            if (days & (1 << bit)) std::fprintf(out, bit < 7 ? "%s " : "%s", words[bit]);
        std::fputs("\n", out);
        return 1;
    case MODE_READ_FILE: {
        // The mask is rebuilt from nothing, so a day absent from the line is switched off and an
        // empty line disables them all.
        days = 0;
        // Read as unsigned so that bytes above 127 count as word characters instead of comparing
        // as negative and passing for blanks.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
        while (*p) {
            while (*p && *p <= ' ') ++p;
            const unsigned char* start = p;
            while (*p > ' ') ++p;
            // After trailing blanks the length is 0, which matches no word. Length and letters
            // must both agree, so "Sun" or "su" is passed over without an error, and a repeated
            // day only sets its bit again.
            const std::size_t len = static_cast<std::size_t>(p - start);
            for (int bit = 0; bit < 8; ++bit)
                if (len == std::strlen(words[bit]) &&
                    std::memcmp(start, words[bit], len) == 0)
                    days = static_cast<std::int16_t>(days | (1 << bit));
        }
        return 1;
    }
    case MODE_READ_UNIT:
        days = 0;
        // Only a reply that starts with a character from 33 to 64, a span that includes the
        // digits, is searched for days. One that starts with a blank or a letter leaves the mask
        // at 0.
        if (text[0] >= 33 && text[0] <= 64) {
            for (const char* c = text; *c; ++c)
                for (int bit = 0; bit < 8; ++bit)
                    if (*c == digits[bit]) days = static_cast<std::int16_t>(days | (1 << bit));
        }
        return 1;
    case MODE_WRITE_UNIT: {
        // The command is built in place, so text must have room for 96 characters. The loop stops
        // at 95 to leave the last one for the terminator.
        int n = std::snprintf(text, 96, "%03d%02d", row_code_number(row), index1);
        for (int bit = 0; bit < 8 && n < 95; ++bit)
            if (days & (1 << bit)) text[n++] = digits[bit];
        text[n] = '\0';
        return static_cast<std::int16_t>(send_command(text));
    }
    }
    return 1;
}

// Row 135: the call's name on the unit, firmware 3.0 on.
std::int16_t h_call_name_unit(char* text, std::int16_t index1, std::int16_t index2,
                              std::int16_t row, std::FILE*) {
    if (HandlerMode != MODE_READ_UNIT && HandlerMode != MODE_WRITE_UNIT) return 1;
    if (system_version < 3.0) return 1;
    CallEntry* c = call_at(index1, index2);
    if (!c) return 0;
    if (HandlerMode == MODE_READ_UNIT) {
        if (!unit_reply_fits(text, 16)) return 0;
        copy_text(c->name, trim_text(text, 16), 16);
        return 1;
    }
    return static_cast<std::int16_t>(
        send_built(text, "%03d%02d%02d%s", row_code_number(row), index1, index2, c->name));
}

namespace {

// "%07s" of the host C library: right-justified in seven, blank-padded.
void put_capcode(char* dst, std::size_t size, const char* capcode) {
    std::snprintf(dst, size, "%7s", capcode);
}

// The POCSAG record laid out as sent: the type digit, seven capcode characters (blank
// padded) and the function digit. The capcode is those seven characters, blanks trimmed.
bool read_padded_capcode(const char* text, char* cap, long long& function_code) {
    // The first character must be the type digit itself, since every later position is counted
    // from it.
    if (text[0] != '0' + CALL_POCSAG) return false;
    // The terminator is below a blank, so a record that ends early is refused here before anything
    // beyond its end is looked at.
    for (int i = 1; i <= 7; ++i)
        if (text[i] < ' ' || text[i] > '~') return false;
    if (text[8] < '0' || text[8] > '9') return false;
    int first = 1, last = 7;
    while (first <= last && text[first] == ' ') ++first;
    while (last >= first && text[last] == ' ') --last;
    // At most seven characters and a terminator are written, which is what cap must hold. For "7
    // 123452" the capcode becomes "12345" and the function code 2; seven blanks would give an
    // empty capcode.
    int n = 0;
    for (int i = first; i <= last; ++i) cap[n++] = text[i];
    cap[n] = '\0';
    function_code = text[8] - '0';
    return true;
}

// Splits a run of digits without separators by the given widths and returns how many values were
// read. A result below count means a short or malformed record, and the callers then leave the
// detail fields alone.
int scan_digits(Scan& s, long long* values, const int* widths, int count) {
    for (int i = 0; i < count; ++i)
        if (!s.integer(values[i], widths[i])) return i;
    return count;
}

} // namespace

// Row 136: the composite call record (code 310), unit only.
std::int16_t h_call_record(char* text, std::int16_t index1, std::int16_t index2,
                           std::int16_t row, std::FILE*) {
    if (HandlerMode != MODE_READ_UNIT && HandlerMode != MODE_WRITE_UNIT) return 1;
    CallEntry* c = call_at(index1, index2);
    if (!c) return 0;
    // Taken only after call_at has accepted both numbers, because type_of indexes without a check.
    // Assigning to it changes the type stored in the list.
    std::int16_t& type = type_of(index1, index2);
    if (HandlerMode == MODE_WRITE_UNIT) {
        char head[16];
        std::snprintf(head, sizeof head, "%03d%02d%02d", row_code_number(row), index1, index2);
        const auto& v = c->v.voice;
        // The type digit opens each record and decides the layout of the rest. The digits written
        // out as 0, 6, 7 and 8 must equal the values of their constants, because the read below
        // turns that digit straight back into the type.
        switch (type) {
        case CALL_NONE:
            return static_cast<std::int16_t>(send_built(text, "%s0", head));
        case CALL_PHONE:
        case CALL_OVERDIAL:
            return static_cast<std::int16_t>(send_built(text, "%s%d%d%02d%s", head, type, v.siren,
                                                        v.voice_plays, v.phone_number));
        case CALL_RADIO:
        case CALL_SPEAKER:
        case CALL_RADIO_DTMF:
            return static_cast<std::int16_t>(
                send_built(text, "%s%d%d%02d", head, type, v.siren, v.voice_plays));
        case CALL_TWO_TONE:
            // Leading zeros keep every field at its fixed width. Siren 1, 3 plays and tones 600
            // and 1500 follow the head as "61030060001500", which the read splits by the widths 1,
            // 1, 2, 5 and 5.
            return static_cast<std::int16_t>(send_built(
                text, "%s6%d%02d%05ld%05ld", head, c->v.two_tone.siren, c->v.two_tone.voice_plays,
                static_cast<long>(c->v.two_tone.tone_a), static_cast<long>(c->v.two_tone.tone_b)));
        case CALL_POCSAG: {
            // The padding keeps the function digit at position 8 of the record even for a short
            // capcode.
            char cap[16];
            put_capcode(cap, sizeof cap, c->v.pocsag.capcode);
            return static_cast<std::int16_t>(
                send_built(text, "%s7%s%d", head, cap, c->v.pocsag.function_code));
        }
        // From firmware 2.0 on a service digit stands between the type and the pager id; before
        // that the id follows the type directly. The read makes the same distinction.
        case CALL_TAP:
            if (system_version >= 2.0)
                return static_cast<std::int16_t>(send_built(
                    text, "%s8%1d%s", head, c->v.tap.tap_service, c->v.tap.tap_pager_id));
            return static_cast<std::int16_t>(send_built(text, "%s8%s", head, c->v.tap.tap_pager_id));
        }
        return 0;  // a type the unit does not know
    }

    // Unit read.
    {
        long long t = 0;
        Scan s(text);
        if (s.integer(t, 1)) type = static_cast<std::int16_t>(t);
    }
    // A fresh scan starts again at the type digit, which is why each width table begins with 1 and
    // the stored values start at n[1].
    Scan s(text);
    long long n[5];
    switch (type) {
    case CALL_NONE:
        return 1;
    case CALL_PHONE:
    case CALL_OVERDIAL:
    case CALL_RADIO:
    case CALL_SPEAKER:
    case CALL_RADIO_DTMF: {
        static const int widths[] = {1, 1, 2};
        if (scan_digits(s, n, widths, 3) != 3) return 0;
        c->v.voice.siren = static_cast<std::int16_t>(n[1]);
        c->v.voice.voice_plays = static_cast<std::int16_t>(n[2]);
        // The number begins after type, siren and two digits of plays, thus at offset 4. Radio and
        // speaker calls have no number, and their phone_number field is left as it was.
        if (type == CALL_PHONE || type == CALL_OVERDIAL)
            copy_text(c->v.voice.phone_number,
                      trim_text(text_from(text, 4), 30), 30);
        return 1;
    }
    case CALL_TWO_TONE: {
        // Without the option the record is accepted but kept as no call, undoing the type assigned
        // above. Returning 1 lets the load go on.
        if (!options_have(OPT_TWO_TONE_POCSAG)) {
            type = CALL_NONE;
            return 1;
        }
        static const int widths[] = {1, 1, 2, 5, 5};
        if (scan_digits(s, n, widths, 5) != 5) return 0;
        c->v.two_tone.siren = static_cast<std::int16_t>(n[1]);
        c->v.two_tone.voice_plays = static_cast<std::int16_t>(n[2]);
        c->v.two_tone.tone_a = static_cast<std::int32_t>(n[3]);
        c->v.two_tone.tone_b = static_cast<std::int32_t>(n[4]);
        return 1;
    }
    case CALL_POCSAG: {
        if (!options_have(OPT_TWO_TONE_POCSAG)) {
            type = CALL_NONE;
            return 1;
        }
        char cap[8];
        long long f = 0;
        // Succeeds when the capcode fills all seven places, as in "712345672", which gives capcode
        // 1234567 and function code 2.
        if (s.integer(n[0], 1) && s.word(cap, 7, 7) && s.integer(f, 1)) {
            copy_text(c->v.pocsag.capcode, cap, 7);
            c->v.pocsag.function_code = static_cast<std::int16_t>(f);
            return 1;
        }
        // A capcode shorter than seven characters travels blank-padded; the word read
        // above then swallows the function digit. Take the fixed record by position.
        if (!read_padded_capcode(text, cap, f)) return 0;
        copy_text(c->v.pocsag.capcode, cap, 7);
        c->v.pocsag.function_code = static_cast<std::int16_t>(f);
        return 1;
    }
    case CALL_TAP: {
        if (!options_have(OPT_TAP)) {
            type = CALL_NONE;
            return 1;
        }
        if (system_version >= 2.0) {
            static const int widths[] = {1, 1};
            if (scan_digits(s, n, widths, 2) != 2) return 0;
            c->v.tap.tap_service = static_cast<std::int16_t>(n[1]);
            // The pager id starts at offset 2, behind type and service digit; in the older layout
            // it starts at offset 1.
            copy_text(c->v.tap.tap_pager_id, trim_text(text_from(text, 2), 15), 15);
        } else {
            if (!s.integer(n[0], 1)) return 0;
            copy_text(c->v.tap.tap_pager_id, trim_text(text_from(text, 1), 15), 15);
        }
        return 1;
    }
    }
    // Reached only when the type is none of the cases above.
    return 0;
}

} // namespace kova
