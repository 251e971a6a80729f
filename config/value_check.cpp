/*
 * Checks the text of a setting against the ValueSpec that ParamTable holds for its row, and words
 * the reason when it does not fit. value_problem trims the text, branches on the spec's kind and
 * splits or parses it with the small helpers above it; an empty result means the value is
 * acceptable. value_range_text draws on the same limits, so both describe a row alike. Nothing is
 * stored or sent here; the one input besides the arguments and the table is system_version, which
 * decides the form of a pager ID.
 */
#include "config/value_check.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "config/config_image.h"
#include "config/param_table.h"

namespace kova {

namespace {

// Gives null for a row outside 0..PARAM_ROW_COUNT - 1, which the callers turn into false or an
// empty text. For value_problem that means an unknown row is reported as having no problem.
const ValueSpec* spec_of(std::int16_t row) {
    return row >= 0 && row < PARAM_ROW_COUNT ? &ParamTable[row].value : nullptr;
}

std::string_view trimmed(std::string_view v) {
    const std::size_t a = v.find_first_not_of(" \t");
    // A text of blanks alone has to leave here: substr with a start of npos would throw.
    if (a == std::string_view::npos) return {};
    return v.substr(a, v.find_last_not_of(" \t") - a + 1);
}

// Runs of separators count as one and those at either end are dropped, so no word is ever empty:
// "A||B" split at '|' gives A and B. A tab separates too, but just when sep is a blank. The words
// are views into v, so the text behind v must outlive them.
std::vector<std::string_view> words_of(std::string_view v, char sep = ' ') {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < v.size()) {
        while (at < v.size() && (v[at] == sep || (sep == ' ' && v[at] == '\t'))) ++at;
        if (at >= v.size()) break;
        std::size_t end = at;
        while (end < v.size() && v[end] != sep && !(sep == ' ' && v[end] == '\t')) ++end;
        out.push_back(v.substr(at, end - at));
        at = end;
    }
    return out;
}

// Compares without regard to case for a to z alone, by hand, so the result does not depend on the
// locale.
bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string number_text(double v) {
    char buf[32];
    // Ten significant digits without trailing zeros: 255 reads "255" and 1000.5 reads "1000.5", so
    // whole limits show no decimal point.
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// A decimal number: optional sign, digits, at most places digits after a point.
bool parse_number(std::string_view t, int places, double& v) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    std::size_t digits = 0, fraction = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    // With places 0 the point is not consumed, so "12.5" stops at index 2 and fails the
    // end-of-text test below.
    if (i < t.size() && t[i] == '.' && places > 0) {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++fraction;
    }
    // Rejects leftover characters, a text without digits such as "-" or ".", and too many
    // decimals. With places 1, "1500.5" has one fraction digit and passes, while "1500.55" has two
    // and fails.
    if (i != t.size() || digits + fraction == 0 || fraction > static_cast<std::size_t>(places)) return false;
    // strtod needs a terminating NUL, which a view into a longer text does not supply.
    const std::string s(t);
    v = std::strtod(s.c_str(), nullptr);
    // A digit string too long for a double becomes infinity in strtod and is refused here.
    return std::isfinite(v);
}

// Works whether char is signed or not: a byte above 127 is either negative, and so below ' ', or
// greater than '~'. Tabs fail as well.
bool printable(std::string_view t) {
    for (char c : t)
        if (c < ' ' || c > '~') return false;
    return true;
}

// Turns a '|' separated list from the table into readable text: "HIGH|LOW" with ", " between gives
// "HIGH, LOW". words must not be null.
std::string joined_words(const char* words, const char* between) {
    std::string out;
    for (std::string_view w : words_of(words, '|')) {
        if (!out.empty()) out += between;
        out += w;
    }
    return out;
}

std::string number_range(const ValueSpec& s) { return number_text(s.min) + ".." + number_text(s.max); }

std::string time_text(double hours, int minutes) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d:%02d", static_cast<int>(hours), minutes);
    return buf;
}

// Parses H:MM; false when it is not of that form.
bool parse_time(std::string_view t, long long& h, long long& m) {
    const std::size_t colon = t.find(':');
    // Needs something before the colon and one or two characters after it, so "1:5" and "1:30" go
    // on to the digit check while ":30", "1:" and "1:300" fail.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= t.size() || t.size() - colon - 1 > 2) return false;
    auto whole = [](std::string_view d, long long& out) {
        // Six digits at most keep the conversion far from overflowing.
        if (d.empty() || d.size() > 6) return false;
        const auto r = std::from_chars(d.data(), d.data() + d.size(), out);
        // from_chars stops quietly at the first foreign character and accepts a minus sign, hence
        // the tests that it reached the end and that no sign leads.
        return r.ec == std::errc() && r.ptr == d.data() + d.size() && d[0] != '-' && d[0] != '+';
    };
    return whole(t.substr(0, colon), h) && whole(t.substr(colon + 1), m);
}

// Builds the description of the required form first, because several of the checks below return
// it. A value of the right form but beyond the limits gets the shorter "outside" text instead.
std::string number_problem(const ValueSpec& s, std::string_view t) {
    const std::vector<std::string_view> parts = words_of(t);
    std::string form;
    if (s.length > 0) {
        form = "must be " + std::to_string(s.length) + " digits, " + number_range(s) + ", e.g. 1234567";
    } else if (s.parts > 1) {
        form = "must be " + std::to_string(s.parts) + (s.places ? " numbers " : " whole numbers ") + number_range(s) +
               (s.places ? " with at most " + std::to_string(s.places) + " decimals" : std::string()) + ", e.g. " +
               (s.places ? "1000.0 1500.5" : "1 2 0");
    } else {
        form = std::string("must be ") + (s.places ? "a number " : "a whole number ") + number_range(s) +
               (s.places ? " with at most " + std::to_string(s.places) + " decimals" : std::string());
    }
    // An empty value has no words, so a row that needs a number reports the form for it.
    if (parts.size() != s.parts) return form;
    for (std::string_view p : parts) {
        double v = 0;
        // A row with a fixed length wants exactly that many plain digits, leading zeros included:
        // with length 7, "0001234" passes here and is then compared with the limits as 1234.
        if (s.length > 0 && (p.size() != static_cast<std::size_t>(s.length) || p.find_first_not_of("0123456789") != p.npos))
            return form;
        if (!parse_number(p, s.places, v)) return form;
        if (v < s.min || v > s.max) return "outside " + number_range(s);
    }
    return {};
}

} // namespace

// A number of fixed length does not count, since a plain number would lose the leading zeros that
// number_problem insists on. A choice counts when it has no word list, being a numeric range then,
// or when its words consist of digits, as in "300|1200".
bool row_value_is_number(std::int16_t row) {
    const ValueSpec* s = spec_of(row);
    if (!s) return false;
    if (s->kind == ParamKind::Number) return s->parts == 1 && s->length == 0;
    if (s->kind != ParamKind::Choice) return false;
    return !s->words || std::string_view(s->words).find_first_not_of("0123456789|") == std::string_view::npos;
}

bool row_is_secret(std::int16_t row) { return row >= 0 && row < PARAM_ROW_COUNT && ParamTable[row].secret; }

std::string value_range_text(std::int16_t row) {
    const ValueSpec* s = spec_of(row);
    if (!s) return {};
    switch (s->kind) {
    case ParamKind::None: return {};
    case ParamKind::Number:
        if (s->parts > 1) return std::to_string(s->parts) + " numbers " + number_range(*s);
        return number_range(*s);
    case ParamKind::Text:
    case ParamKind::Password: return "at most " + std::to_string(s->length) + " characters";
    case ParamKind::Date: return "MM/DD/YY";
    // The limit applies to the hours alone, so the last minute of the top hour belongs to the
    // range: a max of 17 reads "0:00..17:59".
    case ParamKind::Time: return "0:00.." + time_text(s->max, 59);
    case ParamKind::Choice: return s->words ? "one of " + joined_words(s->words, ", ") : number_range(*s);
    case ParamKind::Flags: return "any of " + joined_words(s->words, " ");
    case ParamKind::User: return "NAME PASSWORD LEVEL";
    case ParamKind::PagerId: return "N. ID";
    }
    return {};
}

// Most kinds are judged on the trimmed text t; Text and Password go back to value, because
// trailing blanks count towards their length.
std::string value_problem(std::int16_t row, std::string_view value) {
    const ValueSpec* s = spec_of(row);
    if (!s) return {};
    const std::string_view t = trimmed(value);
    switch (s->kind) {
    case ParamKind::None: return {};
    case ParamKind::Number: return number_problem(*s, t);
    case ParamKind::Text:
    case ParamKind::Password: {
        // Leading blanks are not kept; trailing ones are part of the text.
        const std::size_t lead = value.find_first_not_of(" \t");
        // For a length of 20, "  ABC  " is measured as the 5 characters "ABC  ". A blank value
        // leaves an empty text, which is accepted.
        const std::string_view kept = lead == std::string_view::npos ? std::string_view() : value.substr(lead);
        if (!printable(kept)) return "holds a character outside ' ' to '~'";
        if (kept.size() > static_cast<std::size_t>(s->length))
            return "longer than " + std::to_string(s->length) + " characters";
        return {};
    }
    case ParamKind::Date: {
        static const char* const form = "must be a date MM/DD/YY (00/00/00 for none), e.g. 12/25/99";
        const std::vector<std::string_view> p = words_of(t, '/');
        if (p.size() != 3 || t.find(' ') != t.npos) return form;
        int f[3] = {};
        for (int k = 0; k < 3; ++k) {
            // One or two digits per part, so "1/5/99" is as good as "01/05/99". After this test
            // the conversion below cannot fail.
            if (p[k].empty() || p[k].size() > 2 || p[k].find_first_not_of("0123456789") != p[k].npos) return form;
            std::from_chars(p[k].data(), p[k].data() + p[k].size(), f[k]);
        }
        // The "no date" value has to be let through before the month and day checks, which would
        // refuse its zeros.
        if (f[0] == 0 && f[1] == 0 && f[2] == 0) return {};
        if (f[0] < 1 || f[0] > 12) return "month " + std::to_string(f[0]) + " outside 1..12";
        if (f[1] < 1 || f[1] > 31) return "day " + std::to_string(f[1]) + " outside 1..31";
        return {};
    }
    case ParamKind::Time: {
        long long h = 0, m = 0;
        const std::string range = "0:00.." + time_text(s->max, 59);
        if (!parse_time(t, h, m)) return "must be a time H:MM, " + range + ", e.g. 1:30";
        if (h > s->max || m > 59) return "outside " + range;
        return {};
    }
    case ParamKind::Choice: {
        if (s->words) {
            std::string collapsed;
            // Rejoins the words with single blanks, so that a choice of several words matches
            // however widely it was spaced. An empty value stays empty and matches no choice.
            for (std::string_view w : words_of(t)) collapsed += (collapsed.empty() ? "" : " ") + std::string(w);
            for (std::string_view w : words_of(s->words, '|'))
                if (same_word(w, collapsed)) return {};
            return "must be one of " + joined_words(s->words, ", ");
        }
        double v = 0;
        if (!parse_number(t, 0, v)) return "must be a whole number " + number_range(*s);
        if (v < s->min || v > s->max) return "outside " + number_range(*s);
        return {};
    }
    case ParamKind::Flags: {
        const std::vector<std::string_view> allowed = words_of(s->words, '|');
        // Remembers which flags have occurred, so a repeated one is refused: in "Mo Tu Mo" the
        // third word finds its entry already set. An empty value passes, meaning no flags.
        std::vector<bool> seen(allowed.size(), false);
        for (std::string_view w : words_of(t)) {
            std::size_t k = 0;
            while (k < allowed.size() && !same_word(allowed[k], w)) ++k;
            if (k == allowed.size() || seen[k])
                return "must be any of " + joined_words(s->words, " ") + ", each once, e.g. Mo Tu We Th Fr";
            seen[k] = true;
        }
        return {};
    }
    case ParamKind::User: {
        // For this kind length limits the name and min is the greatest number of password digits,
        // not a lower bound.
        const std::string form = "must be NAME PASSWORD LEVEL (a name of at most " + std::to_string(s->length) +
                                 " characters, _ for a blank; at most " + number_text(s->min) +
                                 " digits; a level 0..4), or PASSWORD LEVEL, e.g. JO_SMITH 4711 2";
        const std::vector<std::string_view> p = words_of(t);
        if (p.empty()) return {};
        if (p.size() < 2 || p.size() > 3) return form;
        const std::string_view name = p.size() == 3 ? p[0] : std::string_view();
        // Counting from the end serves both forms: the password is p[1] of three words and p[0] of
        // two, where the name stays empty.
        const std::string_view password = p[p.size() - 2];
        const std::string_view level = p.back();
        if (!printable(name) || name.size() > static_cast<std::size_t>(s->length)) return form;
        if (password.size() > static_cast<std::size_t>(s->min) || password.find_first_not_of("0123456789") != password.npos)
            return form;
        if (level.size() != 1 || level[0] < '0' || level[0] > '4') return form;
        return {};
    }
    case ParamKind::PagerId: {
        // Files before version 2.0 have one paging service and carry the ID alone.
        if (system_version < 2.0) {
            if (!printable(t)) return "holds a character outside ' ' to '~'";
            if (t.size() > static_cast<std::size_t>(s->length))
                return "longer than " + std::to_string(s->length) + " characters";
            return {};
        }
        const std::string form = "must be \"N. ID\" with the paging service N " + number_range(*s) +
                                 " and an ID of at most " + std::to_string(s->length) + " characters, e.g. \"1. PAGER 99\"";
        const std::size_t dot = t.find('.');
        // The first point ends the service number, which has one or two digits; later points
        // belong to the ID. "1. PAGER 99" has its point at index 1 and yields service 1 with the
        // ID "PAGER 99".
        if (dot == std::string_view::npos || dot == 0 || dot > 2 || t.substr(0, dot).find_first_not_of("0123456789") != t.npos)
            return form;
        int n = 0;
        std::from_chars(t.data(), t.data() + dot, n);
        if (n < s->min || n > s->max) return "paging service " + std::to_string(n) + " outside " + number_range(*s);
        const std::string_view id = trimmed(t.substr(dot + 1));
        if (!printable(id)) return form;
        if (id.size() > static_cast<std::size_t>(s->length))
            return "ID longer than " + std::to_string(s->length) + " characters";
        return {};
    }
    }
    return {};
}

} // namespace kova
