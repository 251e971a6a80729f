#include "files/settings_names.h"

#include <cstdio>
#include <map>

#include "config/config_image.h"
#include "config/param_handlers.h"
#include "config/param_table.h"
#include "config/value_check.h"
#include "files/settings_diff.h"

namespace kova {

NameIndices::Indices NameIndices::next(const WalkCall& call) {
    if (call.group_start) group_ = call.row;
    const ParamRow& row = ParamTable[call.row];
    const ParamRow& group = ParamTable[group_];
    const bool inner = row.count3 > 1 || (row.count2 > 1 && row.count2 != group.count1);
    return Indices{group.count1 > 1 ? call.index1 : 0, inner ? call.index2 : 0};
}

std::string parameter_name(const std::string& label, int item, int inner) {
    if (item <= 0 && inner <= 0) return label;
    std::string name = label + "[";
    if (item > 0) name += std::to_string(item);
    if (item > 0 && inner > 0) name += ",";
    if (inner > 0) name += std::to_string(inner);
    return name + "]";
}

bool parse_parameter_name(const std::string& name, ParsedName& parsed, std::string& why) {
    parsed = ParsedName{};
    const std::size_t open = name.find('[');
    parsed.label = name.substr(0, open);
    if (parsed.label.empty()) {
        why = "empty name";
        return false;
    }
    if (open == std::string::npos) return true;
    if (name.back() != ']') {
        why = "no ']' after the indices";
        return false;
    }
    std::size_t at = open + 1;
    while (at < name.size()) {
        int v = 0;
        std::size_t digits = 0;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && digits < 4) {
            v = v * 10 + (name[at++] - '0');
            ++digits;
        }
        if (digits == 0 || at >= name.size() || (name[at] != ',' && name[at] != ']') || parsed.indices.size() == 2) {
            why = "indices must be LABEL[N] or LABEL[N,M]";
            return false;
        }
        parsed.indices.push_back(v);
        if (name[at++] == ']') break;
    }
    if (at != name.size()) {
        why = "text after the indices";
        return false;
    }
    return true;
}

ValueKind value_kind(std::int16_t row) { return row_value_is_number(row) ? ValueKind::Number : ValueKind::Text; }

bool is_secret_row(std::int16_t row) { return row_is_secret(row); }

const SettingsLine* find_parameter(const std::vector<SettingsLine>& lines, const std::string& name) {
    for (const SettingsLine& l : lines)
        if (l.param == name) return &l;
    return nullptr;
}

namespace {

// Every form a label takes in some version: the rows it names and the highest item and
// inner numbers of each (0 where the name carries none).
struct NameForm {
    std::int16_t row;
    int max_item;
    int max_inner;
};

const std::multimap<std::string, NameForm>& name_forms() {
    static const std::multimap<std::string, NameForm> forms = [] {
        std::map<std::int16_t, NameForm> by_row;
        const double saved = system_version;
        system_version = 1.0e9;   // every row passes the version gate
        NameIndices names;
        walk_table(WalkFilter::Label, nullptr, nullptr, [&](const WalkCall& c) {
            const NameIndices::Indices at = names.next(c);
            NameForm& f = by_row.try_emplace(c.row, NameForm{c.row, 0, 0}).first->second;
            f.max_item = std::max(f.max_item, at.item);
            f.max_inner = std::max(f.max_inner, at.inner);
            return 1;
        });
        system_version = saved;
        std::multimap<std::string, NameForm> out;
        for (const auto& [row, form] : by_row) out.emplace(ParamTable[row].label, form);
        return out;
    }();
    return forms;
}

int index_count(const NameForm& f) { return (f.max_item > 0 ? 1 : 0) + (f.max_inner > 0 ? 1 : 0); }

std::string hex4(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(static_cast<std::uint16_t>(v)));
    return buf;
}

// The same label with another number of indices in this file, as a hint ("TAP PASSWORD[1]"
// where a name without index was asked for).
std::string other_form(const std::vector<SettingsLine>& lines, const ParsedName& wanted) {
    for (const SettingsLine& l : lines) {
        ParsedName p;
        std::string why;
        if (parse_parameter_name(l.param, p, why) && p.label == wanted.label && p.indices.size() != wanted.indices.size())
            return l.param;
    }
    return std::string();
}

} // namespace

bool is_known_name(const std::string& text) {
    ParsedName parsed;
    std::string why;
    return parse_parameter_name(text, parsed, why) && name_forms().count(parsed.label) > 0;
}

std::string missing_parameter_reason(const std::vector<SettingsLine>& lines, const std::string& name) {
    ParsedName parsed;
    std::string why;
    if (!parse_parameter_name(name, parsed, why)) return "not a parameter name: " + why;
    const auto [first, last] = name_forms().equal_range(parsed.label);
    if (first == last) return "unknown name (kova-file names FILE lists them)";
    const NameForm* form = nullptr;
    for (auto it = first; it != last; ++it)
        if (index_count(it->second) == static_cast<int>(parsed.indices.size())) form = &it->second;
    const std::string version = config.system.version_text;
    const std::string hint = other_form(lines, parsed);
    if (!form) {
        if (!hint.empty()) return "this file names it like " + hint;
        return "wrong number of indices for " + parsed.label;
    }
    const int limits[2] = {form->max_item > 0 ? form->max_item : form->max_inner, form->max_inner};
    for (std::size_t k = 0; k < parsed.indices.size(); ++k)
        if (parsed.indices[k] < 1 || parsed.indices[k] > limits[k])
            return "index " + std::to_string(parsed.indices[k]) + " out of range 1 to " + std::to_string(limits[k]);
    const ParamRow& row = ParamTable[form->row];
    if (row.min_version > system_version) {
        char v[16];
        std::snprintf(v, sizeof v, "%.1f", static_cast<double>(row.min_version));
        return std::string("only in files of version ") + v + " and later (this file: " + version + ")";
    }
    if (!hint.empty()) return "version " + version + " files name it like " + hint;
    const RowBinding& b = row_binding(form->row);
    const int item = parsed.indices.empty() ? 1 : parsed.indices[0];
    if (!gate_open(b, item)) {
        const std::string options = hex4(config.system.system_options);
        switch (b.gate) {
        case Gate::TwoTone: return "needs system option 0x0001 (this file: " + options + ")";
        case Gate::Tap: return "needs system option 0x0002 (this file: " + options + ")";
        case Gate::Calendar: return "needs system option 0x0004 (this file: " + options + ")";
        case Gate::Paging: return "needs system option 0x0001 or 0x0002 (this file: " + options + ")";
        default: return "the option bank of item " + std::to_string(item) + " is absent (options " + options + ")";
        }
    }
    if (form->max_inner > 0 && parsed.indices.size() == 2) {
        const std::string type = parameter_name("CALL TYPE", parsed.indices[0], parsed.indices[1]);
        if (const SettingsLine* t = find_parameter(lines, type))
            return "not written for a call of type " + t->value + " (" + type + ")";
    }
    return "not written for the values this file holds (version " + version + ", options " +
           hex4(config.system.system_options) + ")";
}

} // namespace kova
