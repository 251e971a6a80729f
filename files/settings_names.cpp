/*
 * Turns lines of the settings table into parameter names, reads typed names back into the printed
 * form, and explains names that match nothing. Two tables, built on first use from a walk of the
 * parameter table, carry the lookups: one gives the rows and highest indices behind each short
 * label, the other maps folded labels to short ones. canonical_name goes through the second, and
 * name_suggestion and missing_parameter_reason build on both. Version and options come from the
 * global image and version variables, which two of the functions here change for a while and put
 * back.
 */
#include "files/settings_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "config/config_image.h"
#include "config/param_handlers.h"
#include "config/param_table.h"
#include "config/value_check.h"
#include "files/settings_diff.h"
#include "files/settings_file.h"

namespace kova {

// Needs the calls of one walk in order, from a fresh object: the row that last started a group is
// remembered, and the rows after it are judged against its counts.
NameIndices::Indices NameIndices::next(const WalkCall& call) {
    if (call.group_start) group_ = call.row;
    const ParamRow& row = ParamTable[call.row];
    const ParamRow& group = ParamTable[group_];
    // A count2 equal to the group's count1 is taken as the group's own items again, not as a
    // second level. With count1 16, a row of count2 16 and count3 1 gets inner 0; with count2 4 it
    // gets index2.
    const bool inner = row.count3 > 1 || (row.count2 > 1 && row.count2 != group.count1);
    return Indices{group.count1 > 1 ? call.index1 : 0, inner ? call.index2 : 0};
}

// An inner number without an item becomes the single index: item 0 and inner 2 give LABEL[2], just
// as item 2 and inner 0 do. Code that checks index ranges has to allow for both.
std::string parameter_name(const std::string& label, int item, int inner) {
    if (item <= 0 && inner <= 0) return label;
    std::string name = label + "[";
    if (item > 0) name += std::to_string(item);
    if (item > 0 && inner > 0) name += ",";
    if (inner > 0) name += std::to_string(inner);
    return name + "]";
}

// Checks the form alone; the label need not exist and blanks inside the brackets are refused. On
// failure parsed keeps what was read so far, which name_suggestion uses.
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
        // Stopping after four digits keeps v at 9999 or less, so it cannot overflow. A fifth digit
        // then stands where ',' or ']' must be, and the name is refused. Zero and leading zeros
        // pass: [007] reads as 7.
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && digits < 4) {
            v = v * 10 + (name[at++] - '0');
            ++digits;
        }
        // The size test comes before the push, so a third index is refused and callers can count
        // on two at most. No digits covers both LABEL[] and LABEL[1,].
        if (digits == 0 || at >= name.size() || (name[at] != ',' && name[at] != ']') || parsed.indices.size() == 2) {
            why = "indices must be LABEL[N] or LABEL[N,M]";
            return false;
        }
        parsed.indices.push_back(v);
        if (name[at++] == ']') break;
    }
    // The loop leaves at just past the first ']' after an index. LABEL[1]X] passes the test of the
    // last character but is caught here.
    if (at != name.size()) {
        why = "text after the indices";
        return false;
    }
    return true;
}

ValueKind value_kind(std::int16_t row) { return row_value_is_number(row) ? ValueKind::Number : ValueKind::Text; }

bool is_secret_row(std::int16_t row) { return row_is_secret(row); }

// The result points into lines, so it holds only while that vector is alive and unchanged. Names
// in lines are compared exactly, since just the name asked for is brought to the printed form.
const SettingsLine* find_parameter(const std::vector<SettingsLine>& lines, const std::string& name) {
    const std::string wanted = canonical_name(name);
    if (wanted.empty()) return nullptr;
    for (const SettingsLine& l : lines)
        if (l.param == wanted) return &l;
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

// Every form a short label takes, by short label.
const std::multimap<std::string, NameForm>& name_forms() {
    static const std::multimap<std::string, NameForm> forms = [] {
        std::map<std::int16_t, NameForm> by_row;
        // The walk's version gate reads this global, so it is raised for the walk and must be put
        // back before anything else reads it.
        const double saved = system_version;
        system_version = 1.0e9;   // every row passes the version gate
        NameIndices names;
        walk_table(WalkFilter::Label, nullptr, nullptr, [&](const WalkCall& c) {
            const NameIndices::Indices at = names.next(c);
            // A row is called once for each of its items, and try_emplace returns the entry
            // already there, so the maxima grow over the calls: items 1 to 16 leave max_item at
            // 16.
            NameForm& f = by_row.try_emplace(c.row, NameForm{c.row, 0, 0}).first->second;
            f.max_item = std::max(f.max_item, at.item);
            f.max_inner = std::max(f.max_inner, at.inner);
            return 1;
        });
        system_version = saved;
        std::multimap<std::string, NameForm> out;
        // Several rows may share a short label, hence the multimap. Rows go in by rising number,
        // and equal labels keep that order.
        for (const auto& [row, form] : by_row) out.emplace(short_label(ParamTable[row].label), form);
        return out;
    }();
    return forms;
}

// A form with inner numbers but no items counts as one index, matching how parameter_name writes
// it.
int index_count(const NameForm& f) { return (f.max_item > 0 ? 1 : 0) + (f.max_inner > 0 ? 1 : 0); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Upper case, runs of blanks as one, none at either end: the form names are compared in.
std::string folded(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Leading blanks are dropped because out is still empty, and a later blank of a run finds
        // one at the back already. The cast is needed because toupper is undefined for negative
        // char values.
        if (!is_blank(c))
            out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        else if (!out.empty() && out.back() != ' ')
            out.push_back(' ');
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The short label each label stands for, full or short, by its folded form.
const std::unordered_map<std::string, std::string>& label_index() {
    // emplace keeps the first entry, so where two labels fold to the same text the earlier one in
    // name_forms wins. For a label without legend the second emplace adds nothing.
    static const std::unordered_map<std::string, std::string> index = [] {
        std::unordered_map<std::string, std::string> out;
        for (const auto& [label, form] : name_forms()) {
            out.emplace(folded(label), label);
            out.emplace(folded(ParamTable[form.row].label), label);
        }
        return out;
    }();
    return index;
}

std::string without_blanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!is_blank(c)) out.push_back(c);
    return out;
}

// The numbers are written afresh, so [007] comes out as [7]. Unlike parameter_name, this writes a
// zero index too.
std::string with_indices(const std::string& label, const std::vector<int>& indices) {
    std::string name = label;
    for (std::size_t k = 0; k < indices.size(); ++k) name += (k == 0 ? "[" : ",") + std::to_string(indices[k]);
    return indices.empty() ? name : name + "]";
}

// Counts the insertions, deletions and replacements that turn a into b, keeping one row of the
// table. Before step i, row[j] is the distance from the first i-1 characters of a to the first j
// of b; diagonal saves the value about to be overwritten, which the next column needs.
std::size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// How near a folded label typed is to a folded label, or nullopt when too far to suggest:
// one of them the other with words added at its end (nearest), or a few typing slips; then
// by the number of slips.
std::optional<std::pair<int, std::size_t>> label_nearness(const std::string& typed, const std::string& label) {
    const std::size_t d = edit_distance(typed, label);
    const std::string& shorter = typed.size() < label.size() ? typed : label;
    const std::string& longer = typed.size() < label.size() ? label : typed;
    // "MENU" against "MENU TIMEOUT" gives (0, 8): the shorter is a whole-word start of the longer.
    // Four characters at least are asked for, so a very short word does not match this way. Equal
    // texts fail the blank test, as the character at size() is zero, and rank by distance below.
    if (shorter.size() >= 4 && longer.compare(0, shorter.size(), shorter) == 0 && longer[shorter.size()] == ' ')
        return std::make_pair(0, d);
    // The slips allowed grow with the length typed: 2 up to eight characters, 3 from nine, 4 from
    // twelve.
    if (d <= std::max<std::size_t>(2, typed.size() / 3)) return std::make_pair(1, d);
    return std::nullopt;
}

// The name of that label suggested for indices typed: those indices where lines (else some
// version) name the label with as many, else the label's first line in lines, else its
// first item.
std::string suggested_name(const std::string& label, const std::vector<int>& typed, const std::vector<SettingsLine>* lines) {
    // The label must be a key of name_forms, since the last line reads the first entry of its
    // range without a test. Labels from label_index meet this.
    const std::string exact = with_indices(label, typed);
    static const std::vector<SettingsLine> none;
    const SettingsLine* first = nullptr;
    for (const SettingsLine& l : lines ? *lines : none) {
        ParsedName p;
        std::string why;
        if (!parse_parameter_name(l.param, p, why) || p.label != label) continue;
        // Only the number of indices is compared, so the typed numbers come back even where they
        // lie beyond the row's range.
        if (p.indices.size() == typed.size()) return exact;
        if (!first) first = &l;
    }
    if (first) return first->param;
    const auto [from, to] = name_forms().equal_range(label);
    for (auto it = from; it != to; ++it)
        if (index_count(it->second) == static_cast<int>(typed.size())) return exact;
    return with_indices(label, std::vector<int>(static_cast<std::size_t>(index_count(from->second)), 1));
}

// Going through 16 bits keeps a negative value to four digits: -1 prints as 0xFFFF instead of
// eight digits.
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

// The legend is cut only if the label ends in ')', so "A (B) C" stays whole. A label that begins
// with " (" is kept too, or its name would be empty.
std::string short_label(const std::string& label) {
    const std::size_t open = label.find(" (");
    if (open == std::string::npos || open == 0 || label.back() != ')') return label;
    return label.substr(0, open);
}

// Label and indices are treated apart: the label is looked up folded, the brackets are stripped of
// blanks and parsed. Whether the label takes that many indices, or numbers that high, is not
// checked; missing_parameter_reason does that.
std::string canonical_name(const std::string& text) {
    const std::size_t open = text.find('[');
    const auto it = label_index().find(folded(text.substr(0, open)));
    if (it == label_index().end()) return std::string();
    if (open == std::string::npos) return it->second;
    ParsedName parsed;
    std::string why;
    if (!parse_parameter_name(it->second + without_blanks(text.substr(open)), parsed, why)) return std::string();
    return with_indices(it->second, parsed.indices);
}

std::string name_suggestion(const std::string& text, const std::vector<SettingsLine>* lines) {
    const std::size_t open = text.find('[');
    const std::string typed = folded(text.substr(0, open));
    if (typed.empty()) return std::string();
    ParsedName given;
    std::string why;
    // The X merely stands in for a label, as the parser refuses an empty one. The result is
    // ignored: with malformed brackets, the indices read before the fault are still used.
    if (open != std::string::npos) parse_parameter_name("X" + without_blanks(text.substr(open)), given, why);
    // The nearest labels, each by the nearer of its two forms; ties in file order.
    using Rank = std::tuple<int, std::size_t, std::int16_t>;
    std::map<std::string, Rank> near;
    for (const auto& [key, label] : label_index()) {
        const auto nearness = label_nearness(typed, key);
        if (!nearness) continue;
        // The row number as last field settles ties. label_index is unordered, so without it
        // equally near labels could change places.
        const Rank rank{nearness->first, nearness->second, name_forms().find(label)->second.row};
        auto [it, added] = near.try_emplace(label, rank);
        if (!added) it->second = std::min(it->second, rank);
    }
    std::vector<std::pair<Rank, std::string>> ranked;
    for (const auto& [label, rank] : near) ranked.emplace_back(rank, label);
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::string> names;
    for (const auto& [rank, label] : ranked) {
        const Rank& best = ranked.front().first;
        // Ranks are sorted, so the first label that differs from the best in kind or distance ends
        // the list: after a best of (0, 8), one of (0, 9) is not offered.
        if (names.size() == 3 || std::get<0>(rank) != std::get<0>(best) || std::get<1>(rank) != std::get<1>(best)) break;
        const std::string name = suggested_name(label, given.indices, lines);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    if (names.empty()) return std::string();
    std::string out = "; did you mean ";
    for (std::size_t k = 0; k < names.size(); ++k)
        out += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
    return out + "?";
}

// Builds the names by filling the global image for that version and listing its lines, then
// restores the image, both versions and the no-data flag. A refused version returns before any of
// these is touched, though names is emptied by then.
bool all_parameter_names(const std::string& version_text, std::vector<std::string>& names, std::string& why) {
    names.clear();
    why = identity_problem("M8420", version_text.c_str());
    // The text must be shorter than the field, to leave room for the terminating zero.
    if (why.empty() && version_text.size() >= sizeof config.system.version_text) why = "version text too long";
    if (!why.empty()) return false;
    const ConfigImage saved = config;
    const double saved_version = system_version, saved_previous = previous_version;
    const std::int16_t saved_no_data = no_data_loaded;
    reset_config_image();
    copy_text(config.system.version_text, version_text.c_str(), sizeof config.system.version_text - 1);
    set_version_from_text();
    previous_version = system_version;
    config.system.system_options = OPT_TWO_TONE_POCSAG | OPT_TAP | OPT_CALENDAR | OPT_DIGITAL_1 | OPT_DIGITAL_2 |
                                   OPT_DIGITAL_3 | OPT_DIGITAL_4 | OPT_ANALOG_1 | OPT_ANALOG_2 | OPT_ANALOG_3;
    // Keys rise in file order and are the same for a parameter whichever lines a file leaves
    // out: the lines of each call type merge into file order.
    std::map<std::array<int, 5>, std::string> by_key;
    // Each pass gives every call of every list the same type and collects the lines written for
    // it. Lines seen in an earlier pass have the same key and are not added again; a line that
    // appears for one type alone sorts in between its neighbours.
    for (std::int16_t type = 0; type <= 8; ++type) {
        for (CallList& list : config.call_lists)
            for (std::int16_t& t : list.call_type) t = type;
        for (const SettingsLine& l : settings_lines(nullptr, false)) by_key.emplace(l.key, l.param);
    }
    for (auto& [key, name] : by_key) names.push_back(std::move(name));
    config = saved;
    system_version = saved_version;
    previous_version = saved_previous;
    no_data_loaded = saved_no_data;
    return true;
}

bool is_known_name(const std::string& text) { return !canonical_name(text).empty(); }

// Expects that find_parameter found nothing, and that lines and the image in memory belong to the
// same file. The tests run from the name to the file: form, label, number and range of indices,
// version, options, call type. Each relies on the ones before, so their order matters.
std::string missing_parameter_reason(const std::vector<SettingsLine>& lines, const std::string& name) {
    ParsedName parsed;
    std::string why;
    const std::size_t open = name.find('[');
    // Blanks go from the brackets only, so that "[ 2 ]" is not reported as a malformed name.
    const std::string compact = open == std::string::npos ? name : name.substr(0, open) + without_blanks(name.substr(open));
    if (!parse_parameter_name(compact, parsed, why)) return "not a parameter name: " + why;
    const std::string canonical = canonical_name(name);
    if (canonical.empty()) {
        const std::string suggestion = name_suggestion(name, &lines);
        return suggestion.empty() ? "unknown name (kova-file names FILE lists them)" : "unknown name" + suggestion;
    }
    // Parsed again because the forms are keyed by the printed short label, which the typed one may
    // differ from in case or legend.
    parse_parameter_name(canonical, parsed, why);
    const auto [first, last] = name_forms().equal_range(parsed.label);
    const NameForm* form = nullptr;
    // Where several rows share the label and the number of indices, the last one is used for the
    // range, version and option tests.
    for (auto it = first; it != last; ++it)
        if (index_count(it->second) == static_cast<int>(parsed.indices.size())) form = &it->second;
    const std::string version = config.system.version_text;
    const std::string hint = other_form(lines, parsed);
    if (!form) {
        if (!hint.empty()) return "this file names it like " + hint;
        return "wrong number of indices for " + parsed.label;
    }
    // A form with inner numbers alone has its single index checked against max_inner: max_item 0
    // and max_inner 16 allow 1 to 16.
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
    // The row is not too new for this file, yet the file writes the label with another number of
    // indices, so that form is shown.
    if (!hint.empty()) return "version " + version + " files name it like " + hint;
    const RowBinding& b = row_binding(form->row);
    // A name without index is tested as item 1, since gate_open needs an item number.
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
    // The call's own type line explains the gap: for PHONE NUMBER[3,2] the value of CALL TYPE[3,2]
    // is shown. If lines lack that as well, the general answer below is given.
    if (form->max_inner > 0 && parsed.indices.size() == 2) {
        const std::string type = parameter_name("CALL TYPE", parsed.indices[0], parsed.indices[1]);
        if (const SettingsLine* t = find_parameter(lines, type))
            return "not written for a call of type " + t->value + " (" + type + ")";
    }
    return "not written for the values this file holds (version " + version + ", options " +
           hex4(config.system.system_options) + ")";
}

} // namespace kova
