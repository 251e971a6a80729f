/*
 * Plays a serial line and the unit behind it in memory. Written bytes are cut into lines, each
 * line goes to the unit's respond function, and the reply passes through three stores: pending_
 * until its due second, sent_ once it has arrived, rx_ once it is taken for reading. Nothing runs
 * in the background: writes, reads and waits move the data on, and time passes when a wait
 * advances the clock. The unit must outlive its ports, since closing one still writes to its event
 * log.
 */
#include "platform/testing/fake_serial_port.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kova {

// Counts successful opens, as a refused one logs no event.
int FakeUnit::open_count() const {
    return static_cast<int>(events_starting("open ").size());
}

std::vector<std::string> FakeUnit::events_starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
}

// The inode is copied at opening, so a port keeps its identity when a test later changes
// device_inode.
FakeSerialPort::FakeSerialPort(FakeUnit* unit, FakeClock* clock, unsigned speed, bool ok)
    : unit_(unit), clock_(clock), speed_(speed), status_(ok ? SERIAL_OK : SERIAL_OPEN_FAILED),
      inode_(unit ? unit->device_inode : 0) {}

bool FakeSerialPort::device_id(SerialDeviceId& id) const {
    if (status_ != SERIAL_OK || (unit_ && unit_->device_untold)) return false;
    id = SerialDeviceId{};
    id.inode = inode_;
    return true;
}

namespace {

class FakeHold : public SerialDeviceHold {
public:
    explicit FakeHold(std::shared_ptr<int> count) : count_(std::move(count)) { ++*count_; }
    ~FakeHold() override { --*count_; }

private:
    // Shared ownership lets a hold outlive both the port and the unit.
    std::shared_ptr<int> count_;
};

} // namespace

std::unique_ptr<SerialDeviceHold> FakeSerialPort::hold_device() const {
    if (status_ != SERIAL_OK || !unit_ || !unit_->holdable) return nullptr;
    return std::make_unique<FakeHold>(unit_->live_holds);
}

FakeSerialPort::~FakeSerialPort() { close(); }

void FakeSerialPort::close() {
    // A lost port still logs its close, a failed open does not. The new status keeps a second
    // close, such as the destructor's, out of the log.
    if (status_ == SERIAL_OK || status_ == SERIAL_LOST) {
        if (unit_) unit_->events.push_back("close");
        status_ = SERIAL_CLOSED;
    }
    sent_.clear();
    rx_.clear();
    pending_.clear();
}

void FakeSerialPort::check_vanished() {
    if (status_ == SERIAL_OK && unit_ && unit_->vanish) {
        status_ = SERIAL_LOST;
        sent_.clear();
        rx_.clear();
        pending_.clear();
    }
}

int FakeSerialPort::write_char(char c) { return write(&c, 1); }

// Returns 1 for success rather than a byte count, and 0 when the port is not open.
int FakeSerialPort::write(const char* data, int length) {
    check_vanished();
    if (status_ != SERIAL_OK) return 0;
    for (int i = 0; i < length; ++i) {
        char c = data[i];
        if (unit_) unit_->written.push_back(c);
        if (c == '\n')
            line_done();
        else
            line_.push_back(c);
    }
    return 1;
}

void FakeSerialPort::line_done() {
    std::string line = line_;
    line_.clear();
    size_t b = line.find_first_not_of('\r');
    // "\r002?\r\n" reaches respond as "002?". A line of CRs alone becomes empty but is still
    // logged and passed on.
    line = b == std::string::npos ? std::string() : line.substr(b);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!unit_) return;
    unit_->lines.push_back(line);
    unit_->events.push_back("line " + line);
    // A line at the wrong speed is logged but not answered: a unit at 19200 stays silent to a port
    // at 4800.
    bool listening = unit_->speed == 0 || unit_->speed == speed_;
    if (!listening || !unit_->respond) return;
    std::string reply = unit_->respond(line);
    if (reply.empty()) return;
    std::int64_t now = clock_ ? clock_->now : 0;
    // With the clock at 1000 and a reply_delay of 2 the reply is due at 1002. Without a clock the
    // time stays 0, so a delayed reply never comes due.
    pending_.push_back({now + unit_->reply_delay, reply});
    reply_held_ = unit_->reply_after_wait;
    deliver_due();
}

void FakeSerialPort::deliver_due() {
    if (unit_ && !unit_->unsolicited.empty()) {
        sent_ += unit_->unsolicited;
        unit_->unsolicited.clear();
    }
    std::int64_t now = clock_ ? clock_->now : 0;
    // Only the front is looked at, so a reply not yet due holds back those behind it.
    while (!reply_held_ && !pending_.empty() && pending_.front().due <= now) {
        sent_ += pending_.front().bytes;
        pending_.pop_front();
    }
}

void FakeSerialPort::take(std::size_t n) {
    const int k = rx_.append(sent_.data(), static_cast<int>(std::min(n, sent_.size())));
    // Only what the line buffer accepted leaves sent_; the rest stays for a later call.
    sent_.erase(0, static_cast<std::size_t>(k));
}

// The rest of the line being read, else the next line once its CR or LF has arrived.
int FakeSerialPort::readable() {
    if (rx_.readable() == 0 && rx_.empty()) {
        deliver_due();
        // Either character ends a line, so "OK\r\n" is taken as "OK\r" and then "\n" by itself.
        std::size_t end = sent_.find_first_of("\r\n");
        if (end != std::string::npos) take(end + 1);
    }
    return rx_.release_line();
}

int FakeSerialPort::waiting() {
    check_vanished();
    if (status_ != SERIAL_OK) return 0;
    return readable();
}

int FakeSerialPort::read(char* buf, int n) {
    if (status_ != SERIAL_OK || n <= 0) return 0;
    readable();
    return rx_.read(buf, n);
}

void FakeSerialPort::clear_transmit() {
    if (unit_ && status_ == SERIAL_OK) unit_->events.push_back("clear_tx");
}

void FakeSerialPort::discard_received() {
    if (status_ != SERIAL_OK) return;
    deliver_due();   // what has arrived by now is dropped; later replies still come
    sent_.clear();
    rx_.clear();
}

// As a tty in line mode: only the rest of the line being read is held.
bool FakeSerialPort::discard_held() {
    if (status_ != SERIAL_OK) return false;
    return rx_.clear();
}

// Gives 1 for something to read, 0 for a time-out and -1 when the port is not open. The clock
// moves once per call and stops at the next second: a wait of 5000 ms begun at 1000 ends at 1001,
// so a reply due at 1002 needs a second wait.
int FakeSerialPort::wait_readable(int timeout_ms, bool take_unended) {
    reply_held_ = false;
    check_vanished();
    if (status_ != SERIAL_OK) return -1;
    if (readable() > 0) return 1;
    if (timeout_ms <= 0) return 0;
    if (clock_) {
        clock_->advance_ms(timeout_ms);
        if (readable() > 0) return 1;
    }
    if (!take_unended) return 0;
    if (unit_) ++unit_->unended_takes;
    // Timed out: what came of an unended line may be read.
    if (rx_.empty()) take(sent_.size());
    return rx_.release_all() > 0 ? 1 : 0;
}

// Pending input wins over received data, which stays buffered for the next call. quiet becomes
// true only when a watch is installed, both of its tests found nothing and the port did not fail.
int FakeSerialPort::wait_readable_or_input(int timeout_ms, bool take_unended, bool& quiet) {
    quiet = false;
    const SerialInputWatch* watch = serial_input_watch();
    if (!watch || !watch->pending) return wait_readable(timeout_ms, take_unended);
    if (watch->pending()) return SERIAL_WAIT_INPUT;
    const int r = wait_readable(timeout_ms, take_unended);
    if (r < 0) return r;
    if (watch->pending()) return SERIAL_WAIT_INPUT;   // came while the clock moved on
    quiet = true;
    return r;
}

// A failed open still returns a port object, whose status tells the failure.
std::unique_ptr<SerialPort> FakeSerialDriver::open(int com, char parity, int data_bits,
                                                   int stop_bits, unsigned speed) {
    last_com = com;
    bool ok = unit != nullptr && parity == 'N' && data_bits == 8 && stop_bits == 1;
    if (unit && std::find(unit->failing_speeds.begin(), unit->failing_speeds.end(), speed) !=
                    unit->failing_speeds.end())
        ok = false;
    if (unit && unit->vanish) ok = false;   // a pulled adapter stays gone
    if (unit && unit->open_errno) ok = false;
    bool cancelled = false;
    if (unit && ok) {
        const SerialOpenCancel cancel = serial_open_cancel();
        // The cancel test is asked only for an open that would otherwise succeed, and no more once
        // it has said yes.
        for (int i = 0; i < unit->open_waits && !cancelled; ++i) cancelled = cancel && cancel();
        ok = !cancelled;
    }
    if (unit && ok) unit->events.push_back("open " + std::to_string(speed));
    auto port = std::make_unique<FakeSerialPort>(unit, clock, unit && unit->fixed_speed ? unit->fixed_speed : speed, ok);
    if (cancelled) port->cancel_open();
    // Set last, so that creating the port cannot overwrite the errno the caller reads.
    if (unit && unit->open_errno) errno = unit->open_errno;
    return port;
}

} // namespace kova
