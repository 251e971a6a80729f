#include "tools/unitsim/sim_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kova::sim {

namespace {

// A whole-string integer, decimal or 0x hexadecimal, within [lo, hi].
int parse_long(const char* text, long lo, long hi, long* value) {
    if (text == nullptr || *text == '\0') return 0;
    errno = 0;
    char* end = nullptr;
    const int base = (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ? 16 : 10;
    long v = std::strtol(base == 16 ? text + 2 : text, &end, base);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return 0;
    *value = v;
    return 1;
}

bool is_word(const char* s, int max) {
    int n = 0;
    for (; s[n] != '\0'; ++n)
        if (s[n] <= ' ' || s[n] > '~') return false;
    return n > 0 && n <= max;
}

} // namespace

long settle_unit_speed(const SimOptions& o, UnitModel& model) {
    static const long speeds[5] = {1200, 2400, 4800, 9600, 19200};
    long speed = 19200;
    const int idx = model.image().system.rs232_baud;
    if (o.speed_given) speed = o.speed;
    else if (o.load_path[0] != '\0' && model.version_number() >= 3.0 && idx >= 0 && idx < 5)
        speed = speeds[idx];
    for (int k = 0; k < 5; ++k)
        if (speeds[k] == speed) model.image().system.rs232_baud = static_cast<std::int16_t>(k);
    return speed;
}

long char_delay_for(const SimOptions& o, long port_speed) {
    if (o.bit_time && port_speed > 0) return (10L * 1000000L + port_speed / 2) / port_speed;
    return o.char_delay_us;
}

bool valid_link_speed(long speed) {
    return speed == 1200 || speed == 2400 || speed == 4800 || speed == 9600 || speed == 19200;
}

const char* sim_usage() {
    return "Usage: kova-unitsim [options]\n"
           "A Model 8420 unit on a pseudo-terminal. The first line printed is the device to\n"
           "open as the unit's serial port.\n"
           "\n"
           "Unit:\n"
           "  --speed N           answer only at N bit/s: 1200 2400 4800 9600 19200 (19200,\n"
           "                      or the RS232 BAUD RATE of a --load file of version 3.0+)\n"
           "  --follow-baud       after a sign-off, move to the RS232 BAUD RATE last written\n"
           "  --type WORD         system type reported for 002 (M8420)\n"
           "  --version TEXT      firmware version reported for 003 (3.10)\n"
           "  --options N         option bits reported for 004, decimal or 0x hex (0x03FF)\n"
           "  --voice-memory N    total voice memory in seconds, 1..999 (600)\n"
           "  --message N=S       message N (1..99) recorded with S seconds at the start;\n"
           "                      repeatable, cut to the memory left\n"
           "  --load FILE         start with the configuration of a settings file\n"
           "  --save FILE         save the configuration there on every sign-off and on exit\n"
           "Faults:\n"
           "  --stop-after N      answer the first N lines only, then stay silent\n"
           "  --nak CODE          reject every command and query with that 3-digit code\n"
           "  --ignore CODE       acknowledge commands with that code but keep the value\n"
           "  --drop-every N      lose every Nth line received (no answer)\n"
           "  --char-delay-us N   wait N microseconds before each character sent\n"
           "  --bit-time          wait 10 bit times of the port's speed before each character\n"
           "Other:\n"
           "  --verbose           log every line received and every answer on standard error\n"
           "  --help              show this text\n";
}

int parse_sim_options(int argc, const char* const* argv, SimOptions* o, char* error,
                      int error_size) {
    error[0] = '\0';
    for (int k = 1; k < argc; ++k) {
        const char* a = argv[k];
        const char* v = k + 1 < argc ? argv[k + 1] : nullptr;
        auto need = [&](const char* what) {
            std::snprintf(error, static_cast<std::size_t>(error_size), "%s needs %s", a, what);
            return 0;
        };
        long n = 0;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            o->help = true;
        } else if (std::strcmp(a, "--follow-baud") == 0) {
            o->follow_baud = true;
        } else if (std::strcmp(a, "--bit-time") == 0) {
            o->bit_time = true;
        } else if (std::strcmp(a, "--verbose") == 0) {
            o->verbose = true;
        } else if (std::strcmp(a, "--speed") == 0) {
            if (!parse_long(v, 1, 19200, &n) || !valid_link_speed(n))
                return need("one of 1200 2400 4800 9600 19200");
            o->speed = n;
            o->speed_given = true;
            ++k;
        } else if (std::strcmp(a, "--type") == 0) {
            if (v == nullptr || !is_word(v, 9)) return need("a word of 1 to 9 characters");
            std::snprintf(o->identity.type, sizeof o->identity.type, "%s", v);
            o->type_given = true;
            ++k;
        } else if (std::strcmp(a, "--version") == 0) {
            if (v == nullptr || !is_word(v, 9)) return need("a word of 1 to 9 characters");
            std::snprintf(o->identity.version, sizeof o->identity.version, "%s", v);
            o->version_given = true;
            ++k;
        } else if (std::strcmp(a, "--options") == 0) {
            if (!parse_long(v, 0, 0x7FFF, &n)) return need("a number 0..0x7FFF");
            o->identity.options = static_cast<std::int16_t>(n);
            o->options_given = true;
            ++k;
        } else if (std::strcmp(a, "--voice-memory") == 0) {
            if (!parse_long(v, 1, 999, &n)) return need("a number 1..999");
            o->voice_memory = static_cast<int>(n);
            ++k;
        } else if (std::strcmp(a, "--message") == 0) {
            const char* eq = v ? std::strchr(v, '=') : nullptr;
            char number[8] = "";
            long seconds = 0;
            if (eq == nullptr || eq - v < 1 || eq - v >= static_cast<long>(sizeof number))
                return need("N=S: a message 1..99 and its seconds 0..999");
            std::memcpy(number, v, static_cast<std::size_t>(eq - v));
            if (!parse_long(number, 1, VOICE_SLOTS - 1, &n) || !parse_long(eq + 1, 0, 999, &seconds))
                return need("N=S: a message 1..99 and its seconds 0..999");
            o->message_lengths[n] = static_cast<int>(seconds);
            ++k;
        } else if (std::strcmp(a, "--load") == 0 || std::strcmp(a, "--save") == 0) {
            if (v == nullptr || *v == '\0' || std::strlen(v) >= sizeof o->load_path)
                return need("a file name");
            char* dst = a[2] == 'l' ? o->load_path : o->save_path;
            std::snprintf(dst, sizeof o->load_path, "%s", v);
            ++k;
        } else if (std::strcmp(a, "--stop-after") == 0) {
            if (!parse_long(v, 0, 1000000000L, &n)) return need("a count");
            o->faults.stop_after = n;
            ++k;
        } else if (std::strcmp(a, "--drop-every") == 0) {
            if (!parse_long(v, 0, 1000000000L, &n)) return need("a count");
            o->faults.drop_every = n;
            ++k;
        } else if (std::strcmp(a, "--nak") == 0 || std::strcmp(a, "--ignore") == 0) {
            if (v == nullptr || std::strlen(v) != 3 || v[0] < '0' || v[0] > '9' || v[1] < '0' ||
                v[1] > '9' || v[2] < '0' || v[2] > '9')
                return need("a three-digit code");
            char* code = a[2] == 'n' ? o->faults.nak_code : o->faults.ignore_code;
            std::snprintf(code, sizeof o->faults.nak_code, "%s", v);
            ++k;
        } else if (std::strcmp(a, "--char-delay-us") == 0) {
            if (!parse_long(v, 0, 10000000L, &n)) return need("microseconds 0..10000000");
            o->char_delay_us = n;
            ++k;
        } else {
            std::snprintf(error, static_cast<std::size_t>(error_size), "unknown option %s", a);
            return 0;
        }
    }
    return 1;
}

} // namespace kova::sim
