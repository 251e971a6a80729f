#pragma once
// The two settings-file dialogs of the File menu: a file name, then the reader or writer.
#include "services/help_chapters.h"

namespace kova {

// "READ SETTINGS FROM DISK": asks for names until one is read or the user leaves with
// Esc. After a successful read the change journal is removed and changes_pending is 0.
// With start_name, that name is in the field and read at once, as if typed and entered.
void read_settings_dialog(const char* start_name = nullptr);

// The program's own files on this system (the executable and the help file in use): Save
// File refuses any name that leads to one of them, as it refuses the fixed program names.
void set_program_files(const char* executable, const char* help_file);
// 1 when Save File must not write to `name`.
int is_protected_save_name(const char* name);

// "SAVE SETTINGS TO DISK": asks for names until one is written or the user leaves with
// Esc. Returns 1 when a file was written, 0 otherwise.
int save_settings_dialog();

} // namespace kova
