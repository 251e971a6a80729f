#pragma once
// Parameter names: every value line of a settings file has one name, its label as the file
// shows it with the indices of the item it belongs to: "SYSTEM NAME", "IO MODE[5]" (digital
// point 5), "CALL LIST NAME[3]", "PHONE NUMBER[3,2]" (list 3, call 2). kova-file's get, set,
// export and import, `kova-file diff` and `kova-unit verify` use these names.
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

// The line named name among lines (the image's lines now), or nullptr.
const SettingsLine* find_parameter(const std::vector<SettingsLine>& lines, const std::string& name);

// Why lines hold no parameter of that name: "unknown name", an index outside the row's
// range, or what about this file (version, options, the call's type) leaves the line out.
// Reads the version and options of the image in memory.
std::string missing_parameter_reason(const std::vector<SettingsLine>& lines, const std::string& name);

} // namespace kova

namespace kova {

// Whether text is LABEL, LABEL[N] or LABEL[N,M] for a label some version's files have.
bool is_known_name(const std::string& text);

} // namespace kova
