/*
 * Runs the main window: a menu bar whose choices open the File and Edit menus, the port dialog or
 * the help, with the I/O menu reached from Edit. Each menu loops on its window's run() and acts on
 * the value of the chosen item. Operations come from the function pointers that shell_actions()
 * returns, where null marks one as unavailable. The File menu sets HandlerMode before an operation
 * and puts it back to idle afterwards. A decision to exit travels as a 1 from exit_program through
 * run_file_menu to run_main_window, which then closes its windows.
 */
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

// The text is set before the redraw, so that the field is drawn with the new word.
void set_status(const char* text) {
    set_status_text(text);
    status_line_redraw_field(STATUS_WORD);
}

// A pull-down menu item, in column 1 of its menu.
struct PullDownItem {
    std::int16_t row = 0, width = 0;
    const char* text = nullptr;
    std::int16_t hot_key = -1;   // position in text
    const char* prompt = nullptr;
    int value = 0;
};

// A missing operation keeps its place but loses its hot key and tells so in the prompt line.
MenuItem item(const PullDownItem& i, bool available) {
    // The value is kept in both cases, so the menus still test for a missing operation before they
    // call it. The hot key of -1 is also what run_edit_menu looks at to find its first usable
    // item.
    return {.row = i.row, .col = 1, .width = i.width, .text = i.text,
            .hot_key = static_cast<std::int16_t>(available ? i.hot_key : -1),
            .prompt = available ? i.prompt : UNAVAILABLE_PROMPT, .value = i.value};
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
    // With no pending change and no `ask`, the program ends without a question.
    if (!changes_pending && !ask) return 1;
    int answer = exit_dialog();
    if (answer == BUTTON_NO) return 1;
    // NO has already ended the program without saving; an answer that is neither NO nor YES stays
    // in it.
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
    // A save dialog left without writing gives 0, so answering YES does not end the program until
    // a file has been written.
    return saved;
}

} // namespace

// Gives 1 to end the program and 0 to go back to the form. exit_program sets HandlerMode to idle
// on its YES path, so the mode of the open form has to be kept across the call.
int interrupt_exit_questions() {
    // Asked over whatever form is open, which goes on as it was when the answer is to stay.
    const ScopedHandlerMode keep(HandlerMode);
    // What an open form holds is neither journalled nor in the file YES writes: say so,
    // and let CANCEL lead back to the form's SAVE even when nothing else would be lost.
    if (open_forms_hold_unsaved_edits()) {
        problem_notice_dialog("THE OPEN FORM'S EDITS ARE NOT SAVED",
                              "Leaving loses them, also after YES. To keep them: CANCEL, SAVE the form.");
        // With changes_pending at 0 the program would otherwise end at once, leaving no CANCEL to
        // lead back to the form.
        return exit_program(true);
    }
    return exit_program();
}

// Puts the configuration image and the shell's shared state back to their starting values. Unlike
// set_status, this sets the status text without asking for a redraw.
void shell_state_reset() {
    reset_config_image();
    com_port = 1;
    printer_port = 0;
    HandlerMode = MODE_IDLE;
    playback_countdown = 0;
    set_status_text("IDLE");
}

// Gives 1 when the program is to end and 0 when Esc closes the menu.
int run_file_menu() {
    const ShellActions& a = shell_actions();
    const bool unit = a.read_from_unit != nullptr, write = a.write_to_unit != nullptr;
    // Printing needs both pointers, as the ready test is called before the dialog.
    const bool print = a.printer_ready != nullptr && a.print_dialog != nullptr;
    const MenuItem items[] = {
        item({.row = 0, .width = 18, .text = " <Open File>      ", .hot_key = 2,
              .prompt = "Load settings from disk", .value = 1},
             true),
        item({.row = 1, .width = 18, .text = " <Save File>      ", .hot_key = 2,
              .prompt = "Save current settings to disk", .value = 2},
             true),
        item({.row = 2, .width = 18, .text = " <Read from Unit> ", .hot_key = 2,
              .prompt = "Read current unit settings", .value = 3},
             unit),
        item({.row = 3, .width = 18, .text = " <Write to Unit>  ", .hot_key = 2,
              .prompt = "Program unit with current settings", .value = 4},
             write),
        item({.row = 4, .width = 18, .text = " <Print>          ", .hot_key = 2,
              .prompt = "Print file or current settings", .value = 5},
             print),
        item({.row = 5, .width = 18, .text = " <Exit Program>   ", .hot_key = 3,
              .prompt = "Close KOVA program", .value = 6},
             true),
    };
    Window w({.col = 3, .row = 4, .width = 34, .height = 7, .help_chapter = HELP_CHAPTER_FILE_MENU});
    menu_window_setup(w);
    add_menu_items(w, items, 6);
    int result = 0;
    for (;;) {
        int r = w.run();
        if (r >= 1 && r <= 6) file_menu_tones();
        set_status("IDLE");
        // Tested before the choice is acted on: once input is gone nobody can answer a dialog, so
        // the result is 1 without the exit questions.
        if (kit_input_closed()) {
            result = 1;
            break;
        }
        // Inside the switch, `continue` runs the menu again, while `break` leaves only the switch
        // and reaches the `break` below it, which ends the loop.
        switch (r) {
        case 1:
            HandlerMode = MODE_READ_FILE;
            read_settings_dialog();
            HandlerMode = MODE_IDLE;
            continue;
        case 2:
            HandlerMode = MODE_WRITE_FILE;
            // A 0 from no_data_dialog skips the save, but the mode still goes back to idle.
            if (no_data_dialog()) save_settings_dialog();
            HandlerMode = MODE_IDLE;
            continue;
        case 3:
            // Keeps a null pointer from being called if the item is chosen although its operation
            // is missing.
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
            // The ready test runs while the mode is still idle. Print mode starts only once it
            // succeeds; a 0 returns to the menu.
            if (a.printer_ready()) {
                HandlerMode = MODE_PRINT;
                a.print_dialog();
                HandlerMode = MODE_IDLE;
            }
            continue;
        case 6:
            // A 0 means that the user chose to stay or that no file was saved, so the menu comes
            // up again.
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
    // The menu does not open when no_data_dialog gives 0, the same condition that guards saving
    // and writing to the unit.
    if (!no_data_dialog()) return;
    const ShellActions& a = shell_actions();
    // Indexed by the item value less 1. Slots 3 and 4 stay null because values 4 and 5 are handled
    // before the table is used; Call Lists, value 6, is slot 5.
    void (*const plain[])() = {a.edit_system, a.edit_phone, a.edit_radio, nullptr, nullptr, a.edit_call_lists};
    const MenuItem items[] = {
        item({.row = 0, .width = 20, .text = " <System>           ", .hot_key = 2,
              .prompt = "Edit System settings", .value = 1},
             a.edit_system),
        item({.row = 1, .width = 20, .text = " <Phone>            ", .hot_key = 2,
              .prompt = "Edit Telephone settings", .value = 2},
             a.edit_phone),
        item({.row = 2, .width = 20, .text = " <Radio>            ", .hot_key = 2,
              .prompt = "Edit Radio settings", .value = 3},
             a.edit_radio),
        item({.row = 3, .width = 20, .text = " <Voice / Clock>    ", .hot_key = 2,
              .prompt = "Record/Play voice, set Clock", .value = 4},
             a.voice_clock_form),
        item({.row = 4, .width = 20, .text = " <Inputs / Outputs> ", .hot_key = 2,
              .prompt = "Edit I/O settings", .value = 5},
             true),
        item({.row = 5, .width = 20, .text = " <Call Lists>       ", .hot_key = 2,
              .prompt = "Edit Phone/Radio call sequences", .value = 6},
             a.edit_call_lists),
    };
    Window w({.col = 3, .row = 4, .width = 31, .height = 7, .help_chapter = HELP_CHAPTER_EDIT_MENU});
    menu_window_setup(w);
    add_menu_items(w, items, 6);
    // The bar starts on the first item this build can open.
    for (int i = 0; i < 6; ++i)
        if (items[i].hot_key >= 0) {
            // The item's index serves as its field number because the items are the first fields
            // added. <Inputs / Outputs> is always available, so the search ends at index 4 at the
            // latest.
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
            const LinkResult voice = a.voice_clock_form();
            // The voice form reports a link result, unlike the plain editors. Cancelling shows its
            // own notice and other failures the general error, both while HandlerMode is still
            // MODE_VOICE.
            if (!voice.ok()) {
                set_status(result_word(voice, "", "ABORTED"));
                if (voice.cancelled()) link_aborted_dialog();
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
    // Indexed by item value less 1, so this order must match the values 1 to 4 given to the items
    // below.
    void (*const editors[])() = {a.edit_digital_io, a.edit_analog_inputs, a.edit_pulse_counters,
                                 a.edit_runtime_meters};
    // Read once as the menu opens, so a change of the option shows the next time it is opened.
    const bool analog = (config.system.system_options & OPT_ANALOG_1) != 0;
    Window w({.col = 4, .row = 10, .width = 28, .height = 5, .help_chapter = HELP_CHAPTER_IO_MENU});
    menu_window_setup(w);
    const MenuItem digital =
        item({.row = 0, .width = 26, .text = " <Digital Inputs/Outputs> ", .hot_key = 2,
              .prompt = "Define digital alarm levels", .value = 1},
             editors[0]);
    const MenuItem analog_item =
        item({.row = 1, .width = 26, .text = " <Analog Inputs>          ", .hot_key = 2,
              .prompt = "Define analog alarm levels", .value = 2},
             editors[1]);
    const MenuItem rest[] = {
        item({.row = 2, .width = 26, .text = " <Pulse Counters>         ", .hot_key = 2,
              .prompt = "Set digital inputs as event counters", .value = 3},
             editors[2]),
        item({.row = 3, .width = 26, .text = " <Runtime Meters>         ", .hot_key = 2,
              .prompt = "Set digital input to log run-time", .value = 4},
             editors[3]),
    };
    // Added in three calls because the order of adding decides the field numbers: digital first,
    // then analog or its empty filler, then the other two.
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

// Returns only when input is closed or the File menu asks to end the program.
void run_main_window(const char* start_file) {
    // The frame with the title is drawn once; the menu bar on its first interior row is a
    // window of its own, so that running it never paints over the status line below.
    Window frame({.col = 1, .row = 2, .width = 78, .height = 22,
                  .title = MAIN_TITLE, .help_chapter = HELP_CHAPTER_MAIN});
    frame.open();
    Window bar({.col = 1, .row = 2, .width = 78, .height = 1, .help_chapter = HELP_CHAPTER_MAIN});
    bar.set_border(false);
    bar.kind = WindowKind::MenuBar;
    bar.key_hook = standard_key_handler;
    bar.hot_key_chooses = true;
    // Each item starts where the one before it ends: 1 + 6 = 7, 7 + 6 = 13, 13 + 7 = 20. Changing
    // a width means moving the columns after it.
    const MenuItem items[] = {
        {.row = 0, .col = 1, .width = 6, .text = " File ", .hot_key = 1, .prompt = nullptr, .value = 1},
        {.row = 0, .col = 7, .width = 6, .text = " Edit ", .hot_key = 1, .prompt = nullptr, .value = 2},
        {.row = 0, .col = 13, .width = 7, .text = " Ports ", .hot_key = 1, .prompt = nullptr, .value = 3},
        {.row = 0, .col = 20, .width = 57, .text = " Help                                                    ",
         .hot_key = 1, .prompt = nullptr, .value = 4},
    };
    add_menu_items(bar, items, 4);
    bar.open();
    status_line_create(com_port);
    idle_hook_reset();
    // Installed after the status line is created and removed before it is closed, so the hook is
    // not active without one.
    set_idle_hook(shell_idle_hook);
    if (start_file && *start_file) {
        // As File > Open File with the name typed in.
        HandlerMode = MODE_READ_FILE;
        read_settings_dialog(start_file);
        HandlerMode = MODE_IDLE;
    }
    for (;;) {
        // Redrawn on every pass, since the menu or dialog just left may have changed what they
        // show; the Ports dialog sets com_port, for one.
        status_line_redraw_field(STATUS_COM_PORT);
        status_line_redraw_field(STATUS_DEVICE);
        status_line_redraw_field(STATUS_VERSION);
        int r = bar.run();
        if (kit_input_closed()) break;
        if (r == 1) {
            // Among the four choices only this one can leave the loop; the others come back to the
            // bar.
            if (run_file_menu()) break;
        } else if (r == 2) {
            run_edit_menu();
        } else if (r == 3) {
            // The result replaces the port whatever way the dialog was left, so it has to give the
            // old number back when nothing was changed.
            com_port = port_settings_dialog(com_port);
        } else if (r == 4) {
            help_show(HELP_CHAPTER_MAIN, 1);
        }
        // Esc and anything else: stay on the menu bar.
    }
    // Taken down in the reverse order of the setup: hook, status line, bar, frame.
    set_idle_hook(nullptr);
    status_line_close();
    bar.close();
    frame.close();
}

} // namespace kova
