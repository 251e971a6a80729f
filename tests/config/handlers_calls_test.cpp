// Call lists, calls (composite unit record and file lines) and voice message names.
#include <algorithm>

#include "codec_test_util.h"
#include "rich_image.h"

namespace kova::test {
namespace {

using CallRows = CodecTest;

CallEntry& call(int l, int c) { return config.calls[l - 1][c - 1]; }
// The type is kept in the list, apart from the call's own data, and decides which member of v
// counts. A test has to set both.
std::int16_t& type(int l, int c) { return config.call_lists[l - 1].call_type[c - 1]; }

TEST_F(CallRows, EnabledDaysAsWordsAndDigits) {
    // Bit 0 is Sunday, bits 1 to 6 are Monday to Saturday and bit 7 is holidays, so 0x3E is Monday
    // to Friday.
    config.call_lists[2].enabled_days = 0x3E | 0x80;  // Monday to Friday and holidays
    EXPECT_EQ(value_of(write_line(row("ENABLED DAYS"), 3)), "Mo Tu We Th Fr Holiday\n");
    // Code 304, list 03, then one digit per day: the bit number plus one, and 0 for holidays.
    // Monday to Friday gives 23456.
    EXPECT_EQ(send_row(row("ENABLED DAYS"), 3).output, "30403234560");
    config.call_lists[2].enabled_days = 0;
    EXPECT_EQ(value_of(write_line(row("ENABLED DAYS"), 3)), "\n");
    // An empty set is still sent, as a command without digits, so the unit hears of it.
    EXPECT_EQ(send_row(row("ENABLED DAYS"), 3).output, "30403");

    // File words must match exactly, so "Mon", "Holidays" and "sa" set nothing, while unknown
    // words are passed over without an error. In a reply, separators and digits that stand for no
    // day are skipped: "2,3 0" gives Monday, Tuesday and holidays.
    const struct { std::int16_t mode; const char* in; int days; } cases[] = {
        {MODE_READ_FILE, " Holiday  Fr\tMo xx Su\n", 0x80 | 0x20 | 0x02 | 0x01},
        {MODE_READ_FILE, " Mon Holidays sa\n", 0},
        {MODE_READ_FILE, "\n", 0},
        {MODE_READ_UNIT, "2,3 0", 0x02 | 0x04 | 0x80},
        {MODE_READ_UNIT, "1234567", 0x7F},
        {MODE_READ_UNIT, "A123", 0},   // a reply starting with a letter is an empty set
        {MODE_READ_UNIT, "", 0},
        {MODE_READ_UNIT, "9", 0},
    };
    for (const auto& c : cases) {
        // A start value that equals none of the expected ones, so a handler that leaves the field
        // alone is noticed, even where 0 is expected.
        config.call_lists[2].enabled_days = 0x55;
        ASSERT_EQ(read_value(c.mode, row("ENABLED DAYS"), c.in, 3), 1) << c.in;
        EXPECT_EQ(config.call_lists[2].enabled_days, c.days) << c.in;
    }
}

TEST_F(CallRows, TimesOfDayAreStoredInSeconds) {
    ASSERT_EQ(read_value(MODE_READ_FILE, row("ENABLED TIME"), " 7:30\n", 1), 1);
    // 7 * 3600 + 30 * 60 = 27000.
    EXPECT_EQ(config.call_lists[0].enabled_time, 27000u);
    EXPECT_EQ(value_of(write_line(row("ENABLED TIME"), 1)), "7:30\n");
    // The unit takes four digits without a colon, so the hour gains a leading zero: 305, list 01,
    // 0730.
    EXPECT_EQ(send_row(row("ENABLED TIME"), 1).output, "305010730");
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("DISABLED TIME"), "2359", 10), 1);
    EXPECT_EQ(config.call_lists[9].disabled_time, 86340u);
    // Hours without minutes are refused in both forms.
    EXPECT_EQ(read_value(MODE_READ_FILE, row("DISABLED TIME"), " 7\n", 10), 0);
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("DISABLED TIME"), "23", 10), 0);
    // With no system options set, call list rows give neither a command nor a file line.
    config.system.system_options = 0;
    EXPECT_EQ(send_row(row("ENABLED TIME"), 1).output, "");
    EXPECT_EQ(write_line(row("ENABLED DAYS"), 1).output, "");
}

TEST_F(CallRows, CallListNameAndLegend) {
    copy_text(config.call_lists[0].name, "DAY CREW", 16);
    const std::string first = write_line(row("CALL LIST NAME"), 1, 1, true).output;
    EXPECT_EQ(first.rfind("\n\n** CALL LISTS **\n\n** ACKNOWLEDGE TYPES: 0 = NONE\n", 0), 0u);
    EXPECT_NE(first.find("FIRST ACKNOWLEDGE PAUSES ALARM\n\nCALL LIST NAME:  1.                               DAY CREW\n"),
              std::string::npos);
    // The block heading depends on the marker, but the legend of acknowledge types also stands
    // before the name of list 2, where no marker was given.
    EXPECT_EQ(write_line(row("CALL LIST NAME"), 2).output.rfind("\n\n** ACKNOWLEDGE TYPES: 0 = NONE\n", 0), 0u);
    EXPECT_EQ(send_row(row("CALL LIST NAME"), 1).output, "32001DAY CREW");
    // In a file the list number comes from the text, so "10." reaches the tenth list although
    // index 1 was passed. In a unit reply the passed index decides, as the last check of this test
    // shows.
    ASSERT_EQ(read_value(MODE_READ_FILE, row("CALL LIST NAME"), "  10.                              NIGHT CREW\n"), 1);
    EXPECT_STREQ(config.call_lists[9].name, "NIGHT CREW");
    EXPECT_EQ(read_value(MODE_READ_FILE, row("CALL LIST NAME"), "  11.  X\n"), 0);
    EXPECT_EQ(read_value(MODE_READ_FILE, row("CALL LIST NAME"), "  0.  X\n"), 0);
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("CALL LIST NAME"), "X", 11), 0);
}

TEST_F(CallRows, NamesStayOffTheUnitBeforeVersion3) {
    use_version("2.10");
    copy_text(config.call_lists[0].name, "KEEP", 16);
    copy_text(call(1, 1).name, "KEEP", 16);
    // Voice messages are indexed by their own number, so message 1 is entry 1, unlike lists and
    // calls.
    copy_text(config.voice_messages[1].name, "KEEP", 16);
    for (int r : {row("CALL LIST NAME"), row("321"), row("VOICE MESSAGE")}) {
        // Reading and sending both report success while doing nothing: a result of 0 would stand
        // for a failure rather than a row to pass over.
        EXPECT_EQ(read_value(MODE_READ_UNIT, r, "NEW", 1, 1), 1) << r;
        HandlerRun s = send_row(r, 1, 1);
        EXPECT_EQ(s.result, 1);
        EXPECT_EQ(s.output, "") << r;
    }
    EXPECT_STREQ(config.call_lists[0].name, "KEEP");
    EXPECT_STREQ(call(1, 1).name, "KEEP");
    EXPECT_STREQ(config.voice_messages[1].name, "KEEP");
    use_version("3.00");
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("321"), " CALL NAME SIXTEE", 4, 15), 1);
    // A reply that is too long is refused and the name read before stays. A file line that is too
    // long is cut to 16 characters instead.
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("321"), " CALL NAME SIXTEEN+", 4, 15), 0);   // longer than the name
    EXPECT_STREQ(call(4, 15).name, "CALL NAME SIXTEE");
    EXPECT_EQ(send_row(row("321"), 4, 15).output, "3210415CALL NAME SIXTEE");
}

TEST_F(CallRows, CompositeRecordCommandForEveryType) {
    CallEntry& c = call(2, 3);
    // Code 310, list 02, call 03; the type digit and the data for that type follow.
    const std::string head = "3100203";
    c.v.voice.siren = 1;
    c.v.voice.voice_plays = 2;
    copy_text(c.v.voice.phone_number, "5551234P9", 30);
    // After the type come the siren digit and two digits of plays: 1, 1, 02, 5551234P9. Only types
    // 1 and 4 add the phone number, though it is set throughout, and type 0 sends nothing after
    // its digit.
    const struct { int t; const char* tail; } voice[] = {
        {1, "11025551234P9"}, {4, "41025551234P9"}, {2, "2102"}, {3, "3102"}, {5, "5102"}, {0, "0"}};
    for (const auto& v : voice) {
        type(2, 3) = static_cast<std::int16_t>(v.t);
        EXPECT_EQ(send_row(row("310"), 2, 3).output, head + v.tail) << v.t;
    }

    type(2, 3) = CALL_TWO_TONE;
    c.v.two_tone.tone_a = 10000;
    c.v.two_tone.tone_b = 2500;
    // The tones are in tenths of a hertz and take five digits each, so 2500 goes out as 02500. The
    // siren and plays set through v.voice above are sent for this type too.
    EXPECT_EQ(send_row(row("310"), 2, 3).output, head + "61021000002500");

    type(2, 3) = CALL_POCSAG;
    copy_text(c.v.pocsag.capcode, "0123456", 7);
    c.v.pocsag.function_code = 3;
    EXPECT_EQ(send_row(row("310"), 2, 3).output, head + "701234563");
    copy_text(c.v.pocsag.capcode, "123", 7);  // seven characters, right-justified
    EXPECT_EQ(send_row(row("310"), 2, 3).output, head + "7    1233");

    type(2, 3) = CALL_TAP;
    copy_text(c.v.tap.tap_pager_id, "4455667", 15);
    c.v.tap.tap_service = 2;
    EXPECT_EQ(send_row(row("310"), 2, 3).output, head + "824455667");
    // Before version 2.00 the record has no service digit, so the pager ID follows the type
    // directly.
    use_version("1.50");
    EXPECT_EQ(send_row(row("310"), 2, 3).output, head + "84455667");

    type(2, 3) = 9;  // no such type: nothing to send, and the write fails
    HandlerRun r = send_row(row("310"), 2, 3);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.output, "");
}

TEST_F(CallRows, CompositeRecordRepliesByType) {
    CallEntry& c = call(1, 2);
    // Read by position: type 1, siren 1, plays 12, then the number with its leading blank dropped.
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("310"), "1112 555-1234", 1, 2), 1);
    EXPECT_EQ(type(1, 2), CALL_PHONE);
    EXPECT_EQ(c.v.voice.siren, 1);
    EXPECT_EQ(c.v.voice.voice_plays, 12);
    EXPECT_STREQ(c.v.voice.phone_number, "555-1234");
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("310"), "5003", 1, 2), 1);
    EXPECT_EQ(type(1, 2), CALL_RADIO_DTMF);
    EXPECT_EQ(c.v.voice.voice_plays, 3);
    // Type 6, siren 1, plays 05, then 10000 and 15000 without a separator, so both tones need all
    // five digits.
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("310"), "61051000015000", 1, 2), 1);
    EXPECT_EQ(c.v.two_tone.tone_a, 10000);
    EXPECT_EQ(c.v.two_tone.tone_b, 15000);
    EXPECT_EQ(c.v.two_tone.voice_plays, 5);
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("310"), "712345674", 1, 2), 1);
    EXPECT_STREQ(c.v.pocsag.capcode, "1234567");
    EXPECT_EQ(c.v.pocsag.function_code, 4);
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("310"), "83 998877", 1, 2), 1);
    EXPECT_EQ(c.v.tap.tap_service, 3);
    EXPECT_STREQ(c.v.tap.tap_pager_id, "998877");
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("310"), "0", 1, 2), 1);
    EXPECT_EQ(type(1, 2), CALL_NONE);

    // Each reply stops before a field its type needs: the plays, the siren, the second tone, the
    // function digit and the TAP data.
    const char* incomplete[] = {"11", "2", "610510000", "7123", "8"};
    for (const char* reply : incomplete) EXPECT_EQ(read_value(MODE_READ_UNIT, row("310"), reply, 1, 2), 0) << reply;
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("310"), "9", 1, 2), 0);
    type(1, 2) = CALL_RADIO;
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("310"), "", 1, 2), 0);  // no digit: the old type decides
    EXPECT_EQ(type(1, 2), CALL_RADIO);

    // Without a service digit in this version, all that follows the 8 is the pager ID.
    use_version("1.50");
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("310"), "8 12345", 1, 2), 1);
    EXPECT_STREQ(c.v.tap.tap_pager_id, "12345");
}

// The record is sent as "7", the capcode right-justified in seven and the function digit;
// a capcode shorter than seven must come back from that fixed layout.
TEST_F(CallRows, PocsagRecordWithShortCapcodeIsReadByPosition) {
    // "7 1234562" shows why position matters: the seven places after the 7 hold " 123456" and the
    // eighth holds function 2. Split at blanks, it would look like capcode 1234562 with no
    // function.
    const struct { const char* reply; int result; const char* capcode; int function; } cases[] = {
        {"712345674", 1, "1234567", 4},
        {"7 1234562", 1, "123456", 2},
        {"7  123451", 1, "12345", 1},
        {"7      93", 1, "9", 3},
        {"7       1", 1, "", 1},
        {"7 1234567 1", 1, "1234567", 1},  // blank-separated fields still read as words
        {"7 12345 2", 1, "12345", 2},
        {"7       ", 0, "", 0},            // no function digit
        {"7      1", 0, "", 0},            // one position short
        {"7       x", 0, "", 0},
        {"7123", 0, "", 0},
    };
    CallEntry& c = call(3, 3);
    for (const auto& k : cases) {
        // Old values that no case expects, so a field the handler did not set cannot pass.
        copy_text(c.v.pocsag.capcode, "OLD", 7);
        c.v.pocsag.function_code = 9;
        ASSERT_EQ(read_value(MODE_READ_UNIT, row("310"), k.reply, 3, 3), k.result) << k.reply;
        // For a refused reply only the result is checked; nothing is said here of what the fields
        // then hold.
        if (k.result != 1) continue;
        EXPECT_EQ(type(3, 3), CALL_POCSAG) << k.reply;
        EXPECT_STREQ(c.v.pocsag.capcode, k.capcode) << k.reply;
        EXPECT_EQ(c.v.pocsag.function_code, k.function) << k.reply;
    }
}

// Whatever a call record command carries, the same text as a reply gives the call back.
TEST(CallRecord, EveryRichCallReadsBackFromItsOwnCommand) {
    // Two versions, because the TAP record carries its service digit only from 2.00 on.
    for (const char* version : {"3.10", "1.50"}) {
        fill_rich_image(version, ALL_OPTIONS);
        for (int l = 1; l <= CALL_LIST_COUNT; ++l) {
            for (int c = 1; c <= CALLS_PER_LIST; ++c) {
                const HandlerRun sent = send_row(row("310"), l, c);
                ASSERT_EQ(sent.result, 1);
                const CallEntry before = call(l, c);
                const std::int16_t t = type(l, c);
                // Wipes the call and its type after the copies were taken, so whatever matches
                // below must have come from the reply.
                std::memset(&call(l, c).v, 0x11, sizeof call(l, c).v);
                type(l, c) = CALL_NONE;
                // Skips the seven characters of code, list and call (310, two digits, two digits);
                // the rest has the form of a reply.
                ASSERT_EQ(read_value(MODE_READ_UNIT, row("310"), sent.output.c_str() + 7, l, c), 1)
                    << version << " " << sent.output;
                EXPECT_EQ(type(l, c), t) << sent.output;
                const CallEntry& after = call(l, c);
                switch (t) {
                case CALL_PHONE:
                case CALL_OVERDIAL:
                    EXPECT_STREQ(after.v.voice.phone_number, before.v.voice.phone_number);
                    // These two types carry siren and plays as well as the number, so they go on
                    // to the checks of the other voice types.
                    [[fallthrough]];
                case CALL_RADIO:
                case CALL_SPEAKER:
                case CALL_RADIO_DTMF:
                    EXPECT_EQ(after.v.voice.siren, before.v.voice.siren) << sent.output;
                    EXPECT_EQ(after.v.voice.voice_plays, before.v.voice.voice_plays) << sent.output;
                    break;
                case CALL_TWO_TONE:
                    // Comparing all bytes works as long as the record carries the whole two-tone
                    // structure. A field added to it but not sent, or padding, would keep the 0x11
                    // fill and fail here.
                    EXPECT_EQ(std::memcmp(&after.v.two_tone, &before.v.two_tone, sizeof after.v.two_tone), 0)
                        << sent.output;
                    break;
                case CALL_POCSAG:
                    EXPECT_STREQ(after.v.pocsag.capcode, before.v.pocsag.capcode) << sent.output;
                    EXPECT_EQ(after.v.pocsag.function_code, before.v.pocsag.function_code) << sent.output;
                    break;
                case CALL_TAP:
                    EXPECT_STREQ(after.v.tap.tap_pager_id, before.v.tap.tap_pager_id) << sent.output;
                    // An earlier version does not send the service, so after the wipe there is
                    // nothing to compare it with.
                    if (system_version >= 2.0) {
                        EXPECT_EQ(after.v.tap.tap_service, before.v.tap.tap_service) << sent.output;
                    }
                    break;
                }
            }
        }
    }
    // This test does not use the fixture, so it must undo its own changes to the global image and
    // version for the tests after it.
    reset_config_image();
    previous_version = 0.0;
}

TEST_F(CallRows, PagingCallsOfMissingOptionsBecomeNoneCalls) {
    // Each reply is of a type whose option is not set: POCSAG and two-tone with TAP alone, and TAP
    // without it. The read still succeeds, so such a call does not stop a load.
    const struct { std::int16_t options; const char* reply; } cases[] = {
        {OPT_TAP, "712345674"}, {OPT_TAP, "61051000015000"}, {OPT_TWO_TONE_POCSAG, "82123"}};
    for (const auto& c : cases) {
        config.system.system_options = c.options;
        ASSERT_EQ(read_value(MODE_READ_UNIT, row("310"), c.reply, 3, 3), 1) << c.reply;
        EXPECT_EQ(type(3, 3), CALL_NONE) << c.reply;
    }
}

TEST_F(CallRows, CallIndicesOutsideTheTablesFail) {
    // There are ten lists of fifteen calls, so each pair is outside in at least one index: just
    // below, just above or far off.
    const int pairs[][2] = {{0, 1}, {11, 1}, {1, 0}, {1, 16}, {99, 15}};
    for (const auto& p : pairs) {
        for (int r : {row("321"), row("310")}) {
            EXPECT_EQ(read_value(MODE_READ_UNIT, r, "0", p[0], p[1]), 0) << r;
            EXPECT_EQ(send_row(r, p[0], p[1]).output, "") << r;
        }
        // Runs through the rows by number, so it counts on all the call lines standing between
        // these two in the table.
        for (int r = row("CALL NAME"); r <= row("TAP PAGER ID"); ++r) {
            // A call name takes its call number from the text, here "1.", so the second index does
            // not matter and the read succeeds for any valid list. The other lines rely on both
            // passed indices and fail.
            EXPECT_EQ(read_value(MODE_READ_FILE, r, "  1.  1\n", p[0], p[1]), r == row("CALL NAME") && p[0] >= 1 && p[0] <= 10 ? 1 : 0)
                << r << " " << p[0] << "/" << p[1];
            EXPECT_EQ(write_line(r, p[0], p[1]).result, 0) << r;
        }
    }
    for (int r : {row("ENABLED DAYS"), row("ENABLED TIME"), row("ACKNOWLEDGE TYPE")}) EXPECT_EQ(send_row(r, 11).result, 0) << r;
    EXPECT_EQ(read_value(MODE_READ_FILE, row("CALL NAME"), "  16.  X\n", 1, 16), 0);
}

// Which file lines a call of each type has.
TEST_F(CallRows, FileLinesFollowTheCallType) {
    // Rows are collected in table order and compared as a list, so each entry must name its rows
    // in that order too.
    const struct { int t; std::vector<int> rows; } cases[] = {
        {0, {row("CALL NAME"), row("CALL TYPE")}},
        {1, {row("CALL NAME"), row("CALL TYPE"), row("VOICE PLAYS"), row("SIREN (1=ON 0=OFF)"), row("PHONE NUMBER")}},
        {3, {row("CALL NAME"), row("CALL TYPE"), row("VOICE PLAYS"), row("SIREN (1=ON 0=OFF)")}},
        {4, {row("CALL NAME"), row("CALL TYPE"), row("VOICE PLAYS"), row("SIREN (1=ON 0=OFF)"), row("PHONE NUMBER")}},
        {6, {row("CALL NAME"), row("CALL TYPE"), row("VOICE PLAYS"), row("SIREN (1=ON 0=OFF)"), row("TWO TONE FREQUENCIES A&B")}},
        {7, {row("CALL NAME"), row("CALL TYPE"), row("POCSAG PAGER CAPCODE"), row("POCSAG PAGER FUNCTION CODE")}},
        {8, {row("CALL NAME"), row("CALL TYPE"), row("TAP PAGER ID")}},
    };
    for (const auto& c : cases) {
        type(5, 4) = static_cast<std::int16_t>(c.t);
        std::vector<int> written;
        for (int r = row("CALL NAME"); r <= row("TAP PAGER ID"); ++r)
            if (!write_line(r, 5, 4).output.empty()) written.push_back(r);
        EXPECT_EQ(written, c.rows) << c.t;
        // A line of another type cannot be read for this call.
        for (int r = row("VOICE REPEATS"); r <= row("TAP PAGER ID"); ++r) {
            // VOICE REPEATS is read but not written, so it cannot be found in c.rows; it belongs
            // to the voice and two-tone types, 1 to 6.
            bool belongs = r == row("VOICE REPEATS") ? (c.t >= 1 && c.t <= 6)
                                      : std::find(c.rows.begin(), c.rows.end(), r) != c.rows.end();
            if (!belongs) {
                // Two numbers satisfy even the two-tone line, so the refusal comes from the call
                // type and not from the form of the text.
                EXPECT_EQ(read_value(MODE_READ_FILE, r, " 1 2\n", 5, 4), 0) << r << " type " << c.t;
            }
        }
    }
}

TEST_F(CallRows, CallFileLineFormats) {
    type(1, 1) = CALL_TWO_TONE;
    ASSERT_EQ(read_value(MODE_READ_FILE, row("TWO TONE FREQUENCIES A&B"), " 1000.0 1500.0\n", 1, 1), 1);
    // Frequencies are written in hertz with one decimal and stored in tenths: 1000.0 becomes
    // 10000.
    EXPECT_EQ(call(1, 1).v.two_tone.tone_a, 10000);
    EXPECT_EQ(call(1, 1).v.two_tone.tone_b, 15000);
    EXPECT_EQ(value_of(write_line(row("TWO TONE FREQUENCIES A&B"), 1, 1)), "1000.0 1500.0\n");
    // Skips the seven characters of the head and four more for type, siren and plays, which leaves
    // the two tones.
    EXPECT_EQ(send_row(row("310"), 1, 1).output.substr(11), "1000015000");
    ASSERT_EQ(read_value(MODE_READ_FILE, row("TWO TONE FREQUENCIES A&B"), " 250.04 3499.96\n", 1, 1), 1);
    // Further decimals are rounded, not cut: 250.04 gives 2500, while 3499.96 is 34999.6 tenths
    // and gives 35000.
    EXPECT_EQ(call(1, 1).v.two_tone.tone_a, 2500);
    EXPECT_EQ(call(1, 1).v.two_tone.tone_b, 35000);
    EXPECT_EQ(read_value(MODE_READ_FILE, row("TWO TONE FREQUENCIES A&B"), " 1000.0\n", 1, 1), 0);
    // The label is accepted on reading and fills the same field as VOICE PLAYS, the only one of
    // the two that is written back.
    ASSERT_EQ(read_value(MODE_READ_FILE, find_row_by_label("VOICE REPEATS"), " 9\n", 1, 1), 1);
    EXPECT_EQ(call(1, 1).v.two_tone.voice_plays, 9);
    EXPECT_EQ(write_line(row("VOICE REPEATS"), 1, 1).output, "");
    EXPECT_EQ(value_of(write_line(row("VOICE PLAYS"), 1, 1)), "9\n");

    type(1, 2) = CALL_POCSAG;
    ASSERT_EQ(read_value(MODE_READ_FILE, row("POCSAG PAGER CAPCODE"), "   12345678\n", 1, 2), 1);
    // A capcode of more than seven characters is cut, not refused.
    EXPECT_STREQ(call(1, 2).v.pocsag.capcode, "1234567");
    EXPECT_EQ(value_of(write_line(row("POCSAG PAGER CAPCODE"), 1, 2)), "1234567\n");
    // An empty capcode (the editor allows one) is written as seven blanks and reads back.
    call(1, 2).v.pocsag.capcode[0] = '\0';
    const std::string blank = value_of(write_line(row("POCSAG PAGER CAPCODE"), 1, 2));
    EXPECT_EQ(blank, "       \n");
    // Something to overwrite, so the check shows that a blank line clears the capcode instead of
    // leaving it as it was.
    copy_text(call(1, 2).v.pocsag.capcode, "999", 7);
    ASSERT_EQ(read_value(MODE_READ_FILE, row("POCSAG PAGER CAPCODE"), ("   " + blank).c_str(), 1, 2), 1);
    EXPECT_STREQ(call(1, 2).v.pocsag.capcode, "");

    // The "2." in the text wins over the passed index 7, so the name goes to call 2, cut to its 16
    // characters.
    ASSERT_EQ(read_value(MODE_READ_FILE, row("CALL NAME"), "  2.                               SITE MANAGER CELL+\n", 1, 7), 1);
    EXPECT_STREQ(call(1, 2).name, "SITE MANAGER CEL");
    const std::string first = write_line(row("CALL NAME"), 1, 1, true).output;
    EXPECT_EQ(first.rfind("\n\n** CALL TYPES **\n** 0 = NONE\n** 1 = PHONE      5 = RADIO DTMF\n", 0), 0u);
    EXPECT_NE(first.find("** 4 = OVERDIAL   8 = TAP PAGING\n\nCALL NAME:  1."), std::string::npos);
    // Without the marker a call name has just a blank line before it; the legend of call types
    // comes with the marker.
    EXPECT_EQ(write_line(row("CALL NAME"), 1, 2).output.rfind("\nCALL NAME:  2.", 0), 0u);
}

TEST_F(CallRows, TapPagerIdCarriesItsServiceAsTheIndex) {
    use_version("2.00");
    type(1, 1) = CALL_TAP;
    CallEntry& c = call(1, 1);
    copy_text(c.v.tap.tap_pager_id, "123456789012345", 15);
    for (int service : {2, 0, 7}) {  // 0 and 7 only come from a unit reply
        c.v.tap.tap_service = static_cast<std::int16_t>(service);
        const std::string line = write_line(row("TAP PAGER ID"), 1, 1).output;
        // What looks like an index in this line is the service number, so the pager ID and its
        // service travel together.
        EXPECT_EQ(line.substr(0, 17), "TAP PAGER ID:  " + std::to_string(service) + ".");
        // Clears both fields first, so the values checked below can only come from the line just
        // written.
        c.v.tap.tap_service = 5;
        std::memset(c.v.tap.tap_pager_id, 0, sizeof c.v.tap.tap_pager_id);
        // Skips the 13 characters of "TAP PAGER ID:", since a handler is given the text after the
        // colon.
        ASSERT_EQ(read_value(MODE_READ_FILE, row("TAP PAGER ID"), line.c_str() + 13, 1, 1), 1);
        EXPECT_EQ(c.v.tap.tap_service, service);
        EXPECT_STREQ(c.v.tap.tap_pager_id, "123456789012345");
    }
    // From version 2.00 on, the service must be there and be a single digit; 12, -1 and a blank
    // line are refused.
    EXPECT_EQ(read_value(MODE_READ_FILE, row("TAP PAGER ID"), "  12.   55\n", 1, 1), 0);
    EXPECT_EQ(read_value(MODE_READ_FILE, row("TAP PAGER ID"), "  -1.   55\n", 1, 1), 0);
    EXPECT_EQ(read_value(MODE_READ_FILE, row("TAP PAGER ID"), "   \n", 1, 1), 0);

    // Before 2.00 the line has no service, so it is written without an index and the whole value
    // is read as the pager ID.
    use_version("1.50");
    EXPECT_EQ(write_line(row("TAP PAGER ID"), 1, 1).output, "TAP PAGER ID:                                     123456789012345\n");
    ASSERT_EQ(read_value(MODE_READ_FILE, row("TAP PAGER ID"), "    2468\n", 1, 1), 1);
    EXPECT_STREQ(c.v.tap.tap_pager_id, "2468");
}

TEST_F(CallRows, VoiceMessageNamesOneToNinetyNine) {
    copy_text(config.voice_messages[1].name, "FIRE IN BUILDING", 16);
    EXPECT_EQ(write_line(row("VOICE MESSAGE"), 1, 1, true).output,
              "\n\n** VOICE MESSAGES **\n\nVOICE MESSAGE:  1.                                FIRE IN BUILDING\n");
    // Code 219, message 01, then the name, here at its full 16 characters.
    EXPECT_EQ(send_row(row("VOICE MESSAGE"), 1).output, "21901FIRE IN BUILDING");
    ASSERT_EQ(read_value(MODE_READ_FILE, row("VOICE MESSAGE"), "  99.                              LAST ONE\n"), 1);
    EXPECT_STREQ(config.voice_messages[99].name, "LAST ONE");
    for (const char* bad : {"  0.  X\n", "  100.  X\n", "\n"})
        EXPECT_EQ(read_value(MODE_READ_FILE, row("VOICE MESSAGE"), bad), 0) << bad;
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("VOICE MESSAGE"), "X", 0), 0);
    EXPECT_EQ(send_row(row("VOICE MESSAGE"), 0).output, "");
    // Entry 0 has a fixed name outside the numbers 1 to 99; the refused reads above must not have
    // touched it.
    EXPECT_STREQ(config.voice_messages[0].name, "DEFAULT");
}

} // namespace
} // namespace kova::test
