#pragma once
// The settings file: a complete configuration as text, one line per value under headings and
// legends. Every value line is parsed and produced by the parameter table's row handlers;
// this module reads the lines, finds their rows and indices, and drives the writer's walk.
#include <cstdint>
#include <string>

namespace kova {

// Set to 1 by the reader or writer when the file could not be opened, after the open-failure
// dialog was shown. The file dialogs clear it before each attempt and show their general
// error only when it is still 0.
inline std::int16_t file_error_shown = 0;

// Longest piece of a line read at once; a longer line is read as several pieces.
constexpr int SETTINGS_PIECE_MAX = 94;

// No settings file comes near this size; a larger one is refused before it is read.
constexpr long long SETTINGS_FILE_MAX_BYTES = 16LL << 20;

// Why a read stopped, for callers that report more than the dialog does.
struct SettingsReadReport {
    bool open_failed = false;   // the file could not be opened
    bool read_failed = false;   // the system reported an error while reading
    bool too_large = false;     // larger than SETTINGS_FILE_MAX_BYTES: not read at all
    long line_number = 0;       // the rejected line (1-based), 0 when no line was rejected
    char line_text[SETTINGS_PIECE_MAX + 1] = {};  // its text, without the line end
    char problem[128] = {};     // why the file was refused or could not be opened, "" when
                                // no reason is known
};

// Whether a system type and version text describe a unit the program can work with: the
// type not empty, the version a number of the unit family (1.0 and up). "" when they do, else the reason (e.g. "system version \"V3.0\" is not a number").
std::string identity_problem(const char* system_type, const char* version_text);

// Reads a settings file into the configuration image (in MODE_READ_FILE). The 20 user entries
// are cleared first; every other value keeps its contents unless a line sets it. 1 on success
// (no_data_loaded becomes 0), 0 when the file cannot be opened or is not a plain file (file
// notice dialog, file_error_shown), is too large (a notice, file_error_shown) or a line is
// rejected (the values before it stay stored). A SYSTEM TYPE or SYSTEM VERSION line that
// identity_problem refuses is a rejected line. A file without those lines still opens (a
// fragment of settings), but its image cannot be saved: save_settings_file refuses it.
int read_settings_file(const char* path, SettingsReadReport* report = nullptr);

// The same reading over a settings file's text held in memory (no dialogs: a text cannot be
// unopenable). Lines may end in LF or CR LF.
int read_settings_text(const std::string& text, SettingsReadReport* report = nullptr);

// Writes the configuration image as a settings file (in MODE_WRITE_FILE), CR LF line ends.
// The target is replaced only when the whole file was written; after a failure the earlier
// file is unchanged. 1 on success, 0 when the file cannot be created (file notice dialog,
// file_error_shown; a symbolic link that may not be followed gets a notice naming it) or
// writing fails (the error cause names the file and the system's reason). problem (may be
// null) receives why nothing was saved. A new file is created 0600. Also used for printing
// and for the simulated unit, whose images need not be complete.
int write_settings_file(const char* path, std::string* problem = nullptr);

// Save File: as write_settings_file, but an image that read_settings_file would refuse (no
// system type, or a version no unit has) is not saved: a notice says why, file_error_shown
// is set, the target is untouched.
int save_settings_file(const char* path, std::string* problem = nullptr);

// The names Save File refuses so that the program's own files are never overwritten
// (compared exactly as typed).
bool is_program_file_name(const char* name);

// 1 when a plain file of that name can be opened for reading (the overwrite question).
int settings_file_exists(const char* path);

} // namespace kova
