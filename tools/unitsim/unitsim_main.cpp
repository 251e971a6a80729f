// kova-unitsim: a Model 8420 on a pseudo-terminal, for demonstrations and tests.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/os/command_line.h"
#include "tools/unitsim/pty_unit.h"
#include "tools/unitsim/sim_options.h"
#include "tools/unitsim/unit_model.h"

namespace {

std::atomic<int> stop_requested{0};  // lock-free, so a signal handler may set it

void on_signal(int) { stop_requested = 1; }

// The zeroed structure leaves sa_flags without SA_RESTART, so an interruptible system call that is
// blocking when a signal arrives returns with EINTR instead of resuming.
void install_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    using namespace kova::sim;
    static SimOptions opts;
    char error[160];
    if (!parse_sim_options(argc, argv, &opts, error, sizeof error)) {
        return kova::report_command_line_error("kova-unitsim", error, stderr);
    }
    if (opts.version) {
        kova::print_program_version("kova-unitsim", stdout);
        return 0;
    }
    if (opts.help) {
        std::fputs(sim_usage(), stdout);
        return 0;
    }

    static UnitModel model;
    model.reset(opts.identity);
    if (opts.load_path[0] != '\0') {
        char why[160] = "";
        if (!model.load(opts.load_path, why, sizeof why)) {
            std::fprintf(stderr, "kova-unitsim: cannot read settings file %s: %s\n",
                         opts.load_path, why);
            return 1;
        }
        // Loading can replace the identity that reset put in, so the command line's parts are
        // applied again after it. A type or version the file leaves blank is then filled from
        // opts.
        if (opts.type_given) model.set_type(opts.identity.type);
        if (opts.version_given) model.set_version(opts.identity.version);
        if (opts.options_given) model.set_options(opts.identity.options);
        if (model.image().system.system_type[0] == '\0') model.set_type(opts.identity.type);
        if (model.image().system.version_text[0] == '\0')
            model.set_version(opts.identity.version);
    }
    // The total goes in before the lengths, which are cut to what the memory can hold: messages of
    // 400 and 300 seconds fit in 900, but against the initial 600 the second would be cut to 200.
    model.set_total_voice_memory(opts.voice_memory);
    for (int n = 1; n < VOICE_SLOTS; ++n)
        if (opts.message_lengths[n] > 0) model.set_message_length(n, opts.message_lengths[n]);
    model.set_nak_code(opts.faults.nak_code);
    model.set_ignore_code(opts.faults.ignore_code);

    opts.speed = settle_unit_speed(opts, model);

    // Handlers are in place before the path is printed, so a reader that signals at once sets the
    // flag rather than killing the process.
    install_handlers();
    PtyPort port;
    if (!port.open(opts.speed)) {
        std::perror("kova-unitsim: cannot open a pseudo-terminal");
        return 1;
    }
    std::printf("%s\n", port.slave_path());
    // Piped output is fully buffered, so without the flush a waiting reader would not get the path
    // while run_unit is running.
    std::fflush(stdout);
    if (opts.verbose)
        std::fprintf(stderr, "unit %s version %s options 0x%04X at %ld bit/s\n",
                     model.image().system.system_type, model.image().system.version_text,
                     static_cast<unsigned>(model.image().system.system_options), opts.speed);
    const int status = run_unit(port, model, opts, stop_requested);
    port.close();
    return status;
}
