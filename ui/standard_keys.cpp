#include "ui/standard_keys.h"

namespace kova {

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
        if (w.kind != WindowKind::MenuBar) return 0;
        w.move_left();
        return 1;
    case KEY_RIGHT:
        if (w.kind != WindowKind::MenuBar) return 0;
        w.move_right();
        return 1;
    default:
        return 0;
    }
}

} // namespace kova
