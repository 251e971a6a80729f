#pragma once
// Pseudo-terminal pairs, raw tty settings and the waiting, reading and writing on a tty, for
// the unit simulator and its test client; kept in the platform layer with the serial port.
#include <cstddef>
#include <cstdint>

namespace kova {

// Opens a pseudo-terminal pair and sets the slave raw at speed. 1 success with both
// descriptors and the slave's path filled in; 0 failure with nothing left open.
int open_pty_pair(long speed, int* master_fd, int* slave_fd, char* path, int path_size);

// The output speed last set on the slave side, read through the master; 0 when unknown.
long pty_slave_speed(int master_fd);

// Sets the window size a pseudo-terminal reports (either side's descriptor). 1 success.
int set_pty_window_size(int fd, int rows, int columns);

// Puts an open tty in raw mode at speed. 1 success.
int set_tty_raw(int fd, long speed);

// Opens a tty for reading and writing, non-blocking and never as the controlling terminal.
// -1 on failure.
int open_tty_device(const char* path);
void close_device(int fd);   // -1 is ignored

// How another program finds a device, for tests of exclusive use. device_lock_free: 1 when
// a new open of path could take its lock (flock) now (released again at once), 0 when
// someone holds it, -1 when path cannot be opened. device_exclusive: 1 when the tty is in
// exclusive mode (TIOCEXCL), 0 when not, -1 when that cannot be told.
int device_lock_free(const char* path);
int device_exclusive(const char* path);

// At most size bytes; the count moved, or -1 with errno kept (EAGAIN when nothing is ready).
long read_device(int fd, char* buf, std::size_t size);
long write_device(int fd, const char* data, std::size_t size);

constexpr int DEVICE_READABLE = 1;
constexpr int DEVICE_WRITABLE = 2;
constexpr int DEVICE_HANGUP = 4;   // closed or failed on the other side
// Waits at most timeout_us for fd to be readable (or writable as well, with want_write).
// The ready bits, 0 after the time-out, -1 with errno kept on an error or a signal.
int wait_device(int fd, bool want_write, std::int64_t timeout_us);

} // namespace kova
