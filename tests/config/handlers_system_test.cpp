// System values, holidays, users and the built-in alarms.
#include "codec_test_util.h"

namespace kova::test {
namespace {

using SystemRows = CodecTest;

// One row of a family: a value stored, its file value text and the command sent.
struct FamilyCase {
    // Index into the parameter table. The same row and index1 serve the read, the write and the
    // send of a case, so all three meet the same stored field.
    int row;
    int index1;
    const char* file_in;   // value text read from a file
    const char* file_out;  // value text written back (after the label part)
    // Three-digit code of the row, then the value in the unit's own form: 107 and 120 give
    // "107120". Fields of fixed width are padded, so the call lists 10, 3 and 5 after code 123
    // become "123100305".
    const char* command;
};

// Takes one value per kind of field through a file read, a file write and a send. The written and
// sent texts come from what the read stored, not from the input, so a limit on reading shows in
// both: "12" for the panic enable is stored as 1, written as "1" and sent as 1 after code 130.
// Times change shape between the two: "0:05" goes back to the file as it was, but to the unit as
// 122, 000 and 05.
TEST_F(SystemRows, FamiliesReadWriteAndSendExactly) {
    const FamilyCase cases[] = {
        {row("MAIL BOX LENGTH"), 1, " 120\n", "120\n", "107120"},                       // integer
        {row("MENU TIMEOUT"), 1, "-3\n", "-3\n", "108-3"},
        {row("PANIC ENABLE (1=ON 0=OFF)"), 1, "12\n", "1\n", "1301"},                            // panic enable reads one digit
        {row("ALLS WELL CALL LISTS"), 1, "  10 3  5\n", "10  3  5\n", "123100305"},         // call lists
        {row("PANIC CALL LISTS"), 1, "010203\n", "1  2  3\n", "131010203"},
        {row("ALLS WELL VOICE MSG NUMBER"), 1, "99\n", "99\n", "12499"},                          // message number
        {row("PANIC VOICE MSG NUMBER"), 1, "123\n", "12\n", "13212"},                         // panic messages: two digits
        {row("SYSTEM ID MESSAGE"), 1, "7\n", "7\n", "10607"},                             // id message: two digits sent
        {row("ALLS WELL INTERVAL"), 1, "168:59\n", "168:59\n", "12116859"},               // hours:minutes
        {row("ALLS WELL START TIME"), 1, "0:05\n", "0:05\n", "12200005"},
        {row("SYSTEM NAME"), 1, "  NORTH GATE PUMP STATION 7\n", "NORTH GATE PUMP STAT\n", "119NORTH GATE PUMP STAT"},
        {row("ALLS WELL OVERDIAL"), 1, "12345678901234567890\n", "1234567890123456\n", "1271234567890123456"},
        {row("POWER LOSS SELF CLEAR (1=ON 0=OFF)"), 1, "1\n", "1\n", "1411"},
    };
    // The cases run one after another on the same configuration. Each stores its own value before
    // it is written and sent, so nothing depends on an earlier case.
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.row);
        // Must come first and must succeed: the write and the send below take the value from the
        // configuration this read fills.
        ASSERT_EQ(read_value(MODE_READ_FILE, c.row, c.file_in, c.index1), 1);
        HandlerRun w = write_line(c.row, c.index1);
        EXPECT_EQ(w.result, 1);
        EXPECT_EQ(value_of(w), c.file_out);
        HandlerRun s = send_row(c.row, c.index1);
        EXPECT_EQ(s.result, 1);
        EXPECT_EQ(s.output, c.command);
    }
}

// A read that finds no usable number returns 0 and leaves the stored value alone. The message
// numbers are the exception: from the unit, and for the id message also from a file, such text
// counts as 0 and the read succeeds.
TEST_F(SystemRows, ReadsWithoutANumberFailExceptWhereTheyStoreZero) {
    // Both start at 5, since a field already holding 0 could not show the difference between a
    // value left alone and a stored zero.
    config.alarms[SOURCE_ALLS_WELL].normal_message = 5;
    config.system.id_message = 5;
    const struct { std::int16_t mode; int row; const char* in; int result; } cases[] = {
        {MODE_READ_FILE, row("MAIL BOX LENGTH"), "\n", 0},     {MODE_READ_UNIT, row("MAIL BOX LENGTH"), "", 0},
        {MODE_READ_FILE, row("ALLS WELL CALL LISTS"), "10 3\n", 0}, {MODE_READ_UNIT, row("ALLS WELL CALL LISTS"), "1003", 0},
        {MODE_READ_FILE, row("ALLS WELL INTERVAL"), "168 59\n", 0}, {MODE_READ_UNIT, row("ALLS WELL INTERVAL"), "168", 0},
        {MODE_READ_FILE, row("SYSTEM TYPE"), "   \n", 0},  {MODE_READ_UNIT, row("SYSTEM VERSION"), "", 0},
        {MODE_READ_FILE, row("TOTAL VOICE MEMORY"), "x\n", 0},    {MODE_READ_FILE, row("REMAINING VOICE MEMORY"), "\n", 0},
        {MODE_READ_FILE, row("ALLS WELL VOICE MSG NUMBER"), "\n", 0},    // an alarm message needs its number in a file
    };
    for (const auto& c : cases) EXPECT_EQ(read_value(c.mode, c.row, c.in), c.result) << c.row << " " << c.in;
    // The last case of the table was an empty file line for this very field, so the 5 shows that a
    // failed read does not write to it.
    EXPECT_EQ(config.alarms[SOURCE_ALLS_WELL].normal_message, 5);

    // The same field and again no number, but in unit mode: the result is 1 and the 5 is replaced
    // by 0.
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("ALLS WELL VOICE MSG NUMBER"), "??"), 1);  // the unit's reply stores 0
    EXPECT_EQ(config.alarms[SOURCE_ALLS_WELL].normal_message, 0);
    EXPECT_EQ(read_value(MODE_READ_FILE, row("SYSTEM ID MESSAGE"), "\n"), 1);   // the id message also from a file
    EXPECT_EQ(config.system.id_message, 0);
}

// The unit sends times without a separator, so the digits are split by position: three for the
// hours, two for the minutes. The interval is kept as a single count of minutes.
TEST_F(SystemRows, UnitTimesAreThreeDigitHoursAndTwoDigitMinutes) {
    // "16859" splits into 168 and 59, which makes 168 * 60 + 59 = 10139 minutes.
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("ALLS WELL INTERVAL"), "16859"), 1);
    EXPECT_EQ(config.interval, 168u * 60 + 59);
    // The leading zeros belong to the hours: 001 and 30 make 90 minutes, not 130.
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("ALLS WELL INTERVAL"), "00130"), 1);
    EXPECT_EQ(config.interval, 90u);
    // Absurd file values are kept inside the field instead of wrapping.
    ASSERT_EQ(read_value(MODE_READ_FILE, row("ALLS WELL INTERVAL"), "99999999999999999999:5\n"), 1);
    // This is the largest unsigned 32-bit value. Hours too large for the field stop there, and the
    // 5 minutes added on top must not carry the sum past it to a small number.
    EXPECT_EQ(config.interval, 4294967295u);
    ASSERT_EQ(read_value(MODE_READ_FILE, row("ALLS WELL INTERVAL"), "-2:00\n"), 1);
    // The field is unsigned, so negative hours become 0; converted as they are, they would turn
    // into a huge interval.
    EXPECT_EQ(config.interval, 0u);
}

// The answer argument sets what the unit replies to the command. With message 0 the command still
// goes out but the result is 1 even when the answer is 0; with another message number the answer
// decides the result.
TEST_F(SystemRows, MessageZeroIsSentAndCountsAsDoneWhateverTheUnitSays) {
    config.alarms[SOURCE_PANIC].alarm_message = 0;
    HandlerRun r = send_row(row("PANIC VOICE MSG ALARM NUMBER"), 1, 1, /*answer=*/0);
    EXPECT_EQ(r.output, "1330");
    EXPECT_EQ(r.result, 1);
    // The counterpart: the same row and the same answer of 0, but message 4, and now the refusal
    // comes through as 0.
    config.alarms[SOURCE_PANIC].alarm_message = 4;
    EXPECT_EQ(send_row(row("PANIC VOICE MSG ALARM NUMBER"), 1, 1, 0).result, 0);
    config.system.id_message = 0;
    r = send_row(row("SYSTEM ID MESSAGE"), 1, 1, 0);
    // The id message is sent with two digits, so zero is "00" after code 106, while the panic
    // alarm number above is a single "0" after code 133.
    EXPECT_EQ(r.output, "10600");
    EXPECT_EQ(r.result, 1);
}

// These rows can be read from both sides but are never sent to the unit. Only the first word is
// taken, after any leading blanks, and reading the version also sets the number in system_version
// that decides which rows are valid.
TEST_F(SystemRows, TypeAndVersionAreReadOnlyWords) {
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("SYSTEM TYPE"), "  M8420PLUSXL extra"), 1);
    // The word is cut to nine characters, so "M8420PLUSXL" loses its "XL"; " extra" lies beyond
    // the first word.
    EXPECT_STREQ(config.system.system_type, "M8420PLUS");
    ASSERT_EQ(read_value(MODE_READ_FILE, row("SYSTEM VERSION"), " 2.10 beta\n"), 1);
    EXPECT_STREQ(config.system.version_text, "2.10");
    // The text keeps "2.10" as it was, while the number is 2.1. The two are compared separately
    // because the final zero survives only in the text.
    EXPECT_DOUBLE_EQ(system_version, 2.1);
    // A version that is no number is still accepted, and system_version becomes 0.0 instead of
    // keeping the 2.1 of the read before.
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("SYSTEM VERSION"), "ABC"), 1);
    EXPECT_DOUBLE_EQ(system_version, 0.0);
    for (int r : {row("SYSTEM TYPE"), row("SYSTEM VERSION"), row("SYSTEM OPTIONS"), row("TOTAL VOICE MEMORY"), row("REMAINING VOICE MEMORY")}) EXPECT_EQ(send_row(r).output, "") << r;
    // The last argument marks the row as first of its block, which puts the section heading before
    // the label. rfind with position 0 looks at the start of the text only, so 0 means that the
    // output begins with the heading.
    EXPECT_EQ(write_line(row("SYSTEM TYPE"), 1, 1, true).output.rfind("\n\n** SYSTEM PARAMETERS **\n\nSYSTEM TYPE:", 0), 0u);
}

// Two labels lead to one stored number. Only the REMAINING row writes it, so a file from version 3
// holds it once, and with 2.10 it is not written at all. Reading under the TOTAL label still fills
// the same field.
TEST_F(SystemRows, VoiceMemoryIsWrittenOnceAndOnlyFromVersion3) {
    config.system.remaining_voice_memory = 321;
    EXPECT_EQ(write_line(row("TOTAL VOICE MEMORY")).output, "");
    EXPECT_EQ(value_of(write_line(row("REMAINING VOICE MEMORY"))), "321\n");
    use_version("2.10");
    EXPECT_EQ(write_line(row("REMAINING VOICE MEMORY")).output, "");
    // The row is looked up by its label here, as the version in force affects which row a label
    // finds. What it reads lands in remaining_voice_memory.
    ASSERT_EQ(read_value(MODE_READ_FILE, find_row_by_label("TOTAL VOICE MEMORY"), " 55\n"), 1);
    EXPECT_EQ(config.system.remaining_voice_memory, 55);
}

// The field holds an index into a table of speeds: files carry the speed itself, the unit gets and
// gives the index. So 1 is written as 2400, and 19200 is read as 4.
TEST_F(SystemRows, Rs232SpeedExistsFrom3AndIsForcedAfterAnOlderConfiguration) {
    config.system.rs232_baud = 1;
    EXPECT_EQ(value_of(write_line(row("RS232 BAUD RATE"))), "2400\n");
    ASSERT_EQ(read_value(MODE_READ_FILE, row("RS232 BAUD RATE"), " 19200\n"), 1);
    EXPECT_EQ(config.system.rs232_baud, 4);
    ASSERT_EQ(read_value(MODE_READ_FILE, row("RS232 BAUD RATE"), " 1234\n"), 1);  // not a speed: unchanged
    EXPECT_EQ(config.system.rs232_baud, 4);
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("RS232 BAUD RATE"), "7"), 0);       // not an index of the table
    EXPECT_EQ(config.system.rs232_baud, 4);
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("RS232 BAUD RATE"), "2"), 1);
    // Code 110 followed by the index 2, not by the speed.
    EXPECT_EQ(send_row(row("RS232 BAUD RATE")).output, "1102");
    // With a configuration that came from before version 3, the send ignores the stored 2, sends 4
    // (19200) and also stores that 4, as the check after it shows.
    previous_version = 2.5;
    EXPECT_EQ(send_row(row("RS232 BAUD RATE")).output, "1104");
    EXPECT_EQ(config.system.rs232_baud, 4);

    use_version("2.10");
    config.system.rs232_baud = 1;
    EXPECT_EQ(write_line(row("RS232 BAUD RATE")).output, "");
    EXPECT_EQ(send_row(row("RS232 BAUD RATE")).output, "");
    // Before version 3 the line is accepted, so that reading the file can go on, but its value is
    // dropped and the 1 set above stays.
    EXPECT_EQ(read_value(MODE_READ_FILE, row("RS232 BAUD RATE"), " 9600\n"), 1);
    EXPECT_EQ(config.system.rs232_baud, 1);
}

// A holiday is kept with tm_mon counted from 0 and a two-digit year, so 12/25/95 is stored as
// month 11, day 25, year 95. Files write it with slashes after its number; the unit gets the
// number and the date as plain digits.
TEST_F(SystemRows, HolidayDatesInFilesAndOnTheUnit) {
    // The index passed is 9 but the line says 3, and entry 3, at position 2 of the array, is the
    // one filled.
    ASSERT_EQ(read_value(MODE_READ_FILE, row("HOLIDAYS"), "  3.                                    12/25/95\n", 9), 1);
    const Holiday& h = config.holidays[2];  // the number in the line picks the entry
    EXPECT_EQ(h.tm_mday, 25);
    EXPECT_EQ(h.tm_mon, 11);
    EXPECT_EQ(h.tm_year, 95);
    EXPECT_EQ(write_line(row("HOLIDAYS"), 3).output,
              "HOLIDAYS:  3.                                     12/25/95\n");
    // Code 104, the entry as 03, then 12, 25 and 95.
    EXPECT_EQ(send_row(row("HOLIDAYS"), 3).output, "10403122595");
    // An entry with no date is written as zeros. The first 50 characters are the label column, so
    // substr leaves the value alone.
    EXPECT_EQ(write_line(row("HOLIDAYS"), 7).output.substr(50), "00/00/00\n");
    EXPECT_EQ(send_row(row("HOLIDAYS"), 7).output, "10407000000");
    EXPECT_EQ(write_line(row("HOLIDAYS"), 1, 1, true).output.rfind("\n\n** HOLIDAYS **      ", 0), 0u);

    // A unit reply carries only the date, so here index1 picks the entry: 5 fills position 4, and
    // month 07 is stored as 6.
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("HOLIDAYS"), "070495", 5), 1);
    EXPECT_EQ(config.holidays[4].tm_mon, 6);
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("HOLIDAYS"), "000000", 5), 1);  // an empty date, month 0 as in files
    // Taking 1 from month 00 would give -1; an empty date keeps 0 instead, the same from the unit
    // as from a file.
    EXPECT_EQ(config.holidays[4].tm_mon, 0);
    EXPECT_EQ(config.holidays[4].tm_mday, 0);
    ASSERT_EQ(read_value(MODE_READ_FILE, row("HOLIDAYS"), "  6.  00/00/00\n"), 1);
    EXPECT_EQ(config.holidays[5].tm_mon, 0);
}

// The file lines fail for a number outside the table, a date without its year, no entry number, or
// separators other than slashes. No entry may be touched on the way, which the loop over the whole
// table checks.
TEST_F(SystemRows, HolidayLinesOutsideTheTableOrIncompleteFail) {
    const char* bad[] = {"  0.  12/25/95\n", "  21.  12/25/95\n", "  -1.  12/25/95\n",
                         "  3.  12/25\n", "  12/25/95\n", "  3.  12-25-95\n"};
    for (const char* line : bad) EXPECT_EQ(read_value(MODE_READ_FILE, row("HOLIDAYS"), line), 0) << line;
    for (const Holiday& h : config.holidays) EXPECT_EQ(h.tm_mday, 0);
    // Four digits are not a whole date, and entry 21 does not exist even though its date is good.
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("HOLIDAYS"), "1225", 4), 0);
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("HOLIDAYS"), "122595", 21), 0);
    // An index below 1 fails before anything reaches the unit, so the result is 0 and the output
    // empty.
    EXPECT_EQ(send_row(row("HOLIDAYS"), 0).result, 0);
    EXPECT_EQ(send_row(row("HOLIDAYS"), 0).output, "");
}

// In a file the blank inside a name becomes an underscore, which keeps the name one word between
// the other columns; reading turns it back. The unit gets the name with its blank, under code 118,
// apart from the level and password under code 105.
TEST_F(SystemRows, UsersWithTwoWordNamesRoundTripThroughFilesAndTheUnit) {
    UserEntry& u = config.users[4];
    copy_text(u.name, "ANN MILLER", 10);
    copy_text(u.password, "1234", 4);
    u.access_level = 4;
    const std::string line = write_line(row("USERS"), 5).output;
    EXPECT_EQ(line, "USERS:  5.                                        ANN_MILLER       1234          4\n");
    // Code 105, user 05, level 4, then the password 1234.
    EXPECT_EQ(send_row(row("USERS"), 5).output, "1050541234");
    EXPECT_EQ(send_row(row("118"), 5).output, "11805ANN MILLER");

    // Clears the user so that the checks below see only what the line brings back.
    std::memset(&u, 0, sizeof u);
    // The handler expects the text after the label, so the six characters of "USERS:" are skipped.
    ASSERT_EQ(read_value(MODE_READ_FILE, row("USERS"), line.c_str() + 6), 1);
    EXPECT_STREQ(u.name, "ANN MILLER");
    EXPECT_STREQ(u.password, "1234");
    EXPECT_EQ(u.access_level, 4);
}

// The password decides whether a user exists. Without one, neither the name BOB nor level 3 is
// written or sent: the file line has just the number, and both commands end after the user number
// 02.
TEST_F(SystemRows, UserWithoutPasswordIsWrittenEmptyAndSentAsItsNumber) {
    UserEntry& u = config.users[1];
    copy_text(u.name, "BOB", 10);
    u.access_level = 3;
    EXPECT_EQ(write_line(row("USERS"), 2).output, "USERS:  2.                                        \n");
    EXPECT_EQ(send_row(row("USERS"), 2).output, "10502");
    EXPECT_EQ(send_row(row("118"), 2).output, "11802");
    // Read back (names are cleared before a file is read): nameless, level 0.
    std::memset(&u, 0, sizeof u);
    ASSERT_EQ(read_value(MODE_READ_FILE, row("USERS"), "  2.                                        \n"), 1);
    EXPECT_STREQ(u.name, "");
    EXPECT_STREQ(u.password, "");
    EXPECT_EQ(u.access_level, 0);
}

TEST_F(SystemRows, UserFileLinesInOtherShapes) {
    // No name: number, password and level only.
    ASSERT_EQ(read_value(MODE_READ_FILE, row("USERS"), "  7.   98765   2\n"), 1);
    EXPECT_STREQ(config.users[6].password, "9876");
    EXPECT_EQ(config.users[6].access_level, 2);
    EXPECT_STREQ(config.users[6].name, "");
    // A line that cannot be read keeps the user but empties password and level.
    ASSERT_EQ(read_value(MODE_READ_FILE, row("USERS"), "  7.\n"), 1);
    EXPECT_STREQ(config.users[6].password, "");
    // Numbers outside 1..20, or none: the line is refused.
    for (const char* bad : {"  0.  A 1 1\n", "  21.  A 1 1\n", "  X\n", "\n"})
        EXPECT_EQ(read_value(MODE_READ_FILE, row("USERS"), bad), 0) << bad;
    // In a unit reply the user number is not part of the text; it comes from index1, and the same
    // limits of 1 and 20 apply to it.
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("USERS"), "41234", 21), 0);
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("118"), "NAME", 0), 0);
}

// Names and passwords that are too long fail here, where a file line would have its password cut.
// A reply without a password empties the whole user, name included.
TEST_F(SystemRows, UserRepliesFromTheUnit) {
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("118"), " CARL SMITH  ", 9), 1);   // trailing blanks fit
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("118"), " CARL SMITHSON", 9), 0);   // longer than the name
    // Ten characters fill the name exactly. The longer reply before this line left it as it was,
    // not cut to "CARL SMITHS" or less.
    EXPECT_STREQ(config.users[8].name, "CARL SMITH");
    // The first character is the level, so this is level 3 with the five-character password 55556,
    // one more than fits.
    EXPECT_EQ(read_value(MODE_READ_UNIT, row("USERS"), "355556", 9), 0);   // longer than the password
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("USERS"), "35555", 9), 1);
    EXPECT_EQ(config.users[8].access_level, 3);
    EXPECT_STREQ(config.users[8].password, "5555");
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("USERS"), "3", 9), 1);  // no password: the user is empty
    EXPECT_STREQ(config.users[8].name, "");
    EXPECT_EQ(config.users[8].access_level, 0);
    // The name was just emptied, so it is set again to let the next reply show that it clears it
    // too.
    copy_text(config.users[8].name, "X", 10);
    ASSERT_EQ(read_value(MODE_READ_UNIT, row("USERS"), "NO", 9), 1);
    EXPECT_STREQ(config.users[8].name, "");
}

// With its option bit off, a row writes and sends nothing and ignores what it reads, yet reports 1
// each time, so that loading or sending a configuration carries on past it.
TEST_F(SystemRows, OptionBitsRemoveTheirRowsInEveryMode) {
    config.system.system_options = 0;
    // The text and the printer flag get values that the "0" read below would overwrite if the rows
    // still stored anything.
    copy_text(config.paging_text[SOURCE_PANIC], "PAGE", 40);
    config.system.printer_enable = 1;
    for (int r : {row("PRINTER ENABLE (1=ON 0=OFF)"), row("HOLIDAYS"), row("ALLS WELL START TIME"), row("ALLS WELL PAGING TEXT"), row("PANIC PAGING TEXT"), row("POWER LOSS PAGING TEXT"), row("LOW BATTERY PAGING TEXT"), row("HIGH TEMP PAGING TEXT")}) {
        EXPECT_EQ(write_line(r, 1, 1, true).output, "") << r;
        HandlerRun s = send_row(r);
        EXPECT_EQ(s.result, 1);
        EXPECT_EQ(s.output, "") << r;
        EXPECT_EQ(read_value(MODE_READ_FILE, r, "0\n"), 1) << r;
        EXPECT_EQ(read_value(MODE_READ_UNIT, r, "0"), 1) << r;
    }
    EXPECT_STREQ(config.paging_text[SOURCE_PANIC], "PAGE");
    EXPECT_EQ(config.system.printer_enable, 1);
    config.system.system_options = OPT_TAP;  // either paging bit brings the paging texts back
    EXPECT_EQ(send_row(row("PANIC PAGING TEXT")).output, "134PAGE");
}

// These rows print their section heading without being marked as first of a block, unlike the
// holidays, which need the mark.
TEST_F(SystemRows, EnableRowsOpenTheirSectionEveryTime) {
    const struct { int row; const char* heading; } cases[] = {
        {row("ALLS WELL ENABLE (1=ON 0=OFF)"), "\n\n** ALLS WELL ALARM PARAMETERS **\n\nALLS WELL ENABLE"},
        {row("PANIC ENABLE (1=ON 0=OFF)"), "\n\n** PANIC ALARM PARAMETERS **\n\nPANIC ENABLE"},
        {row("POWER LOSS ENABLE (1=ON 0=OFF)"), "\n\n** POWER LOSS ALARM PARAMETERS **\n\nPOWER LOSS ENABLE"},
        {row("LOW BATTERY ENABLE (1=ON 0=OFF)"), "\n\n** LOW BATTERY ALARM PARAMETERS **\n\nLOW BATTERY ENABLE"},
        {row("HIGH TEMP ENABLE (1=ON 0=OFF)"), "\n\n** HIGH TEMP ALARM PARAMETERS **\n\nHIGH TEMP ENABLE"},
    };
    for (const auto& c : cases) EXPECT_EQ(write_line(c.row).output.rfind(c.heading, 0), 0u) << c.row;
}

// The row handler is called directly, because write_line has no parameter for the stream. A stream
// opened for reading refuses the output, and the handler must return 0 instead of passing the row
// off as written; a null stream gives the same result.
TEST_F(SystemRows, FailedFinalWriteIsReported) {
    ScopedHandlerMode m(MODE_WRITE_FILE);
    std::FILE* ro = std::fopen("/dev/null", "r");
    ASSERT_NE(ro, nullptr);
    char text[PARAM_TEXT_SIZE] = "";
    EXPECT_EQ(call_row_handler(text, 1, 1, row("MAIL BOX LENGTH"), ro), 0);
    EXPECT_EQ(call_row_handler(text, 1, 1, row("MAIL BOX LENGTH"), nullptr), 0);
    std::fclose(ro);
}

} // namespace
} // namespace kova::test
