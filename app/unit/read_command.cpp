/*
 * Reads the unit into a settings file, then writes the optional HTML report and coverage list. The
 * checks on files, log and port all come before the transfer, so a mistake in the arguments does
 * not cost a full read.
 */
#include "app/unit/unit_session.h"

namespace kova::unit {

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
        // A bare name such as unit.dat has an empty parent path and gives transfer.log in the
        // current directory; out/unit.dat gives out/transfer.log.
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
    // The settings file has been saved by now, so a report that fails changes the exit status but
    // not that file.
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
        // The intended status passes through log_result, which has the last word on what is
        // returned.
        if (any_gap(all, s.opts.holidays)) return log_result(s, EXIT_DIFFERENT);
    }
    return log_result(s, EXIT_DONE);
}

} // namespace kova::unit
