// The table itself: lookups, the label column, trim_text and the walk order.
#include <set>

#include "codec_test_util.h"
#include "services/ui_services.h"

namespace kova::test {
namespace {

using TableTest = CodecTest;

// Rows found under one code or label must decode it alike, whichever of them a lookup returns. The
// second argument of row picks the second row of that name.
TEST_F(TableTest, RowsThatShareACodeOrLabelShareOneHandler) {
    const int pairs[][2] = {{row("TOTAL VOICE MEMORY"), row("REMAINING VOICE MEMORY")}, {row("TAP PHONE NUMBER"), row("TAP PHONE NUMBER", 2)}, {row("TAP PASSWORD"), row("TAP PASSWORD", 2)}, {row("177"), row("177", 2)}, {row("178"), row("178", 2)}, {row("DIGITAL ALARM DELAY"), row("DIGITAL ALARM DELAY (x 0.1 sec)")}, {row("VOICE REPEATS"), row("VOICE PLAYS")}};
    for (const auto& p : pairs) EXPECT_EQ(ParamTable[p[0]].handler, ParamTable[p[1]].handler) << p[0];
    std::set<std::string> codes;
    int shared = 0;
    // insert reports false in its second member when the code is already in the set, so shared
    // counts the repeats. Rows without a code are left out, or their empty texts would count as
    // repeats too.
    for (int r = 0; r < PARAM_ROW_COUNT; ++r)
        if (ParamTable[r].code[0] && !codes.insert(ParamTable[r].code).second) ++shared;
    EXPECT_EQ(shared, 6);  // 215, 222 and 175..178 appear twice
    EXPECT_STREQ(ParamTable[END_CMD_LIST_ROW].label, "END CMD LIST");
    // Every row has a handler: the walk and the finds call it without asking.
    for (int r = 0; r < PARAM_ROW_COUNT; ++r) EXPECT_NE(ParamTable[r].handler, nullptr) << r;
}

struct Lookup {
    const char* text;
    const char* version;
    // Row the lookup must return. END_CMD_LIST_ROW stands for nothing found, and it is also what
    // the label "END CMD LIST" itself gives.
    int row;
};

// A label must match in full, so "SYSTEM NAME " with its trailing blank finds nothing, and the
// empty text must not hit the rows that have no label. Where two rows share a label the first
// valid one wins: "TAP PHONE NUMBER" at 2.10 gives the first row although the second is valid as
// well. The lower limit is inclusive, as "TAP FORMAT" shows by appearing at 2.00.
TEST_F(TableTest, LabelLookupTakesTheFirstRowValidForTheVersion) {
    const Lookup cases[] = {
        {"TAP PHONE NUMBER", "2.10", row("TAP PHONE NUMBER")}, {"TAP PASSWORD", "3.10", row("TAP PASSWORD")},
        {"TAP FORMAT", "1.50", END_CMD_LIST_ROW}, {"TAP FORMAT", "2.00", row("TAP FORMAT")},
        {"NO SUCH LABEL", "3.10", END_CMD_LIST_ROW}, {"SYSTEM NAME ", "3.10", END_CMD_LIST_ROW},
        {"SYSTEM NAME", "X1", END_CMD_LIST_ROW},  // version 0.0 hides every 1.0 row
        {"POCSAG TYPE (ALPHA=1 NUMERIC=0)", "X1", row("POCSAG TYPE (ALPHA=1 NUMERIC=0)")}, {"CALL NAME", "X1", row("CALL NAME")},
        {"END CMD LIST", "3.10", END_CMD_LIST_ROW}, {"", "3.10", END_CMD_LIST_ROW},
        {"DIGITAL ALARM DELAY", "3.10", row("DIGITAL ALARM DELAY")}, {"DIGITAL ALARM DELAY (x 0.1 sec)", "1.0", row("DIGITAL ALARM DELAY (x 0.1 sec)")},
    };
    for (const Lookup& c : cases) {
        // The lookup depends on the version in force, so it has to be set before each search.
        use_version(c.version);
        EXPECT_EQ(find_row_by_label(c.text), c.row) << c.text << " @" << c.version;
    }
}

// Codes are compared as text, not as numbers: "2" does not find "002". An empty text finds nothing
// either, though some rows have an empty code.
TEST_F(TableTest, CodeLookupTakesTheFirstRowValidForTheVersion) {
    const Lookup cases[] = {
        {"002", "3.10", row("SYSTEM TYPE")},   {"215", "3.10", row("TOTAL VOICE MEMORY")},   {"222", "3.10", row("DIGITAL ALARM DELAY")},
        {"175", "2.10", row("TAP PHONE NUMBER")},  {"310", "1.0", row("310")},  {"219", "3.10", row("VOICE MESSAGE")},
        {"999", "3.10", END_CMD_LIST_ROW},          {"", "3.10", END_CMD_LIST_ROW},
        {"002", "X1", END_CMD_LIST_ROW},            {"2", "3.10", END_CMD_LIST_ROW},
    };
    for (const Lookup& c : cases) {
        use_version(c.version);
        EXPECT_EQ(find_row_by_code(c.text), c.row) << c.text << " @" << c.version;
    }
}

// The label, its colon and the optional number are padded with blanks to 50 characters, so the
// value starts in the same column on every line.
TEST_F(TableTest, PrintLabelPutsEveryValueInColumn51) {
    int longest = 0, longest_row = -1;
    for (int r = 0; r < END_CMD_LIST_ROW; ++r) {
        if (!ParamTable[r].label[0]) continue;
        // Index 0 leaves the number out; 1 and 99 cover numbers of one and two digits.
        for (int index : {0, 1, 99}) {
            std::FILE* f = std::tmpfile();
            EXPECT_EQ(print_label(f, static_cast<std::int16_t>(r), index), 50);
            std::string s = slurp(f);
            std::fclose(f);
            ASSERT_EQ(s.size(), 50u) << r;
            // Drops the padding, which leaves the label part to compare.
            std::string part = s.substr(0, s.find_last_not_of(' ') + 1);
            if (index == 0) {
                EXPECT_EQ(part, std::string(ParamTable[r].label) + ":");
                // Only a longer label replaces the one found, so longest_row is the first of those
                // with equal length.
                if (static_cast<int>(part.size()) > longest) longest = part.size(), longest_row = r;
            } else {
                EXPECT_EQ(part, std::string(ParamTable[r].label) + ":  " + std::to_string(index) + ".");
            }
        }
    }
    // With an index of 99 the longest label takes 42 + 5 = 47 characters and still fits in the 50.
    // A label more than three characters longer would push its value out of the column.
    EXPECT_EQ(longest, 42);  // the self-clear labels and their colon, then 8 blanks
    EXPECT_EQ(longest_row, row("DIGITAL SELF CLEAR (0=DISABLED 1=ENABLED)"));
}

// Leading white space goes, control characters such as tab and newline included. After the first
// kept character, blanks stay, and the text ends at the first character outside printable ASCII or
// at the maximum length.
TEST(TrimText, KeepsInnerAndTrailingBlanksAndCutsAtNonPrintables) {
    // Two of the texts are split into two literals because a hex escape takes in every hex digit
    // that follows; without the split the C and D after \x01 would become part of it.
    const struct { const char* in; int max; const char* out; } cases[] = {
        {"   NORTH GATE  \n", 15, "NORTH GATE  "},
        {"ABCDEFGHIJ", 4, "ABCD"},
        {"\t\r\v\f\nX", 5, "X"},
        {"AB\x01" "CD", 10, "AB"},
        {"A\xe9" "B", 10, "A"},
        {"", 5, ""},
        {"   ", 5, ""},
        {"ABC", 0, ""},
        {"~ }", 3, "~ }"},
    };
    for (const auto& c : cases) {
        // trim_text works in place, so it needs a buffer it can write to instead of the literal.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        // Compares addresses: the result is the start of the buffer itself, so the kept text has
        // been moved to the front.
        EXPECT_EQ(trim_text(buf, c.max), buf);
        EXPECT_STREQ(buf, c.out) << '"' << c.in << '"';
    }
}

// The end row is a real table entry whose handler returns 0 in all four modes and leaves its label
// in the status text.
TEST_F(TableTest, EndRowHandlerFailsAndSaysSo) {
    set_status_text("IDLE");
    for (std::int16_t mode : {MODE_READ_FILE, MODE_WRITE_FILE, MODE_READ_UNIT, MODE_WRITE_UNIT}) {
        EXPECT_EQ(read_value(mode, END_CMD_LIST_ROW, ""), 0);
        EXPECT_STREQ(status_text, "END CMD LIST");
        // Puts the old text back, so that the next mode has to set the status itself to pass.
        set_status_text("IDLE");
    }
    char text[PARAM_TEXT_SIZE] = "";
    // One past the last row and one before the first: the row number is checked before the table
    // is used, and the call returns 0.
    EXPECT_EQ(call_row_handler(text, 1, 1, PARAM_ROW_COUNT, nullptr), 0);
    EXPECT_EQ(call_row_handler(text, 1, 1, -1, nullptr), 0);
}

// What one step of the walk was given, kept so that order and flags can be checked after the walk
// has ended.
struct Visit {
    int row, i1, i2;
    bool first, group;
    // A copy of its own, so it still shows what the step saw once the walk has moved on.
    std::string text;
};

// Walks the table with a step that only records and returns 1, which keeps the walk going to its
// end. The marker is the text the walk puts in at the start of a block; nullptr asks for none.
std::vector<Visit> record_walk(WalkFilter filter, const char* marker) {
    std::vector<Visit> v;
    int r = walk_table(filter, marker, nullptr, [&](const WalkCall& c) {
        v.push_back({c.row, c.index1, c.index2, c.first_of_block, c.group_start, c.text});
        return 1;
    });
    EXPECT_EQ(r, 1);
    return v;
}

// The rows from lo to hi the walk visited, each with its first index.
std::vector<std::pair<int, int>> rows_between(const std::vector<Visit>& v, int lo, int hi) {
    std::vector<std::pair<int, int>> rows;
    for (const Visit& x : v)
        if (x.row >= lo && x.row <= hi) rows.emplace_back(x.row, x.i1);
    return rows;
}

TEST_F(TableTest, WalkVisitsTapRowsByVersion) {
    // The rows of firmware before 2.0 (terminal 1 only), then those of 2.0 on (terminals 1..3).
    constexpr int phone = row("TAP PHONE NUMBER"), password = row("TAP PASSWORD"), parity = row("177"),
                  baud = row("178");
    // TAP FORMAT is the last of these rows and the first phone row the first, so the range from
    // phone to format covers both sets.
    constexpr int phone2 = row("TAP PHONE NUMBER", 2), password2 = row("TAP PASSWORD", 2), parity2 = row("177", 2),
                  baud2 = row("178", 2), format = row("TAP FORMAT");
    using Rows = std::vector<std::pair<int, int>>;
    // The second set is not valid yet. The label walk passes over 177 and 178, which have no
    // label; the code walk below includes them.
    use_version("1.50");
    auto v = record_walk(WalkFilter::Label, NEW_BLOCK_MARKER);
    EXPECT_EQ(rows_between(v, phone, format), (Rows{{phone, 1}, {password, 1}}));
    v = record_walk(WalkFilter::Code, nullptr);
    EXPECT_EQ(rows_between(v, phone, format), (Rows{{phone, 1}, {password, 1}, {parity, 1}, {baud, 1}}));

    // The first set is still visited, once, before the second. The second repeats as a group, all
    // its rows for terminal 1, then for 2, then for 3, and not each row three times over.
    use_version("2.00");
    v = record_walk(WalkFilter::Label, NEW_BLOCK_MARKER);
    EXPECT_EQ(rows_between(v, phone, format),
              (Rows{{phone, 1}, {password, 1}, {phone2, 1}, {password2, 1}, {format, 1}, {phone2, 2}, {password2, 2},
                    {format, 2}, {phone2, 3}, {password2, 3}, {format, 3}}));
    // TAP FORMAT drops out because it has no code, while 177 and 178 come in for each terminal.
    v = record_walk(WalkFilter::Code, nullptr);
    EXPECT_EQ(rows_between(v, phone, format),
              (Rows{{phone, 1}, {password, 1}, {parity, 1}, {baud, 1}, {phone2, 1}, {password2, 1}, {parity2, 1},
                    {baud2, 1}, {phone2, 2}, {password2, 2}, {parity2, 2}, {baud2, 2}, {phone2, 3}, {password2, 3},
                    {parity2, 3}, {baud2, 3}}));
}

// The calls form an inner loop: for each list its own rows come first, then the call rows 15 times
// with the second index counting and the first held. The file walk is checked for where its blocks
// begin.
TEST_F(TableTest, WalkNestsCallsInsideTheirListAndMarksBlocks) {
    auto v = record_walk(WalkFilter::Code, nullptr);
    // List 4: its eight rows from the name to the disabled time, then the unit's call name
    // and call record (codes 321 and 310) for calls 1..15, all with index1 4.
    constexpr int list_name = row("CALL LIST NAME"), call_name = row("321"), call_record = row("310");
    std::vector<Visit> list4;
    for (const Visit& x : v)
        if (x.row >= list_name && x.row <= call_record && x.i1 == 4) list4.push_back(x);
    // 8 rows of the list and 2 for each of the 15 calls. It has to hold before the loops below,
    // which index up to 9 + 2 * 14 = 37.
    ASSERT_EQ(list4.size(), 8u + 30u);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(list4[k].row, list_name + k);
    for (int c = 0; c < 15; ++c) {
        // After the eight list rows the visits come in pairs, the name of a call at 8 + 2 * c and
        // its record right behind it.
        EXPECT_EQ(list4[8 + 2 * c].row, call_name);
        EXPECT_EQ(list4[8 + 2 * c].i2, c + 1);
        EXPECT_EQ(list4[9 + 2 * c].row, call_record);
        EXPECT_EQ(list4[9 + 2 * c].i2, c + 1);
        EXPECT_EQ(list4[8 + 2 * c].first, c == 0);  // first of each inner pass
    }
    EXPECT_EQ(v.back().row, row("VOICE MESSAGE"));
    EXPECT_EQ(v.back().i1, 99);
    EXPECT_EQ(v.back().i2, 15);  // the second index keeps its last value after the calls

    auto f = record_walk(WalkFilter::Label, NEW_BLOCK_MARKER);
    int markers_call_name = 0, markers_digital = 0, with_text = 0;
    for (const Visit& x : f) {
        // The two unit rows for calls, and any row without a label, have no place in a walk by
        // label.
        if (x.row == call_name || x.row == call_record || !ParamTable[x.row].label[0]) ADD_FAILURE() << x.row;
        const bool marked = x.text == NEW_BLOCK_MARKER;
        with_text += marked;
        EXPECT_TRUE(marked || x.text.empty());
        // The flag and the marker text go together: the text is there exactly when the step is the
        // first of a block.
        EXPECT_EQ(x.first, marked);
        if (x.row == row("CALL NAME") && x.first) {
            ++markers_call_name;
            EXPECT_EQ(x.i2, 1);
        }
        if (x.row == row("DIGITAL INPUT") && x.first) {
            ++markers_digital;
            EXPECT_EQ(x.i1, 1);
        }
        EXPECT_FALSE(x.row == row("IO MODE") && x.first);
    }
    // One for each call list, at its first call, whereas the digital inputs get a single one at
    // input 1.
    EXPECT_EQ(markers_call_name, 10);
    EXPECT_EQ(markers_digital, 1);
    // Every group row gets the marker once, plus one per inner pass of the calls.
    int groups = 0;
    for (const Visit& x : f) groups += x.group;
    // The 10 inner passes are added separately because the start of the calls is marked without
    // counting as the start of a group.
    EXPECT_EQ(with_text, groups + 10);
}

// An unreadable version counts as 0.0, so only rows without a minimum version remain.
TEST_F(TableTest, WalkWithAnUnreadableVersionOffersOnlyTheUngatedFileRows) {
    use_version("BETA");
    auto v = record_walk(WalkFilter::Label, NEW_BLOCK_MARKER);
    // A set, because the calls repeat the same rows many times and only which rows appear matters
    // here.
    std::set<int> rows;
    for (const Visit& x : v) rows.insert(x.row);
    std::set<int> expected{row("POCSAG TYPE (ALPHA=1 NUMERIC=0)")};
    for (int r = row("CALL NAME"); r <= row("TAP PAGER ID"); ++r) expected.insert(r);
    EXPECT_EQ(rows, expected);
    // None of the rows left has a code, so the walk by code makes no visit at all.
    EXPECT_TRUE(record_walk(WalkFilter::Code, nullptr).empty());
}

// The step's result steers the walk: 1 goes on, and 0 ends it and becomes the result of the walk.
TEST_F(TableTest, WalkStopsAtTheFirstFailingStepAndPassesItsResultOn) {
    int calls = 0;
    EXPECT_EQ(walk_table(WalkFilter::Code, nullptr, nullptr,
                         [&](const WalkCall& c) { ++calls; return c.row == row("HOLIDAYS") && c.index1 == 3 ? 0 : 1; }),
              0);
    // Rows start at 0, so those before HOLIDAYS make row("HOLIDAYS") calls; the first three
    // holidays add 3, the failing one included.
    EXPECT_EQ(calls, row("HOLIDAYS") + 3);   // every row before it has a code and one call
    // A result other than 0 and 1 comes back unchanged, so a caller can tell a special ending from
    // a plain failure.
    EXPECT_EQ(walk_table(WalkFilter::Code, nullptr, nullptr, [](const WalkCall&) { return 1001; }), 1001);
}

} // namespace
} // namespace kova::test
