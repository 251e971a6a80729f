/*
 * Turns the call lists of an alarm source into a map of one byte per minute for eight rows, the
 * seven weekdays and a holiday, and reads the gaps back out of it. source_coverage() fills the map
 * by asking list_enabled_at() about each minute; coverage_gaps() cuts the rows into runs, joins
 * them over midnight and merges equal times on different weekdays. The text, JSON and yes-or-no
 * outputs start from those gaps. gap_minutes() counts straight from the map instead, so joining
 * and merging do not affect its total.
 */
#include "files/coverage.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "files/settings_diff.h"

namespace kova {

namespace {

const char* const DAY_WORDS[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Minutes after midnight, held to the day: a stored time beyond 23:59 ends the day.
int minute_of(std::uint32_t seconds) { return static_cast<int>(std::min<std::uint32_t>(seconds / 60, DAY_MINUTES)); }

bool day_bit(int days, int row) { return (days & (1 << row)) != 0; }

// The row before: Saturday before Sunday; before a holiday, a holiday.
int previous_row(int row) { return row == HOLIDAY_ROW ? HOLIDAY_ROW : (row + 6) % 7; }

std::string clock_text(int minute) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minute / 60, minute % 60);
    return buf;
}

// A stretch of one row with the same gap: value is the idle slots, or -1 for covered.
struct Run {
    // The end, to, is exclusive. joined marks an evening that is told together with the next
    // morning, taken marks that morning so that it is not told twice.
    int row, from, to, value;
    bool joined = false, taken = false;
};

// Idle bits count only when no slot is calling: 0x21 gives -1, while 0x20 gives 4, slot C idle.
int gap_value(std::uint8_t v) { return (v & CALLING) ? -1 : v >> 3; }

std::vector<Run> runs_of_row(const SourceCoverage& c, int row) {
    std::vector<Run> runs;
    for (int m = 0; m < DAY_MINUTES;) {
        const int value = gap_value(c.at(row, m));
        int end = m + 1;
        while (end < DAY_MINUTES && gap_value(c.at(row, end)) == value) ++end;
        if (value >= 0) runs.push_back({row, m, end, value});
        m = end;
    }
    return runs;
}

bool whole_day(const Run& r) { return r.from == 0 && r.to == DAY_MINUTES; }

} // namespace

bool list_enabled_at(int n, int row, int minute) {
    if (!list_exists(n)) return false;
    if (!has_calendar()) return true;
    const CallList& l = config.call_lists[n - 1];
    const int on = minute_of(l.enabled_time), off = minute_of(l.disabled_time);
    // A window from 08:00 to 17:00 takes minutes 480 to 1019 of its own day.
    if (on < off) return day_bit(l.enabled_days, row) && minute >= on && minute < off;
    // From 17:00 to 07:30 with only Monday's bit set, this is true on Monday from minute 1020 and
    // on Tuesday up to minute 449.
    if (on > off)
        return (day_bit(l.enabled_days, row) && minute >= on) ||
               (day_bit(l.enabled_days, previous_row(row)) && minute < off);
    return false;
}

SourceCoverage source_coverage(const ChainSource& s) {
    SourceCoverage c{s, std::vector<std::uint8_t>(COVERAGE_ROWS * DAY_MINUTES, 0)};
    for (int k = 0; k < 3; ++k) {
        const int n = s.lists[k];
        if (!list_exists(n)) continue;
        // Slot B sets 0x02 when its list has calls and 0x10 when it has none.
        const std::uint8_t bit = static_cast<std::uint8_t>(list_has_calls(n) ? 1 << k : 1 << (k + 3));
        for (int row = 0; row < COVERAGE_ROWS; ++row)
            for (int m = 0; m < DAY_MINUTES; ++m)
                if (list_enabled_at(n, row, m)) c.minutes[row * DAY_MINUTES + m] |= bit;
    }
    return c;
}

std::vector<SourceCoverage> alarm_coverage() {
    std::vector<SourceCoverage> all;
    for (const ChainSource& s : alarm_chain()) all.push_back(source_coverage(s));
    return all;
}

std::vector<CoverageGap> coverage_gaps(const SourceCoverage& c, bool holidays) {
    std::vector<Run> week[7];
    for (int d = 0; d < 7; ++d) week[d] = runs_of_row(c, d);
    // An evening gap runs on into the next morning's, unless that is the whole day.
    for (int d = 0; d < 7; ++d) {
        if (week[d].empty()) continue;
        // The references stay good because the vectors no longer grow. A run that is not a whole
        // day cannot touch both midnights, so none is both joined and taken.
        Run& evening = week[d].back();
        std::vector<Run>& next = week[(d + 1) % 7];
        if (next.empty() || whole_day(evening) || evening.to != DAY_MINUTES) continue;
        Run& morning = next.front();
        if (morning.from != 0 || whole_day(morning) || morning.value != evening.value) continue;
        evening.joined = true;
        morning.taken = true;
    }
    std::vector<CoverageGap> gaps;
    // Weekday gaps with equal times, next_day and idle slots share one entry: 17:00 to 07:30 next
    // day from Monday to Friday becomes days 0x3E. Holiday gaps keep entries of their own.
    auto add = [&](int row, int from, int to, bool next_day, int value) {
        for (CoverageGap& g : gaps)
            if (g.from == from && g.to == to && g.next_day == next_day && g.idle == value && row != HOLIDAY_ROW &&
                !(g.days & (1 << HOLIDAY_ROW))) {
                g.days |= static_cast<std::uint8_t>(1 << row);
                return;
            }
        gaps.push_back({static_cast<std::uint8_t>(1 << row), from, to, next_day, static_cast<std::uint8_t>(value)});
    };
    for (int d = 0; d < 7; ++d)
        for (const Run& r : week[d]) {
            if (r.taken) continue;
            if (r.joined)
                add(d, r.from, week[(d + 1) % 7].front().to, true, r.value);
            else
                add(d, r.from, r.to, false, r.value);
        }
    // By first day, then by time.
    auto first_day = [](const CoverageGap& g) {
        // Ends because a gap is created with a day bit set.
        int d = 0;
        while (!(g.days & (1 << d))) ++d;
        return d;
    };
    std::stable_sort(gaps.begin(), gaps.end(), [&](const CoverageGap& a, const CoverageGap& b) {
        const int da = first_day(a), db = first_day(b);
        return da != db ? da < db : a.from < b.from;
    });
    // Added after the sort, so the holidays stay behind the weekdays.
    if (holidays)
        for (const Run& r : runs_of_row(c, HOLIDAY_ROW)) add(HOLIDAY_ROW, r.from, r.to, false, r.value);
    return gaps;
}

// At most 10080 for the week and 1440 for a holiday; minutes with nothing but idle lists count as
// gaps too.
int gap_minutes(const SourceCoverage& c, bool holiday) {
    int n = 0;
    for (int row = holiday ? HOLIDAY_ROW : 0; row <= (holiday ? HOLIDAY_ROW : 6); ++row)
        for (int m = 0; m < DAY_MINUTES; ++m) n += (c.at(row, m) & CALLING) == 0;
    return n;
}

// Runs of three or more days get the dash, shorter ones commas. The week does not wrap, so days
// 0x41 read Sunday, Saturday.
std::string gap_days_text(const CoverageGap& g, const char* dash) {
    if (g.days & (1 << HOLIDAY_ROW)) return "holidays";
    if ((g.days & 0x7F) == 0x7F) return "every day";
    std::string s;
    for (int d = 0; d < 7;) {
        if (!(g.days & (1 << d))) {
            ++d;
            continue;
        }
        int last = d;
        while (last + 1 < 7 && (g.days & (1 << (last + 1)))) ++last;
        if (!s.empty()) s += ", ";
        if (last - d >= 2)
            s += std::string(DAY_WORDS[d]) + dash + DAY_WORDS[last];
        else
            for (int k = d; k <= last; ++k) s += std::string(k > d ? ", " : "") + DAY_WORDS[k];
        d = last + 1;
    }
    return s;
}

// A gap to the end of the day prints 24:00, as minute 1440 is not folded to zero.
std::string gap_time_text(const CoverageGap& g, const char* dash) {
    return clock_text(g.from) + dash + clock_text(g.to) + (g.next_day ? " next day" : "");
}

std::string gap_who_text(const CoverageGap& g) {
    if (!g.idle) return "nobody";
    std::vector<char> slots;
    for (int k = 0; k < 3; ++k)
        if (g.idle & (1 << k)) slots.push_back("ABC"[k]);
    if (slots.size() == 1) return std::string("only list ") + slots[0];
    std::string s = "only lists ";
    // Idle 7 gives only lists A, B and C: a comma before B and the word and before the last.
    for (std::size_t k = 0; k < slots.size(); ++k) {
        if (k) s += k + 1 == slots.size() ? " and " : ", ";
        s += slots[k];
    }
    return s;
}

std::string coverage_lines(const std::vector<SourceCoverage>& all, bool holidays) {
    std::string out;
    for (const SourceCoverage& c : all)
        for (const CoverageGap& g : coverage_gaps(c, holidays))
            out += printable_text(c.chain.title) + "\t" + gap_days_text(g) + "\t" + gap_time_text(g) + "\t" +
                   gap_who_text(g) + "\n";
    return out;
}

std::string coverage_json(const std::vector<SourceCoverage>& all, bool holidays) {
    using Json = nlohmann::ordered_json;
    Json gaps = Json::array();
    for (const SourceCoverage& c : all)
        for (const CoverageGap& g : coverage_gaps(c, holidays)) {
            Json days = Json::array();
            for (int d = 0; d < COVERAGE_ROWS; ++d)
                if (g.days & (1 << d)) days.push_back(d == HOLIDAY_ROW ? "holidays" : DAY_WORDS[d]);
            Json e = Json::object();
            e["source"] = c.chain.source;
            e["title"] = printable_text(c.chain.title);
            e["days"] = std::move(days);
            e["from"] = clock_text(g.from);
            e["to"] = clock_text(g.to);
            e["next_day"] = g.next_day;
            e["who"] = gap_who_text(g);
            e["text"] = gap_days_text(g) + " " + gap_time_text(g);
            gaps.push_back(std::move(e));
        }
    Json out = Json::object();
    // Read before gaps is moved from on the next line. With no sources at all this is true.
    out["covered"] = gaps.empty();
    out["gaps"] = std::move(gaps);
    return out.dump(2) + "\n";
}

bool any_gap(const std::vector<SourceCoverage>& all, bool holidays) {
    for (const SourceCoverage& c : all)
        if (!coverage_gaps(c, holidays).empty()) return true;
    return false;
}

} // namespace kova
