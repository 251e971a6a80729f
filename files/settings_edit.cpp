#include "files/settings_edit.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "config/config_image.h"
#include "config/param_table.h"
#include "config/value_check.h"
#include "files/settings_diff.h"
#include "files/settings_file.h"
#include "files/settings_names.h"

namespace kova {

namespace {

// No list of assignments comes near this; a larger file is not one.
constexpr std::streamoff ASSIGNMENTS_MAX_BYTES = 4 << 20;

std::string prefixed(const Assignment& a, const std::string& why) {
    if (a.where_names_it) return a.where + ": " + why;
    return (a.where.empty() ? std::string() : a.where + ": ") + printable_text(a.name) + ": " + why;
}

std::string collapsed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool as_number(const std::string& text, double& v) {
    const std::string t = collapsed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end && *end == '\0';
}

// Whether the stored value is the one given, up to the blanks between its parts and the
// digits a number is written with.
bool same_value(const std::string& given, const SettingsLine& stored) {
    if (collapsed(given) == collapsed(stored.value)) return true;
    double a = 0, b = 0;
    return value_kind(stored.row) == ValueKind::Number && as_number(given, a) && as_number(stored.value, b) && a == b;
}

struct SavedImage {
    ConfigImage image = config;
    double version = system_version;
    std::int16_t no_data = no_data_loaded;
    void restore() const {
        config = image;
        system_version = version;
        no_data_loaded = no_data;
    }
};

bool is_user_line(const SettingsLine& l) { return std::strcmp(ParamTable[l.row].label, "USERS") == 0; }

} // namespace

bool split_assignment(const std::string& text, Assignment& out, std::string& why) {
    for (std::size_t eq = text.find('='); eq != std::string::npos; eq = text.find('=', eq + 1)) {
        if (!is_known_name(text.substr(0, eq))) continue;
        out.name = text.substr(0, eq);
        out.value = text.substr(eq + 1);
        return true;
    }
    // Built apart and moved: GCC 12 takes a literal assigned to why for an overlapping copy
    // (-Wrestrict).
    std::string reason = "\"";
    reason += printable_text(text.substr(0, 60));
    reason += "\" is no NAME=VALUE with a known name";
    const std::string suggestion = name_suggestion(text.substr(0, text.find('=')));
    reason += suggestion.empty() ? std::string(" (kova-file names FILE lists them)") : suggestion;
    why = std::move(reason);
    return false;
}

bool read_assignments_file(const char* path, std::vector<Assignment>& out, std::string& why) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        why = std::string(path) + ": cannot open file";
        return false;
    }
    if (in.tellg() > ASSIGNMENTS_MAX_BYTES) {
        why = std::string(path) + ": refused: over 4 MB";
        return false;
    }
    in.seekg(0);
    std::string line;
    for (long number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        Assignment a;
        a.where = std::string(path) + ":" + std::to_string(number);
        std::string problem;
        if (!split_assignment(line.substr(first), a, problem)) {
            why = a.where + ": " + problem;
            return false;
        }
        out.push_back(std::move(a));
    }
    if (in.bad()) {
        why = std::string(path) + ": read error";
        return false;
    }
    return true;
}

EditResult apply_assignments(const std::vector<Assignment>& given) {
    // Looked up, kept apart and reported by the names the lines carry, whatever form was typed.
    std::vector<Assignment> assignments = given;
    for (Assignment& a : assignments)
        if (std::string name = canonical_name(a.name); !name.empty()) a.name = std::move(name);
    EditResult result;
    std::vector<Assignment> pending;
    std::unordered_map<std::string, std::size_t> last;   // the last assignment of each name
    for (std::size_t k = 0; k < assignments.size(); ++k) last[assignments[k].name] = k;
    for (std::size_t k = 0; k < assignments.size(); ++k) {
        const Assignment& a = assignments[k];
        // A line end would start a line of its own, which could set any other parameter.
        if (a.value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
            result.error = prefixed(a, "a value cannot hold a line end");
            return result;
        }
        if (last[a.name] == k) pending.push_back(a);
    }

    const SavedImage saved;
    auto refuse = [&](std::string why) {
        saved.restore();
        result.error = std::move(why);
        return result;
    };
    std::vector<Assignment> done;
    while (!pending.empty()) {
        std::vector<std::string> text;
        const std::vector<SettingsLine> lines = settings_lines(&text, false);
        std::unordered_map<std::string, const SettingsLine*> by_name;
        for (const SettingsLine& l : lines) by_name.emplace(l.param, &l);

        std::map<std::size_t, const Assignment*> changed;   // by line of the file
        std::vector<Assignment> later;
        for (const Assignment& a : pending) {
            auto it = by_name.find(a.name);
            if (it == by_name.end()) {
                later.push_back(a);
                continue;
            }
            const SettingsLine& l = *it->second;
            if (const std::string problem = value_problem(l.row, a.value);
                !problem.empty() && !(a.current_passes && same_value(a.value, l)))
                return refuse((a.where.empty() ? std::string() : a.where + ": ") +
                              refused_value_text(a.name, a.value, l.secret, problem));
            std::string line = line_with_value(l, text[l.text_line], a.value);
            // A longer line is read in pieces: what follows would be read as a line of its own.
            if (line.size() > static_cast<std::size_t>(SETTINGS_PIECE_MAX))
                return refuse(prefixed(a, "too long for a settings line (" + std::to_string(line.size()) +
                                              " characters with its label; at most " +
                                              std::to_string(SETTINGS_PIECE_MAX) + ")"));
            text[l.text_line] = std::move(line);
            changed[l.text_line] = &a;
            done.push_back(a);
        }
        if (changed.empty()) return refuse(prefixed(pending.front(), missing_parameter_reason(lines, pending.front().name)));

        // What is read back: the changed lines, each after the numbered lines that give it
        // its indices (its point, list or terminal, and its call), and the user lines, which
        // every read clears. The other values stay in the image as they are, so that a value
        // that changes what an item holds (a call's type) leaves the lines it takes away unread.
        std::set<std::size_t> read_back;
        std::map<std::array<int, 3>, std::size_t> item_head, call_head;
        for (const SettingsLine& l : lines) {
            item_head.try_emplace({l.key[0], l.key[1], 0}, l.text_line);
            if (l.key[2] > 0) call_head.try_emplace({l.key[0], l.key[1], l.key[2]}, l.text_line);
            if (is_user_line(l)) read_back.insert(l.text_line);
        }
        for (const SettingsLine& l : lines) {
            if (!changed.count(l.text_line)) continue;
            read_back.insert(l.text_line);
            if (ParamTable[l.key[0]].count1 > 1) read_back.insert(item_head.at({l.key[0], l.key[1], 0}));
            if (l.key[2] > 0) read_back.insert(call_head.at({l.key[0], l.key[1], l.key[2]}));
        }
        std::string fragment;
        std::unordered_map<long, const Assignment*> at_line;   // 1-based, as the reader counts
        long number = 0;
        for (std::size_t n : read_back) {
            fragment += text[n];
            fragment += '\n';
            ++number;
            if (auto c = changed.find(n); c != changed.end()) at_line[number] = c->second;
        }

        SettingsReadReport report;
        if (!read_settings_text(fragment, &report)) {
            const std::string problem = printable_text(report.problem);
            const std::string detail = problem.empty() ? std::string() : " (" + problem + ")";
            auto it = at_line.find(report.line_number);
            if (it != at_line.end()) {
                const Assignment& a = *it->second;
                const std::string shown = is_secret_row(by_name.at(a.name)->row) ? "value" : "\"" + printable_text(a.value) + "\"";
                return refuse(prefixed(a, shown + " refused as Open File refuses its line" + detail));
            }
            return refuse("with the values given, Open File would refuse the line \"" + printable_text(report.line_text) +
                          "\"" + detail);
        }
        pending = std::move(later);
    }

    // A value that changed what the file holds may have taken out a line set before it.
    std::vector<std::string> text;
    const std::vector<SettingsLine> lines = settings_lines(&text, false);
    {
        // What is saved must open again: the whole text read once over a copy of the image.
        const SavedImage edited;
        std::string whole;
        for (const std::string& l : text) whole += l + "\n";
        SettingsReadReport report;
        const bool opens = read_settings_text(whole, &report) == 1;
        edited.restore();
        if (!opens) return refuse("with the values given, the file would not open again: " + read_failure_text(report));
    }
    std::unordered_map<std::string, const SettingsLine*> by_name;
    for (const SettingsLine& l : lines) by_name.emplace(l.param, &l);
    for (const Assignment& a : done) {
        auto it = by_name.find(a.name);
        if (it == by_name.end()) return refuse(prefixed(a, "left out by the other values: " + missing_parameter_reason(lines, a.name)));
        if (!same_value(a.value, *it->second))
            result.notes.push_back(prefixed(a, it->second->secret ? "stored otherwise than given (a password line)"
                                                                  : "stored as \"" + printable_text(it->second->value) + "\""));
    }
    result.ok = true;
    return result;
}

std::string refused_value_text(const std::string& name, const std::string& value, bool secret, const std::string& why) {
    return printable_text(name) + "=" + (secret ? std::string(value.size(), '*') : printable_text(value)) + ": " + why;
}

std::vector<std::string> values_out_of_range(const std::vector<SettingsLine>& lines) {
    std::vector<std::string> out;
    for (const SettingsLine& l : lines)
        if (const std::string problem = value_problem(l.row, l.value); !problem.empty())
            out.push_back(refused_value_text(l.param, l.value, l.secret, problem));
    return out;
}

} // namespace kova
