#include "ui/file_dialogs.h"

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "config/config_image.h"
#include "files/journal.h"
#include "files/settings_file.h"
#include "platform/kit/kit.h"
#include "services/help_chapters.h"
#include "ui/dialogs.h"
#include "ui/standard_keys.h"
#include "ui/status_line.h"
#include "services/ui_services.h"

namespace kova {

namespace {

constexpr int NAME_POSITIONS = 25;
// A name as long as the system takes for a path; the field scrolls within its positions.
constexpr int NAME_MAX_LENGTH = PATH_MAX - 1;
constexpr int NAME_WINDOW_WIDTH = 41;

std::string program_files[2];

bool same_file(const char* a, const std::string& b) {
    if (b.empty()) return false;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

void set_status(const char* text) {
    set_status_text(text);
    status_line_redraw_field(STATUS_WORD);
}

// The prompt of the name field: the directory a relative name is taken from, its start
// given up when the line is too short ("In .../configs").
std::string directory_prompt(int width) {
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    if (ec) return "Enter the file name";
    const std::string lead = "In ";
    if (static_cast<int>(lead.size() + dir.size()) > width)
        dir = "..." + dir.substr(dir.size() - static_cast<std::size_t>(width - lead.size() - 3));
    return lead + dir;
}

// One name window; run() gives 1 when Enter was pressed in the name field, -1 on Esc.
struct NameWindow {
    char name[NAME_MAX_LENGTH + 1] = "";
    std::string prompt = directory_prompt(NAME_WINDOW_WIDTH);
    Window w;
    NameWindow(int row, const char* title, int chapter) : w(6, row, NAME_WINDOW_WIDTH, 3, title, chapter) {
        w.key_hook = standard_key_handler;
        w.add_text(1, 2, " FILE NAME :");
        w.add_field({.row = 1, .col = 14, .kind = FIELD_TEXT, .width = NAME_POSITIONS, .prompt = prompt.c_str(),
                     .str = name, .str_size = sizeof name, .max_length = NAME_MAX_LENGTH});
    }
    int run() { return w.run(); }
    // A name that filled the field may have lost what was typed after it: it is refused
    // rather than used cut.
    bool too_long() {
        if (std::strlen(name) < static_cast<std::size_t>(NAME_MAX_LENGTH)) return false;
        w.show_prompt("File name too long");
        return true;
    }
};

// The cause of a failed read or write for the general error's prompt line.
// The rejected line when there was one, else the file and the system's reason.
void note_file_cause(const char* path, const SettingsReadReport* report, int err, const char* otherwise) {
    if (report && report->line_number > 0) {
        char line[32];
        std::snprintf(line, sizeof line, "line %ld", report->line_number);
        // The label's padding would push the value out of the prompt line: runs of blanks
        // are shown as one.
        std::string text;
        for (const char* p = report->line_text; *p; ++p)
            if (*p != ' ' || text.empty() || text.back() != ' ') text += *p;
        set_error_cause(line, text.c_str());
    } else {
        set_error_cause(path, err ? std::strerror(err) : otherwise);
    }
}

// Enter ends the run with 1; anything else that ends it (Esc, input gone) leaves.
bool name_entered(int r) { return r > 0 && !kit_input_closed(); }

} // namespace

void set_program_files(const char* executable, const char* help_file) {
    program_files[0] = executable ? executable : "";
    program_files[1] = help_file ? help_file : "";
}

int is_protected_save_name(const char* name) {
    if (is_program_file_name(name)) return 1;
    for (const std::string& f : program_files)
        if (same_file(name, f)) return 1;
    return 0;
}

void read_settings_dialog(const char* start_name) {
    NameWindow nw(7, "READ SETTINGS FROM DISK", HELP_CHAPTER_READ_FILE);
    bool entered = start_name != nullptr && *start_name != '\0';
    if (entered) {
        std::snprintf(nw.name, sizeof nw.name, "%s", start_name);
        nw.w.open();
        kit_flush();
    }
    for (; entered || name_entered(nw.run()); entered = false) {
        if (nw.too_long()) continue;
        file_error_shown = 0;
        SettingsReadReport report;
        errno = 0;
        if (read_settings_file(nw.name, &report)) {
            set_status("DONE");
            changes_pending = 0;
            delete_journal();
            break;
        }
        const int err = errno;
        if (!file_error_shown) {
            note_file_cause(nw.name, &report, err, "read error");
            general_error_dialog(1);
        }
        set_status("FAIL");
    }
    nw.w.close();
}

int save_settings_dialog() {
    NameWindow nw(8, "SAVE SETTINGS TO DISK", HELP_CHAPTER_SAVE_FILE);
    int saved = 0;
    while (!saved && name_entered(nw.run())) {
        if (nw.too_long()) continue;
        if (is_protected_save_name(nw.name)) {
            general_error_dialog(7);
            continue;
        }
        if (settings_file_exists(nw.name) && !overwrite_dialog()) continue;
        file_error_shown = 0;
        errno = 0;
        if (save_settings_file(nw.name)) {
            saved = 1;
            changes_pending = 0;
            set_status("DONE");
            break;
        }
        const int err = errno;
        if (!file_error_shown) {
            // The writer names the system's reason itself; errno may be another call's by now.
            if (!error_cause_known()) note_file_cause(nw.name, nullptr, err, "the file could not be written");
            general_error_dialog(2);
        }
        set_status("FAIL");
    }
    nw.w.close();
    return saved;
}

} // namespace kova
