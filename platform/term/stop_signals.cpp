#include "platform/term/stop_signals.h"

#include <csignal>
#include <cstdio>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace kova {

namespace {

volatile std::sig_atomic_t received = 0;

} // namespace

extern "C" void note_stop_signal(int sig) { received = sig; }

namespace {

// The first stop signal asks for the clean-up; a second one, of whatever kind, ends the
// program at once (no core: the memory holds the users' passwords).
extern "C" void on_program_stop_signal(int sig) {
    if (received) ::_exit(128 + sig);
    received = sig;
}

} // namespace

void install_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_program_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGQUIT, &sa, nullptr);   // cleans up like the others, no core of the settings
}

int stop_signal_received() { return received; }

void clear_stop_signal() { received = 0; }

const char* stop_signal_name(int sig) {
    switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    }
    static char other[32];
    std::snprintf(other, sizeof other, "signal %d", sig);
    return other;
}

void end_by_stop_signal() {
    const int sig = received;
    if (!sig) return;
    if (sig == SIGQUIT) ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);   // not reached: the default action of a stop signal ends the process
}

} // namespace kova
