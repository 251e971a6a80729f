#include "ui/file_dialogs.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "config/config_image.h"
#include "files/journal.h"
#include "files/settings_file.h"
#include "platform/kit.h"
#include "ui/dialogs.h"
#include "ui/standard_keys.h"
#include "ui/status_line.h"
#include "services/ui_services.h"

namespace kova {

namespace {

constexpr int NAME_POSITIONS = 25;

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

// One name window; run() gives 1 when Enter was pressed in the name field, -1 on Esc.
struct NameWindow {
    char name[NAME_POSITIONS + 1] = "";
    Window w;
    NameWindow(int row, const char* title, int chapter) : w(6, row, 41, 3, title, chapter) {
        w.key_hook = standard_key_handler;
        w.add_text(1, 2, " FILE NAME :");
        w.add_field({.row = 1, .col = 14, .kind = FIELD_TEXT, .width = NAME_POSITIONS, .str = name,
                     .str_size = sizeof name});
    }
    int run() { return w.run(); }
};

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

void read_settings_dialog() {
    NameWindow nw(7, "READ SETTINGS FROM DISK", HELP_CHAPTER_READ_FILE);
    while (name_entered(nw.run())) {
        file_error_shown = 0;
        if (read_settings_file(nw.name)) {
            set_status("DONE");
            changes_pending = 0;
            delete_journal();
            break;
        }
        if (!file_error_shown) general_error_dialog(1);
        set_status("FAIL");
    }
    nw.w.close();
}

int save_settings_dialog() {
    NameWindow nw(8, "SAVE SETTINGS TO DISK", HELP_CHAPTER_SAVE_FILE);
    int saved = 0;
    while (!saved && name_entered(nw.run())) {
        if (is_protected_save_name(nw.name)) {
            general_error_dialog(7);
            continue;
        }
        if (settings_file_exists(nw.name) && !overwrite_dialog()) continue;
        file_error_shown = 0;
        if (save_settings_file(nw.name)) {
            saved = 1;
            changes_pending = 0;
            set_status("DONE");
            break;
        }
        if (!file_error_shown) general_error_dialog(2);
        set_status("FAIL");
    }
    nw.w.close();
    return saved;
}

} // namespace kova
