// kova-file: checks a settings file, rewrites it in the program's own layout, compares two,
// and reads and sets its parameters by name, using the same reader and writer as Open File
// and Save File.
//
//   kova-file check [--strict] FILE
//                                exit 0 with a summary, 1 with the rejected line (--strict:
//                                or a value outside its range), 2 unopenable or without a
//                                system type or version
//   kova-file normalize IN OUT   exit 0 written, 1 rejected line, an image Save File refuses or
//                                a write error, 2 unopenable
//   kova-file diff [--json] A B  exit 0 equal, 1 the differing parameters, 2 one unreadable
//   kova-file names FILE         every parameter name of the file with its value
//   kova-file names --all VERSION
//                                every name a file of that version can carry
//   kova-file get FILE NAME...   the values, one a line; 2 for a name the file has not
//   kova-file set FILE -o OUT [--from VARS] [NAME=VALUE...]
//                                exit 0 written, 2 a value refused (nothing written)
//   kova-file export FILE        the file as JSON on stdout
//   kova-file import JSON -o OUT the settings file a JSON export gives; 2 a value refused
//   kova-file report FILE -o OUT [--with-passwords]
//                                exit 0 written, 1 rejected line, 2 unopenable or not written
//   kova-file coverage [--json] [--holidays] FILE
//                                exit 0 someone called all week, 1 a gap, 2 unreadable
// names, get, export and report mask passwords unless given --with-passwords.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <filesystem>
#include <vector>

#include "config/config_image.h"
#include "files/coverage.h"
#include "files/html_report.h"
#include "files/settings_diff.h"
#include "files/settings_edit.h"
#include "files/settings_file.h"
#include "files/settings_json.h"
#include "files/settings_names.h"
#include "platform/os/command_line.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_REJECTED = 1;
constexpr int EXIT_UNUSABLE = 2;

const char* const USAGE =
    "usage: kova-file check [--strict] FILE\n"
    "       kova-file normalize IN OUT\n"
    "       kova-file diff [--json] A B\n"
    "       kova-file report FILE -o REPORT.html [--with-passwords]\n"
    "       kova-file names [--with-passwords] FILE\n"
    "       kova-file names --all VERSION\n"
    "       kova-file get [--with-passwords] FILE NAME...\n"
    "       kova-file set FILE -o OUT [--from VARS] [NAME=VALUE...]\n"
    "       kova-file export [--with-passwords] FILE\n"
    "       kova-file import JSON -o OUT\n"
    "       kova-file coverage [--json] [--holidays] FILE\n"
    "\n"
    "  check FILE        read FILE as Open File does; print its type, version and\n"
    "                    option bits, or the rejected line (a file without a type\n"
    "                    or version is refused); --strict: also each value outside\n"
    "                    its range, as NAME=VALUE: the range\n"
    "  normalize IN OUT  read IN and write OUT in KOVA's own layout, as Save File does\n"
    "  diff A B          the parameters whose values differ: name, TAB, value in A,\n"
    "                    TAB, value in B (--json: as JSON)\n"
    "  report FILE       the configuration as one HTML page, with the alarm chain\n"
    "  names FILE        every parameter name the file carries, TAB, its value\n"
    "  names --all VERSION\n"
    "                    every name a file of that version can carry (every\n"
    "                    option bit set, the lines of every call type)\n"
    "  get FILE NAME...  the values of the names, one a line\n"
    "  set FILE          FILE with the values given (VARS first), saved as OUT\n"
    "  export FILE       the file as JSON on standard output\n"
    "  import JSON       the settings file a JSON export gives (JSON may be - for\n"
    "                    standard input)\n"
    "  coverage FILE     when nobody is called: one line per gap, the alarm source,\n"
    "                    TAB, days, TAB, from-to, TAB, \"nobody\" (or \"only list C\"\n"
    "                    when only lists without calls are enabled); exit 1 when\n"
    "                    an alarm source in use has a gap in the week\n"
    "\n"
    "NAME is a label as the file shows it without the legend in parentheses, with\n"
    "the item's indices where it has them: SYSTEM NAME, IO MODE[5],\n"
    "DIGITAL ALARM[2], PHONE NUMBER[3,2]. The full label is taken too, in any\n"
    "case, with any runs of blanks.\n"
    "VARS holds one NAME=VALUE a line ('#' starts a comment line). import needs an\n"
    "export made with --with-passwords when it holds user or TAP passwords.\n"
    "\n"
    "options:\n"
    "  -o OUT            the file written by set, import and report\n"
    "  --from VARS       set: the values of VARS\n"
    "  --with-passwords  names, get, export, report: passwords in the clear\n"
    "  --all             names: every name of a version, not of a file\n"
    "  --json            diff, coverage: the differences or the gaps as JSON\n"
    "  --holidays        coverage: holidays count too\n"
    "  --strict          check: list the values outside their range; exit 1 if any\n"
    "  -h, --help        this text\n"
    "  --version         the program's version\n"
    "\n"
    "set and import refuse a value outside its parameter's range or form, naming\n"
    "both: MENU TIMEOUT=-5: outside 1..255.\n"
    "\n"
    "exit status: 0 done (diff: equal), 1 a rejected line, a value outside its range\n"
    "(check --strict) or a write error (diff: the files differ; coverage: a gap), 2 a\n"
    "bad command line, a file that cannot be opened (coverage: or read; check: or has\n"
    "no system type or version), or a value set or import refused (nothing written)\n";


// Reads path into a fresh image; reports on stderr and returns the exit status on failure.
int load(const char* path) {
    kova::reset_config_image();
    kova::SettingsReadReport report;
    if (kova::read_settings_file(path, &report)) return EXIT_OK;
    // The rejected line comes from outside: the text is made printable.
    std::fprintf(stderr, "kova-file: %s: %s\n", path, kova::read_failure_text(report).c_str());
    return report.open_failed ? EXIT_UNUSABLE : EXIT_REJECTED;
}

int check(const char* path, bool strict) {
    int status = load(path);
    if (status != EXIT_OK) return status;
    const kova::SystemSettings& s = kova::config.system;
    // Open File takes a file without its identity as a fragment (an empty or binary file
    // too), but nothing can save or send it: it is not a settings file.
    const std::string why = kova::identity_problem(s.system_type, s.version_text);
    if (!why.empty()) {
        std::fprintf(stderr, "kova-file: %s: refused: the file has %s\n", path, why.c_str());
        return EXIT_UNUSABLE;
    }
    // The type and version texts come from the file as well.
    std::printf("%s: type \"%s\", version \"%s\", options 0x%04X\n", path,
                kova::printable_text(s.system_type).c_str(), kova::printable_text(s.version_text).c_str(),
                static_cast<unsigned>(static_cast<unsigned short>(s.system_options)));
    if (!strict) return EXIT_OK;
    const std::vector<std::string> outside = kova::values_out_of_range(kova::settings_lines());
    for (const std::string& o : outside) std::printf("%s\n", o.c_str());
    if (outside.empty()) return EXIT_OK;
    std::fprintf(stderr, "kova-file: %s: %zu %s outside %s range\n", path, outside.size(),
                 outside.size() == 1 ? "value" : "values", outside.size() == 1 ? "its" : "their");
    return EXIT_REJECTED;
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

// Writes the image to out as Save File does, saying why not.
int write_out(const char* out) {
    kova::file_error_shown = 0;
    std::string problem;
    if (kova::save_settings_file(out, &problem)) return EXIT_OK;
    std::fprintf(stderr, "kova-file: %s: not written: %s\n", out, problem.c_str());
    return kova::file_error_shown ? EXIT_UNUSABLE : EXIT_REJECTED;
}

// The parameters whose values differ, one line each in file order: the parameter name,
// the value in A, the value in B (TAB-separated; passwords as asterisks), or as JSON.
int diff(const char* a, const char* b, bool json) {
    if (load(a) != EXIT_OK) return EXIT_UNUSABLE;
    const std::vector<kova::SettingsLine> lines_a = kova::settings_lines();
    if (load(b) != EXIT_OK) return EXIT_UNUSABLE;
    const std::vector<kova::SettingsLine> lines_b = kova::settings_lines();
    const std::vector<kova::SettingsDifference> diffs = kova::compare_settings(lines_a, lines_b);
    if (json)
        std::fputs(kova::differences_json(diffs).c_str(), stdout);
    else
        kova::print_differences(stdout, diffs);
    return diffs.empty() ? EXIT_OK : EXIT_REJECTED;
}

std::string value_shown(const kova::SettingsLine& l, bool with_passwords) {
    return kova::printable_text(with_passwords ? l.value : l.shown);
}

int names(const char* path, bool with_passwords) {
    if (int status = load(path)) return status;
    for (const kova::SettingsLine& l : kova::settings_lines())
        std::printf("%s\t%s\n", l.param.c_str(), value_shown(l, with_passwords).c_str());
    return EXIT_OK;
}

int all_names(const char* version) {
    std::vector<std::string> names;
    std::string why;
    if (!kova::all_parameter_names(version, names, why)) {
        std::fprintf(stderr, "kova-file: %s: %s\n", kova::printable_text(version).c_str(), why.c_str());
        return EXIT_UNUSABLE;
    }
    for (const std::string& n : names) std::printf("%s\n", n.c_str());
    return EXIT_OK;
}

int get(const char* path, const std::vector<std::string>& wanted, bool with_passwords) {
    if (int status = load(path)) return status;
    const std::vector<kova::SettingsLine> lines = kova::settings_lines();
    // All names are looked up before anything is printed: a script gets all values or none.
    std::vector<const kova::SettingsLine*> found;
    for (const std::string& name : wanted) {
        const kova::SettingsLine* l = kova::find_parameter(lines, name);
        if (!l) {
            std::fprintf(stderr, "kova-file: %s: %s: %s\n", path, kova::printable_text(name).c_str(),
                         kova::missing_parameter_reason(lines, name).c_str());
            return EXIT_UNUSABLE;
        }
        found.push_back(l);
    }
    for (const kova::SettingsLine* l : found) std::printf("%s\n", value_shown(*l, with_passwords).c_str());
    return EXIT_OK;
}

// Save File's rules for OUT: never a program file, never an image Open File would refuse,
// the earlier file untouched unless the whole new one was written.
int save(const char* out) {
    if (kova::is_program_file_name(out)) {
        std::fprintf(stderr, "kova-file: %s: cannot overwrite program files\n", out);
        return EXIT_UNUSABLE;
    }
    // Save File refuses what Open File would refuse; say why rather than "cannot create".
    const std::string why = kova::identity_problem(kova::config.system.system_type, kova::config.system.version_text);
    if (!why.empty()) {
        std::fprintf(stderr, "kova-file: %s: not saved: the settings have %s\n", out, why.c_str());
        return EXIT_UNUSABLE;
    }
    return write_out(out);
}

void print_notes(const std::vector<std::string>& notes) {
    for (const std::string& n : notes) std::fprintf(stderr, "kova-file: note: %s\n", n.c_str());
}

int set(const char* path, const char* out, const char* vars, const std::vector<std::string>& args) {
    std::vector<kova::Assignment> assignments;
    std::string why;
    if (vars && !kova::read_assignments_file(vars, assignments, why)) {
        std::fprintf(stderr, "kova-file: %s\n", why.c_str());
        return EXIT_UNUSABLE;
    }
    for (const std::string& arg : args) {
        kova::Assignment a;
        if (!kova::split_assignment(arg, a, why)) {
            std::fprintf(stderr, "kova-file: %s\n", why.c_str());
            return EXIT_UNUSABLE;
        }
        assignments.push_back(std::move(a));
    }
    if (int status = load(path)) return status;
    const kova::EditResult r = kova::apply_assignments(assignments);
    if (!r.ok) {
        std::fprintf(stderr, "kova-file: %s; nothing written\n", r.error.c_str());
        return EXIT_UNUSABLE;
    }
    print_notes(r.notes);
    return save(out);
}

int export_json(const char* path, bool with_passwords) {
    if (int status = load(path)) return status;
    std::fputs(kova::export_settings_json(with_passwords).c_str(), stdout);
    return EXIT_OK;
}

int import_json(const char* path, const char* out) {
    std::string text;
    const bool from_stdin = std::strcmp(path, "-") == 0;
    std::ifstream file;
    if (!from_stdin) file.open(path, std::ios::binary);
    std::istream& in = from_stdin ? std::cin : file;
    if (!in) {
        std::fprintf(stderr, "kova-file: %s: cannot open file\n", path);
        return EXIT_UNUSABLE;
    }
    // Read one byte past the limit at most: a larger input is refused unread and unparsed.
    char chunk[1 << 16];
    while (text.size() <= kova::JSON_IMPORT_MAX_BYTES && in.read(chunk, sizeof chunk)) text.append(chunk, sizeof chunk);
    if (text.size() <= kova::JSON_IMPORT_MAX_BYTES) text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        std::fprintf(stderr, "kova-file: %s: read error; nothing written\n", path);
        return EXIT_UNUSABLE;
    }
    if (text.size() > kova::JSON_IMPORT_MAX_BYTES) {
        std::fprintf(stderr, "kova-file: %s: %s; nothing written\n", path, kova::json_size_refusal().c_str());
        return EXIT_UNUSABLE;
    }
    const kova::JsonImport r = kova::import_settings_json(text);
    if (!r.ok) {
        std::fprintf(stderr, "kova-file: %s: %s; nothing written\n", path, r.error.c_str());
        return EXIT_UNUSABLE;
    }
    print_notes(r.notes);
    return save(out);
}

// The configuration as an HTML page.
int report(const char* in, const char* out, bool with_passwords) {
    std::error_code ec;
    if (std::filesystem::equivalent(in, out, ec)) {
        std::fprintf(stderr, "kova-file: %s: the report would overwrite the settings file\n", out);
        return EXIT_UNUSABLE;
    }
    int status = load(in);
    if (status != EXIT_OK) return status;
    kova::HtmlReportOptions options;
    options.with_passwords = with_passwords;
    options.file_name = in;
    options.file_date = kova::file_date_text(in);
    std::string problem;
    if (kova::write_html_report(out, options, &problem)) return EXIT_OK;
    std::fprintf(stderr, "kova-file: %s: report not written: %s\n", out, problem.c_str());
    return EXIT_UNUSABLE;
}

// The times nobody is called, as lines or JSON; a gap is exit 1, so that a script can stop
// before the file reaches a unit.
int coverage(const char* path, bool json, bool holidays) {
    if (load(path) != EXIT_OK) return EXIT_UNUSABLE;
    const std::vector<kova::SourceCoverage> all = kova::alarm_coverage();
    if (all.empty()) std::fprintf(stderr, "kova-file: %s: no alarm source is in use\n", path);
    std::fputs((json ? kova::coverage_json(all, holidays) : kova::coverage_lines(all, holidays)).c_str(), stdout);
    return kova::any_gap(all, holidays) ? EXIT_REJECTED : EXIT_OK;
}

struct FileArguments {
    bool with_passwords = false;
    bool json = false;
    bool holidays = false;
    bool all = false;
    bool strict = false;
    std::string out, vars;
    bool out_given = false, vars_given = false;
};

// Which options a command takes, and how many operands.
bool fits(const std::string& command, const FileArguments& a, std::size_t operands) {
    const bool plain = !a.out_given && !a.vars_given;
    if (a.json && command != "diff" && command != "coverage") return false;
    if (a.holidays && command != "coverage") return false;
    if (a.all && (command != "names" || a.with_passwords)) return false;
    if (a.strict && command != "check") return false;
    if (a.with_passwords && command != "names" && command != "get" && command != "export" && command != "report")
        return false;
    if (command == "check") return plain && operands == 1;
    if (command == "normalize" || command == "diff") return plain && operands == 2;
    if (command == "names" || command == "export" || command == "coverage") return plain && operands == 1;
    if (command == "get") return plain && operands >= 2;
    if (command == "report" || command == "import") return a.out_given && !a.vars_given && operands == 1;
    if (command == "set") return a.out_given && operands >= 1;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const char* const program = "kova-file";
    FileArguments a;
    // -o and --from name one file each.
    auto once = [](std::string& dst, bool& given) {
        return [&dst, &given](const char* v, std::string& why) {
            if (given) {
                why = "given twice";
                return false;
            }
            dst = v;
            given = true;
            return true;
        };
    };
    const std::vector<kova::CommandOption> options = {
        kova::flag_option("with-passwords", 0, a.with_passwords),
        kova::flag_option("json", 0, a.json),
        kova::flag_option("holidays", 0, a.holidays),
        kova::flag_option("all", 0, a.all),
        kova::flag_option("strict", 0, a.strict),
        {.name = nullptr, .letter = 'o', .takes_value = true, .apply = once(a.out, a.out_given)},
        {.name = "from", .letter = 0, .takes_value = true, .apply = once(a.vars, a.vars_given)},
    };
    kova::ParsedCommandLine line;
    int status = 0;
    if (!kova::program_command_line(program, USAGE, argc, argv, options, line, &status)) return status;
    if (line.operands.empty()) return kova::report_command_line_error(program, "no command given", stderr);
    const std::string command = line.operands[0];
    const std::vector<std::string> rest(line.operands.begin() + 1, line.operands.end());
    static const char* const KNOWN[] = {"check", "normalize", "diff", "report", "names", "get", "set", "export", "import",
                                         "coverage"};
    bool known = false;
    for (const char* k : KNOWN) known = known || command == k;
    if (!known) return kova::report_command_line_error(program, "unknown command " + command, stderr);
    if (!fits(command, a, rest.size()))
        return kova::report_command_line_error(program, "wrong operands or options for " + command, stderr);
    const char* first = rest[0].c_str();
    const char* out = a.out.c_str();
    const std::vector<std::string> more(rest.begin() + 1, rest.end());
    if (command == "check") return check(first, a.strict);
    if (command == "normalize") return normalize(first, rest[1].c_str());
    if (command == "diff") return diff(first, rest[1].c_str(), a.json);
    if (command == "names") return a.all ? all_names(first) : names(first, a.with_passwords);
    if (command == "get") return get(first, more, a.with_passwords);
    if (command == "export") return export_json(first, a.with_passwords);
    if (command == "report") return report(first, out, a.with_passwords);
    if (command == "coverage") return coverage(first, a.json, a.holidays);
    if (command == "set") return set(first, out, a.vars_given ? a.vars.c_str() : nullptr, more);
    return import_json(first, out);
}
