#pragma once
// The command line of kova-unit and its exit statuses.
#include <string>

namespace kova::unit {

enum ExitStatus {
    EXIT_DONE = 0,
    EXIT_DIFFERENT = 1,     // verify (or write --verify) found differences; write --dry-run: a change;
                            // read --coverage: a time nobody is called
    EXIT_USAGE = 2,         // bad command line, a file that cannot be read or written, or a
                            // FILE the unit cannot take (another type; another generation)
    EXIT_NO_UNIT = 3,       // the port cannot be opened, or no unit answers or can be identified
    EXIT_UNIT_FAILED = 4,   // the unit stopped answering or refused a setting mid-transfer
    EXIT_INTERRUPTED = 5,   // SIGINT, SIGTERM, SIGHUP or SIGQUIT
};

enum class Command { None, Identify, Read, Write, Verify, Clock, Help, Version };

struct UnitOptions {
    Command command = Command::None;
    std::string port;          // as given: COM1..COM4 or a device path
    int com = 0;               // 1..4 for COMn, 0 for a device path
    std::string file;          // -o FILE of read; FILE of write and verify
    std::string changes;       // --changes JOURNAL of write
    std::string log;           // --log FILE: where transfer.log goes
    std::string report;        // --report FILE of read: the configuration as an HTML page
    bool report_passwords = false;  // --with-passwords: the report shows passwords in the clear
    bool coverage = false;     // read --coverage: the times nobody is called, after the read
    bool holidays = false;     // --holidays: with --coverage, holidays count too
    std::string backup;        // --backup BACKUP of write: the unit read and saved first
    bool force = false;        // write: another firmware generation than FILE's
    bool dry_run = false;      // write: list what would change, send nothing
    bool verify_after = false; // write --verify: read back and compare
    bool strict = false;       // write --strict: a value outside its range stops the write
    bool set_pc_time = false;  // clock --set-pc-time
    bool json = false;         // verify --json
    bool quiet = false;
};

// Parses argv; true with opts filled, false with a one-line reason in error.
bool parse_unit_options(int argc, const char* const* argv, UnitOptions& opts, std::string& error);

// 1..4 for "COM1".."COM4" in any case, 0 otherwise.
int com_number(const std::string& port);

// The --help text.
const char* unit_usage();

} // namespace kova::unit
