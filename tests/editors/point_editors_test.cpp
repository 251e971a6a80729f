// Digital points, pulse counters and run-time meters: their own rules over the pattern.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "editors/io_editors.h"
#include "platform/kit/help.h"
#include "platform/testing/memory_screen.h"

namespace kova::test {
namespace {

// Drives an editor by coordinates relative to its window. The helpers only queue clicks and text,
// so a test must script the whole session first and then call the editor, which plays it back.
// Tests that use IoForm directly leave wc and wr at 0 and work with absolute screen positions.
class IoForm : public EditorFixture {
protected:
    int wc = 0, wr = 0;   // interior of the form under test
    void at(int col, int row) { click(wc + col, wr + row); }
    void type_at(int col, int row, const char* text) {
        at(col, row);
        type(text);
    }
};

// --- layout of the four forms with every optional row present ------------------------
struct TextAt {
    int col, row;   // inside the window's interior
    const char* text;
};

struct FormLayout {
    const char* name;
    // Default arguments do not carry through a function pointer, so calls made from the table must
    // pass both arguments.
    int (*editor)(int, int);
    int wc, wr;           // interior
    int name_row;         // the name field at column 18, edited to raise "Save changes?"
    int next_col, next_row;
    std::vector<TextAt> texts;
};

// The labels can only be read while the form is up, so each pass changes the name and presses
// NEXT. The hook then copies the screen from inside the "Save changes?" dialog, and the comparison
// follows once the editor has returned.
TEST_F(IoForm, FormsPlaceTheirLabelsAndButtons) {
    const FormLayout forms[] = {
        {"analog", analog_input_editor, 19, 5, 1, 25, 0,
         {{1, 0, "  Input Number:  1"}, {25, 0, "<NEXT I/O>"}, {37, 0, "<PREVIOUS I/O>"}, {1, 1, "    Input Name:"},
          {1, 2, "Activate Input:"}, {1, 3, " Self Clearing:"}, {1, 4, "  Alarm Report:"}, {1, 5, "   Analog Type:"},
          {1, 6, "     Low Value:"}, {29, 6, "     Setpoint:"}, {1, 7, "    High Value:"}, {29, 7, "   Hysteresis:"},
          {1, 8, "   Input Units:"}, {29, 8, "  Alarm Delay:"}, {50, 8, "seconds"}, {1, 9, "   Alarm Level:"},
          {1, 10, "Normal Message:"}, {1, 11, " Alarm Message:"}, {1, 12, "     Call List:  A:"},
          {24, 12, "B:"}, {30, 12, "C:"}, {1, 13, "      Overdial:"}, {1, 14, " Paging Text:"},
          {17, 15, " <SAVE> "}, {32, 15, " <CANCEL> "}}},
        {"digital", digital_point_editor, 21, 5, 1, 24, 0,
         {{0, 0, "   Input Number:  1"}, {24, 0, "<NEXT I/O>"}, {36, 0, "<PREVIOUS I/O>"}, {0, 1, "     Input Name:"},
          {0, 2, "   Activate I/O:"}, {0, 3, "  Self Clearing:"}, {0, 4, "   Alarm Report:"}, {0, 5, "       I/O Mode:"},
          {0, 7, "    Alarm Delay:"}, {25, 7, " seconds"}, {0, 8, " Normal Message:"}, {0, 9, "  Alarm Message:"},
          {0, 10, "      Call List:  A:"}, {24, 10, "B:"}, {30, 10, "C:"}, {0, 11, "       Overdial:"},
          {0, 12, "    Normal Text:"}, {0, 13, "     Alarm Text:"}, {0, 14, " Paging Text:"}, {16, 15, " <SAVE> "},
          {30, 15, " <CANCEL> "}}},
        {"counter", pulse_counter_editor, 22, 5, 2, 24, 1,
         {{0, 1, "   Input Number:  1"}, {24, 1, "<NEXT I/O>"}, {36, 1, "<PREVIOUS I/O>"}, {0, 2, "     Input Name:"},
          {0, 3, "   Activate I/O:"}, {0, 4, "  Self Clearing:"}, {0, 5, "   Alarm Report:"},
          {0, 6, "    Alarm Count:"}, {0, 7, "    Reset Count:"}, {0, 8, " Normal Message:"},
          {0, 9, "  Alarm Message:"}, {0, 10, "      Call List:  A:"}, {0, 11, "       Overdial:"},
          {0, 12, " Paging Text:"}, {16, 14, " <SAVE> "}, {30, 14, " <CANCEL> "}}},
        {"runtime", runtime_meter_editor, 22, 5, 2, 22, 1,
         {{0, 1, "   Input Number:  1"}, {22, 1, "<NEXT I/O>"}, {34, 1, "<PREVIOUS I/O>"}, {0, 2, "     Input Name:"},
          {0, 3, "   Activate I/O:"}, {0, 4, "  Self Clearing:"}, {0, 5, "   Alarm Report:"},
          {0, 6, "     Alarm Time:  Hours:"}, {32, 6, "Minutes:"}, {0, 7, "     Reset Time:  Hours:"},
          {32, 7, "Minutes:"}, {0, 8, " Normal Message:"}, {0, 9, "  Alarm Message:"},
          {0, 10, "      Call List:  A:"}, {0, 11, "       Overdial:"}, {0, 12, " Paging Text:"},
          {16, 14, " <SAVE> "}, {30, 14, " <CANCEL> "}}},
    };
    // The expected texts include call lists B and C and the paging row, which the forms show only
    // with option bits set.
    config.system.system_options = OPT_CALENDAR | OPT_TAP;
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        std::vector<std::string> shown;
        // The lambda holds shown and f by reference, and both belong to this pass, so the hook is
        // set anew for each form.
        fake.on_dialog = [&] {
            for (const auto& t : f.texts)
                shown.push_back(screen.text_at(f.wc + t.col, f.wr + t.row, static_cast<int>(std::strlen(t.text))));
        };
        click(f.wc + 18, f.wr + f.name_row);
        type("X");
        click(f.wc + f.next_col, f.wr + f.next_row);   // NEXT: "Save changes?" (NO)
        EXPECT_EQ(f.editor(0, 0), 1);
        // Also proves that the dialog opened exactly once: no dialog leaves the list empty and a
        // second one would double it. It is an ASSERT because the loop below indexes shown by the
        // size of f.texts.
        ASSERT_EQ(shown.size(), f.texts.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], f.texts[i].text) << "at " << f.texts[i].col << "," << f.texts[i].row;
    }
}

// Each case types one bad value and clicks SAVE. A refusal shows in three ways: the editor ends
// with -1 instead of the 1000 of a completed save, it beeps, and no journal file appears.
TEST_F(IoForm, EntriesOutsideTheirRangesAreRefused) {
    struct Case {
        const char* what;
        int (*editor)(int, int);
        int wc, wr;
        int col, row;             // the field typed into
        const char* typed;
        int save_col, save_row;
    };
    // Several values sit just past a limit: 6001 seconds, 1000001, and 65536 for a count whose
    // highest accepted value is 65535. The lone "-" covers text that is no number at all.
    const Case cases[] = {
        {"analog delay 0", analog_input_editor, 19, 5, 45, 8, "0", 17, 15},
        {"analog delay 6001", analog_input_editor, 19, 5, 45, 8, "6001", 17, 15},
        {"analog low not a number", analog_input_editor, 19, 5, 18, 6, "-", 17, 15},
        {"analog low 1000001", analog_input_editor, 19, 5, 18, 6, "1000001", 17, 15},
        {"analog call list 11", analog_input_editor, 19, 5, 20, 12, "11", 17, 15},
        {"digital delay -0.1", digital_point_editor, 21, 5, 18, 7, "-0.1", 16, 15},
        {"counter reset 65536", pulse_counter_editor, 22, 5, 18, 7, "65536", 16, 14},
        {"runtime reset minutes 99", runtime_meter_editor, 22, 5, 40, 7, "99", 16, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A delay of 0 is itself refused, as the first case shows. A valid stored delay makes sure
        // the other analog cases fail only because of the field they type into.
        config.analogs[0].alarm_delay = 5;
        // The beep count adds up over the session, so it is cleared or an earlier case would
        // satisfy the check below.
        screen.beeps = 0;
        click(c.wc + c.col, c.wr + c.row);
        type(c.typed);
        click(c.wc + c.save_col, c.wr + c.save_row);
        EXPECT_EQ(c.editor(0, 0), -1);   // the cursor stays; the script then ends
        EXPECT_GT(screen.beeps, 0);
        EXPECT_FALSE(journal_file_exists());
    }
}

// --- digital I/O (interior 21, 5) -----------------------------------------------------
class DigitalEditor : public IoForm {
protected:
    // The base SetUp must run first: it resets the configuration image and would wipe the options
    // and the delay set here. The calendar option is enough to show call list C, which a test
    // below types into.
    void SetUp() override {
        IoForm::SetUp();
        wc = 21;
        wr = 5;
        config.system.system_options = OPT_CALENDAR;
        config.digital[4].alarm_delay = 10;
    }
    void save() { at(16, 15); }
};

// The field takes seconds with one decimal while the configuration holds tenths, so "0.5" becomes
// 5. In the journal entry 222 is the item for the delay and 05 is the point number, one more than
// the index 4 given to the editor.
TEST_F(DigitalEditor, DelayTypedInSecondsIsStoredInTenths) {
    type_at(18, 7, "0.5");
    save();
    EXPECT_EQ(digital_point_editor(4), 1000);
    EXPECT_EQ(config.digital[4].alarm_delay, 5);
    EXPECT_EQ(journal(), (std::vector<std::string>{"222:05:01"}));
}

TEST_F(DigitalEditor, DelayAboveTheRangeIsRefused) {
    type_at(18, 7, "6000.1");
    save();
    EXPECT_EQ(digital_point_editor(4), -1);   // the cursor stays; the script then ends
    EXPECT_GT(screen.beeps, 0);
    // Still the 10 from SetUp, so a refused entry leaves the stored value alone.
    EXPECT_EQ(config.digital[4].alarm_delay, 10);
    EXPECT_FALSE(journal_file_exists());
}

// Each pass stores a mode, optionally clicks a choice, and saves. A mode is journalled when the
// saved value differs from the stored one, even if nobody touched the field, as the last row shows
// with 5 turning into 0.
TEST_F(DigitalEditor, ModeChoicesMapToTheirStoredValues) {
    struct Case {
        std::int16_t stored;
        int col, row;            // choice clicked, or col < 0 for none
        std::int16_t expected;
        bool journalled;
    };
    const Case cases[] = {
        {0, 39, 5, 2, true},     // OUTPUT
        {0, 18, 6, 1, true},     // NORMALLY CLOSED
        {1, 18, 5, 0, true},     // NORMALLY OPEN
        {2, -1, 0, 2, false},    // untouched
        {5, -1, 0, 0, true},     // unknown mode shows NORMALLY OPEN and is stored as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " click " << c.col);
        // Entries pile up in the journal across saves, so it is deleted to leave only those of
        // this pass. The relative name works because SetUp made the private directory current.
        std::filesystem::remove("changes.dat");
        config.digital[4].io_mode = c.stored;
        if (c.col >= 0) at(c.col, c.row);
        save();
        EXPECT_EQ(digital_point_editor(4), 1000);
        EXPECT_EQ(config.digital[4].io_mode, c.expected);
        EXPECT_EQ(journal(), c.journalled ? std::vector<std::string>{"221:05:01"} : std::vector<std::string>{});
    }
}

// The form holds 0 for the unknown mode 5, which already counts as a change, so NEXT asks although
// nothing was typed. Answering NO must leave the 5 as it was.
TEST_F(DigitalEditor, UnknownStoredModeAsksOnNext) {
    config.digital[4].io_mode = 5;
    at(24, 0);
    EXPECT_EQ(digital_point_editor(4), 1);
    EXPECT_EQ(fake.events, (std::vector<std::string>{"save_changes?"}));
    EXPECT_EQ(config.digital[4].io_mode, 5);
}

TEST_F(DigitalEditor, NormalMessageItemIs53AndOpensItsOwnRow) {
    // The alarm settings of digital index 4 are at 5, the point number counted from 1. The alarm
    // message is preset to 9 so that a selector opened for the wrong row would show up as a
    // changed value.
    AlarmSettings& a = config.alarms[5];
    a.alarm_message = 9;
    at(18, 8);                  // Normal Message name item
    // Uses click() and not at(), because the selector is a separate window and these are absolute
    // screen coordinates.
    click(52, 5 + 4);           // message 4 in the selector
    save();
    EXPECT_EQ(digital_point_editor(4), 1000);
    EXPECT_EQ(a.normal_message, 4);
    EXPECT_EQ(a.alarm_message, 9);
    EXPECT_EQ(journal(), (std::vector<std::string>{"226:05:01"}));
}

// The fields are filled in a deliberately mixed order. The journal must follow the editor's own
// storing order, which is neither the typing order nor ascending item numbers: 237 comes before
// 236, and 229 comes last.
TEST_F(DigitalEditor, StoresInItsOwnOrder) {
    type_at(18, 1, "DOOR");        // name 235
    type_at(18, 13, "OPEN");       // alarm text 237
    type_at(18, 12, "SHUT");       // normal text 236
    at(18, 4);                     // alarm report ENABLED 223
    type_at(18, 11, "*9");         // overdial 229
    type_at(32, 10, "4");          // call list C 225
    save();
    EXPECT_EQ(digital_point_editor(4), 1000);
    EXPECT_EQ(journal(), (std::vector<std::string>{"223:05:01", "225:05:01", "235:05:01", "237:05:01",
                                                   "236:05:01", "229:05:01"}));
    EXPECT_STREQ(config.digital[4].alarm_text, "OPEN");
    EXPECT_STREQ(config.digital[4].normal_text, "SHUT");
    EXPECT_STREQ(config.overdial[5], "*9");
}

// --- pulse counters and run-time meters (both interiors at 22, 5) ---------------------
class CounterEditor : public IoForm {
protected:
    // Run-time meters share this setup because their window has the same interior. SAVE is on row
    // 14 in both forms, one row higher than in the digital form.
    void SetUp() override {
        IoForm::SetUp();
        wc = 22;
        wr = 5;
    }
    void save() { at(16, 14); }
};

TEST_F(CounterEditor, CountsAcceptUpTo65535) {
    struct Case {
        const char* typed;
        int result;
        std::uint32_t stored;
    };
    // The last row is one past the limit: the save is refused and both counts keep the 12 they
    // were given at the start of the pass.
    const Case cases[] = {{"65535", 1000, 65535}, {"0", 1000, 0}, {"65536", -1, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        config.counters[1].alarm_count = 12;
        config.counters[1].reset_count = 12;
        type_at(18, 6, c.typed);
        type_at(18, 7, c.typed);
        save();
        EXPECT_EQ(pulse_counter_editor(1), c.result);
        EXPECT_EQ(config.counters[1].alarm_count, c.stored);
        EXPECT_EQ(config.counters[1].reset_count, c.stored);
    }
    // The journal is not cleared between passes, so it holds 261 and 262 from each of the two
    // accepted saves and nothing from the refused one.
    EXPECT_EQ(journal(), (std::vector<std::string>{"261:02:01", "262:02:01", "261:02:01", "262:02:01"}));
}

// The same row is typed into twice, first with a paging option on and then with none. The editor
// takes an index from 0 while alarm_source is given the number 1, and the text of this first
// counter is expected in slot 89.
TEST_F(CounterEditor, PagingTextOnlyWithItsBits) {
    copy_text(config.paging_text[alarm_source(PointKind::Counter, 1)], "OLD", 40);
    config.system.system_options = OPT_TWO_TONE_POCSAG;
    type_at(14, 12, "NEW PAGE");
    save();
    EXPECT_EQ(pulse_counter_editor(0), 1000);
    EXPECT_STREQ(config.paging_text[89], "NEW PAGE");
    EXPECT_EQ(journal(), (std::vector<std::string>{"268:01:01"}));

    // Without the option the row has no field, so the typed text goes nowhere. The save must still
    // succeed and keep the text stored by the first half.
    config.system.system_options = 0;
    type_at(14, 12, "IGNORED");   // no field there now
    save();
    EXPECT_EQ(pulse_counter_editor(0), 1000);
    EXPECT_STREQ(config.paging_text[89], "NEW PAGE");
}

class RuntimeEditor : public CounterEditor {
protected:
    void SetUp() override {
        CounterEditor::SetUp();
        // Times are stored in minutes: 1500 is 25 hours 0 minutes, and 75 is 1 hour 15 minutes.
        config.runtimes[0].alarm_time = 1500;
        config.runtimes[0].reset_time = 75;
    }
};

// Reads the split fields from inside the dialog, while the form is still drawn. The checks search
// within each field, so they do not depend on how the digits are padded.
TEST_F(RuntimeEditor, StoredMinutesShownAsHoursAndMinutes) {
    std::string hours, minutes, reset_hours, reset_minutes;
    fake.on_dialog = [&] {
        hours = screen.text_at(wc + 24, wr + 6, 3);
        minutes = screen.text_at(wc + 40, wr + 6, 2);
        reset_hours = screen.text_at(wc + 24, wr + 7, 3);
        reset_minutes = screen.text_at(wc + 40, wr + 7, 2);
    };
    type_at(18, 2, "PUMP");
    at(22, 1);   // NEXT -> Save changes? (NO)
    EXPECT_EQ(runtime_meter_editor(0), 1);
    EXPECT_NE(hours.find("25"), std::string::npos) << hours;
    EXPECT_NE(minutes.find('0'), std::string::npos) << minutes;
    EXPECT_NE(reset_hours.find('1'), std::string::npos) << reset_hours;
    EXPECT_NE(reset_minutes.find("15"), std::string::npos) << reset_minutes;
}

TEST_F(RuntimeEditor, TimesJoinedBackOnSave) {
    // An untouched form must join 25:00 and 1:15 back into the same minutes, so this save writes
    // no journal entry.
    save();
    EXPECT_EQ(runtime_meter_editor(0), 1000);
    EXPECT_FALSE(journal_file_exists());

    // Only the minutes are retyped; the hours field still holds 1, giving 1 * 60 + 16 = 76.
    type_at(40, 7, "16");   // reset minutes only
    save();
    EXPECT_EQ(runtime_meter_editor(0), 1000);
    EXPECT_EQ(config.runtimes[0].reset_time, 76);
    EXPECT_EQ(journal(), (std::vector<std::string>{"282:01:01"}));

    // The largest time the two fields can hold: 999 * 60 + 59 = 59999 minutes. Its entry 281 lands
    // after the 282 left by the previous save.
    type_at(24, 6, "999");
    type_at(40, 6, "59");
    save();
    EXPECT_EQ(runtime_meter_editor(0), 1000);
    EXPECT_EQ(config.runtimes[0].alarm_time, 59999);
    EXPECT_EQ(journal(), (std::vector<std::string>{"282:01:01", "281:01:01"}));
}

// 60 minutes is refused and not carried over into the hours, so the stored 1500 stays.
TEST_F(RuntimeEditor, MinutesAbove59Refused) {
    type_at(40, 6, "60");
    save();
    EXPECT_EQ(runtime_meter_editor(0), -1);
    EXPECT_EQ(config.runtimes[0].alarm_time, 1500);
}

// Help topics go by a field number that must stay fixed when fields are hidden. SAVE is 25; if the
// three hidden fields (lists B and C and paging) were skipped in the count, it would become 22 and
// bring up the Normal Text topic instead.
TEST_F(IoForm, HelpOfAFieldDoesNotMoveWhenOptionalFieldsAreHidden) {
    struct Case {
        const char* name;
        std::int16_t options;
    };
    const Case cases[] = {{"every option", OPT_CALENDAR | OPT_TAP | OPT_DIGITAL_3}, {"no lists B, C, no paging", OPT_DIGITAL_3}};
    // The temporary stream closes at the end of this statement, so the help file is fully written
    // before help_open reads it.
    std::ofstream(dir / "kova.hlp") << ".topic 34 22 Digital\nNORMAL TEXT HELP\n.topic 34 25 Digital\nSAVE HELP\n";
    ASSERT_EQ(help_open((dir / "kova.hlp").c_str()), 1);
    // The idle hook below is a lambda without captures, so it can reach the screen and the list
    // only through statics.
    static MemoryScreen* shot;
    static std::vector<std::string> helps;
    shot = &screen;
    // The help is visible only while the editor waits for input, so it is caught from the idle
    // hook. Repeated sightings of the same topic are recorded once.
    set_idle_hook([] {
        for (const char* h : {"NORMAL TEXT HELP", "SAVE HELP"})
            if (shot->contains(h) && (helps.empty() || helps.back() != h)) helps.push_back(h);
        return 0;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config.system.system_options = c.options;
        helps.clear();
        key('s');         // from NEXT to SAVE by its hot key
        key(KEY_F1);
        key(KEY_ESC);     // closes the help
        // The first ESC closes only the help; this one leaves the form, which gives the -1 below.
        key(KEY_ESC);
        EXPECT_EQ(digital_point_editor(32), -1);
        EXPECT_EQ(helps, (std::vector<std::string>{"SAVE HELP"}));
    }
    // The hook reads the fixture's screen through a static pointer, so it must be removed before
    // that screen is destroyed at the end of the test.
    set_idle_hook(nullptr);
    help_close();
}

} // namespace
} // namespace kova::test
