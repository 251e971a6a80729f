#include "app/unit/unit_session.h"

namespace kova::unit {

namespace {

// What the write would change, nothing sent: the unit's value, then FILE's (with the
// journal's entries, every parameter they send).
int dry_run(Session& s, std::FILE* out, const std::vector<JournalEntry>* entries) {
    const std::vector<SettingsLine> file_lines = settings_lines();
    std::vector<SettingsLine> unit_lines;
    if (int r = read_unit_lines(s, unit_lines)) return r;
    const std::vector<SettingsDifference> diffs =
        entries ? journal_lines(*entries, file_lines, unit_lines, file_lines, false) : compare_settings(unit_lines, file_lines, true);
    const int r = report_differences(s, out, diffs, any_change(diffs));
    s.services.note("%s: %s; nothing sent", port_name(s.opts),
                    r == EXIT_DONE ? "the write would change nothing" : "the write would change what is listed");
    return r;
}

// The unit read and saved as read -o saves it, before the first command; then FILE again.
int back_up(Session& s) {
    s.log_to(BACKUP_LOG_SUFFIX);
    if (int r = read_unit_into(s, "backing up", "the backup read", s.opts.backup, "backup not saved", "; nothing written"))
        return r;
    s.log_to("");
    s.services.note("%s: saved the unit to %s", port_name(s.opts), s.opts.backup.c_str());
    return load_file(s, s.opts.file);
}

// A file the command creates must not be one it reads.
int check_backup_path(const Session& s) {
    if (s.opts.backup.empty()) return EXIT_DONE;
    for (const std::string* other : {&s.opts.file, &s.opts.changes}) {
        if (other->empty() || !same_file(s.opts.backup, *other)) continue;
        s.services.say("kova-unit: %s: the backup would overwrite %s; give --backup another name",
                       s.opts.backup.c_str(), other->c_str());
        return EXIT_USAGE;
    }
    ReplacementFile probe;
    if (!probe.open(s.opts.backup.c_str())) {
        s.services.say("kova-unit: %s: cannot create file (%s)", s.opts.backup.c_str(), probe.problem().c_str());
        return EXIT_USAGE;
    }
    return EXIT_DONE;
}

// Names each value of the file loaded that lies outside its range; with --strict that
// stops the write before the port is opened.
int check_ranges(const Session& s) {
    const std::vector<std::string> outside = values_out_of_range(settings_lines());
    const char* what = s.opts.strict ? "" : "warning: ";
    for (const std::string& o : outside) s.services.say("kova-unit: %s: %s%s", s.opts.file.c_str(), what, o.c_str());
    if (outside.empty() || !s.opts.strict) return EXIT_DONE;
    s.services.say("kova-unit: %s: %zu %s outside %s range; nothing sent", s.opts.file.c_str(), outside.size(),
                   outside.size() == 1 ? "value" : "values", outside.size() == 1 ? "its" : "their");
    return EXIT_USAGE;
}

} // namespace

int write(Session& s, std::FILE* out) {
    if (int r = load_file(s, s.opts.file)) return r;
    if (int r = check_ranges(s)) return r;
    std::vector<JournalEntry> entries;
    const bool changes = !s.opts.changes.empty();
    if (changes) {
        JournalReader check;
        if (!check.open(s.opts.changes.c_str())) {
            s.services.say("kova-unit: %s: cannot open journal", s.opts.changes.c_str());
            return EXIT_USAGE;
        }
        check.close();
        if (int r = check_journal(s)) return r;
        entries = journal_entries(s.opts.changes);
    }
    if (int r = check_backup_path(s)) return r;
    if (!s.opts.log.empty()) s.set_log(s.opts.log);
    if (int r = check_log_path(s)) return r;
    if (int r = check_port(s)) return r;
    UnitIdentityRead unit;
    if (int r = identify_unit(s, unit)) return r;
    if (int r = check_compatible(s, unit)) return r;
    if (!s.opts.backup.empty())
        if (int r = back_up(s)) return r;
    if (s.opts.dry_run) return log_result(s, dry_run(s, out, changes ? &entries : nullptr));
    if (changes) {
        // The journal given is replayed from a private copy: a script may send the same
        // changes to many units, and the identity read may add an entry of its own.
        std::error_code ec;
        fs::copy_file(s.opts.changes, s.journal, fs::copy_options::overwrite_existing, ec);
        if (ec || !s.has_private_dir()) {
            s.services.say("kova-unit: %s: cannot copy journal (%s)", s.opts.changes.c_str(),
                           ec ? ec.message().c_str() : "no private directory");
            return EXIT_USAGE;
        }
    }
    LinkResult written;
    s.writing = true;
    if (!changes)
        written = on_link(s, "writing", [] { return transfer_steps(TransferKind::WriteAll); }, [] { return write_all_settings(); });
    else
        written = on_link(s, "writing", [] { return transfer_steps(TransferKind::WriteChanges); }, [] { return write_changes_only(); });
    // The unit's own version may refuse an entry the file's version took.
    if (!written.ok() && !stop_signal_received() && !s.opts.changes.empty())
        if (int r = check_journal(s)) return r;
    if (!written.ok() || stop_signal_received()) return link_failure(s, "the write", written);
    s.keep_log_problem();
    s.writing = false;
    s.unit_written = true;
    s.rows_written = s.services.rows_done();
    s.services.note("%s: wrote %u rows in %s", port_name(s.opts), s.services.rows_done(),
                   duration_text(s.services.elapsed_seconds()).c_str());
    if (s.opts.verify_after) {
        s.log_to(VERIFY_LOG_SUFFIX);
        return log_result(s, compare_with_unit(s, out, changes ? &entries : nullptr));
    }
    return log_result(s, EXIT_DONE);
}

} // namespace kova::unit
