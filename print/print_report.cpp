#include "print/print_report.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "config/handler_mode.h"
#include "files/settings_file.h"
#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/printer/printer.h"
#include "platform/term/screen.h"
#include "print/spooler.h"
#include "services/ui_services.h"

namespace kova {

namespace {

constexpr int NAME_LENGTH = 25;                 // positions of the name field
constexpr int NAME_MAX_LENGTH = PATH_MAX - 1;   // what it holds; it scrolls
constexpr int JOB_VALUE = 1;
constexpr int BLOCKED_WAIT_MS = 50;   // a destination that takes nothing now
constexpr char FORM_FEED = 0x0C;
constexpr int CAUSE_WIDTH = 37;       // the error dialog's bottom line
constexpr const char* REPORT_TITLE = "KOVA configuration report";

void show_status(const char* text) {
    set_status_text(text);
    ui().redraw_status_field(2);
}

// A key within ms milliseconds: the key, 0 for none, -1 when the input has gone.
int wait_key(int ms) {
    Screen* s = screen();
    if (!s) {
        if (ms > 0) clock().sleep_ms(ms);
        return 0;
    }
    s->flush();
    InputEvent ev;
    int r = s->wait_event(ms, ev);
    if (r == WAIT_CLOSED) return -1;
    return r == WAIT_EVENT && ev.key != KEY_MOUSE_CLICK ? ev.key : 0;
}

// The printer's destination as set up (a device, a file or a print command) and what went
// wrong with it, for the general error's prompt line.
void note_print_cause(int channel, const char* for_command, const char* for_path) {
    char destination[256];
    printer_destination(channel, destination, sizeof destination);
    const bool command = destination[0] == '|';
    set_error_cause(command ? destination + 1 : destination, command ? for_command : for_path);
}

// A print command that failed: its own message where it gave one, with as much of the
// command as still fits beside it.
void note_command_failure(const char* command, const char* message) {
    std::string word(command, std::strcspn(command, " \t"));
    std::string reason = message;
    const std::size_t slash = word.rfind('/');
    const std::string name = slash == std::string::npos ? word : word.substr(slash + 1);
    // The standard command's "lp: Error - The printer or class does not exist." keeps its
    // words: the dialog already says that printing failed, and where.
    if (reason.compare(0, name.size() + 2, name + ": ") == 0) reason.erase(0, name.size() + 2);
    if (reason.compare(0, 8, "Error - ") == 0) reason.erase(0, 8);
    if (reason.size() > CAUSE_WIDTH && reason.back() == '.') reason.pop_back();
    if (reason.size() > CAUSE_WIDTH) {
        // Cut at a word, marked, rather than inside one.
        std::size_t cut = reason.rfind(' ', CAUSE_WIDTH - 3);
        if (cut == std::string::npos || cut < CAUSE_WIDTH / 2) cut = CAUSE_WIDTH - 3;
        reason = reason.substr(0, cut) + "...";
    }
    // The dialog keeps the reason whole and shortens a subject from its start to what is
    // left, but not below a few characters.
    constexpr std::size_t least = 10;
    const char* subject = "";
    if (reason.size() + 2 < CAUSE_WIDTH) {
        const std::size_t room = CAUSE_WIDTH - 2 - reason.size();
        if (std::strlen(command) <= room) subject = command;
        else if (word.size() <= room) subject = word.c_str();
        else if (room >= least) subject = command;
    }
    set_error_cause(subject, reason.c_str());
}

void note_failure(int channel) {
    const char* why = spooler_channel_error(channel);
    char destination[256];
    printer_destination(channel, destination, sizeof destination);
    if (destination[0] == '|' && why[0]) note_command_failure(destination + 1, why);
    else note_print_cause(channel, why[0] ? why : "stopped taking data", why[0] ? why : "write failed");
}

// A directory beside a reason on the dialog's bottom line: whole leading components give
// way to "..." (".../kova-1000"), down to the last one alone, so the reason stays whole.
std::string directory_beside(const std::string& dir, std::size_t reason_size) {
    const std::size_t room = CAUSE_WIDTH > reason_size + 2 ? CAUSE_WIDTH - 2 - reason_size : 0;
    if (dir.size() <= room) return dir;
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1))
        if (dir.size() - slash + 3 <= room) return "..." + dir.substr(slash);
    const std::size_t last = dir.rfind('/');
    return last == std::string::npos || last + 1 == dir.size() ? dir : dir.substr(last + 1);
}

void note_queue_cause(const char* file) {
    const int err = errno;
    if (!spooler_directory()[0] && spooler_start_problem()[0]) {
        // No spool directory could be made: name it and the system's reason.
        const std::string problem = spooler_start_problem();
        const std::size_t cut = problem.rfind(": ");
        if (cut == std::string::npos) set_error_cause("", problem.c_str());
        else set_error_cause(directory_beside(problem.substr(0, cut), problem.size() - cut - 2).c_str(),
                             problem.c_str() + cut + 2);
        return;
    }
    set_error_cause(file, err ? std::strerror(err) : "could not be queued for printing");
}

// A directory of that name is the user's and stays.
void remove_report_file() { remove_file(REPORT_FILE_NAME); }

bool channel_has_work(int channel) {
    return spooler_channel_state(channel) == CHANNEL_PRINTING || spooler_queue_length(channel) > 0;
}

// The status word and the error dialog naming the printer and what went wrong, for the
// cause already noted.
void tell_print_error() {
    show_status("PRINT ERROR");
    ui().general_error_dialog(MODE_PRINT);
}

bool open_failure_told[SPOOL_CHANNELS] = {};
// Set while a failure's dialog is up or the print progress follows a job: the waits of
// their dialogs step the spooler through the idle hook too, and what fails meanwhile is
// told afterwards, once.
bool telling = false;

struct Telling {
    bool was = telling;
    Telling() { telling = true; }
    ~Telling() { telling = was; }
    Telling(const Telling&) = delete;
    Telling& operator=(const Telling&) = delete;
};

// Queues a file on the chosen printer and follows it. 0 when it could not be queued
// (the dialog for HandlerMode was shown).
int print_file(const char* path) {
    errno = 0;
    if (queue_job(path, JOB_VALUE, printer_port, nullptr) != 0) {
        note_queue_cause(path);
        ui().general_error_dialog(HandlerMode);
        return 0;
    }
    print_progress();
    return 1;
}

} // namespace

int printer_ready_test() {
    clear_error_cause();
    if (printer_status_ready(printer_driver().status(printer_port))) return 1;
    note_print_cause(printer_port, "command not found", "cannot be written");
    ui().general_error_dialog(MODE_PRINT);
    return 0;
}

void print_progress() {
    const int channel = printer_port;
    const Telling following;
    Window w({.col = 25, .row = 10, .width = 36, .height = 6});
    w.add_text(1, 0, "    Printing configuration file");
    w.add_text(2, 0, "    WARNING: May exceed 40 pages");
    w.add_text(4, 0, " Press <ESC> to cancel print job...");
    w.open();

    // Sent once, into the job's own stream where it is still open: a print command's job
    // gets it before its input closes.
    bool fed = false;
    auto form_feed = [&] {
        if (!fed) printer_driver().print_char(channel, FORM_FEED);
        fed = true;
    };
    // Only this printer's state counts: a failure elsewhere is the idle hook's to tell.
    auto own_failure = [channel] {
        return spooler_channel_state(channel) == CHANNEL_ERROR || spooler_open_failed(channel);
    };
    for (;;) {
        spooler_step();
        // The last job is this one; one left by an earlier run may be ahead of it.
        if (spooler_job_sent(channel) && spooler_queue_length(channel) == 0) form_feed();
        // A job ahead of this one that failed is told, and this one goes on.
        if (spooler_channel_state(channel) == CHANNEL_ERROR && spooler_queue_length(channel) > 0) {
            note_failure(channel);
            if (spooler_clear_failure(channel)) {
                tell_print_error();
                show_status("PRINTING");
                continue;
            }
        }
        if (own_failure() || !channel_has_work(channel)) break;
        bool moved = spooler_last_step_work() > 0;
        int key = wait_key(moved ? 0 : BLOCKED_WAIT_MS);
        if (key == KEY_ESC) break;
        // Nobody left to press Esc and nothing moving: stop rather than wait forever.
        if (key < 0 && !moved) break;
    }

    const bool stopped = spooler_channel_state(channel) == CHANNEL_ERROR;
    if (own_failure()) {
        if (stopped) note_failure(channel);
        else note_print_cause(channel, "could not be started", "cannot be opened");
        tell_print_error();
        form_feed();
        cancel_all_printing();
    } else if (channel_has_work(channel)) {
        show_status("PRINT CANCEL");
        // What the destination has not taken yet is not printed; what it has ends on a
        // form feed.
        spooler_stop_feeding(channel);
        form_feed();
        cancel_all_printing();
    } else {
        show_status("PRINT DONE");
        form_feed();
    }
    w.close();
}

namespace {

unsigned earlier_jobs_told = 0;   // the spooler start whose kept jobs were named
bool resumed_shown[SPOOL_CHANNELS] = {};

// Jobs an earlier run left for a destination this channel no longer prints to: named once,
// at the first wait of the run, and kept.
void tell_earlier_jobs() {
    earlier_jobs_told = spooler_starts();
    for (int channel = 0; channel < SPOOL_CHANNELS; ++channel) {
        const long n = spooler_held_jobs(channel);
        if (n <= 0) continue;
        std::string where = spooler_held_destination(channel);
        if (where.empty()) where = "a printer not known";
        // The notice's second line holds "for LPT1 (...)": a longer destination keeps its
        // end, the file or the command's last words.
        constexpr std::size_t room = 25;
        if (where.size() > room) where = "..." + where.substr(where.size() - (room - 3));
        char detail[128];
        const char* port = printer_channel_name(channel);
        if (n == 1)
            std::snprintf(detail, sizeof detail, "a print job of an earlier KOVA waits for %s (%s)", port,
                          where.c_str());
        else
            std::snprintf(detail, sizeof detail, "%ld print jobs of an earlier KOVA wait for %s (%s)", n, port,
                          where.c_str());
        const Telling now;
        ui().problem_notice("NOT PRINTED ON THIS PRINTER", detail);
    }
}

// A job an earlier run left for this same printer is said on the status line while it
// prints, and its end after it.
void show_resumed_jobs() {
    for (int channel = 0; channel < SPOOL_CHANNELS; ++channel) {
        if (spooler_job_resumed(channel)) {
            if (!resumed_shown[channel]) show_status("PRINT RESUMED");
            resumed_shown[channel] = true;
        } else if (resumed_shown[channel]) {
            resumed_shown[channel] = false;
            if (std::strcmp(status_text, "PRINT RESUMED") == 0) show_status("PRINT DONE");
        }
    }
}

} // namespace

int background_print_step() {
    if (earlier_jobs_told != spooler_starts() && !telling) tell_earlier_jobs();
    const int stepped = spooler_step();
    show_resumed_jobs();
    if (stepped != 0 && !telling) {
        const Telling now;
        for (int channel = 0; channel < SPOOL_CHANNELS; ++channel) {
            if (spooler_channel_state(channel) == CHANNEL_ERROR) {
                note_failure(channel);
                // Its job is over; the printer takes the next one (a queue that cannot be
                // updated would bring the failed job round again: everything is dropped).
                if (!spooler_clear_failure(channel)) cancel_all_printing();
                tell_print_error();
            } else if (spooler_open_failed(channel) && !open_failure_told[channel]) {
                // The job stays queued and is tried again: told once, not at every step.
                open_failure_told[channel] = true;
                note_print_cause(channel, "could not be started", "cannot be opened");
                tell_print_error();
            }
        }
    }
    for (int channel = 0; channel < SPOOL_CHANNELS; ++channel)
        if (!spooler_open_failed(channel)) open_failure_told[channel] = false;
    return spooler_busy() ? 1 : 0;
}

void print_dialog(KeyHook key_hook) {
    char name[NAME_MAX_LENGTH + 1] = "";
    Window w({.col = 6, .row = 11, .width = 31, .height = 8,
              .title = "PRINT DATA", .help_chapter = HELP_CHAPTER_PRINT});
    w.key_hook = key_hook;
    w.add_text(3, 2, "Print from file:");
    const FieldSpec fields[] = {
        {.row = 1, .col = 2, .kind = FIELD_BUTTON, .text = " <Print Current Settings> ",
         .prompt = "<ENTER> to print current settings", .value = 1, .hot_key = 3},
        {.row = 4, .col = 3, .kind = FIELD_TEXT, .width = NAME_LENGTH,
         .prompt = "Enter name of file to print", .str = name, .str_size = sizeof name,
         .max_length = NAME_MAX_LENGTH},
        {.row = 6, .col = 4, .kind = FIELD_BUTTON, .text = " <PRINT> ", .prompt = "<ENTER> to print",
         .value = 1000, .hot_key = 2},
        {.row = 6, .col = 17, .kind = FIELD_BUTTON, .text = " <CANCEL> ", .prompt = "<ENTER> to cancel",
         .value = 1001, .hot_key = 2},
    };
    w.add_fields(fields, 4);
    const int name_field = 1;

    for (;;) {
        int r = w.run();
        if (r == 1) {
            if (!ui().no_data_dialog()) continue;
            std::snprintf(name, sizeof name, "%s", REPORT_FILE_NAME);
            w.redraw_field(name_field);
            // The writer follows a symbolic link to its target, which suits Save File; a
            // link planted under this fixed name must not turn the report into a write
            // over some other file.
            remove_report_file();
            HandlerMode = MODE_WRITE_FILE;
            errno = 0;
            int written = write_settings_file(name);
            const int err = errno;
            HandlerMode = MODE_PRINT;
            if (!written) {
                set_error_cause(name, err ? std::strerror(err) : "the report could not be written");
                remove_report_file();
                ui().general_error_dialog(MODE_WRITE_FILE);
                show_status("FAIL");
                continue;
            }
            // The spooler prints from its own copy, so the report goes at once.
            errno = 0;
            if (queue_job(REPORT_FILE_NAME, JOB_VALUE, printer_port, REPORT_TITLE) != 0) {
                note_queue_cause(REPORT_FILE_NAME);
                remove_report_file();
                ui().general_error_dialog(HandlerMode);
                continue;
            }
            remove_report_file();
            show_status("PRINTING");
            print_progress();
            break;
        }
        if (r == 1000) {
            // A name that filled the field may have lost its end: refused, not used cut.
            if (std::strlen(name) >= static_cast<std::size_t>(NAME_MAX_LENGTH)) {
                w.show_prompt("File name too long");
                continue;
            }
            // Opening a FIFO would wait for a writer; only plain files can be printed.
            std::error_code ec;
            std::FILE* f = std::filesystem::is_regular_file(name, ec) ? std::fopen(name, "rb") : nullptr;
            if (!f) {
                ui().file_notice_dialog();
                continue;
            }
            std::fclose(f);
            if (print_file(name)) break;
            continue;
        }
        break;
    }
    w.close();
}

} // namespace kova
