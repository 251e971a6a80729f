/*
 * Maps link outcomes to status words and builds failure results, whose cause is copied from the
 * shared error_cause.
 */
#include "link/link_result.h"

#include "services/ui_services.h"

namespace kova {

const char* result_word(const LinkResult& r, const char* ok_word, const char* cancelled_word) {
    if (r.ok()) return ok_word;
    return r.cancelled() ? cancelled_word : "FAIL";
}

LinkResult noted_failure(LinkOutcome o) { return LinkResult{o, error_cause.subject, error_cause.reason}; }

LinkResult failed_with(LinkOutcome o, const char* subject, const char* reason) {
    // Must come first: noted_failure takes its subject and reason from error_cause, not from these
    // arguments.
    set_error_cause(subject, reason);
    return noted_failure(o);
}

} // namespace kova
