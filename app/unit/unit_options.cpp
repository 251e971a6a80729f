/*
 * Turns the arguments of kova-unit into a UnitOptions, or into one line saying why they are
 * refused. A table ties the options to fields of opts, parse_command_line applies it and collects
 * the operands, and parse_unit_options then settles the command word, the port and the file, in
 * that order. The checks of options against the command come last, because they go by opts.command
 * and some of them rely on a check made before them.
 */
#include "app/unit/unit_options.h"

#include <cstring>
#include <vector>

#include "platform/os/command_line.h"
#include "platform/port/transports.h"

namespace kova::unit {

namespace {

// Pairs the word typed on the command line with its Command. Help and Version have no row because
// they are reached through options, not words.
struct CommandName {
    const char* name;
    Command command;
};
// A command added here also needs a row in the table of run_unit_command; without one it parses,
// then ends with EXIT_USAGE and no message.
constexpr CommandName COMMANDS[] = {
    {"identify", Command::Identify}, {"read", Command::Read},   {"write", Command::Write},
    {"verify", Command::Verify},     {"clock", Command::Clock},
};

} // namespace

// The length must be exactly four, so COM10 and "COM1:" both give 0, and so does COM5, whose digit
// is out of range. For com3 the last line computes '3' - '0', which is 3.
int com_number(const std::string& port) {
    if (port.size() != 4) return 0;
    const char c = port[0], o = port[1], m = port[2], n = port[3];
    if ((c != 'C' && c != 'c') || (o != 'O' && o != 'o') || (m != 'M' && m != 'm')) return 0;
    return n >= '1' && n <= '4' ? n - '0' : 0;
}

// The first check that fails sets error and returns, so at most one mistake is reported per run.
// On false, opts may already be partly filled and must not be used.
bool parse_unit_options(int argc, const char* const* argv, UnitOptions& opts, std::string& error) {
    // The reset comes before the table is built, because the table works on these fields. It also
    // puts command back to None, which the search for the command word relies on.
    opts = UnitOptions{};
    // Records that -o was given at all, which opts.file cannot show: it stays empty for -o with an
    // empty value, and write and verify fill it from an operand.
    bool have_file_option = false;
    const CommandOption options[] = {
        flag_option("quiet", 'q', opts.quiet),
        flag_option("set-pc-time", 0, opts.set_pc_time),
        text_option("port", 0, opts.port),
        text_option("changes", 0, opts.changes),
        text_option("log", 0, opts.log),
        text_option("report", 0, opts.report),
        flag_option("with-passwords", 0, opts.report_passwords),
        flag_option("coverage", 0, opts.coverage),
        flag_option("holidays", 0, opts.holidays),
        text_option("backup", 0, opts.backup),
        flag_option("json", 0, opts.json),
        flag_option("force", 0, opts.force),
        flag_option("dry-run", 0, opts.dry_run),
        flag_option("verify", 0, opts.verify_after),
        flag_option("strict", 0, opts.strict),
        {.name = nullptr, .letter = 'o', .takes_value = true, .apply = [&](const char* v, std::string&) {
             // A repeated -o replaces the earlier file name, so the last one counts. The lambda
             // refers to locals of this function and is valid only while it runs.
             opts.file = v;
             have_file_option = true;
             return true;
         }},
    };
    ParsedCommandLine line;
    if (!parse_command_line(argc, argv, options, line, error)) return false;
    // Help and version are settled before the command and port are looked at, so --help works with
    // neither of them. If both are given, help wins. The other fields are then unchecked, and the
    // caller must act on opts.command before using them.
    if (line.help || line.version) {
        opts.command = line.help ? Command::Help : Command::Version;
        return true;
    }
    // A reference, not a copy: the steps below remove each operand as they use it, and whatever is
    // left at the end is an error.
    std::vector<std::string>& operands = line.operands;
    if (operands.empty()) {
        error = "no command given";
        return false;
    }
    // The match is exact, so "Read" is unknown although "com1" is accepted as a port. The loop
    // needs no early exit because the names differ and at most one can match.
    for (const CommandName& c : COMMANDS)
        if (operands[0] == c.name) opts.command = c.command;
    if (opts.command == Command::None) {
        error = "unknown command " + operands[0];
        return false;
    }
    // With the command word gone, operands[0] is the command's own first argument, which is what
    // the checks below expect.
    operands.erase(operands.begin());

    if (opts.port.empty()) {
        error = "--port PORT is required";
        return false;
    }
    // Zero is not an error yet: it also marks a device path or network name, and the next test
    // tells these from a mistyped COM name.
    opts.com = com_number(opts.port);
    if (opts.com == 0 && opts.port.find('/') == std::string::npos) {
        error = "PORT is COM1..COM4 or a device path: " + opts.port;
        return false;
    }
    // A name its transport can never open (a network name without HOST:PORT) is a mistake
    // on the command line, not a port that failed to open.
    if (std::string why; !transport_for(opts.port.c_str()).parse(opts.port.c_str(), why)) {
        // The transport's own reason follows the port as typed, so the user sees which argument is
        // meant.
        error = opts.port + ": " + why;
        return false;
    }

    // Write and verify name their file as an operand, read names it with -o. All three end up in
    // opts.file, so later code need not know where the name came from.
    const bool takes_file = opts.command == Command::Write || opts.command == Command::Verify;
    if (opts.command == Command::Read) {
        // Both conditions are needed: the first catches a missing -o, the second an -o with an
        // empty value.
        if (!have_file_option || opts.file.empty()) {
            error = "read needs -o FILE";
            return false;
        }
    } else if (have_file_option) {
        error = "-o is for read only";
        return false;
    }
    if (takes_file) {
        // Exactly one operand that is not empty passes. An empty one, as from an unset shell
        // variable in quotes, would otherwise travel on as a file name.
        if (operands.size() != 1 || operands[0].empty()) {
            error = "FILE is required";
            return false;
        }
        opts.file = operands[0];
        operands.clear();
    }
    // Write and verify have emptied the list by now, so this catches extras after identify, read
    // and clock, as in "clock now".
    if (!operands.empty()) {
        error = "unexpected argument " + operands[0];
        return false;
    }
    // For the options that take text, an empty value counts as not given, here and in the checks
    // of --backup, --report and --log below.
    if (!opts.changes.empty() && opts.command != Command::Write) {
        error = "--changes is for write only";
        return false;
    }
    // These are the runs that produce a list of differences for JSON to hold. A plain write
    // compares nothing, so write --json is refused unless --dry-run or --verify is there too.
    const bool lists_differences =
        opts.command == Command::Verify || (opts.command == Command::Write && (opts.dry_run || opts.verify_after));
    if (opts.json && !lists_differences) {
        error = "--json is for verify, and for write with --dry-run or --verify";
        return false;
    }
    // The options that belong to write alone are checked as one group with one message. A new
    // option of that kind has to be added to this expression and to the text, or it is silently
    // accepted with other commands.
    const bool write_option = opts.force || opts.dry_run || opts.verify_after || opts.strict || !opts.backup.empty();
    if (write_option && opts.command != Command::Write) {
        error = "--force, --dry-run, --backup, --verify and --strict are for write only";
        return false;
    }
    // Only write gets this far with either option set, because the group check above has turned
    // away the other commands.
    if (opts.dry_run && opts.verify_after) {
        error = "--dry-run sends nothing for --verify to check";
        return false;
    }
    if (opts.set_pc_time && opts.command != Command::Clock) {
        error = "--set-pc-time is for clock only";
        return false;
    }
    if (!opts.report.empty() && opts.command != Command::Read) {
        error = "--report is for read only";
        return false;
    }
    // The command need not be tested again: a report that is not empty has just been shown to
    // belong to read. This check must therefore stay below the one for --report.
    if (opts.report_passwords && opts.report.empty()) {
        error = "--with-passwords is for read --report only";
        return false;
    }
    if (opts.coverage && opts.command != Command::Read) {
        error = "--coverage is for read only";
        return false;
    }
    // Relies in the same way on the check above it, which has tied --coverage to read.
    if (opts.holidays && !opts.coverage) {
        error = "--holidays is for read --coverage only";
        return false;
    }
    // Identify and clock move no settings, so a transfer log would have nothing to hold.
    const bool transfers = opts.command == Command::Read || takes_file;
    if (!opts.log.empty() && !transfers) {
        error = "--log is for read, write and verify";
        return false;
    }
    return true;
}

// Returns a string literal, so the caller must not free or change it. It is printed with fputs,
// not as a format, so a percent sign would need no doubling. The option list and exit statuses are
// written out by hand and have to follow parse_unit_options and ExitStatus when those change.
const char* unit_usage() {
    return "usage: kova-unit COMMAND --port PORT [options]\n"
           "\n"
           "  identify --port PORT                 type, version and option bits\n"
           "  read     --port PORT -o FILE         Read from Unit, then save it as FILE\n"
           "  read     --port PORT -o FILE --report REPORT.html\n"
           "                                       and the configuration as an HTML page\n"
           "           [--with-passwords]          the page shows passwords, not asterisks\n"
           "  read     --port PORT -o FILE --coverage [--holidays]\n"
           "                                       and the times nobody is called, as\n"
           "                                       kova-file coverage lists them\n"
           "  write    --port PORT FILE            Write ALL Settings of FILE to the unit\n"
           "  write    --port PORT FILE --changes JOURNAL\n"
           "                                       send only the journal's entries\n"
           "           [--dry-run] [--backup BACKUP] [--verify] [--force] [--strict]\n"
           "           [--json]\n"
           "  verify   --port PORT FILE [--json]   read the unit, list where it differs\n"
           "  clock    --port PORT [--set-pc-time] show the unit's clock, or set it to this\n"
           "                                       computer's\n"
           "\n"
           "PORT is COM1..COM4 (the devices KOVA_COM1..KOVA_COM4, else /dev/ttyS0..3) or a\n"
           "device path, or a network port: rfc2217://HOST:PORT (telnet, the link sets the\n"
           "speed) or tcp://HOST:PORT (raw, speed fixed on the server); HOST may be [IPv6].\n"
           "The port is locked while it is used, as kova locks it.\n"
           "\n"
           "options (a value may also follow the option after =, as in --port=COM2):\n"
           "  --port PORT  the unit's port (above)\n"
           "  -o FILE      read: the settings file to save\n"
           "  --report REPORT.html\n"
           "               read: also the configuration as an HTML page\n"
           "  --with-passwords\n"
           "               read --report: the page shows passwords, not asterisks\n"
           "  --coverage   read: then the times nobody is called (exit 1 for a gap)\n"
           "  --holidays   read --coverage: holidays count too\n"
           "  --changes JOURNAL\n"
           "               write: send only the journal's entries (JOURNAL is kept)\n"
           "  --set-pc-time\n"
           "               clock: set the unit's clock to this computer's\n"
           "  --log LOG    write transfer.log to LOG (default: beside the FILE of read;\n"
           "               write and verify keep no log unless asked); LOG may not be\n"
           "               FILE or JOURNAL. LOG of write holds what was written: its\n"
           "               --backup read is logged to LOG.backup, its --verify read-back\n"
           "               to LOG.verify\n"
           "  --json       verify, write --dry-run and write --verify: the differences as\n"
           "               JSON (as kova-file diff --json)\n"
           "  -q, --quiet  no progress on standard error (errors are still reported)\n"
           "  -h, --help   this text\n"
           "  --version    the program's version\n"
           "\n"
           "write first identifies the unit. A FILE for another SYSTEM TYPE is refused, and\n"
           "one for another firmware generation (1.x, 2.x, 3.x), naming what the unit would\n"
           "receive differently; nothing is sent then. write options:\n"
           "  --force      write a FILE of another firmware generation all the same\n"
           "  --dry-run    read the unit and list what the write would change (as verify\n"
           "               lists it, the unit's value first, then FILE's); with --changes\n"
           "               every journal entry with the value it would send; nothing sent\n"
           "  --backup BACKUP  read the unit and save it to BACKUP (as read -o saves)\n"
           "               before the first command; `write BACKUP` undoes the write\n"
           "  --verify     after the write read the unit back and compare it as verify\n"
           "               does (with --changes: the journal's parameters only)\n"
           "  --strict     refuse a FILE with a value outside its range (as kova-file\n"
           "               check --strict lists them); nothing is sent. Without it, write\n"
           "               and --dry-run name each such value on standard error\n"
           "\n"
           "Progress and errors go to standard error: a bar when it is a terminal, else\n"
           "plain lines. Standard output holds only results:\n"
           "  identify  PORT: type \"M8420\", version \"3.10\", options 0x03FF\n"
           "  clock     PORT: MM/DD/YY HH:MM   (with --set-pc-time: PORT: clock set to ...)\n"
           "  verify    one line per differing parameter: its name (as kova-file names\n"
           "            lists them), TAB, the value in FILE, TAB, the value in the unit;\n"
           "            \"(none)\" where one side has no such line. Passwords are shown as\n"
           "            asterisks; the unit's free voice memory is not compared.\n"
           "  read --coverage  one line per time nobody is called: the alarm source,\n"
           "            TAB, days, TAB, from-to, TAB, \"nobody\" (or \"only list C\")\n"
           "write --changes leaves JOURNAL as it is.\n"
           "\n"
           "exit status:\n"
           "  0  done (verify, write --verify: the unit holds FILE; write --dry-run:\n"
           "     nothing would change)\n"
           "  1  verify or write --verify found differences; write --dry-run: something\n"
           "     would change; read --coverage: nobody is called at some time (FILE is\n"
           "     saved all the same)\n"
           "  2  bad command line, or a file that cannot be read or written (a BACKUP\n"
           "     that cannot be saved stops the write); write: FILE is for another system\n"
           "     type or firmware generation (without --force), or (--strict) holds a\n"
           "     value outside its range; nothing was sent\n"
           "  3  the port cannot be opened, or no unit answers on it, or the unit cannot\n"
           "     be identified; no setting was read or written\n"
           "  4  the unit failed mid-transfer (stopped answering, refused a setting); after\n"
           "     write the unit holds only part of FILE\n"
           "  5  interrupted by SIGINT, SIGTERM, SIGHUP or SIGQUIT: the transfer cancelled,\n"
           "     the port released, no settings file written; after write the unit holds\n"
           "     only part of FILE\n";
}

} // namespace kova::unit
