#pragma once
// What an exchange with the unit came to, passed back by value: its outcome and the cause.
// The status line's word is set from it by result_word; a failure's cause is noted as the
// general error's (and the transfer log's) as the result is made, by failed_with.
#include <string>

namespace kova {

enum class LinkOutcome {
    Ok,
    Refused,     // the unit said no (NAK) to a command or a query
    TimedOut,    // no answer in time
    Lost,        // the port went away under the exchange
    Cancelled,   // Esc or a stop request
    OutOfStep,   // the answers lag behind the questions
    NotAUnit,    // an answer, but no identity the program can use
    NotFound,    // the port would not open, or nothing answered at any speed
    BadAnswer,   // a value the row's handler refused, or two answers to one question
    BadJournal,  // the change journal cannot be read, or holds an entry no unit takes
};

struct LinkResult {
    LinkOutcome outcome = LinkOutcome::Ok;
    // What the cause is about (the port's device, "reply to 002"; may be empty) and why.
    std::string subject;
    std::string reason;

    bool ok() const { return outcome == LinkOutcome::Ok; }
    bool cancelled() const { return outcome == LinkOutcome::Cancelled; }
};

// The outcome alone, with no cause to show (a cancel, an answer that went through).
inline LinkResult link_outcome(LinkOutcome o) { return LinkResult{o, {}, {}}; }

// The status line's word for a result: ok_word when it went through, cancelled_word after
// a cancel, "FAIL" otherwise.
const char* result_word(const LinkResult& r, const char* ok_word, const char* cancelled_word = "FAIL");

// A failure whose cause was noted on the way (by an open, a row's handler): that cause, as
// the general error holds it.
LinkResult noted_failure(LinkOutcome o);
// A failure and its cause, which becomes the one the general error and the transfer log give.
LinkResult failed_with(LinkOutcome o, const char* subject, const char* reason);

} // namespace kova
