#include "ui/startup.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "config/handler_mode.h"
#include "files/journal.h"
#include "platform/kit/help.h"
#include "platform/kit/kit.h"
#include "platform/printer/printer_spool_dir.h"
#include "platform/term/screen.h"
#include "platform/os/work_lock.h"
#include "ui/file_dialogs.h"
#include "ui/form_keys.h"
#include "ui/menus.h"
#include "ui/shell_actions.h"
#include "ui/shell_ui.h"
#include "ui/standard_keys.h"
#include "ui/status_line.h"

namespace kova {

namespace {

bool readable(const std::string& path) {
    // With an error code the file system call reports failure here instead of throwing.
    std::error_code ec;
    // On Linux fopen can open a directory for reading, so directories are ruled out first.
    if (std::filesystem::is_directory(path, ec)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Start-up ended before the main window: the messages are out, the status says so.
constexpr int STARTUP_FAILED = 1;

// Takes the working directory for this run. False, after saying which directory and which
// process, when another program holds it: its journal and log are not this one's to touch.
bool claim_working_directory(std::FILE* out) {
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    if (ec) dir = ".";
    WorkLockState state;
    if (work_locks().acquire(dir, state) != WorkLockResult::InUse) return true;
    const std::string holder = state.holder_pid > 0 ? "process " + std::to_string(state.holder_pid)
                                                    : std::string("another process");
    std::fprintf(out,
                 "KOVA is already running in %s (%s).\n"
                 "Its changes.dat and transfer.log are there; start KOVA in another directory.\n",
                 dir.c_str(), holder.c_str());
    return false;
}

// The all-zero date is the empty date, except on the unit clock form.
bool empty_date_allowed() { return HandlerMode != MODE_VOICE; }

} // namespace

std::string find_help_file(const std::string& exe_dir) {
    if (readable(HELP_FILE_NAME)) return HELP_FILE_NAME;
    if (!exe_dir.empty()) {
        std::string installed = exe_dir + "/../share/kova/" + HELP_FILE_NAME;
        if (readable(installed)) return installed;
    }
    return std::string();
}

std::string executable_path(const char* argv0) {
    std::error_code ec;
    // On Linux this link names the running executable whatever the current directory is. Where it
    // cannot be read, argv[0] is made absolute against the current directory, without a search of
    // PATH.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        if (!argv0 || !*argv0) return std::string();
        exe = std::filesystem::absolute(argv0, ec);
        if (ec) return std::string();
    }
    return exe.string();
}

void install_shell_hooks() {
    set_ui(&shell_ui());
    set_form_key_hook(standard_key_handler);
    set_empty_date_allowed(empty_date_allowed);
    set_interrupt_hook(interrupt_exit_questions);
}

int run_program(const std::string& exe_path, const StartupHooks& hooks, std::FILE* out, const char* start_file) {
    std::string exe_dir = exe_path.empty() ? std::string() : std::filesystem::path(exe_path).parent_path().string();
    std::string help_path = find_help_file(exe_dir);
    if (help_path.empty()) {
        std::fputs("Unable to open help file KOVA.HLP.\n", out);
        return STARTUP_FAILED;
    }
    if (!help_open(help_path.c_str())) {
        std::fputs("Unable to initialize KOVA.HLP.\n", out);
        return STARTUP_FAILED;
    }
    if (!claim_working_directory(out)) {
        help_close();
        return STARTUP_FAILED;
    }
    set_program_files(exe_path.c_str(), help_path.c_str());
    // Said before the screen takes the terminal, so that it is there after the program.
    const std::string spool_problem = spool_environment_problem();
    if (!spool_problem.empty()) std::fprintf(out, "%s\n", spool_problem.c_str());
    Screen* s = hooks.open_screen ? hooks.open_screen() : nullptr;
    if (!s) {
        std::fputs("Unable to initialize the terminal.\n", out);
        help_close();
        work_locks().release();
        set_program_files(nullptr, nullptr);
        return STARTUP_FAILED;
    }
    kit_init(s);
    install_shell_hooks();

    const ShellActions& a = shell_actions();
    if (a.spooler_start) a.spooler_start();   // start-up goes on whatever it reports
    shell_state_reset();
    s->set_monochrome(s->colours() <= 2);

    run_main_window(start_file);

    set_ui(nullptr);
    kit_shutdown();
    if (hooks.close_screen) hooks.close_screen();
    help_close();
    delete_journal();
    if (a.spooler_cleanup) a.spooler_cleanup();
    work_locks().release();
    set_program_files(nullptr, nullptr);
    return 0;
}

} // namespace kova
