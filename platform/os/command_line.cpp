/*
 * Translates a table of options into the lists getopt_long wants, runs the scan and hands each
 * option found to its apply function, which writes straight into the caller's variable. Operands,
 * help and version go into the parsed result instead. program_command_line wraps the scan, prints
 * the help, version or error text and tells the caller whether to go on. The scan works through
 * the library's global variables, so two scans must not run at the same time.
 */
#include "platform/os/command_line.h"

#include <getopt.h>

#include <cstring>

#ifndef KOVA_VERSION
#define KOVA_VERSION "unknown"
#endif

namespace kova {

namespace {

// These codes lie above every one-byte letter, so a result of the scan cannot be mistaken for one.
// Long options are numbered by their place in the table: index 2 comes back as 0x202.
constexpr int HELP_CODE = 0x100;
constexpr int VERSION_CODE = 0x101;
constexpr int FIRST_LONG_CODE = 0x200;

} // namespace

// The option keeps a reference to dst, which must outlive it; the same holds for text_option.
CommandOption flag_option(const char* name, char letter, bool& dst) {
    return {name, letter, false, [&dst](const char*, std::string&) {
                dst = true;
                return true;
            }};
}

CommandOption text_option(const char* name, char letter, std::string& dst) {
    return {name, letter, true, [&dst](const char* value, std::string&) {
                dst = value;
                return true;
            }};
}

bool parse_command_line(int argc, const char* const* argv, std::span<const CommandOption> options,
                        ParsedCommandLine& out, std::string& error) {
    // Only the result and the error are reset. The variables behind the options keep their values,
    // and options applied before an error stay applied.
    out = ParsedCommandLine{};
    error.clear();
    // '-': operands come back in order as code 1, whatever POSIXLY_CORRECT says;
    // ':': a missing value is reported as ':' instead of being printed by the library.
    std::string shorts = "-:h";
    std::vector<option> longs;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const CommandOption& o = options[i];
        if (o.name != nullptr)
            longs.push_back({o.name, o.takes_value ? required_argument : no_argument, nullptr,
                             FIRST_LONG_CODE + static_cast<int>(i)});
        if (o.letter != 0) {
            shorts += o.letter;
            if (o.takes_value) shorts += ':';
        }
    }
    longs.push_back({"help", no_argument, nullptr, HELP_CODE});
    longs.push_back({"version", no_argument, nullptr, VERSION_CODE});
    // The library finds the end of the list by this entry of zeros.
    longs.push_back({nullptr, 0, nullptr, 0});

    // The library reorders what it is given: it works on a copy of the list.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    opterr = 0;
    optind = 0;   // a full restart of the library's scan

    auto option_at = [&](int code) -> const CommandOption* {
        if (code >= FIRST_LONG_CODE) return &options[static_cast<std::size_t>(code - FIRST_LONG_CODE)];
        for (const CommandOption& o : options)
            if (o.letter != 0 && o.letter == code) return &o;
        return nullptr;
    };
    // The argument the library just stepped over, as the user typed it.
    auto last_word = [&]() -> std::string {
        return optind > 0 && optind <= argc && args[static_cast<std::size_t>(optind - 1)]
                   ? args[static_cast<std::size_t>(optind - 1)]
                   : "";
    };

    for (;;) {
        const int c = getopt_long(argc, args.data(), shorts.c_str(), longs.data(), nullptr);
        if (c == -1) break;
        if (c == 1) {
            out.operands.emplace_back(optarg);
            continue;
        }
        // Help and version end the scan at once, so later arguments are not examined, even wrong
        // ones.
        if (c == 'h' || c == HELP_CODE) {
            out.help = true;
            return true;
        }
        if (c == VERSION_CODE) {
            out.version = true;
            return true;
        }
        if (c == '?') {
            // For an unknown letter optopt holds that letter, which matters in a cluster such as
            // -xy, where the whole word would not tell which one failed. Unknown long options
            // leave it 0, and a long option given an unwanted value leaves its own code, so both
            // are named by the word.
            error = optopt > 0 && optopt < HELP_CODE ? std::string("unknown option -") + static_cast<char>(optopt)
                                                     : "unknown option " + last_word();
            return false;
        }
        if (c == ':') {
            // Here optopt is the code of the option that lacks its value, so the message can name
            // it in the form that was typed, long or short.
            const CommandOption* o = optopt != 0 ? option_at(optopt) : nullptr;
            std::string name = o ? (optopt >= FIRST_LONG_CODE && o->name ? std::string("--") + o->name
                                                              : std::string("-") + o->letter)
                                 : last_word();
            error = name + " needs a value";
            return false;
        }
        const CommandOption* o = option_at(c);
        if (!o) {
            error = "unknown option " + last_word();
            return false;
        }
        if (!o->apply(o->takes_value ? optarg : nullptr, error)) {
            // An apply function may explain its failure itself; this general text is used only
            // when it left error empty.
            if (error.empty()) error = std::string("bad value for --") + o->name;
            return false;
        }
    }
    // Words after "--" are not returned as code 1; the scan stops there and leaves them from
    // optind on.
    for (int i = optind; i < argc; ++i) out.operands.emplace_back(args[static_cast<std::size_t>(i)]);
    return true;
}

// True means that the program should go on. On false, status is the exit code: 0 after help or
// version, the error's code otherwise.
bool program_command_line(const char* program, const char* usage, int argc, const char* const* argv,
                          std::span<const CommandOption> options, ParsedCommandLine& line, int* status) {
    std::string error;
    *status = 0;
    if (!parse_command_line(argc, argv, options, line, error)) {
        *status = report_command_line_error(program, error, stderr);
        return false;
    }
    if (line.help) std::fputs(usage, stdout);
    else if (line.version) print_program_version(program, stdout);
    return !line.help && !line.version;
}

const char* program_version() { return KOVA_VERSION; }

void print_program_version(const char* program, std::FILE* out) {
    std::fprintf(out, "%s %s\n", program, program_version());
}

// Returns the exit code along with printing, so that a caller can report and leave in one
// statement.
int report_command_line_error(const char* program, const std::string& error, std::FILE* err) {
    std::fprintf(err, "%s: %s\nTry '%s --help'.\n", program, error.c_str(), program);
    return EXIT_COMMAND_LINE;
}

} // namespace kova
