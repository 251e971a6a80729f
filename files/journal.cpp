#include "files/journal.h"

#include <cstring>
#include <string>

#include "config/config_image.h"
#include "files/line_reader.h"
#include "platform/file_system.h"
#include "services/ui_services.h"

namespace kova {

namespace {

constexpr const char* DEFAULT_JOURNAL = "changes.dat";
std::string journal_file = DEFAULT_JOURNAL;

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

void journal_notice(FileProblem why) {
    if (file_problem_at_name(why)) {
        std::string name = journal_file;
        std::size_t slash = name.rfind('/');
        if (slash != std::string::npos) name.erase(0, slash + 1);
        std::string detail = name + " " + file_problem_text(why) + "; the change is not recorded.";
        ui().problem_notice("CHANGES NOT RECORDED", detail.c_str());
    } else {
        ui().file_notice_dialog();
    }
}

} // namespace

const char* journal_path() { return journal_file.c_str(); }

void set_journal_path(const char* path) { journal_file = path ? path : DEFAULT_JOURNAL; }

int create_journal() {
    FileProblem why = FileProblem::None;
    std::FILE* f = open_journal(journal_path(), PlainFileAccess::CreateTruncate, &why);
    if (!f) {
        journal_notice(why);
        return 0;
    }
    bool ok = std::fputs(JOURNAL_HEADER, f) >= 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        // A header that did not reach the disk leaves a journal that cannot be trusted.
        remove_file(journal_path());
        ui().file_notice_dialog();
        return 0;
    }
    return 1;
}

void add_journal_entry(const char* code, std::int16_t index1, std::int16_t index2) {
    if (!journal_exists() && !create_journal()) return;
    std::FILE* f = open_journal(journal_path(), PlainFileAccess::Append);
    if (!f) return;
    bool ok = std::fprintf(f, "%3.3s:%02d:%02d\n", code ? code : "", index1, index2) > 0;
    ok = std::fclose(f) == 0 && ok;
    if (ok) changes_pending = 1;
}

// A directory of that name is left alone; a link goes, its target stays.
void delete_journal() { remove_file(journal_path()); }

int journal_exists() {
    std::FILE* f = open_journal(journal_path(), PlainFileAccess::Read);
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

int parse_journal_line(const char* line, JournalEntry& entry) {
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
    if (i < 0 || j < 0) return 0;
    std::memcpy(entry.code, code, sizeof code);
    entry.index1 = i;
    entry.index2 = j;
    return 1;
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
