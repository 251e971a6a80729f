// System values with forms of their own: type and version words, the RS232 speed,
// holidays, users, and the end of the table.
#include <cstring>

#include "config/handler_mode.h"
#include "config/param_handlers.h"
#include "config/unit_channel.h"
#include "config/value_format.h"
#include "services/ui_services.h"

namespace kova {

namespace {

// Row 0 and row 2: one word read from the value, at most width characters of it, cut to 9.
std::int16_t read_word_field(const char* text, char* field, int width) {
    // Nine characters and a terminator, the same 9 that copy_text gets as its limit.
    char word[10];
    Scan s(text);
    // A value without a word fails before field is touched, so the earlier text stays in the
    // configuration.
    if (!s.word(word, 9, width)) return 0;
    copy_text(field, word, 9);
    return 1;
}

} // namespace

// HandlerMode, not an argument, selects the direction, so it must be set before the call. A write
// to the unit falls through to the final return and succeeds with nothing sent.
std::int16_t h_system_type(char* text, std::int16_t, std::int16_t, std::int16_t row,
                           std::FILE* out) {
    const RowBinding& b = row_binding(row);
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        // The heading has to come first because it opens the block that this line begins; the row
        // has no marker flag, so each file write puts it out.
        write_heading(b, text, out);
        return write_value_line(out, row, config.system.system_type);
    case MODE_READ_FILE:
    case MODE_READ_UNIT:
        return read_word_field(text, config.system.system_type, 19);
    }
    return 1;
}

std::int16_t h_version(char* text, std::int16_t, std::int16_t, std::int16_t row, std::FILE* out) {
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        return write_value_line(out, row, config.system.version_text);
    case MODE_READ_FILE:
    case MODE_READ_UNIT:
        // set_version_from_text takes no argument, so the text must be stored before it runs. A
        // failed read returns early and skips it.
        if (!read_word_field(text, config.system.version_text, 0)) return 0;
        set_version_from_text();
        return 1;
    }
    return 1;
}

// RS232 speed: bits per second in files, the table index on the unit; firmware 3.0 on.
std::int16_t h_rs232_speed(char* text, std::int16_t, std::int16_t, std::int16_t row,
                           std::FILE* out) {
    // Older firmware counts as success in all modes: nothing is read, written or sent.
    if (system_version < 3.0) return 1;
    // A reference, so the assignments below change the configuration itself, the one in the unit
    // write included.
    std::int16_t& index = config.system.rs232_baud;
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        // The index is checked here because it subscripts the speed table two lines down.
        if (!out || index < 0 || index >= RS232_SPEED_COUNT) return 0;
        print_label(out, row, 0);
        return write_ok(std::fprintf(out, "%u\n", static_cast<unsigned>(RS232_SPEED_TABLE[index])));
    case MODE_READ_FILE: {
        unsigned speed = 0;
        Scan s(text);
        if (!s.unsigned16(speed)) return 0;
        // A speed that the table lacks leaves index as it was and still returns 1, unlike the unit
        // read, which refuses an index out of range.
        for (int i = 0; i < RS232_SPEED_COUNT; ++i)
            if (RS232_SPEED_TABLE[i] == speed) index = static_cast<std::int16_t>(i);
        return 1;
    }
    case MODE_READ_UNIT: {
        long long n = 0;
        Scan s(text);
        // An index the speed table does not have is a bad reply, not a value to keep.
        if (!s.integer(n) || n < 0 || n >= RS232_SPEED_COUNT) return 0;
        index = static_cast<std::int16_t>(n);
        return 1;
    }
    case MODE_WRITE_UNIT:
        // A configuration from firmware before 3.0 has no speed of its own yet.
        if (previous_version < 3.0) index = RS232_SPEED_COUNT - 1;
        // Row code 110 with index 4 is sent as "1104".
        return static_cast<std::int16_t>(send_built(text, "%03d%d", row_code_number(row), index));
    }
    return 1;
}

std::int16_t h_holiday(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                       std::FILE* out) {
    // Without the calendar option each mode returns success and touches nothing.
    if (!options_have(OPT_CALENDAR)) return 1;
    if (HandlerMode == MODE_READ_FILE) {
        // The holiday number of the label part picks the entry, not the reader's index.
        double number = 0.0;
        long long m = 0, d = 0, y = 0;
        Scan s(text);
        if (!s.real(number)) return 0;
        s.blanks();
        if (!s.integer(m, 2) || !s.literal('/') || !s.integer(d, 2) || !s.literal('/') ||
            !s.integer(y, 2))
            return 0;
        // The range is tested before the cast, and in a form that a NaN fails too. The cast then
        // drops the fraction, so 2.5 means holiday 2, entry 1 of the array.
        if (!(number >= 1.0 && number < HOLIDAY_COUNT + 1.0)) return 0;
        Holiday& h = config.holidays[static_cast<int>(number) - 1];
        // Months are stored from 0, so December (12) becomes 11. Month 0 of an empty date stays 0
        // instead of turning into -1.
        h.tm_mon = static_cast<std::int16_t>(m == 0 ? 0 : m - 1);
        h.tm_mday = static_cast<std::int16_t>(d);
        h.tm_year = static_cast<std::int16_t>(y);
        return 1;
    }
    if (index1 < 1 || index1 > HOLIDAY_COUNT) return 0;
    Holiday& h = config.holidays[index1 - 1];
    // January and an empty date both have tm_mon 0; the day tells them apart. Day 0 gives month 0,
    // so an empty date goes out as zeros, while day 15 with tm_mon 0 gives month 1.
    const int month = h.tm_mday == 0 ? 0 : h.tm_mon + 1;
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        if (has_marker(text))
            std::fputs("\n\n** HOLIDAYS **                                    MM/DD/YY\n\n", out);
        print_label(out, row, index1);
        return write_ok(std::fprintf(out, "%02d/%02d/%02d\n", month, h.tm_mday, h.tm_year));
    case MODE_READ_UNIT: {
        long long m = 0, d = 0, y = 0;
        Scan s(text);
        // The reply has no separators; the width of 2 splits it, so "122524" gives month 12, day
        // 25, year 24.
        if (!s.integer(m, 2) || !s.integer(d, 2) || !s.integer(y, 2)) return 0;
        // Another row's value read as digits is no date: month and day out of range.
        if (m < 0 || m > 12 || d < 0 || d > 31 || y < 0 || (m > 0 && d == 0)) return 0;
        // Month 0 is an empty date, stored as in a file read.
        h.tm_mon = static_cast<std::int16_t>(m == 0 ? 0 : m - 1);
        h.tm_mday = static_cast<std::int16_t>(d);
        h.tm_year = static_cast<std::int16_t>(y);
        return 1;
    }
    case MODE_WRITE_UNIT:
        // Holiday 3 on 12/25/24 is sent as "10403122524": code, entry number, month, day, year.
        return static_cast<std::int16_t>(send_built(text, "%03d%02d%02d%02d%02d",
                                                    row_code_number(row), index1, month,
                                                    h.tm_mday, h.tm_year));
    }
    return 1;
}

// Row 12: the user's name, unit only (code 118).
std::int16_t h_user_name(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                         std::FILE*) {
    // In files the name travels with the password and level in h_user, so the file modes have
    // nothing to do here.
    if (HandlerMode != MODE_READ_UNIT && HandlerMode != MODE_WRITE_UNIT) return 1;
    if (index1 < 1 || index1 > USER_COUNT) return 0;
    UserEntry& u = config.users[index1 - 1];
    if (HandlerMode == MODE_READ_UNIT) {
        if (!unit_reply_fits(text, 10)) return 0;
        copy_text(u.name, trim_text(text, 10), 10);
        return 1;
    }
    const int code = row_code_number(row);
    // A name is sent just for a user with a password and a printable first character. Otherwise
    // code and number go alone, "11805" for user 5.
    if (u.name[0] >= ' ' && u.name[0] <= '~' && u.password[0] != '\0')
        return static_cast<std::int16_t>(send_built(text, "%03d%02d%s", code, index1, u.name));
    return static_cast<std::int16_t>(send_built(text, "%03d%02d", code, index1));
}

namespace {

// "%2d. %10s %8s %8d" and "%2d. %8s %8d": how many values were read.
int scan_user_line(const char* text, long long& number, char* name, char* password,
                   long long& level, bool with_name) {
    Scan s(text);
    // The count returned tells how far the line matched: 0 without a number, 4 for a full line
    // with a name, 3 for a full line without one.
    if (!s.integer(number, 2)) return 0;
    if (!s.literal('.')) return 1;
    int n = 1;
    if (with_name) {
        if (!s.word(name, 10, 10)) return n;
        ++n;
    }
    if (!s.word(password, 8, 8)) return n;
    ++n;
    if (!s.integer(level, 8)) return n;
    return n + 1;
}

} // namespace

// Row 13: password and access level on the unit (code 105); all three fields in files.
std::int16_t h_user(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                    std::FILE* out) {
    if (HandlerMode == MODE_READ_FILE) {
        long long number = 0, level = 0;
        char name[11] = "", password[9] = "";
        int got = scan_user_line(text, number, name, password, level, true);
        // A line without a name, "5. 1234 3", gives 3 on the first pass, with "1234" taken as the
        // name. The second pass then reads password "1234" and level 3.
        const bool named = got == 4;
        if (!named) {
            got = scan_user_line(text, number, name, password, level, false);
            if (got == 0) return 0;
            // An incomplete line, such as a number alone, empties the user's password and level;
            // this also discards what the first pass left in them.
            if (got < 3) {
                password[0] = '\0';
                level = 0;
            }
        }
        if (number < 1 || number > USER_COUNT) return 0;
        UserEntry& u = config.users[number - 1];
        if (named) {
            // Blanks end a word in the file, so names are written with underscores and turned back
            // here. A line without a name keeps the stored one.
            for (char* c = name; *c; ++c)
                if (*c == '_') *c = ' ';
            copy_text(u.name, name, 10);
        }
        copy_text(u.password, password, 4);
        u.access_level = clamp16(level);
        return 1;
    }
    if (index1 < 1 || index1 > USER_COUNT) return 0;
    UserEntry& u = config.users[index1 - 1];
    const int code = row_code_number(row);
    switch (HandlerMode) {
    case MODE_WRITE_FILE: {
        if (!out) return 0;
        if (has_marker(text))
            std::fputs("\n\n** USERS **                                       ***NAME***    "
                       "*PASSWORD*  *ACCESS LEVEL*\n\n",
                       out);
        print_label(out, row, index1);
        // A user without a password gets the label and an empty value, whatever name is stored.
        if (u.password[0] == '\0') return write_ok(std::fprintf(out, "\n"));
        // The underscores go into a copy, so the configuration keeps its blanks.
        char name[11];
        copy_text(name, u.name, 10);
        for (char* c = name; *c; ++c)
            if (*c == ' ') *c = '_';
        return write_ok(std::fprintf(out, "%10s   %8s   %8d\n", name, u.password, u.access_level));
    }
    case MODE_READ_UNIT:
        // The first digit is the level and the rest the password: "41234" is level 4, password
        // "1234". A reply that starts otherwise clears the user.
        if (text[0] >= '0' && text[0] <= '9') {
            if (!unit_reply_fits(text + 1, 4)) return 0;
            u.access_level = static_cast<std::int16_t>(text[0] - '0');
            copy_text(u.password, trim_text(text + 1, 4), 4);
            // An empty password means no user, so the name that row 118, earlier in the table, may
            // have read is dropped too.
            if (u.password[0] == '\0') {
                u.name[0] = '\0';
                u.access_level = 0;
            }
        } else {
            u.name[0] = '\0';
            u.password[0] = '\0';
            u.access_level = 0;
        }
        return 1;
    case MODE_WRITE_UNIT:
        // User 5 with level 4 and password "1234" is sent as "1050541234"; without a password just
        // "10505" goes out.
        if (u.password[0] != '\0')
            return static_cast<std::int16_t>(
                send_built(text, "%03d%02d%d%s", code, index1, u.access_level, u.password));
        return static_cast<std::int16_t>(send_built(text, "%03d%02d", code, index1));
    }
    return 1;
}

// Returns 0, the failure value of the handler contract, in every mode, so a caller cannot take
// this row for a value that was handled.
std::int16_t h_end_list(char*, std::int16_t, std::int16_t, std::int16_t, std::FILE*) {
    set_status_text("END CMD LIST");
    return 0;
}

} // namespace kova
