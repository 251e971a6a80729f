#include "files/settings_file.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "config/param_table.h"
#include "files/line_reader.h"
#include "files/replace_file.h"
#include "platform/os/file_system.h"
#include "services/ui_services.h"

namespace kova {

namespace {

// The highest index1 and index2 the table walk hands each row. A hand-edited file can name
// any index, and an unindexed line inherits whatever the last indexed line set, so each
// line's indices are checked against its own row before the handler sees them. A group whose
// first row the label lookup never reaches (the multi-terminal TAP rows: their label resolves
// to the single-terminal row) gets no index from the reader; its handlers read their own.
struct IndexLimits {
    std::int16_t max1[PARAM_ROW_COUNT];
    std::int16_t max2[PARAM_ROW_COUNT];
    bool check1[PARAM_ROW_COUNT];
};

const IndexLimits& index_limits() {
    static const IndexLimits limits = [] {
        IndexLimits l{};
        std::int16_t group_of[PARAM_ROW_COUNT] = {};
        std::int16_t group = 0;
        const double saved = system_version;
        system_version = 1.0e9;   // every row passes the version gate
        walk_table(WalkFilter::Label, nullptr, nullptr, [&](const WalkCall& c) {
            if (c.row < 0 || c.row >= PARAM_ROW_COUNT) return 1;
            if (c.group_start) group = c.row;
            group_of[c.row] = group;
            if (c.index1 > l.max1[c.row]) l.max1[c.row] = c.index1;
            if (c.index2 > l.max2[c.row]) l.max2[c.row] = c.index2;
            return 1;
        });
        for (int row = 0; row < PARAM_ROW_COUNT; ++row)
            l.check1[row] = l.max1[row] > 1 && find_row_by_label(ParamTable[group_of[row]].label) == group_of[row];
        system_version = saved;
        return l;
    }();
    return limits;
}

// Rows whose handlers take an index run it from 1; a row the walk calls with one index only
// does not use it.
bool indices_fit(std::int16_t row, std::int16_t index1, std::int16_t index2) {
    const IndexLimits& l = index_limits();
    if (l.check1[row] && (index1 < 1 || index1 > l.max1[row])) return false;
    if (l.max2[row] > 1 && (index2 < 1 || index2 > l.max2[row])) return false;
    return true;
}

// find_row_by_label remembered per label for the version it was asked under: a file has a few
// thousand lines over some 140 labels. Only labels that name a row are kept, so a file full
// of unknown labels cannot grow the table.
class LabelCache {
public:
    std::int16_t find(const char* label) {
        auto it = rows_.find(label);
        if (it != rows_.end() && it->second.version == system_version) return it->second.row;
        const std::int16_t row = find_row_by_label(label);
        if (row != END_CMD_LIST_ROW) rows_[label] = Entry{system_version, row};
        return row;
    }

private:
    struct Entry {
        double version;
        std::int16_t row;
    };
    std::unordered_map<std::string, Entry> rows_;
};

void clear_users() {
    for (UserEntry& u : config.users) {
        u.name[0] = '\0';
        u.password[0] = '\0';
        u.access_level = 0;
    }
}

void note_rejected(SettingsReadReport* report, const LinePiece& piece, const char* line) {
    if (!report) return;
    report->line_number = piece.line_number;
    int n = 0;
    for (; n < SETTINGS_PIECE_MAX && line[n] != '\0' && line[n] != '\n'; ++n)
        report->line_text[n] = line[n];
    report->line_text[n] = '\0';
}

// Handlers write "\n"; on disk every line ends in CR LF.
void append_with_crlf(std::string& out, const char* text, std::size_t size) {
    out.reserve(out.size() + size + size / 16);
    const char* end = text + size;
    while (text < end) {
        const char* nl = static_cast<const char*>(std::memchr(text, '\n', end - text));
        if (!nl) {
            out.append(text, end);
            break;
        }
        out.append(text, nl);
        out.append("\r\n", 2);
        text = nl + 1;
    }
}

bool code_is(std::int16_t row, const char* code) {
    return row >= 0 && row < PARAM_ROW_COUNT && std::strcmp(ParamTable[row].code, code) == 0;
}

// 16777217 as "16,777,217": a size told exactly, and readable.
std::string grouped_digits(long long n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

void note_problem(SettingsReadReport* report, const std::string& problem) {
    if (!report) return;
    std::snprintf(report->problem, sizeof report->problem, "%s", problem.c_str());
}

// The text as it may be shown: unprintable characters as '?', cut to a length.
std::string shown(const char* text, std::size_t max) {
    std::string out;
    for (; *text && out.size() < max; ++text)
        out.push_back(static_cast<unsigned char>(*text) < ' ' || static_cast<unsigned char>(*text) > '~' ? '?' : *text);
    return out;
}

} // namespace

std::string identity_problem(const char* system_type, const char* version_text) {
    const char* type = system_type ? system_type : "";
    if (!*type) return "no system type";
    const char* version = version_text ? version_text : "";
    if (!*version) return "no system version";
    double v = 0.0;
    if (!leading_version_number(version, v)) return "system version \"" + shown(version, 20) + "\" is not a number";
    if (!(v >= 1.0)) return "system version " + shown(version, 20) + " is below 1.0";
    return std::string();
}

bool is_program_file_name(const char* name) {
    static const char* const protected_names[] = {"kova.com", "kova.exe", "kova.hlp", "readme.txt"};
    if (!name) return false;
    for (const char* p : protected_names)
        if (std::strcmp(name, p) == 0) return true;
    return false;
}

int settings_file_exists(const char* path) {
    std::FILE* f = open_plain_file(path, PlainFileAccess::Read);
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

namespace {
int read_settings_stream(std::FILE* f, SettingsReadReport* report);
} // namespace

int read_settings_file(const char* path, SettingsReadReport* report) {
    ScopedHandlerMode mode(MODE_READ_FILE);
    if (report) *report = SettingsReadReport{};
    FileProblem why = FileProblem::None;
    errno = 0;
    std::FILE* f = open_plain_file(path, PlainFileAccess::Read, true, &why);
    if (!f) {
        const int err = errno;
        ui().file_notice_dialog();
        file_error_shown = 1;
        if (report) {
            report->open_failed = true;
            // What stands at the name when it is no plain file, else the system's words.
            const bool at_name = why == FileProblem::Directory || why == FileProblem::NotPlainFile ||
                                 why == FileProblem::SymbolicLink;
            note_problem(report, at_name || !err ? file_problem_text(why) : system_error_text(err));
        }
        return 0;
    }
    const long long size = open_file_size(f);
    if (size > SETTINGS_FILE_MAX_BYTES) {
        std::fclose(f);
        // Read on, a file of gigabytes would hold the program for seconds with no way out.
        const std::string detail =
            grouped_digits(size) + " bytes; no settings file is over " + grouped_digits(SETTINGS_FILE_MAX_BYTES) + " bytes";
        if (report) {
            report->too_large = true;
            note_problem(report, "file of " + detail + " (" + std::to_string(SETTINGS_FILE_MAX_BYTES >> 20) + " MB)");
        }
        ui().problem_notice("FILE TOO LARGE", (detail + ".").c_str());
        file_error_shown = 1;
        return 0;
    }
    return read_settings_stream(f, report);
}

int read_settings_text(const std::string& text, SettingsReadReport* report) {
    ScopedHandlerMode mode(MODE_READ_FILE);
    if (report) *report = SettingsReadReport{};
    if (text.size() > static_cast<std::size_t>(SETTINGS_FILE_MAX_BYTES)) {
        if (report) {
            report->too_large = true;
            note_problem(report, "text over " + std::to_string(SETTINGS_FILE_MAX_BYTES >> 20) + " MB");
        }
        return 0;
    }
    // fmemopen wants a buffer of at least one byte even for an empty text.
    std::string buffer = text.empty() ? std::string(1, '\n') : text;
    std::FILE* f = fmemopen(buffer.data(), buffer.size(), "r");
    if (!f) {
        if (report) report->read_failed = true;
        return 0;
    }
    return read_settings_stream(f, report);
}

namespace {

int read_settings_stream(std::FILE* f, SettingsReadReport* report) {
    ui().busy_open();
    clear_users();

    std::int16_t index1 = 1;
    std::int16_t index2 = 1;
    unsigned steps = 0;
    LineReader reader(f);
    LinePiece piece;
    char line[SETTINGS_PIECE_MAX + 1];
    char text[PARAM_TEXT_SIZE];
    int result = 1;
    LabelCache labels;

    while (reader.read_piece(line, SETTINGS_PIECE_MAX, piece)) {
        // Only a colon before any asterisk or line end makes a value line; headings and
        // legends start with "**", and a colon later in them does not count.
        char* colon = line;
        while (*colon != '\0' && *colon != ':' && *colon != '*' && *colon != '\n') ++colon;
        if (*colon != ':') continue;
        *colon = '\0';
        const char* value = colon + 1;

        const std::int16_t row = labels.find(line);
        if (row == END_CMD_LIST_ROW) {
            // An unknown label whose colon ends the file ends the reading; any other
            // unknown line is passed over.
            if (*value == '\0' && reader.at_end()) break;
            continue;
        }
        const ParamRow& r = ParamTable[row];
        if (r.count1 > 1) {
            const char* p = value;
            scan_decimal2(p, index1);
            index2 = 1;
        }
        if (r.count2 > 1 && row + 1 < PARAM_ROW_COUNT && ParamTable[row + 1].count3 == r.count2) {
            const char* p = value;
            scan_decimal2(p, index2);
        }
        if (!indices_fit(row, index1, index2)) {
            *colon = ':';
            note_rejected(report, piece, line);
            result = 0;
            break;
        }

        std::memset(text, 0, sizeof text);
        std::memcpy(text, value, std::strlen(value));
        if (!call_row_handler(text, index1, index2, row, nullptr)) {
            *colon = ':';
            note_rejected(report, piece, line);
            if (code_is(row, "002")) note_problem(report, identity_problem("", "1.0"));
            if (code_is(row, "003")) note_problem(report, identity_problem("X", ""));
            result = 0;
            break;
        }
        // A type or version no unit has would be taken for the whole file's identity.
        if (code_is(row, "002") || code_is(row, "003")) {
            std::string why = code_is(row, "002") ? identity_problem(config.system.system_type, "1.0")
                                                  : identity_problem("X", config.system.version_text);
            if (!why.empty()) {
                *colon = ':';
                note_rejected(report, piece, line);
                note_problem(report, why);
                result = 0;
                break;
            }
        }
        set_status_text("READING FILE");
        ui().busy_advance(++steps);
    }

    if (result && std::ferror(f)) {
        // A read error is not the end of the file: the rest of it was never seen.
        if (report) report->read_failed = true;
        result = 0;
    }

    if (result) ui().redraw_status_line();
    ui().busy_close();
    std::fclose(f);
    if (result) no_data_loaded = 0;
    return result;
}

} // namespace

namespace {

// The name as a notice shows it: the last part of the path.
std::string base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash && slash[1] ? slash + 1 : path;
}

int write_image(const char* path, bool identity_required, std::string* problem) {
    ScopedHandlerMode mode(MODE_WRITE_FILE);
    auto failed = [&](const std::string& why) {
        if (problem) *problem = why;
        return 0;
    };
    clear_error_cause();
    ReplacementFile file;
    if (!file.open(path)) {
        if (file.refused_link()) {
            const std::string detail = base_name(path) + " " + file.problem() + ".";
            ui().problem_notice("FILE NOT SAVED", detail.c_str());
        } else {
            ui().file_notice_dialog();
        }
        file_error_shown = 1;
        return failed(file.problem());
    }
    if (identity_required) {
        // What Open File would refuse is never saved.
        const std::string why = identity_problem(config.system.system_type, config.system.version_text);
        if (!why.empty()) {
            file.abandon();
            std::string detail = "The settings in memory have " + why + ".";
            ui().problem_notice("FILE NOT SAVED", detail.c_str());
            file_error_shown = 1;
            return failed("the settings in memory have " + why);
        }
    }

    // The handlers write to memory; the text reaches the disk in one piece once the walk
    // has succeeded.
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* mem = open_memstream(&buffer, &size);
    if (!mem) return failed(system_error_text(errno));
    __fsetlocking(mem, FSETLOCKING_BYCALLER);   // one thread; the labels are padded a blank at a time

    ui().busy_open();
    unsigned steps = 0;
    int result = walk_table(WalkFilter::Label, NEW_BLOCK_MARKER, mem, [&](const WalkCall& c) {
        if (c.group_start) set_status_text("WRITING FILE");
        ui().busy_advance(++steps);
        return static_cast<int>(call_row_handler(c.text, c.index1, c.index2, c.row, mem));
    });
    const bool stream_ok = std::fflush(mem) == 0 && !std::ferror(mem);
    std::fclose(mem);

    std::string why;
    if (result == 1 && stream_ok) {
        std::string out;
        append_with_crlf(out, buffer, size);
        result = file.write(out.data(), out.size()) && file.commit();
        if (!result) {
            // The system's words go to the dialog's prompt line.
            why = file.problem();
            set_error_cause(path, why.c_str());
        }
    } else {
        result = 0;
        why = "a value could not be written";
    }
    std::free(buffer);
    if (!result) file.abandon();
    ui().busy_close();
    return result ? 1 : failed(why);
}

} // namespace

int write_settings_file(const char* path, std::string* problem) { return write_image(path, false, problem); }

int save_settings_file(const char* path, std::string* problem) { return write_image(path, true, problem); }

} // namespace kova
