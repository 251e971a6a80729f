// What a value of each kind of row may be, as the scripting tools check it.
#include "codec_test_util.h"
#include "config/value_check.h"

namespace kova::test {
namespace {

using ValueCheck = CodecTest;

// One line of a table: a row number that indexes ParamTable, the text offered for that row, and
// the outcome. The two pointers are not owned, so what they point to must live until expect_cases
// returns.
struct Case {
    int row;
    const char* value;
    // An empty string is no substitute for nullptr here: as a prefix it matches whatever comes
    // back, so the case could not fail.
    const char* problem;   // nullptr: taken; else the start of the problem
};

// Runs a table through value_problem. An empty answer means the value is taken. A refusal is
// compared by its beginning, so a case may give just the first words of a long message.
void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The cases share two EXPECT lines, so without this label and value a failure would not
        // tell which one broke. The value is appended to a std::string and must not be null.
        SCOPED_TRACE(std::string(ParamTable[c.row].label) + "=" + c.value);
        const std::string problem = value_problem(static_cast<std::int16_t>(c.row), c.value);
        // rfind with position 0 looks for the text at the very start and nowhere later, so 0 means
        // "begins with". For example "must be any of" fits the full list of days, but "outside"
        // would not fit "month 13 outside 1..12".
        if (!c.problem)
            EXPECT_EQ(problem, "");
        else
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

// Two kinds of refusal are told apart. A text of the wrong form gets "must be", even if its amount
// would fit: "5.0" for a whole number, or 2.575 with its third decimal. A well-formed number
// beyond the limits gets "outside": "-5", or 25.6 against 25.5. The capcodes show the same split:
// "0000008" has its seven digits and fails on range, while "123456" lies in the range and fails on
// its form.
TEST_F(ValueCheck, NumbersAtBelowAndAboveTheirLimits) {
    expect_cases({
        {row("MENU TIMEOUT"), "1", nullptr},
        {row("MENU TIMEOUT"), "255", nullptr},
        {row("MENU TIMEOUT"), " 12 ", nullptr},
        {row("MENU TIMEOUT"), "+7", nullptr},
        {row("MENU TIMEOUT"), "0", "outside 1..255"},
        {row("MENU TIMEOUT"), "-5", "outside 1..255"},
        {row("MENU TIMEOUT"), "256", "outside 1..255"},
        {row("MENU TIMEOUT"), "", "must be a whole number 1..255"},
        {row("MENU TIMEOUT"), "5.0", "must be a whole number 1..255"},
        {row("MENU TIMEOUT"), "1e2", "must be a whole number 1..255"},
        {row("MENU TIMEOUT"), "5 5", "must be a whole number 1..255"},
        {row("ALARM COUNT"), "65535", nullptr},
        {row("ALARM COUNT"), "65536", "outside 0..65535"},
        {row("ALARM DELAY"), "6000", nullptr},
        {row("ALARM DELAY"), "0", "outside 1..6000"},
        {row("DIGITAL ALARM DELAY (x 0.1 sec)"), "60001", "outside 0..60000"},
        {row("PAUSE LENGTH P="), "20", nullptr},
        {row("PAUSE LENGTH P="), "21", "outside 1..20"},
        {row("SYSTEM ID MESSAGE"), "99", nullptr},
        {row("SYSTEM ID MESSAGE"), "100", "outside 0..99"},
        // Decimals: the places the file writes, within the editors' limits.
        {row("RADIO BUSY DELAY"), "25.5", nullptr},
        {row("RADIO BUSY DELAY"), "0.70", nullptr},
        {row("RADIO BUSY DELAY"), "25.6", "outside 0..25.5"},
        {row("RADIO BUSY DELAY"), "-0.1", "outside 0..25.5"},
        {row("RADIO BUSY DELAY"), "2.575", "must be a number 0..25.5 with at most 2 decimals"},
        {row("LOW VALUE"), "-1000000", nullptr},
        {row("LOW VALUE"), "-12.500", nullptr},
        {row("LOW VALUE"), "1000000.001", "outside -1000000..1000000"},
        // Several on one line: call lists, tone pairs.
        {row("ALLS WELL CALL LISTS"), "10  0  1", nullptr},
        {row("ALLS WELL CALL LISTS"), "11  0  1", "outside 0..10"},
        {row("ALLS WELL CALL LISTS"), "1 2", "must be 3 whole numbers 0..10"},
        {row("TWO TONE FREQUENCIES A&B"), "250.0 3500.0", nullptr},
        {row("TWO TONE FREQUENCIES A&B"), "249.9 1000.0", "outside 250..3500"},
        {row("TWO TONE FREQUENCIES A&B"), "1000.05 1000.0", "must be 2 numbers 250..3500 with at most 1 decimals"},
        // A capcode is seven digits.
        {row("POCSAG PAGER CAPCODE"), "0000009", nullptr},
        {row("POCSAG PAGER CAPCODE"), "2097151", nullptr},
        {row("POCSAG PAGER CAPCODE"), "2097152", "outside 9..2097151"},
        {row("POCSAG PAGER CAPCODE"), "0000008", "outside 9..2097151"},
        {row("POCSAG PAGER CAPCODE"), "123456", "must be 7 digits"},
    });
}

// The length is taken after leading blanks are dropped but with trailing ones counted: 2 blanks
// and 20 letters pass as 20, while 20 letters and 1 blank make 21 and fail. The accented name is
// short enough and is refused for its two bytes above '~'.
TEST_F(ValueCheck, TextsAtAndOverTheirLength) {
    // The std::string temporaries behind c_str() last until the end of this whole statement, so
    // their pointers stay valid during the call. Moving the table into a named variable would
    // leave them dangling.
    expect_cases({
        {row("SYSTEM NAME"), "ABCDEFGHIJKLMNOPQRST", nullptr},
        {row("SYSTEM NAME"), "  ABCDEFGHIJKLMNOPQRST", nullptr},   // leading blanks are not kept
        {row("SYSTEM NAME"), "ABCDEFGHIJKLMNOPQRSTU", "longer than 20 characters"},
        {row("SYSTEM NAME"), "ABCDEFGHIJKLMNOPQRS ", nullptr},      // a trailing blank counts
        {row("SYSTEM NAME"), "ABCDEFGHIJKLMNOPQRST ", "longer than 20 characters"},
        {row("SYSTEM NAME"), "", nullptr},
        {row("SYSTEM NAME"), "CAF\xc3\x89", "holds a character outside ' ' to '~'"},
        {row("RADIO ACCESS CODE"), "4711", nullptr},
        {row("RADIO ACCESS CODE"), "47110", "longer than 4 characters"},
        {row("ENGINEERING UNITS"), "FEET", nullptr},
        {row("ENGINEERING UNITS"), "METERS", "longer than 5 characters"},
        {row("DIGITAL PAGING TEXT"), std::string(40, 'P').c_str(), nullptr},
        {row("CALL NAME"), "SIXTEEN CHARS OK", nullptr},
        {row("CALL NAME"), "SEVENTEEN CHARS X", "longer than 16 characters"},
        {row("PHONE NUMBER"), std::string(31, '5').c_str(), "longer than 30 characters"},
        {row("TAP PASSWORD", 2), "PASS01", nullptr},
        {row("TAP PASSWORD", 2), "PASS012", "longer than 6 characters"},
    });
}

// Dates and times are split into parts before the limits apply. 00/00/00 is taken as a whole
// although a month of 0 in 00/01/99 is refused. Minutes of 60 are reported with the range of the
// whole time, and a minus sign already breaks the form. The upper limit belongs to the row: 168:00
// passes as an interval but not as a start time, which ends at 167:59.
TEST_F(ValueCheck, DatesTimesChoicesAndFlags) {
    // Choice rows match against a list: two blanks inside "300  E/7/1" do no harm, and the day
    // names may come in lower case and in any order, or be left out altogether. A repeated day is
    // refused, since the names stand for a set.
    expect_cases({
        {row("HOLIDAYS"), "12/31/99", nullptr},
        {row("HOLIDAYS"), "00/00/00", nullptr},
        {row("HOLIDAYS"), "1/5/0", nullptr},
        {row("HOLIDAYS"), "13/01/99", "month 13 outside 1..12"},
        {row("HOLIDAYS"), "00/01/99", "month 0 outside 1..12"},
        {row("HOLIDAYS"), "12/32/99", "day 32 outside 1..31"},
        {row("HOLIDAYS"), "12/31/100", "must be a date MM/DD/YY"},
        {row("HOLIDAYS"), "12-31-99", "must be a date MM/DD/YY"},
        {row("ALLS WELL INTERVAL"), "168:59", nullptr},
        {row("ALLS WELL INTERVAL"), "169:00", "outside 0:00..168:59"},
        {row("ALLS WELL START TIME"), "167:59", nullptr},
        {row("ALLS WELL START TIME"), "168:00", "outside 0:00..167:59"},
        {row("ENABLED TIME"), "23:59", nullptr},
        {row("ENABLED TIME"), "24:00", "outside 0:00..23:59"},
        {row("ENABLED TIME"), "7:60", "outside 0:00..23:59"},
        {row("ENABLED TIME"), "7", "must be a time H:MM"},
        {row("ENABLED TIME"), "-1:00", "must be a time H:MM"},
        {row("ALARM TIME"), "999:59", nullptr},
        {row("ALARM TIME"), "1000:00", "outside 0:00..999:59"},
        {row("IO MODE"), "2", nullptr},
        {row("IO MODE"), "3", "outside 0..2"},
        {row("PRINTER ENABLE (1=ON 0=OFF)"), "1", nullptr},
        {row("PRINTER ENABLE (1=ON 0=OFF)"), "7", "outside 0..1"},
        {row("PRINTER ENABLE (1=ON 0=OFF)"), "ON", "must be a whole number 0..1"},
        {row("CALL TYPE"), "8", nullptr},
        {row("CALL TYPE"), "9", "outside 0..8"},
        {row("ACKNOWLEDGE TYPE"), "4", "outside 0..3"},
        {row("TWO TONE TIMING"), "8", "outside 0..7"},
        {row("RS232 BAUD RATE"), "19200", nullptr},
        {row("RS232 BAUD RATE"), "9601", "must be one of 1200, 2400, 4800, 9600, 19200"},
        {row("TAP FORMAT"), "9600 n/8/1", nullptr},
        {row("TAP FORMAT"), "300  E/7/1", nullptr},
        {row("TAP FORMAT"), "9600 n/7/1", "must be one of 300 n/8/1"},
        {row("ENABLED DAYS"), "", nullptr},
        {row("ENABLED DAYS"), "Mo Tu We Th Fr Holiday", nullptr},
        {row("ENABLED DAYS"), "sa su", nullptr},
        {row("ENABLED DAYS"), "Mo Mo", "must be any of Su Mo Tu We Th Fr Sa Holiday, each once"},
        {row("ENABLED DAYS"), "Monday", "must be any of"},
    });
}

// In a USERS row the name may be missing, but the password must be four digits, and level 4 is
// taken where 5 is not. An eleven-character name is reported as a wrong form, not as a text that
// is too long.
TEST_F(ValueCheck, UsersAndPagerIdsHaveTheirForms) {
    // The form of TAP PAGER ID depends on the version in force, so it has to be set before the
    // table runs. From here an ID needs its service number in front, and the 15 characters are
    // counted without that "N. " part.
    use_version("3.10");
    expect_cases({
        {row("USERS"), "JO_SMITH 1234 4", nullptr},
        {row("USERS"), "1234 2", nullptr},
        {row("USERS"), "", nullptr},
        {row("USERS"), "ELEVEN_CHRS 1234 2", "must be NAME PASSWORD LEVEL"},
        {row("USERS"), "JO 12345 2", "must be NAME PASSWORD LEVEL"},
        {row("USERS"), "JO 12A4 2", "must be NAME PASSWORD LEVEL"},
        {row("USERS"), "JO 1234 5", "must be NAME PASSWORD LEVEL"},
        {row("TAP PAGER ID"), "1. PAGER 99", nullptr},
        {row("TAP PAGER ID"), "3. 123456789012345", nullptr},
        {row("TAP PAGER ID"), "PAGER 99", "must be \"N. ID\""},
        {row("TAP PAGER ID"), "4. PAGER 99", "paging service 4 outside 1..3"},
        {row("TAP PAGER ID"), "1. 1234567890123456", "ID longer than 15 characters"},
    });
    // Files before 2.0 have one paging service and carry the ID alone.
    use_version("1.50");
    // The same row now takes the bare text that was refused above. The message for 16 characters
    // starts with "longer" here, without the leading "ID" of the newer form.
    expect_cases({
        {row("TAP PAGER ID"), "PAGER 99", nullptr},
        {row("TAP PAGER ID"), "1234567890123456", "longer than 15 characters"},
    });
}

// Checks what callers derive from the kind of a row: whether its value is a JSON number, whether
// it must be treated as secret, and how its limits are worded.
TEST_F(ValueCheck, KindsDecideTheJsonFormAndThePasswords) {
    // Rows whose value is one plain number, including those where the number picks from a list,
    // such as the baud rate and the call type.
    for (int r : {row("MENU TIMEOUT"), row("RS232 BAUD RATE"), row("RADIO BUSY DELAY"), row("CALL TYPE")})
        EXPECT_TRUE(row_value_is_number(static_cast<std::int16_t>(r))) << ParamTable[r].label;
    // These stay text. A capcode consists of digits, but as a number "0000009" would lose the
    // leading zeros that its seven-digit form needs; the call lists and tone pairs hold several
    // numbers in one value.
    for (int r : {row("ALLS WELL CALL LISTS"), row("POCSAG PAGER CAPCODE"), row("TAP FORMAT"),
                  row("TWO TONE FREQUENCIES A&B"), row("SYSTEM NAME"), row("HOLIDAYS"), row("ENABLED TIME")})
        EXPECT_FALSE(row_value_is_number(static_cast<std::int16_t>(r))) << ParamTable[r].label;
    EXPECT_FALSE(row_is_secret(static_cast<std::int16_t>(row("SYSTEM NAME"))));
    EXPECT_FALSE(row_is_secret(static_cast<std::int16_t>(row("118"))));   // the user's name on the unit
    // A USERS value carries name, password and level in one text, so the row is secret as a whole.
    EXPECT_TRUE(row_is_secret(static_cast<std::int16_t>(row("USERS"))));
    EXPECT_TRUE(row_is_secret(static_cast<std::int16_t>(row("TAP PASSWORD", 2))));
    // Row numbers just below and just past the table give "no problem" instead of an index out of
    // bounds. An empty answer is therefore no proof that the row exists.
    EXPECT_EQ(value_problem(-1, "x"), "");
    EXPECT_EQ(value_problem(static_cast<std::int16_t>(PARAM_ROW_COUNT), "x"), "");
    // For a number this is the same range that follows "outside " in the problem text; for a text
    // row it is the length limit in words.
    EXPECT_EQ(value_range_text(static_cast<std::int16_t>(row("MENU TIMEOUT"))), "1..255");
    EXPECT_EQ(value_range_text(static_cast<std::int16_t>(row("SYSTEM NAME"))), "at most 20 characters");
}

} // namespace
} // namespace kova::test
