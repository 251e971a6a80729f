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

// Sends text (with "?" when query) framed or bare, after a discard when asked.
void send(const char* text, bool discard, bool framed) {
    // Drops input left from an earlier exchange, so that a late reply is not taken for the answer
    // to this line.
    if (discard) flush_link_port();
    write_line(text, nullptr, framed);
}

LinkResult command_with_retries(const char* text) {
    LinkResult r;
    for (int a = 0; a < ATTEMPTS; ++a) {
        send(text, true, true);
        int v = 0;
        r = read_number(v);
        if (r.ok()) break;
    }
    return r;
}

LinkResult link_or_error() {
    const LinkResult r = ensure_link();
    if (!r.ok() && !r.cancelled()) ui().general_error_dialog(HandlerMode);
    return r;
}

// The free voice memory, in seconds.
LinkResult ask_voice_available(int& seconds) {
    send("215?", true, true);
    return read_number(seconds);
}

// Sends text until any line answers it, at most ATTEMPTS times.
LinkResult answered_with_retries(const char* text) {
    LinkResult r;
    for (int a = 0; a < ATTEMPTS; ++a) {
        send(text, true, true);
        char reply[REPLY_SIZE];
        r = read_reply(reply);
        if (r.ok()) break;
    }
    return r;
}

// A clock reply whose fields are no numbers.
LinkResult unreadable_clock() { return link_outcome(LinkOutcome::BadAnswer); }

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

LinkResult read_number(int& value) {
    char reply[REPLY_SIZE];
    value = NO_NUMBER;
    const LinkResult r = read_reply(reply);
    if (!r.ok()) return r;
    set_status(result_word(r, "CONNECTED"));
    const char* p = reply;
    value = 0;
    scan_width_int(&p, 9, &value);   // no digits reads as 0
    return r;
}

LinkResult read_voice_table(short* lengths, short* available) {
    ui().busy_open();
    if (const LinkResult r = link_connect(); !r.ok()) {
        set_status_text(result_word(r, "CONNECTED", "IDLE"));
        if (!r.cancelled()) ui().general_error_dialog(HandlerMode);
        ui().busy_close();
        close_link_port();
        release_link_device();
        return r;
    }
    open_link_port(link_session().connect_speed);
    flush_link_port();
    for (int n = 1; n <= VOICE_MESSAGES; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "210%02d?", n);
        send(text, false, false);
        int v = 0;
        if (const LinkResult r = read_number(v); !r.ok()) {
            ui().busy_close();
            set_status(result_word(r, "CONNECTED"));
            release_link_device();   // the caller closes the port, and the lock goes with it
            return r;
        }
        lengths[n] = static_cast<short>(v);
        ui().busy_advance(static_cast<unsigned>(n));
    }
    int free_seconds = 0;
    const LinkResult r = ask_voice_available(free_seconds);
    set_status_text(result_word(r, "CONNECTED"));
    if (!r.ok()) {
        ui().busy_close();
        release_link_device();
        ui().general_error_dialog(HandlerMode);
        return r;
    }
    *available = static_cast<short>(free_seconds);
    ui().busy_close();
    return r;
}

int query_voice_available() {
    int v = 0;
    ask_voice_available(v);
    return v;
}

LinkResult record_message(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "211%02d", n);
    return command_with_retries(text);
}

LinkResult play_message(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "212%02d", n);
    return command_with_retries(text);
}

LinkResult stop_message() { return command_with_retries("216"); }

LinkResult check_link() {
    LinkResult r;
    for (int a = 0; a < ATTEMPTS; ++a) {
        if (a > 0) set_status("RECONNECTING");
        send("000", true, true);
        int v = 0;
        r = read_number(v);
        if (r.ok()) return r;
    }
    close_link_port();
    return r;
}

LinkResult reconnect_unit() {
    ui().busy_open();
    set_status("RECONNECTING");
    LinkResult r = link_connect();
    if (r.ok()) {
        if (open_link_port(link_session().connect_speed)) {
            flush_link_port();
            ui().busy_close();
            return r;
        }
        r = noted_failure(link_session().link_cancelled ? LinkOutcome::Cancelled : LinkOutcome::NotFound);
    }
    if (!r.cancelled()) set_status(result_word(r, "CONNECTED"));   // a cancel leaves the word as it is
    ui().busy_close();
    close_link_port();
    release_link_device();
    return r;
}

LinkResult ensure_link() {
    const LinkResult r = check_link();
    return r.ok() ? r : reconnect_unit();
}

int set_message_length(int n, int length) {
    if (!ensure_link().ok()) return LENGTH_FAILED;
    char text[24];
    std::snprintf(text, sizeof text, "210%02d%03d", n, length);
    if (!command_with_retries(text).ok()) {
        ui().general_error_dialog(HandlerMode);
        return LENGTH_FAILED;
    }
    std::snprintf(text, sizeof text, "210%02d?", n);
    send(text, true, true);
    char reply[REPLY_SIZE];
    const bool answered = read_reply(reply).ok();
    const char* p = reply;
    int v = 0;
    // A read-back that never came is a failed set, whatever length was asked for.
    if (!answered || !scan_width_int(&p, 9, &v) || v != length) {
        ui().general_error_dialog(HandlerMode);
        return LENGTH_FAILED;
    }
    return length;
}

LinkResult read_unit_clock(std::tm* t) {
    if (LinkResult r = link_or_error(); !r.ok()) return r;
    char reply[REPLY_SIZE];
    send("100?", false, false);
    LinkResult r = read_reply(reply);
    if (!r.ok()) return r;
    set_status(result_word(r, "CONNECTED"));
    int date[3] = {};
    if (!parse_clock_fields(reply, 3, date)) return unreadable_clock();
    reply[0] = '\0';
    send("101?", false, false);
    r = read_reply(reply);
    if (!r.ok()) return r;
    set_status(result_word(r, "CONNECTED"));
    int time[2] = {};
    if (!parse_clock_fields(reply, 2, time)) return unreadable_clock();
    t->tm_mon = date[0] - 1;
    t->tm_mday = date[1];
    t->tm_year = date[2];
    t->tm_hour = time[0];
    t->tm_min = time[1];
    return r;
}

LinkResult set_unit_clock(const std::tm* t) {
    if (LinkResult r = link_or_error(); !r.ok()) return r;
    char text[24];
    int year = t->tm_year % 100;
    if (year < 0) year += 100;
    std::snprintf(text, sizeof text, "100%02d%02d%02d", (t->tm_mon + 1) % 100, t->tm_mday % 100, year);
    LinkResult r = answered_with_retries(text);
    if (!r.ok()) return r;
    std::snprintf(text, sizeof text, "101%02d%02d", t->tm_hour % 100, t->tm_min % 100);
    return answered_with_retries(text);
}

void voice_sign_off() {
    send("001", false, false);
    int v = 0;
    read_number(v);
    close_link_port();
    release_link_device();   // the connection ends: other programs may have the port
    set_status("DISCONNECTED");
}

} // namespace kova
