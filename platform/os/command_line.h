#pragma once
// The command line of every KOVA program: long options (--name value, --name=value), short
// letters, operands in any order, "--" ending the options. --help (-h) and --version are
// known to every program. A program lists its options as a table of CommandOption.
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kova {

// What an option does with its value (nullptr for a flag). Returns false with a one-line
// reason in error when the value is refused.
using OptionAction = std::function<bool(const char* value, std::string& error)>;

struct CommandOption {
    const char* name;       // long name without the dashes; nullptr for a letter only
    char letter;            // short option letter, 0 for none
    bool takes_value;
    OptionAction apply;
};

// Table helpers for the common cases.
CommandOption flag_option(const char* name, char letter, bool& dst);
CommandOption text_option(const char* name, char letter, std::string& dst);

struct ParsedCommandLine {
    std::vector<std::string> operands;   // in the order given
    bool help = false;
    bool version = false;
};

// Parses argv against options. False with a one-line reason in error on an unknown option,
// a missing value, or a value the option's action refuses. --help and --version stop the
// parse: the rest of the line is not looked at.
bool parse_command_line(int argc, const char* const* argv, std::span<const CommandOption> options,
                        ParsedCommandLine& out, std::string& error);

// Exit status of a bad command line.
constexpr int EXIT_COMMAND_LINE = 2;

// "PROGRAM VERSION" and a line break on out.
void print_program_version(const char* program, std::FILE* out);
// "PROGRAM: ERROR" and a pointer to --help on err; returns EXIT_COMMAND_LINE.
int report_command_line_error(const char* program, const std::string& error, std::FILE* err);

// For a program whose options end in a ParsedCommandLine: parses, answers --help with
// usage and --version on standard output, a bad line on standard error. True when the
// program goes on with `line`; false with the exit status in *status.
bool program_command_line(const char* program, const char* usage, int argc, const char* const* argv,
                          std::span<const CommandOption> options, ParsedCommandLine& line, int* status);

// The version of the KOVA programs ("3.10").
const char* program_version();

} // namespace kova
