// kova-file: checks a settings file, or rewrites it in the program's own layout, using the
// same reader and writer as Open File and Save File.
//
//   kova-file check FILE         exit 0 with a summary, 1 with the rejected line, 2 unopenable
//   kova-file normalize IN OUT   exit 0 written, 1 rejected line or write error, 2 unopenable
//   kova-file diff A B           exit 0 equal, 1 the differing parameters, 2 one unreadable
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "files/settings_diff.h"
#include "files/settings_file.h"
#include "platform/command_line.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_REJECTED = 1;
constexpr int EXIT_UNUSABLE = 2;

const char* const USAGE =
    "usage: kova-file check FILE\n"
    "       kova-file normalize IN OUT\n"
    "       kova-file diff A B\n"
    "\n"
    "  check FILE        read FILE as Open File does; print its type, version and\n"
    "                    option bits, or the rejected line\n"
    "  normalize IN OUT  read IN and write OUT in KOVA's own layout, as Save File does\n"
    "  diff A B          the parameters whose values differ: name, TAB, value in A,\n"
    "                    TAB, value in B\n"
    "\n"
    "options:\n"
    "  --help     this text\n"
    "  --version  the program's version\n"
    "\n"
    "exit status: 0 done (diff: equal), 1 a rejected line or a write error (diff: the\n"
    "files differ), 2 a bad command line or a file that cannot be opened\n";

// Reads path into a fresh image; reports on stderr and returns the exit status on failure.
int load(const char* path) {
    kova::reset_config_image();
    kova::SettingsReadReport report;
    if (kova::read_settings_file(path, &report)) return EXIT_OK;
    // The rejected line comes from outside: the text is made printable.
    std::fprintf(stderr, "kova-file: %s: %s\n", path, kova::read_failure_text(report).c_str());
    return report.open_failed ? EXIT_UNUSABLE : EXIT_REJECTED;
}

int check(const char* path) {
    int status = load(path);
    if (status != EXIT_OK) return status;
    const kova::SystemSettings& s = kova::config.system;
    // The type and version texts come from the file as well.
    std::printf("%s: type \"%s\", version \"%s\", options 0x%04X\n", path,
                kova::printable_text(s.system_type).c_str(), kova::printable_text(s.version_text).c_str(),
                static_cast<unsigned>(static_cast<unsigned short>(s.system_options)));
    return EXIT_OK;
}

int normalize(const char* in, const char* out) {
    int status = load(in);
    if (status != EXIT_OK) return status;
    kova::file_error_shown = 0;
    if (kova::write_settings_file(out)) return EXIT_OK;
    if (kova::file_error_shown) {
        std::fprintf(stderr, "kova-file: %s: cannot create file\n", out);
        return EXIT_UNUSABLE;
    }
    std::fprintf(stderr, "kova-file: %s: error writing file\n", out);
    return EXIT_REJECTED;
}

// The parameters whose values differ, one line each in file order: the name as the file
// shows it, the value in A, the value in B (TAB-separated; passwords as asterisks).
int diff(const char* a, const char* b) {
    if (load(a) != EXIT_OK) return EXIT_UNUSABLE;
    const std::vector<kova::SettingsLine> lines_a = kova::settings_lines();
    if (load(b) != EXIT_OK) return EXIT_UNUSABLE;
    const std::vector<kova::SettingsLine> lines_b = kova::settings_lines();
    const std::vector<kova::SettingsDifference> diffs = kova::compare_settings(lines_a, lines_b);
    kova::print_differences(stdout, diffs);
    return diffs.empty() ? EXIT_OK : EXIT_REJECTED;
}

// The commands: name, number of operands, what runs them.
struct FileCommand {
    const char* name;
    std::size_t operands;
    int (*run)(const std::vector<std::string>& args);
};
const FileCommand COMMANDS[] = {
    {"check", 1, [](const std::vector<std::string>& a) { return check(a[0].c_str()); }},
    {"normalize", 2, [](const std::vector<std::string>& a) { return normalize(a[0].c_str(), a[1].c_str()); }},
    {"diff", 2, [](const std::vector<std::string>& a) { return diff(a[0].c_str(), a[1].c_str()); }},
};

} // namespace

int main(int argc, char** argv) {
    const char* const program = "kova-file";
    const std::vector<kova::CommandOption> options = {};
    kova::ParsedCommandLine line;
    int status = 0;
    if (!kova::program_command_line(program, USAGE, argc, argv, options, line, &status)) return status;
    if (line.operands.empty()) return kova::report_command_line_error(program, "no command given", stderr);
    const std::string command = line.operands[0];
    line.operands.erase(line.operands.begin());
    for (const FileCommand& c : COMMANDS) {
        if (command != c.name) continue;
        if (line.operands.size() != c.operands)
            return kova::report_command_line_error(
                program, command + " needs " + std::to_string(c.operands) + (c.operands == 1 ? " file" : " files"),
                stderr);
        return c.run(line.operands);
    }
    return kova::report_command_line_error(program, "unknown command " + command, stderr);
}
