#include "files/settings_diff.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "config/masked_passwords.h"
#include "config/param_handlers.h"
#include "config/param_table.h"

namespace kova {

namespace {

// Label parts are padded to this column; the value starts there, or right after a longer
// label part.
constexpr std::size_t VALUE_COLUMN = 50;

// What one handler call of the writer's walk wrote.
struct Chunk {
    WalkCall call;
    std::string text;
};

std::vector<Chunk> render_chunks() {
    ScopedHandlerMode mode(MODE_WRITE_FILE);
    std::vector<Chunk> chunks;
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* mem = open_memstream(&buffer, &size);
    if (!mem) return chunks;
    walk_table(WalkFilter::Label, NEW_BLOCK_MARKER, mem, [&](const WalkCall& c) {
        // The stream brings buffer and size up to date on a flush, and buffer may move as it
        // grows, so both are read only after one. What this call wrote runs from before to the new
        // size.
        std::fflush(mem);
        const std::size_t before = size;
        const int r = call_row_handler(c.text, c.index1, c.index2, c.row, mem);
        std::fflush(mem);
        chunks.push_back(Chunk{c, std::string(buffer + before, size - before)});
        return r ? 1 : 0;
    });
    std::fclose(mem);
    std::free(buffer);
    return chunks;
}

// Handlers end every line they write with a line end.
std::size_t line_count(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Empty lines are kept, but the last line end starts no further line: "a\n\nb\n" gives "a", "" and
// "b".
void append_lines(std::vector<std::string>& out, const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
}

struct TextLine {
    std::string text;
    std::size_t number;   // within the chunk, 0-based
};

// The parameter lines of a chunk (headings, legends and empty lines left out).
std::vector<TextLine> parameter_lines(const std::string& text) {
    std::vector<std::string> all;
    append_lines(all, text);
    std::vector<TextLine> lines;
    for (std::size_t n = 0; n < all.size(); ++n) {
        const std::string& line = all[n];
        if (line.empty() || line.compare(0, 2, "**") == 0) continue;
        if (line.find(':') == std::string::npos) continue;
        lines.push_back(TextLine{line, n});
    }
    return lines;
}

// The label part as the file shows it: the label and its colon, and the item number when
// the line carries one ("DIGITAL INPUT:  5.").
std::size_t label_part_length(const std::string& line) {
    // The line must hold a colon. In "DIGITAL INPUT:  5." it stands at 13, so n is 14, the digits
    // start at 16 and the result is 18, just past the point. Without digits and a point right
    // after two blanks, the part ends at the colon.
    std::size_t n = line.find(':') + 1;
    if (line.compare(n, 2, "  ") == 0) {
        std::size_t k = n + 2;
        while (k < line.size() && line[k] >= '0' && line[k] <= '9') ++k;
        if (k > n + 2 && k < line.size() && line[k] == '.') return k + 1;
    }
    return n;
}

// The value text. The blanks a number's format pads it with ("%-9.3f") and those between
// the days of a list are left off, so that a printed difference ends where the value does; a
// text keeps its own, which the reader keeps too. Leading blanks are the layout's: the reader
// skips them. The pager ID line carries the terminal the pager uses in its label part ("TAP
// PAGER ID:  3."): that number is part of its value ("3. PAGER 8"), as the call is named by
// its list and number.
std::string value_of(const std::string& line, std::int16_t row) {
    const std::size_t label = label_part_length(line);
    const std::size_t start = std::max(VALUE_COLUMN, label);
    std::string v = start < line.size() ? line.substr(start) : std::string();
    if (value_kind(row) == ValueKind::Number || ParamTable[row].handler == &h_day_set)
        while (!v.empty() && v.back() == ' ') v.pop_back();
    v.erase(0, v.find_first_not_of(' ') == std::string::npos ? v.size() : v.find_first_not_of(' '));
    const std::size_t colon = line.find(':');
    if (ParamTable[row].handler == &h_tap_pager_id && label > colon + 1)
        v = line.substr(colon + 3, label - colon - 3) + (v.empty() ? "" : " " + v);
    return v;
}

} // namespace

std::string line_with_value(const SettingsLine& line, const std::string& text_line, const std::string& value) {
    const std::size_t label = label_part_length(text_line);
    const std::size_t colon = text_line.find(':');
    // The new value brings its own terminal number, so the old one is dropped along with
    // everything after the colon.
    if (ParamTable[line.row].handler == &h_tap_pager_id && label > colon + 1)
        return text_line.substr(0, colon + 1) + "  " + value;
    std::string out = text_line.substr(0, label);
    if (out.size() < VALUE_COLUMN) out.resize(VALUE_COLUMN, ' ');
    return out + value;
}

std::string printable_text(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') c = '?';
    return text;
}

std::string read_failure_text(const SettingsReadReport& report) {
    if (report.open_failed) return report.problem[0] ? std::string("cannot open file: ") + report.problem : "cannot open file";
    const std::string problem = printable_text(report.problem);
    if (report.too_large) return "refused: " + problem;
    if (report.line_number > 0)
        return "line " + std::to_string(report.line_number) + " rejected: " + printable_text(report.line_text) +
               (problem.empty() ? std::string() : " (" + problem + ")");
    if (!problem.empty()) return "refused: " + problem;
    return "read error";
}

std::vector<SettingsLine> settings_lines(std::vector<std::string>* text, bool shown_masked) {
    const std::vector<Chunk> exact = render_chunks();
    std::vector<Chunk> masked;
    if (shown_masked) {
        MaskedPasswords guard;
        masked = render_chunks();
    } else {
        masked = exact;
    }
    std::vector<SettingsLine> out;
    if (text) text->clear();
    if (masked.size() != exact.size()) return out;

    NameIndices names;
    int group = 0;
    std::size_t text_lines = 0;
    for (std::size_t c = 0; c < exact.size(); ++c) {
        const WalkCall& call = exact[c].call;
        const ParamRow& row = ParamTable[call.row];
        if (call.group_start) group = call.row;
        const NameIndices::Indices at = names.next(call);

        const std::vector<TextLine> lines = parameter_lines(exact[c].text);
        const std::vector<TextLine> shown = parameter_lines(masked[c].text);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::string& line = lines[k].text;
            SettingsLine l;
            l.key = {group, call.index1, at.inner > 0 ? call.index2 : 0, call.row, static_cast<int>(k)};
            l.param = parameter_name(short_label(line.substr(0, line.find(':'))), at.item, at.inner);
            l.name = l.param;
            l.value = value_of(line, call.row);
            l.shown = k < shown.size() ? value_of(shown[k].text, call.row) : l.value;
            l.unit_owned = row.handler == &h_read_only_int;
            l.secret = is_secret_row(call.row);
            l.row = call.row;
            l.index1 = call.index1;
            l.index2 = call.index2;
            l.text_line = text_lines + lines[k].number;
            out.push_back(std::move(l));
        }
        const std::size_t n = line_count(exact[c].text);
        text_lines += n;
        if (text) append_lines(*text, exact[c].text);
    }
    return out;
}

std::vector<SettingsDifference> compare_settings(const std::vector<SettingsLine>& a,
                                                 const std::vector<SettingsLine>& b,
                                                 bool skip_unit_owned) {
    std::vector<SettingsDifference> diffs;
    std::size_t i = 0, j = 0;
    // A merge over rising keys: the smaller key has no partner on the other side. Keys 1, 2, 4
    // against 1, 3, 4 pair 1, report 2 for a alone and 3 for b alone, then pair 4. Lists out of
    // order would show shared lines as missing.
    while (i < a.size() || j < b.size()) {
        const SettingsLine* x = i < a.size() ? &a[i] : nullptr;
        const SettingsLine* y = j < b.size() ? &b[j] : nullptr;
        if (x && y && x->key == y->key) {
            ++i;
            ++j;
            // The real values decide but the shown ones are reported, so a changed password is
            // still listed when both sides show asterisks.
            if (x->value == y->value || (skip_unit_owned && x->unit_owned)) continue;
            diffs.push_back({x->name, x->shown, y->shown, value_kind(x->row)});
        } else if (x && (!y || x->key < y->key)) {
            ++i;
            if (!(skip_unit_owned && x->unit_owned)) diffs.push_back({x->name, x->shown, NO_LINE, value_kind(x->row)});
        } else {
            ++j;
            if (!(skip_unit_owned && y->unit_owned)) diffs.push_back({y->name, NO_LINE, y->shown, value_kind(y->row)});
        }
    }
    return diffs;
}

void print_differences(std::FILE* out, const std::vector<SettingsDifference>& diffs) {
    for (const SettingsDifference& d : diffs)
        std::fprintf(out, "%s\t%s\t%s\n", printable_text(d.name).c_str(), printable_text(d.a).c_str(),
                     printable_text(d.b).c_str());
}

} // namespace kova
