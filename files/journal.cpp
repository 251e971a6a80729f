#include "files/journal.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "config/config_image.h"
#include "config/param_table.h"
#include "files/line_reader.h"
#include "platform/os/file_system.h"
#include "services/ui_services.h"

namespace kova {

namespace {

constexpr const char* DEFAULT_JOURNAL = "changes.dat";
std::string journal_file = DEFAULT_JOURNAL;
// Why an edit since the journal was last deleted is not in it; "" while it holds them all.
std::string missed_reason;

constexpr const char* JOURNAL_HEADER =
    "**                   CHANGES DATA FILE\n"
    "**                   -----------------\n\n"
    "** This file records all changes made while programming values\n"
    "** into KOVA. This file will be used to transfer only the\n"
    "** parameters which were changed during programming. All other\n"
    "** parameters in the Model 8420 will remain unchanged.\n\n";

// Longest journal line read at once.
constexpr int JOURNAL_LINE_MAX = 94;

// The journal is used only as a plain file of its own: a symbolic link at its name would
// have the program truncate, append to or replay whatever the link points at.
std::FILE* open_journal(const char* path, PlainFileAccess access, FileProblem* why = nullptr) {
    return open_plain_file(path, access, false, why);
}

std::string journal_name() {
    std::string name = journal_file;
    std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return name;
}

// A write to the journal failed: the change is not on disk, and the notice says why.
void journal_write_notice(int error_number) {
    missed_reason = journal_name() + ": " + system_error_text(error_number);
    const std::string detail = missed_reason + "; the change is not recorded.";
    ui().problem_notice("CHANGES NOT RECORDED", detail.c_str());
}

void journal_notice(FileProblem why, int error_number) {
    if (file_problem_at_name(why)) {
        missed_reason = journal_name() + " " + file_problem_text(why);
        std::string detail = missed_reason + "; the change is not recorded.";
        ui().problem_notice("CHANGES NOT RECORDED", detail.c_str());
    } else {
        missed_reason = journal_name() + ": " + system_error_text(error_number ? error_number : EIO);
        ui().file_notice_dialog();
    }
}

} // namespace

const char* journal_path() { return journal_file.c_str(); }

void set_journal_path(const char* path) {
    journal_file = path ? path : DEFAULT_JOURNAL;
    missed_reason.clear();
}

int create_journal() {
    FileProblem why = FileProblem::None;
    errno = 0;
    std::FILE* f = open_journal(journal_path(), PlainFileAccess::CreateTruncate, &why);
    if (!f) {
        journal_notice(why, errno);
        return 0;
    }
    errno = 0;
    bool ok = std::fputs(JOURNAL_HEADER, f) >= 0;
    ok = std::fflush(f) == 0 && ok;
    const int err = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        // A header that did not reach the disk leaves a journal that cannot be trusted.
        remove_file(journal_path());
        journal_write_notice(err ? err : EIO);
        return 0;
    }
    return 1;
}

void add_journal_entry(const char* code, std::int16_t index1, std::int16_t index2) {
    // The edit is in memory whether or not the journal takes it: memory differs from every
    // saved state, and Exit must ask.
    changes_pending = 1;
    if (!journal_exists() && !create_journal()) return;
    FileProblem why = FileProblem::None;
    errno = 0;
    std::FILE* f = open_journal(journal_path(), PlainFileAccess::Append, &why);
    if (!f) {
        journal_notice(why, errno);
        return;
    }
    bool ok = std::fprintf(f, "%3.3s:%02d:%02d\n", code ? code : "", index1, index2) > 0;
    ok = std::fflush(f) == 0 && ok;
    const int err = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) journal_write_notice(err ? err : EIO);
}

// A directory of that name is left alone; a link goes, its target stays. Memory was
// replaced or now equals the unit: no edit is missing any more.
void delete_journal() {
    remove_file(journal_path());
    missed_reason.clear();
}

const char* journal_missing_reason() { return missed_reason.c_str(); }

int journal_exists() {
    std::FILE* f = open_journal(journal_path(), PlainFileAccess::Read);
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

namespace {

// "%3s:%2d:%2d"; negative indices are taken as written (the caller decides).
int parse_entry(const char* line, JournalEntry& entry) {
    const char* p = line;
    if (*p == '*') return 0;
    // "%3s": white space, then one to three characters that are not white space.
    while (is_scan_space(*p)) ++p;
    int n = 0;
    char code[4] = {};
    while (n < 3 && *p != '\0' && !is_scan_space(*p)) code[n++] = *p++;
    if (n == 0) return 0;
    if (*p++ != ':') return 0;
    std::int16_t i = 0, j = 0;
    if (!scan_decimal2(p, i)) return 0;
    if (*p++ != ':') return 0;
    if (!scan_decimal2(p, j)) return 0;
    std::memcpy(entry.code, code, sizeof code);
    entry.index1 = i;
    entry.index2 = j;
    return 1;
}

// The indices a unit of one version takes under each command code, as the transfer's walk
// hands them out: the first index from 1 to max1 where the code has more than one, the
// second from 1 to max2 where the code sits in an inner table (the calls of a list).
struct CodeLimits {
    std::int16_t max1 = 0;
    std::int16_t max2 = 0;
    bool inner = false;
    const char* table1 = "";
    const char* table2 = "";
};

// What a table is called, by the code of the row that heads it.
const char* table_name(const char* head_code) {
    static const struct {
        const char* code;
        const char* name;
    } names[] = {
        {"104", "the holidays"},       {"118", "the users"},         {"175", "the TAP terminals"},
        {"235", "the digital points"}, {"275", "the counters"},      {"295", "the runtime points"},
        {"258", "the analog points"},  {"320", "the call lists"},    {"321", "the calls of a list"},
        {"219", "the voice messages"},
    };
    for (const auto& n : names)
        if (std::strcmp(n.code, head_code) == 0) return n.name;
    return "its table";
}

const std::map<std::string, CodeLimits>& code_limits() {
    static double cached_version = -1.0;
    static std::map<std::string, CodeLimits> limits;
    if (cached_version == system_version) return limits;
    cached_version = system_version;
    limits.clear();
    std::int16_t head = 0;
    walk_table(WalkFilter::Code, nullptr, nullptr, [&](const WalkCall& c) {
        if (c.group_start) head = c.row;
        const ParamRow& r = ParamTable[c.row];
        CodeLimits& l = limits[r.code];
        if (c.index1 > l.max1) l.max1 = c.index1;
        if (c.index2 > l.max2) l.max2 = c.index2;
        l.table1 = table_name(ParamTable[head].code);
        // A row of an inner table, or the row that opens one.
        if (r.count3 > 1 || (r.count2 > 1 && r.count2 != ParamTable[head].count1)) {
            l.inner = true;
            std::int16_t opener = c.row;
            while (opener > head && !(ParamTable[opener].count2 > 1 && ParamTable[opener].count3 == 1)) --opener;
            l.table2 = table_name(ParamTable[opener].code);
        }
        return 1;
    });
    return limits;
}

// The entry as it may be shown: printable, without the line end, cut to a length.
std::string shown_entry(const char* line) {
    std::string out;
    for (const char* p = line; *p && *p != '\n' && *p != '\r' && out.size() < 40; ++p)
        out.push_back(static_cast<unsigned char>(*p) < ' ' || static_cast<unsigned char>(*p) > '~' ? '?' : *p);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    std::size_t start = 0;
    while (start < out.size() && out[start] == ' ') ++start;
    return out.substr(start);
}

bool blank_line(const char* line) {
    for (const char* p = line; *p; ++p)
        if (!is_scan_space(*p)) return false;
    return true;
}

} // namespace

int parse_journal_line(const char* line, JournalEntry& entry) {
    if (!parse_entry(line, entry)) return 0;
    return entry.index1 >= 0 && entry.index2 >= 0;
}

std::string journal_entry_problem(const JournalEntry& entry, const char* text) {
    const std::string shown = shown_entry(text ? text : "");
    if (find_row_by_code(entry.code) == END_CMD_LIST_ROW) return shown + " names no parameter";
    const auto& limits = code_limits();
    auto it = limits.find(entry.code);
    if (it == limits.end()) return shown + " names no parameter";
    const CodeLimits& l = it->second;
    if (l.max1 > 1 && (entry.index1 < 1 || entry.index1 > l.max1)) return shown + " is outside " + l.table1;
    if (l.inner && (entry.index2 < 1 || entry.index2 > l.max2)) return shown + " is outside " + l.table2;
    // An index a code does not use is passed over by its handler, but none is negative.
    if (entry.index1 < 0 || entry.index2 < 0) return shown + " has a negative index";
    return std::string();
}

std::string journal_problem(const char* path, long& line_number) {
    line_number = 0;
    std::FILE* f = open_journal(path ? path : journal_path(), PlainFileAccess::Read);
    if (!f) return std::string();
    LineReader reader(f);
    char line[JOURNAL_LINE_MAX + 1];
    LinePiece piece;
    std::string problem;
    while (problem.empty() && reader.read_piece(line, JOURNAL_LINE_MAX, piece)) {
        if (!piece.ends_line) reader.skip_rest_of_line();
        if (line[0] == '*' || blank_line(line)) continue;
        JournalEntry e{};
        if (parse_entry(line, e)) {
            problem = journal_entry_problem(e, line);
        } else {
            // Appended piece by piece: GCC 12 takes "\"" + a temporary for an overlapping
            // copy (-Wrestrict).
            std::string text = "\"";
            text += shown_entry(line);
            text += "\" is not an entry (code:index:index)";
            problem = std::move(text);
        }
        if (!problem.empty()) line_number = piece.line_number;
    }
    std::fclose(f);
    return problem;
}

JournalReader::~JournalReader() { close(); }

int JournalReader::open(const char* path) {
    close();
    file_ = open_journal(path ? path : journal_path(), PlainFileAccess::Read);
    reader_.attach(file_);
    return file_ != nullptr;
}

int JournalReader::next(JournalEntry& entry) {
    if (!file_) return 0;
    char line[JOURNAL_LINE_MAX + 1];
    LinePiece piece;
    while (reader_.read_piece(line, JOURNAL_LINE_MAX, piece)) {
        if (!piece.ends_line) reader_.skip_rest_of_line();
        if (parse_journal_line(line, entry)) return 1;
    }
    return 0;
}

void JournalReader::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    reader_.attach(nullptr);
}

} // namespace kova
