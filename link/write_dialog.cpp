// The "WRITE SETTINGS TO UNIT" dialog.
#include <string>

#include "config/handler_mode.h"
#include "files/journal.h"
#include "link/transfers.h"
#include "platform/kit/kit.h"
#include "services/help_chapters.h"
#include "services/ui_services.h"

namespace kova {

namespace {

constexpr int WRITE_ALL = 999;
constexpr int WRITE_CHANGES = 1000;
constexpr int WRITE_CANCEL = 1001;

// Whether the write went through.
bool finish(const LinkResult& r) {
    set_status_text(result_word(r, "DONE"));
    if (r.ok()) delete_journal();   // the unit now equals memory
    return r.ok();
}

} // namespace

void write_dialog(KeyHook key_hook) {
    ScopedHandlerMode mode(MODE_WRITE_UNIT);
    const FieldSpec fields[] = {
        {.row = 1, .col = 5, .kind = FIELD_BUTTON, .text = " <ALL Settings> ",
         .prompt = "Write all settings to unit", .value = WRITE_ALL, .hot_key = 2},
        {.row = 2, .col = 5, .kind = FIELD_BUTTON, .text = " <CHANGES Only> ",
         .prompt = "Write only changed settings", .value = WRITE_CHANGES, .hot_key = 10},
        {.row = 4, .col = 8, .kind = FIELD_BUTTON, .text = " <CANCEL> ",
         .prompt = "Exit without writing to unit", .value = WRITE_CANCEL, .hot_key = 2},
    };
    Window w({.col = 6, .row = 10, .width = 28, .height = 6, .title = "WRITE SETTINGS TO UNIT",
              .help_chapter = HELP_CHAPTER_WRITE_UNIT});
    w.key_hook = key_hook;
    w.add_fields(fields, 3);
    for (;;) {
        int r = w.run();
        if (r == WRITE_ALL) {
            const bool ok = finish(write_all_settings());
            ui().redraw_status_field(2);
            if (ok) break;
        } else if (r == WRITE_CHANGES) {
            if (*journal_missing_reason()) {
                // The unit would lack the edits the journal could not take, yet say DONE.
                const std::string detail = std::string(journal_missing_reason()) + ". ALL Settings sends every edit.";
                ui().problem_notice("CHANGES NOT JOURNALLED", detail.c_str());
                continue;
            }
            if (!journal_exists()) {
                ui().file_notice_dialog();   // "CONFIGURATION HAS" / "NOT BEEN MODIFIED"
                continue;
            }
            const bool ok = finish(write_changes_only());
            ui().redraw_status_field(2);
            if (ok) break;
        } else {
            break;
        }
        if (kit_input_closed()) break;
    }
    w.close();
}

} // namespace kova
