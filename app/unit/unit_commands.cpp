#include "app/unit/unit_commands.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "config/param_table.h"
#include "files/coverage.h"
#include "files/html_report.h"
#include "files/journal.h"
#include "files/replace_file.h"
#include "files/settings_diff.h"
#include "files/settings_json.h"
#include "files/settings_file.h"
#include "link/transfer_log.h"
#include "link/transfers.h"
#include "link/unit_link.h"
#include "link/voice_clock.h"
#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/port/serial_port.h"
#include "platform/term/stop_signals.h"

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

    // LOG of the command. The reads a write makes besides its own transfer log to files
    // beside it (log_to), so that none starts the write's record afresh.
    void set_log(const std::string& path) {
        log_base = path;
        log_to("");
    }
    void log_to(const char* suffix) {
        log = log_base + suffix;
        set_transfer_log_path(log.c_str());
    }
    // The log of a transfer that went through is whole, or why not is kept for the end:
    // the next transfer's log starts its own record of problems.
    void keep_log_problem() {
        if (*transfer_log_problem()) log_problems.emplace_back(log, transfer_log_problem());
    }

    bool has_private_dir() const { return have_dir; }

    const UnitOptions& opts;
    UnitServices& services;
    std::unique_ptr<DevicePathDriver> path_driver;
    std::unique_ptr<SerialDeviceHold> device_hold;   // from check_port to the end
    bool writing = false;   // the write's own transfer runs: the unit may hold part of FILE
    bool unit_written = false;   // the write's transfer went through: the unit holds FILE
    unsigned rows_written = 0;
    std::string private_dir;
    bool have_dir = false;
    std::string journal;
    std::string log_base;
    std::string log;   // where the transfer running now logs
    std::vector<std::pair<std::string, std::string>> log_problems;   // log, why incomplete
};

const char* port_name(const UnitOptions& o) { return o.port.c_str(); }


// What the link gave as the cause of the last failure: the reason, with its subject when
// that names a parameter rather than the device (the device is the PORT already named).
std::string failure_cause() {
    if (!error_cause_known()) return std::string();
    std::string text = printable_text(error_cause.reason);
    if (error_cause.subject[0] != '\0' && error_cause.subject[0] != '/')
        text = printable_text(error_cause.subject) + ": " + text;
    return text;
}

} // namespace

std::string port_failure_text(const std::string& port, bool com, const std::string& device, int err) {
    // COMn names the device it stands for; a device path names itself.
    if (err == EBUSY)
        return (com ? port + " (" + device + ")" : port) + " is " + serial_open_reason(err);
    std::string why = serial_open_reason(err);
    if (com) why += " (" + port + " is " + device + ")";
    if (err == EACCES || err == EPERM)
        why += "; join the dialout group for access to serial ports (then log in again)";
    return port + ": cannot open the port: " + why;
}

namespace {

// Why a link operation failed, as an exit status, with its message.
int link_failure(const Session& s, const char* what) {
    const char* port = port_name(s.opts);
    if (stop_signal_received()) {
        if (s.writing && s.services.identified())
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

// A command whose transfers went well but one of whose logs is missing or cut short does
// not end as done; a transfer that failed keeps its own status.
int log_result(const Session& s, int status) {
    if (s.log_problems.empty()) return status;
    for (const auto& [log, why] : s.log_problems)
        s.services.say("kova-unit: %s: transfer log not written: %s", log.c_str(), why.c_str());
    // A status of 2 must not read as "nothing was sent" when the unit took the whole file.
    if (s.unit_written)
        s.services.say("kova-unit: %s: the unit was written all the same (%u rows)", port_name(s.opts),
                       s.rows_written);
    return status == EXIT_DONE || status == EXIT_DIFFERENT ? EXIT_USAGE : status;
}

// A journal with an entry no unit of the image's version takes is a bad input file.
int check_journal(const Session& s) {
    long line = 0;
    const std::string why = journal_problem(s.opts.changes.c_str(), line);
    if (why.empty()) return EXIT_DONE;
    s.services.say("kova-unit: %s line %ld: %s", s.opts.changes.c_str(), line, why.c_str());
    return EXIT_USAGE;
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

// Where a write logs its backup read and its read-back: beside LOG, under LOG's name with
// these added.
const char BACKUP_LOG_SUFFIX[] = ".backup";
const char VERIFY_LOG_SUFFIX[] = ".verify";

// Each transfer log is created afresh by its transfer: none may be the settings file, the
// journal, the report or the backup the command works on.
int check_log_path(const Session& s) {
    std::vector<std::string> logs = {s.log_base};
    if (s.opts.command == Command::Write) {
        if (!s.opts.backup.empty()) logs.push_back(s.log_base + BACKUP_LOG_SUFFIX);
        if (s.opts.verify_after) logs.push_back(s.log_base + VERIFY_LOG_SUFFIX);
    }
    for (const std::string& log : logs) {
        for (const std::string* other : {&s.opts.file, &s.opts.changes, &s.opts.report, &s.opts.backup}) {
            if (other->empty() || !same_file(log, *other)) continue;
            s.services.say("kova-unit: %s: the transfer log would overwrite %s; give --log another name",
                           log.c_str(), other->c_str());
            return EXIT_USAGE;
        }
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

// The port is opened once before anything is sent, so that a missing, forbidden or busy
// device is told apart from a unit that does not answer, with the system's reason. From
// then on the device is held (locked against other programs) until the command ends,
// across every connection it makes.
int check_port(Session& s) {
    errno = 0;
    // A connection that hangs ends on a stop signal, as the link's own opens do.
    set_serial_open_cancel([] { return stop_signal_received() != 0; });
    std::unique_ptr<SerialPort> p = serial_driver().open(com_port, 'N', 8, 1, speed_table[SPEED_COUNT - 1]);
    set_serial_open_cancel(nullptr);
    const int err = errno;
    if (p && p->status() == SERIAL_OK) {
        s.device_hold = p->hold_device();
        p->close();
        return EXIT_DONE;
    }
    // A network port's own words (the host and the system's reason).
    const std::string why = p && p->open_failure() ? p->open_failure() : "";
    if (p) p->close();
    if (stop_signal_received()) {
        s.services.say("kova-unit: %s: interrupted", port_name(s.opts));
        return EXIT_INTERRUPTED;
    }
    if (!why.empty()) {
        s.services.say("kova-unit: %s: cannot open the port: %s", port_name(s.opts), printable_text(why).c_str());
        return EXIT_NO_UNIT;
    }
    char device[512];
    com_device_path(com_port, device, sizeof device);
    const std::string text = s.opts.com ? port_failure_text(s.opts.port, true, device, err)
                                        : port_failure_text(s.opts.port, false, s.opts.port, err);
    s.services.say("kova-unit: %s", text.c_str());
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

// The whole unit read into a fresh image and saved to path as Save File saves: never an
// image that could not be opened again. activity names the progress, step the failure.
int read_unit_into(Session& s, const char* activity, const char* step, const std::string& path, const char* unsaved,
                   const char* unsaved_tail) {
    reset_config_image();
    const int ok = on_link(s, activity, [] { return transfer_steps(TransferKind::Read); }, [] { return read_from_unit(); });
    if (!ok || stop_signal_received()) return link_failure(s, step);
    s.keep_log_problem();
    file_error_shown = 0;
    std::string problem;
    if (!save_settings_file(path.c_str(), &problem)) {
        s.services.say("kova-unit: %s: %s: %s%s", path.c_str(), unsaved, problem.c_str(), unsaved_tail);
        return EXIT_USAGE;
    }
    return EXIT_DONE;
}

int read(Session& s, std::FILE* out) {
    // A target that cannot be written is found before the unit is read for a minute.
    for (const std::string* target : {&s.opts.file, &s.opts.report}) {
        ReplacementFile probe;
        if (!target->empty() && !probe.open(target->c_str())) {
            s.services.say("kova-unit: %s: cannot create file (%s)", target->c_str(), probe.problem().c_str());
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
    if (!s.opts.report.empty() && same_file(s.opts.report, s.opts.file)) {
        s.services.say("kova-unit: %s: the report would overwrite %s", s.opts.report.c_str(), s.opts.file.c_str());
        return EXIT_USAGE;
    }
    if (int r = check_port(s)) return r;
    if (int r = read_unit_into(s, "reading", "the read", s.opts.file, "not saved", "")) return r;
    s.services.note("%s: read %u rows in %s, saved %s", port_name(s.opts), s.services.rows_done(),
                   duration_text(s.services.elapsed_seconds()).c_str(), s.opts.file.c_str());
    if (!s.opts.report.empty()) {
        HtmlReportOptions report{s.opts.file, file_date_text(s.opts.file.c_str()), s.opts.report_passwords};
        std::string problem;
        if (!write_html_report(s.opts.report.c_str(), report, &problem)) {
            s.services.say("kova-unit: %s: report not written: %s", s.opts.report.c_str(), problem.c_str());
            return EXIT_USAGE;
        }
    }
    if (s.opts.coverage) {
        const std::vector<SourceCoverage> all = alarm_coverage();
        std::fputs(coverage_lines(all, s.opts.holidays).c_str(), out);
        if (any_gap(all, s.opts.holidays)) return log_result(s, EXIT_DIFFERENT);
    }
    return log_result(s, EXIT_DONE);
}

// The unit's identity, read in a connection of its own before anything is sent; the image
// keeps FILE's identity.
struct UnitIdentityRead {
    std::string type;
    std::string version_text;
    double version = 0.0;
};

int identify_unit(Session& s, UnitIdentityRead& unit) {
    const SystemSettings file_system = config.system;
    const double file_version = system_version;
    const double file_previous = previous_version;
    CancellableWaits waits;
    const int connected = on_link(s, "identifying", nullptr, [] {
        if (connect_unit() != 1) {
            close_link_port();
            return 0;
        }
        disconnect_unit();
        return 1;
    });
    if (!connected || stop_signal_received()) return link_failure(s, "identify");
    unit.type = config.system.system_type;
    unit.version_text = config.system.version_text;
    unit.version = system_version;
    config.system = file_system;
    system_version = file_version;
    previous_version = file_previous;
    return EXIT_DONE;
}

int generation(double version) { return static_cast<int>(std::floor(version)); }

// The settings-file lines of the image as a unit of another version would have them.
std::vector<SettingsLine> lines_at_version(const std::string& version_text) {
    const SystemSettings keep = config.system;
    const double keep_version = system_version;
    copy_text(config.system.version_text, version_text.c_str(), sizeof config.system.version_text - 1);
    set_version_from_text();
    std::vector<SettingsLine> lines = settings_lines();
    config.system = keep;
    system_version = keep_version;
    return lines;
}

// The label a parameter is counted under: its name without the item's indices
// ("DIGITAL ALARM DELAY[5]" counts as DIGITAL ALARM DELAY).
std::string last_label(const std::string& name) {
    const std::size_t bracket = name.rfind('[');
    if (bracket == std::string::npos || name.back() != ']') return name;
    return name.substr(0, bracket);
}

// "TAP PHONE NUMBER (3), RS232 BAUD RATE" for the lines named, in file order.
std::string label_summary(const std::vector<std::string>& names, const char* leave_out) {
    std::vector<std::pair<std::string, int>> counts;
    for (const std::string& n : names) {
        const std::string label = last_label(n);
        if (label == leave_out) continue;
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == label; });
        if (it == counts.end())
            counts.emplace_back(label, 1);
        else
            ++it->second;
    }
    std::string text;
    for (const auto& [label, count] : counts) {
        if (!text.empty()) text += ", ";
        text += printable_text(label);
        if (count > 1) text += " (" + std::to_string(count) + ")";
    }
    return text;
}

// FILE must be for the unit: the same system type, and the same firmware generation unless
// --force. A refusal says what the unit would receive differently; nothing is sent.
int check_compatible(const Session& s, const UnitIdentityRead& unit) {
    const char* port = port_name(s.opts);
    const std::string file = printable_text(s.opts.file);
    if (unit.type != config.system.system_type) {
        s.services.say("kova-unit: %s: %s is for system type \"%s\", the unit is \"%s\"; nothing sent", port,
                       file.c_str(), printable_text(config.system.system_type).c_str(),
                       printable_text(unit.type).c_str());
        return EXIT_USAGE;
    }
    if (s.opts.force || generation(system_version) == generation(unit.version)) return EXIT_DONE;
    const std::string file_version = printable_text(config.system.version_text);
    const std::string unit_version = printable_text(unit.version_text);
    s.services.say("kova-unit: %s: %s is for firmware %s, the unit runs %s (another generation); "
                   "nothing sent (--force writes it all the same). The unit would receive:",
                   port, file.c_str(), file_version.c_str(), unit_version.c_str());
    // The lines of one version the other lacks: those the unit's version adds and FILE gives
    // no value (empty or zero), and those of parameters the unit's version has not at all.
    const std::vector<SettingsLine> at_unit = lines_at_version(unit.version_text);
    std::vector<std::string> unit_only, file_only;
    for (const SettingsDifference& d : compare_settings(settings_lines(), at_unit, true)) {
        if (d.a == NO_LINE && (d.b.empty() || d.b == "0")) unit_only.push_back(d.name);
        const std::string label = last_label(d.name);
        if (d.b == NO_LINE && std::none_of(at_unit.begin(), at_unit.end(), [&](const SettingsLine& l) {
                return last_label(l.name) == label;
            }))
            file_only.push_back(d.name);
    }
    // A configuration from before 3.0 has no speed of its own: the write moves the unit's.
    const bool speed_rule = system_version < 3.0 && unit.version >= 3.0;
    const std::string sent_empty = label_summary(unit_only, speed_rule ? "RS232 BAUD RATE" : "");
    if (!sent_empty.empty())
        s.services.say("kova-unit:   empty or zero, as %s does not carry them: %s", file_version.c_str(),
                       sent_empty.c_str());
    if (speed_rule) s.services.say("kova-unit:   RS232 BAUD RATE 19200, in place of its own speed");
    std::string left_out = label_summary(file_only, "");
    // Parameters of a later firmware, which FILE has and the unit's version takes none of.
    const double file_version_number = system_version;
    for (std::int16_t row = 0; row < PARAM_ROW_COUNT; ++row) {
        system_version = unit.version;
        const bool unit_takes = reply_taken_as_value(row);
        system_version = file_version_number;
        if (unit_takes || !reply_taken_as_value(row)) continue;
        const std::string label = short_label(ParamTable[logged_rows(row).row[0]].label);
        if (left_out.find(label) != std::string::npos) continue;
        left_out += (left_out.empty() ? "" : ", ") + label;
    }
    if (!left_out.empty())
        s.services.say("kova-unit:   nothing of what %s does not hold: %s", unit_version.c_str(), left_out.c_str());
    return EXIT_USAGE;
}

// The parameter lines a journal entry sends: those the transfer log records for its row,
// of the entry's item. A row the file does not show (the user's name) shows in the file
// row after it.
bool entry_covers(const JournalEntry& e, const SettingsLine& line) {
    const std::int16_t row = find_row_by_code(e.code);
    if (row == END_CMD_LIST_ROW) return false;
    LoggedRows rows = logged_rows(row);
    if (rows.count == 1 && rows.row[0] == row && ParamTable[row].label[0] == '\0') rows.row[0] = row + 1;
    bool in_rows = false;
    for (int k = 0; k < rows.count; ++k) in_rows = in_rows || rows.row[k] == line.key[3];
    if (!in_rows) return false;
    const bool numbered = ParamTable[line.key[0]].count1 > 1;
    return (!numbered || line.key[1] == e.index1) && (line.key[2] == 0 || line.key[2] == e.index2);
}

// The lines of sent (FILE's) that a journal's entries send, in the journal's order (each
// once), with their values in a and b; with only_differing those whose values agree are
// left out.
std::vector<SettingsDifference> journal_lines(const std::vector<JournalEntry>& entries,
                                              const std::vector<SettingsLine>& sent,
                                              const std::vector<SettingsLine>& a,
                                              const std::vector<SettingsLine>& b, bool only_differing) {
    auto value_in = [](const std::vector<SettingsLine>& lines, const SettingsLine& l) {
        for (const SettingsLine& x : lines)
            if (x.key == l.key && x.name == l.name) return x.shown;
        return std::string(NO_LINE);
    };
    std::vector<SettingsDifference> out;
    std::vector<std::array<int, 5>> listed;
    for (const JournalEntry& e : entries) {
        for (const SettingsLine& l : sent) {
            if (!entry_covers(e, l) || std::find(listed.begin(), listed.end(), l.key) != listed.end()) continue;
            listed.push_back(l.key);
            SettingsDifference d{l.name, value_in(a, l), value_in(b, l)};
            if (!only_differing || d.a != d.b) out.push_back(std::move(d));
        }
    }
    return out;
}

std::vector<JournalEntry> journal_entries(const std::string& path) {
    std::vector<JournalEntry> entries;
    JournalReader journal;
    if (!journal.open(path.c_str())) return entries;
    JournalEntry e{};
    while (journal.next(e)) entries.push_back(e);
    return entries;
}

// Reads the unit over the image now in memory, so that what a unit of its version does not
// report (names before 3.0) keeps the image's value. Its lines, or a failure exit.
int read_unit_lines(Session& s, std::vector<SettingsLine>& lines) {
    const int ok = on_link(s, "reading", [] { return transfer_steps(TransferKind::Read); }, [] { return read_from_unit(); });
    if (!ok || stop_signal_received()) return link_failure(s, "the read");
    s.keep_log_problem();
    lines = settings_lines();
    return EXIT_DONE;
}

// Prints the differences; EXIT_DIFFERENT when there are any that matter.
int report_differences(const Session& s, std::FILE* out, const std::vector<SettingsDifference>& diffs, bool differ) {
    if (s.opts.json)
        std::fputs(differences_json(diffs).c_str(), out);
    else
        print_differences(out, diffs);
    std::fflush(out);
    return differ ? EXIT_DIFFERENT : EXIT_DONE;
}

bool any_change(const std::vector<SettingsDifference>& diffs) {
    return std::any_of(diffs.begin(), diffs.end(), [](const SettingsDifference& d) { return d.a != d.b; });
}

// FILE against the unit as verify compares them (with the journal's entries, only their
// parameters): FILE's value, then the unit's.
int compare_with_unit(Session& s, std::FILE* out, const std::vector<JournalEntry>* entries) {
    if (int r = load_file(s, s.opts.file)) return r;
    const std::vector<SettingsLine> expected = settings_lines();
    std::vector<SettingsLine> unit_lines;
    if (int r = read_unit_lines(s, unit_lines)) return r;
    const std::vector<SettingsDifference> diffs =
        entries ? journal_lines(*entries, expected, expected, unit_lines, true) : compare_settings(expected, unit_lines, true);
    const int r = report_differences(s, out, diffs, !diffs.empty());
    if (r == EXIT_DONE)
        s.services.note("%s: the unit holds %s", port_name(s.opts), s.opts.file.c_str());
    else
        s.services.note("%s: %zu %s from %s", port_name(s.opts), diffs.size(),
                        diffs.size() == 1 ? "parameter differs" : "parameters differ", s.opts.file.c_str());
    return r;
}

// What the write would change, nothing sent: the unit's value, then FILE's (with the
// journal's entries, every parameter they send).
int dry_run(Session& s, std::FILE* out, const std::vector<JournalEntry>* entries) {
    const std::vector<SettingsLine> file_lines = settings_lines();
    std::vector<SettingsLine> unit_lines;
    if (int r = read_unit_lines(s, unit_lines)) return r;
    const std::vector<SettingsDifference> diffs =
        entries ? journal_lines(*entries, file_lines, unit_lines, file_lines, false) : compare_settings(unit_lines, file_lines, true);
    const int r = report_differences(s, out, diffs, any_change(diffs));
    s.services.note("%s: %s; nothing sent", port_name(s.opts),
                    r == EXIT_DONE ? "the write would change nothing" : "the write would change what is listed");
    return r;
}

// The unit read and saved as read -o saves it, before the first command; then FILE again.
int back_up(Session& s) {
    s.log_to(BACKUP_LOG_SUFFIX);
    if (int r = read_unit_into(s, "backing up", "the backup read", s.opts.backup, "backup not saved", "; nothing written"))
        return r;
    s.log_to("");
    s.services.note("%s: saved the unit to %s", port_name(s.opts), s.opts.backup.c_str());
    return load_file(s, s.opts.file);
}

// A file the command creates must not be one it reads.
int check_backup_path(const Session& s) {
    if (s.opts.backup.empty()) return EXIT_DONE;
    for (const std::string* other : {&s.opts.file, &s.opts.changes}) {
        if (other->empty() || !same_file(s.opts.backup, *other)) continue;
        s.services.say("kova-unit: %s: the backup would overwrite %s; give --backup another name",
                       s.opts.backup.c_str(), other->c_str());
        return EXIT_USAGE;
    }
    ReplacementFile probe;
    if (!probe.open(s.opts.backup.c_str())) {
        s.services.say("kova-unit: %s: cannot create file (%s)", s.opts.backup.c_str(), probe.problem().c_str());
        return EXIT_USAGE;
    }
    return EXIT_DONE;
}

int write(Session& s, std::FILE* out) {
    if (int r = load_file(s, s.opts.file)) return r;
    std::vector<JournalEntry> entries;
    const bool changes = !s.opts.changes.empty();
    if (changes) {
        JournalReader check;
        if (!check.open(s.opts.changes.c_str())) {
            s.services.say("kova-unit: %s: cannot open journal", s.opts.changes.c_str());
            return EXIT_USAGE;
        }
        check.close();
        if (int r = check_journal(s)) return r;
        entries = journal_entries(s.opts.changes);
    }
    if (int r = check_backup_path(s)) return r;
    if (!s.opts.log.empty()) s.set_log(s.opts.log);
    if (int r = check_log_path(s)) return r;
    if (int r = check_port(s)) return r;
    UnitIdentityRead unit;
    if (int r = identify_unit(s, unit)) return r;
    if (int r = check_compatible(s, unit)) return r;
    if (!s.opts.backup.empty())
        if (int r = back_up(s)) return r;
    if (s.opts.dry_run) return log_result(s, dry_run(s, out, changes ? &entries : nullptr));
    if (changes) {
        // The journal given is replayed from a private copy: a script may send the same
        // changes to many units, and the identity read may add an entry of its own.
        std::error_code ec;
        fs::copy_file(s.opts.changes, s.journal, fs::copy_options::overwrite_existing, ec);
        if (ec || !s.has_private_dir()) {
            s.services.say("kova-unit: %s: cannot copy journal (%s)", s.opts.changes.c_str(),
                           ec ? ec.message().c_str() : "no private directory");
            return EXIT_USAGE;
        }
    }
    int ok;
    s.writing = true;
    if (!changes)
        ok = on_link(s, "writing", [] { return transfer_steps(TransferKind::WriteAll); }, [] { return write_all_settings(); });
    else
        ok = on_link(s, "writing", [] { return transfer_steps(TransferKind::WriteChanges); }, [] { return write_changes_only(); });
    // The unit's own version may refuse an entry the file's version took.
    if (!ok && !stop_signal_received() && !s.opts.changes.empty())
        if (int r = check_journal(s)) return r;
    if (!ok || stop_signal_received()) return link_failure(s, "the write");
    s.keep_log_problem();
    s.writing = false;
    s.unit_written = true;
    s.rows_written = s.services.rows_done();
    s.services.note("%s: wrote %u rows in %s", port_name(s.opts), s.services.rows_done(),
                   duration_text(s.services.elapsed_seconds()).c_str());
    if (s.opts.verify_after) {
        s.log_to(VERIFY_LOG_SUFFIX);
        return log_result(s, compare_with_unit(s, out, changes ? &entries : nullptr));
    }
    return log_result(s, EXIT_DONE);
}

int verify(Session& s, std::FILE* out) {
    if (int r = load_file(s, s.opts.file)) return r;
    if (!s.opts.log.empty()) s.set_log(s.opts.log);
    if (int r = check_log_path(s)) return r;
    if (int r = check_port(s)) return r;
    return log_result(s, compare_with_unit(s, out, nullptr));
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
    case Command::Read: return read(s, out);
    case Command::Write: return write(s, out);
    case Command::Verify: return verify(s, out);
    case Command::Clock: return unit_clock(s, out);
    case Command::Help:
    case Command::Version:
    case Command::None: break;
    }
    return EXIT_USAGE;
}

} // namespace kova::unit
