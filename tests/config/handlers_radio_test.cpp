// Radio, POCSAG, telephone and TAP terminal rows.
#include "codec_test_util.h"

namespace kova::test {
namespace {

using RadioRows = CodecTest;

TEST_F(RadioRows, DelaysAreSecondsInFilesAndTenthsOnTheUnit) {
    config.radio.prekey_delay = 0.7f;
    EXPECT_EQ(value_of(write_line(53)), "0.70\n");
    EXPECT_EQ(send_row(53).output, "1927");
    ASSERT_EQ(read_value(MODE_READ_UNIT, 53, "7"), 1);
    EXPECT_FLOAT_EQ(config.radio.prekey_delay, 0.7f);
    ASSERT_EQ(read_value(MODE_READ_FILE, 54, " 25.5\n"), 1);
    EXPECT_EQ(send_row(54).output, "194255");
    EXPECT_EQ(read_value(MODE_READ_FILE, 54, " .\n"), 0);
}

TEST_F(RadioRows, PocsagFormatIsTheSameWhicheverLineComesFirst) {
    const char* orders[][2] = {{"1\n", "2\n"}, {"2\n", "1\n"}};
    for (int k = 0; k < 2; ++k) {
        config.pocsag.pocsag_format = 0;
        const int first = k == 0 ? 57 : 56;
        const int second = k == 0 ? 56 : 57;
        ASSERT_EQ(read_value(MODE_READ_FILE, first, orders[k][0]), 1);
        ASSERT_EQ(read_value(MODE_READ_FILE, second, orders[k][1]), 1);
        EXPECT_EQ(config.pocsag.pocsag_format, 5) << k;
    }
    EXPECT_EQ(send_row(56).output, "1965");
    EXPECT_EQ(send_row(57).output, "");
    const std::string speed = write_line(56).output;
    EXPECT_EQ(speed.rfind("\n\n** POCSAG FORMAT **\n\n** BAUD RATES: 0 =  512 baud\n", 0), 0u);
    EXPECT_EQ(speed.substr(speed.size() - 2), "2\n");
    EXPECT_EQ(value_of(write_line(57)), "1\n");
    ASSERT_EQ(read_value(MODE_READ_FILE, 57, "0\n"), 1);
    EXPECT_EQ(config.pocsag.pocsag_format, 2);
    ASSERT_EQ(read_value(MODE_READ_FILE, 57, "7\n"), 1);  // neither 0 nor 1: no change
    EXPECT_EQ(config.pocsag.pocsag_format, 2);
    ASSERT_EQ(read_value(MODE_READ_UNIT, 56, "4"), 1);
    EXPECT_EQ(config.pocsag.pocsag_format, 4);
}

TEST_F(RadioRows, TwoToneAndPocsagNeedOptionBit1TapAndDetectionBit2) {
    config.system.system_options = OPT_TAP;
    for (int row : {55, 56, 57, 58}) {
        EXPECT_EQ(write_line(row).output, "") << row;
        EXPECT_EQ(send_row(row).output, "") << row;
    }
    EXPECT_NE(write_line(60).output, "");
    config.system.system_options = OPT_TWO_TONE_POCSAG;
    EXPECT_EQ(write_line(55).output.rfind("\n\n** TWO TONE TIMING OPTIONS **\n\n** 0 = (0.4    0    0.4    3.0)\n", 0), 0u);
    for (int row : {60, 61, 65, 66, 67, 68, 69, 70, 71, 72, 73}) {
        EXPECT_EQ(write_line(row, 1, 1, true).output, "") << row;
        EXPECT_EQ(send_row(row).output, "") << row;
        EXPECT_EQ(read_value(MODE_READ_UNIT, row, "1"), 1) << row;
    }
}

TEST_F(RadioRows, TapTerminalsFromVersion2AreIndexedWithOneDigit) {
    use_version("2.00");
    TapTerminal& t = config.tap[1];
    copy_text(t.phone_number, "5551234", 30);
    copy_text(t.password, "SECRET", 6);
    t.format = 2 * 3 + 2;  // 2400 baud, even parity
    EXPECT_EQ(write_line(65, 1, 1, true).output, "");  // the old rows write nothing from 2.0
    EXPECT_EQ(write_line(69, 2).output, "\nTAP PHONE NUMBER:  2.                             5551234\n");
    EXPECT_EQ(write_line(69, 1, 1, true).output.rfind("\n\n** TAP PAGING TERMINALS **\n\nTAP PHONE NUMBER:  1.", 0), 0u);
    EXPECT_EQ(write_line(70, 2).output, "TAP PASSWORD:  2.                                 SECRET\n");
    EXPECT_EQ(write_line(73, 2).output, "TAP FORMAT:  2.                                   2400 e/7/1\n");
    EXPECT_EQ(send_row(69, 2).output, "17525551234");
    EXPECT_EQ(send_row(70, 2).output, "1762SECRET");
    EXPECT_EQ(send_row(71, 2).output, "17722");
    EXPECT_EQ(send_row(72, 2).output, "17822");
    EXPECT_EQ(send_row(65, 1).output, "1751");  // terminal 1 again through the old rows

    // Reading: the label resolves to the old rows, which read the terminal number themselves.
    ASSERT_EQ(read_value(MODE_READ_FILE, find_row_by_label("TAP PHONE NUMBER"),
                         "  3.                             999000\n"),
              1);
    EXPECT_STREQ(config.tap[2].phone_number, "999000");
    ASSERT_EQ(read_value(MODE_READ_FILE, find_row_by_label("TAP FORMAT"), "  1.   4800 O/7/1\n"), 1);
    EXPECT_EQ(config.tap[0].format, 3 * 3 + 1);
    ASSERT_EQ(read_value(MODE_READ_FILE, 73, "  1.   300 n/8/1\n"), 1);
    EXPECT_EQ(config.tap[0].format, 0);
    ASSERT_EQ(read_value(MODE_READ_FILE, 73, "  1.   19200 x\n"), 1);  // unknown speed and parity
    EXPECT_EQ(config.tap[0].format, 0);
}

TEST_F(RadioRows, TapLinesForTerminalsOutsideOneToThreeAreRefused) {
    use_version("2.10");
    for (const char* line : {"  4.  5551234\n", "  0.  5551234\n", "  5551234\n", "\n"})
        EXPECT_EQ(read_value(MODE_READ_FILE, 65, line), 0) << line;
    for (const char* line : {"  4.  1200 e/7/1\n", "  0.  1200 e\n", "  1.  1200\n"})
        EXPECT_EQ(read_value(MODE_READ_FILE, 73, line), 0) << line;
    for (int row : {69, 70, 71, 72}) {
        EXPECT_EQ(read_value(MODE_READ_UNIT, row, "1", 4), 0) << row;
        EXPECT_EQ(send_row(row, 4).result, 0) << row;
        EXPECT_EQ(send_row(row, 4).output, "") << row;
    }
    // Parts of the format that the tables do not have are bad replies.
    EXPECT_EQ(read_value(MODE_READ_UNIT, 71, "3", 1), 0);
    EXPECT_EQ(read_value(MODE_READ_UNIT, 72, "5", 1), 0);
    for (const TapTerminal& t : config.tap) EXPECT_STREQ(t.phone_number, "");
}

TEST_F(RadioRows, TapFormatIsReadFromTheUnitInTwoParts) {
    ASSERT_EQ(read_value(MODE_READ_UNIT, 71, "2", 3), 1);
    ASSERT_EQ(read_value(MODE_READ_UNIT, 72, "4", 3), 1);
    EXPECT_EQ(config.tap[2].format, 14);
    ASSERT_EQ(read_value(MODE_READ_UNIT, 69, "  9,5551234  ", 3), 1);
    EXPECT_STREQ(config.tap[2].phone_number, "9,5551234  ");
}

TEST_F(RadioRows, OneTerminalWithoutIndexBeforeVersion2) {
    use_version("1.50");
    TapTerminal& t = config.tap[0];
    copy_text(t.phone_number, "5550000", 30);
    copy_text(t.password, "PW", 6);
    t.format = 4 * 3 + 1;
    EXPECT_EQ(write_line(65, 1, 1, true).output,
              "\n\n** TAP PAGING TERMINALS **\n\nTAP PHONE NUMBER:                                 5550000\n");
    EXPECT_EQ(write_line(66).output, "TAP PASSWORD:                                     PW\n");
    EXPECT_EQ(send_row(65).output, "1755550000");
    EXPECT_EQ(send_row(66).output, "176PW");
    EXPECT_EQ(send_row(67).output, "1771");
    EXPECT_EQ(send_row(68).output, "1784");
    EXPECT_EQ(send_row(65, 2).output, "");
    EXPECT_EQ(find_row_by_label("TAP FORMAT"), END_CMD_LIST_ROW);
    EXPECT_EQ(read_value(MODE_READ_FILE, 73, "  1.  1200 e\n"), 1);  // ignored below 2.0
    EXPECT_EQ(t.format, 13);
    ASSERT_EQ(read_value(MODE_READ_FILE, 65, "   12345\n"), 1);
    EXPECT_STREQ(t.phone_number, "12345");
}

TEST_F(RadioRows, PhoneSectionHeading) {
    config.phone.pulse_dial = 1;
    EXPECT_EQ(write_line(59).output,
              "\n\n** PHONE PARAMETERS **\n\nPHONE TYPE (0=TONE 1=PULSE):                      1\n");
    EXPECT_EQ(write_line(49).output.rfind("\n\n** RADIO PARAMETERS **\n\nRADIO ACCESS CODE:", 0), 0u);
    ASSERT_EQ(read_value(MODE_READ_FILE, 62, "20\n"), 1);
    EXPECT_EQ(send_row(62).output, "17320");
}

} // namespace
} // namespace kova::test
