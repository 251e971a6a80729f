#include "app/unit/unit_commands.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "config/param_table.h"
#include "files/journal.h"
#include "files/replace_file.h"
#include "files/settings_diff.h"
#include "files/settings_file.h"
#include "link/transfer_log.h"
#include "link/transfers.h"
#include "link/unit_link.h"
#include "link/voice_clock.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/serial_port.h"
#include "platform/stop_signals.h"

namespace kova::unit {

namespace fs = std::filesystem;

namespace {

// PORT given as a device path: every open of the link goes to that device, whatever COM
// number the link asks for.
class DevicePathDriver : public SerialDriver {
public:
    explicit DevicePathDriver(std::string path) : path_(std::move(path)) {}
    std::unique_ptr<SerialPort> open(int, char parity, int data_bits, int stop_bits,
                                     unsigned speed) override {
        return open_serial_device(path_.c_str(), parity, data_bits, stop_bits, speed);
    }

private:
    std::string path_;
};

// Everything one run changes outside itself: the port driver, the journal and log paths,
// the services. The journal lives in a private directory: identifying a unit may add an
// entry and a read deletes the journal, and neither may touch a changes.dat of the
// directory the script runs in.
class Session {
public:
    Session(const UnitOptions& o, UnitServices& s) : opts(o), services(s) {
        set_ui(&services);
        com_port = o.com ? o.com : 1;
        if (!o.com) {
            path_driver = std::make_unique<DevicePathDriver>(o.port);
            set_serial_driver(path_driver.get());
        }
        reset_link_state();
        reset_config_image();
        HandlerMode = MODE_IDLE;
        const char* tmp = std::getenv("TMPDIR");
        private_dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kova-unit.XXXXXX";
        have_dir = make_private_directory(private_dir);
        journal = have_dir ? private_dir + "/changes.dat" : std::string();
        set_journal_path(journal.c_str());
        set_log(have_dir ? private_dir + "/transfer.log" : std::string("/dev/null"));
    }
    ~Session() {
        close_link_port();
        reset_link_state();
        set_journal_path(nullptr);
        set_transfer_log_path(nullptr);
        set_serial_driver(nullptr);
        set_ui(nullptr);
        if (have_dir) {
            std::error_code ec;
            fs::remove_all(private_dir, ec);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void set_log(const std::string& path) {
        log = path;
        set_transfer_log_path(log.c_str());
    }

    bool has_private_dir() const { return have_dir; }

    const UnitOptions& opts;
    UnitServices& services;
    std::unique_ptr<DevicePathDriver> path_driver;
    std::string private_dir;
    bool have_dir = false;
    std::string journal;
    std::string log;
};

const char* port_name(const UnitOptions& o) { return o.port.c_str(); }

// The port is tried once before anything is sent, so that a missing, forbidden or busy
// device is told apart from a unit that does not answer.
// why: the port's own words for a failed open (a network port's reason), if any.
bool port_can_be_opened(std::string& why) {
    // A connection that hangs ends on a stop signal, as the link's own opens do.
    set_serial_open_cancel([] { return stop_signal_received() != 0; });
    std::unique_ptr<SerialPort> p = serial_driver().open(com_port, 'N', 8, 1, speed_table[SPEED_COUNT - 1]);
    set_serial_open_cancel(nullptr);
    const bool ok = p && p->status() == SERIAL_OK;
    if (p && !ok && p->open_failure()) why = p->open_failure();
    if (p) p->close();
    return ok;
}

// What the link gave as the cause of the last failure: the reason, with its subject when
// that names a parameter rather than the device (the device is the PORT already named).
std::string failure_cause() {
    if (!error_cause_known()) return std::string();
    std::string text = printable_text(error_cause.reason);
    if (error_cause.subject[0] != '\0' && error_cause.subject[0] != '/')
        text = printable_text(error_cause.subject) + ": " + text;
    return text;
}

// Why a link operation failed, as an exit status, with its message.
int link_failure(const Session& s, const char* what) {
    const char* port = port_name(s.opts);
    if (stop_signal_received()) {
        if (s.opts.command == Command::Write && s.services.identified())
            s.services.say("kova-unit: %s: interrupted after %u of %u rows; the unit holds part of %s",
                           port, s.services.rows_done(), s.services.rows_total(), s.opts.file.c_str());
        else
            s.services.say("kova-unit: %s: interrupted", port);
        return EXIT_INTERRUPTED;
    }
    const std::string cause = failure_cause();
    if (!s.services.identified()) {
        if (*unit_identity_problem())
            s.services.say("kova-unit: %s: the unit cannot be identified: %s", port,
                           printable_text(unit_identity_problem()).c_str());
        else if (cause.rfind("reply to ", 0) == 0)   // it answered, but refused its identity
            s.services.say("kova-unit: %s: the unit did not give its type and version (%s)", port, cause.c_str());
        else if (!cause.empty())
            s.services.say("kova-unit: %s: no unit answers (%s)", port, cause.c_str());
        else
            s.services.say("kova-unit: %s: the unit did not give its type and version", port);
        return EXIT_NO_UNIT;
    }
    const bool log_kept = s.opts.command == Command::Read || !s.opts.log.empty();
    const std::string see = log_kept ? "; see " + s.log : std::string();
    const std::string why = cause.empty() ? std::string("no answer, or a value refused") : cause;
    if (s.services.rows_total() > 0) {
        // The counter counts attempts: the row that failed had all of its own.
        const unsigned done = s.services.rows_done();
        const unsigned before = done > TRANSFER_ATTEMPTS ? done - TRANSFER_ATTEMPTS : 0;
        s.services.say("kova-unit: %s: %s failed after %u of %u rows (%s)%s", port, what, before,
                       s.services.rows_total(), why.c_str(), see.c_str());
    } else {
        s.services.say("kova-unit: %s: %s failed (%s)%s", port, what, why.c_str(), see.c_str());
    }
    return EXIT_UNIT_FAILED;
}

// Reads a settings file into a fresh image; the reason on standard error when it cannot.
int load_file(const Session& s, const std::string& path) {
    reset_config_image();
    SettingsReadReport report;
    if (read_settings_file(path.c_str(), &report)) return EXIT_DONE;
    s.services.say("kova-unit: %s: %s", path.c_str(), read_failure_text(report).c_str());
    return EXIT_USAGE;
}

// Whether two names lead to the same file, or would once created.
bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    const fs::path x = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path y = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return x == y;
}

// The transfer log is created afresh by every transfer: it must not be the settings file
// or the journal the command works on.
int check_log_path(const Session& s) {
    for (const std::string* other : {&s.opts.file, &s.opts.changes}) {
        if (other->empty() || !same_file(s.log, *other)) continue;
        s.services.say("kova-unit: %s: the transfer log would overwrite %s; give --log another name",
                       s.log.c_str(), other->c_str());
        return EXIT_USAGE;
    }
    return EXIT_DONE;
}

// The link's silent waits end at once on a stop signal, as they do for a transfer.
struct CancellableWaits {
    CancellableWaits() { link_waits_cancellable = 1; }
    ~CancellableWaits() { link_waits_cancellable = 0; }
    CancellableWaits(const CancellableWaits&) = delete;
    CancellableWaits& operator=(const CancellableWaits&) = delete;
};

// Runs one link operation between begin_link and end_link.
template <typename Op>
int on_link(Session& s, const char* verb, std::function<unsigned()> rows, Op op) {
    s.services.begin_link(verb, std::move(rows));
    const int r = op();
    s.services.end_link();
    return r;
}

int check_port(const Session& s) {
    std::string why;
    if (port_can_be_opened(why)) return EXIT_DONE;
    if (stop_signal_received()) {
        s.services.say("kova-unit: %s: interrupted", port_name(s.opts));
        return EXIT_INTERRUPTED;
    }
    if (!why.empty())
        s.services.say("kova-unit: %s: cannot open the port (%s)", port_name(s.opts),
                       printable_text(why.c_str()).c_str());
    else
        s.services.say("kova-unit: %s: cannot open the port (no such device, no permission, or in use)",
                       port_name(s.opts));
    return EXIT_NO_UNIT;
}

// The option bits are not part of the identity the link reads; they are read as a
// transfer reads them, with the same attempts.
int read_option_bits() {
    ScopedHandlerMode mode(MODE_READ_UNIT);
    const std::int16_t row = find_row_by_code("004");
    if (row == END_CMD_LIST_ROW) return 0;
    char text[PARAM_TEXT_SIZE];
    for (int a = 0; a < TRANSFER_ATTEMPTS && !link_cancelled; ++a) {
        send_query(row, 1, 1);
        read_reply(text);
        if (std::strcmp(status_text, "FAIL") == 0 || reply_is_refusal(text)) continue;
        if (call_row_handler(text, 1, 1, row, nullptr)) return 1;
    }
    return 0;
}

int identify(Session& s, std::FILE* out) {
    if (int r = check_port(s)) return r;
    int bits = 0;
    CancellableWaits waits;
    const int connected = on_link(s, "identifying", nullptr, [&] {
        if (connect_unit() != 1) {
            close_link_port();
            return 0;
        }
        bits = read_option_bits();
        disconnect_unit();
        return 1;
    });
    if (!connected) return link_failure(s, "identify");
    if (stop_signal_received()) return link_failure(s, "identify");
    if (!bits) {
        s.services.say("kova-unit: %s: the unit did not report its option bits", port_name(s.opts));
        return EXIT_UNIT_FAILED;
    }
    std::fprintf(out, "%s: type \"%s\", version \"%s\", options 0x%04X\n", port_name(s.opts),
                 printable_text(config.system.system_type).c_str(),
                 printable_text(config.system.version_text).c_str(),
                 static_cast<unsigned>(static_cast<unsigned short>(config.system.system_options)));
    return EXIT_DONE;
}

int read(Session& s) {
    // A target that cannot be written is found before the unit is read for a minute.
    {
        ReplacementFile probe;
        if (!probe.open(s.opts.file.c_str())) {
            s.services.say("kova-unit: %s: cannot create file", s.opts.file.c_str());
            return EXIT_USAGE;
        }
    }
    if (s.opts.log.empty()) {
        const fs::path dir = fs::path(s.opts.file).parent_path();
        s.set_log((dir.empty() ? fs::path("transfer.log") : dir / "transfer.log").string());
    } else {
        s.set_log(s.opts.log);
    }
    if (int r = check_log_path(s)) return r;
    if (int r = check_port(s)) return r;
    reset_config_image();
    const int ok = on_link(s, "reading", [] { return transfer_steps(TransferKind::Read); }, [] { return read_from_unit(); });
    if (!ok || stop_signal_received()) return link_failure(s, "the read");
    // Saved as Save File saves: never an image that could not be opened again.
    file_error_shown = 0;
    if (!save_settings_file(s.opts.file.c_str())) {
        s.services.say("kova-unit: %s: not saved", s.opts.file.c_str());
        return EXIT_USAGE;
    }
    s.services.note("%s: read %u rows in %s, saved %s", port_name(s.opts), s.services.rows_done(),
                   duration_text(s.services.elapsed_seconds()).c_str(), s.opts.file.c_str());
    return EXIT_DONE;
}

int write(Session& s) {
    if (int r = load_file(s, s.opts.file)) return r;
    if (!s.opts.changes.empty()) {
        // The journal given is replayed from a private copy: a script may send the same
        // changes to many units, and the identity read may add an entry of its own.
        JournalReader check;
        if (!check.open(s.opts.changes.c_str())) {
            s.services.say("kova-unit: %s: cannot open journal", s.opts.changes.c_str());
            return EXIT_USAGE;
        }
        check.close();
        std::error_code ec;
        fs::copy_file(s.opts.changes, s.journal, fs::copy_options::overwrite_existing, ec);
        if (ec || !s.has_private_dir()) {
            s.services.say("kova-unit: %s: cannot copy journal", s.opts.changes.c_str());
            return EXIT_USAGE;
        }
    }
    if (!s.opts.log.empty()) s.set_log(s.opts.log);
    if (int r = check_log_path(s)) return r;
    if (int r = check_port(s)) return r;
    int ok;
    if (s.opts.changes.empty())
        ok = on_link(s, "writing", [] { return transfer_steps(TransferKind::WriteAll); }, [] { return write_all_settings(); });
    else
        ok = on_link(s, "writing", [] { return transfer_steps(TransferKind::WriteChanges); }, [] { return write_changes_only(); });
    if (!ok || stop_signal_received()) return link_failure(s, "the write");
    s.services.note("%s: wrote %u rows in %s", port_name(s.opts), s.services.rows_done(),
                   duration_text(s.services.elapsed_seconds()).c_str());
    return EXIT_DONE;
}

int verify(Session& s, std::FILE* out) {
    if (int r = load_file(s, s.opts.file)) return r;
    const std::vector<SettingsLine> expected = settings_lines();
    if (!s.opts.log.empty()) s.set_log(s.opts.log);
    if (int r = check_log_path(s)) return r;
    if (int r = check_port(s)) return r;
    // The unit is read over the file's values, so that what a unit of its version does not
    // report (names before 3.0) is not taken for a difference.
    const int ok = on_link(s, "reading", [] { return transfer_steps(TransferKind::Read); }, [] { return read_from_unit(); });
    if (!ok || stop_signal_received()) return link_failure(s, "the read");
    const std::vector<SettingsDifference> diffs = compare_settings(expected, settings_lines(), true);
    print_differences(out, diffs);
    std::fflush(out);
    if (diffs.empty()) {
        s.services.note("%s: the unit holds %s", port_name(s.opts), s.opts.file.c_str());
        return EXIT_DONE;
    }
    s.services.note("%s: %zu parameters differ from %s", port_name(s.opts), diffs.size(),
                   s.opts.file.c_str());
    return EXIT_DIFFERENT;
}

std::string clock_text(const std::tm& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d", (t.tm_mon + 1) % 100, t.tm_mday % 100,
                  ((t.tm_year % 100) + 100) % 100, t.tm_hour % 100, t.tm_min % 100);
    return buf;
}

int unit_clock(Session& s, std::FILE* out) {
    if (int r = check_port(s)) return r;
    std::tm t{};
    if (s.opts.set_pc_time) {
        const LocalTime now = clock().local_time();
        t.tm_year = now.year - 1900;
        t.tm_mon = now.month - 1;
        t.tm_mday = now.day;
        t.tm_hour = now.hour;
        t.tm_min = now.minute;
    }
    bool found = false;
    CancellableWaits waits;
    const int ok = on_link(s, "clock", nullptr, [&] {
        if (!reconnect_unit()) return 0;
        found = true;
        const int r = s.opts.set_pc_time ? set_unit_clock(&t) : read_unit_clock(&t);
        voice_sign_off();
        return r;
    });
    if (stop_signal_received()) return link_failure(s, "clock");
    if (!found) {
        s.services.say("kova-unit: %s: no unit answers", port_name(s.opts));
        return EXIT_NO_UNIT;
    }
    if (!ok) {
        s.services.say("kova-unit: %s: the unit did not %s its clock", port_name(s.opts),
                       s.opts.set_pc_time ? "accept" : "report");
        return EXIT_UNIT_FAILED;
    }
    if (s.opts.set_pc_time)
        std::fprintf(out, "%s: clock set to %s\n", port_name(s.opts), clock_text(t).c_str());
    else
        std::fprintf(out, "%s: %s\n", port_name(s.opts), clock_text(t).c_str());
    return EXIT_DONE;
}

} // namespace

int run_unit_command(const UnitOptions& opts, UnitServices& services, std::FILE* out) {
    Session s(opts, services);
    switch (opts.command) {
    case Command::Identify: return identify(s, out);
    case Command::Read: return read(s);
    case Command::Write: return write(s);
    case Command::Verify: return verify(s, out);
    case Command::Clock: return unit_clock(s, out);
    case Command::Help:
    case Command::None: break;
    }
    return EXIT_USAGE;
}

} // namespace kova::unit
