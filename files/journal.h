#pragma once
// The change journal changes.dat: one line per stored edit (command code, first index,
// second index), replayed by Write to Unit, CHANGES Only. The file is opened, written and
// closed for every entry so that it is complete on disk after each change.
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/line_reader.h"

namespace kova {

// The journal lives in the current directory; tests may point it elsewhere.
const char* journal_path();
void set_journal_path(const char* path);   // nullptr restores "changes.dat"

// Appends "%3s:%02d:%02d" for (code, index1, index2), creating the journal with its header
// first when it does not exist. Sets changes_pending: the edit is in memory even when the
// journal cannot take it. A journal that cannot be created shows the file notice dialog (a
// notice naming the problem when something else stands at its name); a write that fails
// (a full disk) shows a notice with the system's reason. Then the entry is not recorded,
// and journal_missing_reason says so until the journal is deleted.
void add_journal_entry(const char* code, std::int16_t index1, std::int16_t index2);

// Why the journal lacks an edit made since it was last deleted ("changes.dat is a
// directory", "changes.dat: No space left on device"); "" while it holds every one. CHANGES
// Only cannot bring such a unit up to memory.
const char* journal_missing_reason();

// Creates (truncates) the journal and writes its header. 1 created, 0 when it cannot be
// created (after showing the file notice dialog).
int create_journal();

// Removes the journal; a missing journal is not an error. Clears journal_missing_reason:
// it is called when memory was replaced or the unit now equals memory.
void delete_journal();

// 1 when the journal exists and can be opened for reading.
int journal_exists();

struct JournalEntry {
    char code[4];          // up to three characters, as written
    std::int16_t index1;
    std::int16_t index2;
};

// Parses one journal line as "%3s:%2d:%2d". 0 for comment lines ("*..."), blank lines,
// lines that do not match, and negative indices (no table has them).
int parse_journal_line(const char* line, JournalEntry& entry);

// Why an entry cannot be replayed to a unit of the current system_version ("310:11:01 is
// outside the call lists", "999:01:01 names no parameter"); "" when it can. text is the
// entry as the journal holds it.
std::string journal_entry_problem(const JournalEntry& entry, const char* text);

// The first line of the journal at path (nullptr: the journal) that is neither a comment,
// a blank line nor an entry that can be replayed: why ("310:11:01 is outside the call
// lists"), with its 1-based number in line; "" when there is none or the journal cannot
// be read.
std::string journal_problem(const char* path, long& line);

// Reads the journal's entries in file order, skipping every line parse_journal_line refuses.
// Lines are read at most 94 characters at a time; the rest of a longer line is dropped
// rather than read as a line of its own.
class JournalReader {
public:
    JournalReader() = default;
    ~JournalReader();
    JournalReader(const JournalReader&) = delete;
    JournalReader& operator=(const JournalReader&) = delete;

    // 1 when the file was opened (nullptr: the journal), 0 when it cannot be read.
    int open(const char* path = nullptr);
    // 1 with the next entry, 0 at the end of the file.
    int next(JournalEntry& entry);
    void close();
    bool is_open() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    LineReader reader_;
};

} // namespace kova
