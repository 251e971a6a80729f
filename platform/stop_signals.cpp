#include "platform/stop_signals.h"

#include <csignal>

#include <signal.h>

namespace kova {

namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void on_stop(int sig) { received = sig; }

} // namespace

void install_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;   // the second signal takes its default action
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGQUIT, &sa, nullptr);   // cleans up like the others, no core of the settings
}

int stop_signal_received() { return received; }

void clear_stop_signal() { received = 0; }

} // namespace kova
