#pragma once
// Reading and writing the value texts of settings files and unit replies with the exact
// conversion rules of the C formatted I/O they were defined with ("%02d" reads at most two
// digits after optional white space, "%s" stops at white space, ...), but bounds-safe and
// independent of the C locale.
#include <cstdint>
#include <cstdio>

namespace kova {

// True for the characters the C library calls white space.
inline bool is_space_char(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A cursor over a NUL-terminated text; each conversion consumes what it matched.
// Conversions return false on a matching failure and leave the cursor where the
// failure happened (what the C functions do for the conversion that failed).
struct Scan {
    const char* p;
    explicit Scan(const char* text) : p(text ? text : "") {}

    // A blank in a format: skips any amount of white space, never fails.
    void blanks();
    // A literal character of a format: must be the very next character.
    bool literal(char c);
    // "%d", "%ld", "%Nd": white space, optional sign, digits; width 0 means no limit and
    // counts the sign. The value saturates at the 64-bit range.
    bool integer(long long& value, int width = 0);
    // "%u" into 16 bits: like integer, negative values give 0, values above 65535 give 65535.
    bool unsigned16(unsigned& value);
    // "%f": white space, optional sign, digits with an optional point, optional exponent.
    bool real(double& value);
    // "%Ns": white space, then up to width (0 = no limit) characters other than white space.
    // At most cap characters are stored into dst (a char[cap + 1]); the rest is consumed.
    bool word(char* dst, int cap, int width = 0);
};

// Clamps to the range of the target field.
std::int16_t clamp16(long long v);
std::int32_t clamp32(long long v);
std::uint32_t clamp_u32(long long v);
float clamp_float(double v);

// "%.<precision>f" of v into buf (size >= 64), independent of the locale; returns buf.
char* format_fixed(char* buf, double v, int precision);

// The text from position pos on, or "" when the text is shorter than that.
const char* text_from(const char* text, int pos);
inline char* text_from(char* text, int pos) {
    return const_cast<char*>(text_from(static_cast<const char*>(text), pos));
}

} // namespace kova
