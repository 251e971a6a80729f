#pragma once
// The settings file: a complete configuration as text, one line per value under headings and
// legends. Every value line is parsed and produced by the parameter table's row handlers;
// this module reads the lines, finds their rows and indices, and drives the writer's walk.
#include <cstdint>

namespace kova {

// Set to 1 by the reader or writer when the file could not be opened, after the open-failure
// dialog was shown. The file dialogs clear it before each attempt and show their general
// error only when it is still 0.
inline std::int16_t file_error_shown = 0;

// Longest piece of a line read at once; a longer line is read as several pieces.
constexpr int SETTINGS_PIECE_MAX = 94;

// Why a read stopped, for callers that report more than the dialog does.
struct SettingsReadReport {
    bool open_failed = false;   // the file could not be opened
    bool read_failed = false;   // the system reported an error while reading
    long line_number = 0;       // the rejected line (1-based), 0 when no line was rejected
    char line_text[SETTINGS_PIECE_MAX + 1] = {};  // its text, without the line end
};

// Reads a settings file into the configuration image (in MODE_READ_FILE). The 20 user entries
// are cleared first; every other value keeps its contents unless a line sets it. 1 on success
// (no_data_loaded becomes 0), 0 when the file cannot be opened or is not a plain file (file
// notice dialog, file_error_shown) or a line is rejected (the values before it stay stored).
int read_settings_file(const char* path, SettingsReadReport* report = nullptr);

// Writes the configuration image as a settings file (in MODE_WRITE_FILE), CR LF line ends.
// The target is replaced only when the whole file was written; after a failure the earlier
// file is unchanged. 1 on success, 0 when the file cannot be created (file notice dialog,
// file_error_shown) or writing fails.
int write_settings_file(const char* path);

// The names Save File refuses so that the program's own files are never overwritten
// (compared exactly as typed).
bool is_program_file_name(const char* name);

// 1 when a plain file of that name can be opened for reading (the overwrite question).
int settings_file_exists(const char* path);

} // namespace kova
