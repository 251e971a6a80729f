#pragma once
// Setting parameters by name. Each value is put into its line of the file the image would
// be saved as, and that text is read back as Open File reads a file: every value is taken
// and checked by the row handler that reads it from a file, and a line a value makes
// unreadable is refused as Open File refuses it; so is a value outside its parameter's
// range or form, which Open File would store.
#include <string>
#include <vector>

namespace kova {

struct SettingsLine;

struct Assignment {
    std::string name;
    std::string value;
    std::string where;   // where it came from, for messages ("sites/north.vars:3"); "" for none
    bool where_names_it = false;   // where already holds the name (a JSON path)
    // The value the image holds already passes even outside its range: an import starts
    // from a new configuration, whose unset values (0, empty) it gives back.
    bool current_passes = false;
};

// NAME=VALUE. Labels may hold '=' themselves ("PAUSE LENGTH P=", "PRINTER ENABLE (1=ON
// 0=OFF)"): the name ends at the first '=' before which stands a known label (with or
// without indices). false and why when there is none.
bool split_assignment(const std::string& text, Assignment& out, std::string& why);

// A file of assignments: one NAME=VALUE a line; empty lines and lines whose first non-blank
// character is '#' are passed over; CR before a line end is dropped. false and why (with the
// line number) when it cannot be read or a line is no assignment.
bool read_assignments_file(const char* path, std::vector<Assignment>& out, std::string& why);

struct EditResult {
    bool ok = false;
    std::string error;               // "WHERE: NAME: why" when refused
    std::vector<std::string> notes;  // values stored otherwise than given ("cut", a range)
};

// Sets the values in the image in memory, in the order given (a later value of a name
// replaces an earlier one). A name a value makes appear (the phone number of a call just
// given a phone type) may follow it. On any refusal the image is left as it was.
// A value outside its row's range or form is refused before anything is set:
// "NAME=VALUE: outside 1..255" (a password as asterisks).
EditResult apply_assignments(const std::vector<Assignment>& assignments);

// "NAME=VALUE: why", the value of a password line as asterisks.
std::string refused_value_text(const std::string& name, const std::string& value, bool secret, const std::string& why);

// Each of lines whose value lies outside its row's range or form, worded as above.
std::vector<std::string> values_out_of_range(const std::vector<SettingsLine>& lines);

} // namespace kova
