#include "files/settings_json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "config/config_image.h"
#include "config/param_table.h"
#include "files/settings_edit.h"
#include "files/settings_names.h"

namespace kova {

namespace {

// Written in file order; read into the sorted form, whose lookups do not search (the
// import does not depend on the order of the names).
using Json = nlohmann::ordered_json;
using ReadJson = nlohmann::json;

constexpr const char* FORMAT = "kova-settings 1";
// The import's JSON is three levels deep; anything much deeper is not one.
constexpr int DEPTH_MAX = 8;
// No field of the image holds more than 32 bits.
constexpr long long INTEGER_MIN = -2147483648LL;
// The range runs from the signed 32-bit minimum to the unsigned 32-bit maximum, so one check
// serves both signed and unsigned fields.
constexpr long long INTEGER_MAX = 4294967295LL;
constexpr double DECIMAL_MAX = 1.0e15;

// A value text the file writes for a number ("%d", "%.2f"): optional minus, digits without
// a leading zero, optional point and digits.
bool plain_number(const std::string& t) {
    // For an empty string t[0] is the terminating null, so k stays 0 and the next test returns
    // false.
    std::size_t k = t[0] == '-' ? 1 : 0;
    const std::size_t digits = k;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
    // "007" is refused because its digits start with 0 and there are three of them; "0.5" passes,
    // since the run before the point is the single digit 0.
    if (k == digits || (t[digits] == '0' && k > digits + 1)) return false;
    if (k == t.size()) return true;
    // A point needs a digit after it: "5." stops here.
    if (t[k] != '.' || k + 1 == t.size()) return false;
    for (++k; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    return true;
}

// Text that is not a plain number stays a string even for a number row, so an empty field or "007"
// keeps its exact characters. Without a point the result is a JSON integer, with one a decimal,
// and trailing zeros go: "2.50" becomes 2.5.
Json value_json(ValueKind kind, const std::string& text) {
    if (kind == ValueKind::Number && !text.empty() && plain_number(text)) {
        if (text.find('.') == std::string::npos) return Json(std::strtoll(text.c_str(), nullptr, 10));
        return Json(std::strtod(text.c_str(), nullptr));
    }
    return Json(text);
}

// The replace handler puts U+FFFD in place of bytes that are not valid UTF-8; the library's
// default would throw. An indent of -1 gives a single line.
template <class J>
std::string dumped(const J& j, int indent) {
    return j.dump(indent, ' ', false, J::error_handler_t::replace);
}

// A JSON path: $.parameters["IO MODE[5]"].
std::string key_path(const std::string& object, const std::string& key) {
    // The dotted form is kept for names of ASCII letters, digits and underscores that do not start
    // with a digit. Others are quoted by the JSON writer, which also escapes quotes inside the
    // name.
    bool plain = !key.empty() && !(key[0] >= '0' && key[0] <= '9');
    for (char c : key)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    if (plain) return object + "." + key;
    return object + "[" + dumped(Json(printable_text(key)), -1) + "]";
}

const char* type_name(const ReadJson& j) {
    switch (j.type()) {
    case ReadJson::value_t::object: return "an object";
    case ReadJson::value_t::array: return "an array";
    case ReadJson::value_t::string: return "a string";
    case ReadJson::value_t::boolean: return "true or false";
    case ReadJson::value_t::null: return "null";
    default: return "a number";
    }
}

// The value text a JSON value stands for, or false and why.
bool value_text(const ReadJson& j, ValueKind kind, std::string& text, std::string& why) {
    // Text rows refuse numbers because a number does not keep its spelling: a version given as
    // 3.10 without quotes would come back as 3.1.
    if (kind == ValueKind::Text) {
        if (!j.is_string()) {
            why = std::string("expected a string, found ") + type_name(j);
            return false;
        }
        text = j.get<std::string>();
        return true;
    }
    // The few number lines that hold no number (an empty field) are exported as text.
    if (j.is_string() && (j.get<std::string>().empty() || !plain_number(j.get<std::string>()))) {
        text = j.get<std::string>();
        return true;
    }
    // The string "5" also ends here, since the test above lets through only strings that are not
    // plain numbers. A number therefore has one accepted form.
    if (!j.is_number()) {
        why = std::string("expected a number, found ") + type_name(j);
        return false;
    }
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too. Testing unsigned first keeps a value above the long long range from being converted to
    // a negative one.
    if (j.is_number_unsigned()) {
        const auto v = j.get<unsigned long long>();
        if (v > static_cast<unsigned long long>(INTEGER_MAX)) {
            why = "number " + dumped(j, -1) + " is out of range (settings hold at most 32 bits)";
            return false;
        }
        text = std::to_string(v);
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.get<long long>();
        if (v < INTEGER_MIN || v > INTEGER_MAX) {
            why = "number " + dumped(j, -1) + " is out of range (settings hold at most 32 bits)";
            return false;
        }
        text = std::to_string(v);
        return true;
    }
    // Decimals arrive here, and so do integers too long for 64 bits, which the parser turns into
    // doubles.
    const double d = j.get<double>();
    text = dumped(j, -1);
    // The library writes very small values with an exponent, 0.00001 as 1e-05, so the size test
    // alone is not enough and the text is searched as well.
    if (!std::isfinite(d) || std::fabs(d) >= DECIMAL_MAX || text.find_first_of("eE") != std::string::npos) {
        why = "number " + text + " has no plain decimal form a settings file holds";
        return false;
    }
    return true;
}

// Carries a finished message out of the parser callback. It is not a JSON library exception, so
// import_settings_json can catch it apart and pass its text on unchanged.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a parse stopped, in our words: the line and column of the byte, and what stood there.
std::string parse_failure(const std::string& text, std::size_t byte) {
    if (byte == 0 || byte > text.size()) return "the text ends before the JSON does";
    long line = 1, column = 1;
    for (std::size_t k = 0; k + 1 < byte; ++k) {
        if (text[k] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    const unsigned char c = static_cast<unsigned char>(text[byte - 1]);
    char what[32];
    if (c > ' ' && c < 0x7f)
        std::snprintf(what, sizeof what, "'%c'", c);
    else
        std::snprintf(what, sizeof what, "byte 0x%02X", c);
    return "not JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": unexpected " + what;
}

// Parses text, refusing nesting deeper than DEPTH_MAX and a key given twice in one object
// (one of the two would be dropped without a word). A failure names the JSON path.
ReadJson parse_checked(const std::string& text) {
    struct Level {
        std::set<std::string> keys;
        std::string key;   // the key now being read, "" in an array
    };
    std::vector<Level> levels;
    auto path_to = [&](std::size_t depth) {
        std::string p = "$";
        for (std::size_t k = 0; k < depth && k < levels.size(); ++k)
            p = levels[k].key.empty() ? p + "[]" : key_path(p, levels[k].key);
        return p;
    };
    auto path = [&] { return path_to(levels.empty() ? 0 : levels.size() - 1); };
    auto callback = [&](int depth, nlohmann::json::parse_event_t event, ReadJson& parsed) {
        using E = nlohmann::json::parse_event_t;
        if ((event == E::object_start || event == E::array_start) && depth >= DEPTH_MAX)
            throw Refused(path() + ": nested deeper than " + std::to_string(DEPTH_MAX) + " levels");
        if (event == E::object_start || event == E::array_start) levels.emplace_back();
        if ((event == E::object_end || event == E::array_end) && !levels.empty()) levels.pop_back();
        if (event == E::key && !levels.empty() && parsed.is_string()) {
            Level& level = levels.back();
            level.key = parsed.get<std::string>();
            if (!level.keys.insert(level.key).second) throw Refused(key_path(path(), level.key) + ": given twice");
        }
        return true;
    };
    try {
        return ReadJson::parse(text, callback, true, false);
    } catch (const nlohmann::json::parse_error& e) {
        throw Refused(path_to(levels.size()) + ": " + parse_failure(text, e.byte));
    } catch (const nlohmann::json::exception&) {
        throw Refused(path_to(levels.size()) + ": a number too large for JSON");
    }
}

} // namespace

std::string export_settings_json(bool with_passwords) {
    const std::vector<SettingsLine> lines = settings_lines(nullptr, !with_passwords);
    Json identity = Json::object();
    identity["type"] = config.system.system_type;
    identity["version"] = config.system.version_text;
    // Going through 16 bits keeps a set top bit from being sign-extended: -32768 is exported as
    // 32768.
    const unsigned options = static_cast<std::uint16_t>(config.system.system_options);
    identity["options"] = options;
    Json bits = Json::array();
    // Lists the set bits from lowest to highest; options 1023 gives ten entries, 0x0001 to 0x0200.
    for (unsigned bit = 1; bit <= 0x8000u; bit <<= 1) {
        if (!(options & bit)) continue;
        char b[8];
        std::snprintf(b, sizeof b, "0x%04X", bit);
        bits.push_back(b);
    }
    // For readers only: import takes the value from options and does not look at this list.
    identity["option_bits"] = bits;
    Json params = Json::object();
    // The names are unique: appended without the ordered map's search for each key.
    auto& members = static_cast<Json::object_t::Container&>(params.get_ref<Json::object_t&>());
    members.reserve(lines.size());
    for (const SettingsLine& l : lines)
        members.emplace_back(l.param, value_json(value_kind(l.row), with_passwords ? l.value : l.shown));
    Json out = Json::object();
    out["format"] = FORMAT;
    out["identity"] = identity;
    out["passwords"] = with_passwords ? "included" : "masked";
    out["parameters"] = params;
    return dumped(out, 2) + "\n";
}

JsonImport import_settings_json(const std::string& text) {
    JsonImport result;
    reset_config_image();
    auto refuse = [&](const std::string& why) {
        reset_config_image();
        result.error = why;
        return result;
    };
    if (text.size() > JSON_IMPORT_MAX_BYTES) return refuse(json_size_refusal());
    ReadJson j;
    try {
        j = parse_checked(text);
    } catch (const Refused& e) {
        return refuse(e.what());
    }
    if (!j.is_object()) return refuse(std::string("$: expected an object, found ") + type_name(j));
    for (const auto& [key, value] : j.items()) {
        (void)value;
        if (key != "format" && key != "identity" && key != "passwords" && key != "parameters")
            return refuse(key_path("$", key) + ": unknown key");
    }
    if (!j.contains("format") || j["format"] != FORMAT)
        return refuse(std::string("$.format: expected \"") + FORMAT + "\"");
    if (!j.contains("identity") || !j["identity"].is_object()) return refuse("$.identity: expected an object");
    if (!j.contains("parameters") || !j["parameters"].is_object()) return refuse("$.parameters: expected an object");
    const ReadJson& identity = j["identity"];
    const ReadJson& params = j["parameters"];

    // Keys in any form a name is typed in, each taken by the name its line carries: one
    // parameter given under two keys would lose one of its values without a word.
    std::map<std::string, std::string> key_of;   // by name
    bool secrets = false;
    for (const auto& [key, value] : params.items()) {
        (void)value;
        const std::string name = canonical_name(key);
        if (name.empty()) continue;   // refused further on
        const auto [it, added] = key_of.emplace(name, key);
        if (!added) return refuse(key_path("$.parameters", key) + ": the same parameter as " + key_path("$.parameters", it->second));
        ParsedName parsed;
        std::string why;
        // A password line's label is enough to tell.
        parse_parameter_name(name, parsed, why);
        if (parsed.label == "USERS" || parsed.label == "TAP PASSWORD") secrets = true;
    }
    const ReadJson passwords = j.value("passwords", ReadJson());
    if (passwords != "masked" && passwords != "included") return refuse("$.passwords: expected \"masked\" or \"included\"");
    if (secrets && passwords == "masked")
        return refuse("$.passwords: this export's passwords are masked; import needs one made with --with-passwords");

    // The identity first: it decides which lines the file has and how they read.
    struct IdentityField {
        const char* key;
        const char* name;
        ValueKind kind;
    };
    static const IdentityField fields[] = {{"type", "SYSTEM TYPE", ValueKind::Text},
                                           {"version", "SYSTEM VERSION", ValueKind::Text},
                                           {"options", "SYSTEM OPTIONS", ValueKind::Number}};
    std::vector<Assignment> first;
    for (const IdentityField& f : fields) {
        const std::string path = std::string("$.identity.") + f.key;
        if (!identity.contains(f.key)) return refuse(path + ": missing");
        Assignment a{f.name, "", path, true};
        std::string why;
        if (!value_text(identity[f.key], f.kind, a.value, why)) return refuse(path + ": " + why);
        if (const auto it = key_of.find(f.name); it != key_of.end() && params[it->second] != identity[f.key])
            return refuse(key_path("$.parameters", it->second) + ": differs from " + path);
        first.push_back(std::move(a));
    }
    EditResult r = apply_assignments(first);
    if (!r.ok) return refuse(r.error);

    std::vector<Assignment> rest;
    for (const auto& [name, value] : params.items()) {
        Assignment a{name, "", key_path("$.parameters", name), true, true};
        const std::string canonical = canonical_name(name);
        if (canonical.empty()) return refuse(a.where + ": unknown name" + name_suggestion(name));
        std::string why;
        ParsedName parsed;
        parse_parameter_name(canonical, parsed, why);
        // The kind of a name is its row's: any row of that label has the same handler family.
        ValueKind kind = ValueKind::Text;
        for (std::int16_t row = 0; row < PARAM_ROW_COUNT; ++row)
            if (parsed.label == short_label(ParamTable[row].label)) kind = value_kind(row);
        if (!value_text(value, kind, a.value, why)) return refuse(a.where + ": " + why);
        rest.push_back(std::move(a));
    }
    r = apply_assignments(rest);
    if (!r.ok) return refuse(r.error);
    result.ok = true;
    result.notes = std::move(r.notes);
    return result;
}

std::string json_size_refusal() {
    return "refused: over 16 MB (" + std::to_string(JSON_IMPORT_MAX_BYTES) + " bytes); no export is that large";
}

std::string differences_json(const std::vector<SettingsDifference>& diffs) {
    Json list = Json::array();
    for (const SettingsDifference& d : diffs) {
        Json e = Json::object();
        e["param"] = d.name;
        // Json() is null and marks the side without a line. Each side picks number or string from
        // its own text, so a number row can show 12 against an empty string.
        e["a"] = d.a == NO_LINE ? Json() : value_json(d.kind, d.a);
        e["b"] = d.b == NO_LINE ? Json() : value_json(d.kind, d.b);
        list.push_back(std::move(e));
    }
    Json out = Json::object();
    out["differences"] = std::move(list);
    return dumped(out, 2) + "\n";
}

} // namespace kova
