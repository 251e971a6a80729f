#pragma once
// A week of coverage per alarm source, from the settings alone: for each minute of the week
// (Sunday to Saturday) and of a holiday, which of the source's call lists A, B and C is
// enabled then and whether it has a call that is not NONE. A moment with no enabled list
// that has calls is a gap.
//
// A list is enabled on a day when that day's bit of ENABLED DAYS is set (on a holiday only
// its holidays bit counts), from ENABLED TIME up to DISABLED TIME; a window that ends before
// it starts runs past midnight into the next day (Saturday's into Sunday; the holidays row
// is read as a holiday after a holiday); a list enabled and disabled at the same time is
// enabled at no time. Without the calendar option a list has no days or times and is
// enabled always. This describes the settings, not how the unit chooses among its lists.
#include <cstdint>
#include <string>
#include <vector>

#include "files/alarm_chain.h"

namespace kova {

constexpr int DAY_MINUTES = 24 * 60;
constexpr int HOLIDAY_ROW = 7;        // rows 0..6 are Sunday..Saturday
constexpr int COVERAGE_ROWS = 8;

// Whether list n (1..10) is enabled on row (0..7) at minute (0..1439). False for a list
// that does not exist.
bool list_enabled_at(int n, int row, int minute);

struct SourceCoverage {
    ChainSource chain;
    // Per row and minute (row * DAY_MINUTES + minute): bits 0..2 slots A, B, C enabled with
    // calls; bits 3..5 those enabled without a call.
    std::vector<std::uint8_t> minutes;
    std::uint8_t at(int row, int minute) const { return minutes[row * DAY_MINUTES + minute]; }
};

constexpr std::uint8_t CALLING = 0x07;

// One gap in words: the same times on a set of days.
struct CoverageGap {
    std::uint8_t days;      // bit d for row d (Sunday 0 .. Saturday 6, holidays 7)
    int from, to;           // minutes; to is 1440 for midnight at the end of the day
    bool next_day;          // to falls on the day after
    std::uint8_t idle;      // slots (bit 0 A .. bit 2 C) enabled then with no calls
};

SourceCoverage source_coverage(const ChainSource& s);

// The coverage of every alarm source in use, in the order of the chain.
std::vector<SourceCoverage> alarm_coverage();

// The gaps of a source: first the week's, by their first day and time, then (with holidays)
// those of the holidays row. A gap crossing midnight into a day that is not wholly a gap is
// one gap ending "next day"; a whole day of gap stands alone.
std::vector<CoverageGap> coverage_gaps(const SourceCoverage& c, bool holidays);

// How many minutes nobody is called: of the week (Sunday to Saturday), or of a holiday.
int gap_minutes(const SourceCoverage& c, bool holiday);

// "Saturday", "Monday-Friday", "Sunday, Wednesday", "every day", "holidays" (dash between).
std::string gap_days_text(const CoverageGap& g, const char* dash = "-");
// "17:02-07:30 next day", "00:00-24:00".
std::string gap_time_text(const CoverageGap& g, const char* dash = "-");
// "nobody", "only list C", "only lists A and C".
std::string gap_who_text(const CoverageGap& g);

// The gate's lines for the gaps: source title, TAB, days, TAB, from-to, TAB, who.
std::string coverage_lines(const std::vector<SourceCoverage>& all, bool holidays);
// The same as JSON: {"covered": BOOL, "gaps": [{"source": N, "title": T, "days": [..],
// "from": "HH:MM", "to": "HH:MM", "next_day": BOOL, "who": W, "text": T}, ...]}.
std::string coverage_json(const std::vector<SourceCoverage>& all, bool holidays);
// Whether any source has a gap (on the holidays row too with holidays).
bool any_gap(const std::vector<SourceCoverage>& all, bool holidays);

} // namespace kova
