#pragma once
// An in-memory twin of the serial layer for tests: a scripted unit that answers each line
// the program writes, at one speed, after a delay counted on a FakeClock. Like the POSIX
// port it hands received characters over a line at a time through the ports' own line
// buffer, taking one line from the unit's side when the buffer is empty (as a tty's line
// input hands over one line per read), and a line not yet ended only once a wait for input
// has timed out.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/fake_clock.h"
#include "platform/port/reply_line_buffer.h"
#include "platform/port/serial_port.h"

namespace kova {

class FakeUnit {
public:
    // The speed the unit listens at; 0 answers at any speed.
    unsigned speed = 19200;
    // Called with each line the program writes (up to LF, leading CRs and the CR LF end
    // removed); returns the bytes the unit sends back ("" sends nothing).
    std::function<std::string(const std::string& line)> respond;
    // Fake seconds between a line and its reply.
    int reply_delay = 0;
    // When set, a reply reaches the port only once a wait looks for it, as a reply on a
    // real line arrives while the program waits; otherwise it is there at once.
    bool reply_after_wait = false;
    // Speeds at which opening fails.
    std::vector<unsigned> failing_speeds;
    // When set, the next operation on an open port finds the device gone, and opens fail.
    bool vanish = false;
    // When set, every open fails with this errno (EBUSY: another program holds the device).
    int open_errno = 0;

    // What happened, in order: "open 4800", "close", "line 002?", "clear_tx".
    std::vector<std::string> events;
    std::string written;     // every byte written, across opens
    std::vector<std::string> lines;   // every line written, as passed to respond

    // Bytes the unit sends without being asked (noise, late replies); delivered at once.
    std::string unsolicited;

    // The identity of the device a port opened now gets; a test changes it to have the
    // name lead to another device.
    std::uint64_t device_inode = 1;
    // A port that cannot tell its device (device_id false).
    bool device_untold = false;
    // Ports give holds on their device (hold_device); live_holds counts those not yet ended.
    bool holdable = false;
    std::shared_ptr<int> live_holds = std::make_shared<int>(0);

    // A line fixed at this speed at the far end (a raw network port): the port says its
    // speed is fixed, and the unit hears this speed whatever an open asks. 0: not fixed.
    unsigned fixed_speed = 0;
    // Each open first asks the open-cancel test this many times, as a connection being
    // made does; a yes fails that open.
    int open_waits = 0;

    // Timed-out waits that took in an unended line (each a pair of mode changes on a tty).
    int unended_takes = 0;

    int open_count() const;
    // The events of one kind, e.g. every "open ..." in order.
    std::vector<std::string> events_starting(const std::string& prefix) const;
};

class FakeSerialPort : public SerialPort {
public:
    FakeSerialPort(FakeUnit* unit, FakeClock* clock, unsigned speed, bool ok);
    ~FakeSerialPort() override;
    int status() const override { return status_; }
    void close() override;
    int write_char(char c) override;
    int write(const char* data, int length) override;
    int waiting() override;
    int read(char* buf, int n) override;
    void clear_transmit() override;
    void discard_received() override;
    bool discard_held() override;
    int wait_readable(int timeout_ms, bool take_unended) override;
    // Watches what set_serial_input_watch installed through its pending() alone.
    int wait_readable_or_input(int timeout_ms, bool take_unended, bool& quiet) override;
    bool device_id(SerialDeviceId& id) const override;
    std::unique_ptr<SerialDeviceHold> hold_device() const override;
    bool speed_fixed() const override { return unit_ && unit_->fixed_speed != 0; }
    const char* open_failure() const override { return cancelled_ ? "cancelled" : nullptr; }
    void cancel_open() { cancelled_ = true; }

private:
    struct Pending {
        std::int64_t due;
        std::string bytes;
    };
    void check_vanished();
    bool reply_held_ = false;   // a reply waits for the next wait (reply_after_wait)
    void deliver_due();
    void line_done();
    int readable();
    // Moves up to n characters of what the unit sent into the line buffer.
    void take(std::size_t n);

    FakeUnit* unit_;
    FakeClock* clock_;
    unsigned speed_;
    int status_;
    std::uint64_t inode_;
    std::string line_;
    std::string sent_;        // what the unit sent that the port has not taken yet
    ReplyLineBuffer rx_;      // taken, not yet read
    std::deque<Pending> pending_;
    bool cancelled_ = false;
};

// Opens FakeSerialPorts onto one FakeUnit. With a clock, waiting on an idle port advances
// that clock by the time waited, so time-outs run without sleeping.
class FakeSerialDriver : public SerialDriver {
public:
    FakeUnit* unit = nullptr;
    FakeClock* clock = nullptr;
    int last_com = 0;
    std::unique_ptr<SerialPort> open(int com, char parity, int data_bits, int stop_bits,
                                     unsigned speed) override;
};

} // namespace kova
