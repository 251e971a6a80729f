#pragma once
// The program's own terminal screen on a pseudo-terminal of 80 x 25, with the status line
// shown and the shell's screen services installed, and a reader on the other side that
// counts every byte the program writes to the terminal. Standard input and output are
// moved onto the pseudo-terminal while it is open and put back when it closes, so the
// benchmark's report still reaches the real standard output.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/kit/kit.h"
#include "platform/term/screen.h"
#include "services/ui_services.h"
#include "ui/shell_ui.h"
#include "ui/status_line.h"

namespace kova::bench {

// The CPU that KOVA_BENCH_CPU keeps for the benchmark's thread; -1 when none is named.
inline int bench_cpu() {
    const char* env = std::getenv("KOVA_BENCH_CPU");
    return env && *env ? std::atoi(env) : -1;
}

class BenchTerminal {
public:
    BenchTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        ioctl(master_, TIOCSWINSZ, &ws);
        int slave = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave < 0) return;
        std::fflush(stdout);
        saved_in_ = dup(STDIN_FILENO);
        saved_out_ = dup(STDOUT_FILENO);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        ::close(slave);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("LINES");
        unsetenv("COLUMNS");
        reader_ = std::thread([this] { drain(); });
        screen_ = open_terminal_screen();
        if (!screen_) return;
        kit_init(screen_);
        set_ui(&shell_ui());
        status_line_create(1);
        settle();
    }

    ~BenchTerminal() {
        if (screen_) {
            status_line_close();
            set_ui(nullptr);
            kit_shutdown();
            close_terminal_screen();
        }
        std::fflush(stdout);
        if (saved_out_ >= 0) {
            dup2(saved_in_, STDIN_FILENO);
            dup2(saved_out_, STDOUT_FILENO);
            ::close(saved_in_);
            ::close(saved_out_);
        }
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) ::close(master_);
    }

    bool ok() const { return screen_ != nullptr; }

    // Waits until the program's output has been read to the end; returns the byte count so far.
    long settle() {
        long last = -1;
        for (int i = 0; i < 200 && bytes_.load() != last; ++i) {
            last = bytes_.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return bytes_.load();
    }

private:
    // KOVA_BENCH_TERMINAL_LOG names a file that gets every byte as well, to see what they are.
    void drain() {
        leave_bench_cpu();
        char buf[4096];
        const char* log_path = std::getenv("KOVA_BENCH_TERMINAL_LOG");
        std::FILE* log = log_path ? std::fopen(log_path, "wb") : nullptr;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) bytes_ += n;
            if (n > 0 && log) std::fwrite(buf, 1, static_cast<std::size_t>(n), log);
        }
        if (log) std::fclose(log);
    }

    // The reader stands for the terminal emulator, another program: it runs beside the
    // program, never on the core that KOVA_BENCH_CPU keeps for the program's thread, where
    // its wakes would cool the caches of the program alone.
    static void leave_bench_cpu() {
        const int bench = bench_cpu();
        if (bench < 0) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
        for (long c = 0; c < cpus && c < CPU_SETSIZE; ++c) CPU_SET(c, &set);
        CPU_CLR(bench, &set);
        if (CPU_COUNT(&set) > 0) sched_setaffinity(0, sizeof set, &set);
    }

    int master_ = -1;
    int saved_in_ = -1;
    int saved_out_ = -1;
    Screen* screen_ = nullptr;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<long> bytes_{0};
};

} // namespace kova::bench
