#include "link/transfers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "config/param_table.h"
#include "files/journal.h"
#include "link/transfer_log.h"
#include "link/unit_link.h"
#include "services/ui_services.h"

namespace kova {

namespace {

LinkResult reply_failure(LinkOutcome outcome, const char* code, const char* reason) {
    char subject[32];
    std::snprintf(subject, sizeof subject, "reply to %s", code);
    return failed_with(outcome, subject, reason);
}

// A unit before 3.0 holds no names under codes 320 and 321: a read logs the names in memory
// and asks the unit nothing.
bool read_skips_row(std::int16_t row) {
    const char* code = ParamTable[row].code;
    return system_version < 3.0 && (std::strcmp(code, "320") == 0 || std::strcmp(code, "321") == 0);
}

} // namespace

bool reply_taken_as_value(std::int16_t row) {
    if (row < 0 || row >= PARAM_ROW_COUNT) return true;
    if (system_version >= 3.0) return true;
    // The rows of firmware 3.0 on: below it their handlers take nothing from the reply, and
    // an older unit refuses the query of a parameter it does not hold.
    static const char* const from_three[] = {"110", "219", "320", "321"};
    for (const char* code : from_three)
        if (std::strcmp(ParamTable[row].code, code) == 0) return false;
    return true;
}

namespace {

// The row of a journal entry, END_CMD_LIST_ROW for a code this version does not know (the
// journal's check refuses such an entry before the replay).
std::int16_t journal_row(const JournalEntry& e) { return find_row_by_code(e.code); }

// What ended a walk early, so that the transfer knows which dialog was already shown.
enum class Stop { None, Cancelled, Failed };

// What a transfer ends with after its walk refused to run: the cause noted, if any.
LinkResult walk_refused() { return noted_failure(LinkOutcome::BadAnswer); }

struct Transfer {
    std::int16_t mode;
    unsigned busy_counter = 0;
    Stop stop = Stop::None;
    LinkResult result;   // why the transfer stopped (ok while it runs)

    // Esc and a stop request end even a silent wait while the transfer runs. The log
    // stays open for the whole transfer and is closed however it ends.
    explicit Transfer(std::int16_t m) : mode(m) { link_session().link_waits_cancellable = 1; }
    ~Transfer() {
        link_session().link_waits_cancellable = 0;
        release_link_device();
        close_transfer_log();
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void advance_busy() { ui().busy_advance(++busy_counter); }

    // Common opening: the connection and the busy indicator.
    int open() {
        result = connect_unit();
        if (!result.ok()) {
            // A unit that answered but could not be identified: the log says why.
            if (!result.cancelled() && *unit_identity_problem()) {
                close_link_port();
                log_identity_failure(unit_identity_problem());
            }
            set_status_text(result_word(result, "DONE", "ABORTED"));
            ui().redraw_status_field(2);
            if (result.cancelled())
                ui().link_aborted_dialog();
            else
                ui().general_error_dialog(HandlerMode);
            close_link_port();
            return 0;
        }
        ui().busy_open();
        lines_at_open = link_lines_written();
        return 1;
    }

    // Every end of a transfer comes here before its dialog: the log goes to the disk first.
    void close_connection() {
        flush_transfer_log();
        disconnect_unit();
        ui().busy_close();
    }

    // 1 when Esc was pressed (other keys are read and dropped) or the program is to stop.
    static int esc_pressed() { return link_cancel_requested(); }

    LinkResult attempt(char* text, std::int16_t i, std::int16_t j, std::int16_t row) {
        if (error_cause_known()) clear_error_cause();   // the cause shown is that of the last attempt
        if (mode == MODE_READ_UNIT) {
            const char* code = ParamTable[row].code;
            if (read_skips_row(row)) {
                text[0] = '\0';
                return {};
            }
            send_query(row, i, j);
            advance_busy();
            if (LinkResult r = read_reply(text); !r.ok()) return r;
            if (second_answer()) return reply_failure(LinkOutcome::BadAnswer, code, "two answers to one question");
            // A NAK is the unit saying no, never a value: it fails the attempt wherever the
            // handler would take it as one.
            if (reply_is_refusal(text) && reply_taken_as_value(row))
                return reply_failure(LinkOutcome::Refused, code, "refused by the unit");
            // The type and version cannot change within a connection: another answer to
            // their query is the answer to another question.
            if ((row == SYSTEM_TYPE_ROW || row == SYSTEM_VERSION_ROW) && !identity_reply_matches(row, text))
                return reply_failure(LinkOutcome::OutOfStep, code, "not the identity the unit gave");
            char reply[REPLY_SIZE];   // the handler may take the text apart
            copy_text(reply, text, REPLY_MAX);
            if (call_row_handler(text, i, j, row, nullptr) != 0) return {};
            return reply_failure(LinkOutcome::BadAnswer, code, reply);
        }
        advance_busy();
        text[0] = '\0';
        LinkSession& link = link_session();
        link.command_result = {};
        if (call_row_handler(text, i, j, row, nullptr) == 0)
            return noted_failure(link.command_result.ok() ? LinkOutcome::BadAnswer : link.command_result.outcome);
        if (second_answer())
            return failed_with(LinkOutcome::BadAnswer, ParamTable[row].code, "two answers to one command");
        return {};
    }

    // While a question that went unanswered may still be answered: a line right behind the
    // answer just read means one of the two is the late one, and the attempt fails.
    static bool second_answer() {
        if (!late_answer_watch() || !settle_line()) return false;
        end_late_answer_watch();   // the late answer has come
        return true;
    }

    // 1 done, 0 failed three times; a cancel during an attempt ends the attempts at once
    // (link_cancelled tells it from a failure). An exchange that needed a retry may have
    // left an answer under way, and one that failed may have had another question's
    // answer: the line is let settle and checked to be in step before anything further.
    LinkResult retried(char* text, std::int16_t i, std::int16_t j, std::int16_t row) {
        LinkResult r = link_outcome(LinkOutcome::Cancelled);
        for (int a = 0; a < TRANSFER_ATTEMPTS && !link_session().link_cancelled; ++a) {
            r = attempt(text, i, j, row);
            if (!r.ok()) continue;
            if (a > 0) {
                r = link_in_step();
                if (!r.ok()) return r;
            }
            last = {row, i, j};
            return r;
        }
        if (link_session().link_cancelled) r.outcome = LinkOutcome::Cancelled;
        return r;
    }

    // The row of the failure, for the log; with the reason the link gave.
    static std::string failure_reason() {
        // Whole, the device or host included: the dialog's line may have had to shorten it.
        std::string why = error_cause.reason;
        if (error_cause.subject[0] != '\0') why = std::string(error_cause.subject) + ": " + why;
        return why;
    }
    void log_failure(std::int16_t row, std::int16_t i, std::int16_t j) {
        log_failure_line(row, i, j, failure_reason().c_str());
    }

    // After the last row: the unit still answers in step, so that no answer was taken for
    // another question's (nothing to check when nothing was sent). 0: failed
    // (connection closed, dialog shown, log says where).
    int finish() {
        if (last.row >= 0 && link_lines_written() != lines_at_open) {
            const LinkResult r = link_in_step();
            if (!r.ok()) return failed_at(last.row, last.i, last.j, r);
        }
        close_connection();
        return 1;
    }

    // A row that failed (or a cancel during it): the connection closed, the log and the
    // dialog say which. Returns 0.
    int failed_at(std::int16_t row, std::int16_t i, std::int16_t j, const LinkResult& why) {
        if (link_session().link_cancelled) {
            cancel();
            return 0;
        }
        result = why;
        log_failure(row, i, j);
        close_connection();
        ui().general_error_dialog(HandlerMode);
        stop = Stop::Failed;
        return 0;
    }

    struct Where {
        std::int16_t row = -1, i = 0, j = 0;
    };
    Where last;   // the last row transferred (none yet: row -1)
    std::uint64_t lines_at_open = 0;   // lines written once the unit was identified

    void cancel() {
        result = link_outcome(LinkOutcome::Cancelled);
        close_connection();
        log_cancel_line();
        ui().transfer_cancelled_dialog();
        stop = Stop::Cancelled;
    }

    // One step of the table walk: Esc test, up to three attempts, log entry.
    int step(const WalkCall& c) {
        if (c.group_start) {
            set_status_text(mode == MODE_READ_UNIT ? "READING UNIT" : "WRITING UNIT");
            ui().redraw_status_field(2);
        }
        if (esc_pressed()) {
            cancel();
            return 0;
        }
        if (LinkResult r = retried(c.text, c.index1, c.index2, c.row); !r.ok())
            return failed_at(c.row, c.index1, c.index2, r);
        log_entry(c.row, c.index1, c.index2, c.first_of_block);
        return 1;
    }

    int walk() {
        return walk_table(WalkFilter::Code, nullptr, nullptr,
                          [this](const WalkCall& c) { return step(c); });
    }
};

} // namespace

unsigned transfer_steps(TransferKind kind) {
    if (kind == TransferKind::WriteChanges) {
        JournalReader journal;
        if (!journal.open()) return 0;
        unsigned n = 0;
        JournalEntry e{};
        while (journal.next(e))
            if (journal_row(e) != END_CMD_LIST_ROW) ++n;
        return n;
    }
    unsigned n = 0;
    walk_table(WalkFilter::Code, nullptr, nullptr, [&](const WalkCall& c) {
        if (kind != TransferKind::Read || !read_skips_row(c.row)) ++n;
        return 1;
    });
    return n;
}

LinkResult read_from_unit() {
    ScopedHandlerMode m(MODE_READ_UNIT);
    Transfer t{MODE_READ_UNIT};
    if (!t.open()) return t.result;
    write_log_header();
    if (t.walk() != 1) {
        if (t.stop == Stop::None) {   // the walk itself refused: treat as a failure
            t.result = walk_refused();
            t.close_connection();
            ui().general_error_dialog(HandlerMode);
        }
        return t.result;
    }
    if (!t.finish()) return t.result;
    no_data_loaded = 0;
    changes_pending = 0;
    delete_journal();
    return {};
}

LinkResult write_all_settings() {
    ScopedHandlerMode m(MODE_WRITE_UNIT);
    ScopedLinkChannel channel;
    Transfer t{MODE_WRITE_UNIT};
    if (!t.open()) return t.result;
    write_log_header();
    if (t.walk() != 1) {
        if (t.stop == Stop::None) {
            t.result = walk_refused();
            t.close_connection();
            ui().general_error_dialog(HandlerMode);
        }
        return t.result;
    }
    t.finish();
    return t.result;
}

LinkResult write_changes_only() {
    ScopedHandlerMode m(MODE_WRITE_UNIT);
    ScopedLinkChannel channel;
    Transfer t{MODE_WRITE_UNIT};
    if (!t.open()) return t.result;
    JournalReader journal;
    if (!journal.open()) {
        ui().file_notice_dialog();
        t.close_connection();
        return link_outcome(LinkOutcome::BadJournal);
    }
    // An entry no unit of this version takes fails the write before anything is sent, and
    // the journal is blamed, not the unit.
    long bad_line = 0;
    const std::string bad = journal_problem(nullptr, bad_line);
    if (!bad.empty()) {
        journal.close();
        t.close_connection();
        // A notice of its own: the general error's text would send the user to the unit's
        // power and cable, and its prompt line cannot hold the reason.
        const char* slash = std::strrchr(journal_path(), '/');
        const std::string detail = std::string(slash ? slash + 1 : journal_path()) + " line " +
                                   std::to_string(bad_line) + ": " + bad + ".";
        const LinkResult r = link_outcome(LinkOutcome::BadJournal);   // the notice says why
        set_status_text(result_word(r, "DONE"));
        ui().redraw_status_field(2);
        ui().problem_notice("CHANGES NOT WRITTEN", detail.c_str());
        return r;
    }
    write_log_header();
    char text[PARAM_TEXT_SIZE];
    JournalEntry e{};
    while (journal.next(e)) {
        std::int16_t row = journal_row(e);
        if (row == END_CMD_LIST_ROW) continue;
        set_status_text("WRITING UNIT");
        ui().redraw_status_field(2);
        if (Transfer::esc_pressed()) {
            journal.close();
            t.cancel();
            return t.result;
        }
        if (LinkResult r = t.retried(text, e.index1, e.index2, row); !r.ok()) {
            if (link_session().link_cancelled) {
                journal.close();
                t.cancel();
                return t.result;
            }
            t.log_failure(row, e.index1, e.index2);
            t.close_connection();
            set_status_text(result_word(r, "DONE"));
            ui().redraw_status_field(2);
            ui().general_error_dialog(HandlerMode);
            journal.close();
            log_cancel_line();
            ui().transfer_cancelled_dialog();
            return r;
        }
        log_entry(row, e.index1, e.index2, false);
    }
    journal.close();
    if (!t.finish()) {
        if (t.stop == Stop::Failed) {
            set_status_text(result_word(t.result, "DONE"));
            ui().redraw_status_field(2);
            log_cancel_line();
            ui().transfer_cancelled_dialog();
        }
        return t.result;
    }
    return {};
}

} // namespace kova
