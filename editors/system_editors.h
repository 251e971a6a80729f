#pragma once
// The system settings form of the Edit menu and the windows it opens: the RS-232 speed
// picker, the holiday and user forms and the forms of the five built-in alarms.

namespace kova {

// "SYSTEM SETTINGS"; stores and journals its own changes on SAVE. The windows opened
// from its buttons store theirs on their own SAVE, whatever this form does after.
void system_settings_form();
// "RS232 BAUD RATE": the speed index chosen with OK, or 1001 (no change) for anything
// else, also when OK finds no speed selected (a current index outside the table).
int rs232_speed_picker(int current);
// The speed of an index, right-aligned in six positions; "" outside the speed table.
const char* rs232_speed_text(int index);
// "HOLIDAY SCHEDULE" and "USER PASSWORDS AND ACCESS LEVELS"; each runs once and
// stores and journals its changes on SAVE.
void holiday_form();
void user_form();

// The built-in alarms, one form each over one description.
enum BuiltinAlarm { BUILTIN_ALLS_WELL, BUILTIN_PANIC, BUILTIN_LOW_BATTERY, BUILTIN_POWER_LOSS, BUILTIN_HIGH_TEMP };
// Runs the form of one built-in alarm; returns its form result (1000 saved).
int builtin_alarm_form(BuiltinAlarm which);

} // namespace kova
