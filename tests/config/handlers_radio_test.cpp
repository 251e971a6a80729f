// Radio, POCSAG, telephone and TAP terminal rows.
#include "codec_test_util.h"

namespace kova::test {
namespace {

using RadioRows = CodecTest;

TEST_F(RadioRows, DelaysAreSecondsInFilesAndTenthsOnTheUnit) {
    // The float nearest to 0.7 is slightly below it, so a conversion to tenths that cut off the
    // fraction could give 6. The expected command 192 with value 7 requires rounding.
    config.radio.prekey_delay = 0.7f;
    EXPECT_EQ(value_of(write_line(row("RADIO PRE-KEY DELAY"))), "0.70\n");
    EXPECT_EQ(send_row(row("RADIO PRE-KEY DELAY")).output, "1927");
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("RADIO PRE-KEY DELAY"), "7"), 1);
    EXPECT_FLOAT_EQ(config.radio.prekey_delay, 0.7f);
    ASSERT_EQ(read_value(MODE_READ_FILE, row("RADIO BUSY DELAY"), " 25.5\n"), 1);
    EXPECT_EQ(send_row(row("RADIO BUSY DELAY")).output, "194255");
    // A lone decimal point contains no digits, so it is a failed read and not a delay of zero.
    EXPECT_EQ(read_value(MODE_READ_FILE, row("RADIO BUSY DELAY"), " .\n"), 0);
}

// Type and baud rate share one number, type * 3 + speed, so type 1 with speed 2 is 5. Each file
// line must replace only its own part and keep the other, otherwise the result would depend on the
// order of the lines.
TEST_F(RadioRows, PocsagFormatIsTheSameWhicheverLineComesFirst) {
    const char* orders[][2] = {{"1\n", "2\n"}, {"2\n", "1\n"}};
    for (int k = 0; k < 2; ++k) {
        config.pocsag.pocsag_format = 0;
        const int speed = row("POCSAG BAUD RATE"), type = row("POCSAG TYPE (ALPHA=1 NUMERIC=0)");
        const int first = k == 0 ? type : speed;
        const int second = k == 0 ? speed : type;
        ASSERT_EQ(read_value(MODE_READ_FILE, first, orders[k][0]), 1);
        ASSERT_EQ(read_value(MODE_READ_FILE, second, orders[k][1]), 1);
        EXPECT_EQ(config.pocsag.pocsag_format, 5) << k;
    }
    // The speed row sends the combined number and the type row sends nothing, so the unit receives
    // the format once.
    EXPECT_EQ(send_row(row("POCSAG BAUD RATE")).output, "1965");
    EXPECT_EQ(send_row(row("POCSAG TYPE (ALPHA=1 NUMERIC=0)")).output, "");
    const std::string speed = write_line(row("POCSAG BAUD RATE")).output;
    EXPECT_EQ(speed.rfind("\n\n** POCSAG FORMAT **\n\n** BAUD RATES: 0 =  512 baud\n", 0), 0u);
    EXPECT_EQ(speed.substr(speed.size() - 2), "2\n");
    EXPECT_EQ(value_of(write_line(row("POCSAG TYPE (ALPHA=1 NUMERIC=0)"))), "1\n");
    ASSERT_EQ(read_value(MODE_READ_FILE, row("POCSAG TYPE (ALPHA=1 NUMERIC=0)"), "0\n"), 1);
    // Clearing the type keeps the speed: 0 * 3 + 2 is 2.
    EXPECT_EQ(config.pocsag.pocsag_format, 2);
    ASSERT_EQ(read_value(MODE_READ_FILE, row("POCSAG TYPE (ALPHA=1 NUMERIC=0)"), "7\n"), 1);  // neither 0 nor 1: no change
    EXPECT_EQ(config.pocsag.pocsag_format, 2);
    // In a unit reply the speed row takes the whole combined number, unlike the file line, which
    // holds the speed alone. The 4 is stored as it stands, meaning type 1 and speed 1.
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("POCSAG BAUD RATE"), "4"), 1);
    EXPECT_EQ(config.pocsag.pocsag_format, 4);
}

TEST_F(RadioRows, TwoToneAndPocsagNeedOptionBit1TapAndDetectionBit2) {
    config.system.system_options = OPT_TAP;
    for (int r : {row("TWO TONE TIMING"), row("POCSAG BAUD RATE"), row("POCSAG TYPE (ALPHA=1 NUMERIC=0)"), row("POCSAG DATA INVERT (NORMAL=0 INVERT=1)")}) {
        EXPECT_EQ(write_line(r).output, "") << r;
        EXPECT_EQ(send_row(r).output, "") << r;
    }
    EXPECT_NE(write_line(row("DETECT RING (1=YES 0=NO)")).output, "");
    config.system.system_options = OPT_TWO_TONE_POCSAG;
    EXPECT_EQ(write_line(row("TWO TONE TIMING")).output.rfind("\n\n** TWO TONE TIMING OPTIONS **\n\n** 0 = (0.4    0    0.4    3.0)\n", 0), 0u);
    for (int r : {row("DETECT RING (1=YES 0=NO)"), row("DETECT ANSWER (1=YES 0=NO)"), row("TAP PHONE NUMBER"), row("TAP PASSWORD"), row("177"), row("178"), row("TAP PHONE NUMBER", 2), row("TAP PASSWORD", 2), row("177", 2), row("178", 2), row("TAP FORMAT")}) {
        EXPECT_EQ(write_line(r, 1, 1, true).output, "") << r;
        EXPECT_EQ(send_row(r).output, "") << r;
        // With the TAP option off, a reply is still accepted, so an absent feature does not make a
        // read fail.
        EXPECT_EQ(read_value(MODE_READ_UNIT, r, "1"), 1) << r;
    }
}

TEST_F(RadioRows, TapTerminalsFromVersion2AreIndexedWithOneDigit) {
    use_version("2.00");
    TapTerminal& t = config.tap[1];
    copy_text(t.phone_number, "5551234", 30);
    copy_text(t.password, "SECRET", 6);
    // The terminal format packs two choices as speed * 3 + parity. Parity is 0 for none, 1 for odd
    // and 2 for even, so this value is 8.
    t.format = 2 * 3 + 2;  // 2400 baud, even parity
    EXPECT_EQ(write_line(row("TAP PHONE NUMBER"), 1, 1, true).output, "");  // the old rows write nothing from 2.0
    // The second argument of row picks the second row with the same label. These later rows carry
    // the terminal number, in the written line and as a single digit after the command: 175, 2,
    // then 5551234.
    EXPECT_EQ(write_line(row("TAP PHONE NUMBER", 2), 2).output, "\nTAP PHONE NUMBER:  2.                             5551234\n");
    EXPECT_EQ(write_line(row("TAP PHONE NUMBER", 2), 1, 1, true).output.rfind("\n\n** TAP PAGING TERMINALS **\n\nTAP PHONE NUMBER:  1.", 0), 0u);
    EXPECT_EQ(write_line(row("TAP PASSWORD", 2), 2).output, "TAP PASSWORD:  2.                                 SECRET\n");
    EXPECT_EQ(write_line(row("TAP FORMAT"), 2).output, "TAP FORMAT:  2.                                   2400 e/7/1\n");
    EXPECT_EQ(send_row(row("TAP PHONE NUMBER", 2), 2).output, "17525551234");
    EXPECT_EQ(send_row(row("TAP PASSWORD", 2), 2).output, "1762SECRET");
    // Command 177 carries the parity and 178 the speed. Both happen to be 2 for this terminal.
    EXPECT_EQ(send_row(row("177", 2), 2).output, "17722");
    EXPECT_EQ(send_row(row("178", 2), 2).output, "17822");
    // Terminal 1 has no phone number yet, so only the command and the terminal digit are sent.
    EXPECT_EQ(send_row(row("TAP PHONE NUMBER"), 1).output, "1751");  // terminal 1 again through the old rows

    // Reading: the label resolves to the old rows, which read the terminal number themselves.
    ASSERT_EQ(read_value(MODE_READ_FILE, find_row_by_label("TAP PHONE NUMBER"),
                         "  3.                             999000\n"),
              1);
    // No index was passed; the 3 at the start of the line selected element 2.
    EXPECT_STREQ(config.tap[2].phone_number, "999000");
    ASSERT_EQ(read_value(MODE_READ_FILE, find_row_by_label("TAP FORMAT"), "  1.   4800 O/7/1\n"), 1);
    // 4800 is speed 3 and the parity letter is accepted in upper case, giving 3 * 3 + 1 = 10.
    EXPECT_EQ(config.tap[0].format, 3 * 3 + 1);
    ASSERT_EQ(read_value(MODE_READ_FILE, row("TAP FORMAT"), "  1.   300 n/8/1\n"), 1);
    EXPECT_EQ(config.tap[0].format, 0);
    ASSERT_EQ(read_value(MODE_READ_FILE, row("TAP FORMAT"), "  1.   19200 x\n"), 1);  // unknown speed and parity
    EXPECT_EQ(config.tap[0].format, 0);
}

TEST_F(RadioRows, TapLinesForTerminalsOutsideOneToThreeAreRefused) {
    use_version("2.10");
    // From version 2 the first number in the line is the terminal number. In the third line the
    // phone number itself is therefore taken as a terminal and refused as out of range.
    for (const char* line : {"  4.  5551234\n", "  0.  5551234\n", "  5551234\n", "\n"})
        EXPECT_EQ(read_value(MODE_READ_FILE, row("TAP PHONE NUMBER"), line), 0) << line;
    // The last of these lines names a valid terminal but has no parity, and a format needs both
    // parts.
    for (const char* line : {"  4.  1200 e/7/1\n", "  0.  1200 e\n", "  1.  1200\n"})
        EXPECT_EQ(read_value(MODE_READ_FILE, row("TAP FORMAT"), line), 0) << line;
    for (int r : {row("TAP PHONE NUMBER", 2), row("TAP PASSWORD", 2), row("177", 2), row("178", 2)}) {
        EXPECT_EQ(read_value(MODE_READ_UNIT, r, "1", 4), 0) << r;
        EXPECT_EQ(send_row(r, 4).result, 0) << r;
        EXPECT_EQ(send_row(r, 4).output, "") << r;
    }
    // Parts of the format that the tables do not have are bad replies.
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("177", 2), "3", 1), 0);
    // Speeds end at 4 and parities at 2. An unchecked parity of 3 would spill into the speed,
    // since 0 * 3 + 3 reads back as speed 1 with no parity.
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("178", 2), "5", 1), 0);
    for (const TapTerminal& t : config.tap) EXPECT_STREQ(t.phone_number, "");
}

TEST_F(RadioRows, TapFormatIsReadFromTheUnitInTwoParts) {
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("177", 2), "2", 3), 1);
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("178", 2), "4", 3), 1);
    // The two replies arrive separately and are merged: 4 * 3 + 2 is 14, the highest format there
    // is.
    EXPECT_EQ(config.tap[2].format, 14);
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("TAP PHONE NUMBER", 2), "  9,5551234  ", 3), 1);
    // Leading blanks of the reply are dropped, but trailing ones stay part of the number.
    EXPECT_STREQ(config.tap[2].phone_number, "9,5551234  ");
}

TEST_F(RadioRows, OneTerminalWithoutIndexBeforeVersion2) {
    use_version("1.50");
    TapTerminal& t = config.tap[0];
    copy_text(t.phone_number, "5550000", 30);
    copy_text(t.password, "PW", 6);
    t.format = 4 * 3 + 1;
    EXPECT_EQ(write_line(row("TAP PHONE NUMBER"), 1, 1, true).output,
              "\n\n** TAP PAGING TERMINALS **\n\nTAP PHONE NUMBER:                                 5550000\n");
    EXPECT_EQ(write_line(row("TAP PASSWORD")).output, "TAP PASSWORD:                                     PW\n");
    // Before version 2 there is a single terminal, so the value follows the command directly with
    // no terminal digit. Index 2 accordingly sends nothing.
    EXPECT_EQ(send_row(row("TAP PHONE NUMBER")).output, "1755550000");
    EXPECT_EQ(send_row(row("TAP PASSWORD")).output, "176PW");
    // Format 13 splits into 13 % 3 = 1 for command 177 and 13 / 3 = 4 for command 178.
    EXPECT_EQ(send_row(row("177")).output, "1771");
    EXPECT_EQ(send_row(row("178")).output, "1784");
    EXPECT_EQ(send_row(row("TAP PHONE NUMBER"), 2).output, "");
    // The label does not exist for this version, so the lookup returns the end-of-list row. Even
    // when the row is used directly, as below, the read returns 1 and the format stays 13.
    EXPECT_EQ(find_row_by_label("TAP FORMAT"), END_CMD_LIST_ROW);
    EXPECT_EQ(read_value(MODE_READ_FILE, row("TAP FORMAT"), "  1.  1200 e\n"), 1);  // ignored below 2.0
    EXPECT_EQ(t.format, 13);
    // The same kind of line that is refused from version 2 on is valid here, because its digits
    // are the phone number and not a terminal number.
    ASSERT_EQ(read_value(MODE_READ_FILE, row("TAP PHONE NUMBER"), "   12345\n"), 1);
    EXPECT_STREQ(t.phone_number, "12345");
}

TEST_F(RadioRows, PhoneSectionHeading) {
    config.phone.pulse_dial = 1;
    // This row opens its section, and the heading appears without the marker argument that the
    // point and TAP headings are given. The radio access code row does the same for its section.
    EXPECT_EQ(write_line(row("PHONE TYPE (0=TONE 1=PULSE)")).output,
              "\n\n** PHONE PARAMETERS **\n\nPHONE TYPE (0=TONE 1=PULSE):                      1\n");
    EXPECT_EQ(write_line(row("RADIO ACCESS CODE")).output.rfind("\n\n** RADIO PARAMETERS **\n\nRADIO ACCESS CODE:", 0), 0u);
    ASSERT_EQ(read_value(MODE_READ_FILE, row("PAUSE LENGTH P="), "20\n"), 1);
    // The value is sent without padding or an index: command 173, then 20.
    EXPECT_EQ(send_row(row("PAUSE LENGTH P=")).output, "17320");
}

} // namespace
} // namespace kova::test
