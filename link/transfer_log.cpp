#include "link/transfer_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "config/masked_passwords.h"
#include "config/param_table.h"
#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/term/stop_signals.h"
#include "services/ui_services.h"

namespace kova {

namespace {

std::string log_path = "transfer.log";
std::FILE* log_file = nullptr;
// A log that cannot be written is reported once per transfer, not once for each of its
// two thousand entries.
bool notice_shown = false;
// Why the log of this transfer is missing or incomplete; "" while it is whole.
std::string log_problem;

std::string log_name() {
    std::string name = log_path;
    std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return name;
}

// The log could not be created: what stands at its name, or the system's reason.
void open_notice(FileProblem why, int error_number) {
    log_problem = file_problem_at_name(why) ? file_problem_text(why) : system_error_text(error_number);
    if (notice_shown) return;
    notice_shown = true;
    if (file_problem_at_name(why)) {
        std::string detail = log_name() + " " + file_problem_text(why) + "; nothing is logged.";
        ui().problem_notice("TRANSFER LOG NOT WRITTEN", detail.c_str());
    } else {
        ui().file_notice_dialog();
    }
}

// A write to the open log failed: the log stops short, and the notice says why.
void write_notice(int error_number) {
    if (!log_problem.empty()) return;
    log_problem = system_error_text(error_number);
    if (notice_shown) return;
    notice_shown = true;
    std::string detail = log_name() + ": " + log_problem + "; the log is incomplete.";
    ui().problem_notice("TRANSFER LOG NOT WRITTEN", detail.c_str());
}

// The clock second of the last write to the file.
std::int64_t flushed_second = 0;

// Entries are collected and written out once a clock second (and when the log closes):
// a write to the file for each of two thousand exchanges would cost more than the
// exchange. The file is at most a second behind the transfer; a failure to write is
// noticed when the collected entries go out.
void put(const std::string& data, bool now = false) {
    if (!log_file) {
        if (!notice_shown) open_notice(FileProblem::Other, EBADF);
        return;
    }
    errno = 0;
    bool ok = std::fwrite(data.data(), 1, data.size(), log_file) == data.size();
    const std::int64_t second = clock().seconds_soon();
    if (now || second != flushed_second) {
        flushed_second = second;
        ok = std::fflush(log_file) == 0 && ok;
    }
    if (!ok) {
        write_notice(errno ? errno : EIO);
        // A buffer that could not be written is not tried again with the next entry.
        std::fclose(log_file);
        log_file = nullptr;
    }
}

// The file's data on the disk, not only with the system: a power cut while a dialog waits
// must not take the entries.
void sync_log() {
    if (!log_file) return;
    errno = 0;
    if (!sync_stream(log_file)) {
        write_notice(errno ? errno : EIO);
        std::fclose(log_file);
        log_file = nullptr;
    }
}

const char LOG_HEADER[] =
    "**           MODEL 8420 <--> KOVA DATA TRANSFER LOG\n"
    "**           --------------------------------------\n\n"
    "** This file records all successfully transferred parameters when\n"
    "** reading from, or writing to, the Model 8420. If you think you\n"
    "** are losing information during a data transfer, you can compare\n"
    "** this file to your saved configuration file.\n\n";

const char LOG_ERROR_LINE[] = "\n^^^LOG ERROR^^^\n\n";
const char CANCEL_LINE[] = "\n\n\n*** DATA TRANSFER CANCELLED BY USER ***\n";

bool code_is(std::int16_t row, const char* code) {
    return row >= 0 && row < PARAM_ROW_COUNT && std::strcmp(ParamTable[row].code, code) == 0;
}

// Runs one row's file handler; the rows that carry passwords see them as asterisks, so a
// log lying around on a laptop does not give the unit's codes away.
std::int16_t write_row(char* text, std::int16_t i, std::int16_t j, std::int16_t row,
                       std::FILE* out) {
    if (!code_is(row, "105") && !code_is(row, "176")) return call_row_handler(text, i, j, row, out);
    MaskedPasswords masked;
    return call_row_handler(text, i, j, row, out);
}

void put_marker(char* text, bool first) {
    std::strcpy(text, first ? NEW_BLOCK_MARKER : "");
}

// The log is a DOS text file like the settings file it is compared with: lines end in CR LF.
void append_crlf(std::string& out, const char* text, std::size_t size) {
    std::size_t k = 0;
    while (k < size) {
        const void* nl = std::memchr(text + k, '\n', size - k);
        std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text) : size;
        out.append(text + k, end - k);
        if (end == size) break;
        if (end == 0 || text[end - 1] != '\r') out.push_back('\r');
        out.push_back('\n');
        k = end + 1;
    }
}

// The entries of the current clock second: which rows were moved, not yet their lines.
// They are formatted together as the second ends (and before a cancel line or the close),
// from the image as it stands then; a row's lines show only what its own exchange moved,
// and no later exchange of the same transfer moves that again.
struct PendingEntry {
    std::int16_t row, index1, index2;
    bool first_of_block;
};
std::vector<PendingEntry> pending;

// The handlers write a second's entries into this stream, so that they can be converted
// to CR LF and placed around the error lines in one pass. The stream and the text are kept
// for the whole transfer: a second's entries cost no allocation once they have grown.
std::FILE* entry_stream = nullptr;
char* entry_buffer = nullptr;
std::size_t entry_size = 0;
std::string entry_text;

void close_entry_stream() {
    if (entry_stream) std::fclose(entry_stream);
    entry_stream = nullptr;
    std::free(entry_buffer);
    entry_buffer = nullptr;
    entry_size = 0;
}

// Runs the handlers of the collected entries into the entry stream; false when the stream
// failed. A row whose handler fails is followed by the error line; a call record that cannot
// be written sets call_failed, told in the general error once the entries are on disk.
bool format_pending(bool& call_failed) {
    ScopedHandlerMode file_mode(MODE_WRITE_FILE);
    if (!entry_stream) entry_stream = open_memstream(&entry_buffer, &entry_size);
    const bool ok = entry_stream && std::fseek(entry_stream, 0, SEEK_SET) == 0;
    char text[PARAM_TEXT_SIZE];
    for (const PendingEntry& e : pending) {
        const LoggedRows rows = logged_rows(e.row);
        for (int k = 0; k < rows.count; ++k) {
            put_marker(text, e.first_of_block);
            if (ok && write_row(text, e.index1, e.index2, rows.row[k], entry_stream)) continue;
            if (ok) std::fputs(LOG_ERROR_LINE, entry_stream);
            if (code_is(e.row, "310")) call_failed = true;
        }
    }
    return ok && std::fflush(entry_stream) == 0;
}

// Formats the entries collected so far and writes them to the file in one piece.
void write_pending() {
    if (pending.empty()) return;
    if (!log_file) {
        pending.clear();
        return;
    }
    bool call_failed = false;
    const long written = format_pending(call_failed) ? std::ftell(entry_stream) : -1;
    entry_text.clear();
    if (written >= 0) {
        append_crlf(entry_text, entry_buffer, static_cast<std::size_t>(written));
    } else {
        // The stream failed: the entries are lost, and the log says so where they were.
        close_entry_stream();
        for (std::size_t k = 0; k < pending.size(); ++k)
            append_crlf(entry_text, LOG_ERROR_LINE, sizeof LOG_ERROR_LINE - 1);
    }
    pending.clear();
    put(entry_text, true);
    if (call_failed) {
        sync_log();
        ui().general_error_dialog(MODE_WRITE_FILE);
    }
}

} // namespace

const char* transfer_log_path() { return log_path.c_str(); }
void set_transfer_log_path(const char* path) { log_path = path ? path : "transfer.log"; }

int write_log_header() {
    close_transfer_log();
    notice_shown = false;
    log_problem.clear();
    FileProblem why = FileProblem::None;
    errno = 0;
    log_file = open_plain_file(log_path.c_str(), PlainFileAccess::CreateTruncate, false, &why);
    if (!log_file) {
        open_notice(why, errno ? errno : EIO);
        return 0;
    }
    // Large enough for any entry, so that each goes out as one write.
    std::setvbuf(log_file, nullptr, _IOFBF, 1 << 16);
    std::string text;
    append_crlf(text, LOG_HEADER, sizeof LOG_HEADER - 1);
    put(text, true);
    return !notice_shown;
}

void close_transfer_log() {
    write_pending();
    close_entry_stream();
    sync_log();
    if (!log_file) return;
    errno = 0;
    if (std::fclose(log_file) != 0) write_notice(errno ? errno : EIO);
    log_file = nullptr;
}

void flush_transfer_log() {
    write_pending();
    sync_log();
}

const char* transfer_log_problem() { return log_problem.c_str(); }

void log_identity_failure(const char* reason) {
    if (write_log_header()) {
        std::string line = "\n\n\n*** UNIT NOT IDENTIFIED: ";
        line += reason ? reason : "";
        line += " ***\n";
        std::string text;
        append_crlf(text, line.data(), line.size());
        put(text);
    }
    close_transfer_log();
}

// The neighbours logged_rows names stand where it looks for them.
static_assert(param_rows::find("310") + 2 == param_rows::find("CALL TYPE"));
static_assert(param_rows::find("321") + 2 == param_rows::find("CALL NAME"));
static_assert(param_rows::find("POCSAG DATA INVERT (NORMAL=0 INVERT=1)") - 1 ==
              param_rows::find("POCSAG TYPE (ALPHA=1 NUMERIC=0)"));
static_assert(param_rows::find("178", 2) + 1 == param_rows::find("TAP FORMAT"));

LoggedRows logged_rows(std::int16_t row) {
    LoggedRows rows;
    auto add = [&](int r) {
        if (rows.count < LoggedRows::MAX) rows.row[rows.count++] = static_cast<std::int16_t>(r);
    };
    if (row < 0 || row >= PARAM_ROW_COUNT) return rows;
    if (code_is(row, "310")) {
        // The call record is logged as the file rows that describe it.
        for (int r = row + 2; r < END_CMD_LIST_ROW && ParamTable[r].code[0] == '\0'; ++r) add(r);
        return rows;
    }
    if (code_is(row, "197") && row > 0) add(row - 1);
    if (code_is(row, "321"))
        add(row + 2);
    else if (code_is(row, "178") && ParamTable[row].min_version > 1.0f)
        add(row + 1);
    else
        add(row);
    return rows;
}

void log_entry(std::int16_t row, std::int16_t index1, std::int16_t index2, bool first_of_block) {
    if (!log_file) {
        if (!notice_shown) open_notice(FileProblem::Other, EBADF);
        return;
    }
    pending.push_back({row, index1, index2, first_of_block});
    if (clock().seconds_soon() != flushed_second) write_pending();
}

void log_cancel_line() {
    std::string line = CANCEL_LINE;
    // Stopped by a signal, not by the user's Esc: the log says which.
    if (const int sig = stop_signal_received()) {
        const std::string user = "BY USER";
        line.replace(line.find(user), user.size(), std::string("BY ") + stop_signal_name(sig));
    }
    write_pending();
    std::string text;
    append_crlf(text, line.data(), line.size());
    put(text, true);
    sync_log();   // the cancelled dialog follows
}

void log_failure_line(std::int16_t row, std::int16_t index1, std::int16_t index2, const char* why) {
    if (row < 0 || row >= PARAM_ROW_COUNT) return;
    // The row as the settings file names it: its own label, or that of the row it is
    // logged as (a unit-only row), with the indices its query carries.
    const LoggedRows rows = logged_rows(row);
    const char* label = ParamTable[row].label[0] ? ParamTable[row].label
                        : rows.count > 0         ? ParamTable[rows.row[0]].label
                                                 : "";
    const ParamRow& r = ParamTable[row];
    const bool numbered = r.count1 > 1 || r.count2 > 1 || r.count3 > 1;
    const bool inner = r.count3 > 1 || (row + 1 < PARAM_ROW_COUNT && ParamTable[row + 1].count3 > 1);
    char name[160];
    if (numbered && inner)
        std::snprintf(name, sizeof name, "%s[%d,%d]", label, index1, index2);
    else if (numbered)
        std::snprintf(name, sizeof name, "%s[%d]", label, index1);
    else
        std::snprintf(name, sizeof name, "%s", label);
    std::string line = std::string("\n\n\n*** DATA TRANSFER FAILED AT ") + name + " (" + r.code + "): " +
                       (why && *why ? why : "no answer, or a value refused") + " ***\n";
    write_pending();
    std::string text;
    append_crlf(text, line.data(), line.size());
    put(text, true);
    sync_log();   // the error dialog follows
}

} // namespace kova
