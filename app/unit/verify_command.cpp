/*
 * Loads a settings file and compares it with the unit; the first non-zero result ends the command.
 */
#include "app/unit/unit_session.h"

namespace kova::unit {

int verify(Session& s, std::FILE* out) {
    if (int r = load_file(s, s.opts.file)) return r;
    if (!s.opts.log.empty()) s.set_log(s.opts.log);
    if (int r = check_log_path(s)) return r;
    if (int r = check_port(s)) return r;
    // Null: no journal entries take part.
    return log_result(s, compare_with_unit(s, out, nullptr));
}

} // namespace kova::unit
