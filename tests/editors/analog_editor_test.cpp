/*
 * Runs the analog input form against a scripted screen and checks what it stores, journals and
 * asks. A test first queues its clicks and typing, then calls analog_input_editor, which works
 * through the queue until a button ends the form or the script runs out. The result tells how it
 * ended: 1000 after SAVE, 1 for NEXT, 2 for PREVIOUS and -1 when the script ended inside the form.
 * Dialogs are answered by the fake, which logs them in events in the order they came up. The
 * scaling rule behind errors 9 and 10 is also tested directly, without a screen.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor_fixture.h"
#include "editors/io_editors.h"

namespace kova::test {
namespace {

// expected is the error number the form shows: 0 accepts the values, 9 refuses the set point with
// its hysteresis, and 10 means low is above high.
struct ScalingCase {
    float low, high, set_point, hysteresis;
    std::int16_t level;   // 0 HIGH, 1 LOW
    int expected;
};

// For HIGH the set point less low must be at least the hysteresis, for LOW high less the set
// point. With 0, 100 and 80 that allows up to 80 for HIGH and up to 20 for LOW, the limit itself
// included. A set point outside the range gives a negative difference, so even a hysteresis of 0
// fails.
TEST(AnalogScaling, ComparesLikeTheUnit) {
    // Compared in double, the real difference is a little smaller than this value and the case
    // fails with 9. Compared in float, the two would be equal and it would pass.
    const float y_float_diff = static_cast<float>(0.3f - 0.1f);   // rounds above the exact difference
    const ScalingCase cases[] = {
        {0, 100, 80, 80, 0, 0},          // Y = P - L passes
        {0, 100, 80, 80.5f, 0, 9},
        {0, 100, 80, 20, 1, 0},          // Y = H - P passes
        {0, 100, 80, 20.001f, 1, 9},
        {10, 5, 7, 0, 0, 10},            // reversed, whatever else
        {10, 5, 500, 1e6f, 1, 10},
        {5, 5, 5, 0, 0, 0},              // all equal
        {0, 100, 0, 0, 0, 0},            // set point at low, HIGH: hysteresis 0 only
        {0, 100, 0, 0.001f, 0, 9},
        {0, 100, 0, -3, 0, 0},           // negative hysteresis always passes
        {0, 100, -1, 0, 0, 9},           // set point below low
        {0, 100, 100.5f, 0, 1, 9},       // set point above high
        {0.1f, 1, 0.3f, y_float_diff, 0, 9},   // differences in double, not float
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " " << c.high << " " << c.set_point << " "
                                        << c.hysteresis << " level " << c.level);
        EXPECT_EQ(analog_scaling_error(c.low, c.high, c.set_point, c.hysteresis, c.level), c.expected);
    }
}

// The analog form's interior is at (19, 5); positions below are screen cells.
constexpr int WC = 19, WR = 5;
// Takes form positions and queues screen cells: the SAVE button at (17, 15) is clicked at (36,
// 20).
void click_field(EditorFixture& f, int col, int row) { f.screen.push_click(WC + col, WR + row); }

class AnalogEditor : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // The optional rows need these bits: with OPT_ANALOG_1 alone, call lists B and C and the
        // paging text are not shown.
        config.system.system_options = OPT_ANALOG_1 | OPT_CALENDAR | OPT_TAP;
        // These values pass as HIGH, since 80 - 0 is at least 30, but would fail as LOW, where 100
        // - 80 leaves only 20. The level test depends on that.
        AnalogPoint& p = config.analogs[0];
        p.low_value = 0;
        p.high_value = 100;
        p.set_point = 80;
        p.hysteresis = 30;
        p.alarm_level = 0;
        p.alarm_delay = 5;
        copy_text(p.name, "TANK LEVEL", 15);
    }
    // The click comes first because the typed keys go to whichever field has been selected.
    void type_at(int col, int row, const char* text) {
        click_field(*this, col, row);
        type(text);
    }
    void save() { click_field(*this, 17, 15); }
};

TEST_F(AnalogEditor, SaveWithoutChangeStoresAndJournalsNothing) {
    save();
    EXPECT_EQ(analog_input_editor(0), 1000);
    EXPECT_FALSE(journal_file_exists());
    EXPECT_EQ(changes_pending, 0);
}

// A refused SAVE keeps the form open with its edits, so the second one fails on the same 10 and 5.
// With high at 90 the difference 80 - 10 covers the hysteresis of 30. Two changed fields make two
// journal entries but only one pending change.
TEST_F(AnalogEditor, ReversedValuesRefusedUntilFixedAndEditsKept) {
    type_at(18, 6, "10");   // low
    type_at(18, 7, "5");    // high
    save();
    save();                 // the second SAVE sees the same edits
    type_at(18, 7, "90");
    save();
    EXPECT_EQ(analog_input_editor(0), 1000);
    EXPECT_EQ(fake.events, (std::vector<std::string>{"error 10", "error 10"}));
    EXPECT_FLOAT_EQ(config.analogs[0].low_value, 10);
    EXPECT_FLOAT_EQ(config.analogs[0].high_value, 90);
    EXPECT_EQ(journal(), (std::vector<std::string>{"242:01:01", "243:01:01"}));
    EXPECT_EQ(changes_pending, 1);
}

TEST_F(AnalogEditor, LevelChangedInTheSameEditDecidesTheRule) {
    click_field(*this, 35, 9);   // LOW: hysteresis 30 > 100 - 80
    save();
    // 20 equals 100 - 80 exactly, and the limit itself is allowed.
    type_at(45, 7, "20");
    save();
    EXPECT_EQ(analog_input_editor(0), 1000);
    EXPECT_EQ(fake.events, (std::vector<std::string>{"error 9"}));
    EXPECT_EQ(config.analogs[0].alarm_level, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"245:01:01", "246:01:01"}));
}

// A YES to saving goes through the same check as SAVE. With low at 90 the difference 80 - 90 is
// negative, so error 9 comes up and the form stays open instead of moving on.
TEST_F(AnalogEditor, FailedValidationAfterYesStaysAndStoresNothing) {
    fake.save_changes_answer = 1;
    type_at(18, 6, "90");          // set point now below low
    click_field(*this, 25, 0);     // NEXT -> Save changes? YES -> code 9, form again
    EXPECT_EQ(analog_input_editor(0), -1);   // the script ends in the form
    EXPECT_EQ(fake.events, (std::vector<std::string>{"save_changes?", "error 9"}));
    EXPECT_FLOAT_EQ(config.analogs[0].low_value, 0);
    EXPECT_FALSE(journal_file_exists());
}

// The second run starts from a fresh script. The dialog is answered NO here, so the new name is
// dropped although the editor still moves on.
TEST_F(AnalogEditor, NextAsksOnlyAfterAnEditAndNoMovesOnWithoutStoring) {
    click_field(*this, 25, 0);
    EXPECT_EQ(analog_input_editor(0), 1);
    EXPECT_TRUE(fake.events.empty());

    type_at(18, 1, "RENAMED");
    click_field(*this, 37, 0);     // PREVIOUS
    EXPECT_EQ(analog_input_editor(0), 2);
    EXPECT_EQ(fake.events, (std::vector<std::string>{"save_changes?"}));
    EXPECT_STREQ(config.analogs[0].name, "TANK LEVEL");
    EXPECT_FALSE(journal_file_exists());
}

// The form knows the flag only as 0 or 1, so a stored 5 differs from it before anything is edited
// and NEXT asks. The NO leaves the 5 in place, and the SAVE of the second run turns it into 1 and
// journals it.
TEST_F(AnalogEditor, OddStoredFlagCountsAsChangedAndIsStoredAsOne) {
    config.analogs[0].in_use = 5;
    click_field(*this, 25, 0);
    EXPECT_EQ(analog_input_editor(0), 1);
    EXPECT_EQ(fake.events, (std::vector<std::string>{"save_changes?"}));
    save();
    EXPECT_EQ(analog_input_editor(0), 1000);
    EXPECT_EQ(config.analogs[0].in_use, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"240:01:01"}));
}

TEST_F(AnalogEditor, OneChangedCallListStoresAllThreeWithOneEntry) {
    // alarm_source counts inputs from 1 and the editor from 0, so input 3 here is the one opened
    // with 2 below. The journal shows it as 03.
    AlarmSettings& a = config.alarms[alarm_source(PointKind::Analog, 3)];
    a.call_lists[0] = 1;
    a.call_lists[1] = 2;
    a.call_lists[2] = 3;
    type_at(26, 12, "7");     // list B
    save();
    EXPECT_EQ(analog_input_editor(2), 1000);
    EXPECT_EQ(a.call_lists[0], 1);
    EXPECT_EQ(a.call_lists[1], 7);
    EXPECT_EQ(a.call_lists[2], 3);
    EXPECT_EQ(journal(), (std::vector<std::string>{"250:03:01"}));
}

TEST_F(AnalogEditor, OptionalRowsAbsentWithoutTheirBitsAndStoredValuesKept) {
    config.system.system_options = OPT_ANALOG_1;
    const int s = alarm_source(PointKind::Analog, 1);
    AlarmSettings& a = config.alarms[s];
    a.call_lists[1] = 4;
    a.call_lists[2] = 9;
    copy_text(config.paging_text[s], "PAGER TEXT", 40);
    std::string shown;
    // The screen is captured while the question is up, when the form behind it is still drawn.
    fake.on_dialog = [&] { shown = screen.dump(); };
    fake.save_changes_answer = 1;

    type_at(20, 12, "6");      // list A
    type_at(18, 13, "123#");   // overdial
    click_field(*this, 25, 0);
    EXPECT_EQ(analog_input_editor(0), 1);

    EXPECT_NE(shown.find("     Call List:  A:"), std::string::npos);
    EXPECT_EQ(shown.find("B:"), std::string::npos);
    EXPECT_EQ(shown.find("Paging Text"), std::string::npos);
    EXPECT_EQ(a.call_lists[0], 6);
    // The three lists are stored together, so the two that are not shown have to keep their stored
    // 4 and 9 when list A changes.
    EXPECT_EQ(a.call_lists[1], 4);
    EXPECT_EQ(a.call_lists[2], 9);
    EXPECT_STREQ(config.paging_text[s], "PAGER TEXT");
    EXPECT_STREQ(config.overdial[s], "123#");
    EXPECT_EQ(journal(), (std::vector<std::string>{"250:01:01", "254:01:01"}));
}

TEST_F(AnalogEditor, MessageRowsOpenTheSelectorForTheirOwnMessage) {
    AlarmSettings& a = config.alarms[alarm_source(PointKind::Analog, 1)];
    copy_text(config.voice_messages[3].name, "HIGH WATER", 16);
    click_field(*this, 18, 11);        // alarm message name item (53)
    // The selector lists the messages downwards from row 5, so message 3 is at row 8. Choosing it
    // closes the selector, and the next click reaches the form again.
    screen.push_click(52, 5 + 3);      // the selector's item of message 3
    save();
    EXPECT_EQ(analog_input_editor(0), 1000);
    EXPECT_EQ(a.alarm_message, 3);
    EXPECT_EQ(a.normal_message, 0);
    EXPECT_EQ(journal(), (std::vector<std::string>{"252:01:01"}));
}

TEST_F(AnalogEditor, NameEditedInTheSelectorShowsInTheOtherMessageRowToo) {
    // Both rows show message 0; renaming it while choosing for the alarm row must not
    // leave the old name standing in the normal row.
    std::string normal_row, alarm_row;
    // Both rows are read while the question is up, at their full 16 cells, so remains of a longer
    // old name would show behind RENAMED.
    fake.on_dialog = [&] {
        normal_row = screen.text_at(WC + 18, WR + 10, 16);
        alarm_row = screen.text_at(WC + 18, WR + 11, 16);
    };
    copy_text(config.voice_messages[3].name, "HIGH WATER", 16);
    click_field(*this, 18, 11);        // alarm message name item
    screen.push_click(60, 5);          // the name of message 0 in the selector
    type("RENAMED");
    screen.push_click(52, 5 + 3);      // choose message 3
    click_field(*this, 25, 0);         // NEXT: "Save changes?" (NO)
    EXPECT_EQ(analog_input_editor(0), 1);
    EXPECT_EQ(normal_row, "RENAMED         ");
    EXPECT_EQ(alarm_row, "HIGH WATER      ");
    // The new name is kept although the form's own changes were refused with NO: the selector
    // stores names by itself.
    EXPECT_STREQ(config.voice_messages[0].name, "RENAMED");
}

TEST_F(AnalogEditor, FormShowsItsLabelsAndValues) {
    std::string shown;
    fake.on_dialog = [&] { shown = screen.dump(); };
    // This edit is what brings up the question. Without a change NEXT would leave silently,
    // on_dialog would not run and there would be no screen to search.
    type_at(18, 1, "X");
    click_field(*this, 25, 0);
    analog_input_editor(0);
    for (const char* text : {"ANALOG INPUTS", "  Input Number:  1", "<NEXT I/O>", "<PREVIOUS I/O>",
                             "0-5 VOLT", "4-20 MILLIAMP", "0.000", "100.000", "80.000", "30.000", "seconds",
                             "DEFAULT", "Call List:  A:", "B:", "C:", " Paging Text:", " <SAVE> ",
                             " <CANCEL> "}) {
        EXPECT_NE(shown.find(text), std::string::npos) << text;
    }
    if (std::getenv("KOVA_SHOW_SCREENS")) std::printf("%s\n", shown.c_str());
}

} // namespace
} // namespace kova::test
