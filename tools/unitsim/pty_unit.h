#pragma once
// The simulator's serial port: the master side of a pseudo-terminal whose slave the program
// opens as its COM port. The simulator keeps a slave descriptor of its own open so that the
// program may close and reopen the port as often as it likes.
#include <atomic>

#include "tools/unitsim/sim_options.h"

namespace kova::sim {

class PtyPort {
public:
    ~PtyPort();
    // Opens the pair in raw mode at the given speed. 1 success, 0 failure (errno kept).
    int open(long speed);
    void close();
    const char* slave_path() const { return path_; }
    int master_fd() const { return master_; }
    // The speed the program set on its end (0 when it cannot be read).
    long port_speed() const;

private:
    int master_ = -1;
    int slave_ = -1;
    char path_[128] = "";
};

// The program's end of the port, for tests and diagnostics: opens a device raw at a speed
// and exchanges bytes with time-outs.
class PortClient {
public:
    ~PortClient();
    int open(const char* path, long speed);  // 1 success
    int set_speed(long speed);               // 1 success
    int write_text(const char* bytes);       // 1 when all were written
    // Reads until a CR arrives or timeout_ms pass without one; returns what was read.
    int read_until_cr(char* buf, int size, int timeout_ms);
    void close();

private:
    int fd_ = -1;
};

// Serves the unit on the port until stop becomes non-zero. Saves to opts.save_path on every
// sign-off and once more before returning. Returns 0 normally, 1 after an I/O error.
int run_unit(PtyPort& port, UnitModel& model, const SimOptions& opts,
             const std::atomic<int>& stop);

} // namespace kova::sim
