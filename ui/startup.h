#pragma once
// Start-up and clean-up of the program around the main window.
#include <cstdio>
#include <string>

namespace kova {

class Screen;

constexpr const char* HELP_FILE_NAME = "kova.hlp";

// Where the help file is looked for: the current directory, then the installed share
// directory next to the executable (<exe dir>/../share/kova/kova.hlp). Returns the first
// that can be opened for reading, or an empty text when neither can.
std::string find_help_file(const std::string& exe_dir);

// The path of the running executable ("" when it cannot be found).
std::string executable_path(const char* argv0);

// How the program gets its screen; tests pass a MemoryScreen.
struct StartupHooks {
    Screen* (*open_screen)() = nullptr;
    void (*close_screen)() = nullptr;
};

// Connects the shell to the kit and to the lower subsystems: the screen side of their
// UiServices, the key handler of the forms, and the empty-date rule of date fields (the
// all-zero date is refused while the unit clock form runs). Call after kit_init, which
// kit_shutdown undoes for the kit's part.
void install_shell_hooks();

// The whole program: help file, kit, spooler, state reset, main window, clean-up.
// exe_path is the running executable (its directory locates the installed help file).
// Start-up failures are reported on `out`. With start_file the program starts by opening
// that settings file as File > Open File does. Returns the exit status: 0 after the main
// window, 1 when the program could not start (no help file, no terminal, or another KOVA
// holding the working directory), before the screen was taken.
int run_program(const std::string& exe_path, const StartupHooks& hooks, std::FILE* out,
                const char* start_file = nullptr);

} // namespace kova
