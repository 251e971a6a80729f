/*
 * Runs the simulated unit on the master end of a pseudo-terminal. A single loop in run_unit waits
 * on the port, stamps each byte read with the time it would have arrived over a serial line, and
 * feeds the arrived ones to the line assembler. A finished line passes the fault filter, then the
 * model, then the fault filter again, and the answer collects in a pending string that is written
 * at the chosen pace. PtyPort must be open before the loop starts. PortClient works on the other
 * end with time-outs.
 */
#include "tools/unitsim/pty_unit.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/port/pty_device.h"

namespace kova::sim {

namespace {

std::int64_t now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Indexed by the unit's rs232_baud value, so the order matters: index 3 stands for 9600.
// settle_unit_speed holds the same table, and the two must agree.
constexpr long LINK_SPEEDS[5] = {1200, 2400, 4800, 9600, 19200};

// Shows a line with its control characters visible, for the --verbose log.
std::string visible(const char* s, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) {
        unsigned char c = static_cast<unsigned char>(s[k]);
        if (c == '\r') out += "<CR>";
        else if (c == '\n') out += "<LF>";
        else if (c == 0x15) out += "<NAK>";
        else if (c < ' ' || c > '~') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        } else out += static_cast<char>(c);
    }
    return out;
}

// Characters read from the port, each held until it would have arrived over the line: a
// pseudo-terminal hands over at once what a serial line takes 10 bit times a character for.
class Inbound {
public:
    void add(const char* bytes, long n, bool speed_ok, long delay_us) {
        // One reading of the clock serves the whole block, since its bytes were handed over
        // together.
        const std::int64_t now = now_us();
        for (long k = 0; k < n; ++k) {
            // A character follows the one before it, or starts from now when the line has been
            // idle. With a delay of 1042 us, an idle line and now at 1000000, two characters fall
            // due at 1001042 and 1002084.
            arrival_ = (arrival_ > now ? arrival_ : now) + delay_us;
            // The speed verdict is stored with each character, because the port's or the unit's
            // speed may have changed by the time it is taken out.
            queue_.push_back({bytes[k], speed_ok, arrival_});
        }
    }
    // The next character that has arrived by now, false when none has.
    bool next(char& c, bool& speed_ok) {
        // Due times never decrease along the queue, so looking at the front is enough.
        if (queue_.empty() || queue_.front().due > now_us()) return false;
        c = queue_.front().c;
        speed_ok = queue_.front().speed_ok;
        queue_.pop_front();
        return true;
    }
    // Microseconds until the next character arrives; -1 when none is on its way.
    std::int64_t wait_us() const {
        if (queue_.empty()) return -1;
        const std::int64_t w = queue_.front().due - now_us();
        return w > 0 ? w : 0;
    }

private:
    struct Char {
        char c;
        bool speed_ok;
        std::int64_t due;
    };
    std::deque<Char> queue_;
    std::int64_t arrival_ = 0;   // when the last character queued has arrived
};

} // namespace

PtyPort::~PtyPort() { close(); }

int PtyPort::open(long speed) {
    // A pair still open is released first, so reopening does not leak its descriptors.
    close();
    return open_pty_pair(speed, &master_, &slave_, path_, static_cast<int>(sizeof path_));
}

void PtyPort::close() {
    close_device(slave_);
    close_device(master_);
    // With both at -1, a second close or the destructor cannot close a descriptor number that has
    // been reused since.
    slave_ = master_ = -1;
}

long PtyPort::port_speed() const { return pty_slave_speed(master_); }

PortClient::~PortClient() { close(); }

int PortClient::open(const char* path, long speed) {
    close();
    fd_ = open_tty_device(path);
    if (fd_ < 0) return 0;
    // When the speed cannot be set this returns failure but still holds the descriptor, until
    // close, the next open or the destructor.
    return set_speed(speed);
}

int PortClient::set_speed(long speed) { return set_tty_raw(fd_, speed); }

int PortClient::write_text(const char* bytes) {
    const std::size_t n = std::strlen(bytes);
    // A short write counts as failure; the rest is not retried.
    return fd_ >= 0 && write_device(fd_, bytes, n) == static_cast<long>(n);
}

int PortClient::read_until_cr(char* buf, int size, int timeout_ms) {
    int len = 0;
    // The deadline covers the whole line, so bytes trickling in do not extend it.
    const std::int64_t end = now_us() + static_cast<std::int64_t>(timeout_ms) * 1000;
    // One place stays free for the terminating zero, so size must be at least 1. A full buffer
    // ends the read without a CR.
    while (fd_ >= 0 && len < size - 1) {
        // The time left is recomputed on each pass. With 1500 us left the wait below is 2000 us,
        // so a remainder under a millisecond does not become a wait of zero.
        const std::int64_t left = end - now_us();
        if (left <= 0) break;
        // Whole milliseconds, rounded up.
        if (wait_device(fd_, false, (left + 999) / 1000 * 1000) <= 0) continue;
        char c;
        if (read_device(fd_, &c, 1) != 1) continue;
        buf[len++] = c;
        if (c == '\r') break;
    }
    buf[len] = '\0';
    return len;
}

void PortClient::close() {
    close_device(fd_);
    fd_ = -1;
}

int run_unit(PtyPort& port, UnitModel& model, const SimOptions& opts,
             const std::atomic<int>& stop) {
    LineAssembler lines;
    FaultFilter faults(opts.faults);
    // The speed the unit listens at. It can differ from the port's speed, and lines received while
    // it does are discarded as garbled.
    long unit_speed = opts.speed;
    std::string pending;       // reply bytes not yet written
    std::int64_t next_due = 0; // when the next character may go, with a delay set
    std::int64_t held_until = 0;   // a late answer (and all behind it) waits until then
    int status = 0;

    auto save = [&]() {
        if (opts.save_path[0] == '\0') return;
        if (!model.save(opts.save_path))
            std::fprintf(stderr, "kova-unitsim: cannot save %s\n", opts.save_path);
    };

    Inbound inbound;
    while (!stop) {
        // Read afresh on each pass, since the program may change the port's speed at any moment.
        const long delay = char_delay_for(opts, port.port_speed());
        // Half a second at most per wait, so that a change of stop is noticed even on a silent
        // line.
        std::int64_t timeout_us = 500000;
        bool may_write = false;
        const std::int64_t held = held_until - now_us();
        // While a late answer is held, writability is not asked for; a port ready to write would
        // otherwise end each wait at once and make the loop spin.
        if (!pending.empty() && held > 0) {
            if (held < timeout_us) timeout_us = held;
        } else if (!pending.empty()) {
            const std::int64_t wait = delay > 0 ? next_due - now_us() : 0;
            if (wait <= 0) may_write = true;
            else if (wait < timeout_us) timeout_us = wait;
        }
        // Wakes up in time for the next queued character, which gives the descriptor no event of
        // its own because it has already been read.
        if (const std::int64_t arrives = inbound.wait_us(); arrives >= 0 && arrives < timeout_us) timeout_us = arrives;
        const int r = wait_device(port.master_fd(), may_write, timeout_us);
        if (r < 0) {
            if (errno == EINTR) continue;
            std::perror("kova-unitsim: poll");
            status = 1;
            break;
        }
        if (r & DEVICE_READABLE) {
            char buf[256];
            const long n = read_device(port.master_fd(), buf, sizeof buf);
            // These three errors leave the loop running: nothing to read, an interrupted call, and
            // EIO, which Linux reports on a master whose slave side is closed.
            if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
                std::perror("kova-unitsim: read");
                status = 1;
                break;
            }
            if (n > 0)
                inbound.add(buf, n, port.port_speed() == unit_speed, receive_delay_for(opts, port.port_speed()));
        }
        {
            char c;
            bool speed_ok;
            while (inbound.next(c, speed_ok)) {
                LineAssembler::Status s = lines.feed(static_cast<unsigned char>(c), speed_ok);
                if (s == LineAssembler::NONE) continue;
                // Points into the assembler's buffer, which the next character fed may overwrite,
                // so the line is used up within this pass.
                const char* line = lines.line();
                if (s == LineAssembler::GARBLED) {
                    if (opts.verbose)
                        std::fprintf(stderr, "wrong speed %ld: %s\n", port.port_speed(), line);
                    continue;
                }
                // Counts the line, so it must run once per line and before shape_answer, which
                // relies on that count. Garbled lines do not reach it and are not counted; lines
                // that are too long are.
                if (faults.on_line() == FaultFilter::DROP) {
                    if (opts.verbose) std::fprintf(stderr, "dropped: %s\n", line);
                    continue;
                }
                char reply[SIM_REPLY_SIZE];
                int len;
                if (s == LineAssembler::TOO_LONG) {
                    reply[0] = NAK;
                    reply[1] = '\r';
                    reply[2] = '\0';
                    len = 2;
                } else {
                    len = model.handle_line(line, reply, sizeof reply);
                }
                len = faults.shape_answer(reply, len, static_cast<int>(sizeof reply));
                if (faults.answer_late()) held_until = now_us() + LATE_REPLY_US;
                if (opts.verbose)
                    std::fprintf(stderr, "> %s\n< %s\n", line, visible(reply, len).c_str());
                // The first character of an answer waits a full delay too. With bytes still
                // pending the running schedule is kept, so answers queue up behind each other.
                if (pending.empty()) next_due = now_us() + delay;
                pending.append(reply, static_cast<std::size_t>(len));
                // The sign-off's own answer is already in pending here, so saving or a change of
                // speed does not lose it.
                if (model.take_sign_off()) {
                    save();
                    const int idx = model.image().system.rs232_baud;
                    if (opts.follow_baud && model.version_number() >= 3.0 && idx >= 0 && idx < 5 &&
                        LINK_SPEEDS[idx] != unit_speed) {
                        unit_speed = LINK_SPEEDS[idx];
                        if (opts.verbose) std::fprintf(stderr, "now at %ld\n", unit_speed);
                    }
                }
            }
        }
        // Without a delay the answer goes out in the same pass that made it. With one, the wait
        // must first have reported the port as writable.
        if (!pending.empty() && now_us() >= held_until && (may_write || delay == 0)) {
            if (delay > 0) {
                if (now_us() >= next_due) {
                    const long w = write_device(port.master_fd(), pending.data(), 1);
                    if (w == 1) {
                        pending.erase(0, 1);
                        // Rescheduled only after a successful write; a character that did not go
                        // out stays in front and is tried again.
                        next_due = now_us() + delay;
                    }
                }
            } else {
                const long w = write_device(port.master_fd(), pending.data(), pending.size());
                // A partial write removes just the part that went out, and the rest follows on a
                // later pass.
                if (w > 0) pending.erase(0, static_cast<std::size_t>(w));
            }
        }
    }
    save();
    return status;
}

} // namespace kova::sim
