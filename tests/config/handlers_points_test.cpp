// Digital points, counters, run-time meters and analog inputs.
#include <cmath>

#include "codec_test_util.h"

namespace kova::test {
namespace {

using PointRows = CodecTest;

// A sent row is a three-digit command, the point number padded to two digits, then the value. So
// 221172 is command 221, point 17, mode 2, and 22517030000 is command 225, point 17, then three
// call lists of two digits each: 03, 00 and 00.
TEST_F(PointRows, EveryPointCommandCarriesTheTwoDigitPointNumber) {
    config.digital[16].io_mode = 2;
    // The digital array is zero-based, so point 17 sits at index 16, but the alarm and paging text
    // tables are indexed by a source number that starts at 1. Digital point n is source n, analog
    // input n is 64 + n, counter n is 88 + n and run-time meter n is 104 + n. Analog 24 is
    // therefore source 88, directly followed by counter 1 at 89.
    config.alarms[17].call_lists[0] = 3;
    config.alarms[64 + 24].alarm_message = 42;
    config.alarms[88 + 16].normal_message = 7;
    copy_text(config.paging_text[104 + 9], "RUN PAGE", 40);
    const struct { int row, index; const char* command; } cases[] = {
        {row("IO MODE"), 17, "221172"},          {row("DIGITAL CALL LISTS"), 17, "22517030000"},   {row("ANALOG ALARM MESSAGE"), 24, "2522442"},
        {row("COUNTER NORMAL MESSAGE"), 16, "266167"},          {row("RUNTIME PAGING TEXT"), 9, "28809RUN PAGE"}, {row("DIGITAL ALARM (0=DISABLED 1=ENABLED)"), 1, "223010"},
        {row("COUNTER IN USE (0=NO 1=YES)"), 3, "260030"},           {row("ENGINEERING UNITS"), 2, "25902"},
    };
    for (const auto& c : cases) EXPECT_EQ(send_row(c.row, c.index).output, c.command) << c.row;
}

TEST_F(PointRows, BlockHeadingIsWrittenByPointOneOnlyWhenItsBankIsPresent) {
    config.system.system_options = OPT_DIGITAL_2;
    copy_text(config.digital[16].name, "GATE", 15);
    EXPECT_EQ(write_line(row("DIGITAL INPUT"), 1, 1, true).output, "");  // the marker is spent on a gated point
    // Point 17 is the first point of the second bank, so its line appears, but with no section
    // heading, because the heading belongs to the line of point 1.
    EXPECT_EQ(write_line(row("DIGITAL INPUT"), 17).output, "\nDIGITAL INPUT:  17.                               GATE\n");
    config.system.system_options = OPT_DIGITAL_1;
    copy_text(config.digital[0].name, "DOOR", 15);
    EXPECT_EQ(write_line(row("DIGITAL INPUT"), 1, 1, true).output,
              "\n\n** DIGITAL I/O PARAMETERS **\n\n** IO MODES: 0 = NORMALLY OPEN\n"
              "**           1 = NORMALLY CLOSED\n**           2 = OUTPUT\n"
              "\nDIGITAL INPUT:  1.                                DOOR\n");
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test that leaves the rest of the line open. Only a digital bank is switched on here, yet the
    // counter and run-time headings still appear.
    EXPECT_EQ(write_line(row("COUNTER INPUT"), 1, 1, true).output.rfind("\n\n** COUNTER ALARM PARAMETERS **\n\nCOUNTER INPUT:  1.", 0), 0u);
    EXPECT_EQ(write_line(row("RUNTIME INPUT"), 1, 1, true).output.rfind("\n\n** RUNTIME ALARM PARAMETERS **\n\nRUNTIME INPUT:  1.", 0), 0u);
    config.system.system_options = OPT_ANALOG_1;
    EXPECT_EQ(write_line(row("ANALOG INPUT"), 1, 1, true).output.rfind("\n\n** ANALOG I/O PARAMETERS **\n\nANALOG INPUT:  1.", 0), 0u);
    EXPECT_EQ(write_line(row("COUNTER INPUT"), 2).output.rfind("\nCOUNTER INPUT:  2.", 0), 0u);
}

TEST_F(PointRows, BanksGateEveryRowOfTheirPoints) {
    // Digital banks hold 16 points and analog banks hold 8. With digital banks 1 and 3 on, points
    // 16 and 33 are present while 17 and 49 are not. With analog bank 2 on, inputs 9 and 16 are
    // present while 8 and 17 are not.
    config.system.system_options = static_cast<std::int16_t>(OPT_DIGITAL_1 | OPT_DIGITAL_3 | OPT_ANALOG_2);
    const struct { int row, index; bool present; } cases[] = {
        {row("IO MODE"), 16, true}, {row("IO MODE"), 17, false}, {row("DIGITAL ALARM TEXT"), 33, true}, {row("DIGITAL ALARM TEXT"), 49, false},
        {row("LOW VALUE"), 8, false}, {row("LOW VALUE"), 9, true}, {row("ENGINEERING UNITS"), 16, true}, {row("ANALOG OVERDIAL"), 17, false},
        {row("ALARM COUNT"), 16, true}, {row("ALARM TIME"), 1, true},  // counters and meters have no bank
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write_line(c.row, c.index).output.empty(), !c.present) << c.row << "/" << c.index;
        HandlerRun s = send_row(c.row, c.index);
        // A gated row still returns 1 and merely sends nothing, so an absent bank is not reported
        // as a failure.
        EXPECT_EQ(s.result, 1);
        EXPECT_EQ(s.output.empty(), !c.present) << c.row << "/" << c.index;
    }
    // A name line of an absent bank is accepted and ignored.
    ASSERT_EQ(read_value(MODE_READ_FILE, row("DIGITAL INPUT"), "  20.    PUMP\n", 20), 1);
    // Point 20 lies in the second digital bank, which is off, so the name must stay empty although
    // the read returned 1.
    EXPECT_STREQ(config.digital[19].name, "");
    // Paging texts of points also need one of the paging bits.
    EXPECT_EQ(write_line(row("DIGITAL PAGING TEXT"), 1).output, "");
    EXPECT_EQ(write_line(row("COUNTER PAGING TEXT"), 1).output, "");
    // Digital bank 1 is already on, so it is this added bit alone that lets the paging text of
    // point 1 through.
    config.system.system_options |= OPT_TWO_TONE_POCSAG;
    EXPECT_NE(write_line(row("DIGITAL PAGING TEXT"), 1).output, "");
}

TEST_F(PointRows, NameLinesTakeTheirNumberAndNameFromTheValue) {
    // The index argument of 1 has no effect here: the 17 inside the line selects element 16. The
    // name is 16 characters long and a file line is cut to the 15 that fit, so the final H is lost
    // without an error.
    ASSERT_EQ(read_value(MODE_READ_FILE, row("DIGITAL INPUT"), "  17.                              FRONT GATE NORTH\n", 1), 1);
    EXPECT_STREQ(config.digital[16].name, "FRONT GATE NORT");
    ASSERT_EQ(read_value(MODE_READ_FILE, row("ANALOG INPUT"), "  5.                               TANK\n"), 1);
    EXPECT_STREQ(config.analogs[4].name, "TANK");
    // A number of 0, a number above 64, a missing number and an empty line all have to fail, since
    // none of them identifies a digital point. Counters end at 16 and analog inputs at 24, as the
    // next two checks show.
    for (const char* bad : {"  0.   X\n", "  65.   X\n", "   X\n", "\n"})
        EXPECT_EQ(read_value(MODE_READ_FILE, row("DIGITAL INPUT"), bad), 0) << bad;
    EXPECT_EQ(read_value(MODE_READ_FILE, row("COUNTER INPUT"), "  17.   X\n"), 0);
    EXPECT_EQ(read_value(MODE_READ_FILE, row("ANALOG INPUT"), "  25.   X\n"), 0);
    // A unit reply longer than the name cannot be the name: it fails, the name stays.
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("RUNTIME INPUT"), "PUMP RUN TIME M", 16), 1);
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("RUNTIME INPUT"), "PUMP RUN TIME METER", 16), 0);
    EXPECT_STREQ(config.runtimes[15].name, "PUMP RUN TIME M");
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("RUNTIME INPUT"), "X", 17), 0);
}

TEST_F(PointRows, UnindexedLinesWithAnIndexOutsideTheirTableFail) {
    // An index inherited from another block (a voice message line sets up to 99).
    const int rows[] = {row("IO MODE"), row("DIGITAL ALARM DELAY (x 0.1 sec)"), row("DIGITAL CALL LISTS"), row("DIGITAL PAGING TEXT"), row("DIGITAL NORMAL TEXT"), row("ALARM COUNT"), row("ALARM TIME"), row("RUNTIME PAGING TEXT"), row("ANALOG TYPE (0=0-5VDC 1=4-20mA)"), row("LOW VALUE"), row("ENGINEERING UNITS"), row("ANALOG OVERDIAL")};
    // The limits matter because the alarm tables are shared by the point kinds. Digital index 65,
    // if let through, would land on source 65, which is the alarm entry of analog input 1.
    for (int r : rows) {
        EXPECT_EQ(read_value(MODE_READ_FILE, r, "1\n", 99), 0) << r;
        EXPECT_EQ(read_value(MODE_READ_FILE, r, "1\n", 0), 0) << r;
        EXPECT_EQ(read_value(MODE_READ_UNIT, r, "1", 65), 0) << r;
        EXPECT_EQ(write_line(r, 0).result, 0) << r;
        EXPECT_EQ(send_row(r, 99).output, "") << r;
    }
    // Nothing reached the alarm tables of the built-in sources that follow the points.
    for (int src : {SOURCE_LOW_BATTERY, SOURCE_POWER_LOSS, SOURCE_HIGH_TEMP, SOURCE_ALLS_WELL})
        EXPECT_EQ(config.alarms[src].call_lists[0], 0);
}

// Two rows share command 222 and the same field. Only the longer label is written in the newer
// format, so the delay does not appear twice in a file, while a send works through either row:
// 222, point 05, value 25.
TEST_F(PointRows, DigitalDelayIsWrittenOnceFrom3AndSentByBothRows) {
    config.digital[4].alarm_delay = 25;
    EXPECT_EQ(write_line(row("DIGITAL ALARM DELAY"), 5).output, "");
    EXPECT_EQ(write_line(row("DIGITAL ALARM DELAY (x 0.1 sec)"), 5).output, "DIGITAL ALARM DELAY (x 0.1 sec):                  25\n");
    EXPECT_EQ(send_row(row("DIGITAL ALARM DELAY"), 5).output, "2220525");
    EXPECT_EQ(send_row(row("DIGITAL ALARM DELAY (x 0.1 sec)"), 5).output, "2220525");
    use_version("2.10");
    EXPECT_EQ(write_line(row("DIGITAL ALARM DELAY (x 0.1 sec)"), 5).output, "");
    // 60000 does not fit a signed 16-bit integer, so this pins that the delay is stored without
    // wrapping to a negative value.
    ASSERT_EQ(read_value(MODE_READ_FILE, row("DIGITAL ALARM DELAY"), " 60000\n", 5), 1);
    EXPECT_EQ(config.digital[4].alarm_delay, 60000);
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("DIGITAL ALARM DELAY (x 0.1 sec)"), "30", 5), 1);
    EXPECT_EQ(config.digital[4].alarm_delay, 30);
}

TEST_F(PointRows, AnalogFloatsAreNineWideInFilesAndSixDecimalsOnTheUnit) {
    config.analogs[2].low_value = -12.5f;
    config.analogs[2].high_value = 1000000.0f;
    // The file form has three decimals, left-aligned in nine columns: -12.500 takes seven, so two
    // blanks follow. Nine is a minimum and not a limit, which is why the eleven characters of
    // 1000000.000 are written whole.
    EXPECT_EQ(value_of(write_line(row("LOW VALUE"), 3)), "-12.500  \n");
    EXPECT_EQ(value_of(write_line(row("HIGH VALUE"), 3)), "1000000.000\n");
    EXPECT_EQ(send_row(row("LOW VALUE"), 3).output, "24203-12.500000");
    ASSERT_EQ(read_value(MODE_READ_FILE, row("SET POINT"), " 4.125  \n", 3), 1);
    EXPECT_FLOAT_EQ(config.analogs[2].set_point, 4.125f);
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("HYSTERESIS"), "-0.5", 3), 1);
    EXPECT_FLOAT_EQ(config.analogs[2].hysteresis, -0.5f);
    EXPECT_EQ(read_value(MODE_READ_FILE, row("HYSTERESIS"), " abc\n", 3), 0);
    // The value is a valid double but far above the largest float, so the handler has to limit it
    // before storing; the line is still accepted.
    ASSERT_EQ(read_value(MODE_READ_FILE, row("HYSTERESIS"), " 1e300\n", 3), 1);  // kept finite
    EXPECT_TRUE(std::isfinite(config.analogs[2].hysteresis));
}

TEST_F(PointRows, RunTimeMinutesAreHoursAndMinutes) {
    config.runtimes[0].alarm_time = 90;
    // The field counts minutes. In files 90 becomes 1:30, while the unit gets three digits of
    // hours and two of minutes, 00130, after command 281 and meter 01.
    EXPECT_EQ(value_of(write_line(row("ALARM TIME"), 1)), "1:30\n");
    EXPECT_EQ(send_row(row("ALARM TIME"), 1).output, "2810100130");
    ASSERT_EQ(read_value(MODE_READ_FILE, row("RESET TIME"), " 999:59\n", 2), 1);
    EXPECT_EQ(config.runtimes[1].reset_time, 999 * 60 + 59);
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("RESET TIME"), "00130", 2), 1);
    EXPECT_EQ(config.runtimes[1].reset_time, 90);
    // Incomplete times are refused in both forms: a file value with no minutes after the colon,
    // and a unit reply shorter than its five digits.
    EXPECT_EQ(read_value(MODE_READ_FILE, row("RESET TIME"), " 1:\n", 2), 0);
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("RESET TIME"), "001", 2), 0);
}

TEST_F(PointRows, CountsStayWithinSixteenBits) {
    config.counters[0].alarm_count = 65535;
    EXPECT_EQ(value_of(write_line(row("ALARM COUNT"), 1)), "65535\n");
    EXPECT_EQ(send_row(row("ALARM COUNT"), 1).output, "2610165535");
    // Values outside the range are limited to the nearest end and still accepted. Plain truncation
    // to 16 bits would turn 65536 into 0 and -1 into 65535, which is what these cases rule out.
    const struct { const char* in; std::uint32_t stored; } cases[] = {
        {" 65536\n", 65535}, {" 100000\n", 65535}, {" -1\n", 0}, {" 1\n", 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(read_value(MODE_READ_FILE, row("RESET COUNT"), c.in, 1), 1) << c.in;
        EXPECT_EQ(config.counters[0].reset_count, c.stored) << c.in;
    }
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("RESET COUNT"), "", 1), 0);
}

TEST_F(PointRows, EngineeringUnitsOfEveryInputIncludingTheLast) {
    for (int n : {1, 23, 24}) {
        ASSERT_EQ(read_value(MODE_READ_FILE, row("ENGINEERING UNITS"), "   DEG C AND MORE\n", n), 1);
        EXPECT_STREQ(config.analogs[n - 1].units, "DEG C");
        ASSERT_EQ(read_value(MODE_READ_UNIT, row("ENGINEERING UNITS"), "GPMXY", n), 1);
        EXPECT_EQ(read_value(MODE_READ_UNIT, row("ENGINEERING UNITS"), "GPMXYZ", n), 0);   // longer than the field
        // The refused six-character reply must leave the previous units in place.
        EXPECT_STREQ(config.analogs[n - 1].units, "GPMXY");
        EXPECT_EQ(send_row(row("ENGINEERING UNITS"), n).output, (n < 10 ? "2590" : "259") + std::to_string(n) + "GPMXY");
    }
    ASSERT_EQ(read_value(MODE_READ_FILE, row("ENGINEERING UNITS"), "\n", 1), 1);  // shorter than the skipped part
    // The empty line counts as success and clears the units, which held GPMXY from the loop above.
    EXPECT_STREQ(config.analogs[0].units, "");
}

} // namespace
} // namespace kova::test
