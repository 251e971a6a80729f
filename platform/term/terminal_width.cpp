#include "platform/term/terminal_width.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace kova {

namespace {

std::atomic<bool> resized{false};   // lock-free: set by the signal handler

extern "C" void on_resize(int) { resized = true; }

} // namespace

int terminal_columns(std::FILE* stream) {
    if (!stream) return 0;
    winsize ws{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &ws) != 0) return 0;
    return ws.ws_col;
}

void watch_terminal_resize() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction sa{};
    sa.sa_handler = on_resize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;   // a resize interrupts no read or write of the link
    sigaction(SIGWINCH, &sa, nullptr);
}

bool terminal_resized() { return resized.exchange(false); }

} // namespace kova
