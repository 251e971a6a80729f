#pragma once
// The operations of the other subsystems that the menus start. The shell calls them
// through this table so that the menus can be exercised with recording stand-ins; a
// null entry is an operation this build does not have: its menu item beeps.
#include "link/link_result.h"

namespace kova {

struct ShellActions {
    // File menu
    LinkResult (*read_from_unit)() = nullptr;
    int (*write_to_unit)() = nullptr;       // shows its own dialogs
    int (*printer_ready)() = nullptr;       // 1 ready; shows the printing error itself
    void (*print_dialog)() = nullptr;
    // Edit menu
    void (*edit_system)() = nullptr;
    void (*edit_phone)() = nullptr;
    void (*edit_radio)() = nullptr;
    LinkResult (*voice_clock_form)() = nullptr;   // not ok when it could not read the unit
    void (*edit_call_lists)() = nullptr;
    // Inputs / Outputs menu
    void (*edit_digital_io)() = nullptr;
    void (*edit_analog_inputs)() = nullptr;
    void (*edit_pulse_counters)() = nullptr;
    void (*edit_runtime_meters)() = nullptr;
    // Print spooler
    void (*spooler_start)() = nullptr;
    int (*spooler_step)() = nullptr;        // non-zero while it has work queued
    void (*spooler_cleanup)() = nullptr;
    // Link: set when the user cancelled the search for the unit with Esc
};

// The table the shell uses; empty until the program's entry point installs its operations.
ShellActions& shell_actions();

} // namespace kova
