/*
 * Connects, reads the option bits and prints one line about the unit from the system settings in
 * config.
 */
#include "app/unit/unit_session.h"

namespace kova::unit {

int identify(Session& s, std::FILE* out) {
    if (int r = check_port(s)) return r;
    int bits = 0;
    CancellableWaits waits;
    const LinkResult connected = on_link(s, "identifying", nullptr, [&] {
        const LinkResult r = connect_unit();
        if (!r.ok()) {
            // After a failed connect only the port is closed; disconnect_unit runs only when
            // connect_unit succeeded.
            close_link_port();
            return r;
        }
        bits = read_option_bits();
        disconnect_unit();
        return r;
    });
    if (!connected.ok() || stop_signal_received()) return link_failure(s, "identify", connected);
    // Zero counts as no report, so a unit whose option bits are all clear ends here too.
    if (!bits) {
        s.services.say("kova-unit: %s: the unit did not report its option bits", port_name(s.opts));
        return EXIT_UNIT_FAILED;
    }
    std::fprintf(out, "%s: type \"%s\", version \"%s\", options 0x%04X\n", port_name(s.opts),
                 printable_text(config.system.system_type).c_str(),
                 printable_text(config.system.version_text).c_str(),
                 static_cast<unsigned>(static_cast<unsigned short>(config.system.system_options)));
    return EXIT_DONE;
}

} // namespace kova::unit
