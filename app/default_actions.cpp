/*
 * Fills the table of operations that the shell calls through. Most slots take a function as it
 * stands. Three are wrapped in a lambda, which supplies a fixed argument such as the key handler
 * that both dialogs share.
 */
#include "app/default_actions.h"

#include "editors/editors.h"
#include "editors/voice_clock_editor.h"
#include "link/transfers.h"
#include "link/unit_link.h"
#include "print/print_report.h"
#include "print/spooler.h"
#include "ui/standard_keys.h"

namespace kova {

ShellActions default_shell_actions() {
    ShellActions a;
    a.read_from_unit = read_from_unit;
    // The slot gets 1 however the dialog ended, so a caller cannot learn from the result whether
    // anything was written.
    a.write_to_unit = [] {
        write_dialog(standard_key_handler);
        return 1;
    };
    a.printer_ready = printer_ready_test;
    a.print_dialog = [] { print_dialog(standard_key_handler); };
    a.edit_system = edit_system_settings;
    a.edit_phone = edit_phone_settings;
    a.edit_radio = edit_radio_settings;
    a.edit_digital_io = edit_digital_io;
    a.edit_analog_inputs = edit_analog_inputs;
    a.edit_pulse_counters = edit_pulse_counters;
    a.edit_runtime_meters = edit_runtime_meters;
    a.edit_call_lists = edit_call_lists;
    a.voice_clock_form = voice_clock_form;
    // Jobs left queued by a run that ended without its clean-up are printed after the start.
    a.spooler_start = [] { spooler_start(1); };
    a.spooler_step = background_print_step;
    a.spooler_cleanup = spooler_cleanup;
    return a;
}


} // namespace kova
