#include "ui/shell_ui.h"

#include "platform/kit/kit.h"
#include "ui/dialogs.h"
#include "ui/status_line.h"

namespace kova {

void ShellUi::redraw_status_field(int field) { status_line_redraw_field(field); }
void ShellUi::redraw_status_line() { status_line_redraw(); }
// The kova:: prefix is needed here and below: the bare name would find the member itself and
// recurse without end.
void ShellUi::busy_open() { kova::busy_open(); }
void ShellUi::busy_advance(unsigned counter) { kova::busy_advance(counter); }
void ShellUi::busy_text(const char* text) { kova::busy_text(text); }
void ShellUi::busy_close() { kova::busy_close(); }
void ShellUi::general_error_dialog(int code) { kova::general_error_dialog(code); }
void ShellUi::transfer_cancelled_dialog() { kova::transfer_cancelled_dialog(); }
void ShellUi::file_notice_dialog() { kova::file_notice_dialog(); }
int ShellUi::overwrite_dialog() { return kova::overwrite_dialog(); }
void ShellUi::link_aborted_dialog() { kova::link_aborted_dialog(); }
int ShellUi::save_changes_dialog() { return kova::save_changes_dialog(); }
int ShellUi::no_data_dialog() { return kova::no_data_dialog(); }

void ShellUi::problem_notice(const char* heading, const char* detail) {
    kova::problem_notice_dialog(heading, detail);
}

int ShellUi::poll_key() {
    // Zero and negative results all become 0, so callers see either a key or nothing.
    int key = kit_poll_key();
    return key > 0 ? key : 0;
}

bool ShellUi::input_closed() { return kit_input_closed(); }

ShellUi& shell_ui() {
    static ShellUi instance;
    return instance;
}

} // namespace kova
