// KOVA: the configuration program of the Model 8420 alarm unit.
//   kova [FILE]   FILE: a settings file opened at start as File > Open File opens it
#include <cstdio>
#include <string>
#include <vector>

#include "app/default_actions.h"
#include "platform/os/command_line.h"
#include "platform/term/screen.h"
#include "platform/term/stop_signals.h"
#include "ui/startup.h"

namespace {

constexpr const char* PROGRAM = "kova";

const char* const USAGE =
    "usage: kova [FILE]\n"
    "The Model 8420 configuration program: full-screen forms on an 80 x 25 terminal.\n"
    "With FILE, it starts by opening that settings file as File > Open File does.\n"
    "\n"
    "options:\n"
    "  -h, --help  this text\n"
    "  --version   the program's version\n"
    "\n"
    "COM1..COM4 are the devices KOVA_COM1..KOVA_COM4 (else /dev/ttyS0..3), LPT1..LPT3\n"
    "the destinations KOVA_LPT1..KOVA_LPT3 (else the print command lp). KOVA writes\n"
    "changes.dat and transfer.log into the directory it is started in, and only one\n"
    "KOVA works in a directory at a time (it holds kova.lock there).\n"
    "\n"
    "exit status: 0 ended through File > Exit, 1 could not start (the reason is\n"
    "printed), 2 a bad command line\n";

} // namespace

int main(int argc, char** argv) {
    const std::vector<kova::CommandOption> options = {};
    kova::ParsedCommandLine line;
    int status = 0;
    if (!kova::program_command_line(PROGRAM, USAGE, argc, argv, options, line, &status)) return status;
    if (line.operands.size() > 1)
        return kova::report_command_line_error(PROGRAM, "one settings file at most", stderr);
    const std::string start_file = line.operands.empty() ? std::string() : line.operands[0];

    kova::shell_actions() = kova::default_shell_actions();
    kova::StartupHooks hooks;
    hooks.open_screen = kova::open_terminal_screen;
    hooks.close_screen = kova::close_terminal_screen;
    status = kova::run_program(kova::executable_path(argv[0]), hooks, stdout, start_file.c_str());
    std::fflush(stdout);
    // Stopped by a signal: the clean-up is done, and the signal ends the program.
    kova::end_by_stop_signal();
    return status;
}
