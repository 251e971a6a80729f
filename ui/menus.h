#pragma once
// The main window with its menu bar and the File, Edit and Inputs / Outputs menus.
#include "services/help_chapters.h"

namespace kova {

// The main window's title text.
extern const char* const MAIN_TITLE;

// Program state to its start values: the configuration image, the ports, the mode and
// the status word.
void shell_state_reset();

// Builds the main window and the status line, installs the idle hook and runs the menu
// bar until the user has confirmed Exit Program (or the input has gone away).
void run_main_window(const char* start_file = nullptr);

// Ctrl+C and Ctrl+\: the questions of File > Exit; 1 when the program is to end.
int interrupt_exit_questions();

// 1 when the program is to end, 0 otherwise.
int run_file_menu();
void run_edit_menu();
void run_io_menu();

} // namespace kova
