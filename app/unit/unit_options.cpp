#include "app/unit/unit_options.h"

#include <cstring>
#include <vector>

namespace kova::unit {

namespace {

struct CommandName {
    const char* name;
    Command command;
};
constexpr CommandName COMMANDS[] = {
    {"identify", Command::Identify}, {"read", Command::Read},   {"write", Command::Write},
    {"verify", Command::Verify},     {"clock", Command::Clock},
};

} // namespace

int com_number(const std::string& port) {
    if (port.size() != 4) return 0;
    const char c = port[0], o = port[1], m = port[2], n = port[3];
    if ((c != 'C' && c != 'c') || (o != 'O' && o != 'o') || (m != 'M' && m != 'm')) return 0;
    return n >= '1' && n <= '4' ? n - '0' : 0;
}

bool parse_unit_options(int argc, const char* const* argv, UnitOptions& opts, std::string& error) {
    opts = UnitOptions{};
    std::vector<std::string> operands;
    bool have_file_option = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // "--name value" and "--name=value" for the options that take a value.
        auto value_of = [&](const char* name, std::string& dst) -> int {
            const std::size_t n = std::strlen(name);
            if (std::strcmp(a, name) == 0) {
                if (i + 1 >= argc) {
                    error = std::string(name) + " needs a value";
                    return -1;
                }
                dst = argv[++i];
                return 1;
            }
            if (std::strncmp(a, name, n) == 0 && a[n] == '=') {
                dst = a + n + 1;
                return 1;
            }
            return 0;
        };
        int r;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            opts.command = Command::Help;
            return true;
        }
        if (std::strcmp(a, "--quiet") == 0 || std::strcmp(a, "-q") == 0) {
            opts.quiet = true;
        } else if (std::strcmp(a, "--set-pc-time") == 0) {
            opts.set_pc_time = true;
        } else if ((r = value_of("--port", opts.port)) != 0) {
            if (r < 0) return false;
        } else if ((r = value_of("--changes", opts.changes)) != 0) {
            if (r < 0) return false;
        } else if ((r = value_of("--log", opts.log)) != 0) {
            if (r < 0) return false;
        } else if ((r = value_of("-o", opts.file)) != 0) {
            if (r < 0) return false;
            have_file_option = true;
        } else if (std::strcmp(a, "--") == 0) {
            for (++i; i < argc; ++i) operands.emplace_back(argv[i]);
        } else if (a[0] == '-' && a[1] != '\0') {
            error = std::string("unknown option ") + a;
            return false;
        } else {
            operands.emplace_back(a);
        }
    }
    if (operands.empty()) {
        error = "no command given";
        return false;
    }
    for (const CommandName& c : COMMANDS)
        if (operands[0] == c.name) opts.command = c.command;
    if (opts.command == Command::None) {
        error = "unknown command " + operands[0];
        return false;
    }
    operands.erase(operands.begin());

    if (opts.port.empty()) {
        error = "--port PORT is required";
        return false;
    }
    opts.com = com_number(opts.port);
    if (opts.com == 0 && opts.port.find('/') == std::string::npos) {
        error = "PORT is COM1..COM4 or a device path: " + opts.port;
        return false;
    }

    const bool takes_file = opts.command == Command::Write || opts.command == Command::Verify;
    if (opts.command == Command::Read) {
        if (!have_file_option || opts.file.empty()) {
            error = "read needs -o FILE";
            return false;
        }
    } else if (have_file_option) {
        error = "-o is for read only";
        return false;
    }
    if (takes_file) {
        if (operands.size() != 1 || operands[0].empty()) {
            error = "FILE is required";
            return false;
        }
        opts.file = operands[0];
        operands.clear();
    }
    if (!operands.empty()) {
        error = "unexpected argument " + operands[0];
        return false;
    }
    if (!opts.changes.empty() && opts.command != Command::Write) {
        error = "--changes is for write only";
        return false;
    }
    if (opts.set_pc_time && opts.command != Command::Clock) {
        error = "--set-pc-time is for clock only";
        return false;
    }
    const bool transfers = opts.command == Command::Read || takes_file;
    if (!opts.log.empty() && !transfers) {
        error = "--log is for read, write and verify";
        return false;
    }
    return true;
}

const char* unit_usage() {
    return "usage: kova-unit COMMAND --port PORT [options]\n"
           "\n"
           "  identify --port PORT                 type, version and option bits\n"
           "  read     --port PORT -o FILE         Read from Unit, then save it as FILE\n"
           "  write    --port PORT FILE            Write ALL Settings of FILE to the unit\n"
           "  write    --port PORT FILE --changes JOURNAL\n"
           "                                       send only the journal's entries\n"
           "  verify   --port PORT FILE            read the unit, list where it differs\n"
           "  clock    --port PORT [--set-pc-time] show the unit's clock, or set it to this\n"
           "                                       computer's\n"
           "\n"
           "PORT is COM1..COM4 (the devices KOVA_COM1..KOVA_COM4, else /dev/ttyS0..3) or a\n"
           "device path, or a network port: rfc2217://HOST:PORT (telnet, the link sets the\n"
           "speed) or tcp://HOST:PORT (raw, speed fixed on the server); HOST may be [IPv6].\n"
           "The port is locked while it is used, as kova locks it.\n"
           "\n"
           "options:\n"
           "  --log LOG    write transfer.log to LOG (default: beside the FILE of read;\n"
           "               write and verify keep no log unless asked); LOG may not be\n"
           "               FILE or JOURNAL\n"
           "  --quiet      no progress on standard error (errors are still reported)\n"
           "  --help       this text\n"
           "\n"
           "Progress and errors go to standard error: a bar when it is a terminal, else\n"
           "plain lines. Standard output holds only results:\n"
           "  identify  PORT: type \"M8420\", version \"3.10\", options 0x03FF\n"
           "  clock     PORT: MM/DD/YY HH:MM   (with --set-pc-time: PORT: clock set to ...)\n"
           "  verify    one line per differing parameter: its name as the settings file\n"
           "            shows it, TAB, the value in FILE, TAB, the value in the unit;\n"
           "            \"(none)\" where one side has no such line. Passwords are shown as\n"
           "            asterisks; the unit's free voice memory is not compared.\n"
           "write --changes leaves JOURNAL as it is.\n"
           "\n"
           "exit status:\n"
           "  0  done (verify: the unit holds FILE)\n"
           "  1  verify found differences\n"
           "  2  bad command line, or a file that cannot be read or written\n"
           "  3  the port cannot be opened, or no unit answers on it, or the unit cannot\n"
           "     be identified; no setting was read or written\n"
           "  4  the unit failed mid-transfer (stopped answering, refused a setting); after\n"
           "     write the unit holds only part of FILE\n"
           "  5  interrupted by SIGINT, SIGTERM, SIGHUP or SIGQUIT: the transfer cancelled,\n"
           "     the port released, no settings file written; after write the unit holds\n"
           "     only part of FILE\n";
}

} // namespace kova::unit
