/*
 * Reads and sets voice message lengths, controls recording and playback, and reads and sets the
 * unit's clock, by exchanging short numeric lines with the unit over the shared link. Each
 * exchange is a write followed by a read; a time-out is reported through status_text, which
 * reply_failed tests, and read_number turns it into NO_NUMBER. Length and clock operations first
 * go through ensure_link, which probes the open port and connects afresh if the unit stays silent.
 * The record, play and stop commands do not, so they need a link that is already up.
 * voice_sign_off ends the connection.
 */
#include "link/voice_clock.h"

#include <cstdio>
#include <cstring>

#include "config/handler_mode.h"
#include "link/unit_link.h"
#include "services/ui_services.h"

namespace kova {

namespace {

constexpr int ATTEMPTS = 3;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void set_status(const char* text) {
    set_status_text(text);
    ui().redraw_status_field(2);
}

// read_reply reports a time-out only in status_text, so this must be asked before anything else
// sets the status.
bool reply_failed() { return std::strcmp(status_text, "FAIL") == 0; }

// Sends text (with "?" when query) framed or bare, after a discard when asked.
void send(const char* text, bool discard, bool framed) {
    // Drops input left from an earlier exchange, so that a late reply is not taken for the answer
    // to this line.
    if (discard) flush_link_port();
    write_line(text, nullptr, framed);
}

// Any reply line counts as success, even one without digits, which read_number returns as 0. Only
// silence leads to another try.
int command_with_retries(const char* text) {
    for (int a = 0; a < ATTEMPTS; ++a) {
        send(text, true, true);
        if (read_number() != NO_NUMBER) return 1;
    }
    return 0;
}

int link_or_error() {
    if (ensure_link()) return 1;
    // A cancel is the user's own choice and gets no error dialog.
    if (!link_cancelled) ui().general_error_dialog(HandlerMode);
    return 0;
}

} // namespace

// Leading blanks do not count towards width, but a sign does. On failure neither *p nor *value
// changes.
int scan_width_int(const char** p, int width, int* value) {
    const char* s = *p;
    while (is_blank(*s)) ++s;
    int used = 0;
    bool negative = false;
    if (used < width && (*s == '+' || *s == '-')) {
        negative = *s == '-';
        ++s;
        ++used;
    }
    long v = 0;
    int digits = 0;
    while (used < width && *s >= '0' && *s <= '9') {
        // Stops adding digits once v has nine of them: 99999999 can still grow to 999999999, which
        // fits an int. Further digits within width are consumed but ignored.
        if (v < 100000000L) v = v * 10 + (*s - '0');
        ++s;
        ++used;
        ++digits;
    }
    if (digits == 0) return 0;
    *value = static_cast<int>(negative ? -v : v);
    *p = s;
    return 1;
}

// The unit answers the clock queries as consecutive two-character fields, each blank- or
// zero-padded (" 3 796" and "030796" are both 7 March 96). A scanf-style "%2d" would skip the
// blank of a field and then eat the next field's first digit, so the fields are read by
// column. 1 when every one of the count fields holds a number.
int parse_clock_fields(const char* reply, int count, int* values) {
    const std::size_t length = std::strlen(reply);
    for (int f = 0; f < count; ++f) {
        const std::size_t at = static_cast<std::size_t>(f) * 2;
        if (at >= length) return 0;
        // For " 3 796" the columns are " 3", " 7" and "96", giving 3, 7, 96. A reply of odd length
        // leaves a last column of one character.
        char column[3] = {reply[at], at + 1 < length ? reply[at + 1] : '\0', '\0'};
        int k = 0;
        while (column[k] == ' ') ++k;
        int v = 0, digits = 0;
        for (; column[k] >= '0' && column[k] <= '9'; ++k, ++digits) v = v * 10 + (column[k] - '0');
        while (column[k] == ' ') ++k;
        if (digits == 0 || column[k] != '\0') return 0;
        values[f] = v;
    }
    return 1;
}

int read_number() {
    char reply[REPLY_SIZE];
    read_reply(reply);
    if (reply_failed()) return NO_NUMBER;
    // Comes after the failure test, because it overwrites the "FAIL" that the test looks for.
    set_status("CONNECTED");
    const char* p = reply;
    int v = 0;
    if (!scan_width_int(&p, 9, &v)) return 0;   // no digits reads as 0
    return v;
}

int read_voice_table(short* lengths, short* available) {
    ui().busy_open();
    if (link_connect() != 1) {
        if (link_cancelled) {
            set_status_text("IDLE");
        } else {
            set_status_text("FAIL");
            ui().general_error_dialog(HandlerMode);
        }
        ui().busy_close();
        close_link_port();
        release_link_device();
        return 0;
    }
    // link_connect leaves the port closed after finding the unit, so it is opened again at the
    // speed found.
    open_link_port(connect_speed);
    flush_link_port();
    // Messages count from 1, so lengths needs VOICE_MESSAGES + 1 elements and element 0 is left
    // alone. Message 7 is queried as "21007?". If a query fails, the lengths already read stay
    // stored.
    for (int n = 1; n <= VOICE_MESSAGES; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "210%02d?", n);
        send(text, false, false);
        int v = read_number();
        if (v == NO_NUMBER) {
            ui().busy_close();
            set_status("FAIL");
            release_link_device();   // the caller closes the port, and the lock goes with it
            return 0;
        }
        lengths[n] = static_cast<short>(v);
        ui().busy_advance(static_cast<unsigned>(n));
    }
    int free_seconds = query_voice_available();
    if (free_seconds == NO_NUMBER) {
        set_status_text("FAIL");
        ui().busy_close();
        release_link_device();
        ui().general_error_dialog(HandlerMode);
        return 0;
    }
    *available = static_cast<short>(free_seconds);
    set_status_text("CONNECTED");
    ui().busy_close();
    return 1;
}

int query_voice_available() {
    send("215?", true, true);
    return read_number();
}

int record_message(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "211%02d", n);
    return command_with_retries(text);
}

int play_message(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "212%02d", n);
    return command_with_retries(text);
}

int stop_message() { return command_with_retries("216"); }

// The first probe runs without a status change; "RECONNECTING" appears from the second. After
// three silent probes the port is closed.
int check_link() {
    for (int a = 0; a < ATTEMPTS; ++a) {
        if (a > 0) set_status("RECONNECTING");
        send("000", true, true);
        if (read_number() != NO_NUMBER) return 1;
    }
    close_link_port();
    return 0;
}

int reconnect_unit() {
    ui().busy_open();
    set_status("RECONNECTING");
    if (link_connect() == 1 && open_link_port(connect_speed)) {
        flush_link_port();
        ui().busy_close();
        return 1;
    }
    if (!link_cancelled) set_status("FAIL");
    ui().busy_close();
    close_link_port();
    release_link_device();
    return 0;
}

// Reconnects only when the probe fails, so a working link costs one exchange.
int ensure_link() { return check_link() || reconnect_unit(); }

int set_message_length(int n, int length) {
    if (!ensure_link()) return LENGTH_FAILED;
    char text[24];
    std::snprintf(text, sizeof text, "210%02d%03d", n, length);
    if (!command_with_retries(text)) {
        ui().general_error_dialog(HandlerMode);
        return LENGTH_FAILED;
    }
    // The acknowledgement alone is not enough: the length is read back and must equal the one
    // sent. For message 5 and length 30, "21005030" is followed by "21005?".
    std::snprintf(text, sizeof text, "210%02d?", n);
    send(text, true, true);
    char reply[REPLY_SIZE];
    read_reply(reply);
    const char* p = reply;
    int v = 0;
    // A read-back that never came is a failed set, whatever length was asked for.
    if (reply_failed() || !scan_width_int(&p, 9, &v) || v != length) {
        ui().general_error_dialog(HandlerMode);
        return LENGTH_FAILED;
    }
    return length;
}

int read_unit_clock(std::tm* t) {
    if (!link_or_error()) return 0;
    char reply[REPLY_SIZE];
    send("100?", false, false);
    read_reply(reply);
    if (reply_failed()) return 0;
    set_status("CONNECTED");
    int date[3] = {};
    if (!parse_clock_fields(reply, 3, date)) return 0;
    reply[0] = '\0';
    send("101?", false, false);
    read_reply(reply);
    if (reply_failed()) return 0;
    set_status("CONNECTED");
    int time[2] = {};
    if (!parse_clock_fields(reply, 2, time)) return 0;
    // Reached only when both replies parsed, so a failure leaves *t untouched. The unit counts
    // months from 1 and tm_mon from 0.
    t->tm_mon = date[0] - 1;
    t->tm_mday = date[1];
    t->tm_year = date[2];
    t->tm_hour = time[0];
    t->tm_min = time[1];
    return 1;
}

int set_unit_clock(const std::tm* t) {
    if (!link_or_error()) return 0;
    char text[24];
    // Reduces years since 1900 to two digits: 103 becomes 3, sent as "03". A negative remainder is
    // lifted into range, so -1 becomes 99.
    int year = t->tm_year % 100;
    if (year < 0) year += 100;
    std::snprintf(text, sizeof text, "100%02d%02d%02d", (t->tm_mon + 1) % 100, t->tm_mday % 100, year);
    int ok = 0;
    for (int a = 0; a < ATTEMPTS && !ok; ++a) {
        send(text, true, true);
        char reply[REPLY_SIZE];
        read_reply(reply);
        ok = !reply_failed();
    }
    // The time is sent only after the date was answered. If the time then fails, the result is 0
    // although the date has already gone out.
    if (!ok) return 0;
    std::snprintf(text, sizeof text, "101%02d%02d", t->tm_hour % 100, t->tm_min % 100);
    ok = 0;
    for (int a = 0; a < ATTEMPTS && !ok; ++a) {
        send(text, true, true);
        char reply[REPLY_SIZE];
        read_reply(reply);
        ok = !reply_failed();
    }
    return ok;
}

void voice_sign_off() {
    send("001", false, false);
    // Waits for the answer before closing, but ignores it: the port and device are released even
    // if the unit is silent.
    read_number();
    close_link_port();
    release_link_device();   // the connection ends: other programs may have the port
    set_status("DISCONNECTED");
}

} // namespace kova
