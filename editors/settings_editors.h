#pragma once
// The telephone and radio settings forms of the Edit menu and the pickers they open.
#include <cstdint>

namespace kova {

// "PHONE SETTINGS"; stores and journals its own changes on SAVE.
void phone_settings_form();
// "TAP PAGING PARAMETERS"; stores and journals its own changes on SAVE.
void tap_paging_form();
// "TAP FORMAT": the modem format (speed index * 3 + parity index) to keep; a format
// outside 0..17 counts as 0.
int tap_format_picker(int format);
// The speed and parity texts of a modem format ("" for a speed index outside 0..4).
const char* tap_speed_text(int format);
const char* tap_parity_text(int format);

// "RADIO SETTINGS"; its pickers store at once and the form journals what they changed.
void radio_settings_form();
// "TWO TONE TIMING" and "POCSAG FORMAT": store their choice into the configuration
// image on SAVE, unjournalled.
void two_tone_timing_picker();
void pocsag_format_picker();
// The display texts of the pickers' values on the radio form ("" outside the tables).
const char* two_tone_text(int timing);
const char* pocsag_format_text(int format);

} // namespace kova
