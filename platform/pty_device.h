#pragma once
// Pseudo-terminal pairs and raw tty settings for the unit simulator and its test client:
// the terminal-control side of a pty, kept in the platform layer with the serial port.

namespace kova {

// Opens a pseudo-terminal pair and sets the slave raw at speed. 1 success with both
// descriptors and the slave's path filled in; 0 failure with nothing left open.
int open_pty_pair(long speed, int* master_fd, int* slave_fd, char* path, int path_size);

// The output speed last set on the slave side, read through the master; 0 when unknown.
long pty_slave_speed(int master_fd);

// Puts an open tty in raw mode at speed. 1 success.
int set_tty_raw(int fd, long speed);

} // namespace kova
