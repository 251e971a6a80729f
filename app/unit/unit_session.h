#pragma once
// What the commands of kova-unit share: the session one run sets up and takes down again
// (port driver, private journal, transfer logs), and the steps several commands take.
// Each command lives in a file of its own (*_command.cpp); unit_commands.cpp maps the
// command names to them.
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
#include "files/settings_edit.h"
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

#include "app/unit/unit_commands.h"

namespace kova::unit {

namespace fs = std::filesystem;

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

const char* port_name(const UnitOptions& o);

// Why a link operation failed (why: its result), as an exit status, with its message.
int link_failure(const Session& s, const char* what, const LinkResult& why);

// A command whose transfers went well but one of whose logs is missing or cut short does
// not end as done; a transfer that failed keeps its own status.
int log_result(const Session& s, int status);

// A journal with an entry no unit of the image's version takes is a bad input file.
int check_journal(const Session& s);

// Reads a settings file into a fresh image; the reason on standard error when it cannot.
int load_file(const Session& s, const std::string& path);

// Whether two names lead to the same file, or would once created.
bool same_file(const std::string& a, const std::string& b);

// Where a write logs its backup read and its read-back: beside LOG, under LOG's name with
// these added.
const char BACKUP_LOG_SUFFIX[] = ".backup";
const char VERIFY_LOG_SUFFIX[] = ".verify";

// Each transfer log is created afresh by its transfer: none may be the settings file, the
// journal, the report or the backup the command works on.
int check_log_path(const Session& s);

// The link's silent waits end at once on a stop signal, as they do for a transfer.
struct CancellableWaits {
    CancellableWaits() { link_session().link_waits_cancellable = 1; }
    ~CancellableWaits() { link_session().link_waits_cancellable = 0; }
    CancellableWaits(const CancellableWaits&) = delete;
    CancellableWaits& operator=(const CancellableWaits&) = delete;
};

// Runs one link operation between begin_link and end_link; its result.
template <typename Op>
auto on_link(Session& s, const char* verb, std::function<unsigned()> rows, Op op) {
    s.services.begin_link(verb, std::move(rows));
    const auto r = op();
    s.services.end_link();
    return r;
}

// The port is opened once before anything is sent, so that a missing, forbidden or busy
// device is told apart from a unit that does not answer, with the system's reason. From
// then on the device is held (locked against other programs) until the command ends,
// across every connection it makes.
int check_port(Session& s);

// The option bits are not part of the identity the link reads; they are read as a
// transfer reads them, with the same attempts.
int read_option_bits();

// The whole unit read into a fresh image and saved to path as Save File saves: never an
// image that could not be opened again. activity names the progress, step the failure.
int read_unit_into(Session& s, const char* activity, const char* step, const std::string& path, const char* unsaved,
                   const char* unsaved_tail);

// The unit's identity, read in a connection of its own before anything is sent; the image
// keeps FILE's identity.
struct UnitIdentityRead {
    std::string type;
    std::string version_text;
    double version = 0.0;
};

int identify_unit(Session& s, UnitIdentityRead& unit);

// FILE must be for the unit: the same system type, and the same firmware generation unless
// --force. A refusal says what the unit would receive differently; nothing is sent.
int check_compatible(const Session& s, const UnitIdentityRead& unit);

// The lines of sent (FILE's) that a journal's entries send, in the journal's order (each
// once), with their values in a and b; with only_differing those whose values agree are
// left out.
std::vector<SettingsDifference> journal_lines(const std::vector<JournalEntry>& entries,
                                              const std::vector<SettingsLine>& sent,
                                              const std::vector<SettingsLine>& a,
                                              const std::vector<SettingsLine>& b, bool only_differing);

std::vector<JournalEntry> journal_entries(const std::string& path);

// Reads the unit over the image now in memory, so that what a unit of its version does not
// report (names before 3.0) keeps the image's value. Its lines, or a failure exit.
int read_unit_lines(Session& s, std::vector<SettingsLine>& lines);

// Prints the differences; EXIT_DIFFERENT when there are any that matter.
int report_differences(const Session& s, std::FILE* out, const std::vector<SettingsDifference>& diffs, bool differ);

bool any_change(const std::vector<SettingsDifference>& diffs);

// FILE against the unit as verify compares them (with the journal's entries, only their
// parameters): FILE's value, then the unit's.
int compare_with_unit(Session& s, std::FILE* out, const std::vector<JournalEntry>* entries);

// The commands, one file each.
int identify(Session& s, std::FILE* out);
int read(Session& s, std::FILE* out);
int write(Session& s, std::FILE* out);
int verify(Session& s, std::FILE* out);
int unit_clock(Session& s, std::FILE* out);

} // namespace kova::unit
