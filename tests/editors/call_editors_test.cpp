// Call lists, calls and the setup forms of the call types.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "editors/call_editors.h"
#include "platform/kit/help.h"
#include "ui/pick_list.h"

namespace kova::test {
namespace {

// With all three bits set no field or choice is hidden; tests that need a reduced form overwrite
// system_options themselves.
constexpr std::int16_t ALL_OPTIONS = OPT_CALENDAR | OPT_TWO_TONE_POCSAG | OPT_TAP;

using Lines = std::vector<std::string>;

// The list form and the call form both have their interior at (20, 5), the setup form
// at (22, 11). Screens are captured at snap() markers in the key script.
class CallForms : public EditorFixture {
protected:
    // One entry per snap() marker in the order they were reached, each with the text of the 25
    // screen rows.
    std::vector<std::vector<std::string>> shots;

    // A test queues its whole input first and then calls the editor, which uses it up. Screens in
    // between can therefore be seen only from the idle hook, which runs while the editor waits for
    // input.
    void SetUp() override {
        EditorFixture::SetUp();
        config.system.system_options = ALL_OPTIONS;
        system_version = 3.1;
        // The hook captures nothing, so it reaches the running fixture through this static
        // pointer.
        current = this;
        set_idle_hook([] {
            const auto& script = current->screen.script;
            // The marker queued by snap() is at the front once the input before it has been
            // handled, so the screen now shows the result of that input.
            if (!script.empty() && script.front().key == KEY_NONE) {
                std::vector<std::string> rows;
                for (int r = 0; r < 25; ++r) rows.push_back(current->screen.text_at(0, r));
                current->shots.push_back(rows);
            }
            return 0;
        });
    }
    void TearDown() override {
        // Removed first, because the hook reads the fixture through current and must not run once
        // that is being taken down.
        set_idle_hook(nullptr);
        expect_script_used();
        EditorFixture::TearDown();
    }
    // Keys and clicks left over mean that a form closed before its script said it would.
    void expect_script_used() {
        EXPECT_TRUE(screen.script.empty()) << screen.script.size() << " input events left";
        // Cleared after the check, so leftover input of one case cannot drive the form of the
        // next.
        screen.script.clear();
    }

    // Queues an event without a key, which the idle hook recognises as KEY_NONE. It marks a place
    // in the script and changes nothing in the form.
    void snap() { screen.push_timeout(); }
    // Text of the k-th captured screen at an interior position of the form at (wc, wr).
    std::string shown(std::size_t k, int wc, int wr, int col, int row, int len) const {
        // A missing screen gives a text that fails the comparison and names the screen, instead of
        // reading past the end. Otherwise form offset and position are added: shown(0, 20, 5, 21,
        // 12, 5) reads five characters from column 41 of screen row 17.
        if (k >= shots.size()) return "<no screen " + std::to_string(k) + ">";
        return shots[k][static_cast<std::size_t>(wr + row)].substr(static_cast<std::size_t>(wc + col),
                                                                   static_cast<std::size_t>(len));
    }
    // Turns a position inside a form into a screen position, so form_at(21, 2) clicks column 41,
    // row 7. The two helpers differ in the form they aim at; a click meant for the setup form must
    // use setup_at.
    void form_at(int col, int row) { click(20 + col, 5 + row); }
    void setup_at(int col, int row) { click(22 + col, 11 + row); }
    // Called between the cases of a table, so that journal, events and screens belong to one case.
    // It does not touch config, system_version or the beep counter; a case that depends on those
    // sets them itself.
    void reset_journal() {
        expect_script_used();
        std::filesystem::remove(dir / "changes.dat");
        fake.events.clear();
        shots.clear();
    }

    // Set in SetUp and valid while the hook is installed.
    static CallForms* current;
};

CallForms* CallForms::current = nullptr;

// --- the call list form ----------------------------------------------------------------

class ListForm : public CallForms {
protected:
    // The buttons are reached by their fixed places in the form. Like other clicks these calls
    // just add to the script; nothing happens until an editor runs.
    void next() { form_at(24, 1); }
    void save() { form_at(14, 15); }
    void cancel() { form_at(33, 15); }
    void edit_list() { form_at(1, 13); }
    // Takes the number shown to the user, starting at 1, while call_list_editor takes an index
    // starting at 0: list(4) is what call_list_editor(3) edits.
    CallList& list(int n) { return config.call_lists[n - 1]; }
};

// The journal lines name a value, then the list. They follow the order of the value numbers and
// not of the typing: the name is typed first, but its 320 comes last.
TEST_F(ListForm, EveryChangedValueIsStoredInItsOrderWithItsEntry) {
    CallList& l = list(4);
    copy_text(l.name, "DAY CREW", 16);
    // The starting values all differ from what is typed below, because a value that stays the same
    // would leave no line in the journal.
    l.ack_type = 1;
    l.repeats = 2;
    l.repeat_pause = 3;
    l.call_pause = 4;
    l.enabled_days = 0x01;
    l.enabled_time = 3600;
    l.disabled_time = 7200;

    form_at(21, 2);
    type("NIGHT CREW");
    form_at(21, 6);            // FIRST ACKNOWLEDGE PAUSES ALARM
    form_at(21, 7);
    type("15");
    form_at(21, 8);
    type("255");
    form_at(21, 9);
    type("3600");
    // The day boxes toggle: the first click clears bit 0, the second sets bit 1, so the mask goes
    // from 0x01 to 0x02.
    form_at(21, 10);           // Su off
    form_at(28, 10);           // Mo on
    form_at(21, 12);
    // Typed as four digits without the colon and stored as seconds: 0745 becomes 7 * 3600 + 45 *
    // 60 = 27900.
    type("0745");
    form_at(47, 12);
    type("2359");
    save();
    // The result tells how the form was left: 1000 by SAVE, 1001 by CANCEL, 1 by NEXT, and -1 when
    // the input ran out or ESC ended it.
    EXPECT_EQ(call_list_editor(3), 1000);
    EXPECT_STREQ(l.name, "NIGHT CREW");
    EXPECT_EQ(l.ack_type, 3);
    EXPECT_EQ(l.repeats, 15);
    EXPECT_EQ(l.repeat_pause, 255);
    EXPECT_EQ(l.call_pause, 3600);
    EXPECT_EQ(l.enabled_days, 0x02);
    EXPECT_EQ(l.enabled_time, 7u * 3600 + 45 * 60);
    EXPECT_EQ(l.disabled_time, 23u * 3600 + 59 * 60);
    EXPECT_EQ(journal(), (Lines{"300:04:01", "301:04:01", "302:04:01", "303:04:01", "304:04:01", "305:04:01",
                                "306:04:01", "320:04:01"}));
}

// The first three entries lie one above their limits of 15, 255 and 3600. The times fail on their
// parts: 2400 on the hour, 1260 on the minutes.
TEST_F(ListForm, OutOfRangeEntriesAreRefused) {
    struct Case {
        int col, row;
        const char* typed;
    };
    const Case cases[] = {{21, 7, "16"}, {21, 8, "256"}, {21, 9, "3601"}, {21, 12, "2400"}, {47, 12, "1260"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        reset_journal();
        // reset_journal leaves this counter alone, and a beep from the case before would satisfy
        // the check below.
        screen.beeps = 0;
        form_at(c.col, c.row);
        type(c.typed);
        save();
        EXPECT_EQ(call_list_editor(0), -1);   // the cursor stays; the script then ends
        EXPECT_GT(screen.beeps, 0);
        EXPECT_FALSE(journal_file_exists());
    }
}

// A mode the form does not know is shown as the third choice. That already counts as a difference,
// so NEXT asks without an edit; answering NO leaves the 7, while SAVE replaces it with the 2 that
// was shown.
TEST_F(ListForm, UnknownAcknowledgeModeShowsStopsAndIsStoredAsIt) {
    list(1).ack_type = 7;
    snap();
    next();   // "Save changes?" without an edit: NO
    EXPECT_EQ(call_list_editor(0), 1);
    EXPECT_EQ(fake.events, (Lines{"save_changes?"}));
    EXPECT_EQ(list(1).ack_type, 7);
    const char* marks[] = {"( )NO", "( )ALL", "(\xFB)FIRST ACKNOWLEDGE STOPS", "( )FIRST ACKNOWLEDGE PAUSES"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(shown(0, 20, 5, 21, 3 + k, static_cast<int>(std::strlen(marks[k]))), marks[k]);

    // The 7 is still stored, so this second run starts from the same state as the first and
    // differs only in the button.
    save();
    EXPECT_EQ(call_list_editor(0), 1000);
    EXPECT_EQ(list(1).ack_type, 2);
    EXPECT_EQ(journal(), (Lines{"300:01:01"}));
}

// The form shows hours and minutes, but the image holds seconds. Converting an unedited field back
// would lose the rest: 30630 shows as 08:30, which alone is 30600. The stored number must
// therefore stay unless a different time is entered.
TEST_F(ListForm, TimesShowHoursAndMinutesAndKeepUneditedSeconds) {
    struct Case {
        const char* what;
        std::uint32_t stored;
        const char* typed;       // into the enabled time; null: the name is edited instead
        const char* shows;
        std::uint32_t expected;
        Lines entries;
    };
    // 1705 gives 17 * 3600 + 5 * 60 = 61500. Typing 0830 over a stored 30630 is no change, so its
    // 30 seconds remain and the journal stays empty.
    const Case cases[] = {
        {"08:30 edited to 17:05", 30600, "1705", "08:30", 61500, {"305:02:01"}},
        {"seconds kept when not edited", 30630, nullptr, "08:30", 30630, {"320:02:01"}},
        {"a value beyond a day kept when not edited", 4000000000u, nullptr, "99:", 4000000000u, {"320:02:01"}},
        {"the same time typed again", 30630, "0830", "08:30", 30630, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_journal();
        list(2).enabled_time = c.stored;
        // The second case leaves "ON CALL" in the image; without clearing it, typing the same name
        // again would be no change and give no 320 line.
        copy_text(list(2).name, "", 16);
        snap();
        if (c.typed) {
            form_at(21, 12);
            type(c.typed);
        } else {
            form_at(21, 2);
            type("ON CALL");
        }
        save();
        EXPECT_EQ(call_list_editor(1), 1000);
        // Compares as many characters as the case gives, so "99:" checks the hours of the
        // oversized value and leaves its minutes open.
        EXPECT_EQ(shown(0, 20, 5, 21, 12, static_cast<int>(std::strlen(c.shows))), c.shows);
        EXPECT_EQ(list(2).enabled_time, c.expected);
        EXPECT_EQ(journal(), c.entries);
    }
}

// Saturday is bit 6 and Holiday bit 7, so 0x40 and 0x80 make 0xC0. The days share one value and so
// one journal line, however many boxes change.
TEST_F(ListForm, SaturdayAndHolidayOnAnEmptyMaskAreOneEntry) {
    form_at(39, 11);
    form_at(46, 11);
    save();
    EXPECT_EQ(call_list_editor(0), 1000);
    EXPECT_EQ(list(1).enabled_days, 0xC0);
    EXPECT_EQ(journal(), (Lines{"304:01:01"}));
}

// Hidden fields must neither be drawn nor written back. The stored 90000 would not pass as a time
// of day, so its survival shows that SAVE left it alone.
TEST_F(ListForm, WithoutTheCalendarOptionDaysAndTimesAreAbsentAndKept) {
    config.system.system_options = OPT_TWO_TONE_POCSAG | OPT_TAP;
    list(1).enabled_days = 0x55;
    list(1).enabled_time = 30630;
    list(1).disabled_time = 90000;   // not a time of day: kept all the same
    snap();
    key(KEY_TAB);
    key(KEY_TAB);
    type("X");                       // the name is field 2
    // From the name the Tabs pass the four acknowledge choices, three numbers and Edit List before
    // SAVE: 2 + 9 = 11. The hidden days and times take no place in the Tab order.
    for (int i = 0; i < 9; ++i) key(KEY_TAB);
    key(KEY_ENTER);                  // field 11 is SAVE
    EXPECT_EQ(call_list_editor(0), 1000);
    EXPECT_STREQ(list(1).name, "X");
    EXPECT_EQ(list(1).enabled_days, 0x55);
    EXPECT_EQ(list(1).enabled_time, 30630u);
    EXPECT_EQ(list(1).disabled_time, 90000u);
    EXPECT_EQ(journal(), (Lines{"320:01:01"}));
    // The rows of the missing fields stay blank; the buttons below do not move up, so the click
    // positions are the same with and without the option.
    for (int row = 10; row <= 12; ++row) EXPECT_EQ(shown(0, 20, 5, 0, row, 56), std::string(56, ' ')) << row;
    EXPECT_EQ(shown(0, 20, 5, 1, 13, 13), " <Edit List> ");
}

// The first click is handled by the form of the starting list, and the marker and ESC by the form
// that opens after it. The screen thus shows where the sequence landed: 10 goes on to 1, and 1
// goes back to 10.
TEST_F(ListForm, NextAndPreviousWrapAroundTheTenLists) {
    struct Case {
        int from, button_col;
        const char* lands;
    };
    const Case cases[] = {{10, 24, " Call List Number:  1 "}, {1, 39, " Call List Number:  10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        shots.clear();
        form_at(c.button_col, 1);
        snap();
        key(KEY_ESC);
        EXPECT_EQ(run_item_sequence(PICK_CALL_LISTS, call_list_editor, 0, c.from), -1);
        EXPECT_EQ(shown(0, 20, 5, 1, 1, 22), c.lands);
    }
}

// One script runs through three nested levels: the list form, its calls list and a call form. SAVE
// in the call form writes to the image and the journal at once, so the outer CANCEL drops just the
// list's own new name.
TEST_F(ListForm, CallsStoredThroughEditListSurviveCancel) {
    edit_list();
    // The calls list has its interior at (36, 5), so form_at would miss it.
    click(36 + 4, 5 + 2);        // call 2 in the calls list
    form_at(19, 2);
    type("SUPERVISOR");
    form_at(16, 14);             // SAVE of the call form
    key(KEY_ESC);                // leaves the calls list
    form_at(21, 2);
    type("CHANGED");
    cancel();
    EXPECT_EQ(call_list_editor(4), 1001);
    EXPECT_STREQ(config.calls[4][1].name, "SUPERVISOR");
    EXPECT_STREQ(list(5).name, "");
    // For calls the last number is the call within the list. 310 stands for the type with its
    // values and 321 for the name, which is typed here on a new call.
    EXPECT_EQ(journal(), (Lines{"310:05:02", "321:05:02"}));
}

// --- the call form -----------------------------------------------------------------------

struct Pos {
    // Position inside a form, counted from the corner of its interior and not from the screen.
    int col, row;
};
// Indexed by the call type itself, so the order must follow the values of the CALL_ constants.
// They fill two columns from left to right: type 6 is at {19, 7}, and type 8 stands alone in the
// last row.
constexpr Pos TYPE_CHOICES[9] = {{19, 4}, {34, 4}, {19, 5}, {34, 5}, {19, 6}, {34, 6}, {19, 7}, {34, 7}, {19, 8}};

// The members are public because the lambdas in the help test call them through a CallForm&, which
// protected access would refuse.
class CallForm : public CallForms {
public:
    // Works just for a type whose choice is shown; with its option bit missing there is nothing to
    // click at that place.
    void pick(int type) { form_at(TYPE_CHOICES[type].col, TYPE_CHOICES[type].row); }
    void edit_call() { form_at(4, 10); }
    void save() { form_at(16, 14); }
    void cancel() { form_at(30, 14); }
    void next() { form_at(23, 1); }
    void setup_save() { setup_at(13, 8); }
    void setup_cancel() { setup_at(30, 8); }
    // Both numbers start at 1, list first. call_editor takes them from 0 and the other way round,
    // call first: call(2, 3) is edited by call_editor(2, 1).
    CallEntry& call(int l, int c) { return config.calls[l - 1][c - 1]; }
    std::int16_t& type_of(int l, int c) { return config.call_lists[l - 1].call_type[c - 1]; }
    // Gives a call recognisable old values, so that a test can see whether they survive or are
    // cleared when the type changes. Bytes of v that it does not set keep what they had.
    void phone_call(int l, int c) {
        type_of(l, c) = CALL_PHONE;
        copy_text(call(l, c).name, "JONES", 16);
        call(l, c).v.voice.siren = 1;
        call(l, c).v.voice.voice_plays = 3;
        copy_text(call(l, c).v.voice.phone_number, "5551234", 30);
    }
    // Looks at the raw bytes, because a leftover from another call type may lie where no member of
    // the current type would show it. An offset of 0 checks the whole variant.
    static bool variant_zero_from(const CallEntry& c, std::size_t offset) {
        const auto* p = reinterpret_cast<const unsigned char*>(&c.v);
        for (std::size_t i = offset; i < sizeof c.v; ++i)
            if (p[i]) return false;
        return true;
    }
};

// A type picked without opening its setup form gets defaults on SAVE, and none of the old phone
// values may remain. A tone is held in tenths, so 3000 is 300.0, and "0000009" is the lowest
// capcode that passes the check. The name belongs to the call and outlasts the change of type.
TEST_F(CallForm, NewTypeSavedWithoutSetupGetsItsSaveDefaults) {
    struct Case {
        const char* what;
        int type;
        bool rename;
        Lines entries;
    };
    const Case cases[] = {
        {"radio", CALL_RADIO, false, {"310:02:03"}},
        {"radio renamed", CALL_RADIO, true, {"310:02:03", "321:02:03"}},
        {"overdial", CALL_OVERDIAL, false, {"310:02:03"}},
        {"two tone", CALL_TWO_TONE, false, {"310:02:03"}},
        {"pocsag", CALL_POCSAG, false, {"310:02:03"}},
        {"tap", CALL_TAP, false, {"310:02:03"}},
        {"none", CALL_NONE, false, {"310:02:03"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_journal();
        // Restored for each case, since the one before has turned call 3 of list 2 into another
        // type and may have renamed it.
        phone_call(2, 3);
        pick(c.type);
        if (c.rename) {
            form_at(19, 2);
            type("SMITH");
        }
        save();
        EXPECT_EQ(call_editor(2, 1), 1000);
        const CallEntry& e = call(2, 3);
        EXPECT_EQ(type_of(2, 3), c.type);
        EXPECT_STREQ(e.name, c.rename ? "SMITH" : "JONES");
        // A new type and its default values make a single 310 line together; 321 is added only
        // where the name was typed.
        EXPECT_EQ(journal(), c.entries);
        switch (c.type) {
        case CALL_RADIO:
            EXPECT_EQ(e.v.voice.siren, 0);
            EXPECT_EQ(e.v.voice.voice_plays, 0);
            EXPECT_TRUE(variant_zero_from(e, 0)) << "the old number is left behind";
            break;
        case CALL_OVERDIAL:
            EXPECT_STREQ(e.v.voice.phone_number, "");
            EXPECT_EQ(e.v.voice.siren, 0);
            break;
        case CALL_TWO_TONE:
            EXPECT_EQ(e.v.two_tone.tone_a, 3000);
            EXPECT_EQ(e.v.two_tone.tone_b, 3000);
            EXPECT_EQ(e.v.two_tone.voice_plays, 0);
            break;
        case CALL_POCSAG:
            EXPECT_STREQ(e.v.pocsag.capcode, "0000009");
            EXPECT_EQ(e.v.pocsag.function_code, 1);
            break;
        case CALL_TAP:
            EXPECT_STREQ(e.v.tap.tap_pager_id, "");
            EXPECT_EQ(e.v.tap.tap_service, 1);
            break;
        // CALL_NONE is the one type of the table that gets here, and it must leave the variant
        // empty.
        default:
            EXPECT_TRUE(variant_zero_from(e, 0));
        }
    }
}

// SAVE writes a 310 line for a known type even if nothing changed. A stored type of 12 is not
// known: it is kept without such a line, a new name is still recorded, and picking a shown type
// replaces it.
TEST_F(CallForm, JournalOfASaveWithoutChanges) {
    struct Case {
        const char* what;
        std::int16_t stored_type;
        bool rename;
        int pick_type;           // -1: none
        std::int16_t type_after;
        Lines entries;
    };
    const Case cases[] = {
        {"phone", CALL_PHONE, false, -1, CALL_PHONE, {"310:01:01"}},
        {"none", CALL_NONE, false, -1, CALL_NONE, {"310:01:01"}},
        {"unknown type kept, nothing sent", 12, false, -1, 12, {}},
        {"unknown type renamed", 12, true, -1, 12, {"321:01:01"}},
        {"unknown type replaced", 12, false, CALL_SPEAKER, CALL_SPEAKER, {"310:01:01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_journal();
        phone_call(1, 1);
        type_of(1, 1) = c.stored_type;
        // Taken after the setup above but before the editor runs, to compare the bytes of the
        // variant where no type is picked.
        const CallEntry before = call(1, 1);
        if (c.rename) {
            form_at(19, 2);
            type("NEW");
        }
        if (c.pick_type >= 0) pick(c.pick_type);
        save();
        EXPECT_EQ(call_editor(0, 0), 1000);
        EXPECT_EQ(type_of(1, 1), c.type_after);
        EXPECT_EQ(journal(), c.entries);
        if (c.pick_type < 0) {
            EXPECT_EQ(std::memcmp(&call(1, 1).v, &before.v, sizeof before.v), 0) << "variant changed";
        }
    }
}

// The question depends on the difference between the working values and the stored call, not on
// whether keys were used: going to another type and back asks nothing.
TEST_F(CallForm, NextAsksOnlyWhenTheCallChanged) {
    struct Case {
        const char* what;
        int pick_type;           // -1: none
        bool opens_setup;        // Edit Call, then SAVE of the setup form unchanged
        bool asks;
    };
    const Case cases[] = {
        {"untouched", -1, false, false},
        {"setup opened and saved unchanged", -1, true, false},
        {"other type", CALL_RADIO, false, true},
        {"other type and back", CALL_RADIO, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_journal();
        phone_call(1, 1);
        if (c.pick_type >= 0) pick(c.pick_type);
        // For the case that changes its mind, the second pick returns to the stored type before
        // NEXT is pressed.
        if (!c.asks && c.pick_type >= 0) pick(CALL_PHONE);
        if (c.opens_setup) {
            edit_call();
            setup_save();
        }
        next();
        EXPECT_EQ(call_editor(0, 0), 1);
        EXPECT_EQ(fake.saw("save_changes?"), c.asks);
        // Holds for the case that asks as well: the scripted dialog answers NO here, so the picked
        // type is dropped.
        EXPECT_EQ(type_of(1, 1), CALL_PHONE);
        EXPECT_FALSE(journal_file_exists());
    }
}

// The 5 voice plays entered for the radio type must not appear in the phone call, although both
// keep that value in the same member. Going back to PHONE finds its number and its 3 plays again.
TEST_F(CallForm, EachTypeKeepsItsOwnWorkingValues) {
    phone_call(1, 1);
    pick(CALL_RADIO);
    edit_call();
    setup_at(21, 4);
    type("5");
    setup_save();
    pick(CALL_PHONE);
    edit_call();                 // the stored type's values, not the setup defaults
    // Captured while the setup form is open, so the number is checked both on the form and in the
    // saved call.
    snap();
    setup_save();
    save();
    EXPECT_EQ(call_editor(0, 0), 1000);
    EXPECT_EQ(shown(0, 22, 11, 21, 6, 8), "5551234 ");
    EXPECT_EQ(type_of(1, 1), CALL_PHONE);
    EXPECT_STREQ(call(1, 1).v.voice.phone_number, "5551234");
    EXPECT_EQ(call(1, 1).v.voice.voice_plays, 3);
    EXPECT_EQ(journal(), (Lines{"310:01:01"}));
}

// Values entered for a type that is then left are not carried over: the 5 of the radio setup would
// otherwise turn up as voice plays of the two-tone page.
TEST_F(CallForm, ATypeSetUpAndThenLeftStoresTheSaveDefaultsOfTheTypeSelected) {
    phone_call(1, 1);
    pick(CALL_RADIO);
    edit_call();
    setup_at(21, 4);
    type("5");
    setup_save();
    pick(CALL_TWO_TONE);
    save();
    EXPECT_EQ(call_editor(0, 0), 1000);
    EXPECT_EQ(type_of(1, 1), CALL_TWO_TONE);
    EXPECT_EQ(call(1, 1).v.two_tone.voice_plays, 0);
    EXPECT_EQ(call(1, 1).v.two_tone.tone_a, 3000);
}

// SAVE of the setup form hands its values to the call form, and SAVE of the call form stores them.
// When the setup is cancelled, the type picked outside it is still saved, but with 0 plays instead
// of the typed 9.
TEST_F(CallForm, SetupFormValuesReachTheCallOnlyThroughItsSave) {
    struct Case {
        const char* what;
        int type;
        // A null text means a click without typing, which is how the siren choice is set. Tones
        // are typed with a decimal and stored in tenths, so "1500.5" becomes 15005.
        std::vector<std::pair<Pos, const char*>> typed;   // setup form fields
        bool setup_saved;
        // The checks capture nothing, so they convert to a plain function pointer.
        bool (*check)(const CallEntry&);
    };
    const Case cases[] = {
        {"phone", CALL_PHONE, {{{21, 4}, "12"}, {{21, 6}, "9p5551212"}}, true,
         [](const CallEntry& e) {
             return e.v.voice.voice_plays == 12 && std::strcmp(e.v.voice.phone_number, "9p5551212") == 0;
         }},
        {"overdial siren", CALL_OVERDIAL, {{{21, 5}, nullptr}, {{21, 6}, "*72#"}}, true,
         [](const CallEntry& e) { return e.v.voice.siren == 1 && std::strcmp(e.v.voice.phone_number, "*72#") == 0; }},
        {"two tone", CALL_TWO_TONE, {{{24, 6}, "1000.0"}, {{38, 6}, "1500.5"}}, true,
         [](const CallEntry& e) { return e.v.two_tone.tone_a == 10000 && e.v.two_tone.tone_b == 15005; }},
        {"pocsag", CALL_POCSAG, {{{21, 4}, "1234567"}, {{21, 5}, "4"}}, true,
         [](const CallEntry& e) {
             return std::strcmp(e.v.pocsag.capcode, "1234567") == 0 && e.v.pocsag.function_code == 4;
         }},
        {"tap", CALL_TAP, {{{21, 4}, "3"}, {{21, 5}, "123456789012345"}}, true,
         [](const CallEntry& e) {
             return e.v.tap.tap_service == 3 && std::strcmp(e.v.tap.tap_pager_id, "123456789012345") == 0;
         }},
        {"radio cancelled", CALL_RADIO, {{{21, 4}, "9"}}, false,
         [](const CallEntry& e) { return e.v.voice.voice_plays == 0 && e.v.voice.siren == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_journal();
        type_of(1, 2) = CALL_NONE;
        // Clears what the previous case stored, so a check cannot pass on old values.
        std::memset(&call(1, 2).v, 0, sizeof call(1, 2).v);
        pick(c.type);
        edit_call();
        for (const auto& [at, text] : c.typed) {
            setup_at(at.col, at.row);
            if (text) type(text);
        }
        if (c.setup_saved) setup_save();
        else setup_cancel();
        save();
        EXPECT_EQ(call_editor(1, 0), 1000);
        EXPECT_EQ(type_of(1, 2), c.type);
        EXPECT_TRUE(c.check(call(1, 2)));
        EXPECT_EQ(journal(), (Lines{"310:01:02"}));
    }
}

// Each case stores a call, opens its setup form, takes one screen and leaves both forms by CANCEL.
// The row of the paging service appears with version 2.0 and is blank at 1.99, while the pager
// code keeps its place in both.
TEST_F(CallForm, SetupFormsShowTheirTitlesAndRows) {
    struct Case {
        int type;
        double version;
        std::vector<std::pair<Pos, const char*>> texts;   // inside the setup form
        // The cases that leave this out get all options; one gives just TAP, to hide the choice of
        // its own stored type.
        std::int16_t options = ALL_OPTIONS;
    };
    const Case cases[] = {
        {CALL_NONE, 3.1, {{{0, 8}, "              <SAVE>           <CANCEL>"}}},
        {CALL_PHONE, 3.1,
         {{{1, 4}, "      Voice Plays:  3 "}, {{1, 5}, "            Siren:  (\xFB)ENABLED    ( )DISABLED"},
          {{1, 6}, "     Phone Number:  5551234"}}},
        {CALL_TWO_TONE, 3.1, {{{1, 6}, "         Two Tone:  A:  300.0     B: 3500.0"}}},
        // A stored type without its choice on the form is still the one set up.
        {CALL_TWO_TONE, 3.1, {{{1, 6}, "         Two Tone:  A:  300.0     B: 3500.0"}}, OPT_TAP},
        {CALL_POCSAG, 3.1, {{{1, 4}, "POCSAG Pager Code:  0012345"}, {{1, 5}, " POCSAG Beep Code:  2"}}},
        {CALL_TAP, 2.0, {{{1, 4}, "   Paging Service:  2"}, {{1, 5}, "       Pager Code:  4711"}}},
        {CALL_TAP, 1.99, {{{1, 4}, "                    "}, {{1, 5}, "       Pager Code:  4711"}}},
    };
    // Indexed by call type, in the same order as TYPE_CHOICES.
    const char* titles[9] = {"NO CALL SETUP", "PHONE CALL SETUP", "RADIO CALL SETUP", "SPEAKER CALL SETUP",
                             "OVERDIAL CALL SETUP", "RADIO DTMF CALL SETUP", "TWO TONE PAGE CALL SETUP",
                             "POCSAG PAGE CALL SETUP", "TAP / IXO CALL SETUP"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " version " << c.version << " options "
                                        << c.options);
        reset_journal();
        system_version = c.version;
        config.system.system_options = c.options;
        phone_call(3, 7);
        // Must follow phone_call, which sets the type to CALL_PHONE. The name JONES stays and is
        // expected on all the setup forms.
        type_of(3, 7) = static_cast<std::int16_t>(c.type);
        CallEntry& e = call(3, 7);
        if (c.type == CALL_TWO_TONE) {
            e.v.two_tone.tone_a = 3000;
            e.v.two_tone.tone_b = 35000;
        } else if (c.type == CALL_POCSAG) {
            copy_text(e.v.pocsag.capcode, "0012345", 7);
            e.v.pocsag.function_code = 2;
        } else if (c.type == CALL_TAP) {
            copy_text(e.v.tap.tap_pager_id, "4711", 15);
            e.v.tap.tap_service = 2;
        }
        edit_call();
        snap();
        setup_cancel();
        cancel();
        EXPECT_EQ(call_editor(6, 2), 1001);
        ASSERT_EQ(shots.size(), 1u);
        // The title is in the top border, one row above the interior that starts at row 11.
        const std::string top = shots[0][10];
        EXPECT_NE(top.find(titles[c.type]), std::string::npos) << top;
        EXPECT_EQ(shown(0, 22, 11, 1, 1, 22), "      Call Number:  7 ");
        EXPECT_EQ(shown(0, 22, 11, 1, 2, 25), "        Call Name:  JONES");
        for (const auto& [at, text] : c.texts)
            EXPECT_EQ(shown(0, 22, 11, at.col, at.row, static_cast<int>(std::strlen(text))), text);
    }
}

// At 1.99 the form has no service field, so a stored 3 must pass through unseen. A call that was
// no TAP call before has nothing to keep and gets service 1.
TEST_F(CallForm, TapServiceIsKeptWhereItsFieldIsAbsent) {
    struct Case {
        double version;
        std::int16_t stored_type;
        std::int16_t service_after;
    };
    const Case cases[] = {{1.99, CALL_TAP, 3}, {1.5, CALL_PHONE, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        reset_journal();
        system_version = c.version;
        type_of(1, 1) = c.stored_type;
        std::memset(&call(1, 1).v, 0, sizeof call(1, 1).v);
        // Written after the memset and only for a stored TAP call; the phone case must start
        // without a service number.
        if (c.stored_type == CALL_TAP) call(1, 1).v.tap.tap_service = 3;
        pick(CALL_TAP);
        edit_call();
        setup_at(21, 5);
        type("42");
        setup_save();
        save();
        EXPECT_EQ(call_editor(0, 0), 1000);
        EXPECT_EQ(call(1, 1).v.tap.tap_service, c.service_after);
        EXPECT_STREQ(call(1, 1).v.tap.tap_pager_id, "42");
    }
}

// 3500.1 is a tenth above the highest tone. The setup form does not close, so the script runs out
// inside it and the picked type never reaches the call.
TEST_F(CallForm, ToneAboveTheRangeIsRefused) {
    pick(CALL_TWO_TONE);
    edit_call();
    setup_at(24, 6);
    type("3500.1");
    setup_save();
    EXPECT_EQ(call_editor(0, 0), -1);   // the cursor stays; the script then ends
    EXPECT_GT(screen.beeps, 0);
    EXPECT_EQ(type_of(1, 1), CALL_NONE);
}

// Both ends of the range are tried with the first value beyond them, along with a short and an
// empty text. A refusal shows error 8 and keeps the setup form open, and the call stays as it was.
TEST_F(CallForm, CapcodesOutsideTheAddressRuleAreRefusedInTheSetupForm) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    const Case cases[] = {{"0000008", false}, {"2097152", false}, {"123456", false}, {"", false},
                          {"0000009", true},  {"2097151", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        reset_journal();
        type_of(1, 1) = CALL_NONE;
        pick(CALL_POCSAG);
        edit_call();
        setup_at(21, 4);
        type(c.typed);
        setup_save();
        // An accepted code has closed the setup form by now. A refused one needs this extra click,
        // or the next one would miss the call form below.
        if (!c.accepted) setup_cancel();   // the refused form is still open
        if (c.accepted) save();
        else cancel();
        EXPECT_EQ(call_editor(0, 0), c.accepted ? 1000 : 1001);
        EXPECT_EQ(fake.saw("error 8"), !c.accepted);
        EXPECT_EQ(type_of(1, 1), c.accepted ? CALL_POCSAG : CALL_NONE);
        if (c.accepted) {
            EXPECT_STREQ(call(1, 1).v.pocsag.capcode, c.typed);
        }
    }
}

// The setup form is not the only guard: SAVE and NEXT of the call form check the capcode again.
// Opening the setup form and cancelling it leaves no usable code, unlike a POCSAG type picked and
// saved without opening it, which gets "0000009".
TEST_F(CallForm, APocsagCallIsNeverStoredWithAnInvalidCapcode) {
    struct Case {
        const char* what;
        const char* stored_capcode;   // null: a NONE call changed to POCSAG
        bool by_next;                 // NEXT with YES instead of SAVE
    };
    const Case cases[] = {
        {"setup cancelled, then SAVE", nullptr, false},
        {"stored short capcode, SAVE", "12", false},
        {"stored capcode above the range, NEXT and YES", "2097152", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_journal();
        // Answers YES to "Save changes?", so NEXT really tries to store the call.
        fake.save_changes_answer = 1;
        if (c.stored_capcode) {
            type_of(1, 1) = CALL_POCSAG;
            copy_text(call(1, 1).v.pocsag.capcode, c.stored_capcode, 7);
            call(1, 1).v.pocsag.function_code = 1;
            // The name is emptied so that typing PAGER is a change; NEXT asks only then. It also
            // lets the check below show that the refused save stored no name.
            copy_text(call(1, 1).name, "", 16);
            form_at(19, 2);
            type("PAGER");
        } else {
            type_of(1, 1) = CALL_NONE;
            pick(CALL_POCSAG);
            edit_call();
            setup_cancel();
        }
        if (c.by_next) next();
        else save();
        cancel();                 // the form is still open after the dialog
        EXPECT_EQ(call_editor(0, 0), 1001);
        EXPECT_TRUE(fake.saw("error 8"));
        EXPECT_EQ(type_of(1, 1), c.stored_capcode ? CALL_POCSAG : CALL_NONE);
        EXPECT_STREQ(call(1, 1).name, "");
        EXPECT_FALSE(journal_file_exists());
    }
}

// Fields are numbered without the hidden choices. The first type is field 3, so field 9 is TWO
// TONE when all are shown; with TAP alone the two choices before it are missing and TAP moves up
// to 9.
TEST_F(CallForm, ChoicesFollowTheOptionBits) {
    struct Case {
        const char* what;
        std::int16_t options;
        std::int16_t ninth_field;   // the type selected by Space on field 9
        bool two_tone_row;
    };
    const Case cases[] = {
        {"all paging", ALL_OPTIONS, CALL_TWO_TONE, true},
        {"TAP only", OPT_TAP, CALL_TAP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_journal();
        config.system.system_options = c.options;
        type_of(1, 1) = CALL_NONE;
        snap();
        for (int i = 0; i < 9; ++i) key(KEY_TAB);
        // Space selects the choice under the cursor, so the stored type tells which field the Tabs
        // reached.
        key(' ');
        save();
        EXPECT_EQ(call_editor(0, 0), 1000);
        EXPECT_EQ(type_of(1, 1), c.ninth_field) << "field 9";
        EXPECT_EQ(shown(0, 20, 5, 19, 7, 10) == "( )TWOTONE", c.two_tone_row);
        EXPECT_EQ(shown(0, 20, 5, 19, 8, 6) == "( )TAP", (c.options & OPT_TAP) != 0);
    }
}

// A type whose choice is hidden must not be lost by opening and saving the call. The form then
// shows no choice as selected, and picking TAP replaces the type as usual, with service 1.
TEST_F(CallForm, AHiddenStoredTypeStaysUntilAShownChoiceReplacesIt) {
    struct Case {
        const char* what;
        std::int16_t stored_type;
        bool pick_tap;
        std::int16_t type_after;
    };
    const Case cases[] = {
        {"two tone kept", CALL_TWO_TONE, false, CALL_TWO_TONE},
        {"two tone replaced by TAP", CALL_TWO_TONE, true, CALL_TAP},
        {"pocsag replaced by TAP", CALL_POCSAG, true, CALL_TAP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_journal();
        config.system.system_options = OPT_TAP;
        type_of(1, 1) = c.stored_type;
        std::memset(&call(1, 1).v, 0, sizeof call(1, 1).v);
        if (c.stored_type == CALL_POCSAG) copy_text(call(1, 1).v.pocsag.capcode, "0000100", 7);
        snap();
        if (c.pick_tap) pick(CALL_TAP);
        save();
        EXPECT_EQ(call_editor(0, 0), 1000);
        // The character after the opening bracket holds the mark. It must be blank for the types
        // that are shown without any paging option, so the form does not pretend that one of them
        // is stored.
        for (int t = 0; t <= 5; ++t)
            EXPECT_EQ(shown(0, 20, 5, TYPE_CHOICES[t].col + 1, TYPE_CHOICES[t].row, 1), " ") << "type " << t;
        EXPECT_EQ(type_of(1, 1), c.type_after);
        if (c.type_after == CALL_TAP) {
            EXPECT_EQ(call(1, 1).v.tap.tap_service, 1);
        }
        EXPECT_EQ(journal(), (Lines{"310:01:01"}));
    }
}

// The calls list draws no text for a type it does not know, not even the stored name, but the
// entry still takes a click. Once SPEAKER is saved, the rebuilt list shows the name that was there
// all along.
TEST_F(CallForm, ACallOfAnUnknownTypeHasAnEmptyEntryThatStillOpensIt) {
    type_of(2, 4) = 12;
    copy_text(call(2, 4).name, "GHOST", 16);
    snap();                      // the calls list of list 2 (interior at 36, 5)
    click(36 + 4, 5 + 4);        // the empty entry of call 4
    snap();                      // its call form
    pick(CALL_SPEAKER);
    save();
    snap();                      // the list, rebuilt
    key(KEY_ESC);
    // The 1 is the index of list 2. The list passes it on to call_editor together with the index
    // of the chosen call.
    run_pick_list(PICK_CALLS, call_editor, 1);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shown(0, 36, 5, 4, 4, 24), std::string(24, ' '));
    EXPECT_EQ(shown(0, 36, 5, 4, 5, 8), " < 5. > ");
    EXPECT_EQ(shown(1, 20, 5, 0, 1, 20), "     Call Number:  4");
    EXPECT_EQ(shown(2, 36, 5, 4, 4, 13), " < 4. GHOST> ");
    EXPECT_EQ(type_of(2, 4), CALL_SPEAKER);
    EXPECT_EQ(journal(), (Lines{"310:02:04"}));
}

// The hot key moves the cursor and does not press the button, so ENTER is needed. Pressing it
// again goes on to the next button with the same letter.
TEST_F(CallForm, SaveAndCancelShareTheirHotKey) {
    key('a');                    // from NEXT: SAVE comes first
    key(KEY_ENTER);
    EXPECT_EQ(call_editor(0, 0), 1000);
    key('a');
    key('a');                    // and on to CANCEL
    key(KEY_ENTER);
    EXPECT_EQ(call_editor(0, 0), 1001);
}

// Help must follow the field and not its position: with other choices hidden TAP is the ninth
// field, yet F1 still has to find the paragraph written for TAP. The same holds for SAVE when the
// days and times are gone.
TEST_F(CallForm, HelpParagraphsStayWithTheirFields) {
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // help_open reads it.
    std::ofstream(dir / "kova.hlp") << ".topic 56 12 T\nTAP HELP\n.topic 56 23 C\nCAPCODE HELP\n"
                                       ".topic 56 27 S\nSETUP SAVE HELP\n.topic 51 22 S\nLIST SAVE HELP\n";
    ASSERT_EQ(help_open((dir / "kova.hlp").c_str()), 1);
    struct Case {
        const char* what;
        std::int16_t options;
        int (*editor)(int, int);
        // Adds the input that brings the cursor to the field in question; F1 and the marker are
        // added after it for all cases alike.
        std::function<void(CallForm&)> reach;
        const char* help;
    };
    const Case cases[] = {
        {"TAP as field 9", OPT_TAP, call_editor,
         [](CallForm& t) {
             for (int i = 0; i < 9; ++i) t.key(KEY_TAB);
         },
         "TAP HELP"},
        {"capcode", ALL_OPTIONS, call_editor,
         [](CallForm& t) {
             t.pick(CALL_POCSAG);
             t.edit_call();
         },
         "CAPCODE HELP"},
        {"SAVE of the NONE setup form", ALL_OPTIONS, call_editor, [](CallForm& t) { t.edit_call(); },
         "SETUP SAVE HELP"},
        {"SAVE of a list without days and times", OPT_TAP, call_list_editor, [](CallForm& t) { t.key('s'); },
         "LIST SAVE HELP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shots.clear();
        config.system.system_options = c.options;
        c.reach(*this);
        key(KEY_F1);
        snap();
        // Nothing closes the help or the form in the script, so the editor ends when the input
        // runs out. Its result does not matter here.
        c.editor(0, 0);
        ASSERT_EQ(shots.size(), 1u);
        bool found = false;
        // The help text is looked for in all rows, so the test does not depend on where the window
        // opens.
        for (const auto& row : shots[0]) found = found || row.find(c.help) != std::string::npos;
        EXPECT_TRUE(found);
    }
    help_close();
}

// The rule on its own, without a form. Length and digits count as well as the range: "00001 2" has
// seven characters but a blank among them, and " 000009" shows that leading blanks are not
// skipped.
TEST(PocsagCapcode, SevenDigitsWithinTheAddressRange) {
    struct Case {
        const char* capcode;
        bool valid;
    };
    const Case cases[] = {{"0000009", true}, {"2097151", true}, {"1000000", true},  {"0000008", false},
                          {"2097152", false}, {"9999999", false}, {"123456", false}, {"", false},
                          {"12345678", false}, {"00001 2", false}, {" 000009", false}};
    for (const auto& c : cases) EXPECT_EQ(pocsag_capcode_valid(c.capcode), c.valid) << c.capcode;
}

} // namespace
} // namespace kova::test
