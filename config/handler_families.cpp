// The value families shared by many rows: integers, voice message numbers, texts, call
// lists, times, delays, floats, counts, point names. Each handler finds its field through
// the row's binding.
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

namespace {

int code_of(std::int16_t row) { return row_code_number(row); }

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

// Puts the row's label part and the value text; 1 unless the value write failed.
std::int16_t write_line(std::FILE* out, std::int16_t row, const char* value) {
    print_label(out, row, 0);
    return write_ok(std::fprintf(out, "%s\n", value));
}

} // namespace

std::int16_t h_integer(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                       std::FILE* out) {
    const RowBinding& b = row_binding(row);
    auto* f = static_cast<std::int16_t*>(bound_field(b, index1));
    if (!f) return 0;
    if (!gate_open(b, index1)) return 1;
    char v[16];
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        write_heading(b, text, out);
        std::snprintf(v, sizeof v, "%d", *f);
        return write_line(out, row, v);
    case MODE_READ_FILE:
    case MODE_READ_UNIT: {
        long long n = 0;
        Scan s(text);
        if (!s.integer(n, b.read_width)) return 0;
        *f = clamp16(n);
        return 1;
    }
    case MODE_WRITE_UNIT:
        if (b.flags & BIND_NO_COMMAND) return 1;
        std::snprintf(v, sizeof v, "%d", *f);
        return static_cast<std::int16_t>(send_value(text, b, row, index1, v));
    }
    return 1;
}

// Voice message numbers: like integers, but a unit reply without a number stores 0, and
// message 0 counts as sent whatever the unit answers.
std::int16_t h_message(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                       std::FILE* out) {
    const RowBinding& b = row_binding(row);
    auto* f = static_cast<std::int16_t*>(bound_field(b, index1));
    if (!f) return 0;
    if (!gate_open(b, index1)) return 1;
    char v[16];
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        std::snprintf(v, sizeof v, "%d", *f);
        return write_line(out, row, v);
    case MODE_READ_FILE:
    case MODE_READ_UNIT: {
        long long n = 0;
        Scan s(text);
        if (s.integer(n, b.read_width)) {
            *f = clamp16(n);
            return 1;
        }
        if (HandlerMode == MODE_READ_FILE && !(b.flags & BIND_LENIENT_READ)) return 0;
        *f = 0;
        return 1;
    }
    case MODE_WRITE_UNIT: {
        int sent;
        if (b.flags & BIND_TWO_DIGITS) {
            sent = send_built(text, "%03d%02d", code_of(row), *f);
        } else {
            std::snprintf(v, sizeof v, "%d", *f);
            sent = send_value(text, b, row, index1, v);
        }
        return static_cast<std::int16_t>(*f == 0 ? 1 : sent);
    }
    }
    return 1;
}

std::int16_t h_text(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                    std::FILE* out) {
    const RowBinding& b = row_binding(row);
    auto* f = static_cast<char*>(bound_field(b, index1));
    if (!f) return 0;
    if (!gate_open(b, index1)) return 1;
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        write_heading(b, text, out);
        return write_line(out, row, f);
    case MODE_READ_FILE:
    case MODE_READ_UNIT:
        copy_text(f, trim_text(text, b.cap), b.cap);
        return 1;
    case MODE_WRITE_UNIT:
        return static_cast<std::int16_t>(send_value(text, b, row, index1, f));
    }
    return 1;
}

std::int16_t h_call_lists(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                          std::FILE* out) {
    const RowBinding& b = row_binding(row);
    auto* f = static_cast<std::int16_t*>(bound_field(b, index1));
    if (!f) return 0;
    if (!gate_open(b, index1)) return 1;
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        print_label(out, row, 0);
        return write_ok(std::fprintf(out, "%d  %d  %d\n", f[0], f[1], f[2]));
    case MODE_READ_FILE:
    case MODE_READ_UNIT: {
        long long v[3];
        Scan s(text);
        for (long long& x : v)
            if (!s.integer(x, 2)) return 0;
        for (int i = 0; i < 3; ++i) f[i] = clamp16(v[i]);
        return 1;
    }
    case MODE_WRITE_UNIT: {
        char v[32];
        std::snprintf(v, sizeof v, "%02d%02d%02d", f[0], f[1], f[2]);
        return static_cast<std::int16_t>(send_value(text, b, row, index1, v));
    }
    }
    return 1;
}

// Minutes shown as hours:minutes (automatic report interval and start, run-time meters).
std::int16_t h_hours_minutes(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                             std::FILE* out) {
    const RowBinding& b = row_binding(row);
    void* f = bound_field(b, index1);
    if (!f) return 0;
    if (!gate_open(b, index1)) return 1;
    const bool is_unsigned = b.flags & BIND_UNSIGNED;
    long long value = is_unsigned ? static_cast<long long>(*static_cast<std::uint32_t*>(f))
                                  : static_cast<long long>(*static_cast<std::int32_t*>(f));
    const long long hours = value / 60;
    const long long minutes = value - 60 * hours;
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        print_label(out, row, 0);
        return write_ok(std::fprintf(out, "%lld:%02lld\n", hours, minutes));
    case MODE_READ_FILE:
    case MODE_READ_UNIT: {
        long long h = 0, m = 0;
        Scan s(text);
        if (HandlerMode == MODE_READ_FILE) {
            if (!s.integer(h) || !s.literal(':') || !s.integer(m)) return 0;
        } else {
            if (!s.integer(h, 3) || !s.integer(m, 2)) return 0;
        }
        long long total = bounded(h) * 60 + bounded(m);
        if (is_unsigned) *static_cast<std::uint32_t*>(f) = clamp_u32(total);
        else *static_cast<std::int32_t*>(f) = clamp32(total);
        return 1;
    }
    case MODE_WRITE_UNIT: {
        char v[48];
        std::snprintf(v, sizeof v, "%03lld%02lld", hours, minutes);
        return static_cast<std::int16_t>(send_value(text, b, row, index1, v));
    }
    }
    return 1;
}

// Radio delays: seconds in files, tenths of a second on the unit.
std::int16_t h_tenths(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                      std::FILE* out) {
    const RowBinding& b = row_binding(row);
    auto* f = static_cast<float*>(bound_field(b, index1));
    if (!f) return 0;
    if (!gate_open(b, index1)) return 1;
    char v[64];
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        return write_line(out, row, format_fixed(v, *f, 2));
    case MODE_READ_FILE:
    case MODE_READ_UNIT: {
        double d = 0.0;
        Scan s(text);
        if (!s.real(d)) return 0;
        *f = clamp_float(HandlerMode == MODE_READ_UNIT ? d / 10.0 : d);
        return 1;
    }
    case MODE_WRITE_UNIT: {
        double tenths = std::round(static_cast<double>(*f) * 10.0);
        if (!(tenths > -1e9 && tenths < 1e9)) tenths = 0.0;  // also NaN
        std::snprintf(v, sizeof v, "%ld", static_cast<long>(tenths));
        return static_cast<std::int16_t>(send_value(text, b, row, index1, v));
    }
    }
    return 1;
}

// Analog floats: three decimals left-justified in nine in files, six decimals on the unit.
std::int16_t h_float(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                     std::FILE* out) {
    const RowBinding& b = row_binding(row);
    auto* f = static_cast<float*>(bound_field(b, index1));
    if (!f) return 0;
    if (!gate_open(b, index1)) return 1;
    char v[64];
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        print_label(out, row, 0);
        return write_ok(std::fprintf(out, "%-9s\n", format_fixed(v, *f, 3)));
    case MODE_READ_FILE:
    case MODE_READ_UNIT: {
        double d = 0.0;
        Scan s(text);
        if (!s.real(d)) return 0;
        *f = clamp_float(d);
        return 1;
    }
    case MODE_WRITE_UNIT:
        return static_cast<std::int16_t>(send_value(text, b, row, index1, format_fixed(v, *f, 6)));
    }
    return 1;
}

// Counter counts: 32-bit slots carrying an unsigned 16-bit value.
std::int16_t h_count(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                     std::FILE* out) {
    const RowBinding& b = row_binding(row);
    auto* f = static_cast<std::uint32_t*>(bound_field(b, index1));
    if (!f) return 0;
    if (!gate_open(b, index1)) return 1;
    char v[16];
    std::snprintf(v, sizeof v, "%u", static_cast<unsigned>(*f & 0xFFFFu));
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        return write_line(out, row, v);
    case MODE_READ_FILE:
    case MODE_READ_UNIT: {
        unsigned n = 0;
        Scan s(text);
        if (!s.unsigned16(n)) return 0;
        *f = n;
        return 1;
    }
    case MODE_WRITE_UNIT:
        return static_cast<std::int16_t>(send_value(text, b, row, index1, v));
    }
    return 1;
}

// Digital alarm delay, tenths of a second. Two rows share the field; only the "(x 0.1 sec)"
// row is written to files, and only from firmware 3.0 on.
std::int16_t h_delay(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                     std::FILE* out) {
    const RowBinding& b = row_binding(row);
    auto* f = static_cast<std::int32_t*>(bound_field(b, index1));
    if (!f) return 0;
    if (!gate_open(b, index1)) return 1;
    char v[16];
    std::snprintf(v, sizeof v, "%ld", static_cast<long>(*f));
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!(b.flags & BIND_FILE_LINE) || system_version < 3.0) return 1;
        if (!out) return 0;
        return write_line(out, row, v);
    case MODE_READ_FILE:
    case MODE_READ_UNIT: {
        long long n = 0;
        Scan s(text);
        if (!s.integer(n)) return 0;
        *f = clamp32(n);
        return 1;
    }
    case MODE_WRITE_UNIT:
        return static_cast<std::int16_t>(send_value(text, b, row, index1, v));
    }
    return 1;
}

// The name row that opens each point's lines; in files it carries the point number.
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
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        write_heading(b, text, out);
        std::fputs("\n", out);
        print_label(out, row, n);
        return write_ok(std::fprintf(out, "%s\n", f));
    case MODE_READ_FILE:
        copy_text(f, trim_text(text_from(text, 5), b.cap), b.cap);
        return 1;
    case MODE_READ_UNIT:
        copy_text(f, text, b.cap);
        return 1;
    case MODE_WRITE_UNIT:
        return static_cast<std::int16_t>(send_value(text, b, row, n, f));
    }
    return 1;
}

// Engineering units: an unindexed line, so only the blanks after the label part come first.
std::int16_t h_units(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                     std::FILE* out) {
    const RowBinding& b = row_binding(row);
    auto* f = static_cast<char*>(bound_field(b, index1));
    if (!f) return 0;
    if (!gate_open(b, index1)) return 1;
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        return write_line(out, row, f);
    case MODE_READ_FILE:
        copy_text(f, trim_text(text_from(text, 3), b.cap), b.cap);
        return 1;
    case MODE_READ_UNIT:
        copy_text(f, text, b.cap);
        return 1;
    case MODE_WRITE_UNIT:
        return static_cast<std::int16_t>(send_value(text, b, row, index1, f));
    }
    return 1;
}

// Call-list times of day, seconds after midnight, whole minutes.
std::int16_t h_time_of_day(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                           std::FILE* out) {
    const RowBinding& b = row_binding(row);
    auto* f = static_cast<std::uint32_t*>(bound_field(b, index1));
    if (!f) return 0;
    if (!gate_open(b, index1)) return 1;
    const long long hours = *f / 3600;
    const long long minutes = (*f % 3600) / 60;
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!out) return 0;
        print_label(out, row, 0);
        return write_ok(std::fprintf(out, "%lld:%02lld\n", hours, minutes));
    case MODE_READ_FILE:
    case MODE_READ_UNIT: {
        long long h = 0, m = 0;
        Scan s(text);
        if (HandlerMode == MODE_READ_FILE) {
            if (!s.integer(h) || !s.literal(':') || !s.integer(m)) return 0;
        } else {
            if (!s.integer(h, 2) || !s.integer(m, 2)) return 0;
        }
        *f = clamp_u32(bounded(h) * 3600 + bounded(m) * 60);
        return 1;
    }
    case MODE_WRITE_UNIT: {
        char v[48];
        std::snprintf(v, sizeof v, "%02lld%02lld", hours, minutes);
        return static_cast<std::int16_t>(send_value(text, b, row, index1, v));
    }
    }
    return 1;
}

// Read-only values of the unit (voice memory): never sent; of the two rows sharing the
// field only the one marked as the file line is written, from firmware 3.0 on.
std::int16_t h_read_only_int(char* text, std::int16_t index1, std::int16_t, std::int16_t row,
                             std::FILE* out) {
    const RowBinding& b = row_binding(row);
    auto* f = static_cast<std::int16_t*>(bound_field(b, index1));
    if (!f) return 0;
    switch (HandlerMode) {
    case MODE_WRITE_FILE:
        if (!(b.flags & BIND_FILE_LINE) || system_version < 3.0) return 1;
        if (!out) return 0;
        print_label(out, row, 0);
        return write_ok(std::fprintf(out, "%d\n", *f));
    case MODE_READ_FILE:
    case MODE_READ_UNIT: {
        long long n = 0;
        Scan s(text);
        if (!s.integer(n)) return 0;
        *f = clamp16(n);
        return 1;
    }
    }
    return 1;
}

} // namespace kova
