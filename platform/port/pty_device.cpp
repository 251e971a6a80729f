/*
 * Creates pseudo-terminal pairs, sets ttys raw, and probes, waits on and moves bytes through tty
 * descriptors. Nothing is kept between calls: descriptors are handed to the caller, who must close
 * them, while the two probes open and close their own. Speeds pass through one table in both
 * directions, so a rate set on the slave can be read back through the master as bits per second.
 */
#include "platform/port/pty_device.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kova {

namespace {

struct SpeedCode {
    long bps;
    speed_t code;
};
constexpr SpeedCode SPEEDS[] = {
    {50, B50},     {75, B75},     {110, B110},   {134, B134},     {150, B150},
    {200, B200},   {300, B300},   {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

// A rate missing from the table becomes 19200 instead of an error: asking for 14400 sets B19200,
// and pty_slave_speed then reports 19200.
speed_t code_of(long bps) {
    for (const SpeedCode& s : SPEEDS)
        if (s.bps == bps) return s.code;
    return B19200;
}

long bps_of(speed_t code) {
    for (const SpeedCode& s : SPEEDS)
        if (s.code == code) return s.bps;
    return 0;
}

// Resetting to -1 makes a second call on the same variable harmless.
void close_fd(int* fd) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
}

} // namespace

int set_tty_raw(int fd, long speed) {
    termios t{};
    if (fd < 0 || tcgetattr(fd, &t) != 0) return 0;
    // Raw: no echo, no CR/LF translation in either direction.
    cfmakeraw(&t);
    cfsetispeed(&t, code_of(speed));
    cfsetospeed(&t, code_of(speed));
    // TCSANOW applies the settings at once, without waiting for queued output to drain.
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

int set_pty_window_size(int fd, int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    return ::ioctl(fd, TIOCSWINSZ, &ws) == 0 ? 1 : 0;
}

int open_pty_pair(long speed, int* master_fd, int* slave_fd, char* path, int path_size) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    int slave = -1;
    if (master < 0) return 0;
    const char* name = nullptr;
    if (grantpt(master) == 0 && unlockpt(master) == 0) name = ptsname(master);
    // The terminating zero needs room too: "/dev/pts/3" has 10 characters, so path_size must be at
    // least 11.
    if (name == nullptr || path_size < 1 || std::strlen(name) >= static_cast<std::size_t>(path_size)) {
        close_fd(&master);
        return 0;
    }
    std::snprintf(path, static_cast<std::size_t>(path_size), "%s", name);
    // The path is already written when this open fails, but the caller's two descriptors are set
    // only on success.
    slave = ::open(path, O_RDWR | O_NOCTTY);
    termios t{};
    if (slave < 0 || tcgetattr(slave, &t) != 0) {
        close_fd(&slave);
        close_fd(&master);
        return 0;
    }
    set_tty_raw(slave, speed);
    // Only the master becomes non-blocking; the slave keeps blocking reads and writes.
    int fl = fcntl(master, F_GETFL);
    if (fl >= 0) fcntl(master, F_SETFL, fl | O_NONBLOCK);
    *master_fd = master;
    *slave_fd = slave;
    return 1;
}

long pty_slave_speed(int master_fd) {
    termios t{};
    // On a pseudo-terminal the master reports the settings the slave's user made.
    if (master_fd < 0 || tcgetattr(master_fd, &t) != 0) return 0;
    return bps_of(cfgetospeed(&t));
}

int open_tty_device(const char* path) { return ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK); }

int device_lock_free(const char* path) {
    int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EBUSY ? 0 : -1;
    // A flock belongs to the open file description, so this fresh open also conflicts with a lock
    // held elsewhere in the same process.
    const int got = flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);   // releases what it got
    return got;
}

int device_exclusive(const char* path) {
    int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EBUSY ? 1 : -1;   // the exclusive mode itself refused us
    int on = 0;
    // A privileged process can open a tty despite exclusive mode, so a successful open proves
    // nothing and the mode is queried.
    const int r = ioctl(fd, TIOCGEXCL, &on);
    ::close(fd);
    return r == 0 ? (on != 0) : -1;
}

void close_device(int fd) {
    if (fd >= 0) ::close(fd);
}

long read_device(int fd, char* buf, std::size_t size) { return ::read(fd, buf, size); }

long write_device(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }

int wait_device(int fd, bool want_write, std::int64_t timeout_us) {
    pollfd pfd{fd, static_cast<short>(POLLIN | (want_write ? POLLOUT : 0)), 0};
    // Whole seconds and the rest in nanoseconds: 1500000 becomes 1 s and 500000000 ns.
    const timespec ts{static_cast<time_t>(timeout_us / 1000000),
                      static_cast<long>(timeout_us % 1000000) * 1000};
    int r = ppoll(&pfd, 1, &ts, nullptr);
    if (r <= 0) return r;
    int ready = 0;
    if (pfd.revents & POLLIN) ready |= DEVICE_READABLE;
    if (pfd.revents & POLLOUT) ready |= DEVICE_WRITABLE;
    // poll reports these without being asked, and they can come together with POLLIN, so unread
    // data may accompany a hangup.
    if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) ready |= DEVICE_HANGUP;
    return ready;
}

} // namespace kova
