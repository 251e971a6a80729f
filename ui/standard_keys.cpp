#include "ui/standard_keys.h"

#include "platform/kit/field_value.h"

namespace kova {

namespace {

bool edits_with_arrows(Window& w) {
    const int n = w.current_field();
    if (n < 0) return false;
    const FieldKind k = w.field(n).kind;
    return field::is_entry(k) || field::is_picture(k);
}

} // namespace

int standard_key_handler(Window& w, int key) {
    switch (key) {
    case KEY_ESC:
        w.end_run(-1);
        return 1;
    case KEY_SHIFT_TAB:
        w.move_prev();   // no wrap at the first field
        return 1;
    case KEY_TAB:
        if (w.kind == WindowKind::EndsOnLastTab && w.at_last_field()) {
            // The field being left is checked first, as for any other move.
            if (w.leave_check()) w.end_run(RESULT_TAB_AT_END);
            return 1;
        }
        w.move_next();
        return 1;
    case KEY_F1:
        w.show_help();
        return 1;
    case KEY_UP:
        w.move_up();
        return 1;
    case KEY_DOWN:
        w.move_down();
        return 1;
    case KEY_LEFT:
    case KEY_RIGHT:
        // In a field that is typed into they move the cursor within it; elsewhere (buttons,
        // radio buttons, items) they move to the field beside, as Up and Down do above.
        if (w.kind != WindowKind::MenuBar && edits_with_arrows(w)) return 0;
        key == KEY_LEFT ? w.move_left() : w.move_right();
        return 1;
    default:
        return 0;
    }
}

} // namespace kova
