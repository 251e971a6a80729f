// kova-unit: backs up, programs and checks a Model 8420 from a script, over the same link,
// transfers, settings files and journal as kova. Exit statuses in unit_usage().
#include <cstdio>
#include <string>

#include "app/unit/unit_commands.h"
#include "app/unit/unit_options.h"
#include "app/unit/unit_services.h"
#include "platform/os/command_line.h"
#include "platform/os/file_system.h"
#include "platform/term/stop_signals.h"

int main(int argc, char** argv) {
    using namespace kova::unit;
    UnitOptions opts;
    std::string error;
    if (!parse_unit_options(argc, argv, opts, error)) {
        return kova::report_command_line_error("kova-unit", error, stderr);
    }
    if (opts.command == Command::Help) {
        std::fputs(unit_usage(), stdout);
        return EXIT_DONE;
    }
    if (opts.command == Command::Version) {
        kova::print_program_version("kova-unit", stdout);
        return EXIT_DONE;
    }
    kova::install_stop_signals();
    const ProgressStyle style = opts.quiet                              ? ProgressStyle::Quiet
                                : kova::stream_is_terminal(stderr) ? ProgressStyle::Bar
                                                                   : ProgressStyle::Lines;
    UnitServices services(stderr, style, opts.port);
    const int status = run_unit_command(opts, services, stdout);
    std::fflush(stdout);
    return status;
}
