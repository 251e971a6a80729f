#pragma once
// The RS-232 link to the unit: finding it at whatever speed it runs, reading its identity,
// and the three exchanges every transfer is built from (command, query, reply).
#include <cstdint>

#include "config/config_image.h"
#include "config/param_table.h"
#include "link/link_session.h"
#include "platform/port/serial_port.h"

namespace kova {

// The five link speeds; the RS232 BAUD RATE parameter is an index into them.
inline constexpr const std::uint16_t* speed_table = RS232_SPEED_TABLE;
constexpr int SPEED_COUNT = RS232_SPEED_COUNT;

// A reply holds at most this many characters; reply buffers hold REPLY_SIZE.
constexpr int REPLY_MAX = 95;
constexpr int REPLY_SIZE = 96;
// The rows of the type (002) and version (003) queries, found by label. The identity is asked
// by row: the lookup by code depends on the version in memory, which may be 0 after a file
// with a bad version.
inline constexpr std::int16_t SYSTEM_TYPE_ROW = param_rows::find("SYSTEM TYPE");
inline constexpr std::int16_t SYSTEM_VERSION_ROW = param_rows::find("SYSTEM VERSION");
static_assert(SYSTEM_TYPE_ROW >= 0 && SYSTEM_VERSION_ROW >= 0);
// How often the sign-off probe is repeated after Esc once the unit was found.
constexpr int SIGN_OFF_PROBES = 3;

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char NAK = '\x15';

// A fresh session: the state at program start (port closed, first speed not chosen).
void reset_link_state();

// Counts distinct values of the seconds clock; the value seen at the first look counts as one.
struct ClockTicks {
    int count = 0;
    std::int64_t last = 0;
    void reset() { count = 0; }
    int look();   // reads the clock, counts a change, returns the count
};

// Opens link_port on com_port at speed (no parity, 8 data bits, 1 stop bit), closing any
// port open before. 1 when the port's status is 0. Within one connection (from
// link_connect on) every open must find the device of the first: another device at the
// name fails the open and sets link_device_changed.
int open_link_port(unsigned speed);
void close_link_port();
// Ends the connection's hold on its device (disconnect_unit and the next link_connect do
// it as well).
void release_link_device();
// discard_input and clear the transmit buffer of link_port (if open).
void flush_link_port();
// After an exchange that needed a retry, before the next line: waits until the line has
// been quiet for about one reply's length (at most LINE_SETTLE_LIMIT_MS in all, ended by a
// cancel) and drops what came, so that a late answer cannot answer the next question.
// 1 when something came (or was there already).
int settle_line();
// For LATE_ANSWER_WATCH_S seconds after a question went unanswered its answer may still
// come, in the midst of another exchange: while this says so, every answer is followed by
// settle_line, and a second line behind it means the answer read may have been the late
// one. Connecting ends the watch, and so does end_late_answer_watch (the late answer came).
bool late_answer_watch();
void end_late_answer_watch();
constexpr int LATE_ANSWER_WATCH_S = 10;
constexpr int LINE_GUARD_MARGIN_MS = 100;
constexpr int LINE_SETTLE_LIMIT_MS = 2000;
// Whether the unit answers in step: its type and version queries, after settle_line, get
// the words it gave when it was identified. A unit whose answers lag one question behind
// (a relay, a busy line) fails it, and then nothing read since the last check can be
// trusted. Tried IN_STEP_ATTEMPTS times; out of step notes the error cause.
LinkResult link_in_step();
constexpr int IN_STEP_ATTEMPTS = 2;
// Whether a reply to the walk's own type (SYSTEM_TYPE_ROW) or version (SYSTEM_VERSION_ROW) query is the identity
// the unit gave when it was identified.
bool identity_reply_matches(std::int16_t row, const char* reply);
// Lines written to the unit since the program started.
std::uint64_t link_lines_written();
// Writes CR CR (when framed), the text, the suffix (may be null), CR LF.
int write_line(const char* text, const char* suffix, bool framed);

// Returns when n distinct clock values have been seen, or at once when the link's work is
// cancelled.
void wait_seconds(int n);
// 1 when the link's work is to stop: Esc was pressed (other keys are read and dropped), or
// the input is gone (the terminal closed, a stop signal). Sets link_cancelled, which stays
// set until the next connection; every wait of the link looks at it at least ten times a
// second, so a silent unit never holds a cancel up for its time-out.
int link_cancel_requested();
// Writes CR CR text CR LF and waits for any line ended by CR: ok answered, else timed out
// or cancelled (Esc), neither with a cause.
LinkResult probe_unit(const char* text, unsigned speed);
// Tries the other speeds, up to three passes; 1 found (found_index set).
int scan_speeds(unsigned speed_tried);
// Ok found (port closed, connect_speed set), not found (with the cause), or cancelled (Esc).
LinkResult link_connect();
// Ok when the unit answered and its identity was read (port open at connect_speed); else
// why not, cancelled whenever Esc came.
LinkResult connect_unit();
// Signs off with "001", closes the port, status "IDLE"; the sign-off's result.
int disconnect_unit();

// Sends one command and reads its acknowledgement into the same buffer (of size capacity;
// longer answers are cut). Ok when acknowledged; refused (NAK before CR), timed out, lost
// or cancelled otherwise, each but a cancel with its cause noted.
LinkResult send_command(char* text, int capacity);
// Sends the read request of one parameter row.
void send_query(std::int16_t row, std::int16_t index1, std::int16_t index2);
// Reads one reply line into buffer (REPLY_SIZE characters), without CR and LF; sets
// status_text from the result ("READING UNIT" when a line came, "FAIL" when none did: timed
// out, lost or cancelled).
LinkResult read_reply(char* buffer);
// Reads the unit's type and version into the configuration image. Ok when both were read
// and are usable (a type, a version of the unit family); otherwise the reply's failure,
// refused or not a unit (with its cause), and then the image is unchanged.
LinkResult read_unit_identity();
// Why the last read_unit_identity refused what the unit answered, "" when it did not (or
// when there was no answer at all).
const char* unit_identity_problem();
// A reply holding NAK is the unit refusing the query, never a value.
bool reply_is_refusal(const char* reply);

// Installs the link's send_command as the channel the row handlers use, for a scope.
struct ScopedLinkChannel {
    ScopedLinkChannel();
    ~ScopedLinkChannel();
};

} // namespace kova
