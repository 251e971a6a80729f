#pragma once
// Comparing two configurations the way a technician reads them: every parameter line of
// the settings file, named by its label and the item it belongs to, with its value. Used by
// `kova-file diff` (two files) and `kova-unit verify` (a file and the unit).
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "files/settings_file.h"

namespace kova {

struct SettingsLine {
    // Where the line stands in the file: group row, item, inner item (0 outside the call
    // blocks), row, line of the row. Two configurations put the same parameter at the same
    // key, whatever lines either of them leaves out, and keys rise in file order.
    std::array<int, 5> key{};
    std::string name;    // e.g. "DIGITAL INPUT:  5. IO MODE:"
    std::string value;   // the value text as the file shows it
    std::string shown;   // the same with passwords as asterisks
    bool unit_owned = false;   // a figure the unit keeps itself (free voice memory)
};

// The parameter lines the settings-file writer would produce for the configuration image
// now in memory, in file order.
std::vector<SettingsLine> settings_lines();

// Shown for the side that has no such line (another version or option set).
inline constexpr const char* NO_LINE = "(none)";

struct SettingsDifference {
    std::string name;
    std::string a;
    std::string b;
};

// The parameters whose values differ, or that only one side has, in file order. With
// skip_unit_owned the unit's own figures are left out (they are not settings).
std::vector<SettingsDifference> compare_settings(const std::vector<SettingsLine>& a,
                                                 const std::vector<SettingsLine>& b,
                                                 bool skip_unit_owned = false);

// Text from a file or the unit as it may be shown on a terminal: control bytes and bytes
// outside ASCII become '?', so that they cannot act on it.
std::string printable_text(std::string text);

// Why read_settings_file refused a file, as the command-line tools report it after the
// file's name: "cannot open file", "line 12 rejected: TEXT (reason)", "refused: file of
// 20 MB; ...", "read error". Text from the file is made printable.
std::string read_failure_text(const SettingsReadReport& report);

// One line per difference: name, TAB, value in A, TAB, value in B. Control characters
// from the files are shown as '?'.
void print_differences(std::FILE* out, const std::vector<SettingsDifference>& diffs);

} // namespace kova
