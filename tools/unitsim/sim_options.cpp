/*
 * Turns the simulator's command line into SimOptions and derives the speed and pacing figures the
 * serving loop uses. parse_sim_options builds a table of options whose check functions both
 * validate a value and store it, then hands the table to the general command-line parser.
 * settle_unit_speed reconciles the speed asked for with the model's own setting, so it has to run
 * after any configuration has been loaded. The two delay functions are pure calculations, made
 * again whenever the port's speed may have changed.
 */
#include "tools/unitsim/sim_options.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/command_line.h"

namespace kova::sim {

namespace {

// A whole-string integer, decimal or 0x hexadecimal, within [lo, hi].
int parse_long(const char* text, long lo, long hi, long* value) {
    if (text == nullptr || *text == '\0') return 0;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    // A plain leading zero stays decimal: "010" is ten, not octal eight, while "0x3FF" gives 1023.
    const int base = (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ? 16 : 10;
    long v = std::strtol(base == 16 ? text + 2 : text, &end, base);
    // A character left over after the digits, as in "12a", rejects the whole text. On failure
    // *value keeps what it had.
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return 0;
    *value = v;
    return 1;
}

bool is_word(const char* s, int max) {
    int n = 0;
    for (; s[n] != '\0'; ++n)
        if (s[n] <= ' ' || s[n] > '~') return false;
    // The empty string fails, as does one longer than max. Blanks and control characters were
    // refused in the loop, which also keeps a reported word free of a CR that would end the reply
    // early.
    return n > 0 && n <= max;
}

} // namespace

long settle_unit_speed(const SimOptions& o, UnitModel& model) {
    static const long speeds[5] = {1200, 2400, 4800, 9600, 19200};
    long speed = 19200;
    // Read before the loop below overwrites it.
    const int idx = model.image().system.rs232_baud;
    // An explicit --speed wins over the loaded file. Without one, a loaded file of version 3.10
    // with index 1 gives 2400, while the same file at version 2.0 leaves 19200.
    if (o.speed_given) speed = o.speed;
    else if (o.load_path[0] != '\0' && model.version_number() >= 3.0 && idx >= 0 && idx < 5)
        speed = speeds[idx];
    // Writes the index back into the model: 4800 stores 2. A speed outside the table would leave
    // the model's value as it was.
    for (int k = 0; k < 5; ++k)
        if (speeds[k] == speed) model.image().system.rs232_baud = static_cast<std::int16_t>(k);
    return speed;
}

long char_delay_for(const SimOptions& o, long port_speed) {
    // Half the divisor is added to round to the nearest microsecond: 19200 gives 521 and 1200
    // gives 8333. Bit timing takes precedence over a fixed delay, which remains the fallback when
    // the port's speed reads as 0.
    if (o.bit_time && port_speed > 0) return (10L * 1000000L + port_speed / 2) / port_speed;
    return o.char_delay_us;
}

long receive_delay_for(const SimOptions& o, long port_speed) {
    // A fixed --char-delay-us is left out here, as it slows the sending side alone.
    return o.bit_time && port_speed > 0 ? char_delay_for(o, port_speed) : 0;
}

bool valid_link_speed(long speed) {
    return speed == 1200 || speed == 2400 || speed == 4800 || speed == 9600 || speed == 19200;
}

// The ranges and defaults are plain text with no link to the parser or to SimOptions, so a change
// there has to be repeated here by hand. The 1..999 of --voice-memory, for example, also stands in
// the option table below.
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
           "  --firmware TEXT     firmware version reported for 003 (3.10)\n"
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
           "  --late-reply N      answer the Nth line after the program's reply time-out\n"
           "                      (6 s; what came meanwhile is answered after it)\n"
           "  --lag-from N        from the Nth line on, answer each line with the answer\n"
           "                      to the line before\n"
           "  --char-delay-us N   wait N microseconds before each character sent\n"
           "  --bit-time          pace both directions at the port's speed: 10 bit times\n"
           "                      before each character sent, and a line received counts\n"
           "                      only once its characters would have arrived\n"
           "Other:\n"
           "  --verbose           log every line received and every answer on standard error\n"
           "  -h, --help          show this text\n"
           "  --version           show the program's version\n";
}

int parse_sim_options(int argc, const char* const* argv, SimOptions* o, char* error,
                      int error_size) {
    error[0] = '\0';
    // Scratch shared by the numeric options: the check leaves the parsed number here and the
    // matching store step picks it up straight afterwards.
    long n = 0;
    // An option whose value must pass `ok`; `what` completes "--name needs ...".
    auto valued = [&](const char* name, const char* what, auto ok) -> CommandOption {
        // The check is copied into the option, whereas name and what are kept as pointers and so
        // must outlive it; string literals do.
        return {name, 0, true, [name, what, ok](const char* v, std::string& why) {
                    if (ok(v)) return true;
                    why = std::string("--") + name + " needs " + what;
                    return false;
                }};
    };
    // Yields a check that also fills n. The check holds n by reference, so it must not be used
    // after this function returns.
    auto number = [&n](long lo, long hi) { return [&n, lo, hi](const char* v) { return parse_long(v, lo, hi, &n) != 0; }; };
    // Yields a check that stores as well. The given flag is set only for an accepted word, so a
    // caller can tell an explicit value from the default.
    auto word = [](char* dst, std::size_t size, bool* given) {
        return [dst, size, given](const char* v) {
            if (!is_word(v, 9)) return false;
            std::snprintf(dst, size, "%s", v);
            *given = true;
            return true;
        };
    };
    auto path = [](char* dst, std::size_t size) {
        return [dst, size](const char* v) {
            // A path that does not fit is refused instead of being cut, since a cut path would
            // name a different file.
            if (*v == '\0' || std::strlen(v) >= size) return false;
            std::snprintf(dst, size, "%s", v);
            return true;
        };
    };
    // A parameter code of three digits (the faults that name one).
    auto code = [](char* dst) {
        return [dst](const char* v) {
            // The length is tested first, so the three characters looked at next are known to
            // exist.
            if (std::strlen(v) != 3 || !std::isdigit(static_cast<unsigned char>(v[0])) ||
                !std::isdigit(static_cast<unsigned char>(v[1])) || !std::isdigit(static_cast<unsigned char>(v[2])))
                return false;
            // dst is a plain pointer here, so the bound comes from the nak_code field; another
            // field passed in must be at least as large.
            std::snprintf(dst, sizeof(FaultOptions{}.nak_code), "%s", v);
            return true;
        };
    };
    auto then = [](auto check, auto store) {
        return [check, store](const char* v) {
            // The store step runs only once the check has passed, so a refused value changes no
            // option.
            if (!check(v)) return false;
            store();
            return true;
        };
    };
    // The entries write straight into o as their checks run, so a command line refused at a later
    // option may leave o partly filled.
    const CommandOption options[] = {
        flag_option("follow-baud", 0, o->follow_baud),
        flag_option("bit-time", 0, o->bit_time),
        flag_option("verbose", 0, o->verbose),
        valued("speed", "one of 1200 2400 4800 9600 19200",
               then([&](const char* v) { return number(1, 19200)(v) && valid_link_speed(n); },
                    [&] {
                        // By now n has passed both the range check and the list of link speeds.
                        o->speed = n;
                        o->speed_given = true;
                    })),
        valued("type", "a word of 1 to 9 characters", word(o->identity.type, sizeof o->identity.type, &o->type_given)),
        valued("firmware", "a word of 1 to 9 characters",
               word(o->identity.version, sizeof o->identity.version, &o->version_given)),
        valued("options", "a number 0..0x7FFF", then(number(0, 0x7FFF), [&] {
                   o->identity.options = static_cast<std::int16_t>(n);
                   o->options_given = true;
               })),
        valued("voice-memory", "a number 1..999",
               then(number(1, 999), [&] { o->voice_memory = static_cast<int>(n); })),
        valued("message", "N=S: a message 1..99 and its seconds 0..999", [&](const char* v) {
            const char* eq = std::strchr(v, '=');
            // Zero-filled, so the digits copied in below are terminated without further work.
            char message[8] = "";
            long seconds = 0;
            // Refuses a missing "=", an empty number before it, and one so long that no room for
            // the terminator would be left.
            if (eq == nullptr || eq - v < 1 || eq - v >= static_cast<long>(sizeof message)) return false;
            std::memcpy(message, v, static_cast<std::size_t>(eq - v));
            // The message number goes to n and the length to its own variable, because both are
            // needed at once. "5=30" gives n = 5 and 30 seconds.
            if (!parse_long(message, 1, VOICE_SLOTS - 1, &n) || !parse_long(eq + 1, 0, 999, &seconds)) return false;
            // Each message has its own entry, so the option can be repeated; naming the same
            // message again replaces its length.
            o->message_lengths[n] = static_cast<int>(seconds);
            return true;
        }),
        valued("load", "a file name", path(o->load_path, sizeof o->load_path)),
        valued("save", "a file name", path(o->save_path, sizeof o->save_path)),
        valued("stop-after", "a count", then(number(0, 1000000000L), [&] { o->faults.stop_after = n; })),
        valued("drop-every", "a count", then(number(0, 1000000000L), [&] { o->faults.drop_every = n; })),
        valued("late-reply", "a line number", then(number(1, 1000000000L), [&] { o->faults.late_reply = n; })),
        valued("lag-from", "a line number", then(number(1, 1000000000L), [&] { o->faults.lag_from = n; })),
        valued("nak", "a three-digit code", code(o->faults.nak_code)),
        valued("ignore", "a three-digit code", code(o->faults.ignore_code)),
        valued("char-delay-us", "microseconds 0..10000000",
               then(number(0, 10000000L), [&] { o->char_delay_us = n; })),
    };
    ParsedCommandLine line;
    std::string why;
    if (!parse_command_line(argc, argv, options, line, why)) {
        std::snprintf(error, static_cast<std::size_t>(error_size), "%s", why.c_str());
        return 0;
    }
    // The simulator takes options only, so the first stray word is reported and the parse fails.
    if (!line.operands.empty()) {
        std::snprintf(error, static_cast<std::size_t>(error_size), "unexpected argument %s",
                      line.operands[0].c_str());
        return 0;
    }
    // Set only on success. The caller decides what to do about help and version.
    o->help = line.help;
    o->version = line.version;
    return 1;
}

} // namespace kova::sim
