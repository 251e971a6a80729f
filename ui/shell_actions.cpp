#include "ui/shell_actions.h"

#include "editors/editors.h"

namespace kova {

ShellActions default_shell_actions() {
    ShellActions a;
    a.edit_digital_io = edit_digital_io;
    a.edit_analog_inputs = edit_analog_inputs;
    a.edit_pulse_counters = edit_pulse_counters;
    a.edit_runtime_meters = edit_runtime_meters;
    return a;
}

ShellActions& shell_actions() {
    static ShellActions actions = default_shell_actions();
    return actions;
}

} // namespace kova
