#pragma once
// transfer.log: the record of every parameter a transfer moved, in settings-file lines,
// so that it can be compared with a saved configuration. Created afresh by each transfer
// that got past its connection and kept open until the transfer ends; the entries of each
// clock second reach the file together as that second ends, so a crash loses at most the
// last second; all of them are on the disk before a dialog opens and as the transfer ends.
// Only a plain file is used: never a symbolic link's target, never a FIFO or
// device.
#include <cstdint>

namespace kova {

// The log lives in the current directory; tests may point it elsewhere.
const char* transfer_log_path();
void set_transfer_log_path(const char* path);   // nullptr restores "transfer.log"

// Starts the file afresh with its header and keeps it open. 1 written, 0 when it cannot be
// created: a directory, a symbolic link or anything but a plain file at the name shows a
// notice naming the problem, any other failure the file notice dialog. A log that cannot
// be written is reported once per transfer; the transfer goes on without its entries.
int write_log_header();

// Closes the log at the end of a transfer (nothing when it is not open), its entries on the
// disk first. A write that fails (a full disk) shows a notice with the system's reason; the
// log stops there.
void close_transfer_log();

// Writes the entries collected so far and waits until the file is on the disk: before any
// dialog or notice of a transfer opens (the user may leave it open for long) and as the
// transfer ends. The log stays open.
void flush_transfer_log();

// Why the log of the last transfer is missing or incomplete ("No space left on device",
// "is a directory"); "" when it was written whole.
const char* transfer_log_problem();

// Ends a transfer that could not identify its unit: the header (the file is started afresh
// as for any transfer past its connection) and a line saying why, then closes the log.
void log_identity_failure(const char* reason);

// The settings-file rows that record one transferred row: its own, or those that show what
// it carries ("310" the call's file rows, "321" the call name, "178" of the three-terminal
// group TAP FORMAT, "197" POCSAG TYPE and itself).
struct LoggedRows {
    static constexpr int MAX = 16;
    std::int16_t row[MAX] = {};
    int count = 0;
};
LoggedRows logged_rows(std::int16_t row);

// Records one transferred row and index. Its settings-file lines are written by the
// handlers of its logged_rows in MODE_WRITE_FILE from the configuration image, together
// with the other entries of the same clock second, as that second ends, before a cancel
// line and when the log closes. first_of_block makes the handler write its section
// heading. Passwords are written as asterisks.
void log_entry(std::int16_t row, std::int16_t index1, std::int16_t index2, bool first_of_block);

// Appends the line that ends a cancelled transfer.
void log_cancel_line();

// Appends the line that ends a failed transfer, with the cause the general error is about
// to show (error_cause) whole: the dialog's prompt line may have to shorten it.
void log_failure_line();

} // namespace kova
