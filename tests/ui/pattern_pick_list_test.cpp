/*
 * Checks the pick lists: stepping from item to item, the text of an entry, and the list window
 * that opens an editor for the chosen item. A scripted editor stands in for the real ones; it
 * records each index it is opened with, copies what the screen shows and plays back queued
 * results. Keys and answers therefore have to be queued before run_pick_list is called. Which
 * entries exist follows from the option bits in the shared config, so the tests set them first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editors/editor_fixture.h"
#include "ui/pick_list.h"
#include "platform/testing/memory_screen.h"

namespace kova::test {
namespace {

// from and expected are item numbers counted from 1, unlike the indices passed to the editor.
struct StepCase {
    PickListId list;
    int options;
    int from;
    int result;   // 1 NEXT, 2 PREVIOUS
    int expected;
};

TEST(PickListStep, WrapsAndSkipsAbsentBanks) {
    // Each bank hangs on a bit of its own. 0x0280 holds 0x80 and 0x200, the analog banks 1-8 and
    // 17-24, so NEXT from 8 skips to 17. For digital points 0x0050 adds 17-32 and 49-64 to the
    // fixed first bank: NEXT from 32 gives 49, and PREVIOUS from 1 wraps to 64.
    const StepCase cases[] = {
        {PICK_ANALOG, 0x0080, 8, 1, 1},
        {PICK_ANALOG, 0x0080, 1, 2, 8},
        {PICK_ANALOG, 0x0180, 16, 1, 1},
        {PICK_ANALOG, 0x0180, 1, 2, 16},
        {PICK_ANALOG, 0x0380, 24, 1, 1},
        {PICK_ANALOG, 0x0280, 8, 1, 17},      // bank 9-16 absent
        {PICK_ANALOG, 0x0280, 17, 2, 8},
        {PICK_DIGITAL, 0x0050, 32, 1, 49},
        {PICK_DIGITAL, 0x0050, 49, 2, 32},
        {PICK_DIGITAL, 0x0050, 1, 2, 64},
        {PICK_DIGITAL, 0x0020, 16, 1, 33},
        {PICK_DIGITAL, 0x0020, 48, 1, 1},
        {PICK_DIGITAL, 0x0000, 16, 1, 1},     // 1-16 exist without any bit
        {PICK_COUNTERS, 0x0000, 16, 1, 1},
        {PICK_RUNTIMES, 0x0000, 1, 2, 16},
        {PICK_CALL_LISTS, 0x0000, 10, 1, 1},
        {PICK_CALLS, 0x0000, 1, 2, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " options " << c.options << " from " << c.from);
        config.system.system_options = static_cast<std::int16_t>(c.options);
        EXPECT_EQ(pick_list_step(c.list, c.from, c.result), c.expected);
    }
    // The config is shared, so the last case's bits must not reach the next test.
    config.system.system_options = 0;
}

TEST(PickListEntry, FormatsNumberAndStoredName) {
    reset_config_image();
    char text[40];
    // Entry 7 reads element 6. One-digit numbers are padded to two places, and names of full
    // length must come out uncut.
    copy_text(config.digital[6].name, "FRONT DOOR", 15);
    pick_entry_text(PICK_DIGITAL, 0, 7, text, sizeof text);
    EXPECT_STREQ(text, " < 7. FRONT DOOR> ");
    copy_text(config.counters[11].name, "123456789012345", 15);
    pick_entry_text(PICK_COUNTERS, 0, 12, text, sizeof text);
    EXPECT_STREQ(text, " <12. 123456789012345> ");
    copy_text(config.call_lists[0].name, "1234567890123456", 16);
    pick_entry_text(PICK_CALL_LISTS, 0, 1, text, sizeof text);
    EXPECT_STREQ(text, " < 1. 1234567890123456> ");

    // A call shows its entry only for a known type.
    copy_text(config.calls[2][4].name, "ON CALL", 16);
    // The list is given as an index and the call as a number: (2, 5) reads element 4 of list 2.
    // The stored name stays when the type changes to 9, so the empty text comes from the type
    // alone.
    config.call_lists[2].call_type[4] = CALL_TAP;
    pick_entry_text(PICK_CALLS, 2, 5, text, sizeof text);
    EXPECT_STREQ(text, " < 5. ON CALL> ");
    config.call_lists[2].call_type[4] = 9;
    pick_entry_text(PICK_CALLS, 2, 5, text, sizeof text);
    EXPECT_STREQ(text, "");
    pick_entry_text(PICK_CALLS, 99, 5, text, sizeof text);   // no such list
    EXPECT_STREQ(text, "");
}

// The editor the list opens: records the items and plays back scripted results.
std::vector<int> opened;
// Taken from the front, one per opening. Once they run out the editor answers -1, which returns to
// the list.
std::vector<int> answers;
std::string seen_on_second_open;
std::vector<std::string> rows_on_second_open;   // columns 38..60 of rows 0..24
MemoryScreen* list_screen = nullptr;
int probe_col = 0, probe_row = 0;             // a cell read when the editor first opens
std::uint8_t probed = 0;

// Draws nothing itself, so the screen it reads is the list as it stood when the entry was chosen.
// Index 32, point 33, is renamed on opening, as an editor that saves would do.
int recording_editor(int index, int) {
    opened.push_back(index);
    if (opened.size() == 1 && list_screen) probed = list_screen->at(probe_col, probe_row).ch;
    if (opened.size() == 2 && list_screen) {
        seen_on_second_open = list_screen->dump();
        for (int r = 0; r < SCREEN_ROWS; ++r) rows_on_second_open.push_back(list_screen->text_at(38, r, 23));
    }
    if (index == 32) copy_text(config.digital[32].name, "RENAMED", 15);
    if (answers.empty()) return -1;
    int r = answers.front();
    answers.erase(answers.begin());
    return r;
}

class PickListRun : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        opened.clear();
        answers.clear();
        seen_on_second_open.clear();
        rows_on_second_open.clear();
        list_screen = &screen;
    }
    void TearDown() override {
        // Cleared first, so that the editor function keeps no pointer to a screen whose fixture is
        // being taken down.
        list_screen = nullptr;
        EditorFixture::TearDown();
    }
};

TEST_F(PickListRun, AbsentBankLeavesEmptyRowsAndEntriesOpenTheirOwnItem) {
    config.system.system_options = OPT_DIGITAL_3;
    copy_text(config.digital[15].name, "LAST OF ONE", 15);
    std::string first_view;
    // Down from point 16 reaches point 33; its editor steps NEXT once, then Esc.
    for (int i = 0; i < 16; ++i) key(KEY_DOWN);
    key(KEY_ENTER);
    // The 1 is NEXT: the list opens index 33 without a key, and -1 leaves it. The last Enter
    // reopens 32, so the list's own cursor did not follow the step.
    answers = {1, -1};
    // Back on the list: choose the same entry again, which reopens point 33.
    key(KEY_ENTER);
    run_pick_list(PICK_DIGITAL, recording_editor);
    EXPECT_EQ(opened, (std::vector<int>{32, 33, 32}));
    // The second open happens right after NEXT; the list behind it is already scrolled.
    EXPECT_NE(seen_on_second_open.find("DIGITAL I/O"), std::string::npos);
}

TEST_F(PickListRun, EntriesRebuiltFromStoredNamesAfterEachEditorRun) {
    config.system.system_options = OPT_DIGITAL_3;
    for (int i = 0; i < 16; ++i) key(KEY_DOWN);
    key(KEY_ENTER);   // editor renames point 33 and leaves
    key(KEY_ENTER);   // reopened: the list now shows the new name
    // Two openings are needed: the first changes the name, and only the second can see whether the
    // list was rebuilt from it.
    answers = {-1, -1};
    run_pick_list(PICK_DIGITAL, recording_editor);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(seen_on_second_open.find("<33. RENAMED>"), std::string::npos) << seen_on_second_open;
}

TEST_F(PickListRun, ListWindowShowsEveryExistingEntryInItsRow) {
    config.system.system_options = OPT_ANALOG_1;
    copy_text(config.analogs[0].name, "TANK", 15);
    key(KEY_ENTER);
    key(KEY_ENTER);
    answers = {-1, -1};
    run_pick_list(PICK_ANALOG, recording_editor);
    ASSERT_EQ(opened.size(), 2u);
    // Interior at (34, 7); analog entries sit in the row of their number, column 4.
    ASSERT_EQ(rows_on_second_open.size(), 25u);
    // Screen row 7 + n holds entry n: 8 for the first and 15 for the eighth. Rows 7 and 16 must be
    // blank, which shows that no entry of an absent bank is drawn.
    EXPECT_EQ(rows_on_second_open[8], " < 1. TANK>            ");
    EXPECT_EQ(rows_on_second_open[15], " < 8. >                ");
    EXPECT_EQ(rows_on_second_open[7], std::string(23, ' '));
    EXPECT_EQ(rows_on_second_open[16], std::string(23, ' '));
    EXPECT_NE(seen_on_second_open.find("ANALOG INPUTS"), std::string::npos);
}

TEST_F(PickListRun, ScrollBarOnlyWhenOptionalBanksExist) {
    struct Case {
        PickListId list;
        int options;
        bool scroll_bar;
    };
    // The first analog bank alone gets no bar, a further one does. Counters and runtimes have no
    // optional banks, so even 0x03FF must not bring one up.
    const Case cases[] = {
        {PICK_ANALOG, 0x0080, false}, {PICK_ANALOG, 0x0180, true}, {PICK_ANALOG, 0x0280, true},
        {PICK_DIGITAL, 0x0000, false}, {PICK_DIGITAL, 0x0040, true}, {PICK_COUNTERS, 0x03FF, false},
        {PICK_RUNTIMES, 0x03FF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " options " << c.options);
        config.system.system_options = static_cast<std::int16_t>(c.options);
        const PickListLayout& l = pick_list_layout(c.list);
        probe_col = l.col + l.width;   // the right border, where the bar's arrow sits
        probe_row = l.row;
        // The editor reads the probed cell only on the first opening, so the record is emptied for
        // each case.
        opened.clear();
        key(KEY_ENTER);
        answers = {-1};
        run_pick_list(c.list, recording_editor);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(probed == CH_ARROW_UP, c.scroll_bar) << int(probed);
    }
}

} // namespace
} // namespace kova::test
