#include "print/spooler.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os/file_system.h"
#include "platform/printer/printer.h"
#include "platform/printer/printer_spool_dir.h"
#include "services/ui_services.h"

namespace kova {

namespace {

constexpr int PATH_SIZE = 640;
constexpr int COPY_CHUNK = 32000;
constexpr unsigned COPY_COUNTER_LIMIT = 0x10000000u;   // seven hex digits

constexpr int TITLE_SIZE = 256;
constexpr int DESTINATION_SIZE = 1024;
constexpr char FORM_FEED = 0x0C;

struct Channel {
    std::int16_t state = CHANNEL_IDLE;
    char job[SPOOL_NAME_SIZE] = "";         // spool copy of the current job
    std::int32_t position = 0;
    long jobs = 0;                          // records in the queue file
    // The current job's record stays first in the queue file until the job has been
    // handed over whole, so that a program killed meanwhile leaves it to the next.
    bool holds_record = false;
    bool sent = false;                      // all of the job's data is with the device
    char why[128] = "";                     // what the device said when the job failed
    bool open_failed = false;               // the latest start could not open the device
    bool queue_broken = false;              // a finished job's record could not be taken out
    char queue_path[PATH_SIZE] = "";
    // Jobs an earlier run left for this channel's destination as it is now: the first
    // resumed_left records. Their runs never sent the form feed that ends a job.
    long resumed_left = 0;
    bool resumed = false;                   // the current job is one of them
    bool fed = false;                       // and its form feed has gone
    // Jobs an earlier run left for another destination (or one not known): kept in
    // HELD<n>.TMP, not printed here, until a run with their destination or a cancel.
    char held_path[PATH_SIZE] = "";
    long held = 0;
    char held_destination[DESTINATION_SIZE] = "";   // of the oldest; "" not known
    std::unique_ptr<PrinterDevice> device;
};

Channel channels[SPOOL_CHANNELS];
bool started = false;
char directory[512] = "";
unsigned copy_counter = 0;
unsigned start_count = 0;
long last_work = 0;
std::string start_problem;      // why the latest start found no directory
DirectoryLock directory_lock;   // held on the spool directory while the spooler runs
constexpr int SPOOL_SLOTS = 9;   // further programs of the same user get a subdirectory each
bool numbered_slot = false;      // the directory is one of those subdirectories

bool valid(int channel) { return channel >= 0 && channel < SPOOL_CHANNELS; }

// Spool copies are plain names inside the spool directory; a record naming anything
// else is not followed.
bool safe_name(const char* name) {
    return name[0] && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

bool in_directory(const char* name, char* out) {
    if (!safe_name(name)) return false;
    int n = std::snprintf(out, PATH_SIZE, "%s/%s", directory, name);
    return n > 0 && n < PATH_SIZE;
}

// Kept beside each copy X<hex>.TMP: its title (X<hex>.TTL) and the destination it was
// queued for (X<hex>.DST).
constexpr const char* TITLE_EXT = ".TTL";
constexpr const char* DESTINATION_EXT = ".DST";

bool sidecar_name(const char* copy, const char* ext, char* out) {
    const size_t n = std::strlen(copy);
    if (n < 4 || n >= SPOOL_NAME_SIZE || std::strcmp(copy + n - 4, ".TMP") != 0) return false;
    std::snprintf(out, SPOOL_NAME_SIZE, "%.*s%s", static_cast<int>(n - 4), copy, ext);
    return true;
}

void remove_copy(const char* name) {
    char path[PATH_SIZE];
    if (in_directory(name, path)) std::remove(path);
    for (const char* ext : {TITLE_EXT, DESTINATION_EXT}) {
        char side[SPOOL_NAME_SIZE];
        if (sidecar_name(name, ext, side) && in_directory(side, path)) std::remove(path);
    }
}

bool write_sidecar(const char* copy, const char* ext, const char* text) {
    char name[SPOOL_NAME_SIZE], path[PATH_SIZE];
    if (!sidecar_name(copy, ext, name) || !in_directory(name, path)) return false;
    std::FILE* f = std::fopen(path, "wbx");
    if (!f) return false;
    bool ok = std::fputs(text, f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// The side file's text into buf; false when there is none.
bool read_sidecar(const char* copy, const char* ext, char* buf, int size) {
    buf[0] = '\0';
    char name[SPOOL_NAME_SIZE], path[PATH_SIZE];
    if (!sidecar_name(copy, ext, name) || !in_directory(name, path)) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    size_t got = std::fread(buf, 1, static_cast<size_t>(size - 1), f);
    std::fclose(f);
    buf[got] = '\0';
    return true;
}

void read_title(const char* copy, char* title) {
    if (!read_sidecar(copy, TITLE_EXT, title, TITLE_SIZE) || !title[0])
        std::snprintf(title, TITLE_SIZE, "%s", "KOVA print job");
}

long file_length(const char* path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<long>(size);
}

void put_le(unsigned char* p, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Reads the channel's whole records; the count read is returned (trailing bytes of a
// cut record are ignored).
long read_records(const Channel& ch, std::vector<unsigned char>& out) {
    out.clear();
    std::FILE* f = std::fopen(ch.queue_path, "rb");
    if (!f) return -1;
    out.resize(static_cast<size_t>(ch.jobs) * SPOOL_RECORD_SIZE);
    size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    long whole = static_cast<long>(got / SPOOL_RECORD_SIZE);
    out.resize(static_cast<size_t>(whole) * SPOOL_RECORD_SIZE);
    return whole;
}

// Every whole record of a record file (none when it is missing).
long read_record_file(const char* path, std::vector<unsigned char>& out) {
    out.clear();
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    unsigned char buf[SPOOL_RECORD_SIZE * 16];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + got);
    std::fclose(f);
    out.resize(out.size() - out.size() % SPOOL_RECORD_SIZE);
    return static_cast<long>(out.size() / SPOOL_RECORD_SIZE);
}

// Replaces a record file whole (through a new file and a rename, so that a crash leaves
// the old one or the new one); no records and drop_empty: the file goes.
bool write_record_file(const char* path, const std::vector<unsigned char>& recs, bool drop_empty) {
    if (recs.empty() && drop_empty) return std::remove(path) == 0 || errno == ENOENT;
    std::string fresh = std::string(path) + ".XXXXXX";
    UniqueFile f;
    if (!f.create(fresh)) return false;
    bool ok = recs.empty() || f.write(reinterpret_cast<const char*>(recs.data()), recs.size());
    ok = f.finish(0600) && ok;
    if (ok && rename_durably(fresh.c_str(), path)) return true;
    std::remove(fresh.c_str());
    return false;
}

void record_name(const unsigned char* rec, char* name) {
    std::memcpy(name, rec, SPOOL_NAME_SIZE);
    name[SPOOL_NAME_SIZE - 1] = '\0';
}

// The oldest record's spool copy name.
int peek_record(Channel& ch, char* name) {
    std::vector<unsigned char> recs;
    long n = read_records(ch, recs);
    if (n <= 0) {
        ch.jobs = n < 0 ? ch.jobs : 0;
        return 0;
    }
    record_name(recs.data(), name);
    return 1;
}

// Takes the oldest record out of the queue file: the later ones move up one record.
int pop_record(Channel& ch) {
    std::vector<unsigned char> recs;
    long n = read_records(ch, recs);
    if (n <= 0) {
        ch.jobs = n < 0 ? ch.jobs : 0;
        return 0;
    }
    std::FILE* f = std::fopen(ch.queue_path, "r+b");
    if (!f) return 0;
    size_t rest = recs.size() - SPOOL_RECORD_SIZE;
    bool ok = rest == 0 || std::fwrite(recs.data() + SPOOL_RECORD_SIZE, 1, rest, f) == rest;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    std::filesystem::resize_file(ch.queue_path, rest, ec);
    if (!ok || ec) return 0;
    ch.jobs = n - 1;
    return 1;
}

int append_record(Channel& ch, const unsigned char* rec) {
    // A record cut short by an earlier crash would shift every later one.
    long len = file_length(ch.queue_path);
    if (len < 0) return 0;
    if (len % SPOOL_RECORD_SIZE) {
        std::error_code ec;
        std::filesystem::resize_file(ch.queue_path, static_cast<std::uintmax_t>(len - len % SPOOL_RECORD_SIZE), ec);
        if (ec) return 0;
    }
    std::FILE* f = std::fopen(ch.queue_path, "ab");
    if (!f) return 0;
    bool ok = std::fwrite(rec, 1, SPOOL_RECORD_SIZE, f) == SPOOL_RECORD_SIZE;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::error_code ec;
        std::filesystem::resize_file(ch.queue_path, static_cast<std::uintmax_t>(len - len % SPOOL_RECORD_SIZE), ec);
        return 0;
    }
    ch.jobs = len / SPOOL_RECORD_SIZE + 1;
    return 1;
}

// Creates the next free spool copy name (names left by an earlier run are skipped).
std::FILE* create_copy(char* name) {
    while (copy_counter < COPY_COUNTER_LIMIT) {
        std::snprintf(name, SPOOL_NAME_SIZE, "X%x.TMP", copy_counter++);
        char path[PATH_SIZE];
        if (!in_directory(name, path)) return nullptr;
        std::FILE* f = std::fopen(path, "wbx");
        if (f) return f;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

int copy_file(const char* source, char* name) {
    // A device or FIFO would never end (or never open): only plain files are printed.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec)) return 0;
    std::FILE* in = std::fopen(source, "rb");
    if (!in) return 0;
    std::FILE* out = create_copy(name);
    if (!out) {
        std::fclose(in);
        return 0;
    }
    std::vector<char> buf(COPY_CHUNK);
    bool ok = true;
    for (;;) {
        size_t got = std::fread(buf.data(), 1, buf.size(), in);
        if (got > 0 && std::fwrite(buf.data(), 1, got, out) != got) ok = false;
        if (!ok || got < buf.size()) break;
    }
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    if (!ok) remove_copy(name);
    return ok ? 1 : 0;
}

// The current job is over, printed or not: its record and copy go.
void end_current(Channel& ch) {
    if (ch.holds_record && !pop_record(ch)) {
        // A record that cannot be taken out would print the job again and again.
        ch.state = CHANNEL_ERROR;
        ch.queue_broken = true;
        std::snprintf(ch.why, sizeof ch.why, "%s", "the print queue cannot be updated");
    }
    ch.holds_record = false;
    if (ch.resumed && ch.resumed_left > 0) --ch.resumed_left;
    ch.resumed = ch.fed = false;
    remove_copy(ch.job);
    ch.job[0] = '\0';
    ch.position = 0;
    ch.sent = false;
    // A print command's run is its one job.
    if (ch.device && ch.device->one_job()) ch.device.reset();
    ++last_work;
}

void complete_job(Channel& ch) {
    ch.state = CHANNEL_IDLE;
    end_current(ch);
}

void fail_job(Channel& ch, int finish_result) {
    if (finish_result != PRINTER_FINISH_FAILED) ch.why[0] = '\0';
    ch.state = CHANNEL_ERROR;
    end_current(ch);
}

// Learns whether the device printed the job whose data it has.
void end_job(Channel& ch) {
    int r = ch.device->finish(ch.why, sizeof ch.why);
    if (r == PRINTER_FINISH_WAIT) return;
    if (r == PRINTER_FINISH_DONE) complete_job(ch);
    else fail_job(ch, r);
}

// Hands the next piece of the current job to the device.
void print_piece(Channel& ch) {
    char path[PATH_SIZE];
    std::FILE* f = in_directory(ch.job, path) ? std::fopen(path, "rb") : nullptr;
    if (!f) {   // unreadable copy: the job ends as if complete
        complete_job(ch);
        return;
    }
    char buf[SPOOL_STEP_BYTES];
    size_t got = 0;
    if (std::fseek(f, ch.position, SEEK_SET) == 0) got = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    if (got == 0) {
        if (ch.resumed && !ch.fed) {
            // Its own run ended before the form feed that ends every job.
            int taken = 0;
            const int r = ch.device->write(&FORM_FEED, 1, &taken);
            if (r == PRINTER_WRITE_BLOCKED) return;   // tried again on the next step
            if (r != PRINTER_WRITE_OK) {
                fail_job(ch, ch.device->finish(ch.why, sizeof ch.why));
                return;
            }
            ch.fed = true;
            ++last_work;
        }
        ch.sent = true;
        ++last_work;
        // A print command's end is learnt from the next step on, so that the print
        // progress can still add its form feed to the job.
        if (!ch.device->one_job()) end_job(ch);
        return;
    }
    int n = static_cast<int>(got);
    int taken = 0;
    int r = ch.device->write(buf, n, &taken);
    if (taken < 0) taken = 0;
    if (taken > n) taken = n;
    last_work += taken;
    if (r == PRINTER_WRITE_OK) {
        ch.position += n;
    } else if (r == PRINTER_WRITE_BLOCKED) {
        ch.position += taken;   // the rest goes on the next step
    } else if (r == PRINTER_WRITE_SHORT && taken == n - 1 && buf[n - 1] == 0x1A) {
        ch.position += n;       // the device does not take the end-of-file mark
    } else {
        fail_job(ch, ch.device->finish(ch.why, sizeof ch.why));
    }
}

void start_job(Channel& ch, int channel, int& result) {
    ch.device.reset();
    char name[SPOOL_NAME_SIZE];
    if (!peek_record(ch, name)) {
        result = -1;
        return;
    }
    char title[TITLE_SIZE];
    read_title(name, title);
    ch.device = printer_driver().open(channel, title);
    ch.open_failed = !ch.device;
    if (!ch.device) {
        result = -1;   // the job stays queued
        return;
    }
    std::snprintf(ch.job, sizeof ch.job, "%s", name);
    ch.holds_record = true;
    ch.resumed = ch.resumed_left > 0;
    ch.fed = false;
    ch.position = 0;
    ch.sent = false;
    ch.why[0] = '\0';
    ch.state = CHANNEL_PRINTING;
    ++last_work;
}

// Drops the jobs kept for another destination, with their copies.
void drop_held(Channel& ch) {
    if (!ch.held_path[0]) return;
    std::vector<unsigned char> recs;
    long n = read_record_file(ch.held_path, recs);
    for (long i = 0; i < n; ++i) {
        char name[SPOOL_NAME_SIZE];
        record_name(recs.data() + i * SPOOL_RECORD_SIZE, name);
        remove_copy(name);
    }
    std::remove(ch.held_path);
    ch.held = 0;
    ch.held_destination[0] = '\0';
}

// cancel: a print command is let end with what it has, and the jobs kept for another
// destination go too (a cancel empties every queue); otherwise (at exit) a command whose
// job is not over is stopped, and those jobs stay for a later run.
void drop_channel(Channel& ch, bool cancel) {
    const bool finish_input = cancel;
    if (cancel) drop_held(ch);
    if (ch.device && finish_input) {
        char why[128];
        ch.device->finish(why, sizeof why);
    }
    ch.device.reset();
    if (ch.state != CHANNEL_IDLE && ch.job[0]) remove_copy(ch.job);
    ch.job[0] = '\0';
    std::vector<unsigned char> recs;
    long n = ch.queue_path[0] ? read_records(ch, recs) : 0;
    for (long i = 0; i < n; ++i) {
        char name[SPOOL_NAME_SIZE];
        record_name(recs.data() + i * SPOOL_RECORD_SIZE, name);
        remove_copy(name);
    }
    if (ch.queue_path[0]) std::remove(ch.queue_path);
    ch.state = CHANNEL_IDLE;
    ch.position = 0;
    ch.jobs = 0;
    ch.holds_record = false;
    ch.sent = false;
    ch.why[0] = '\0';
    ch.open_failed = false;
    ch.queue_broken = false;
    ch.queue_path[0] = '\0';
    ch.resumed_left = 0;
    ch.resumed = ch.fed = false;
    ch.held = 0;
    ch.held_path[0] = '\0';
}

// A spool copy (or its title) that no queue record names is left from a run that ended
// between copying and queueing, or between printing and deleting.
bool is_copy_name(const std::string& n) {
    if (n.size() < 6 || n.size() > 12 || n[0] != 'X') return false;
    const std::string ext = n.substr(n.size() - 4);
    if (ext != ".TMP" && ext != TITLE_EXT && ext != DESTINATION_EXT) return false;
    for (size_t i = 1; i < n.size() - 4; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(n[i])) || std::isupper(static_cast<unsigned char>(n[i])))
            return false;
    return true;
}

// A record file's replacement that a crash left before its rename (PRMAN0.TMP.Ab12Cd).
bool is_unfinished_record_file(const std::string& n) {
    for (const char* base : {"PRMAN", "HELD"}) {
        const std::size_t b = std::strlen(base);
        if (n.size() == b + 1 + 4 + 7 && n.compare(0, b, base) == 0 && std::isdigit(static_cast<unsigned char>(n[b])) &&
            n.compare(b + 1, 5, ".TMP.") == 0)
            return true;
    }
    return false;
}

void remove_unqueued_copies() {
    std::vector<std::string> named;
    for (auto& ch : channels) {
        for (const char* path : {ch.queue_path, ch.held_path}) {
            std::vector<unsigned char> recs;
            long n = read_record_file(path, recs);
            for (long i = 0; i < n; ++i) {
                char name[SPOOL_NAME_SIZE];
                record_name(recs.data() + i * SPOOL_RECORD_SIZE, name);
                named.emplace_back(name);
            }
        }
    }
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(directory, ec)) {
        const std::string n = e.path().filename().string();
        if (is_unfinished_record_file(n)) {
            std::error_code rm;
            std::filesystem::remove(e.path(), rm);
            continue;
        }
        if (!is_copy_name(n)) continue;
        const std::string copy = n.substr(0, n.size() - 4) + ".TMP";
        bool queued = false;
        for (const auto& q : named) queued = queued || q == copy;
        if (!queued) {
            std::error_code rm;
            std::filesystem::remove(e.path(), rm);
        }
    }
}

// The queue files belong to one running program: a second program of the same user
// sharing them would print the first one's jobs and delete its files at exit. The first
// free of the directory and its numbered subdirectories is taken; jobs left in one by a
// program that ended abnormally are printed by the next program that takes it.
bool take_directory(const char* wanted) {
    numbered_slot = false;
    if (!prepare_spool_directory(wanted, directory, sizeof directory, &start_problem)) return false;
    start_problem.clear();   // a choice that gave way to the next is no failure
    if (directory_lock.acquire(directory)) return true;
    char base[sizeof directory];
    std::snprintf(base, sizeof base, "%s", directory);
    for (int slot = 1; slot <= SPOOL_SLOTS; ++slot) {
        char sub[sizeof directory];
        int n = std::snprintf(sub, sizeof sub, "%s/%d", base, slot);
        if (n <= 0 || n >= static_cast<int>(sizeof sub)) return false;
        if (prepare_spool_directory(sub, directory, sizeof directory) && directory_lock.acquire(directory)) {
            numbered_slot = true;
            return true;
        }
    }
    start_problem = std::string(base) + " and its numbered subdirectories are in use";
    return false;
}

void release_all() {
    for (auto& ch : channels) {
        ch.device.reset();
        ch.state = CHANNEL_IDLE;
        ch.job[0] = '\0';
        ch.position = 0;
        ch.jobs = 0;
        ch.holds_record = false;
        ch.sent = false;
        ch.why[0] = '\0';
        ch.open_failed = false;
        ch.queue_broken = false;
        ch.queue_path[0] = '\0';
        ch.resumed_left = 0;
        ch.resumed = ch.fed = false;
        ch.held_path[0] = '\0';
        ch.held = 0;
        ch.held_destination[0] = '\0';
    }
}

// Jobs an earlier run left (in the queue, or kept before) are printed here only when the
// channel prints where they were queued for; the others are kept aside, oldest first. A
// record whose copy is not there stays queued: it ends at once when its turn comes.
bool sort_earlier_jobs(Channel& ch, int channel) {
    std::vector<unsigned char> queued, held;
    read_record_file(ch.held_path, held);
    read_record_file(ch.queue_path, queued);
    ch.held = 0;
    ch.held_destination[0] = '\0';
    if (queued.empty() && held.empty()) return true;
    const std::string here = printer_driver().destination(channel);
    std::vector<unsigned char> resume, keep;
    std::vector<std::string> seen;   // a crash between the two renames below names one twice
    for (const auto* recs : {&held, &queued}) {
        for (size_t at = 0; at < recs->size(); at += SPOOL_RECORD_SIZE) {
            const unsigned char* rec = recs->data() + at;
            char name[SPOOL_NAME_SIZE];
            record_name(rec, name);
            bool twice = false;
            for (const auto& n : seen) twice = twice || n == name;
            if (twice) continue;
            seen.emplace_back(name);
            char path[PATH_SIZE], destination[DESTINATION_SIZE];
            std::error_code ec;
            const bool copy = in_directory(name, path) && std::filesystem::is_regular_file(path, ec);
            const bool known = copy && read_sidecar(name, DESTINATION_EXT, destination, sizeof destination);
            auto& into = !copy || (known && here == destination) ? resume : keep;
            if (&into == &keep && keep.empty())
                std::snprintf(ch.held_destination, sizeof ch.held_destination, "%s", known ? destination : "");
            into.insert(into.end(), rec, rec + SPOOL_RECORD_SIZE);
        }
    }
    // Kept first: a crash between the renames leaves a job in both, never in neither.
    if (!write_record_file(ch.held_path, keep, true) || !write_record_file(ch.queue_path, resume, false)) {
        ch.held_destination[0] = '\0';
        return false;
    }
    ch.jobs = static_cast<long>(resume.size() / SPOOL_RECORD_SIZE);
    ch.resumed_left = ch.jobs;
    ch.held = static_cast<long>(keep.size() / SPOOL_RECORD_SIZE);
    return true;
}

} // namespace

int spooler_start(int keep, const char* spool_dir) {
    char wanted[sizeof directory];
    std::snprintf(wanted, sizeof wanted, "%s", spool_dir ? spool_dir : "");
    release_all();
    started = false;
    copy_counter = 0;
    directory_lock.release();
    if (!take_directory(wanted)) {
        directory_lock.release();
        directory[0] = '\0';
        return SPOOL_QUEUE_FILE_FAILED;
    }
    for (int i = 0; i < SPOOL_CHANNELS; ++i) {
        Channel& ch = channels[i];
        std::snprintf(ch.queue_path, sizeof ch.queue_path, "%s/PRMAN%d.TMP", directory, i);
        std::snprintf(ch.held_path, sizeof ch.held_path, "%s/HELD%d.TMP", directory, i);
        if (!keep) drop_held(ch);
        std::FILE* f = std::fopen(ch.queue_path, keep ? "ab" : "wb");
        long len = f ? file_length(ch.queue_path) : -1;
        if (f) std::fclose(f);
        if (len < 0) {
            start_problem = std::string(ch.queue_path) + ": " + std::strerror(errno);
            release_all();
            directory_lock.release();
            return SPOOL_QUEUE_FILE_FAILED;
        }
        ch.jobs = len / SPOOL_RECORD_SIZE;
        if (keep && !sort_earlier_jobs(ch, i)) {
            start_problem = std::string(ch.queue_path) + ": " + std::strerror(errno);
            release_all();
            directory_lock.release();
            return SPOOL_QUEUE_FILE_FAILED;
        }
    }
    remove_unqueued_copies();
    started = true;
    ++start_count;
    return SPOOL_STARTED;
}

int queue_job(const char* file, int job_value, int channel, const char* title) {
    if (!valid(channel) || !started || !file) return -1;
    char name[SPOOL_NAME_SIZE];
    if (!copy_file(file, name)) return -1;
    const std::string base = std::filesystem::path(file).filename().string();
    write_sidecar(name, TITLE_EXT, title && *title ? title : base.c_str());
    // Without it a job cut short is kept rather than printed wherever LPT1 then is.
    write_sidecar(name, DESTINATION_EXT, printer_driver().destination(channel).c_str());
    unsigned char rec[SPOOL_RECORD_SIZE] = {};
    std::memcpy(rec, name, std::strlen(name));
    put_le(rec + 132, static_cast<std::uint16_t>(job_value), 2);
    put_le(rec + 134, static_cast<std::uint32_t>(std::time(nullptr)), 4);
    if (!append_record(channels[channel], rec)) {
        remove_copy(name);   // nothing refers to it
        return -1;
    }
    return 0;
}

int spooler_step() {
    last_work = 0;
    if (!started) return 0;
    int result = 0;
    for (int i = 0; i < SPOOL_CHANNELS; ++i) {
        Channel& ch = channels[i];
        if (ch.state == CHANNEL_IDLE) {
            if (ch.jobs <= 0) ch.device.reset();
            else start_job(ch, i, result);
        }
        if (ch.state == CHANNEL_PRINTING) {
            if (ch.sent) end_job(ch);
            else print_piece(ch);
        }
        if (ch.state == CHANNEL_ERROR) result = -1;
    }
    return result;
}

namespace {

// Drops every queue and copy and lets go of the directory; keep_slot keeps a numbered
// subdirectory for a restart in it.
void clean_up(bool keep_slot) {
    for (auto& ch : channels) drop_channel(ch, keep_slot);
    if (directory[0]) {
        char alarm[PATH_SIZE];
        std::snprintf(alarm, sizeof alarm, "%s/ALARM.TMP", directory);
        std::remove(alarm);
        // A subdirectory taken because another program held the directory is this
        // program's alone: it goes with it, unless something not of the spooler's is left in
        // it. Removed while still locked, so no other program can be starting in it.
        if (numbered_slot && !keep_slot) {
            std::error_code ec;
            std::filesystem::remove(directory, ec);
        }
    }
    directory_lock.release();
    started = false;
}

} // namespace

void spooler_cleanup() {
    clean_up(false);
    numbered_slot = false;
    end_print_commands();
}

void cancel_all_printing() {
    printer_driver().initialise(printer_port);
    char dir[sizeof directory];
    std::snprintf(dir, sizeof dir, "%s", directory);
    const bool slot = numbered_slot;
    clean_up(true);
    if (dir[0]) spooler_start(1, dir);
    numbered_slot = numbered_slot || slot;
}

bool spooler_busy() {
    if (!started) return false;
    for (const auto& ch : channels)
        if (ch.state == CHANNEL_PRINTING || ch.jobs > 0 || (ch.state == CHANNEL_IDLE && ch.device))
            return true;
    return false;
}

std::int16_t spooler_channel_state(int channel) {
    return valid(channel) ? channels[channel].state : CHANNEL_IDLE;
}

long spooler_queue_length(int channel) {
    if (!valid(channel)) return 0;
    const Channel& ch = channels[channel];
    return ch.jobs - (ch.holds_record ? 1 : 0);
}

bool spooler_job_sent(int channel) {
    return valid(channel) && channels[channel].state == CHANNEL_PRINTING && channels[channel].sent;
}

void spooler_stop_feeding(int channel) {
    if (valid(channel) && channels[channel].device) channels[channel].device->discard();
}

const char* spooler_channel_error(int channel) { return valid(channel) ? channels[channel].why : ""; }

bool spooler_open_failed(int channel) { return valid(channel) && channels[channel].open_failed; }

bool spooler_clear_failure(int channel) {
    if (!valid(channel) || channels[channel].state != CHANNEL_ERROR) return true;
    Channel& ch = channels[channel];
    if (ch.queue_broken) return false;   // the failed job would come round again
    ch.state = CHANNEL_IDLE;             // its job is over already: record and copy are gone
    return true;
}

const char* spooler_start_problem() { return start_problem.c_str(); }

unsigned spooler_starts() { return start_count; }

bool spooler_job_resumed(int channel) {
    return valid(channel) && channels[channel].state == CHANNEL_PRINTING && channels[channel].resumed;
}

long spooler_held_jobs(int channel) { return valid(channel) ? channels[channel].held : 0; }

const char* spooler_held_destination(int channel) {
    return valid(channel) ? channels[channel].held_destination : "";
}

long spooler_last_step_work() { return last_work; }

const char* spooler_directory() { return directory; }

} // namespace kova
