#pragma once
// The background print spooler: seven channels (0 LPT1 .. 6 COM4), each with a job queue
// on disk (PRMAN<n>.TMP, 138-byte job records) and a private spool copy of every queued
// file (X<hex>.TMP, its title beside it in X<hex>.TTL and the destination it was queued
// for in X<hex>.DST), all in the spool directory. Each step moves at most 150 bytes per
// channel, so the idle hook can print while the user works. A job's record leaves its
// queue only when the job is over (printed, failed or cancelled): one cut short by a kill
// is printed again whole, with the form feed that ends every job, by the next start whose
// channel prints to the same destination. A start whose channel prints elsewhere keeps
// such jobs aside (HELD<n>.TMP), unprinted, for a later start or a cancel.
#include <cstdint>

namespace kova {

constexpr int SPOOL_CHANNELS = 7;
constexpr int SPOOL_RECORD_SIZE = 138;
constexpr int SPOOL_NAME_SIZE = 130;
constexpr int SPOOL_STEP_BYTES = 150;

// Channel states.
constexpr std::int16_t CHANNEL_IDLE = 0;
constexpr std::int16_t CHANNEL_PRINTING = 1;
constexpr std::int16_t CHANNEL_ERROR = 2;

// Results.
constexpr int SPOOL_STARTED = 0;
constexpr int SPOOL_QUEUE_FILE_FAILED = 3;

// keep 1 keeps the queue files (jobs left by an earlier run are printed where they were
// queued for, and kept aside elsewhere), 0 empties them and drops the jobs kept aside. spool_dir null: the user's private spool directory; tests pass their own. The
// directory is locked while the spooler runs; when another program holds it, the first
// free numbered subdirectory (1 to 9) is used instead. 0 started, 3 when no directory
// can be used or a queue file cannot be opened (spooler_start_problem says why). Spool
// copies that no queue names, left by an earlier run, are deleted.
int spooler_start(int keep, const char* spool_dir = nullptr);

// "DIRECTORY: reason" when the latest start failed, else "".
const char* spooler_start_problem();

// Copies the file and queues the copy on the channel, titled (null or "": the file's
// name). 0 queued, -1 failed (channel outside 0..6, spooler not started, copy failed,
// queue file not written).
int queue_job(const char* file, int job_value, int channel, const char* title = nullptr);

// One step on every channel. 0, or -1 when a channel is in the error state or a printer
// device failed to open.
int spooler_step();

// Initialises printer number printer_port, drops every job, those kept aside for another
// destination too (queue files emptied, spool copies deleted; a print command keeps what
// it was given and ends with it), and starts again with every channel idle.
void cancel_all_printing();

// At exit: deletes the queue files, the spool copies and ALARM.TMP, and keeps the jobs
// kept aside for another destination; a print command
// still at a job is stopped, and every print command is waited for (end_print_commands).
void spooler_cleanup();

// True while a channel has a job printing or waiting, or still holds its device: the
// idle hook should then call again soon.
bool spooler_busy();

std::int16_t spooler_channel_state(int channel);   // CHANNEL_IDLE when out of range
long spooler_queue_length(int channel);             // waiting jobs, not counting the current one
// Bytes taken by the devices plus jobs started or finished in the latest step; 0 means
// the step could do nothing (a device that would block, or no work).
long spooler_last_step_work();
const char* spooler_directory();                    // "" before a successful start

// True while the channel's current job has all of its data with the device and the
// device has yet to say how it ended (a print command still running): a form feed sent
// now is still part of the job.
bool spooler_job_sent(int channel);
// Esc: the device takes back what it was given but has not passed on.
void spooler_stop_feeding(int channel);
// Why the channel's latest job failed, as the device said it ("" when it did not say).
const char* spooler_channel_error(int channel);
// True when the latest step could not open the channel's device (its job stays queued).
bool spooler_open_failed(int channel);
// A channel in the error state goes back to idle, so that its next job starts (the
// failed job is over already, its record and copy gone). False, and the channel stays in
// error, when its queue file could not be updated: only cancel_all_printing helps then.
bool spooler_clear_failure(int channel);

// True while the channel prints a job an earlier run left for this same destination.
bool spooler_job_resumed(int channel);
// Jobs an earlier run left for the channel that wait for another destination, and the
// destination the oldest of them waits for ("" when it is not known).
long spooler_held_jobs(int channel);
// Counts the successful starts, so that what a start found is told once.
unsigned spooler_starts();
const char* spooler_held_destination(int channel);

} // namespace kova
