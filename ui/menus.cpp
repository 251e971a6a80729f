#include "ui/menus.h"

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "platform/kit/help.h"
#include "platform/kit/kit.h"
#include "services/help_chapters.h"
#include "ui/dialogs.h"
#include "ui/editor_pattern.h"
#include "ui/file_dialogs.h"
#include "ui/port_dialog.h"
#include "ui/shell_actions.h"
#include "ui/standard_keys.h"
#include "ui/status_line.h"
#include "services/ui_services.h"

namespace kova {

const char* const MAIN_TITLE = "Olvane Hardware Configuration Program, Version 3.10";

namespace {

constexpr const char* UNAVAILABLE_PROMPT = "Not available in this version";

void set_status(const char* text) {
    set_status_text(text);
    status_line_redraw_field(STATUS_WORD);
}

// A pull-down menu item; a missing operation keeps its place but loses its hot key and
// tells so in the prompt line.
MenuItem item(int row, int width, const char* text, int hot, const char* prompt, int value, bool available) {
    return MenuItem{static_cast<std::int16_t>(row), 1, static_cast<std::int16_t>(width), text,
                    static_cast<std::int16_t>(available ? hot : -1), available ? prompt : UNAVAILABLE_PROMPT,
                    value};
}

void menu_window_setup(Window& w) {
    w.key_hook = standard_key_handler;
    w.hot_key_chooses = true;
}

void file_menu_tones() {
    kit_sound(10000, 2);
    kit_sound(20000, 2);
    kit_sound(30000, 2);
}

// Exit Program: 1 to end the program, 0 to stay in the File menu. With `ask`, the exit
// question is asked even when nothing is journalled.
int exit_program(bool ask = false) {
    if (!changes_pending && !ask) return 1;
    int answer = exit_dialog();
    if (answer == BUTTON_NO) return 1;
    if (answer != BUTTON_YES) return 0;
    HandlerMode = MODE_WRITE_FILE;
    // The same rule as Save File: after a read that failed half way, the image is partly
    // the unit's and partly blank, and must not be saved as if it were complete.
    if (!no_data_dialog()) {
        HandlerMode = MODE_IDLE;
        return 0;
    }
    int saved = save_settings_dialog();
    HandlerMode = MODE_IDLE;
    return saved;
}

} // namespace

int interrupt_exit_questions() {
    // Asked over whatever form is open, which goes on as it was when the answer is to stay.
    const ScopedHandlerMode keep(HandlerMode);
    // What an open form holds is neither journalled nor in the file YES writes: say so,
    // and let CANCEL lead back to the form's SAVE even when nothing else would be lost.
    if (open_forms_hold_unsaved_edits()) {
        problem_notice_dialog("THE OPEN FORM'S EDITS ARE NOT SAVED",
                              "Leaving loses them, also after YES. To keep them: CANCEL, SAVE the form.");
        return exit_program(true);
    }
    return exit_program();
}

void shell_state_reset() {
    reset_config_image();
    com_port = 1;
    printer_port = 0;
    HandlerMode = MODE_IDLE;
    playback_countdown = 0;
    set_status_text("IDLE");
}

int run_file_menu() {
    const ShellActions& a = shell_actions();
    const bool unit = a.read_from_unit != nullptr, write = a.write_to_unit != nullptr;
    const bool print = a.printer_ready != nullptr && a.print_dialog != nullptr;
    const MenuItem items[] = {
        item(0, 18, " <Open File>      ", 2, "Load settings from disk", 1, true),
        item(1, 18, " <Save File>      ", 2, "Save current settings to disk", 2, true),
        item(2, 18, " <Read from Unit> ", 2, "Read current unit settings", 3, unit),
        item(3, 18, " <Write to Unit>  ", 2, "Program unit with current settings", 4, write),
        item(4, 18, " <Print>          ", 2, "Print file or current settings", 5, print),
        item(5, 18, " <Exit Program>   ", 3, "Close KOVA program", 6, true),
    };
    Window w(3, 4, 34, 7, nullptr, HELP_CHAPTER_FILE_MENU);
    menu_window_setup(w);
    add_menu_items(w, items, 6);
    int result = 0;
    for (;;) {
        int r = w.run();
        if (r >= 1 && r <= 6) file_menu_tones();
        set_status("IDLE");
        if (kit_input_closed()) {
            result = 1;
            break;
        }
        switch (r) {
        case 1:
            HandlerMode = MODE_READ_FILE;
            read_settings_dialog();
            HandlerMode = MODE_IDLE;
            continue;
        case 2:
            HandlerMode = MODE_WRITE_FILE;
            if (no_data_dialog()) save_settings_dialog();
            HandlerMode = MODE_IDLE;
            continue;
        case 3:
            if (!unit) {
                kit_beep();
                continue;
            }
            HandlerMode = MODE_READ_UNIT;
            set_status(result_word(a.read_from_unit(), "DONE"));
            HandlerMode = MODE_IDLE;
            continue;
        case 4:
            if (!write) {
                kit_beep();
                continue;
            }
            HandlerMode = MODE_WRITE_UNIT;
            if (no_data_dialog()) a.write_to_unit();
            HandlerMode = MODE_IDLE;
            continue;
        case 5:
            if (!print) {
                kit_beep();
                continue;
            }
            if (a.printer_ready()) {
                HandlerMode = MODE_PRINT;
                a.print_dialog();
                HandlerMode = MODE_IDLE;
            }
            continue;
        case 6:
            if (exit_program()) {
                result = 1;
                break;
            }
            continue;
        default: break;   // Esc
        }
        break;
    }
    w.close();
    return result;
}

void run_edit_menu() {
    if (!no_data_dialog()) return;
    const ShellActions& a = shell_actions();
    void (*const plain[])() = {a.edit_system, a.edit_phone, a.edit_radio, nullptr, nullptr, a.edit_call_lists};
    const MenuItem items[] = {
        item(0, 20, " <System>           ", 2, "Edit System settings", 1, a.edit_system),
        item(1, 20, " <Phone>            ", 2, "Edit Telephone settings", 2, a.edit_phone),
        item(2, 20, " <Radio>            ", 2, "Edit Radio settings", 3, a.edit_radio),
        item(3, 20, " <Voice / Clock>    ", 2, "Record/Play voice, set Clock", 4, a.voice_clock_form),
        item(4, 20, " <Inputs / Outputs> ", 2, "Edit I/O settings", 5, true),
        item(5, 20, " <Call Lists>       ", 2, "Edit Phone/Radio call sequences", 6, a.edit_call_lists),
    };
    Window w(3, 4, 31, 7, nullptr, HELP_CHAPTER_EDIT_MENU);
    menu_window_setup(w);
    add_menu_items(w, items, 6);
    // The bar starts on the first item this build can open.
    for (int i = 0; i < 6; ++i)
        if (items[i].hot_key >= 0) {
            w.set_current_field(i);
            break;
        }
    for (;;) {
        int r = w.run();
        set_status("IDLE");
        if (r < 1 || r > 6 || kit_input_closed()) break;
        if (r == 5) {
            run_io_menu();
        } else if (r == 4) {
            if (!a.voice_clock_form) {
                kit_beep();
                continue;
            }
            HandlerMode = MODE_VOICE;
            if (!a.voice_clock_form()) {
                bool cancelled = a.link_cancelled && a.link_cancelled();
                set_status(cancelled ? "ABORTED" : "FAIL");
                if (cancelled) link_aborted_dialog();
                else general_error_dialog(6);
            }
            HandlerMode = MODE_IDLE;
        } else if (plain[r - 1]) {
            plain[r - 1]();
        } else {
            kit_beep();
        }
    }
    w.close();
}

void run_io_menu() {
    const ShellActions& a = shell_actions();
    void (*const editors[])() = {a.edit_digital_io, a.edit_analog_inputs, a.edit_pulse_counters,
                                 a.edit_runtime_meters};
    const bool analog = (config.system.system_options & OPT_ANALOG_1) != 0;
    Window w(4, 10, 28, 5, nullptr, HELP_CHAPTER_IO_MENU);
    menu_window_setup(w);
    const MenuItem digital =
        item(0, 26, " <Digital Inputs/Outputs> ", 2, "Define digital alarm levels", 1, editors[0]);
    const MenuItem analog_item =
        item(1, 26, " <Analog Inputs>          ", 2, "Define analog alarm levels", 2, editors[1]);
    const MenuItem rest[] = {
        item(2, 26, " <Pulse Counters>         ", 2, "Set digital inputs as event counters", 3, editors[2]),
        item(3, 26, " <Runtime Meters>         ", 2, "Set digital input to log run-time", 4, editors[3]),
    };
    add_menu_items(w, &digital, 1);
    if (analog) {
        add_menu_items(w, &analog_item, 1);
    } else {
        // Keeps the field numbers (and so the help paragraphs) of the items below; drawn
        // outside the window, never takes the cursor.
        static char empty[1] = "";
        w.add_field({.row = 99, .col = 0, .kind = FIELD_DISPLAY_TEXT, .str = empty});
    }
    add_menu_items(w, rest, 2);
    for (;;) {
        int r = w.run();
        if (r < 1 || r > 4 || kit_input_closed()) break;
        if (editors[r - 1]) editors[r - 1]();
        else kit_beep();
    }
    w.close();
}

void run_main_window(const char* start_file) {
    // The frame with the title is drawn once; the menu bar on its first interior row is a
    // window of its own, so that running it never paints over the status line below.
    Window frame(1, 2, 78, 22, MAIN_TITLE, HELP_CHAPTER_MAIN);
    frame.open();
    Window bar(1, 2, 78, 1, nullptr, HELP_CHAPTER_MAIN);
    bar.set_border(false);
    bar.kind = WindowKind::MenuBar;
    bar.key_hook = standard_key_handler;
    bar.hot_key_chooses = true;
    const MenuItem items[] = {
        {0, 1, 6, " File ", 1, nullptr, 1},
        {0, 7, 6, " Edit ", 1, nullptr, 2},
        {0, 13, 7, " Ports ", 1, nullptr, 3},
        {0, 20, 57, " Help                                                    ", 1, nullptr, 4},
    };
    add_menu_items(bar, items, 4);
    bar.open();
    status_line_create(com_port);
    idle_hook_reset();
    set_idle_hook(shell_idle_hook);
    if (start_file && *start_file) {
        // As File > Open File with the name typed in.
        HandlerMode = MODE_READ_FILE;
        read_settings_dialog(start_file);
        HandlerMode = MODE_IDLE;
    }
    for (;;) {
        status_line_redraw_field(STATUS_COM_PORT);
        status_line_redraw_field(STATUS_DEVICE);
        status_line_redraw_field(STATUS_VERSION);
        int r = bar.run();
        if (kit_input_closed()) break;
        if (r == 1) {
            if (run_file_menu()) break;
        } else if (r == 2) {
            run_edit_menu();
        } else if (r == 3) {
            com_port = port_settings_dialog(com_port);
        } else if (r == 4) {
            help_show(HELP_CHAPTER_MAIN, 1);
        }
        // Esc and anything else: stay on the menu bar.
    }
    set_idle_hook(nullptr);
    status_line_close();
    bar.close();
    frame.close();
}

} // namespace kova
