/*
 * Reads the unit's clock, or sets it from this computer's, and prints the time as the result. The
 * lambda run by on_link leaves its outcome in found and t, and the checks after it turn that into
 * an exit status, a stop signal coming first.
 */
#include "app/unit/unit_session.h"

namespace kova::unit {

namespace {

std::string clock_text(const std::tm& t) {
    char buf[32];
    // The remainders hold each field to two digits. The year adds 100 because a C++ remainder
    // keeps its sign: tm_year 124 prints 24, and -1 prints 99.
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d", (t.tm_mon + 1) % 100, t.tm_mday % 100,
                  ((t.tm_year % 100) + 100) % 100, t.tm_hour % 100, t.tm_min % 100);
    return buf;
}

} // namespace

int unit_clock(Session& s, std::FILE* out) {
    if (int r = check_port(s)) return r;
    std::tm t{};
    if (s.opts.set_pc_time) {
        const LocalTime now = clock().local_time();
        t.tm_year = now.year - 1900;
        t.tm_mon = now.month - 1;
        t.tm_mday = now.day;
        t.tm_hour = now.hour;
        t.tm_min = now.minute;
    }
    // Separates a unit that never answered from one that answered and then failed, which have
    // different exit statuses.
    bool found = false;
    CancellableWaits waits;
    const LinkResult done = on_link(s, "clock", nullptr, [&] {
        LinkResult r = reconnect_unit();
        if (!r.ok()) return r;
        found = true;
        r = s.opts.set_pc_time ? set_unit_clock(&t) : read_unit_clock(&t);
        voice_sign_off();
        return r;
    });
    if (stop_signal_received()) return link_failure(s, "clock", done);
    if (!found) {
        s.services.say("kova-unit: %s: no unit answers", port_name(s.opts));
        return EXIT_NO_UNIT;
    }
    if (!done.ok()) {
        s.services.say("kova-unit: %s: the unit did not %s its clock", port_name(s.opts),
                       s.opts.set_pc_time ? "accept" : "report");
        return EXIT_UNIT_FAILED;
    }
    if (s.opts.set_pc_time)
        std::fprintf(out, "%s: clock set to %s\n", port_name(s.opts), clock_text(t).c_str());
    else
        std::fprintf(out, "%s: %s\n", port_name(s.opts), clock_text(t).c_str());
    return EXIT_DONE;
}

} // namespace kova::unit
