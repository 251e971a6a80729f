#pragma once
// The item editors of the Inputs / Outputs menu, opened from their pick lists. Each
// takes the item index from 0 (the context argument is unused) and returns its form
// result: 1 NEXT, 2 PREVIOUS, 1000 saved, 1001 CANCEL, -1 Esc.
#include <cstdint>

namespace kova {

int analog_input_editor(int index, int context = 0);
int digital_point_editor(int index, int context = 0);
int pulse_counter_editor(int index, int context = 0);
int runtime_meter_editor(int index, int context = 0);

// The analog scaling check of SAVE: 0 passes, 10 low above high, 9 set point or
// hysteresis out of range. level 0 is HIGH, 1 LOW.
int analog_scaling_error(float low, float high, float set_point, float hysteresis, std::int16_t level);

} // namespace kova
