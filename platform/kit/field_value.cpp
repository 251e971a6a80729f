#include "platform/kit/field_value.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kova::field {

namespace {

void copy_out(char* out, int size, const char* s) {
    if (size <= 0) return;
    std::snprintf(out, static_cast<size_t>(size), "%s", s ? s : "");
}

// Digits after the point of a long field's picture ("####.#" gives 1).
int long_decimals(const FieldSpec& f) {
    if (!f.text) return 0;
    const char* dot = std::strchr(f.text, '.');
    if (!dot) return 0;
    int n = 0;
    for (const char* p = dot + 1; *p == '#'; ++p) ++n;
    return n;
}

long long pow10i(int n) {
    long long v = 1;
    while (n-- > 0) v *= 10;
    return v;
}

int two_digits(const char* p) {
    if (!std::isdigit(static_cast<unsigned char>(p[0])) || !std::isdigit(static_cast<unsigned char>(p[1])))
        return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// Offsets of the first n digit positions of a picture.
int digit_positions(const char* pic, int* pos, int n) {
    int k = 0;
    for (int i = 0; pic[i] && k < n; ++i)
        if (pic[i] == '#') pos[k++] = i;
    return k;
}

int clamp2(int v) { return v >= 0 && v <= 99 ? v : 0; }

bool within(const FieldSpec& f, double v, double dlo, double dhi) {
    double lo = dlo, hi = dhi;
    if (f.range && parse_range(f.range, lo, hi)) {
        if (lo < dlo) lo = dlo;
        if (hi > dhi) hi = dhi;
    }
    return v >= lo && v <= hi;
}

// Parses [-]digits[.digits] into a count of 10^-decimals. 0 when malformed.
int parse_fixed(const char* s, int decimals, long long& out) {
    while (*s == ' ') ++s;
    bool neg = false;
    if (*s == '-') { neg = true; ++s; }
    long long whole = 0, frac = 0;
    int nd = 0, nf = 0;
    for (; std::isdigit(static_cast<unsigned char>(*s)); ++s, ++nd) {
        whole = whole * 10 + (*s - '0');
        if (whole > 1000000000000LL) return 0;
    }
    if (*s == '.') {
        ++s;
        for (; std::isdigit(static_cast<unsigned char>(*s)); ++s, ++nf) {
            if (nf >= decimals) return 0;
            frac = frac * 10 + (*s - '0');
        }
    }
    while (*s == ' ') ++s;
    if (*s) return 0;
    if (nd == 0 && nf == 0) {
        if (neg) return 0;   // a lone "-"
    }
    long long v = whole * pow10i(decimals) + frac * pow10i(decimals - nf);
    out = neg ? -v : v;
    return 1;
}

} // namespace

bool is_entry(FieldKind k) {
    return k == FIELD_TEXT || k == FIELD_PHONE || k == FIELD_DTMF || k == FIELD_DIGITS || k == FIELD_INT ||
           k == FIELD_LONG || k == FIELD_DECIMAL;
}

bool is_picture(FieldKind k) { return k == FIELD_DATE || k == FIELD_TIME; }

const char* picture(const FieldSpec& f) {
    if (f.kind == FIELD_DATE) return "##/##/##";
    if (f.kind == FIELD_TIME) return f.text && std::strlen(f.text) >= 5 ? f.text : "##:##";
    return "";
}

int width(const FieldSpec& f) {
    int w = f.width;
    if (w <= 0) {
        switch (f.kind) {
        case FIELD_DATE:
        case FIELD_TIME: w = static_cast<int>(std::strlen(picture(f))); break;
        case FIELD_CHOICE:
        case FIELD_CHECK: w = 3 + (f.text ? static_cast<int>(std::strlen(f.text)) : 0); break;
        case FIELD_BUTTON: w = f.text ? static_cast<int>(std::strlen(f.text)) : 0; break;
        case FIELD_LONG: w = f.text ? static_cast<int>(std::strlen(f.text)) : 1; break;
        case FIELD_ITEM:
        case FIELD_DISPLAY_TEXT: w = f.str ? static_cast<int>(std::strlen(f.str)) : 0; break;
        default: w = 1; break;
        }
    }
    if (w > MAX_TEXT_LEN) w = MAX_TEXT_LEN;
    return w < 1 ? 1 : w;
}

bool takes_cursor(const FieldSpec& f) {
    return !f.skip && f.kind != FIELD_DISPLAY && f.kind != FIELD_DISPLAY_TEXT;
}

int capacity(const FieldSpec& f) {
    int cap = width(f);
    if (f.kind == FIELD_TEXT && f.max_length > cap) cap = f.max_length;
    if (f.kind == FIELD_TEXT || f.kind == FIELD_PHONE || f.kind == FIELD_DTMF || f.kind == FIELD_DIGITS) {
        if (f.str_size - 1 < cap) cap = f.str_size - 1;
        if (!f.str) cap = 0;
    }
    return cap < 0 ? 0 : cap;
}

bool marked(const FieldSpec& f) {
    if (!f.i16) return false;
    if (f.kind == FIELD_CHOICE && f.value != NO_VALUE) return *f.i16 == f.value;
    return *f.i16 != 0;
}

int choice_count(const FieldSpec& f) {
    if (!f.choices || !*f.choices) return 0;
    int n = 1;
    for (const char* p = f.choices; *p; ++p) n += *p == ',';
    return n;
}

void choice_text(const FieldSpec& f, int k, char* out, int size) {
    copy_out(out, size, "");
    if (!f.choices || k < 0) return;
    const char* p = f.choices;
    for (int i = 0; i < k; ++i) {
        p = std::strchr(p, ',');
        if (!p) return;
        ++p;
    }
    const char* e = std::strchr(p, ',');
    int n = e ? static_cast<int>(e - p) : static_cast<int>(std::strlen(p));
    if (n >= size) n = size - 1;
    std::memcpy(out, p, static_cast<size_t>(n));
    out[n] = '\0';
}

void format(const FieldSpec& f, char* out, int size) {
    copy_out(out, size, "");
    switch (f.kind) {
    case FIELD_TEXT:
    case FIELD_PHONE:
    case FIELD_DTMF:
    case FIELD_DIGITS: {
        if (!f.str) return;
        int cap = capacity(f);
        int n = static_cast<int>(strnlen(f.str, static_cast<size_t>(cap)));
        if (n >= size) n = size - 1;
        std::memcpy(out, f.str, static_cast<size_t>(n));
        out[n] = '\0';
        return;
    }
    case FIELD_ITEM:
    case FIELD_DISPLAY_TEXT: copy_out(out, size, f.str); return;
    case FIELD_INT:
    case FIELD_DISPLAY:
        if (f.i16) std::snprintf(out, static_cast<size_t>(size), "%d", *f.i16);
        return;
    case FIELD_LONG: {
        if (!f.i32) return;
        int d = long_decimals(f);
        if (d > 9) d = 9;   // a 32-bit value has at most ten digits
        long long v = *f.i32;
        if (d <= 0) {
            std::snprintf(out, static_cast<size_t>(size), "%lld", v);
        } else {
            long long a = v < 0 ? -v : v, p = pow10i(d);
            std::snprintf(out, static_cast<size_t>(size), "%s%lld.%0*lld", v < 0 ? "-" : "", a / p, d, a % p);
        }
        return;
    }
    case FIELD_DECIMAL: {
        if (!f.f32) return;
        double v = *f.f32;
        int w = width(f);
        char tmp[64];
        std::snprintf(tmp, sizeof tmp, "%.*f", DECIMAL_PLACES, v);
        if (static_cast<int>(std::strlen(tmp)) > w) std::snprintf(tmp, sizeof tmp, "%.*g", w > 6 ? w - 6 : 1, v);
        copy_out(out, size, tmp);
        return;
    }
    case FIELD_DATE: {
        int m = f.month ? *f.month : 0, d = f.day ? *f.day : 0, y = f.year ? *f.year : 0;
        int yy = y >= 0 ? y % 100 : 0;
        // A day of 0 is an empty date whatever the month, drawn as settings files and the
        // unit carry it: 00/00 with its stored year.
        if (d == 0) { std::snprintf(out, static_cast<size_t>(size), "00/00/%02d", yy); return; }
        std::snprintf(out, static_cast<size_t>(size), "%02d/%02d/%02d", clamp2(m + 1), clamp2(d), yy);
        return;
    }
    case FIELD_TIME: {
        const char* pic = picture(f);
        char tmp[BUF_SIZE];
        copy_out(tmp, sizeof tmp, pic);
        int pos[4];
        if (digit_positions(pic, pos, 4) == 4) {
            int h = clamp2(f.hour ? *f.hour : 0), mi = clamp2(f.minute ? *f.minute : 0);
            tmp[pos[0]] = static_cast<char>('0' + h / 10);
            tmp[pos[1]] = static_cast<char>('0' + h % 10);
            tmp[pos[2]] = static_cast<char>('0' + mi / 10);
            tmp[pos[3]] = static_cast<char>('0' + mi % 10);
        }
        for (char* p = tmp; *p; ++p)
            if (*p == '#') *p = '0';
        copy_out(out, size, tmp);
        return;
    }
    case FIELD_CHOICE_LIST: {
        int k = f.i16 ? *f.i16 : -1;
        if (k >= 0 && k < choice_count(f)) choice_text(f, k, out, size);
        return;
    }
    case FIELD_CHOICE:
    case FIELD_CHECK:
        std::snprintf(out, static_cast<size_t>(size), "(%c)%s", marked(f) ? static_cast<char>(CH_CHECK) : ' ',
                      f.text ? f.text : "");
        return;
    case FIELD_BUTTON: copy_out(out, size, f.text); return;
    }
}

void drawn_text(const FieldSpec& f, char* out, int size) {
    char tmp[BUF_SIZE];
    format(f, tmp, sizeof tmp);
    int w = width(f);
    if (w >= size) w = size - 1;
    int n = static_cast<int>(std::strlen(tmp));
    if (n > w && (f.kind == FIELD_INT || f.kind == FIELD_LONG)) {
        // Cut digits would show another number.
        std::memset(tmp, '*', static_cast<size_t>(w));
        n = w;
    }
    if (n > w) n = w;
    // A fixed point keeps its column: the number stands right, its decimals last.
    int lead = point_column(f) >= 0 ? w - n : 0;
    for (int i = 0; i < lead; ++i) out[i] = ' ';
    std::memcpy(out + lead, tmp, static_cast<size_t>(n));
    for (int i = lead + n; i < w; ++i) out[i] = ' ';
    out[w] = '\0';
}

int point_column(const FieldSpec& f) {
    if (f.kind != FIELD_LONG) return -1;
    int d = long_decimals(f);
    int col = width(f) - d - 1;
    return d > 0 && col >= 0 ? col : -1;
}

namespace {

// Where the characters of a fixed-point edit text stand. Digits [whole_begin, whole_end)
// are the whole part, [frac_begin, n) the decimals; without a typed point the last
// `decimals` digits are the decimals.
struct FixedParts {
    int n = 0, sign = 0, dot = -1;
    int whole_end = 0, frac_begin = 0;
    int point = -1, decimals = 0, width = 0;
    int lead = 0;           // first whole digit drawn (leading zeros are not)
    bool digits = false;    // any digit typed
};

FixedParts fixed_parts(const FieldSpec& f, const char* text) {
    FixedParts p;
    p.n = static_cast<int>(std::strlen(text));
    p.sign = text[0] == '-' ? 1 : 0;
    p.point = point_column(f);
    p.decimals = long_decimals(f);
    p.width = width(f);
    const char* dot = std::strchr(text, '.');
    p.dot = dot ? static_cast<int>(dot - text) : -1;
    if (p.dot >= 0) {
        p.whole_end = p.dot;
        p.frac_begin = p.dot + 1;
    } else {
        p.whole_end = p.n - p.decimals > p.sign ? p.n - p.decimals : p.sign;
        p.frac_begin = p.whole_end;
    }
    p.lead = p.sign;
    while (p.lead < p.whole_end - 1 && text[p.lead] == '0') ++p.lead;
    for (int i = 0; i < p.n; ++i) p.digits = p.digits || std::isdigit(static_cast<unsigned char>(text[i]));
    return p;
}

// Column of character i of the text (i == n: the end).
int fixed_column(const FixedParts& p, int i) {
    if (i >= p.n) {
        int c = p.dot >= 0 ? p.point + 1 + (p.n - p.frac_begin) : p.width - 1;
        return c < p.width ? c : p.width - 1;
    }
    if (i == p.dot) return p.point;
    if (i >= p.frac_begin) {
        return p.dot >= 0 ? p.point + 1 + (i - p.frac_begin) : p.point + p.decimals - (p.n - 1 - i);
    }
    if (i >= p.sign) return p.point - (p.whole_end - i);
    // The sign stands left of the first whole digit drawn ("0" when there is none).
    int first = p.lead < p.whole_end ? p.point - (p.whole_end - p.lead) : p.point - 1;
    return p.digits ? first - 1 : p.point - 1;
}

} // namespace

void edit_text(const FieldSpec& f, char* out, int size) {
    format(f, out, size);
    if (point_column(f) < 0) return;
    char* w = out;
    bool leading = true;
    for (const char* r = out; *r; ++r) {
        if (*r == '.') continue;
        if (leading && *r == '0') continue;
        if (*r != '-') leading = false;
        *w++ = *r;
    }
    *w = '\0';
    if (std::strcmp(out, "-") == 0) out[0] = '\0';
}

bool fits(const FieldSpec& f, const char* text) {
    int n = static_cast<int>(std::strlen(text));
    if (point_column(f) >= 0) {
        FixedParts p = fixed_parts(f, text);
        if (p.dot >= 0 && p.n - p.frac_begin > p.decimals) return false;
        int whole = p.whole_end - p.sign;
        return p.sign + (whole > 1 ? whole : 1) <= p.point;
    }
    if (f.kind == FIELD_INT || f.kind == FIELD_LONG) return n <= width(f);
    if (f.kind == FIELD_DECIMAL) {
        // A place it does not show would be lost in every file and command.
        const char* dot = std::strchr(text, '.');
        return !dot || static_cast<int>(std::strlen(dot + 1)) <= DECIMAL_PLACES;
    }
    return true;
}

int fixed_edit_column(const FieldSpec& f, const char* text, int pos) {
    return fixed_column(fixed_parts(f, text), pos);
}

void fixed_edit_text(const FieldSpec& f, const char* text, char* out, int size) {
    int w = width(f);
    if (w >= size) w = size - 1;
    if (w < 0) return;
    FixedParts p = fixed_parts(f, text);
    for (int c = 0; c < w; ++c) out[c] = ' ';
    out[w] = '\0';
    auto put = [&](int c, char ch) {
        if (c >= 0 && c < w) out[c] = ch;
    };
    put(p.point, '.');
    if (p.sign) put(fixed_column(p, 0), '-');
    if (!p.digits) return;   // nothing typed yet: no number to show
    if (p.lead >= p.whole_end) put(p.point - 1, '0');
    for (int i = p.lead; i < p.whole_end; ++i) put(fixed_column(p, i), text[i]);
    for (int k = 0; k < p.decimals; ++k) put(p.point + 1 + k, '0');
    for (int i = p.frac_begin; i < p.n; ++i) put(fixed_column(p, i), text[i]);
}

bool accepts(const FieldSpec& f, const char* buf, int len, int pos, int ch) {
    bool digit = ch >= '0' && ch <= '9';
    switch (f.kind) {
    case FIELD_TEXT: return ch >= 0x20 && ch <= 0x7E;
    case FIELD_PHONE:
        return digit || (ch >= 'A' && ch <= 'D') || (ch >= 'a' && ch <= 'd') || std::strchr("*#()-Pp", ch);
    case FIELD_DTMF: return digit || (ch >= 'A' && ch <= 'D') || (ch >= 'a' && ch <= 'd');
    case FIELD_DIGITS: return digit;
    case FIELD_INT:
    case FIELD_LONG:
    case FIELD_DECIMAL: {
        if (digit) return true;
        bool has_minus = std::memchr(buf, '-', static_cast<size_t>(len)) != nullptr;
        bool has_dot = std::memchr(buf, '.', static_cast<size_t>(len)) != nullptr;
        bool minus_ok = f.kind == FIELD_DECIMAL || f.is_signed;
        if (ch == '-') return minus_ok && pos == 0 && !has_minus;
        if (ch == '.') {
            bool dot_ok = f.kind == FIELD_DECIMAL || (f.kind == FIELD_LONG && long_decimals(f) > 0);
            return dot_ok && !has_dot;
        }
        return false;
    }
    default: return false;
    }
}

bool takes(const FieldSpec& f, int ch) {
    if (is_picture(f.kind)) return ch >= '0' && ch <= '9';
    return is_entry(f.kind) && accepts(f, "", 0, 0, ch);
}

int parse_range(const char* range, double& lo, double& hi) {
    if (!range) return 0;
    const char* p = range;
    while (*p == ' ') ++p;
    if (*p != '(') return 0;
    char* end = nullptr;
    double a = std::strtod(p + 1, &end);
    if (end == p + 1 || *end != ',') return 0;
    const char* q = end + 1;
    double b = std::strtod(q, &end);
    if (end == q || *end != ')') return 0;
    lo = a;
    hi = b;
    return 1;
}

bool valid_date(int month, int day, int year) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || year < 0 || year > 99) return false;
    int n = days[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
    return day >= 1 && day <= n;
}

int store(const FieldSpec& f, const char* text, bool empty_date_ok) {
    switch (f.kind) {
    case FIELD_TEXT:
    case FIELD_PHONE:
    case FIELD_DTMF:
    case FIELD_DIGITS: {
        if (!f.str || f.str_size <= 0) return 1;
        int cap = capacity(f);
        int n = static_cast<int>(strnlen(text, static_cast<size_t>(cap)));
        std::memcpy(f.str, text, static_cast<size_t>(n));
        f.str[n] = '\0';
        return 1;
    }
    case FIELD_INT: {
        long long v = 0;
        const char* t = text;
        while (*t == ' ') ++t;
        if (*t && !parse_fixed(t, 0, v)) return 0;
        if (!within(f, static_cast<double>(v), -32768.0, 32767.0)) return 0;
        if (f.i16) *f.i16 = static_cast<std::int16_t>(v);
        return 1;
    }
    case FIELD_LONG: {
        long long v = 0;
        const char* t = text;
        while (*t == ' ') ++t;
        // Without a typed point the digits are the count itself ("123" is 12.3).
        int d = std::strchr(t, '.') ? long_decimals(f) : 0;
        if (*t && !parse_fixed(t, d, v)) return 0;
        if (!within(f, static_cast<double>(v), -2147483648.0, 2147483647.0)) return 0;
        if (f.i32) *f.i32 = static_cast<std::int32_t>(v);
        return 1;
    }
    case FIELD_DECIMAL: {
        const char* t = text;
        while (*t == ' ') ++t;
        char* end = nullptr;
        double v = std::strtod(t, &end);
        if (end == t) return 0;
        while (*end == ' ') ++end;
        if (*end || !std::isfinite(v)) return 0;
        if (!within(f, v, -FLT_MAX, FLT_MAX)) return 0;
        if (f.f32) *f.f32 = static_cast<float>(v);
        return 1;
    }
    case FIELD_DATE: {
        if (std::strlen(text) < 8) return 0;
        int m = two_digits(text), d = two_digits(text + 3), y = two_digits(text + 6);
        if (m < 0 || d < 0 || y < 0) return 0;
        if (m == 0 && d == 0 && y == 0) {
            if (!empty_date_ok) return 0;
        } else if (!valid_date(m, d, y)) {
            return 0;
        }
        if (f.day) *f.day = static_cast<std::int16_t>(d);
        if (f.month) *f.month = static_cast<std::int16_t>(m == 0 ? 0 : m - 1);
        if (f.year) *f.year = static_cast<std::int16_t>(y);
        return 1;
    }
    case FIELD_TIME: {
        int pos[4];
        if (digit_positions(picture(f), pos, 4) != 4 || static_cast<int>(std::strlen(text)) <= pos[3]) return 0;
        char hh[3] = {text[pos[0]], text[pos[1]], 0}, mm[3] = {text[pos[2]], text[pos[3]], 0};
        int h = two_digits(hh), mi = two_digits(mm);
        if (h < 0 || h > 23 || mi < 0 || mi > 59) return 0;
        if (f.hour) *f.hour = static_cast<std::int16_t>(h);
        if (f.minute) *f.minute = static_cast<std::int16_t>(mi);
        return 1;
    }
    default: return 1;
    }
}

int check_bound(const FieldSpec& f, bool empty_date_ok) {
    switch (f.kind) {
    case FIELD_INT: return !f.i16 || within(f, *f.i16, -32768.0, 32767.0);
    case FIELD_LONG: return !f.i32 || within(f, static_cast<double>(*f.i32), -2147483648.0, 2147483647.0);
    case FIELD_DECIMAL: return !f.f32 || (std::isfinite(*f.f32) && within(f, *f.f32, -FLT_MAX, FLT_MAX));
    case FIELD_DATE: {
        int m = f.month ? *f.month : 0, d = f.day ? *f.day : 0, y = f.year ? *f.year : 0;
        if (m == 0 && d == 0 && y == 0) return empty_date_ok;
        return valid_date(m + 1, d, y);
    }
    case FIELD_TIME: {
        int h = f.hour ? *f.hour : 0, mi = f.minute ? *f.minute : 0;
        return h >= 0 && h <= 23 && mi >= 0 && mi <= 59;
    }
    default: return 1;
    }
}

void snapshot(const FieldSpec& f, char* out, int size) {
    switch (f.kind) {
    case FIELD_TEXT:
    case FIELD_PHONE:
    case FIELD_DTMF:
    case FIELD_DIGITS:
        if (f.str && f.str_size > 0) {
            int n = static_cast<int>(strnlen(f.str, static_cast<size_t>(f.str_size)));
            if (n >= size) n = size - 1;
            std::memcpy(out, f.str, static_cast<size_t>(n));
            out[n] = '\0';
        } else {
            copy_out(out, size, "");
        }
        return;
    case FIELD_LONG: std::snprintf(out, static_cast<size_t>(size), "%d", f.i32 ? static_cast<int>(*f.i32) : 0); return;
    case FIELD_DECIMAL: std::snprintf(out, static_cast<size_t>(size), "%.9g", f.f32 ? *f.f32 : 0.0); return;
    case FIELD_DATE:
        std::snprintf(out, static_cast<size_t>(size), "%d/%d/%d", f.day ? *f.day : 0, f.month ? *f.month : 0,
                      f.year ? *f.year : 0);
        return;
    case FIELD_TIME:
        std::snprintf(out, static_cast<size_t>(size), "%d:%d", f.hour ? *f.hour : 0, f.minute ? *f.minute : 0);
        return;
    default: std::snprintf(out, static_cast<size_t>(size), "%d", f.i16 ? *f.i16 : 0); return;
    }
}

} // namespace kova::field
