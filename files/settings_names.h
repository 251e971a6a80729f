#pragma once
// Parameter names: every value line of a settings file has one name, its label as the file
// shows it without the legend in parentheses, with the indices of the item it belongs to:
// "SYSTEM NAME", "IO MODE[5]" (digital point 5), "DIGITAL ALARM[2]" (the line's label is
// "DIGITAL ALARM (0=DISABLED 1=ENABLED)"), "PHONE NUMBER[3,2]" (list 3, call 2). kova-file's
// names, get, set, export and import, `kova-file diff`, `kova-unit verify` and the report use
// these names. On input the full label is taken as well, in any case, with any runs of blanks.
#include <cstdint>
#include <string>
#include <vector>

namespace kova {

struct SettingsLine;
struct WalkCall;

// The item numbers a name carries for each call of the writer's table walk: the number of
// the point, list, terminal, holiday, user or message the call belongs to (0 outside
// numbered groups), and the call's number within its list (0 outside calls).
class NameIndices {
public:
    struct Indices {
        int item = 0;
        int inner = 0;
    };
    Indices next(const WalkCall& call);

private:
    int group_ = 0;
};

// The name of a line with that label, in a group with an item number (index1, 0 = none)
// and, inside it, an inner item number (index2, 0 = none).
std::string parameter_name(const std::string& label, int item, int inner);

// A name taken apart: label, then 0, 1 or 2 indices. false (and why) when it is not of
// the form LABEL, LABEL[N] or LABEL[N,M].
struct ParsedName {
    std::string label;
    std::vector<int> indices;
};
bool parse_parameter_name(const std::string& name, ParsedName& parsed, std::string& why);

// Whether a value is written as a number (the JSON form) or as text.
enum class ValueKind : std::uint8_t { Text, Number };
ValueKind value_kind(std::int16_t row);

// A password: masked unless asked for.
bool is_secret_row(std::int16_t row);

// A label without the legend its line carries in parentheses: "PRINTER ENABLE (1=ON 0=OFF)"
// gives "PRINTER ENABLE"; a label without one is itself.
std::string short_label(const std::string& label);

// The name as the programs print it for text in any form taken on input: the label with or
// without its legend, in any case, runs of blanks as one, blanks around the indices left out
// ("digital  alarm (0=disabled 1=enabled) [ 2 ]" is "DIGITAL ALARM[2]"). "" when text is not
// LABEL, LABEL[N] or LABEL[N,M] for a label some version's files have.
std::string canonical_name(const std::string& text);

// For a name no version has: "; did you mean A?" (or "A or B?", the closest names), the
// indices given kept where the label takes as many; names lines holds come first. "" when no
// name is close.
std::string name_suggestion(const std::string& text, const std::vector<SettingsLine>* lines = nullptr);

// Every name a file of that version can carry, in file order: with every option bit set and,
// for the calls, the lines of every call type. false and why for a version no unit has.
bool all_parameter_names(const std::string& version_text, std::vector<std::string>& names, std::string& why);

// The line named name (in any form canonical_name takes) among lines, or nullptr.
const SettingsLine* find_parameter(const std::vector<SettingsLine>& lines, const std::string& name);

// Why lines hold no parameter of that name: "unknown name" (with the closest names), an index outside the row's
// range, or what about this file (version, options, the call's type) leaves the line out.
// Reads the version and options of the image in memory.
std::string missing_parameter_reason(const std::vector<SettingsLine>& lines, const std::string& name);

} // namespace kova

namespace kova {

// Whether text is LABEL, LABEL[N] or LABEL[N,M] for a label some version's files have.
bool is_known_name(const std::string& text);

} // namespace kova
