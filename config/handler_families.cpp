// The value families shared by many rows: integers, voice message numbers, texts, call
// lists, times, delays, floats, counts, point names. Each handler finds its field through
// the row's binding; one generic handler does the rest, and each family states only its
// file text, its reading and its unit command.
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "config/handler_mode.h"
#include "config/param_handlers.h"
#include "config/unit_channel.h"
#include "config/value_format.h"

namespace kova {

int send_built(char* text, const char* fmt, ...) {
    std::va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, 96, fmt, ap);
    va_end(ap);
    return send_command(text);
}

bool unit_reply_fits(const char* text, int cap) {
    if (HandlerMode != MODE_READ_UNIT || !text) return true;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    int n = 0, kept = 0;
    for (; p[n] >= ' ' && p[n] <= '~'; ++n)
        if (p[n] != ' ') kept = n + 1;
    return kept <= cap;
}

std::int16_t write_value(std::FILE* out, const char* value) {
    return std::fputs(value, out) == EOF || std::fputc('\n', out) == EOF ? 0 : 1;
}

std::int16_t write_value_line(std::FILE* out, std::int16_t row, const char* value, int index) {
    if (!out) return 0;
    print_label(out, row, index);
    return write_value(out, value);
}

std::int16_t write_number_line(std::FILE* out, std::int16_t row, int value) {
    char v[16];
    *std::to_chars(v, v + sizeof v - 1, value).ptr = '\0';
    return write_value_line(out, row, v);
}

namespace {

int code_of(std::int16_t row) { return row_code_number(row); }

// Room for any value text of a line or command (the command itself holds 96).
constexpr int VALUE_TEXT = 96;

// Keeps a read number small enough that the time arithmetic cannot overflow; the result is
// clamped to the field afterwards.
long long bounded(long long v) {
    constexpr long long limit = 1000000000000LL;
    return v < -limit ? -limit : v > limit ? limit : v;
}

// Sends "%03d<value>" or "%03d%02d<value>" as the binding's indexing asks.
int send_value(char* text, const RowBinding& b, std::int16_t row, int index1, const char* value) {
    if (binding_indexed(b)) return send_built(text, "%03d%02d%s", code_of(row), index1, value);
    return send_built(text, "%03d%s", code_of(row), value);
}

// One row's job as the generic handler hands it to a family.
template <class T>
struct Job {
    char* text;
    const RowBinding& b;
    std::int16_t row;
    int index;
    T* f;

    // The command "<code>[<index>]<value>"; 1 when the unit acknowledged it.
    std::int16_t send(const char* value) const {
        return static_cast<std::int16_t>(send_value(text, b, row, index, value));
    }
};

// What a family keeps unless it says otherwise.
template <class Self>
struct Family {
    static constexpr bool heading = false;  // the binding's heading goes before the file line
    static constexpr bool gated = true;     // the binding's gate can close the row
    static bool file_line(const RowBinding&) { return true; }
    // The unit gets the value as the file line shows it.
    template <class J>
    static std::int16_t write_unit(const J& j) {
        char v[VALUE_TEXT];
        return j.send(Self::file_text(j, v));
    }
};

// "%d" or "%<width>d" into the field, clamped to it.
template <class T>
bool read_integer(const char* text, int width, T& f, T (*clamp)(long long)) {
    long long n = 0;
    Scan s(text);
    if (!s.integer(n, width)) return false;
    f = clamp(n);
    return true;
}

// Of two rows sharing a field only the marked one has a file line, from firmware 3.0 on.
bool shared_field_line(const RowBinding& b) {
    return (b.flags & BIND_FILE_LINE) && system_version >= 3.0;
}

// F: Field, file_text(job, buf[VALUE_TEXT]), read(job) (HandlerMode tells file from unit) and
// write_unit(job).
template <class F>
std::int16_t value_row(char* text, std::int16_t index1, std::int16_t row, std::FILE* out) {
    const RowBinding& b = row_binding(row);
    auto* f = static_cast<typename F::Field*>(bound_field(b, index1));
    if (!f) return 0;
    if (F::gated && !gate_open(b, index1)) return 1;
    const Job<typename F::Field> job{text, b, row, index1, f};
    switch (HandlerMode) {
    case MODE_WRITE_FILE: {
        if (!F::file_line(b)) return 1;
        if (!out) return 0;
        if (F::heading) write_heading(b, text, out);
        char v[VALUE_TEXT];
        return write_value_line(out, row, F::file_text(job, v));
    }
    case MODE_READ_FILE:
    case MODE_READ_UNIT:
        return F::read(job) ? 1 : 0;
    case MODE_WRITE_UNIT:
        return F::write_unit(job);
    }
    return 1;
}

// "%f" into a float field; the unit counts in 1/unit_parts of the file's unit.
bool read_real(const char* text, double unit_parts, float& f) {
    double d = 0.0;
    Scan s(text);
    if (!s.real(d)) return false;
    f = clamp_float(HandlerMode == MODE_READ_UNIT ? d / unit_parts : d);
    return true;
}

// Hours and minutes: "h:m" in files, fixed-width digits on the unit, where a reply with
// minutes past 59 (or hours past max_hour) is no time at all.
bool read_clock(const char* text, int unit_hour_width, long long& h, long long& m, long long max_hour) {
    Scan s(text);
    if (HandlerMode == MODE_READ_FILE) return s.integer(h) && s.literal(':') && s.integer(m);
    return s.integer(h, unit_hour_width) && s.integer(m, 2) && h >= 0 && h <= max_hour && m >= 0 && m <= 59;
}

struct Integer : Family<Integer> {
    using Field = std::int16_t;
    static constexpr bool heading = true;
    static const char* file_text(const Job<Field>& j, char* v) {
        std::snprintf(v, VALUE_TEXT, "%d", *j.f);
        return v;
    }
    static bool read(const Job<Field>& j) {
        return read_integer(j.text, j.b.read_width, *j.f, clamp16);
    }
    static std::int16_t write_unit(const Job<Field>& j) {
        if (j.b.flags & BIND_NO_COMMAND) return 1;
        return Family::write_unit(j);
    }
};

// Voice message numbers: like integers, but a unit reply without a number stores 0, and
// message 0 counts as sent whatever the unit answers.
struct Message : Integer {
    static constexpr bool heading = false;
    static bool read(const Job<Field>& j) {
        if (Integer::read(j)) return true;
        if (HandlerMode == MODE_READ_FILE && !(j.b.flags & BIND_LENIENT_READ)) return false;
        *j.f = 0;
        return true;
    }
    static std::int16_t write_unit(const Job<Field>& j) {
        int sent;
        if (j.b.flags & BIND_TWO_DIGITS) {
            sent = send_built(j.text, "%03d%02d", code_of(j.row), *j.f);
        } else {
            sent = Family::write_unit(j);
        }
        return static_cast<std::int16_t>(*j.f == 0 ? 1 : sent);
    }
};

struct Text : Family<Text> {
    using Field = char;
    static constexpr bool heading = true;
    static const char* file_text(const Job<Field>& j, char*) { return j.f; }
    static bool read(const Job<Field>& j) {
        if (!unit_reply_fits(j.text, j.b.cap)) return false;
        copy_text(j.f, trim_text(j.text, j.b.cap), j.b.cap);
        return true;
    }
};

// Engineering units: an unindexed line, so only the blanks after the label part come first.
struct Units : Text {
    static constexpr bool heading = false;
    static bool read(const Job<Field>& j) {
        if (HandlerMode == MODE_READ_FILE)
            copy_text(j.f, trim_text(text_from(j.text, 3), j.b.cap), j.b.cap);
        else if (unit_reply_fits(j.text, j.b.cap))
            copy_text(j.f, j.text, j.b.cap);
        else
            return false;
        return true;
    }
};

struct CallLists : Family<CallLists> {
    using Field = std::int16_t;  // three of them
    static const char* file_text(const Job<Field>& j, char* v) {
        std::snprintf(v, VALUE_TEXT, "%d  %d  %d", j.f[0], j.f[1], j.f[2]);
        return v;
    }
    static bool read(const Job<Field>& j) {
        long long v[3];
        Scan s(j.text);
        for (long long& x : v)
            if (!s.integer(x, 2)) return false;
        for (int i = 0; i < 3; ++i) j.f[i] = clamp16(v[i]);
        return true;
    }
    static std::int16_t write_unit(const Job<Field>& j) {
        char v[VALUE_TEXT];
        std::snprintf(v, sizeof v, "%02d%02d%02d", j.f[0], j.f[1], j.f[2]);
        return j.send(v);
    }
};

// Minutes shown as hours:minutes (automatic report interval and start, run-time meters).
struct HoursMinutes : Family<HoursMinutes> {
    using Field = void;  // 32 bits, unsigned when the binding says so
    static long long minutes(const Job<Field>& j) {
        if (j.b.flags & BIND_UNSIGNED) return *static_cast<const std::uint32_t*>(j.f);
        return *static_cast<const std::int32_t*>(j.f);
    }
    static const char* file_text(const Job<Field>& j, char* v) {
        const long long hours = minutes(j) / 60;
        std::snprintf(v, VALUE_TEXT, "%lld:%02lld", hours, minutes(j) - 60 * hours);
        return v;
    }
    static bool read(const Job<Field>& j) {
        long long h = 0, m = 0;
        if (!read_clock(j.text, 3, h, m, 999)) return false;
        const long long total = bounded(h) * 60 + bounded(m);
        if (j.b.flags & BIND_UNSIGNED) *static_cast<std::uint32_t*>(j.f) = clamp_u32(total);
        else *static_cast<std::int32_t*>(j.f) = clamp32(total);
        return true;
    }
    static std::int16_t write_unit(const Job<Field>& j) {
        const long long hours = minutes(j) / 60;
        char v[VALUE_TEXT];
        std::snprintf(v, sizeof v, "%03lld%02lld", hours, minutes(j) - 60 * hours);
        return j.send(v);
    }
};

// Call-list times of day, seconds after midnight, whole minutes.
struct TimeOfDay : Family<TimeOfDay> {
    using Field = std::uint32_t;
    static const char* file_text(const Job<Field>& j, char* v) {
        std::snprintf(v, VALUE_TEXT, "%lld:%02lld", hours(j), minutes(j));
        return v;
    }
    static bool read(const Job<Field>& j) {
        long long h = 0, m = 0;
        if (!read_clock(j.text, 2, h, m, 23)) return false;
        *j.f = clamp_u32(bounded(h) * 3600 + bounded(m) * 60);
        return true;
    }
    static std::int16_t write_unit(const Job<Field>& j) {
        char v[VALUE_TEXT];
        std::snprintf(v, sizeof v, "%02lld%02lld", hours(j), minutes(j));
        return j.send(v);
    }
    static long long hours(const Job<Field>& j) { return *j.f / 3600; }
    static long long minutes(const Job<Field>& j) { return (*j.f % 3600) / 60; }
};

// Analog floats: three decimals left-justified in nine in files, six decimals on the unit.
struct Float : Family<Float> {
    using Field = float;
    static const char* file_text(const Job<Field>& j, char* v) {
        char d[64];
        std::snprintf(v, VALUE_TEXT, "%-9s", format_fixed(d, *j.f, 3));
        return v;
    }
    static bool read(const Job<Field>& j) { return read_real(j.text, 1.0, *j.f); }
    static std::int16_t write_unit(const Job<Field>& j) {
        char v[64];
        return j.send(format_fixed(v, *j.f, 6));
    }
};

// Radio delays: seconds in files, tenths of a second on the unit.
struct Tenths : Float {
    static const char* file_text(const Job<Field>& j, char* v) { return format_fixed(v, *j.f, 2); }
    static bool read(const Job<Field>& j) { return read_real(j.text, 10.0, *j.f); }
    static std::int16_t write_unit(const Job<Field>& j) {
        double tenths = std::round(static_cast<double>(*j.f) * 10.0);
        if (!(tenths > -1e9 && tenths < 1e9)) tenths = 0.0;  // also NaN
        char v[32];
        std::snprintf(v, sizeof v, "%ld", static_cast<long>(tenths));
        return j.send(v);
    }
};

// Counter counts: 32-bit slots carrying an unsigned 16-bit value.
struct Count : Family<Count> {
    using Field = std::uint32_t;
    static const char* file_text(const Job<Field>& j, char* v) {
        std::snprintf(v, VALUE_TEXT, "%u", static_cast<unsigned>(*j.f & 0xFFFFu));
        return v;
    }
    static bool read(const Job<Field>& j) {
        unsigned n = 0;
        Scan s(j.text);
        if (!s.unsigned16(n)) return false;
        *j.f = n;
        return true;
    }
};

// Digital alarm delay, tenths of a second. Two rows share the field; only the "(x 0.1 sec)"
// row is written to files.
struct Delay : Family<Delay> {
    using Field = std::int32_t;
    static bool file_line(const RowBinding& b) { return shared_field_line(b); }
    static const char* file_text(const Job<Field>& j, char* v) {
        std::snprintf(v, VALUE_TEXT, "%ld", static_cast<long>(*j.f));
        return v;
    }
    static bool read(const Job<Field>& j) { return read_integer(j.text, 0, *j.f, clamp32); }
};

// Read-only values of the unit (voice memory): never sent and never gated; two rows share
// the field.
struct ReadOnlyInt : Integer {
    static constexpr bool heading = false;
    static constexpr bool gated = false;
    static bool file_line(const RowBinding& b) { return shared_field_line(b); }
    static bool read(const Job<Field>& j) { return read_integer(j.text, 0, *j.f, clamp16); }
    static std::int16_t write_unit(const Job<Field>&) { return 1; }
};

} // namespace

std::int16_t h_integer(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                       std::FILE* out) {
    return value_row<Integer>(text, index1, row, out);
}

std::int16_t h_message(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                       std::FILE* out) {
    return value_row<Message>(text, index1, row, out);
}

std::int16_t h_text(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                    std::FILE* out) {
    return value_row<Text>(text, index1, row, out);
}

std::int16_t h_call_lists(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                          std::FILE* out) {
    return value_row<CallLists>(text, index1, row, out);
}

std::int16_t h_hours_minutes(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                             std::FILE* out) {
    return value_row<HoursMinutes>(text, index1, row, out);
}

std::int16_t h_tenths(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                      std::FILE* out) {
    return value_row<Tenths>(text, index1, row, out);
}

std::int16_t h_float(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                     std::FILE* out) {
    return value_row<Float>(text, index1, row, out);
}

std::int16_t h_count(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                     std::FILE* out) {
    return value_row<Count>(text, index1, row, out);
}

std::int16_t h_delay(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                     std::FILE* out) {
    return value_row<Delay>(text, index1, row, out);
}

std::int16_t h_units(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                     std::FILE* out) {
    return value_row<Units>(text, index1, row, out);
}

std::int16_t h_time_of_day(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                           std::FILE* out) {
    return value_row<TimeOfDay>(text, index1, row, out);
}

std::int16_t h_read_only_int(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                             std::FILE* out) {
    return value_row<ReadOnlyInt>(text, index1, row, out);
}

// The name row that opens each point's lines; in files it carries the point number, and the
// line is indexed by it.
std::int16_t h_point_name(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                          std::FILE* out) {
    const RowBinding& b = row_binding(row);
    int n = index1;
    if (HandlerMode == MODE_READ_FILE) {
        long long v = 0;
        Scan s(text);
        if (!s.integer(v, 2)) return 0;
        n = static_cast<int>(v);
    }
    auto* f = static_cast<char*>(bound_field(b, n));
    if (!f) return 0;
    if (!gate_open(b, n)) return 1;
    const Job<char> job{text, b, row, n, f};
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        write_heading(b, text, out);
        std::fputs("\n", out);
        return write_value_line(out, row, f, n);
    case MODE_READ_FILE:
        copy_text(f, trim_text(text_from(text, 5), b.cap), b.cap);
        return 1;
    case MODE_READ_UNIT:
        return Units::read(job) ? 1 : 0;
    case MODE_WRITE_UNIT:
        return Units::write_unit(job);
    }
    return 1;
}

} // namespace kova
