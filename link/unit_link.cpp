#include "link/unit_link.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/param_table.h"
#include "config/unit_channel.h"
#include "files/journal.h"
#include "files/settings_file.h"
#include "platform/os/clock.h"
#include "platform/port/connection_device.h"
#include "services/ui_services.h"

namespace kova {

namespace {

// Longest wait between two looks at the port while a probe runs, so that Esc is noticed
// promptly; other waits sleep until the next clock second.
constexpr int PROBE_POLL_MS = 100;
// Longest silent wait between two looks at the keys and the stop request: a unit that
// stays silent must not keep Esc or a signal waiting for its time-out.
constexpr int CANCEL_POLL_MS = 100;

// Ticks the sign-off after a cancel waits for its acknowledgement (one to two seconds).
constexpr int SIGN_OFF_TICKS = 2;

// How long the next wait runs: to the next clock second, at most cap; to_next tells that it
// runs on to that second.
int wait_ms_to_next_second(int cap, bool* to_next = nullptr) {
    int ms = clock().ms_to_next_second();
    if (ms < 1) ms = 1;
    if (to_next) *to_next = ms <= cap;
    return ms < cap ? ms : cap;
}

// The device of the COM port and what went wrong with it, for the general error's prompt.
void note_link_cause(const char* reason) {
    char device[64];
    com_device_path(com_port >= 1 && com_port <= 4 ? com_port : 1, device, sizeof device);
    set_error_cause(device, reason);
}

// A failure of an exchange, with the device and reason as its cause.
LinkResult device_failure(LinkOutcome outcome, const char* reason) {
    note_link_cause(reason);
    return noted_failure(outcome);
}

// Appends value zero-padded to width digits ("%02d", "%1d") to the text of length n; returns
// the new length. The indexes of a query are small: they skip the formatted print.
int append_index(char* text, int n, int size, int value, int width) {
    if (value >= 0 && value < 100 && (width == 2 || value < 10)) {
        if (n + width >= size) return n;
        if (width == 2) text[n++] = static_cast<char>('0' + value / 10);
        text[n++] = static_cast<char>('0' + value % 10);
        text[n] = '\0';
        return n;
    }
    int k = std::snprintf(text + n, static_cast<size_t>(size - n), "%0*d", width, value);
    return k < 0 ? n : n + k;
}

// The most characters one pass of a wait takes from the port before it looks at the clock
// and the keys again: a line that floods cannot hold a time-out or a cancel back.
constexpr int PASS_READ_LIMIT = 4 * REPLY_SIZE;

// What a reply's reader has taken from the port and not yet looked at. A port hands over
// at most the rest of one line (its line end last), so nothing is left here once the
// reader has reached the line end; a reply is taken in a call or two, not one per character.
struct ReplyPiece {
    explicit ReplyPiece(LinkSession& l) : link(l) {}
    LinkSession& link;
    char text[REPLY_SIZE];
    int at = 0, length = 0;
    // Takes the next character, with at most room more asked of the port.
    int next(char* c, int room) {
        if (at == length) {
            at = length = 0;
            if (room <= 0 || !link.port_usable()) return 0;
            const int n = link.link_port->read(text, room < REPLY_SIZE ? room : REPLY_SIZE);
            if (n <= 0) return 0;
            length = n;
        }
        *c = text[at++];
        return 1;
    }
};

// Copies the first blank-delimited word of text (at most max characters) into dst.
int first_word(const char* text, char* dst, int max) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    int n = 0;
    while (p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != '\n' && p[n] != '\v' &&
           p[n] != '\f' && p[n] != '\r')
        ++n;
    if (n == 0) return 0;
    if (n > max) n = max;
    std::memcpy(dst, p, static_cast<size_t>(n));
    dst[n] = '\0';
    return 1;
}

int speed_index(unsigned speed) {
    for (int i = 0; i < SPEED_COUNT; ++i)
        if (speed_table[i] == speed) return i;
    return SPEED_COUNT;
}

bool version_unknown() { return std::atof(config.system.version_text) == 0.0; }

// A connection given up by the user failed at nothing: what went wrong on the way (a speed
// that would not open) is no cause for a later general error to show.
LinkResult cancelled_connection() {
    clear_error_cause();
    return link_outcome(LinkOutcome::Cancelled);
}

// No unit answered: the cause is what went wrong on the way (a port that would not open),
// or else plain.
LinkResult unit_not_found(const char* plain) {
    if (!error_cause_known()) note_link_cause(plain);
    return noted_failure(LinkOutcome::NotFound);
}

class LinkChannel : public UnitChannel {
public:
    int send_command(const char* text) override {
        char buf[PARAM_TEXT_SIZE];
        copy_text(buf, text, PARAM_TEXT_SIZE - 1);
        LinkSession& link = link_session();
        link.command_result = kova::send_command(buf, static_cast<int>(sizeof buf));
        return link.command_result.ok();
    }
};

LinkChannel link_channel;

// An open that waits (a network connection being made) ends on Esc or a stop request.
bool open_cancelled() {
    LinkSession& link = link_session();
    return !link.signing_off && link.esc_or_stop();
}

} // namespace

// Waits for the port to become readable or the clock to move on. A port that is closed or
// lost returns at once: the callers treat that as a failed exchange and stop waiting.
// Only the wait that runs on to the next second, where the time-outs are counted, takes in
// a line the unit left unended; the shorter looks between two key tests leave it to the
// port's line input, which would otherwise be switched off and on ten times a second.
int LinkSession::wait_port(int cap_ms) {
    if (!link_port || link_port->status() != SERIAL_OK) return -1;
    bool to_next_second = false;
    const int ms = wait_ms_to_next_second(cap_ms, &to_next_second);
    return link_port->wait_readable(ms, to_next_second);
}

bool LinkSession::port_usable() const { return link_port && link_port->status() == SERIAL_OK; }

// The wait of an exchange in a transfer: the port and the keys in one poll. A key, a
// resize or a stop request ends it at once and is tested then (Esc or a stop cancels);
// otherwise the keys are not looked at again until they have something.
int LinkSession::wait_reply(int cap_ms) {
    if (!link_waits_cancellable || signing_off || input_wakes_idle) return wait_port(cap_ms);
    if (!port_usable()) return -1;
    bool to_next_second = false;
    const int ms = wait_ms_to_next_second(cap_ms, &to_next_second);
    bool quiet = false;
    const int w = link_port->wait_readable_or_input(ms, to_next_second, quiet);
    if (w != SERIAL_WAIT_INPUT) {
        keys_quiet = quiet;
        return w;
    }
    keys_quiet = false;
    const int key = ui().poll_key();
    if (key == KEY_CODE_ESC || ui().input_closed())
        link_cancelled = 1;
    else if (key == 0)
        input_wakes_idle = true;
    return 0;
}

int LinkSession::read_one(char* c) {
    if (!port_usable() || link_port->waiting() <= 0) return 0;
    return link_port->read(c, 1) == 1;
}

// After Esc with the unit found: sign it off with the "001" probe, a bounded number of times.
void LinkSession::sign_off_after_cancel(unsigned speed) {
    // A stop request (a signal, the terminal gone) ends the program: one try is enough.
    const int tries = ui().input_closed() ? 1 : SIGN_OFF_PROBES;
    signing_off = true;
    for (int i = 0; i < tries; ++i)
        if (probe_unit("001", speed).ok()) break;
    signing_off = false;
}

// Looks at the keys now: Esc or a stop request sets link_cancelled. Unlike
// link_cancel_requested an earlier Esc does not count again: a probe already under way when
// Esc came still finds the unit, so that it can be signed off.
int LinkSession::esc_or_stop() {
    int key = ui().poll_key();
    if (key == KEY_CODE_ESC || ui().input_closed()) {
        link_cancelled = 1;
        return 1;
    }
    return 0;
}

// A cancel while the woken unit is left waiting between phases: it is signed off at the
// speed it talks at.
LinkResult LinkSession::cancelled_after_wake(unsigned speed) {
    if (open_link_port(speed)) {
        flush_link_port();
        sign_off_after_cancel(speed);
    }
    close_link_port();
    return cancelled_connection();
}

const char* LinkSession::no_answer_cause(const char* plain) const {
    return port_speed_fixed ? "no answer; the speed is fixed on the server" : plain;
}

void LinkSession::forget_connection_device() { connection_device.release(); }

LinkSession& link_session() {
    static LinkSession session;
    return session;
}

void reset_link_state() {
    LinkSession& link = link_session();
    link.close_link_port();
    link = LinkSession{};
}

void LinkSession::release_link_device() { forget_connection_device(); }

int ClockTicks::look() {
    std::int64_t now = clock().seconds();
    if (count == 0 || now != last) {
        ++count;
        last = now;
    }
    return count;
}

int LinkSession::open_link_port(unsigned speed) {
    close_link_port();
    int com = com_port >= 1 && com_port <= 4 ? com_port : 1;
    errno = 0;
    line_answered = false;
    set_serial_open_cancel(open_cancelled);
    link_port = serial_driver().open(com, 'N', 8, 1, speed);
    const int err = errno;
    set_serial_open_cancel(nullptr);
    if (link_port && link_port->status() == SERIAL_OK) {
        port_speed_fixed = link_port->speed_fixed();
        if (ConnectionDevice::accepted(connection_device.admit(*link_port))) return 1;
        link_device_changed = 1;
        note_link_cause("is another device now");
        link_port->close();
    } else if (err == EBUSY) {
        // Whole on the dialog's prompt line: the COM port the user chose, not its device.
        char why[48];
        std::snprintf(why, sizeof why, "COM%d is %s", com, serial_open_reason(err));
        set_error_cause("", why);
    } else {
        const char* why = link_port ? link_port->open_failure() : nullptr;
        note_link_cause(why ? why : serial_open_reason(err));
    }
    link_port.reset();
    return 0;
}

void LinkSession::close_link_port() {
    keys_quiet = false;
    if (link_port) {
        link_port->close();
        link_port.reset();
    }
}

// Before every line: whatever the port, the device or the server holds is dropped, after
// an answered exchange too, so that nothing an earlier exchange left (a second answer, a
// late one, noise) can answer this one. Only the transmit buffer is known to be empty once
// the last line was answered.
void LinkSession::flush_link_port() {
    if (!port_usable()) return;
    discard_input(*link_port);
    if (!line_answered) link_port->clear_transmit();
}

int LinkSession::settle_line() {
    if (!port_usable()) return 0;
    // About one reply's length at the connection's speed (ten bits a character), and a
    // margin for a network's round trip.
    const int reply_ms = static_cast<int>((REPLY_SIZE * 10L * 1000L) / (connect_speed ? connect_speed : 19200));
    const int guard_ms = reply_ms + LINE_GUARD_MARGIN_MS;
    int spent = 0;
    int came = 0;
    for (;;) {
        if (!signing_off && link_cancelled) break;
        // What is there already counts: a second answer right behind the one just read.
        const int w = link_port->wait_readable(guard_ms, true);
        if (w <= 0) break;   // quiet for the guard time, or the port is gone
        came = 1;
        discard_input(*link_port);
        spent += guard_ms;   // a line that keeps talking is given up on at the limit
        if (spent >= LINE_SETTLE_LIMIT_MS) break;
        if (link_waits_cancellable && link_cancel_requested()) break;
    }
    discard_input(*link_port);
    line_answered = false;
    return came;
}

bool LinkSession::late_answer_watch() {
    if (late_answer_until == 0) return false;
    if (clock().seconds() < late_answer_until) return true;
    late_answer_until = 0;
    return false;
}

void LinkSession::end_late_answer_watch() { late_answer_until = 0; }

int LinkSession::write_line(const char* text, const char* suffix, bool framed) {
    if (!port_usable()) return 0;
    ++lines_written;
    line_answered = false;
    keys_quiet = false;
    input_wakes_idle = false;
    // Built by hand: this runs for every exchange. What does not fit is cut as a
    // formatted print into the buffer would cut it.
    char line[PARAM_TEXT_SIZE + 16];
    std::size_t n = 0;
    auto add = [&](const char* part, std::size_t len) {
        const std::size_t room = sizeof line - 1 - n;
        if (len > room) len = room;
        std::memcpy(line + n, part, len);
        n += len;
    };
    if (framed) add("\r\r", 2);
    add(text, std::strlen(text));
    if (suffix) add(suffix, std::strlen(suffix));
    add("\r\n", 2);
    return link_port->write(line, static_cast<int>(n));
}

void LinkSession::wait_seconds(int n) {
    ClockTicks ticks;
    while (ticks.look() < n) {
        if (!signing_off && link_cancel_requested()) return;
        clock().sleep_ms(wait_ms_to_next_second(CANCEL_POLL_MS));
    }
}

int LinkSession::link_cancel_requested() {
    if (link_cancelled) return 1;
    if (keys_quiet) {   // the wait that just ended watched the keys
        keys_quiet = false;
        return 0;
    }
    return esc_or_stop();
}

LinkResult LinkSession::probe_unit(const char* text, unsigned speed) {
    // The reply overwrites the probe text in the original; only the CR matters, so the
    // reply is kept in a small buffer and what does not fit is dropped.
    char reply[16];
    int index = 0;
    write_line(text, nullptr, true);
    int answered = 0;
    ClockTicks ticks;
    for (;;) {
        char c;
        for (int taken = 0; taken < PASS_READ_LIMIT && read_one(&c); ++taken) {
            if (index < static_cast<int>(sizeof reply) - 1) reply[index++] = c;
            if (c == CR) answered = 1;
        }
        if (!signing_off && esc_or_stop()) return link_outcome(LinkOutcome::Cancelled);
        int count = ticks.look();
        char busy[24];
        const char spin = ticks.last % 2 != 0 ? '\\' : '/';
        // A speed set on the server is not one the link tries: the port is what is tried.
        if (port_speed_fixed)
            std::snprintf(busy, sizeof busy, " %c TRYING COM%d %c", spin, com_port >= 1 && com_port <= 4 ? com_port : 1,
                          spin);
        else
            std::snprintf(busy, sizeof busy, " %c TRYING %u %c", spin, speed, spin);
        ui().busy_text(busy);
        if (count > 2) return link_outcome(LinkOutcome::TimedOut);
        if (answered) {
            set_status_text("CONNECTING");
            ui().redraw_status_field(2);
            return {};
        }
        if (wait_port(PROBE_POLL_MS) < 0) clock().sleep_ms(wait_ms_to_next_second(PROBE_POLL_MS));
    }
}

int LinkSession::scan_speeds(unsigned speed_tried) {
    // Every open of such a port is the same line at the same speed: nothing to scan.
    if (port_speed_fixed) return 0;
    int tried = speed_index(speed_tried);
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = SPEED_COUNT - 1; i >= 0; --i) {
            if (pass == 0 && i == tried) continue;
            close_link_port();
            if (!open_link_port(speed_table[i])) {
                // The name leads to another device now: every speed would open it again
                // (setting it up and flushing it) only to refuse it.
                if (link_device_changed) return 0;
                continue;
            }
            flush_link_port();
            if (probe_unit("000", speed_table[i]).ok()) {
                found_index = static_cast<std::int16_t>(i);
                return 1;
            }
            if (link_cancelled) return 0;
        }
    }
    return 0;
}

LinkResult LinkSession::link_connect() {
    link_cancelled = 0;
    port_speed_fixed = false;
    clear_error_cause();
    forget_connection_device();   // a new connection finds the unit on whatever the name is now
    link_device_changed = 0;
    int connected = 0;
    if (!first_speed_chosen) {
        if (version_unknown())
            link_speed = speed_table[SPEED_COUNT - 1];
        else if (system_version < 3.0)
            link_speed = speed_table[2];
        else if (config.system.rs232_baud >= 0 && config.system.rs232_baud < SPEED_COUNT)
            link_speed = speed_table[config.system.rs232_baud];
        else
            link_speed = speed_table[SPEED_COUNT - 1];   // an index no unit has: start high
        first_speed_chosen = 1;
    }

    // Phase 1: find the unit at the speed it was last seen at, or anywhere.
    if (open_link_port(link_speed)) {
        static const char* const opened[] = {"COM1 OPEN", "COM2 OPEN", "COM3 OPEN", "COM4 OPEN"};
        set_status_text(opened[com_port >= 1 && com_port <= 4 ? com_port - 1 : 0]);
        ui().redraw_status_field(2);
        flush_link_port();
        if (probe_unit("000", link_speed).ok()) {
            connected = 1;
        } else if (scan_speeds(link_speed)) {
            link_speed = speed_table[found_index];
            connected = 1;
        }
        if (link_cancelled) {
            if (connected) sign_off_after_cancel(link_speed);
            return cancelled_connection();
        }
    }
    close_link_port();
    if (link_cancelled) return cancelled_connection();   // Esc while the port was opened
    if (!connected) return unit_not_found(no_answer_cause("no answer at any speed"));

    // Phase 2: units before 3.0 talk at 19200 once woken.
    connect_speed = (version_unknown() || system_version >= 3.0) ? link_speed
                                                                 : speed_table[SPEED_COUNT - 1];
    wait_seconds(3);
    if (link_cancelled) return cancelled_after_wake(connect_speed);
    connected = 0;
    if (open_link_port(connect_speed)) {
        flush_link_port();
        if (probe_unit("000", connect_speed).ok()) {
            connected = 1;
        } else if (scan_speeds(connect_speed)) {
            connect_speed = speed_table[found_index];
            connected = 1;
        }
        if (link_cancelled) {
            if (connected) sign_off_after_cancel(connect_speed);
            return cancelled_connection();
        }
    }
    close_link_port();
    if (link_cancelled) return cancelled_connection();
    if (!connected) return unit_not_found(no_answer_cause("no answer after wake-up"));
    wait_seconds(2);
    clear_error_cause();   // a speed that failed on the way is no cause any more
    if (link_cancelled) return cancelled_after_wake(connect_speed);
    return {};
}

LinkResult LinkSession::connect_unit() {
    late_answer_until = 0;
    identity_problem_text.clear();
    identity_type.clear();
    identity_version.clear();
    ui().busy_open();
    LinkResult r = link_connect();
    if (!r.ok()) {
        ui().busy_close();
        return r;
    }
    if (open_link_port(connect_speed)) {
        flush_link_port();
        r = read_unit_identity();
        if (!r.ok() && link_cancelled) disconnect_unit();   // the unit was found: sign it off
    } else {
        r = noted_failure(LinkOutcome::NotFound);   // the open noted why
    }
    // Esc during the open or the identity read: whatever failed with it, the user cancelled.
    if (!r.ok() && link_cancelled) r.outcome = LinkOutcome::Cancelled;
    ui().busy_close();
    return r;
}

int LinkSession::disconnect_unit() {
    char text[PARAM_TEXT_SIZE] = "001";
    // The sign-off after a failure must not stand in for the failure's cause; after a
    // cancel it is tried once and waited for only briefly.
    const ErrorCause cause = error_cause;
    signing_off = link_cancelled != 0;
    const int r = send_command(text, static_cast<int>(sizeof text)).ok();
    signing_off = false;
    error_cause = cause;
    close_link_port();
    forget_connection_device();
    set_status_text("IDLE");
    return r;
}

LinkResult LinkSession::send_command(char* text, int capacity) {
    if (!text || capacity < 1) return link_outcome(LinkOutcome::Refused);
    char code[4] = {};
    std::memcpy(code, text, strnlen(text, 3));
    flush_link_port();
    write_line(text, nullptr, true);
    int acknowledged = 0;
    int index = 0;
    char prev = 0;
    ClockTicks ticks;
    for (;;) {
        char c;
        for (int taken = 0; taken < PASS_READ_LIMIT && read_one(&c); ++taken) {
            if (index < capacity - 1) text[index++] = c;
            if (c == CR) {
                if (prev == NAK) {
                    text[index] = '\0';
                    char why[48];
                    std::snprintf(why, sizeof why, "unit refused command %s", code);
                    return device_failure(LinkOutcome::Refused, why);
                }
                acknowledged = 1;
            }
            prev = c;
        }
        text[index] = '\0';
        if (ticks.look() > (signing_off ? SIGN_OFF_TICKS : 4)) {
            const LinkResult r = device_failure(LinkOutcome::TimedOut, "no answer from the unit");
            if (!signing_off) late_answer_until = clock().seconds() + LATE_ANSWER_WATCH_S;
            return r;
        }
        if (acknowledged) {
            line_answered = true;
            return {};
        }
        int w = signing_off || !link_waits_cancellable ? wait_port(1000) : wait_reply(CANCEL_POLL_MS);
        if (w < 0) {   // port gone: no acknowledgement will come
            return device_failure(LinkOutcome::Lost, "the port was lost");
        }
        // Looked at after every pass, not only after a silent wait: a line that never stops
        // talking still lets Esc and a stop request through.
        if (!signing_off && link_waits_cancellable && link_cancel_requested())
            return link_outcome(LinkOutcome::Cancelled);
    }
}

void send_query(std::int16_t row, std::int16_t index1, std::int16_t index2) {
    flush_link_port();
    if (row < 0 || row >= PARAM_ROW_COUNT) return;
    const ParamRow& r = ParamTable[row];
    char text[32];
    int n = static_cast<int>(strnlen(r.code, 16));   // three digits; room left for the indexes
    std::memcpy(text, r.code, static_cast<size_t>(n));
    text[n] = '\0';
    bool tap = std::strcmp(r.code, "175") == 0 || std::strcmp(r.code, "176") == 0 ||
               std::strcmp(r.code, "177") == 0 || std::strcmp(r.code, "178") == 0;
    if (!tap) {
        if (r.count1 > 1 || r.count2 > 1 || r.count3 > 1) n = append_index(text, n, sizeof text, index1, 2);
        bool next_inner = row + 1 < PARAM_ROW_COUNT && ParamTable[row + 1].count3 > 1;
        if (r.count3 > 1 || next_inner) n = append_index(text, n, sizeof text, index2, 2);
    } else if (system_version >= 2.0) {
        append_index(text, n, sizeof text, index1, 1);
    }
    write_line(text, "?", true);
}

LinkResult LinkSession::read_reply(char* buffer) {
    LinkResult result;
    int index = 0;
    int failures = 0;
    int done = 0;
    buffer[0] = '\0';
    ClockTicks ticks;
    bool second_of_lf = false;
    ReplyPiece piece(*this);
    for (;;) {
        char c;
        if (!done && index < REPLY_MAX && piece.next(&c, REPLY_MAX - index)) {
            if (c == LF) {
                // Dropped wherever it appears. A unit sending nothing else has not answered
                // either: as each second ends the time-out and the keys are looked at as if
                // nothing had come, so that a stream of them cannot hold the reader for ever.
                const int seen = ticks.count;
                if (ticks.look() == seen || seen == 0) continue;
                second_of_lf = true;
            } else if (c == CR) {
                buffer[index] = '\0';
                line_answered = true;
                done = 1;
                failures = 0;
                break;
            } else {
                buffer[index++] = c;
                continue;
            }
        }
        if (done) break;
        if (ticks.look() > 4) {
            if (++failures >= 3) {
                result = device_failure(LinkOutcome::TimedOut, "no reply from the unit");
                late_answer_until = clock().seconds() + LATE_ANSWER_WATCH_S;
                done = 1;
                break;
            }
            continue;   // the three closing passes do not wait
        }
        if (second_of_lf) {   // more is waiting: no wait, only the key test
            second_of_lf = false;
            if (link_waits_cancellable && link_cancel_requested()) {
                result = link_outcome(LinkOutcome::Cancelled);
                break;
            }
            continue;
        }
        if (index >= REPLY_MAX) {
            // Full without a CR: the rest is not read, so waiting on the port would return at
            // once; let the time-out run instead, still looking at the keys in a transfer.
            clock().sleep_ms(wait_ms_to_next_second(link_waits_cancellable ? CANCEL_POLL_MS : 1000));
            if (link_waits_cancellable && link_cancel_requested()) {
                result = link_outcome(LinkOutcome::Cancelled);
                break;
            }
            continue;
        }
        int w = link_waits_cancellable ? wait_reply(CANCEL_POLL_MS) : wait_port(1000);
        if (w < 0) {
            // The device is gone: no line can arrive, so fail now rather than spin.
            result = device_failure(LinkOutcome::Lost, "the port was lost");
            break;
        }
        if (w == 0 && link_waits_cancellable && link_cancel_requested()) {
            result = link_outcome(LinkOutcome::Cancelled);
            break;
        }
    }
    buffer[index] = '\0';
    set_status_text(result_word(result, "READING UNIT"));
    return result;
}

bool reply_is_refusal(const char* reply) { return std::strchr(reply, NAK) != nullptr; }


namespace {

// A word of the unit's identity as it may be shown: unprintable characters as '?'.
std::string shown_word(const char* word) {
    std::string out;
    for (const char* c = word; *c; ++c) out.push_back(*c >= ' ' && *c <= '~' ? *c : '?');
    return out;
}

bool printable_word(const char* word) {
    for (const char* c = word; *c; ++c)
        if (*c < ' ' || *c > '~') return false;
    return true;
}

// Digits, and at most one point with digits after it: "3.10", "2", never "3..1" or "1e5".
bool version_number_text(const char* v) {
    int digits = 0, points = 0;
    for (const char* c = v; *c; ++c) {
        if (*c >= '0' && *c <= '9') ++digits;
        else if (*c == '.' && digits > 0 && points == 0 && c[1] >= '0' && c[1] <= '9') ++points;
        else return false;
    }
    return digits > 0;
}

// What a line noise or another device gives for an identity: control characters in the
// type or version, a version that is no number at all. Such an answer is no unit's.
std::string identity_word_problem(const char* type, const char* version) {
    if (!printable_word(type)) return "system type \"" + shown_word(type) + "\" holds control characters";
    if (!version_number_text(version)) return "system version \"" + shown_word(version) + "\" is not a number";
    return std::string();
}

} // namespace

LinkResult LinkSession::read_unit_identity() {
    identity_problem_text.clear();
    char reply[REPLY_SIZE];
    // A time-out names its cause itself (a cancel names none).
    // An answer that is no identity the program can use fails with a cause naming what was
    // wrong, for the general error that follows.
    send_query(SYSTEM_TYPE_ROW, 0, 0);
    if (LinkResult r = read_reply(reply); !r.ok()) return r;
    if (reply_is_refusal(reply)) return failed_with(LinkOutcome::Refused, "reply to 002", "refused by the unit");
    char type[REPLY_SIZE];
    if (!first_word(reply, type, 19)) return failed_with(LinkOutcome::NotAUnit, "reply to 002", "no system type");

    send_query(SYSTEM_VERSION_ROW, 0, 0);
    if (LinkResult r = read_reply(reply); !r.ok()) return r;
    if (reply_is_refusal(reply)) return failed_with(LinkOutcome::Refused, "reply to 003", "refused by the unit");
    char version[REPLY_SIZE];
    if (!first_word(reply, version, 19))
        return failed_with(LinkOutcome::NotAUnit, "reply to 003", "no system version");

    // A unit the program cannot place would be read and written by the wrong rows, or by
    // none: nothing of its identity is taken, and the transfer fails.
    char stored_type[sizeof config.system.system_type];
    char stored_version[sizeof config.system.version_text];
    copy_text(stored_type, type, sizeof stored_type - 1);
    copy_text(stored_version, version, sizeof stored_version - 1);
    identity_problem_text = identity_problem(stored_type, stored_version);
    if (identity_problem_text.empty()) identity_problem_text = identity_word_problem(type, version);
    if (!identity_problem_text.empty()) {
        // It names the system type or version itself, and the prompt line is short.
        const LinkResult r = failed_with(LinkOutcome::NotAUnit, "", identity_problem_text.c_str());
        set_status_text(result_word(r, "READING UNIT"));
        return r;
    }
    std::memcpy(config.system.system_type, stored_type, sizeof stored_type);
    std::memcpy(config.system.version_text, stored_version, sizeof stored_version);
    identity_type = type;
    identity_version = version;

    // The version before this read is kept even when it did not change: the speed command
    // of a later write depends on it, and a stale value from an older connection would
    // move a 3.x unit to 19200.
    double old = system_version;
    set_version_from_text();
    previous_version = old;
    if (system_version != old) add_journal_entry("003", 0, 0);
    ui().redraw_status_line();
    return {};
}

bool LinkSession::identity_reply_matches(std::int16_t row, const char* reply) const {
    const std::string& expected = row == SYSTEM_TYPE_ROW ? identity_type : identity_version;
    if (expected.empty()) return true;   // nothing identified yet: nothing to compare
    char word[REPLY_SIZE];
    return first_word(reply, word, 19) && expected == word;
}

LinkResult LinkSession::link_in_step() {
    char reply[REPLY_SIZE];
    for (int attempt = 0; attempt < IN_STEP_ATTEMPTS; ++attempt) {
        settle_line();
        bool matched = true;
        for (std::int16_t row : {SYSTEM_TYPE_ROW, SYSTEM_VERSION_ROW}) {
            if (!matched || (!signing_off && link_cancelled)) break;
            send_query(row, 0, 0);
            matched = read_reply(reply).ok() && identity_reply_matches(row, reply);
        }
        if (link_cancelled) return link_outcome(LinkOutcome::Cancelled);
        if (matched) return {};
    }
    return device_failure(LinkOutcome::OutOfStep, "the unit's answers are out of step with the questions");
}

// The link's functions, in the program's session.
int open_link_port(unsigned speed) { return link_session().open_link_port(speed); }
void close_link_port() { link_session().close_link_port(); }
void release_link_device() { link_session().release_link_device(); }
void flush_link_port() { link_session().flush_link_port(); }
int settle_line() { return link_session().settle_line(); }
bool late_answer_watch() { return link_session().late_answer_watch(); }
void end_late_answer_watch() { link_session().end_late_answer_watch(); }
LinkResult link_in_step() { return link_session().link_in_step(); }
bool identity_reply_matches(std::int16_t row, const char* reply) {
    return link_session().identity_reply_matches(row, reply);
}
std::uint64_t link_lines_written() { return link_session().lines_written; }
int write_line(const char* text, const char* suffix, bool framed) {
    return link_session().write_line(text, suffix, framed);
}
void wait_seconds(int n) { link_session().wait_seconds(n); }
int link_cancel_requested() { return link_session().link_cancel_requested(); }
LinkResult probe_unit(const char* text, unsigned speed) { return link_session().probe_unit(text, speed); }
int scan_speeds(unsigned speed_tried) { return link_session().scan_speeds(speed_tried); }
LinkResult link_connect() { return link_session().link_connect(); }
LinkResult connect_unit() { return link_session().connect_unit(); }
int disconnect_unit() { return link_session().disconnect_unit(); }
LinkResult send_command(char* text, int capacity) { return link_session().send_command(text, capacity); }
LinkResult read_reply(char* buffer) { return link_session().read_reply(buffer); }
LinkResult read_unit_identity() { return link_session().read_unit_identity(); }
const char* unit_identity_problem() { return link_session().identity_problem_text.c_str(); }

ScopedLinkChannel::ScopedLinkChannel() { set_unit_channel(&link_channel); }
ScopedLinkChannel::~ScopedLinkChannel() { set_unit_channel(nullptr); }

} // namespace kova
