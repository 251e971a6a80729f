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

// The parameter lines of a chunk (headings, legends and empty lines left out).
std::vector<std::string> parameter_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line.compare(0, 2, "**") == 0) continue;
        if (line.find(':') == std::string::npos) continue;
        lines.push_back(std::move(line));
    }
    return lines;
}

// The label part as the file shows it: the label and its colon, and the item number when
// the line carries one ("DIGITAL INPUT:  5.").
std::size_t label_part_length(const std::string& line) {
    std::size_t n = line.find(':') + 1;
    if (line.compare(n, 2, "  ") == 0) {
        std::size_t k = n + 2;
        while (k < line.size() && line[k] >= '0' && line[k] <= '9') ++k;
        if (k > n + 2 && k < line.size() && line[k] == '.') return k + 1;
    }
    return n;
}

// The value text; the blanks some formats pad it with ("%-9.3f") are left off, so that a
// printed difference ends where the value does.
std::string value_of(const std::string& line) {
    const std::size_t start = std::max(VALUE_COLUMN, label_part_length(line));
    std::string v = start < line.size() ? line.substr(start) : std::string();
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
}

std::string joined(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + " " + b;
}

} // namespace

std::string printable_text(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') c = '?';
    return text;
}

std::string read_failure_text(const SettingsReadReport& report) {
    if (report.open_failed) return "cannot open file";
    const std::string problem = printable_text(report.problem);
    if (report.too_large) return "refused: " + problem;
    if (report.line_number > 0)
        return "line " + std::to_string(report.line_number) + " rejected: " + printable_text(report.line_text) +
               (problem.empty() ? std::string() : " (" + problem + ")");
    if (!problem.empty()) return "refused: " + problem;
    return "read error";
}

std::vector<SettingsLine> settings_lines() {
    const std::vector<Chunk> exact = render_chunks();
    std::vector<Chunk> masked;
    {
        MaskedPasswords guard;
        masked = render_chunks();
    }
    std::vector<SettingsLine> out;
    if (masked.size() != exact.size()) return out;

    int group = 0;
    std::string item;    // the numbered line that opens the current point, list, terminal
    std::string inner;   // the numbered line that opens the current call of a list
    for (std::size_t c = 0; c < exact.size(); ++c) {
        const WalkCall& call = exact[c].call;
        const ParamRow& row = ParamTable[call.row];
        if (call.group_start) {
            group = call.row;
            item.clear();
            inner.clear();
        }
        const bool heads_item = call.row == group && ParamTable[group].count1 > 1;
        const bool in_inner =
            row.count3 > 1 || (row.count2 > 1 && row.count2 != ParamTable[group].count1);
        const bool heads_inner = in_inner && row.count2 > 1;

        const std::vector<std::string> lines = parameter_lines(exact[c].text);
        const std::vector<std::string> shown = parameter_lines(masked[c].text);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::string label = lines[k].substr(0, label_part_length(lines[k]));
            SettingsLine l;
            l.key = {group, call.index1, in_inner ? call.index2 : 0, call.row, static_cast<int>(k)};
            if (heads_item && k == 0) {
                item = label;
                inner.clear();
                l.name = label;
            } else if (heads_inner && k == 0) {
                inner = label;
                l.name = joined(item, label);
            } else {
                l.name = joined(joined(item, in_inner ? inner : std::string()), label);
            }
            l.value = value_of(lines[k]);
            l.shown = k < shown.size() ? value_of(shown[k]) : l.value;
            l.unit_owned = row.handler == &h_read_only_int;
            out.push_back(std::move(l));
        }
    }
    return out;
}

std::vector<SettingsDifference> compare_settings(const std::vector<SettingsLine>& a,
                                                 const std::vector<SettingsLine>& b,
                                                 bool skip_unit_owned) {
    std::vector<SettingsDifference> diffs;
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const SettingsLine* x = i < a.size() ? &a[i] : nullptr;
        const SettingsLine* y = j < b.size() ? &b[j] : nullptr;
        if (x && y && x->key == y->key) {
            ++i;
            ++j;
            if (x->value == y->value || (skip_unit_owned && x->unit_owned)) continue;
            diffs.push_back({x->name, x->shown, y->shown});
        } else if (x && (!y || x->key < y->key)) {
            ++i;
            if (!(skip_unit_owned && x->unit_owned)) diffs.push_back({x->name, x->shown, NO_LINE});
        } else {
            ++j;
            if (!(skip_unit_owned && y->unit_owned)) diffs.push_back({y->name, NO_LINE, y->shown});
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
