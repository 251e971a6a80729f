#pragma once
// Comparing two configurations the way a technician reads them: every parameter line of
// the settings file, named by its parameter name (files/settings_names.h), with its value.
// Used by `kova-file diff` (two files) and `kova-unit verify` (a file and the unit).
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "files/settings_file.h"
#include "files/settings_names.h"

namespace kova {

struct SettingsLine {
    // Where the line stands in the file: group row, item, inner item (0 outside the call
    // blocks), row, line of the row. Two configurations put the same parameter at the same
    // key, whatever lines either of them leaves out, and keys rise in file order.
    std::array<int, 5> key{};
    std::string param;   // the parameter name, e.g. "IO MODE[5]", "PHONE NUMBER[3,2]"
    std::string name;    // the name the differences show: the same as param
    std::string value;   // the value text as the file shows it after the label part
    std::string shown;   // the same with passwords as asterisks
    bool unit_owned = false;   // a figure the unit keeps itself (free voice memory)
    bool secret = false;       // a password line
    std::int16_t row = 0;      // the row whose handler wrote the line, and its indices
    std::int16_t index1 = 1;
    std::int16_t index2 = 1;
    std::size_t text_line = 0; // the line's place among all lines of the file (0-based)
};

// The parameter lines the settings-file writer would produce for the configuration image
// now in memory, in file order. With text, also every line of the file (line ends left
// off, headings and empty lines included) as the writer puts them. Without shown_masked,
// shown is a copy of value (half the work, for callers that show no value).
std::vector<SettingsLine> settings_lines(std::vector<std::string>* text = nullptr, bool shown_masked = true);

// The file line text_line (the line of line) with its value replaced by value, laid out as
// the writer lays it out; value is taken as value_of gives it (the pager ID with its terminal).
std::string line_with_value(const SettingsLine& line, const std::string& text_line, const std::string& value);

// Shown for the side that has no such line (another version or option set).
inline constexpr const char* NO_LINE = "(none)";

struct SettingsDifference {
    std::string name;
    std::string a;   // NO_LINE for a side without the line
    std::string b;
    ValueKind kind = ValueKind::Text;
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
