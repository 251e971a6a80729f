/*
 * Scan walks a text with one cursor: the numeric conversions work on a local pointer and write it
 * back to p on success and on failure, so the next conversion starts exactly where the last one
 * stopped. A caller's number is stored only on success. Integers are gathered in 64 bits, and the
 * clamp functions then narrow a value to its field instead of letting it wrap. Formatting goes the
 * other way, into a buffer the caller owns.
 */
#include "config/value_format.h"

#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

namespace kova {

void Scan::blanks() {
    while (is_space_char(*p)) ++p;
}

bool Scan::literal(char c) {
    if (*p != c) return false;
    ++p;
    return true;
}

// The sign uses up width: with width 2, "-12" gives -1 and leaves "2".
bool Scan::integer(long long& value, int width) {
    blanks();
    const char* q = p;
    int left = width > 0 ? width : INT_MAX;
    bool negative = false;
    if ((*q == '+' || *q == '-') && left > 0) {
        negative = *q == '-';
        ++q;
        --left;
    }
    bool any = false;
    long long v = 0;
    const long long limit = LLONG_MAX / 10;
    while (left > 0 && *q >= '0' && *q <= '9') {
        int d = *q - '0';
        // Tests before multiplying, so v never overflows. Once at LLONG_MAX it stays there while
        // further digits are still consumed, and negating it is also in range.
        if (v > limit || (v == limit && d > LLONG_MAX % 10)) v = LLONG_MAX;
        else v = v * 10 + d;
        any = true;
        ++q;
        --left;
    }
    if (!any) {
        p = q;
        return false;
    }
    p = q;
    value = negative ? -v : v;
    return true;
}

bool Scan::unsigned16(unsigned& value) {
    long long v = 0;
    if (!integer(v)) return false;
    value = v < 0 ? 0u : (v > 65535 ? 65535u : static_cast<unsigned>(v));
    return true;
}

bool Scan::real(double& value) {
    blanks();
    const char* q = p;
    char buf[80];
    int n = 0;
    auto put = [&](char c) { if (n < static_cast<int>(sizeof buf) - 1) buf[n++] = c; };
    bool negative = false;
    if (*q == '+' || *q == '-') {
        negative = *q == '-';
        ++q;
    }
    bool digits = false;
    while (*q >= '0' && *q <= '9') { put(*q++); digits = true; }
    if (*q == '.') {
        put(*q++);
        while (*q >= '0' && *q <= '9') { put(*q++); digits = true; }
    }
    if (!digits) {
        p = q;
        return false;
    }
    // An exponent counts only if a digit follows: "5em" gives 5 and leaves the cursor at 'e'.
    if (*q == 'e' || *q == 'E') {
        const char* e = q + 1;
        if (*e == '+' || *e == '-') ++e;
        if (*e >= '0' && *e <= '9') {
            put('e');
            if (q[1] == '-') put('-');
            q = e;
            while (*q >= '0' && *q <= '9') put(*q++);
        }
    }
    p = q;
    buf[n] = '\0';
    // from_chars does not take a lone trailing point or a leading point with no digit
    // before it in every library version; give it a canonical form.
    char canon[84];
    // ".5" becomes "0.5" and "5.e3" becomes "5.0e3". At most two zeros join the 79 characters of
    // buf, which fits.
    int m = 0;
    if (buf[0] == '.') canon[m++] = '0';
    for (int i = 0; i < n; ++i) {
        canon[m++] = buf[i];
        if (buf[i] == '.' && (i + 1 == n || buf[i + 1] == 'e')) canon[m++] = '0';
    }
    double v = 0.0;
    auto res = std::from_chars(canon, canon + m, v);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small: decide by the exponent sign.
        const char* e = std::strchr(canon, 'e');
        v = (e && e[1] == '-') ? 0.0 : HUGE_VAL;
    }
    value = negative ? -v : v;
    return true;
}

// With cap 3 and width 5, "abcdef" stores "abc" and leaves "f". The result is false when no
// character was consumed, and dst is then empty.
bool Scan::word(char* dst, int cap, int width) {
    blanks();
    int left = width > 0 ? width : INT_MAX;
    int n = 0;
    while (left > 0 && *p != '\0' && !is_space_char(*p)) {
        if (dst && n < cap) dst[n++] = *p;
        ++p;
        --left;
    }
    if (dst && cap >= 0) dst[n] = '\0';
    return left != (width > 0 ? width : INT_MAX);
}

std::int16_t clamp16(long long v) {
    if (v < INT16_MIN) return INT16_MIN;
    if (v > INT16_MAX) return INT16_MAX;
    return static_cast<std::int16_t>(v);
}

std::int32_t clamp32(long long v) {
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

std::uint32_t clamp_u32(long long v) {
    if (v < 0) return 0;
    if (v > static_cast<long long>(UINT32_MAX)) return UINT32_MAX;
    return static_cast<std::uint32_t>(v);
}

// NaN fails both comparisons below, so it needs its own test.
float clamp_float(double v) {
    if (std::isnan(v)) return 0.0f;
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

// The limit of 63 keeps a byte for the terminator; a number too long for it, such as 1e70, comes
// out as "0".
char* format_fixed(char* buf, double v, int precision) {
    if (!std::isfinite(v)) v = 0.0;
    auto res = std::to_chars(buf, buf + 63, v, std::chars_format::fixed, precision);
    if (res.ec != std::errc()) {
        std::strcpy(buf, "0");
        return buf;
    }
    *res.ptr = '\0';
    return buf;
}

// Checks each character up to pos, so a short text yields its own terminator, not an address
// beyond it.
const char* text_from(const char* text, int pos) {
    for (int i = 0; i < pos; ++i)
        if (text[i] == '\0') return text + i;
    return text + pos;
}

} // namespace kova
