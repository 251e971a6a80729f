// The table itself: lookups, the label column, trim_text and the walk order.
#include <set>

#include "codec_test_util.h"
#include "services/ui_services.h"

namespace kova::test {
namespace {

using TableTest = CodecTest;

TEST_F(TableTest, RowsThatShareACodeOrLabelShareOneHandler) {
    const int pairs[][2] = {{6, 7}, {65, 69}, {66, 70}, {67, 71}, {68, 72}, {79, 80}, {139, 140}};
    for (const auto& p : pairs) EXPECT_EQ(ParamTable[p[0]].handler, ParamTable[p[1]].handler) << p[0];
    std::set<std::string> codes;
    int shared = 0;
    for (int r = 0; r < PARAM_ROW_COUNT; ++r)
        if (ParamTable[r].code[0] && !codes.insert(ParamTable[r].code).second) ++shared;
    EXPECT_EQ(shared, 6);  // 215, 222 and 175..178 appear twice
    EXPECT_STREQ(ParamTable[END_CMD_LIST_ROW].label, "END CMD LIST");
}

struct Lookup {
    const char* text;
    const char* version;
    int row;
};

TEST_F(TableTest, LabelLookupTakesTheFirstRowValidForTheVersion) {
    const Lookup cases[] = {
        {"TAP PHONE NUMBER", "2.10", 65}, {"TAP PASSWORD", "3.10", 66},
        {"TAP FORMAT", "1.50", END_CMD_LIST_ROW}, {"TAP FORMAT", "2.00", 73},
        {"NO SUCH LABEL", "3.10", END_CMD_LIST_ROW}, {"SYSTEM NAME ", "3.10", END_CMD_LIST_ROW},
        {"SYSTEM NAME", "X1", END_CMD_LIST_ROW},  // version 0.0 hides every 1.0 row
        {"POCSAG TYPE (ALPHA=1 NUMERIC=0)", "X1", 57}, {"CALL NAME", "X1", 137},
        {"END CMD LIST", "3.10", END_CMD_LIST_ROW}, {"", "3.10", END_CMD_LIST_ROW},
        {"DIGITAL ALARM DELAY", "3.10", 79}, {"DIGITAL ALARM DELAY (x 0.1 sec)", "1.0", 80},
    };
    for (const Lookup& c : cases) {
        use_version(c.version);
        EXPECT_EQ(find_row_by_label(c.text), c.row) << c.text << " @" << c.version;
    }
}

TEST_F(TableTest, CodeLookupTakesTheFirstRowValidForTheVersion) {
    const Lookup cases[] = {
        {"002", "3.10", 0},   {"215", "3.10", 6},   {"222", "3.10", 79},
        {"175", "2.10", 65},  {"310", "1.0", 136},  {"219", "3.10", 147},
        {"999", "3.10", END_CMD_LIST_ROW},          {"", "3.10", END_CMD_LIST_ROW},
        {"002", "X1", END_CMD_LIST_ROW},            {"2", "3.10", END_CMD_LIST_ROW},
    };
    for (const Lookup& c : cases) {
        use_version(c.version);
        EXPECT_EQ(find_row_by_code(c.text), c.row) << c.text << " @" << c.version;
    }
}

TEST_F(TableTest, PrintLabelPutsEveryValueInColumn51) {
    int longest = 0, longest_row = -1;
    for (int r = 0; r < END_CMD_LIST_ROW; ++r) {
        if (!ParamTable[r].label[0]) continue;
        for (int index : {0, 1, 99}) {
            std::FILE* f = std::tmpfile();
            EXPECT_EQ(print_label(f, static_cast<std::int16_t>(r), index), 50);
            std::string s = slurp(f);
            std::fclose(f);
            ASSERT_EQ(s.size(), 50u) << r;
            std::string part = s.substr(0, s.find_last_not_of(' ') + 1);
            if (index == 0) {
                EXPECT_EQ(part, std::string(ParamTable[r].label) + ":");
                if (static_cast<int>(part.size()) > longest) longest = part.size(), longest_row = r;
            } else {
                EXPECT_EQ(part, std::string(ParamTable[r].label) + ":  " + std::to_string(index) + ".");
            }
        }
    }
    EXPECT_EQ(longest, 42);  // the self-clear labels and their colon, then 8 blanks
    EXPECT_EQ(longest_row, 77);
}

TEST(TrimText, KeepsInnerAndTrailingBlanksAndCutsAtNonPrintables) {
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
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        EXPECT_EQ(trim_text(buf, c.max), buf);
        EXPECT_STREQ(buf, c.out) << '"' << c.in << '"';
    }
}

TEST_F(TableTest, EndRowHandlerFailsAndSaysSo) {
    set_status_text("IDLE");
    for (std::int16_t mode : {MODE_READ_FILE, MODE_WRITE_FILE, MODE_READ_UNIT, MODE_WRITE_UNIT}) {
        EXPECT_EQ(read_value(mode, END_CMD_LIST_ROW, ""), 0);
        EXPECT_STREQ(status_text, "END CMD LIST");
        set_status_text("IDLE");
    }
    char text[PARAM_TEXT_SIZE] = "";
    EXPECT_EQ(call_row_handler(text, 1, 1, PARAM_ROW_COUNT, nullptr), 0);
    EXPECT_EQ(call_row_handler(text, 1, 1, -1, nullptr), 0);
}

struct Visit {
    int row, i1, i2;
    bool first, group;
    std::string text;
};

std::vector<Visit> record_walk(WalkFilter filter, const char* marker) {
    std::vector<Visit> v;
    int r = walk_table(filter, marker, nullptr, [&](const WalkCall& c) {
        v.push_back({c.row, c.index1, c.index2, c.first_of_block, c.group_start, c.text});
        return 1;
    });
    EXPECT_EQ(r, 1);
    return v;
}

std::vector<int> rows_between(const std::vector<Visit>& v, int lo, int hi) {
    std::vector<int> rows;
    for (const Visit& x : v)
        if (x.row >= lo && x.row <= hi) rows.push_back(x.row * 10 + x.i1);
    return rows;
}

TEST_F(TableTest, WalkVisitsTapRowsByVersion) {
    use_version("1.50");
    auto v = record_walk(WalkFilter::Label, NEW_BLOCK_MARKER);
    EXPECT_EQ(rows_between(v, 65, 73), (std::vector<int>{651, 661}));
    v = record_walk(WalkFilter::Code, nullptr);
    EXPECT_EQ(rows_between(v, 65, 73), (std::vector<int>{651, 661, 671, 681}));

    use_version("2.00");
    v = record_walk(WalkFilter::Label, NEW_BLOCK_MARKER);
    EXPECT_EQ(rows_between(v, 65, 73),
              (std::vector<int>{651, 661, 691, 701, 731, 692, 702, 732, 693, 703, 733}));
    v = record_walk(WalkFilter::Code, nullptr);
    EXPECT_EQ(rows_between(v, 65, 73),
              (std::vector<int>{651, 661, 671, 681, 691, 701, 711, 721, 692, 702, 712, 722, 693,
                                703, 713, 723}));
}

TEST_F(TableTest, WalkNestsCallsInsideTheirListAndMarksBlocks) {
    auto v = record_walk(WalkFilter::Code, nullptr);
    // List 4: rows 127..134, then 135/136 for calls 1..15, all with index1 4.
    std::vector<Visit> list4;
    for (const Visit& x : v)
        if (x.row >= 127 && x.row <= 136 && x.i1 == 4) list4.push_back(x);
    ASSERT_EQ(list4.size(), 8u + 30u);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(list4[k].row, 127 + k);
    for (int c = 0; c < 15; ++c) {
        EXPECT_EQ(list4[8 + 2 * c].row, 135);
        EXPECT_EQ(list4[8 + 2 * c].i2, c + 1);
        EXPECT_EQ(list4[9 + 2 * c].row, 136);
        EXPECT_EQ(list4[9 + 2 * c].i2, c + 1);
        EXPECT_EQ(list4[8 + 2 * c].first, c == 0);  // first of each inner pass
    }
    EXPECT_EQ(v.back().row, 147);
    EXPECT_EQ(v.back().i1, 99);
    EXPECT_EQ(v.back().i2, 15);  // the second index keeps its last value after the calls

    auto f = record_walk(WalkFilter::Label, NEW_BLOCK_MARKER);
    int markers_137 = 0, markers_74 = 0, with_text = 0;
    for (const Visit& x : f) {
        if (x.row == 135 || x.row == 136 || !ParamTable[x.row].label[0]) ADD_FAILURE() << x.row;
        const bool marked = x.text == NEW_BLOCK_MARKER;
        with_text += marked;
        EXPECT_TRUE(marked || x.text.empty());
        EXPECT_EQ(x.first, marked);
        if (x.row == 137 && x.first) {
            ++markers_137;
            EXPECT_EQ(x.i2, 1);
        }
        if (x.row == 74 && x.first) {
            ++markers_74;
            EXPECT_EQ(x.i1, 1);
        }
        EXPECT_FALSE(x.row == 75 && x.first);
    }
    EXPECT_EQ(markers_137, 10);
    EXPECT_EQ(markers_74, 1);
    // Every group row gets the marker once, plus one per inner pass of the calls.
    int groups = 0;
    for (const Visit& x : f) groups += x.group;
    EXPECT_EQ(with_text, groups + 10);
}

TEST_F(TableTest, WalkWithAnUnreadableVersionOffersOnlyTheUngatedFileRows) {
    use_version("BETA");
    auto v = record_walk(WalkFilter::Label, NEW_BLOCK_MARKER);
    std::set<int> rows;
    for (const Visit& x : v) rows.insert(x.row);
    std::set<int> expected{57, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146};
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(record_walk(WalkFilter::Code, nullptr).empty());
}

TEST_F(TableTest, WalkStopsAtTheFirstFailingStepAndPassesItsResultOn) {
    int calls = 0;
    EXPECT_EQ(walk_table(WalkFilter::Code, nullptr, nullptr,
                         [&](const WalkCall& c) { ++calls; return c.row == 11 && c.index1 == 3 ? 0 : 1; }),
              0);
    EXPECT_EQ(calls, 11 + 3);
    EXPECT_EQ(walk_table(WalkFilter::Code, nullptr, nullptr, [](const WalkCall&) { return 1001; }), 1001);
}

} // namespace
} // namespace kova::test
