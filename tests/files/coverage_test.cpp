// The week of coverage per alarm source: the rule that says when a call list is enabled,
// the gaps it leaves in words, and the sample configuration's gaps for DOOR 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "digital_source.h"
#include "fake_ui.h"
#include "files/coverage.h"
#include "files/settings_file.h"

namespace kova {
namespace {

// Seconds since midnight, the unit of a call list's times: at(7, 30) is 27000. SourceCoverage::at,
// used by the probes, takes a row and a minute of the day instead.
constexpr std::uint32_t at(int h, int m) { return static_cast<std::uint32_t>(h * 3600 + m * 60); }

// Digital input 1 in use with its alarm on and the three given call lists; list n has a
// phone call at slot 5 unless it is made empty.
void one_source(int a, int b, int c) {
    // This resets the whole image, so windows, names and options must be set after one_source, or
    // they are lost.
    test::image_with_digital_source();
    config.alarms[1].call_lists[0] = static_cast<std::int16_t>(a);
    config.alarms[1].call_lists[1] = static_cast<std::int16_t>(b);
    config.alarms[1].call_lists[2] = static_cast<std::int16_t>(c);
    // Every list gets a call, not just the three in use. A case that wants a list without calls
    // sets slot 5 back to CALL_NONE afterwards.
    for (int n = 0; n < CALL_LIST_COUNT; ++n) config.call_lists[n].call_type[4] = CALL_PHONE;
}

// The list number n counts from 1, as in the alarm's slots, while the array counts from 0. The
// start minute is inside the window and the end minute outside. An end earlier than the start
// means the window runs past midnight.
void window(int n, int days, std::uint32_t on, std::uint32_t off) {
    CallList& l = config.call_lists[n - 1];
    l.enabled_days = static_cast<std::int16_t>(days);
    l.enabled_time = on;
    l.disabled_time = off;
}

// Joins days, time and who into one string, so a case can compare the gaps, their order and their
// wording in a single check.
std::vector<std::string> gap_texts(const SourceCoverage& c, bool holidays) {
    std::vector<std::string> v;
    for (const CoverageGap& g : coverage_gaps(c, holidays))
        v.push_back(gap_days_text(g) + " " + gap_time_text(g) + " " + gap_who_text(g));
    return v;
}

// Each bit's position is also the row in the week: Sunday is row 0 and Saturday row 6. EVERY_DAY
// leaves out the holidays bit, so a window with it alone covers no holiday.
constexpr int SU = 0x01, MO = 0x02, TU = 0x04, WE = 0x08, TH = 0x10, FR = 0x20, SA = 0x40, HOL = 0x80;
constexpr int WEEKDAYS = MO | TU | WE | TH | FR, EVERY_DAY = 0x7F;

// A moment that must have these slots enabled with calls (bits 0..2) and without (3..5).
struct Probe {
    int row, hour, minute;
    // The bits stand for the alarm's slots A to C, not for list numbers. List 2 in slot C gives
    // 0x04 when it has calls and 0x20 when it has none.
    std::uint8_t mask;
};

// Each case builds an image through its setup function, then its week is checked three ways: the
// gaps in words, the yes or no of any_gap, and the masks at single minutes, mostly on both sides
// of a window's edge.
TEST(Coverage, RuleAndGapsInWords) {
    test::ScopedFakeUi ui;
    struct Case {
        const char* what;
        void (*setup)();
        std::vector<std::string> week;       // the gaps without the holidays row
        std::vector<std::string> holidays;   // the holidays row's gaps, added with holidays
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"a window inside one day",
         [] {
             one_source(1, 0, 0);
             window(1, MO, at(8, 0), at(17, 0));
         },
         {"Sunday, Tuesday-Saturday 00:00-24:00 nobody", "Monday 00:00-08:00 nobody",
          "Monday 17:00-24:00 nobody"},
         {"holidays 00:00-24:00 nobody"},
         {{1, 7, 59, 0}, {1, 8, 0, 1}, {1, 16, 59, 1}, {1, 17, 0, 0}, {2, 12, 0, 0}}},
        {"a window past midnight runs into the next day, Saturday's into Sunday",
         [] {
             one_source(1, 0, 0);
             // Sunday's bit is missing, so no window starts on Sunday evening and Monday 03:00 is
             // uncovered. Sunday still has 00:00-06:00 from Saturday's window, and its gap runs
             // from 06:00 to Monday 22:00.
             window(1, WEEKDAYS | SA, at(22, 0), at(6, 0));
         },
         {"Sunday 06:00-22:00 next day nobody", "Tuesday-Saturday 06:00-22:00 nobody"},
         {"holidays 00:00-24:00 nobody"},
         {{0, 5, 59, 1}, {0, 6, 0, 0}, {1, 3, 0, 0}, {1, 22, 0, 1}, {2, 3, 0, 1}, {6, 23, 59, 1}}},
        {"the same start and end: enabled at no time",
         [] {
             one_source(1, 0, 0);
             // Equal times mean an empty window, not a full day, even with every day bit set.
             window(1, EVERY_DAY | HOL, at(8, 0), at(8, 0));
         },
         {"every day 00:00-24:00 nobody"},
         {"holidays 00:00-24:00 nobody"},
         {{3, 8, 0, 0}}},
        {"every day around the clock, from two lists",
         [] {
             one_source(1, 2, 0);
             window(1, EVERY_DAY | HOL, at(0, 0), at(12, 0));
             // An end of 00:00 is earlier than the start, so the window reaches midnight and adds
             // nothing to the next day. The two lists meet at 12:00 without a gap or an overlap.
             window(2, EVERY_DAY | HOL, at(12, 0), at(0, 0));
         },
         {},
         {},
         {{0, 0, 0, 1}, {0, 11, 59, 1}, {0, 12, 0, 2}, {6, 23, 59, 2}, {HOLIDAY_ROW, 12, 0, 2}}},
        {"every day but the day's last minute",
         [] {
             one_source(1, 0, 0);
             // The end minute is not covered, so 23:59 leaves a gap of one minute each day. Only
             // an end of 00:00 closes it.
             window(1, EVERY_DAY, at(0, 0), at(23, 59));
         },
         {"every day 23:59-24:00 nobody"},
         {"holidays 00:00-24:00 nobody"},
         {}},
        {"no day",
         [] {
             one_source(1, 0, 0);
             window(1, 0, at(8, 0), at(17, 0));
         },
         {"every day 00:00-24:00 nobody"},
         {"holidays 00:00-24:00 nobody"},
         {{1, 12, 0, 0}}},
        {"holidays only",
         [] {
             one_source(1, 0, 0);
             window(1, HOL, at(8, 0), at(17, 0));
         },
         {"every day 00:00-24:00 nobody"},
         {"holidays 00:00-08:00 nobody", "holidays 17:00-24:00 nobody"},
         {{1, 12, 0, 0}, {HOLIDAY_ROW, 12, 0, 1}}},
        {"a list with only NONE calls is enabled but calls nobody",
         [] {
             one_source(1, 0, 2);
             window(1, WEEKDAYS | HOL, at(8, 0), at(17, 0));
             // On holidays the part after midnight falls back into the holidays row itself, which
             // is why list C is also named for 00:00-08:00 there. A holiday gap is never joined
             // across midnight.
             window(2, EVERY_DAY | HOL, at(17, 0), at(8, 0));
             config.call_lists[1].call_type[4] = CALL_NONE;
         },
         {"Sunday, Saturday 08:00-17:00 nobody", "every day 17:00-08:00 next day only list C"},
         {"holidays 00:00-08:00 only list C", "holidays 17:00-24:00 only list C"},
         {{1, 12, 0, 0x01}, {1, 20, 0, 0x20}, {0, 12, 0, 0}}},
        {"three lists overlapping",
         [] {
             one_source(1, 2, 3);
             window(1, EVERY_DAY | HOL, at(6, 0), at(18, 0));
             window(2, EVERY_DAY | HOL, at(17, 0), at(7, 0));
             // List 3 ends at 23:59 on Saturday, so the probe at that minute finds only list 2,
             // which sits in slot B and gives 0x02.
             window(3, SA, at(0, 0), at(23, 59));
         },
         {},
         {},
         {{1, 17, 30, 0x03}, {6, 6, 30, 0x07}, {0, 6, 30, 0x03}, {6, 23, 59, 0x02}, {2, 12, 0, 0x01}}},
        {"the same list in two slots counts in both",
         [] {
             // The mask has a bit for each slot, so list 4 sets both bits 0 and 1 and the probe
             // expects 0x03.
             one_source(4, 4, 0);
             window(4, EVERY_DAY, at(0, 0), at(12, 0));
         },
         {"every day 12:00-24:00 nobody"},
         {"holidays 00:00-24:00 nobody"},
         {{2, 6, 0, 0x03}}},
        {"lists that do not exist",
         [] { one_source(11, 0, 12); },
         {"every day 00:00-24:00 nobody"},
         {"holidays 00:00-24:00 nobody"},
         {{1, 12, 0, 0}}},
        {"only lists without calls, two of them",
         [] {
             one_source(1, 2, 0);
             window(1, EVERY_DAY | HOL, at(0, 0), at(12, 0));
             window(2, EVERY_DAY | HOL, at(0, 0), at(12, 0));
             config.call_lists[0].call_type[4] = CALL_NONE;
             config.call_lists[1].call_type[4] = CALL_NONE;
         },
         {"every day 00:00-12:00 only lists A and B", "every day 12:00-24:00 nobody"},
         {"holidays 00:00-12:00 only lists A and B", "holidays 12:00-24:00 nobody"},
         {}},
        {"a gap changing from nobody to a list without calls stays two gaps",
         [] {
             one_source(1, 2, 0);
             window(1, EVERY_DAY, at(8, 0), at(17, 0));
             // List 2 divides the night without calling: 17:00-20:00 nobody, 20:00-22:00 only list
             // B, then nobody again until 08:00. A gap ends where the answer to who changes, even
             // though no call is made on either side.
             window(2, EVERY_DAY, at(20, 0), at(22, 0));
             config.call_lists[1].call_type[4] = CALL_NONE;
         },
         {"every day 17:00-20:00 nobody", "every day 20:00-22:00 only list B",
          "every day 22:00-08:00 next day nobody"},
         {"holidays 00:00-24:00 nobody"},
         {}},
        {"a time stored beyond the day ends the day",
         [] {
             one_source(1, 0, 0);
             // A day has 86400 seconds. The value is cut off at the day's end and not wrapped: the
             // remainder, 27200, would otherwise cover the next morning until 07:33.
             window(1, EVERY_DAY, at(12, 0), 200000);
         },
         {"every day 00:00-12:00 nobody"},
         {"holidays 00:00-24:00 nobody"},
         {}},
        {"no calendar option: a list with calls is enabled always, holidays too",
         [] {
             one_source(1, 2, 0);
             // Without OPT_CALENDAR the days and times below have no effect, though with it they
             // would enable neither list. List 1 gives bit 0 and list 2, without calls, bit 4,
             // hence 0x11.
             config.system.system_options = OPT_DIGITAL_1;
             window(1, 0, at(8, 0), at(8, 0));
             window(2, 0, 0, 0);
             config.call_lists[1].call_type[4] = CALL_NONE;
         },
         {},
         {},
         {{1, 12, 0, 0x11}, {HOLIDAY_ROW, 0, 0, 0x11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        const std::vector<SourceCoverage> all = alarm_coverage();
        // The image has one alarm source in use. The check stops here on failure because the lines
        // below read all[0].
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(gap_texts(all[0], false), c.week);
        // The holiday gaps are expected after those of the week, so appending them gives the full
        // list in order.
        std::vector<std::string> with = c.week;
        with.insert(with.end(), c.holidays.begin(), c.holidays.end());
        EXPECT_EQ(gap_texts(all[0], true), with);
        EXPECT_EQ(any_gap(all, false), !c.week.empty());
        EXPECT_EQ(any_gap(all, true), !with.empty());
        for (const Probe& p : c.probes)
            EXPECT_EQ(all[0].at(p.row, p.hour * 60 + p.minute), p.mask)
                << "row " << p.row << " at " << p.hour << ":" << p.minute;
    }
}

// Whatever the lists, the gaps in words name each minute nobody is called exactly once, and
// no other: the words are read back into minutes and compared with the week itself.
TEST(Coverage, GapsInWordsCoverExactlyTheMinutesNobodyIsCalled) {
    test::ScopedFakeUi ui;
    // The fixed seed repeats the same numbers on every run, so a failing round can be run again.
    std::mt19937 random(8420);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        one_source(1 + pick(11), pick(12), pick(12));   // 11 and 0 are lists that do not exist or none
        for (int n = 1; n <= CALL_LIST_COUNT; ++n) {
            // Times on the hour half the time, so that windows meet, cross midnight and coincide.
            auto time = [&] { return at(pick(24), pick(2) ? 0 : pick(60)); };
            // All eight day bits vary, the holidays bit included, so no day and every day can both
            // occur.
            window(n, pick(256), time(), time());
            if (pick(4) == 0) config.call_lists[n - 1].call_type[4] = CALL_NONE;
        }
        const SourceCoverage c = alarm_coverage().at(0);
        // One counter for each minute of each row, indexed as row * DAY_MINUTES + minute. Counting
        // instead of marking shows a minute named by two gaps as 2.
        std::vector<int> named(COVERAGE_ROWS * DAY_MINUTES, 0);
        for (const CoverageGap& g : coverage_gaps(c, true))
            for (int row = 0; row < COVERAGE_ROWS; ++row) {
                if (!(g.days & (1 << row))) continue;
                // A gap into the next day has its end on the following row, so on its own row it
                // runs to midnight. For 17:00-08:00 next day that is minutes 1020 to 1439 here and
                // 0 to 479 on the next row.
                const int end = g.next_day ? DAY_MINUTES : g.to;
                ASSERT_LT(g.from, end) << gap_days_text(g) << " " << gap_time_text(g);
                for (int m = g.from; m < end; ++m) ++named[row * DAY_MINUTES + m];
                if (g.next_day) {
                    ASSERT_NE(row, HOLIDAY_ROW);
                    // The remainder by 7 leads from Saturday, row 6, back to Sunday, row 0, and
                    // keeps the holidays row out.
                    for (int m = 0; m < g.to; ++m) ++named[(row + 1) % 7 * DAY_MINUTES + m];
                }
            }
        for (int row = 0; row < COVERAGE_ROWS; ++row)
            for (int m = 0; m < DAY_MINUTES; ++m) {
                // A minute with only lists without calls is a gap too, so only the bits of calling
                // lists are tested.
                const bool gap = (c.at(row, m) & CALLING) == 0;
                ASSERT_EQ(named[row * DAY_MINUTES + m], gap ? 1 : 0) << "row " << row << " minute " << m;
            }
        // Here the flag chooses between the week and the holidays row instead of adding the
        // holidays, so the two results are summed to match the count over all rows.
        EXPECT_EQ(gap_minutes(c, false) + gap_minutes(c, true),
                  static_cast<int>(std::count(named.begin(), named.end(), 1)));
    }
}

// The sample configuration: DOOR 2 starts list 3 (Mo-Fr 07:30-17:02) and list 2 (Su-Fr
// 07:30-17:01), both also on holidays: nobody is called on Saturday or at night.
TEST(Coverage, SampleConfigurationDoor2) {
    test::ScopedFakeUi ui;
    reset_config_image();
    ASSERT_EQ(read_settings_file(KOVA_SOURCE_DIR "/examples/demo_unit.cfg"), 1);
    const std::vector<SourceCoverage> all = alarm_coverage();
    const SourceCoverage* door2 = nullptr;
    // The source is found by its number, so the test does not depend on its position. The pointer
    // refers into the vector, which must stay alive and unchanged while door2 is used.
    for (const SourceCoverage& c : all)
        if (c.chain.source == 2) door2 = &c;
    ASSERT_NE(door2, nullptr);
    EXPECT_EQ(door2->chain.title, "Digital input 2: DOOR 2");
    // Saturday is uncovered all day and is named as a whole, so Friday's gap stops at 24:00 and
    // Sunday's starts at 00:00. Sunday evening stands apart from Monday-Thursday because list 2
    // ends one minute before list 3.
    const std::vector<std::string> week = {
        "Sunday 00:00-07:30 nobody",
        "Sunday 17:01-07:30 next day nobody",
        "Monday-Thursday 17:02-07:30 next day nobody",
        "Friday 17:02-24:00 nobody",
        "Saturday 00:00-24:00 nobody",
    };
    EXPECT_EQ(gap_texts(*door2, false), week);
    std::vector<std::string> with = week;
    with.push_back("holidays 00:00-07:30 nobody");
    with.push_back("holidays 17:02-24:00 nobody");
    EXPECT_EQ(gap_texts(*door2, true), with);
    // Sunday noon list B alone; Monday 17:01 both; Monday 17:01 is list A's last minute.
    EXPECT_EQ(door2->at(0, 12 * 60), 0x02);
    EXPECT_EQ(door2->at(1, 17 * 60), 0x03);
    // 17:01 is the end of list 2 and already outside it, so slot B's bit is gone while list 3 in
    // slot A lasts one more minute.
    EXPECT_EQ(door2->at(1, 17 * 60 + 1), 0x01);
    EXPECT_EQ(door2->at(1, 17 * 60 + 2), 0x00);
}

// The gate's text and JSON carry one gap per line, with the source's name made printable.
TEST(Coverage, LinesAndJson) {
    test::ScopedFakeUi ui;
    one_source(1, 0, 0);
    window(1, WEEKDAYS, at(7, 30), at(17, 0));
    // The name ends in an escape byte, which must come out as a question mark in both the lines
    // and the JSON.
    copy_text(config.digital[0].name, "PUMP\x1b", 15);
    const std::vector<SourceCoverage> all = alarm_coverage();
    EXPECT_EQ(coverage_lines(all, false),
              "Digital input 1: PUMP?\tSunday, Saturday\t00:00-24:00\tnobody\n"
              "Digital input 1: PUMP?\tMonday\t00:00-07:30\tnobody\n"
              "Digital input 1: PUMP?\tMonday-Thursday\t17:00-07:30 next day\tnobody\n"
              "Digital input 1: PUMP?\tFriday\t17:00-24:00\tnobody\n");
    EXPECT_NE(coverage_lines(all, true).find("\tholidays\t00:00-24:00\tnobody\n"), std::string::npos);
    const std::string json = coverage_json(all, false);
    EXPECT_NE(json.find("\"covered\": false"), std::string::npos) << json;
    EXPECT_NE(json.find("\"title\": \"Digital input 1: PUMP?\""), std::string::npos) << json;
    // JSON lists the days one by one, while the text form may join them into a range such as
    // Monday-Thursday.
    EXPECT_NE(json.find("\"days\": [\n        \"Sunday\",\n        \"Saturday\"\n      ]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"next_day\": true"), std::string::npos);
    EXPECT_NE(json.find("\"text\": \"Monday-Thursday 17:00-07:30 next day\""), std::string::npos);
    EXPECT_EQ(json.find("holidays"), std::string::npos);

    // With the calendar these equal times would enable the list at no time, so the full coverage
    // expected below can only come from removing the option.
    window(1, EVERY_DAY | HOL, at(0, 0), at(0, 0));
    config.system.system_options = OPT_DIGITAL_1;   // no calendar: always enabled
    // The coverage is computed again because the configuration has changed since the first result
    // was taken.
    const std::vector<SourceCoverage> covered = alarm_coverage();
    EXPECT_EQ(coverage_lines(covered, true), "");
    // With no gaps the lines are empty, but the JSON is still a complete object with an empty
    // list.
    EXPECT_EQ(coverage_json(covered, true), "{\n  \"covered\": true,\n  \"gaps\": []\n}\n");
}

} // namespace
} // namespace kova
