// kova-file: checks a settings file, or rewrites it in the program's own layout, using the
// same reader and writer as Open File and Save File.
//
//   kova-file check FILE         exit 0 with a summary, 1 with the rejected line, 2 unopenable
//   kova-file normalize IN OUT   exit 0 written, 1 rejected line, an image Save File refuses or
//                                a write error, 2 unopenable
//   kova-file diff A B           exit 0 equal, 1 the differing parameters, 2 one unreadable
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "files/settings_diff.h"
#include "files/settings_file.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_REJECTED = 1;
constexpr int EXIT_UNUSABLE = 2;

int usage() {
    std::fprintf(stderr,
                 "usage: kova-file check FILE\n"
                 "       kova-file normalize IN OUT\n"
                 "       kova-file diff A B\n");
    return EXIT_UNUSABLE;
}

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

// Written as Save File writes: an image Open File would refuse is not written at all.
int normalize(const char* in, const char* out) {
    int status = load(in);
    if (status != EXIT_OK) return status;
    kova::file_error_shown = 0;
    std::string problem;
    if (kova::save_settings_file(out, &problem)) return EXIT_OK;
    std::fprintf(stderr, "kova-file: %s: not written: %s\n", out, problem.c_str());
    const kova::SystemSettings& s = kova::config.system;
    if (!kova::identity_problem(s.system_type, s.version_text).empty()) return EXIT_REJECTED;
    // Nothing could be created at that name: a bad output argument, not a bad input file.
    return kova::file_error_shown ? EXIT_UNUSABLE : EXIT_REJECTED;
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

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "check") == 0) return check(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "normalize") == 0) return normalize(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "diff") == 0) return diff(argv[2], argv[3]);
    return usage();
}
