#pragma once
// The link's state, one object: the port, the speeds found, the connection's device and
// identity, and what the waits of an exchange know. The program uses the one link_session()
// returns; unit_link.h gives its work as the link's functions.
#include <cstdint>
#include <memory>
#include <string>

#include "link/link_result.h"
#include "platform/port/connection_device.h"
#include "platform/port/serial_port.h"

namespace kova {

class LinkSession {
public:
    std::unique_ptr<SerialPort> link_port;
    int first_speed_chosen = 0;
    std::uint16_t link_speed = 19200;
    std::uint16_t connect_speed = 19200;
    std::int16_t found_index = 0;
    int link_cancelled = 0;
    // While set (by the whole-configuration transfers), a silent wait for a reply or an
    // acknowledgement also looks at the keys and the stop request, and ends on either. Other
    // users of the exchanges (the voice and clock form) keep their keys for the form.
    int link_waits_cancellable = 0;
    // Set when the port, reopened during a connection, was another device than the one the
    // connection began on (the open then fails); cleared by link_connect.
    int link_device_changed = 0;

    // Set while the unit is being signed off after a cancel: that exchange is not cancelled
    // itself, and waits only briefly for its acknowledgement.
    bool signing_off = false;
    // Set by a wait for a reply that watched the keys with the port and ended with nothing
    // typed: the next key test would find nothing, and is spared. A line sent clears it.
    bool keys_quiet = false;
    // Set when a wake for input found no key to take (input the screen keeps for later): the
    // rest of the exchange waits on the port alone, so that such input cannot wake every wait.
    bool input_wakes_idle = false;
    // Set once the last line sent has been answered, its answer read to the line end: the unit
    // has taken all of the line, so the transmit buffer holds nothing to clear. A new port, a
    // line sent and an exchange that ended without its answer (a time-out, a cancel, a command
    // refused, an answer too long to read) clear it.
    bool line_answered = false;
    std::uint64_t lines_written = 0;
    // Until this second a question that timed out may still be answered (see late_answer_watch).
    std::int64_t late_answer_until = 0;

    // Why the last identity read refused the unit ("" when it did not).
    std::string identity_problem_text;
    // The type and version words the unit gave when it was identified, for link_in_step.
    std::string identity_type, identity_version;

    // The device the port was first opened on in this connection, held to its end.
    ConnectionDevice connection_device;

    // Whether the port last opened keeps its speed whatever the link asks (a raw network port):
    // then no speed can find a unit that is set to another, and the cause says so.
    bool port_speed_fixed = false;

    // The result of the last command a row's handler sent through the link's channel.
    LinkResult command_result;

    int open_link_port(unsigned speed);
    void forget_connection_device();
    void release_link_device();

    void close_link_port();
    void flush_link_port();
    int settle_line();
    bool late_answer_watch();
    void end_late_answer_watch();
    LinkResult link_in_step();
    bool identity_reply_matches(std::int16_t row, const char* reply) const;
    int write_line(const char* text, const char* suffix, bool framed);
    void wait_seconds(int n);
    int link_cancel_requested();
    LinkResult probe_unit(const char* text, unsigned speed);
    int scan_speeds(unsigned speed_tried);
    LinkResult link_connect();
    LinkResult connect_unit();
    int disconnect_unit();
    LinkResult send_command(char* text, int capacity);
    LinkResult read_reply(char* buffer);
    LinkResult read_unit_identity();

    // The waits and looks every exchange is built from.
    bool port_usable() const;
    int wait_port(int cap_ms);
    int wait_reply(int cap_ms);
    int read_one(char* c);
    int esc_or_stop();
    void sign_off_after_cancel(unsigned speed);
    LinkResult cancelled_after_wake(unsigned speed);
    const char* no_answer_cause(const char* plain) const;
};

// The session the program's link works in.
LinkSession& link_session();

} // namespace kova
