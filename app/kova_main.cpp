// KOVA: the configuration program of the Model 8420 alarm unit.
#include <cstdio>

#include "app/default_actions.h"
#include "platform/screen.h"
#include "platform/stop_signals.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
    (void)argc;
    kova::shell_actions() = kova::default_shell_actions();
    kova::StartupHooks hooks;
    hooks.open_screen = kova::open_terminal_screen;
    hooks.close_screen = kova::close_terminal_screen;
    int status = kova::run_program(kova::executable_path(argv[0]), hooks, stdout);
    std::fflush(stdout);
    // Stopped by a signal: the clean-up is done, and the signal ends the program.
    kova::end_by_stop_signal();
    return status;
}
