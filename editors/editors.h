#pragma once
// Entry points of the editors, opened from the Edit menu and the Inputs / Outputs menu.
// Each runs its pick list (where it has one) and its form until the user leaves.

namespace kova {

void edit_analog_inputs();
void edit_digital_io();
void edit_pulse_counters();
void edit_runtime_meters();
void edit_system_settings();
void edit_phone_settings();
void edit_radio_settings();
void edit_call_lists();

} // namespace kova
