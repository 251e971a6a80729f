#include "platform/port/serial_port.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/port/reply_line_buffer.h"

namespace kova {

void discard_input(SerialPort& port) { port.discard_received(); }

const char* serial_open_reason(int err) {
    if (err == EBUSY || err == EWOULDBLOCK) return "in use by another program";
    return err ? std::strerror(err) : "cannot be opened";
}

namespace {

// A device this program has opened: one descriptor holds the lock (flock, which programs
// that lock serial ports respect) and keeps the tty in exclusive mode (so that an open by a
// program that takes no lock fails with EBUSY) for as long as a port or a hold of this
// program uses it. A port opened on the same name meanwhile works on a duplicate of that
// descriptor: the link's close and reopen at each speed of its scan never leave the device
// unlocked for a moment, nor find another device at the name.
struct HeldDevice {
    std::string path;
    int fd = -1;
    bool exclusive = false;
    bool port_open = false;   // one port at a time
    HeldDevice() = default;
    HeldDevice(const HeldDevice&) = delete;
    HeldDevice& operator=(const HeldDevice&) = delete;
    ~HeldDevice() {
        const int saved = errno;
        // The flag belongs to the tty, not to the descriptor: a pseudo-terminal would keep
        // it after our close and refuse the next program.
        if (exclusive) ioctl(fd, TIOCNXCL);
        ::close(fd);   // the last descriptor of the locked open file: the lock goes with it
        errno = saved;
    }
};

std::vector<std::weak_ptr<HeldDevice>> held_devices;

// The device at path, locked for this program: the one already held, or a new lock. Null
// with errno set when it cannot be opened or locked; EBUSY when another program holds it.
std::shared_ptr<HeldDevice> hold_path(const char* path) {
    for (auto it = held_devices.begin(); it != held_devices.end();) {
        std::shared_ptr<HeldDevice> h = it->lock();
        if (!h) {
            it = held_devices.erase(it);
            continue;
        }
        if (h->path == path) return h;
        ++it;
    }
    int fd;
    do {
        fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        errno = err;
        return nullptr;
    }
    auto h = std::make_shared<HeldDevice>();
    h->path = path;
    h->fd = fd;
    h->exclusive = isatty(fd) && ioctl(fd, TIOCEXCL) == 0;
    held_devices.push_back(h);
    return h;
}

class DeviceHold : public SerialDeviceHold {
public:
    explicit DeviceHold(std::shared_ptr<HeldDevice> h) : held_(std::move(h)) {}

private:
    std::shared_ptr<HeldDevice> held_;
};

speed_t speed_constant(unsigned speed) {
    switch (speed) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    default: return 0;
    }
}

// Writing to a hung-up line must fail the write, not kill the program.
void ignore_sigpipe() {
    static bool done = false;
    if (!done) {
        std::signal(SIGPIPE, SIG_IGN);
        done = true;
    }
}

class PosixSerialPort : public SerialPort {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override { close(); }

    int open_device(const char* path, char parity, int data_bits, int stop_bits, unsigned speed) {
        ignore_sigpipe();
        speed_t sp = speed_constant(speed);
        if (sp == 0 || data_bits < 5 || data_bits > 8 || (stop_bits != 1 && stop_bits != 2)) {
            errno = EINVAL;
            return fail_open();
        }
        held_ = hold_path(path);
        if (!held_) return fail_open();
        if (held_->port_open) {   // another port of this program has it open
            errno = EBUSY;
            return fail_open();
        }
        fd_ = fcntl(held_->fd, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) return fail_open();
        if (!isatty(fd_)) return fail_open();
        if (tcgetattr(fd_, &original_) != 0) return fail_open();
        held_->port_open = true;
        have_original_ = true;

        termios t;
        std::memset(&t, 0, sizeof t);
        t.c_cflag = CREAD | CLOCAL;   // no modem control, no hang-up on close
        switch (data_bits) {
        case 5: t.c_cflag |= CS5; break;
        case 6: t.c_cflag |= CS6; break;
        case 7: t.c_cflag |= CS7; break;
        default: t.c_cflag |= CS8; break;
        }
        if (stop_bits == 2) t.c_cflag |= CSTOPB;
        if (parity == 'E' || parity == 'e') t.c_cflag |= PARENB;
        if (parity == 'O' || parity == 'o') t.c_cflag |= PARENB | PARODD;
        // No translation of CR or LF, no XON/XOFF, no parity marks.
        t.c_iflag = IGNBRK;
        t.c_oflag = 0;
        // Line input without echo, signals or editing: the driver collects a reply and
        // wakes us once per line instead of once per character. Every special character
        // is off (the default kill character is NAK, which the unit sends) and CR is the
        // second line end beside LF. Reads never block: the descriptor is non-blocking
        // and waiting is done with poll().
        t.c_lflag = ICANON;
        for (cc_t& c : t.c_cc) c = _POSIX_VDISABLE;
        t.c_cc[VEOL] = '\r';
        cfsetispeed(&t, sp);
        cfsetospeed(&t, sp);
        if (tcsetattr(fd_, TCSANOW, &t) != 0) return fail_open();
        line_mode_ = t;
        tcflush(fd_, TCIOFLUSH);
        dry_ = true;
        status_ = SERIAL_OK;
        return 1;
    }

    int status() const override { return status_; }

    void close() override {
        if (fd_ >= 0) {
            if (have_original_) tcsetattr(fd_, TCSANOW, &original_);
            // No unlock here: the lock belongs to the held descriptor, which a hold of the
            // device may keep beyond this port.
            ::close(fd_);
            fd_ = -1;
        }
        if (held_) {
            held_->port_open = false;
            held_.reset();
        }
        have_original_ = false;
        rx_.clear();
        dry_ = true;
        if (status_ == SERIAL_OK) status_ = SERIAL_CLOSED;
    }

    int write_char(char c) override { return write(&c, 1); }

    int write(const char* data, int length) override {
        if (status_ != SERIAL_OK) return 0;
        int done = 0;
        int stalls = 0;
        while (done < length) {
            int chunk = length - done > 256 ? 256 : length - done;
            ssize_t n = ::write(fd_, data + done, static_cast<size_t>(chunk));
            if (n > 0) {
                done += static_cast<int>(n);
                stalls = 0;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                // Output queue full: wait for room, a bounded number of times.
                pollfd p{fd_, POLLOUT, 0};
                int r = ::poll(&p, 1, 1000);
                if (r < 0 && errno == EINTR) continue;
                if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return lost();
                if (r == 0 && ++stalls >= 5) return 0;
                continue;
            }
            return lost();
        }
        return 1;
    }

    int waiting() override {
        if (rx_.readable() == 0 && !dry_ && status_ == SERIAL_OK) {
            // After a line another may be queued: ask the driver rather than risk an empty
            // read. Only complete lines count here.
            int queued = 0;
            if (ioctl(fd_, FIONREAD, &queued) == 0 && queued > 0)
                fill();
            else
                dry_ = true;
        }
        return rx_.readable();
    }

    int read(char* buf, int n) override {
        if (n <= 0) return 0;
        if (rx_.readable() == 0) waiting();
        return rx_.read(buf, n);
    }

    void clear_transmit() override {
        if (status_ == SERIAL_OK) tcflush(fd_, TCOFLUSH);
    }

    // The driver's own flush: one call, and it also drops a line not yet ended, which
    // reading cannot reach.
    void discard_received() override {
        rx_.clear();
        if (status_ != SERIAL_OK) return;
        tcflush(fd_, TCIFLUSH);
        dry_ = true;
    }

    // A line mode read hands over one line: after a reply's line end nothing is held here,
    // and the next wait looks at the device.
    bool discard_held() override {
        dry_ = true;
        return rx_.clear();
    }

    std::unique_ptr<SerialDeviceHold> hold_device() const override {
        if (fd_ < 0 || !held_) return nullptr;
        return std::make_unique<DeviceHold>(held_);
    }

    bool device_id(SerialDeviceId& id) const override {
        struct stat st;
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
        id.file_system = static_cast<std::uint64_t>(st.st_dev);
        id.inode = static_cast<std::uint64_t>(st.st_ino);
        id.device = static_cast<std::uint64_t>(st.st_rdev);
        id.made_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        return true;
    }

    int wait_readable(int timeout_ms, bool take_unended) override {
        bool quiet = false;
        return wait(timeout_ms, take_unended, nullptr, quiet);
    }

    int wait_readable_or_input(int timeout_ms, bool take_unended, bool& quiet) override {
        return wait(timeout_ms, take_unended, serial_input_watch(), quiet);
    }

private:
    // One poll for the port and, with a watch, the input beside it.
    int wait(int timeout_ms, bool take_unended, const SerialInputWatch* watch, bool& quiet) {
        quiet = false;
        if (rx_.readable() > 0) return 1;
        if (status_ != SERIAL_OK) return -1;
        if (watch && watch->pending && watch->pending()) return SERIAL_WAIT_INPUT;
        pollfd p[3] = {{fd_, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        nfds_t n = 1;
        if (watch)
            for (int fd : watch->fds)
                if (fd >= 0) p[n++].fd = fd;
        int r;
        for (;;) {
            r = ::poll(p, n, timeout_ms < 0 ? 0 : timeout_ms);
            if (r >= 0 || errno != EINTR) break;
            if (watch) return SERIAL_WAIT_INPUT;   // a signal: the caller looks at the stop request
        }
        if (r < 0) return lost() - 1;
        bool input = false;
        for (nfds_t i = 1; i < n; ++i) input = input || p[i].revents != 0;
        if (r == 0) {
            dry_ = true;
            if (timeout_ms > 0 && take_unended) take_unended_line();
            quiet = watch != nullptr;
            return rx_.readable() > 0 ? 1 : 0;
        }
        if (p[0].revents & POLLIN) fill();
        if (input) return SERIAL_WAIT_INPUT;   // what came for the port waits in the buffer
        if (rx_.readable() > 0) {
            quiet = watch != nullptr;
            return 1;   // data first; a hang-up behind it shows next time
        }
        if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return lost() - 1;
        return status_ == SERIAL_OK ? 0 : -1;
    }

    // Keeps the errno of what failed for the caller.
    int fail_open() {
        const int err = errno;
        if (fd_ >= 0) {
            if (have_original_) tcsetattr(fd_, TCSANOW, &original_);
            ::close(fd_);
        }
        if (held_ && fd_ >= 0) held_->port_open = false;
        held_.reset();
        errno = err;
        fd_ = -1;
        have_original_ = false;
        status_ = SERIAL_OPEN_FAILED;
        return 0;
    }

    int lost() {
        status_ = SERIAL_LOST;
        rx_.clear();
        return 0;
    }

    // Reads what the driver hands over in one call (one line in line mode) into the
    // receive buffer, which then finds its end. A read that finds nothing marks the port
    // dry: waiting() then reports 0 without asking the device again until wait_readable()
    // looks.
    void fill() {
        if (status_ != SERIAL_OK || !rx_.empty()) return;
        for (;;) {
            ssize_t n = ::read(fd_, rx_.space(), static_cast<size_t>(rx_.room()));
            if (n > 0) {
                rx_.commit(static_cast<int>(n));
                rx_.release_line();
                dry_ = false;   // another line may be queued behind this one
                return;
            }
            if (n < 0 && errno == EINTR) continue;
            // read() == 0 means nothing yet (a hang-up shows as POLLHUP in wait_readable);
            // EIO means the device is gone.
            if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
                dry_ = true;
                return;
            }
            lost();
            return;
        }
    }

    // A reply that never ends (no CR, or longer than anyone reads) stays invisible in line
    // mode; a wait that timed out takes what has come of it by leaving line mode for one
    // read. Characters that arrive meanwhile are handed over as a line of their own.
    void take_unended_line() {
        if (rx_.empty()) {
            termios raw = line_mode_;
            raw.c_lflag &= static_cast<tcflag_t>(~ICANON);
            raw.c_cc[VMIN] = 0;
            raw.c_cc[VTIME] = 0;
            if (tcsetattr(fd_, TCSANOW, &raw) != 0) return;
            fill();
            tcsetattr(fd_, TCSANOW, &line_mode_);
        }
        rx_.release_all();
    }

    std::shared_ptr<HeldDevice> held_;
    int fd_ = -1;
    int status_ = SERIAL_CLOSED;
    termios original_{};
    termios line_mode_{};
    bool have_original_ = false;
    ReplyLineBuffer rx_;
    bool dry_ = true;
};

PosixSerialDriver posix_driver;
SerialDriver* current_driver = &posix_driver;
SerialOpenCancel open_cancel = nullptr;
const SerialInputWatch* input_watch = nullptr;

} // namespace

void com_device_path(int com, char* buf, int size) {
    if (com < 1 || com > 4) com = 1;
    char name[16];
    std::snprintf(name, sizeof name, "KOVA_COM%d", com);
    const char* env = std::getenv(name);
    if (env && *env)
        std::snprintf(buf, static_cast<size_t>(size), "%s", env);
    else
        std::snprintf(buf, static_cast<size_t>(size), "/dev/ttyS%d", com - 1);
}

std::unique_ptr<SerialPort> open_tty_port(const char* path, char parity, int data_bits, int stop_bits,
                                          unsigned speed) {
    auto port = std::make_unique<PosixSerialPort>();
    port->open_device(path, parity, data_bits, stop_bits, speed);
    return port;
}

std::unique_ptr<SerialPort> PosixSerialDriver::open(int com, char parity, int data_bits,
                                                    int stop_bits, unsigned speed) {
    char path[512];
    com_device_path(com, path, sizeof path);
    return open_serial_device(path, parity, data_bits, stop_bits, speed);
}

SerialDriver& serial_driver() { return *current_driver; }
void set_serial_driver(SerialDriver* d) { current_driver = d ? d : &posix_driver; }
void set_serial_open_cancel(SerialOpenCancel check) { open_cancel = check; }
SerialOpenCancel serial_open_cancel() { return open_cancel; }
void set_serial_input_watch(const SerialInputWatch* watch) { input_watch = watch; }
const SerialInputWatch* serial_input_watch() { return input_watch; }

} // namespace kova
