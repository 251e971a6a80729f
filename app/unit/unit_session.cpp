/*
 * Carries out the steps the commands share: checks on paths, port and compatibility, the transfers
 * themselves, run through on_link, and the comparison of a file with the unit. Checks and
 * transfers say their failure on standard error through the session's services and return it as an
 * exit status, EXIT_DONE meaning that the caller may go on. The configuration image and its
 * version are global, and loading a file, reading a unit and listing settings lines all work on
 * them. So the order of calls matters: lines of the file must be copied out before the unit is
 * read over the image, and code that borrows the version for a moment puts it back.
 */
#include "app/unit/unit_session.h"

namespace kova::unit {

namespace {

// The cause the link gave for a failure: the reason, with its subject when that names a
// parameter rather than the device (the device is the PORT already named).
std::string failure_cause(const LinkResult& why) {
    // Empty when the link gave neither; link_failure then falls back on wording of its own.
    if (why.subject.empty() && why.reason.empty()) return std::string();
    std::string text = printable_text(why.reason);
    if (!why.subject.empty() && why.subject[0] != '/') text = printable_text(why.subject) + ": " + text;
    return text;
}

// The whole part of the version: 3.0 and 3.7 are both generation 3, 2.9 is generation 2.
int generation(double version) { return static_cast<int>(std::floor(version)); }

// The settings-file lines of the image as a unit of another version would have them.
std::vector<SettingsLine> lines_at_version(const std::string& version_text) {
    // settings_lines works from the global image, so the other version is put in for the one call
    // and FILE's is put back after it. A return added in between would leave the image under the
    // unit's version.
    const SystemSettings keep = config.system;
    const double keep_version = system_version;
    copy_text(config.system.version_text, version_text.c_str(), sizeof config.system.version_text - 1);
    set_version_from_text();
    std::vector<SettingsLine> lines = settings_lines();
    config.system = keep;
    system_version = keep_version;
    return lines;
}

// The label a parameter is counted under: its name without the item's indices
// ("DIGITAL ALARM DELAY[5]" counts as DIGITAL ALARM DELAY).
std::string last_label(const std::string& name) {
    // Only one index at the very end is taken off: "X[1][2]" becomes "X[1]", and a name with text
    // after its bracket stays whole. An empty name has no bracket and returns before back() is
    // called on it.
    const std::size_t bracket = name.rfind('[');
    if (bracket == std::string::npos || name.back() != ']') return name;
    return name.substr(0, bracket);
}

// "TAP PHONE NUMBER (3), RS232 BAUD RATE" for the lines named, in file order.
std::string label_summary(const std::vector<std::string>& names, const char* leave_out) {
    // A vector searched from the start, not a map, because the order in which labels first appear
    // is kept: A[1], B, A[2] come out as "A (2), B".
    std::vector<std::pair<std::string, int>> counts;
    for (const std::string& n : names) {
        const std::string label = last_label(n);
        if (label == leave_out) continue;
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == label; });
        if (it == counts.end())
            counts.emplace_back(label, 1);
        else
            ++it->second;
    }
    std::string text;
    for (const auto& [label, count] : counts) {
        if (!text.empty()) text += ", ";
        text += printable_text(label);
        if (count > 1) text += " (" + std::to_string(count) + ")";
    }
    return text;
}

// The parameter lines a journal entry sends: those the transfer log records for its row,
// of the entry's item. A row the file does not show (the user's name) shows in the file
// row after it.
bool entry_covers(const JournalEntry& e, const SettingsLine& line) {
    // A code the table does not know covers no line, so its entry adds nothing to a comparison.
    const std::int16_t row = find_row_by_code(e.code);
    if (row == END_CMD_LIST_ROW) return false;
    LoggedRows rows = logged_rows(row);
    // Only a row logged as itself alone and without a label moves on to the next one; a group of
    // rows is taken as logged.
    if (rows.count == 1 && rows.row[0] == row && ParamTable[row].label[0] == '\0') rows.row[0] = row + 1;
    bool in_rows = false;
    for (int k = 0; k < rows.count; ++k) in_rows = in_rows || rows.row[k] == line.key[3];
    if (!in_rows) return false;
    // The first index counts only where the parameter has several items: an entry with index1 5
    // covers item 5 and not item 4, but with a count1 of 1 its index1 is ignored. A line whose
    // second index is 0 is covered whatever the entry's index2 is.
    const bool numbered = ParamTable[line.key[0]].count1 > 1;
    return (!numbered || line.key[1] == e.index1) && (line.key[2] == 0 || line.key[2] == e.index2);
}

} // namespace

// Points into the options' own string, so it is valid only as long as they are and the port in
// them is unchanged.
const char* port_name(const UnitOptions& o) { return o.port.c_str(); }

// For COM3 standing for /dev/ttyS2, a busy device reads "COM3 (/dev/ttyS2) is ...", other errors
// "COM3: cannot open the port: ... (COM3 is /dev/ttyS2)". Without com, device is not used.
std::string port_failure_text(const std::string& port, bool com, const std::string& device, int err) {
    // COMn names the device it stands for; a device path names itself.
    if (err == EBUSY)
        return (com ? port + " (" + device + ")" : port) + " is " + serial_open_reason(err);
    std::string why = serial_open_reason(err);
    if (com) why += " (" + port + " is " + device + ")";
    if (err == EACCES || err == EPERM)
        why += "; join the dialout group for access to serial ports (then log in again)";
    return port + ": cannot open the port: " + why;
}

// The cases go from the outside in: a stop signal first, then a unit that was never identified,
// then a transfer that failed on a known unit. Callers also come here with a result that is ok
// when a stop signal came in, so the signal must be tested before why is looked at.
int link_failure(const Session& s, const char* what, const LinkResult& why) {
    const char* port = port_name(s.opts);
    if (stop_signal_received()) {
        // Rows can have reached the unit only once it was identified during the write's own
        // transfer; before that, a plain "interrupted" is all that can be said.
        if (s.writing && s.services.identified())
            s.services.say("kova-unit: %s: interrupted after %u of %u rows; the unit holds part of %s",
                           port, s.services.rows_done(), s.services.rows_total(), s.opts.file.c_str());
        else
            s.services.say("kova-unit: %s: interrupted", port);
        return EXIT_INTERRUPTED;
    }
    const std::string cause = failure_cause(why);
    if (!s.services.identified()) {
        if (*unit_identity_problem())
            s.services.say("kova-unit: %s: the unit cannot be identified: %s", port,
                           printable_text(unit_identity_problem()).c_str());
        else if (cause.rfind("reply to ", 0) == 0)   // it answered, but refused its identity
            s.services.say("kova-unit: %s: the unit did not give its type and version (%s)", port, cause.c_str());
        else if (!cause.empty())
            s.services.say("kova-unit: %s: no unit answers (%s)", port, cause.c_str());
        else
            s.services.say("kova-unit: %s: the unit did not give its type and version", port);
        return EXIT_NO_UNIT;
    }
    // The message points to the log only where it is kept. The session's default log lies in the
    // private directory, which is removed when the session ends.
    const bool log_kept = s.opts.command == Command::Read || !s.opts.log.empty();
    const std::string see = log_kept ? "; see " + s.log : std::string();
    const std::string shown = cause.empty() ? std::string("no answer, or a value refused") : cause;
    if (s.services.rows_total() > 0) {
        // The counter counts attempts: the row that failed had all of its own.
        const unsigned done = s.services.rows_done();
        // If TRANSFER_ATTEMPTS were 3, a counter of 10 would give 7 rows before the failed one. A
        // counter of 3 or less gives 0; the numbers are unsigned, so a plain subtraction would
        // wrap round to a huge count.
        const unsigned before = done > TRANSFER_ATTEMPTS ? done - TRANSFER_ATTEMPTS : 0;
        s.services.say("kova-unit: %s: %s failed after %u of %u rows (%s)%s", port, what, before,
                       s.services.rows_total(), shown.c_str(), see.c_str());
    } else {
        s.services.say("kova-unit: %s: %s failed (%s)%s", port, what, shown.c_str(), see.c_str());
    }
    return EXIT_UNIT_FAILED;
}

int log_result(const Session& s, int status) {
    // Filled by keep_log_problem, which has to be called after each transfer that went through: a
    // log problem not collected there does not change the status.
    if (s.log_problems.empty()) return status;
    for (const auto& [log, why] : s.log_problems)
        s.services.say("kova-unit: %s: transfer log not written: %s", log.c_str(), why.c_str());
    // A status of 2 must not read as "nothing was sent" when the unit took the whole file.
    if (s.unit_written)
        s.services.say("kova-unit: %s: the unit was written all the same (%u rows)", port_name(s.opts),
                       s.rows_written);
    // EXIT_DIFFERENT gives way as well as EXIT_DONE; the other statuses already tell of a failure
    // and pass through.
    return status == EXIT_DONE || status == EXIT_DIFFERENT ? EXIT_USAGE : status;
}

int check_journal(const Session& s) {
    long line = 0;
    const std::string why = journal_problem(s.opts.changes.c_str(), line);
    if (why.empty()) return EXIT_DONE;
    s.services.say("kova-unit: %s line %ld: %s", s.opts.changes.c_str(), line, why.c_str());
    return EXIT_USAGE;
}

int load_file(const Session& s, const std::string& path) {
    // The image is cleared first, so that what the file leaves out does not keep a value from an
    // earlier load. When the read fails, the earlier image is therefore gone as well.
    reset_config_image();
    SettingsReadReport report;
    if (read_settings_file(path.c_str(), &report)) return EXIT_DONE;
    s.services.say("kova-unit: %s: %s", path.c_str(), read_failure_text(report).c_str());
    return EXIT_USAGE;
}

bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Finds one existing file under two names, links included. It cannot be true for a log that is
    // yet to be created, so the paths are then compared in resolved form: "logs/../a.log" and
    // "a.log" match even if a.log does not exist.
    if (fs::equivalent(a, b, ec)) return true;
    const fs::path x = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path y = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return x == y;
}

int check_log_path(const Session& s) {
    // With LOG run.log, a write with a backup and a read-back checks run.log, run.log.backup and
    // run.log.verify, the names log_to forms from the same suffixes.
    std::vector<std::string> logs = {s.log_base};
    if (s.opts.command == Command::Write) {
        if (!s.opts.backup.empty()) logs.push_back(s.log_base + BACKUP_LOG_SUFFIX);
        if (s.opts.verify_after) logs.push_back(s.log_base + VERIFY_LOG_SUFFIX);
    }
    for (const std::string& log : logs) {
        for (const std::string* other : {&s.opts.file, &s.opts.changes, &s.opts.report, &s.opts.backup}) {
            // An option that was not given is empty and has no file to lose.
            if (other->empty() || !same_file(log, *other)) continue;
            s.services.say("kova-unit: %s: the transfer log would overwrite %s; give --log another name",
                           log.c_str(), other->c_str());
            return EXIT_USAGE;
        }
    }
    return EXIT_DONE;
}

int check_port(Session& s) {
    // Cleared so that an error left from earlier work is not reported as the reason this open
    // failed.
    errno = 0;
    // A connection that hangs ends on a stop signal, as the link's own opens do.
    set_serial_open_cancel([] { return stop_signal_received() != 0; });
    std::unique_ptr<SerialPort> p = serial_driver().open(com_port, 'N', 8, 1, speed_table[SPEED_COUNT - 1]);
    set_serial_open_cancel(nullptr);
    // Taken before the close and the string work below, which may change errno.
    const int err = errno;
    if (p && p->status() == SERIAL_OK) {
        // The hold is taken while the port is still open, so that no other program can get in
        // between the check and the hold. It belongs to the session and so outlasts this port
        // object.
        s.device_hold = p->hold_device();
        p->close();
        return EXIT_DONE;
    }
    // A network port's own words (the host and the system's reason).
    const std::string why = p && p->open_failure() ? p->open_failure() : "";
    if (p) p->close();
    // Tested before any reason is given: an open ended by the signal also comes back as a failure,
    // and would otherwise be reported as a bad port.
    if (stop_signal_received()) {
        s.services.say("kova-unit: %s: interrupted", port_name(s.opts));
        return EXIT_INTERRUPTED;
    }
    if (!why.empty()) {
        s.services.say("kova-unit: %s: cannot open the port: %s", port_name(s.opts), printable_text(why).c_str());
        return EXIT_NO_UNIT;
    }
    char device[512];
    com_device_path(com_port, device, sizeof device);
    const std::string text = s.opts.com ? port_failure_text(s.opts.port, true, device, err)
                                        : port_failure_text(s.opts.port, false, s.opts.port, err);
    s.services.say("kova-unit: %s", text.c_str());
    return EXIT_NO_UNIT;
}

// Returns 1 once a reply was taken, and 0 when the row is unknown, the attempts are used up or the
// link was cancelled. It sends its query at once, so the link must already be connected.
int read_option_bits() {
    ScopedHandlerMode mode(MODE_READ_UNIT);
    const std::int16_t row = find_row_by_code("004");
    if (row == END_CMD_LIST_ROW) return 0;
    char text[PARAM_TEXT_SIZE];
    // A reply that does not arrive, a refusal and a value the row's handler turns down each use up
    // one attempt.
    for (int a = 0; a < TRANSFER_ATTEMPTS && !link_session().link_cancelled; ++a) {
        send_query(row, 1, 1);
        if (!read_reply(text).ok() || reply_is_refusal(text)) continue;
        if (call_row_handler(text, 1, 1, row, nullptr)) return 1;
    }
    return 0;
}

int read_unit_into(Session& s, const char* activity, const char* step, const std::string& path, const char* unsaved,
                   const char* unsaved_tail) {
    // Whatever was loaded before is lost, and afterwards the image holds the unit's values: a
    // caller that still needs FILE must load it again.
    reset_config_image();
    const LinkResult r = on_link(s, activity, [] { return transfer_steps(TransferKind::Read); }, [] { return read_from_unit(); });
    // Returns before path is touched, so a failed or interrupted read does not replace an existing
    // file with part of a unit.
    if (!r.ok() || stop_signal_received()) return link_failure(s, step, r);
    s.keep_log_problem();
    file_error_shown = 0;
    std::string problem;
    if (!save_settings_file(path.c_str(), &problem)) {
        s.services.say("kova-unit: %s: %s: %s%s", path.c_str(), unsaved, problem.c_str(), unsaved_tail);
        return EXIT_USAGE;
    }
    return EXIT_DONE;
}

int identify_unit(Session& s, UnitIdentityRead& unit) {
    // Connecting writes the unit's identity over these three globals. They are copied here because
    // check_compatible later compares the image, as FILE's, with what is returned in unit.
    const SystemSettings file_system = config.system;
    const double file_version = system_version;
    const double file_previous = previous_version;
    CancellableWaits waits;
    const LinkResult connected = on_link(s, "identifying", nullptr, [] {
        const LinkResult r = connect_unit();
        if (!r.ok()) {
            close_link_port();
            return r;
        }
        disconnect_unit();
        return r;
    });
    if (!connected.ok() || stop_signal_received()) return link_failure(s, "identify", connected);
    // The unit's values must be copied out before the lines below put FILE's back in the same
    // place.
    unit.type = config.system.system_type;
    unit.version_text = config.system.version_text;
    unit.version = system_version;
    config.system = file_system;
    system_version = file_version;
    previous_version = file_previous;
    return EXIT_DONE;
}

int check_compatible(const Session& s, const UnitIdentityRead& unit) {
    const char* port = port_name(s.opts);
    const std::string file = printable_text(s.opts.file);
    // Tested before the force option is looked at, so --force does not get past a different system
    // type.
    if (unit.type != config.system.system_type) {
        s.services.say("kova-unit: %s: %s is for system type \"%s\", the unit is \"%s\"; nothing sent", port,
                       file.c_str(), printable_text(config.system.system_type).c_str(),
                       printable_text(unit.type).c_str());
        return EXIT_USAGE;
    }
    // A file for 3.1 passes for a unit at 3.4; one for 2.9 does not pass for a unit at 3.0 unless
    // --force is given.
    if (s.opts.force || generation(system_version) == generation(unit.version)) return EXIT_DONE;
    const std::string file_version = printable_text(config.system.version_text);
    const std::string unit_version = printable_text(unit.version_text);
    s.services.say("kova-unit: %s: %s is for firmware %s, the unit runs %s (another generation); "
                   "nothing sent (--force writes it all the same). The unit would receive:",
                   port, file.c_str(), file_version.c_str(), unit_version.c_str());
    // The lines of one version the other lacks: those the unit's version adds and FILE gives
    // no value (empty or zero), and those of parameters the unit's version has not at all.
    const std::vector<SettingsLine> at_unit = lines_at_version(unit.version_text);
    std::vector<std::string> unit_only, file_only;
    // In each difference a is FILE's side and b the same image listed under the unit's version;
    // nothing here comes from values read from the unit.
    for (const SettingsDifference& d : compare_settings(settings_lines(), at_unit, true)) {
        if (d.a == NO_LINE && (d.b.empty() || d.b == "0")) unit_only.push_back(d.name);
        const std::string label = last_label(d.name);
        // A missing line counts only if the unit's version has no line at all under that label. If
        // FILE lists items 1 to 8 of a parameter and the unit's version items 1 to 4, items 5 to 8
        // are not reported as a parameter it lacks.
        if (d.b == NO_LINE && std::none_of(at_unit.begin(), at_unit.end(), [&](const SettingsLine& l) {
                return last_label(l.name) == label;
            }))
            file_only.push_back(d.name);
    }
    // A configuration from before 3.0 has no speed of its own: the write moves the unit's.
    const bool speed_rule = system_version < 3.0 && unit.version >= 3.0;
    // With the speed rule the baud rate is kept out of this list, as the line after it says what
    // is sent in its place.
    const std::string sent_empty = label_summary(unit_only, speed_rule ? "RS232 BAUD RATE" : "");
    if (!sent_empty.empty())
        s.services.say("kova-unit:   empty or zero, as %s does not carry them: %s", file_version.c_str(),
                       sent_empty.c_str());
    if (speed_rule) s.services.say("kova-unit:   RS232 BAUD RATE 19200, in place of its own speed");
    std::string left_out = label_summary(file_only, "");
    // Parameters of a later firmware, which FILE has and the unit's version takes none of.
    const double file_version_number = system_version;
    for (std::int16_t row = 0; row < PARAM_ROW_COUNT; ++row) {
        // The version is changed for this one question and put back at once: the second
        // reply_taken_as_value below must answer for FILE's version. A row is listed when FILE's
        // version takes it and the unit's does not.
        system_version = unit.version;
        const bool unit_takes = reply_taken_as_value(row);
        system_version = file_version_number;
        if (unit_takes || !reply_taken_as_value(row)) continue;
        const std::string label = short_label(ParamTable[logged_rows(row).row[0]].label);
        // A label already in the text, from the comparison above or from an earlier row, is not
        // added again.
        if (left_out.find(label) != std::string::npos) continue;
        left_out += (left_out.empty() ? "" : ", ") + label;
    }
    if (!left_out.empty())
        s.services.say("kova-unit:   nothing of what %s does not hold: %s", unit_version.c_str(), left_out.c_str());
    // Reached only when the generations differ without --force, so it refuses even if none of the
    // lists had anything to show.
    return EXIT_USAGE;
}

std::vector<SettingsDifference> journal_lines(const std::vector<JournalEntry>& entries,
                                              const std::vector<SettingsLine>& sent,
                                              const std::vector<SettingsLine>& a,
                                              const std::vector<SettingsLine>& b, bool only_differing) {
    // Key and name must both match; a line the other side does not have yields NO_LINE, which then
    // counts as a difference from any real value.
    auto value_in = [](const std::vector<SettingsLine>& lines, const SettingsLine& l) {
        for (const SettingsLine& x : lines)
            if (x.key == l.key && x.name == l.name) return x.shown;
        return std::string(NO_LINE);
    };
    std::vector<SettingsDifference> out;
    // Keys already handled. Two entries that change the same parameter give one line, at the place
    // of the first.
    std::vector<std::array<int, 5>> listed;
    for (const JournalEntry& e : entries) {
        for (const SettingsLine& l : sent) {
            if (!entry_covers(e, l) || std::find(listed.begin(), listed.end(), l.key) != listed.end()) continue;
            listed.push_back(l.key);
            SettingsDifference d{l.name, value_in(a, l), value_in(b, l)};
            if (!only_differing || d.a != d.b) out.push_back(std::move(d));
        }
    }
    return out;
}

std::vector<JournalEntry> journal_entries(const std::string& path) {
    std::vector<JournalEntry> entries;
    JournalReader journal;
    // A journal that cannot be opened gives an empty list without a message, the same as one
    // without entries; check_journal is the step that reports a problem.
    if (!journal.open(path.c_str())) return entries;
    JournalEntry e{};
    while (journal.next(e)) entries.push_back(e);
    return entries;
}

int read_unit_lines(Session& s, std::vector<SettingsLine>& lines) {
    const LinkResult r = on_link(s, "reading", [] { return transfer_steps(TransferKind::Read); }, [] { return read_from_unit(); });
    // lines is filled only after a read that went through. The image then holds the unit's values,
    // so a caller must have taken FILE's lines before this call.
    if (!r.ok() || stop_signal_received()) return link_failure(s, "the read", r);
    s.keep_log_problem();
    lines = settings_lines();
    return EXIT_DONE;
}

// The caller decides differ, because diffs may also list parameters whose values agree, as
// journal_lines gives them without only_differing; a list that is not empty does not by itself
// mean a difference.
int report_differences(const Session& s, std::FILE* out, const std::vector<SettingsDifference>& diffs, bool differ) {
    if (s.opts.json)
        std::fputs(differences_json(diffs).c_str(), out);
    else
        print_differences(out, diffs);
    // Puts the differences out before the closing note goes to standard error; otherwise the two
    // could appear in the wrong order on a terminal or in a shared log.
    std::fflush(out);
    return differ ? EXIT_DIFFERENT : EXIT_DONE;
}

// For lists that also hold agreeing lines; false for an empty list.
bool any_change(const std::vector<SettingsDifference>& diffs) {
    return std::any_of(diffs.begin(), diffs.end(), [](const SettingsDifference& d) { return d.a != d.b; });
}

int compare_with_unit(Session& s, std::FILE* out, const std::vector<JournalEntry>* entries) {
    if (int r = load_file(s, s.opts.file)) return r;
    // A copy made before the unit is read over the same image; taken after it, the unit would be
    // compared with itself.
    const std::vector<SettingsLine> expected = settings_lines();
    std::vector<SettingsLine> unit_lines;
    if (int r = read_unit_lines(s, unit_lines)) return r;
    // A null entries compares everything, while a journal without entries compares nothing and
    // ends as EXIT_DONE. FILE's lines serve both as the lines sent and as the first value.
    const std::vector<SettingsDifference> diffs =
        entries ? journal_lines(*entries, expected, expected, unit_lines, true) : compare_settings(expected, unit_lines, true);
    const int r = report_differences(s, out, diffs, !diffs.empty());
    if (r == EXIT_DONE)
        s.services.note("%s: the unit holds %s", port_name(s.opts), s.opts.file.c_str());
    else
        s.services.note("%s: %zu %s from %s", port_name(s.opts), diffs.size(),
                        diffs.size() == 1 ? "parameter differs" : "parameters differ", s.opts.file.c_str());
    return r;
}

} // namespace kova::unit
