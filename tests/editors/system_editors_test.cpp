// System settings, the RS-232 speed picker, holidays, users and the built-in alarm forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "editors/system_editors.h"
#include "platform/kit/help.h"
#include "platform/testing/memory_screen.h"

namespace kova::test {
namespace {

using Journal = std::vector<std::string>;

// Keeps a copy of the screen as it was when the scripted input ran out, i.e. the
// innermost window still open at the end of the script.
class SystemForms : public EditorFixture {
public:
    // Both are static because the idle hook is a lambda without captures and cannot reach the
    // members of a fixture. live tells it which screen to copy, and last is still there to be read
    // once the form has returned.
    static MemoryScreen* live;
    static MemoryScreen last;

    void SetUp() override {
        EditorFixture::SetUp();
        system_version = 3.1;
        config.system.system_options = OPT_CALENDAR | OPT_TAP;
        config.system.menu_timeout = 5;
        // A mailbox of 20 seconds with 100 left makes a limit of 120. Baud index 3 is 9600.
        config.system.mailbox_length = 20;
        config.system.remaining_voice_memory = 100;
        config.system.rs232_baud = 3;
        snapshot_at_end();
    }
    // Tests that put in a hook of their own call this again to get the copying back. last is
    // blanked first, so the picture of an earlier run cannot be taken for that of the next.
    void snapshot_at_end() {
        live = &screen;
        last = MemoryScreen{};
        set_idle_hook([] {
            // Nothing is copied while input is left. Once the script is empty, every further wait
            // copies again, so last ends up with the latest state.
            if (live->script.empty()) last = *live;
            return 0;
        });
    }
    void TearDown() override {
        set_idle_hook(nullptr);
        EditorFixture::TearDown();
        // system_version is a global that outlives the fixture, so it is put back for the tests
        // that follow.
        system_version = 1.0;
    }
    // Cuts as many characters from the saved screen as text has. The result can be compared with
    // text itself where it should be shown, or with that many blanks where it should not.
    std::string shown(int col, int row, const char* text) const {
        return last.text_at(col, row, static_cast<int>(std::strlen(text)));
    }
    void pick_message(int n) { click(52, 5 + n); }   // in the message selector
};
MemoryScreen* SystemForms::live = nullptr;
MemoryScreen SystemForms::last;

// --- system settings form (interior 21, 5) ------------------------------------------------
constexpr int SYS_SAVE_COL = 33, SYS_CANCEL_COL = 55, SYS_BUTTONS_ROW = 20;

TEST_F(SystemForms, OptionalRowsAndTheRenumberedFields) {
    struct Case {
        const char* name;
        std::int16_t options;
        double version;
        std::int16_t printer_enable;
        bool logging, holidays, baud;
        Journal journal;   // after Tab from the site name, Enter, message 4, SAVE
    };
    // The same input meets different fields. With the calendar option, Enter opens no selector, so
    // the click meant for message 4 falls on the form and changes nothing: id_message stays 2 and
    // the journal stays empty. Without it the message item moves up to field 1 and the click picks
    // message 4.
    const Case cases[] = {
        // Field 1 is the ENABLED choice: Enter on it only runs the form again.
        {"all rows", OPT_CALENDAR, 3.0, 0, true, true, true, {}},
        // Field 1 is the message name item; the hidden logging value 5 is stored as 1.
        {"no calendar", OPT_TAP, 3.0, 5, false, false, true, {"102:01:01", "106:01:01"}},
        {"below 3.0", OPT_CALENDAR, 2.9, 1, true, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("changes.dat");
        config.system.system_options = c.options;
        system_version = c.version;
        config.system.printer_enable = c.printer_enable;
        config.system.id_message = 2;
        // 7 is outside the speed table and has to come through the save unchanged, whether the
        // speed row is shown or not.
        config.system.rs232_baud = 7;
        key(KEY_TAB);
        key(KEY_ENTER);
        pick_message(4);
        click(SYS_SAVE_COL, SYS_BUTTONS_ROW);
        system_settings_form();
        EXPECT_EQ(journal(), c.journal);
        EXPECT_EQ(config.system.id_message, c.journal.empty() ? 2 : 4);
        EXPECT_EQ(config.system.rs232_baud, 7);

        system_settings_form();   // nothing scripted: only to look at the form
        // A hidden row leaves its line blank and the others do not close up: the message label is
        // expected on row 7 in all three cases.
        EXPECT_EQ(shown(21, 6, "           Logging:"), c.logging ? "           Logging:" : std::string(19, ' '));
        EXPECT_EQ(shown(22, 12, " <Holidays> "), c.holidays ? " <Holidays> " : std::string(12, ' '));
        EXPECT_EQ(shown(21, 10, "         Baud Rate:"), c.baud ? "         Baud Rate:" : std::string(19, ' '));
        EXPECT_EQ(shown(21, 7, " System ID Message:"), " System ID Message:");
    }
}

TEST_F(SystemForms, MailboxLimitAndRemainingVoiceMemory) {
    struct Case {
        const char* name;
        std::int16_t remaining, mailbox;
        const char* typed;          // into the mailbox field; null: passed with Tab
        const char* prompt;         // shown while the field has the cursor
        bool accepted;
        std::int16_t mailbox_after, remaining_after;
        Journal journal;
    };
    // The limit is the remaining memory plus the current length, and a save sets the remaining
    // memory to remaining + old - new: 20 + 100 - 50 = 70. With -500 left the sum is negative, so
    // the current length 20 is the limit, and storing 0 leaves -500 + 20 - 0 = -480. 30000 + 10000
    // is 40000: the limit stops at 999, and the 39001 left over is stored as 32767.
    const Case cases[] = {
        {"limit is remaining plus length", 100, 20, "120", "0 to 120", true, 120, 0, {"107:01:01"}},
        {"above the limit", 100, 20, "121", "0 to 120", false, 20, 100, {}},
        {"shorter gives memory back", 20, 100, "50", "0 to 120", true, 50, 70, {"107:01:01"}},
        {"untouched", 20, 100, nullptr, "0 to 120", true, 100, 20, {}},
        // Inconsistent figures: the current length stays acceptable, nothing traps the cursor.
        {"negative remaining, passed", -500, 20, nullptr, "0 to 20", true, 20, -500, {}},
        {"negative remaining, shortened", -500, 20, "0", "0 to 20", true, 0, -480, {"107:01:01"}},
        // A sum beyond 16 bits is capped at what the field shows, never wrapped.
        {"sum beyond 16 bits", 30000, 10000, "999", "0 to 999", true, 999, 32767, {"107:01:01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("changes.dat");
        config.system.remaining_voice_memory = c.remaining;
        config.system.mailbox_length = c.mailbox;
        static std::string prompt_line;
        static MemoryScreen* s;
        s = &screen;
        prompt_line.clear();
        // Two entries are left, the Tab and the SAVE click, when the cursor is in the mailbox
        // field and the typing is done; only then does the prompt line belong to that field. The
        // statics take the place of captures.
        set_idle_hook([] {
            // The prompt line of the form (its bottom border) before the Tab that leaves the field.
            if (s->script.size() == 2) prompt_line = s->text_at(21, 21, 56);
            return 0;
        });
        click(42, 8);
        if (c.typed) type(c.typed);
        key(KEY_TAB);
        click(SYS_SAVE_COL, SYS_BUTTONS_ROW);
        system_settings_form();
        snapshot_at_end();
        EXPECT_NE(prompt_line.find(std::string("Time in seconds for mail box messages - ") + c.prompt),
                  std::string::npos)
            << prompt_line;
        // A length above the limit holds the cursor in its field, so the SAVE click is not carried
        // out and both figures keep their old values.
        EXPECT_EQ(config.system.mailbox_length, c.mailbox_after);
        EXPECT_EQ(config.system.remaining_voice_memory, c.remaining_after);
        EXPECT_EQ(journal(), c.journal);
    }
}

TEST_F(SystemForms, LongSiteNameIsCutOnlyWhenTypedInto) {
    struct Case {
        const char* name;
        std::vector<int> keys;   // after clicking into the name field
        const char* stored;
        Journal journal;
    };
    // The stored name has 20 characters while the field works with 16. Passing through keeps all
    // 20. End and Backspace act on the cut text, so NORTH RIVER PUMP loses its last letter and 15
    // characters are stored. A letter typed straight away replaces the whole name.
    const Case cases[] = {
        {"passed through", {KEY_TAB, KEY_TAB}, "NORTH RIVER PUMPS 12", {}},
        {"edited at its end", {KEY_END, KEY_BACKSPACE, KEY_TAB}, "NORTH RIVER PUM", {"119:01:01"}},
        {"replaced", {'W', 'E', 'L', 'L', KEY_TAB}, "WELL", {"119:01:01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("changes.dat");
        copy_text(config.system.system_name, "NORTH RIVER PUMPS 12", 20);
        click(42, 5);
        for (int k : c.keys) key(k);
        click(SYS_SAVE_COL, SYS_BUTTONS_ROW);
        system_settings_form();
        EXPECT_STREQ(config.system.system_name, c.stored);
        EXPECT_EQ(journal(), c.journal);
    }
}

TEST_F(SystemForms, StoresInItsOwnOrder) {
    copy_text(config.system.system_name, "OLD", 20);
    // The fields are edited from the bottom row up, so the order expected in the journal can come
    // only from the form's save and not from the typing.
    click(42, 10);               // Baud Rate: the picker
    click(56, 13);               // 19200
    click(52, 15);               // OK
    click(42, 9);
    type("30");                  // menu time-out 108
    click(42, 8);
    type("50");                  // mailbox 107
    click(42, 7);
    pick_message(9);             // identification message 106
    click(42, 6);                // logging ENABLED 102
    click(42, 5);
    type("PUMP HOUSE");          // site name 119
    click(SYS_SAVE_COL, SYS_BUTTONS_ROW);
    system_settings_form();
    EXPECT_STREQ(config.system.system_name, "PUMP HOUSE");
    EXPECT_EQ(config.system.printer_enable, 1);
    EXPECT_EQ(config.system.id_message, 9);
    EXPECT_EQ(config.system.mailbox_length, 50);
    // 100 left + 20 old - 50 new.
    EXPECT_EQ(config.system.remaining_voice_memory, 70);
    EXPECT_EQ(config.system.menu_timeout, 30);
    EXPECT_EQ(config.system.rs232_baud, 4);
    EXPECT_EQ(journal(), (Journal{"119:01:01", "102:01:01", "106:01:01", "107:01:01", "108:01:01", "110:01:01"}));
}

TEST_F(SystemForms, CancelStoresNothing) {
    click(42, 9);
    type("30");
    click(42, 10);
    click(56, 9);                // 1200
    // OK hands the speed to the form and not to config, so CANCEL of the form drops it together
    // with the typed time-out.
    click(52, 15);               // OK
    click(SYS_CANCEL_COL, SYS_BUTTONS_ROW);
    system_settings_form();
    EXPECT_EQ(config.system.menu_timeout, 5);
    EXPECT_EQ(config.system.rs232_baud, 3);
    EXPECT_FALSE(journal_file_exists());
}

// --- the RS-232 speed picker (interior 50, 8) ------------------------------------------------
TEST_F(SystemForms, SpeedPickerReturnsTheSpeedOnlyOnOk) {
    struct Case {
        const char* name;
        int current;
        std::vector<int> keys;   // after the cursor starts on " 1200 "
        int result;
    };
    // The cursor starts on 1200 whatever the current speed is. Five speeds come before OK, so five
    // Tabs reach it and six reach CANCEL. 1001 means that no speed was chosen: it comes from Enter
    // on a choice, CANCEL and Esc, and also from OK when the index lies outside 0 to 4 and nothing
    // is marked. From -1, Space marks 1200 and OK returns 0.
    const Case cases[] = {
        {"OK on the current speed", 3, {KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_ENTER}, 3},
        {"19200 then OK", 3, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_SPACE, KEY_TAB, KEY_ENTER}, 4},
        {"Enter on a choice", 3, {KEY_SPACE, KEY_ENTER}, 1001},
        {"choice then CANCEL", 3, {KEY_SPACE, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_ENTER}, 1001},
        {"Esc", 3, {KEY_SPACE, KEY_ESC}, 1001},
        {"no speed selected, OK", 7, {KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_ENTER}, 1001},
        {"negative index, a choice and OK", -1, {KEY_SPACE, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_ENTER}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k : c.keys) key(k);
        EXPECT_EQ(rs232_speed_picker(c.current), c.result);
    }
}

TEST_F(SystemForms, SpeedTextOfEveryIndex) {
    const struct {
        int index;
        const char* text;
    } cases[] = {{0, "  1200"}, {3, "  9600"}, {4, " 19200"}, {5, ""}, {-1, ""}, {32767, ""}};
    // The texts are padded on the left to six characters so that the speeds line up; outside 0 to
    // 4 the text is empty.
    for (const auto& c : cases) EXPECT_STREQ(rs232_speed_text(c.index), c.text) << c.index;
}

TEST_F(SystemForms, SpeedOutsideTheTableShowsBlankAndIsKept) {
    // 9 has no entry in the picker, whose OK then answers 1001. The form must take that as no
    // change and not store it as a speed.
    config.system.rs232_baud = 9;
    click(42, 10);
    click(52, 15);               // OK with nothing selected: no change; the script ends on the form
    system_settings_form();
    EXPECT_EQ(shown(42, 10, "      "), "      ");
    EXPECT_EQ(shown(50, 10, "baud"), "baud");
    EXPECT_EQ(config.system.rs232_baud, 9);

    // The same steps once more, now with SAVE, to show that the stored 9 is neither corrected nor
    // journalled.
    click(42, 10);
    click(52, 15);
    click(SYS_SAVE_COL, SYS_BUTTONS_ROW);
    system_settings_form();
    EXPECT_EQ(config.system.rs232_baud, 9);
    EXPECT_FALSE(journal_file_exists());
}

// --- holidays (interior 28, 6) --------------------------------------------------------------
TEST_F(SystemForms, HolidayDatesAreCheckedAndJournalledPerHoliday) {
    struct Case {
        const char* typed;
        bool accepted;
        std::int16_t month, day, year;   // stored for holiday 12
    };
    // Stored months count from 0, while the year is kept as its two digits: 022996 becomes month
    // 1, day 29, year 96. 1997 has no 29 February and April no 31st, so these are refused and the
    // stored 07/04/95 stays. Year 00 counts as a leap year and is stored as 0. Six zeros are
    // accepted and empty the holiday.
    const Case cases[] = {
        {"022997", false, 6, 4, 95},
        {"022996", true, 1, 29, 96},
        {"022900", true, 1, 29, 0},
        {"000000", true, 0, 0, 0},
        {"123195", true, 11, 31, 95},
        {"043195", false, 6, 4, 95},
        {"130195", false, 6, 4, 95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::filesystem::remove("changes.dat");
        config.holidays[11] = Holiday{};
        config.holidays[11].tm_mon = 6;
        config.holidays[11].tm_mday = 4;
        config.holidays[11].tm_year = 95;
        screen.beeps = 0;
        click(54, 8);            // holiday 12
        type(c.typed);
        click(37, 18);           // SAVE
        holiday_form();
        // A beep marks a refused date; the cursor then stays on it and the SAVE click is not
        // carried out. The journal counts holidays from 1, so index 11 appears as 104:12:01.
        EXPECT_EQ(screen.beeps > 0, !c.accepted);
        EXPECT_EQ(config.holidays[11].tm_mon, c.month);
        EXPECT_EQ(config.holidays[11].tm_mday, c.day);
        EXPECT_EQ(config.holidays[11].tm_year, c.year);
        EXPECT_EQ(journal(), c.accepted ? Journal{"104:12:01"} : Journal{});
    }
}

// Dates a settings file or the unit can leave behind that are no calendar date: each is
// shown as it is written out and survives being passed through untouched.
TEST_F(SystemForms, MalformedStoredHolidaysPassThroughUnchanged) {
    struct Stored {
        int holiday;                     // 1..20
        std::int16_t month, day, year;
        const char* shown;
    };
    // The month shown is the stored one plus 1, so 12 appears as 13. With day 0 the month is
    // written as 00 whatever it holds, which is why 5 gives 00/00/96.
    const Stored stored[] = {
        {2, 0, 0, 95, "00/00/95"},       // an empty holiday that kept its year
        {5, 5, 0, 96, "00/00/96"},       // day 0 is empty whatever the month
        {14, 12, 45, 95, "13/45/95"},    // out of the calendar altogether
    };
    struct Case {
        const char* name;
        int holiday;                     // clicked and typed into; 0: Tab through every date
        const char* typed;
        bool accepted;
        Journal journal;
    };
    // Only a date that was typed into is checked. The stored 00/00/95 may be passed over, while
    // 000097 typed into the same field is refused although it too has nothing but a year.
    const Case cases[] = {
        {"passed through", 0, nullptr, true, {}},
        {"retyped", 2, "070496", true, {"104:02:01"}},
        {"emptied", 14, "000000", true, {"104:14:01"}},
        {"a typed year alone is still checked", 2, "000097", false, {}},
    };
    // The dates stand in two columns of ten from row 7 down: holiday 1 is at 37, 7 and holiday 14
    // at 54, 10.
    auto at = [](int n) { return std::pair{n <= 10 ? 37 : 54, 6 + (n <= 10 ? n : n - 10)}; };
    auto set_holiday = [](int n, std::int16_t month, std::int16_t day, std::int16_t year) {
        Holiday& h = config.holidays[n - 1];
        h.tm_mon = month;
        h.tm_mday = day;
        h.tm_year = year;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("changes.dat");
        for (auto& h : config.holidays) h = Holiday{};
        for (const auto& s : stored) set_holiday(s.holiday, s.month, s.day, s.year);
        screen.beeps = 0;
        if (c.holiday == 0) {
            // Starting on the first date, one Tab per holiday leaves each date once, so the three
            // malformed ones are all passed with the cursor.
            click(at(1).first, at(1).second);
            for (int k = 0; k < HOLIDAY_COUNT; ++k) key(KEY_TAB);   // onto SAVE
            key(KEY_ENTER);
        } else {
            click(at(c.holiday).first, at(c.holiday).second);
            type(c.typed);
            click(37, 18);           // SAVE
        }
        holiday_form();
        EXPECT_EQ(screen.beeps > 0, !c.accepted);
        EXPECT_EQ(journal(), c.journal);
        for (const auto& s : stored) {
            // Only the date accepted in this case may differ from what was stored. After a refusal
            // the journal is empty, and all three are compared.
            if (!c.journal.empty() && s.holiday == c.holiday) continue;
            const Holiday& h = config.holidays[s.holiday - 1];
            EXPECT_EQ(h.tm_mon, s.month) << s.holiday;
            EXPECT_EQ(h.tm_mday, s.day) << s.holiday;
            EXPECT_EQ(h.tm_year, s.year) << s.holiday;
        }
    }
    for (auto& h : config.holidays) h = Holiday{};
    for (const auto& s : stored) set_holiday(s.holiday, s.month, s.day, s.year);
    holiday_form();   // nothing scripted: only to look at the dates
    for (const auto& s : stored)
        EXPECT_EQ(shown(at(s.holiday).first, at(s.holiday).second, s.shown), s.shown) << s.holiday;
}

TEST_F(SystemForms, HolidaysSavedStayWhenTheSystemFormIsCancelled) {
    config.holidays[2] = Holiday{};
    click(22, 12);               // <Holidays>
    click(37, 9);                // holiday 3
    type("122595");
    click(54, 7);                // holiday 11
    type("070496");
    // This SAVE stores the dates and their entries at once. CANCEL of the system form afterwards
    // drops only the 99 typed into the form itself.
    click(37, 18);               // SAVE
    click(42, 9);
    type("99");                  // a change of the system form itself, then CANCEL
    click(SYS_CANCEL_COL, SYS_BUTTONS_ROW);
    system_settings_form();
    EXPECT_EQ(config.holidays[2].tm_mon, 11);
    EXPECT_EQ(config.holidays[2].tm_mday, 25);
    EXPECT_EQ(config.holidays[2].tm_year, 95);
    EXPECT_EQ(config.holidays[10].tm_mon, 6);
    EXPECT_EQ(config.system.menu_timeout, 5);
    EXPECT_EQ(journal(), (Journal{"104:03:01", "104:11:01"}));
}

TEST_F(SystemForms, HolidayCancelStoresNothing) {
    click(37, 7);
    type("010196");
    click(51, 18);               // CANCEL
    holiday_form();
    EXPECT_EQ(config.holidays[0].tm_mday, 0);
    EXPECT_FALSE(journal_file_exists());
}

// --- users (interior 23, 5; list rows from screen row 7) ----------------------------------------
constexpr int USER_NAME_COL = 32, USER_PASSWORD_COL = 46, USER_LEVEL_COL = 54, USER_SAVE_COL = 35, USER_ROW = 7;

class UserForm : public SystemForms {
public:
    void SetUp() override {
        SystemForms::SetUp();
        reset_users();
    }
    // Repeated inside the loops as well, because config lasts through all cases of a test and only
    // a difference from the stored user is journalled. Level 1 is shown as INQUIRE.
    void reset_users() {
        for (int k = 0; k < USER_COUNT; ++k) {
            copy_text(config.users[k].name, "USER", 10);
            copy_text(config.users[k].password, "1234", 4);
            config.users[k].access_level = 1;
        }
    }
};

TEST_F(UserForm, PasswordAndLevelAreOneEntryAndTheNameAnother) {
    struct Case {
        const char* name;
        std::vector<int> keys;   // from user 3's name
        const char* user_name;
        const char* password;
        std::int16_t level;
        Journal journal;
    };
    // A changed password or level is journalled as 105, a changed name as 118. The levels run from
    // 0 to 4, and on that column letters and digits step one level on just as Space does: f, 7 and
    // x go from 1 to 4, four Spaces go 2, 3, 4, 0. Five Spaces end on 1 again and journal nothing,
    // because the values are compared and not the keys.
    const Case cases[] = {
        {"name only", {'J', 'O', ' ', 'S', 'M', 'I', 'T', 'H'}, "JO SMITH", "1234", 1, {"118:03:01"}},
        {"level only", {KEY_TAB, KEY_TAB, KEY_SPACE}, "USER", "1234", 2, {"105:03:01"}},
        {"password only", {KEY_TAB, '9', '8', '7', '6'}, "USER", "9876", 1, {"105:03:01"}},
        {"letters and digits on the level", {KEY_TAB, KEY_TAB, 'f', '7', 'x'}, "USER", "1234", 4, {"105:03:01"}},
        {"letters in the password are ignored", {KEY_TAB, '4', 'A', '2'}, "USER", "42", 1, {"105:03:01"}},
        {"the last choice wraps", {KEY_TAB, KEY_TAB, KEY_SPACE, KEY_SPACE, KEY_SPACE, KEY_SPACE}, "USER", "1234", 0,
         {"105:03:01"}},
        {"back to what it was", {KEY_TAB, KEY_TAB, KEY_SPACE, KEY_SPACE, KEY_SPACE, KEY_SPACE, KEY_SPACE}, "USER",
         "1234", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("changes.dat");
        reset_users();
        click(USER_NAME_COL, USER_ROW + 2);
        for (int k : c.keys) key(k);
        click(USER_SAVE_COL, 20);
        user_form();
        EXPECT_STREQ(config.users[2].name, c.user_name);
        EXPECT_STREQ(config.users[2].password, c.password);
        EXPECT_EQ(config.users[2].access_level, c.level);
        EXPECT_EQ(journal(), c.journal);
    }
}

TEST_F(UserForm, BothChangedJournalsPasswordFirstInUserOrder) {
    click(USER_NAME_COL, USER_ROW + 4);
    type("ANNE");
    key(KEY_TAB);
    type("5555");
    click(USER_NAME_COL, USER_ROW + 1);
    type("BO");
    click(USER_SAVE_COL, 20);
    user_form();
    // User 5 was edited first, yet user 2 comes first: the save goes through the table from the
    // top and writes 105 before 118 for a user with both.
    EXPECT_EQ(journal(), (Journal{"118:02:01", "105:05:01", "118:05:01"}));
}

TEST_F(UserForm, LastLevelMovesOnToSave) {
    struct Case {
        const char* name;
        int leave_key;
    };
    const Case cases[] = {{"Tab", KEY_TAB}, {"Enter", KEY_ENTER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("changes.dat");
        reset_users();
        click(USER_NAME_COL, USER_ROW + 9);             // user 10, the last one shown
        key(KEY_TAB);
        key(KEY_TAB);
        for (int k = 0; k < 10; ++k) key(KEY_DOWN);     // scrolls to user 20's level
        key(KEY_SPACE);
        key(c.leave_key);                               // onto SAVE ...
        key(KEY_ENTER);                                 // ... which saves
        user_form();
        EXPECT_EQ(config.users[19].access_level, 2);
        EXPECT_EQ(journal(), Journal{"105:20:01"});
    }
}

TEST_F(UserForm, ListRowsAndTheirHelp) {
    // The list area carries the help; the buttons below it share it, as the window has none.
    ASSERT_EQ(help_open(KOVA_SOURCE_DIR "/help/20-system.txt"), 1);
    // Two Tabs go from the name over the password to the level; ten Downs then go from user 10 to
    // user 20 in that column.
    const std::vector<int> to_last_level = {KEY_TAB, KEY_TAB, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN,
                                            KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN};
    struct Case {
        const char* name;
        std::vector<int> keys;   // from user 10's name
        const char* help;        // a text of the topic F1 shows
    };
    const Case cases[] = {
        {"name", {}, "User name: up to 10 characters"},
        {"password", {KEY_TAB}, "Password: four digits"},
        {"level of user 20", to_last_level, "Access Level: what the user may do"},
        {"SAVE", {KEY_TAB}, "<SAVE> stores every user you changed"},
        {"CANCEL", {KEY_TAB, KEY_TAB}, "<CANCEL> closes the table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        static std::string help_seen;
        static MemoryScreen* s;
        s = &screen;
        help_seen.clear();
        click(USER_NAME_COL, USER_ROW + 9);
        // The button cases are told by the first letter of their name. Their cursor must first go
        // to the last user's level, since Tab leads from there to SAVE and a second one to CANCEL.
        if (c.name[0] == 'S' || c.name[0] == 'C')
            for (int k : to_last_level) key(k);
        for (int k : c.keys) key(k);
        key(KEY_F1);
        key(KEY_ESC);   // closes the help
        key(KEY_ESC);   // leaves the table
        // Two entries left means that F1 has been handled and both Esc keys are still to come, so
        // the help is on the screen. One key later it would be closed.
        set_idle_hook([] {
            if (s->script.size() == 2) help_seen = s->dump();
            return 0;
        });
        user_form();
        set_idle_hook(nullptr);
        EXPECT_NE(help_seen.find(c.help), std::string::npos) << help_seen;
    }
    help_close();

    copy_text(config.users[0].name, "ANNE", 10);
    // The loop above ended with no hook installed, so the copying has to be set up again before
    // the last look at the list.
    snapshot_at_end();
    user_form();   // nothing scripted: only to look at the list
    EXPECT_EQ(shown(33, 6, "USER NAME   PASSWORD  ACCESS LEVEL"), "USER NAME   PASSWORD  ACCESS LEVEL");
    EXPECT_EQ(shown(28, 7, " 1  ANNE"), " 1  ANNE");
    EXPECT_EQ(shown(USER_PASSWORD_COL, 7, "1234    INQUIRE"), "1234    INQUIRE");
    EXPECT_EQ(shown(28, 16, "10  USER"), "10  USER");
    EXPECT_EQ(shown(USER_LEVEL_COL, 16, "INQUIRE"), "INQUIRE");
    EXPECT_FALSE(journal_file_exists());
}

TEST_F(UserForm, EscAndCancelStoreNothing) {
    // -1 is no key; it selects the click on CANCEL.
    const int leave[] = {KEY_ESC, -1};
    for (int how : leave) {
        click(USER_NAME_COL, USER_ROW);
        type("GONE");
        if (how == KEY_ESC) key(KEY_ESC);
        else click(52, 20);                              // CANCEL
        user_form();
        EXPECT_STREQ(config.users[0].name, "USER");
    }
    EXPECT_FALSE(journal_file_exists());
}

// --- the built-in alarm forms --------------------------------------------------------------------
struct Member {
    const char* name;
    BuiltinAlarm which;
    int source;
    // The columns and rows below count from this position, and at() adds it: SAVE of the automatic
    // report is at 13, 10 inside the window and so at 34, 19 on the screen.
    int wc, wr;                      // interior
    int field_col;                   // choices, message items and overdial
    int disabled_col;
    // The second message item is on the row right below this one.
    int first_message_row;
    // The overdial is on the next row and the paging text, where shown, on the one after.
    int lists_row;
    int save_col, buttons_row;
    const char* title;
};

// The order matters: tests pick members by index, the table of expected texts runs parallel to it,
// and the buttons of the system form stand in the same order from row 14 down.
const Member MEMBERS[] = {
    {"automatic report", BUILTIN_ALLS_WELL, SOURCE_ALLS_WELL, 21, 9, 21, 33, 3, 6, 13, 10, "ALL'S WELL ALARM"},
    {"panic key", BUILTIN_PANIC, SOURCE_PANIC, 21, 11, 20, 34, 2, 4, 14, 8, "PANIC KEY ALARM"},
    {"low battery", BUILTIN_LOW_BATTERY, SOURCE_LOW_BATTERY, 21, 10, 20, 34, 3, 5, 12, 9, "LOW BATTERY ALARM"},
    {"power loss", BUILTIN_POWER_LOSS, SOURCE_POWER_LOSS, 21, 10, 20, 34, 3, 5, 12, 9, "POWER LOSS ALARM"},
    {"high temperature", BUILTIN_HIGH_TEMP, SOURCE_HIGH_TEMP, 21, 10, 21, 35, 3, 5, 12, 9, "HIGH TEMPERATURE ALARM"},
};

class AlarmForms : public SystemForms {
public:
    const Member* m = nullptr;
    // Has to be called before at(), save() and run(), which all read through the pointer set here.
    // It also starts a fresh journal for the member, but leaves config as the previous member left
    // it.
    void use(const Member& member) {
        m = &member;
        std::filesystem::remove("changes.dat");
    }
    void at(int col, int row) { click(m->wc + col, m->wr + row); }
    void save() { at(m->save_col, m->buttons_row); }
    // The result is 1000 after SAVE, 1001 after CANCEL and -1 when the script ends while the form
    // is still open.
    int run() { return builtin_alarm_form(m->which); }
};

TEST_F(AlarmForms, MembersPlaceTheirRows) {
    struct TextAt {
        int col, row;
        const char* text;
    };
    // One list for each entry of MEMBERS, with positions counted from the window's inside.
    // text_at() is compared with the check mark as the single byte FB of code page 437, not as the
    // UTF-8 that dump() gives.
    const std::vector<TextAt> texts[] = {
        {{1, 1, " Automatic Report:  ( )ENABLED  (\xFB)DISABLED"}, {1, 2, "         Interval:  Hours:"},
         {35, 2, "Minutes:"}, {1, 3, "Alls Well Message:"}, {1, 4, "    Alarm Message:"},
         {1, 5, "   Reference Time:  Hours:"}, {1, 6, "        Call List:  A:0   B:0   C:0"},
         {1, 7, "         Overdial:"}, {1, 8, "Paging Text:"}, {13, 10, " <SAVE> "}, {31, 10, " <CANCEL> "}},
        {{0, 1, "  Automatic Alarm:  ( )ENABLED    (\xFB)DISABLED"}, {0, 2, "    Panic Message:"},
         {0, 3, "   Normal Message:"}, {0, 4, "        Call List:  A:0   B:0   C:0"}, {0, 5, "         Overdial:"},
         {0, 6, " Paging Text:"}, {14, 8, " <SAVE> "}, {36, 8, " <CANCEL> "}},
        {{0, 1, "  Automatic Alarm:  ( )ENABLED    (\xFB)DISABLED"},
         {0, 2, "    Self Clearing:  ( )ENABLED    (\xFB)DISABLED"}, {0, 3, "    Alarm Message:"},
         {0, 4, "   Normal Message:"}, {0, 5, "        Call List:  A:0   B:0   C:0"}, {0, 6, "         Overdial:"},
         {0, 7, " Paging Text:"}, {12, 9, " <SAVE> "}, {34, 9, " <CANCEL> "}},
        {{0, 1, "  Automatic Alarm:  ( )ENABLED    (\xFB)DISABLED"},
         {0, 2, "    Self Clearing:  ( )ENABLED    (\xFB)DISABLED"}, {0, 3, "    Alarm Message:"},
         {0, 4, "   Normal Message:"}, {0, 5, "        Call List:  A:0   B:0   C:0"}, {0, 6, "         Overdial:"},
         {0, 7, " Paging Text:"}, {12, 9, " <SAVE> "}, {34, 9, " <CANCEL> "}},
        {{1, 1, "  Automatic Alarm:  ( )ENABLED    (\xFB)DISABLED"},
         {1, 2, "    Self Clearing:  ( )ENABLED    (\xFB)DISABLED"}, {1, 3, "    Alarm Message:"},
         {1, 4, "   Normal Message:"}, {1, 5, "        Call List:  A:0   B:0   C:0"}, {1, 6, "         Overdial:"},
         {1, 7, "Paging Text:"}, {12, 9, " <SAVE> "}, {34, 9, " <CANCEL> "}},
    };
    config.system.system_options = OPT_CALENDAR | OPT_TAP;
    for (int k = 0; k < 5; ++k) {
        use(MEMBERS[k]);
        SCOPED_TRACE(m->name);
        config.alarms[m->source].alarm_enable = 0;   // the enable row reads "( )ENABLED" once it is left
        config.alarms[m->source].self_clear = 0;
        at(m->field_col + 2, m->lists_row);         // the cursor on list A, the script ends on the form
        EXPECT_EQ(run(), -1);
        // The title is in the top border, one row above the inside. Its column is not fixed by
        // this test, so the whole width is searched.
        std::string title_row = last.text_at(m->wc, m->wr - 1, 56);
        EXPECT_NE(title_row.find(m->title), std::string::npos) << title_row;
        for (const auto& t : texts[k]) EXPECT_EQ(shown(m->wc + t.col, m->wr + t.row, t.text), t.text) << t.text;
    }
}

TEST_F(AlarmForms, EveryMemberStoresInTheSameOrder) {
    struct Case {
        const Member& member;
        Journal journal;
    };
    // On the automatic report the codes run: enable 120, alarm message 125, normal message 124,
    // call lists 123, interval 121, start time 122, paging text 126, overdial 127. The other forms
    // have no times, and three of them have self clear right after the enable choice. The alarm
    // message comes before the normal one even on the report, where its row is the lower of the
    // two.
    const Case cases[] = {
        {MEMBERS[0], {"120:01:01", "125:01:01", "124:01:01", "123:01:01", "121:01:01", "122:01:01", "126:01:01",
                      "127:01:01"}},
        {MEMBERS[1], {"130:01:01", "133:01:01", "132:01:01", "131:01:01", "134:01:01", "135:01:01"}},
        {MEMBERS[2], {"150:01:01", "151:01:01", "154:01:01", "153:01:01", "152:01:01", "155:01:01", "156:01:01"}},
        {MEMBERS[3], {"140:01:01", "141:01:01", "144:01:01", "143:01:01", "142:01:01", "145:01:01", "146:01:01"}},
        {MEMBERS[4], {"160:01:01", "161:01:01", "164:01:01", "163:01:01", "162:01:01", "165:01:01", "166:01:01"}},
    };
    // The paging text row appears with this option as well as with OPT_TAP, which the fixture
    // sets.
    config.system.system_options = OPT_CALENDAR | OPT_TWO_TONE_POCSAG;
    for (const auto& c : cases) {
        use(c.member);
        SCOPED_TRACE(m->name);
        const int s = m->source;
        const bool report = m->which == BUILTIN_ALLS_WELL;
        const bool self_clear = m->which != BUILTIN_ALLS_WELL && m->which != BUILTIN_PANIC;
        config.interval = 60;
        config.start_time = 0;
        // Edited bottom up, so that the journal order is the form's and not the typing's.
        at(14, m->lists_row + 2);
        type("CALL NOW");                                           // paging text
        at(m->field_col, m->lists_row + 1);
        type("555");                                                // overdial
        at(m->field_col + 2, m->lists_row);
        type("7");                                                  // call list A
        if (report) {
            at(29, 5);
            type("3");                                              // start hours
            at(29, 2);
            type("2");                                              // interval hours
        }
        // Clicking the item opens the message selector, and the pick closes it again, so the click
        // after that is back on the form.
        at(m->field_col, m->first_message_row + 1);
        pick_message(5);
        at(m->field_col, m->first_message_row);
        pick_message(6);
        if (self_clear) at(m->field_col, 2);                       // self clear ENABLED
        at(m->field_col, 1);                                       // enable ENABLED
        save();
        EXPECT_EQ(run(), 1000);
        EXPECT_EQ(journal(), c.journal);
        const AlarmSettings& a = config.alarms[s];
        EXPECT_EQ(a.alarm_enable, 1);
        EXPECT_EQ(a.call_lists[0], 7);
        EXPECT_STREQ(config.overdial[s], "555");
        EXPECT_STREQ(config.paging_text[s], "CALL NOW");
        // The first message row is the alarm message, except on the automatic report.
        EXPECT_EQ(report ? a.normal_message : a.alarm_message, 6);
        EXPECT_EQ(report ? a.alarm_message : a.normal_message, 5);
        if (self_clear) {
            EXPECT_EQ(a.self_clear, 1);
        }
        if (report) {
            // 2 hours typed with the stored 0 minutes make 120; 3 hours for the start time make
            // 180.
            EXPECT_EQ(config.interval, 120u);
            EXPECT_EQ(config.start_time, 180u);
        }
    }
}

TEST_F(AlarmForms, FirstMessageRowChangesItsOwnMessage) {
    struct Case {
        const Member& member;
        const char* code;
    };
    // Only the upper row is changed, so the single code tells which message that row edits: on the
    // automatic report it is the normal message, 124, on the other two the alarm message.
    const Case cases[] = {{MEMBERS[1], "133:01:01"}, {MEMBERS[0], "124:01:01"}, {MEMBERS[2], "154:01:01"}};
    for (const auto& c : cases) {
        use(c.member);
        SCOPED_TRACE(m->name);
        at(m->field_col, m->first_message_row);
        pick_message(8);
        save();
        EXPECT_EQ(run(), 1000);
        EXPECT_EQ(journal(), Journal{c.code});
    }
}

TEST_F(AlarmForms, CancelAfterChoosingAMessageStoresNothing) {
    use(MEMBERS[3]);
    at(m->field_col, m->first_message_row);
    // The chosen message goes into the form's own copy, which CANCEL discards.
    pick_message(8);
    at(34, m->buttons_row);      // CANCEL
    EXPECT_EQ(run(), 1001);
    EXPECT_EQ(config.alarms[SOURCE_POWER_LOSS].alarm_message, 0);
    EXPECT_FALSE(journal_file_exists());
}

TEST_F(AlarmForms, ReportIntervalJoinsOnlyWhatWasEdited) {
    struct Case {
        const char* name;
        std::uint32_t stored;
        const char* hours;       // typed, or null
        const char* minutes;
        std::uint32_t expected;
    };
    // The interval is hours * 60 + minutes: 167:59 is 10020 + 59 = 10079. At 168 hours the minutes
    // count as 0, so 168 with 30 gives 10080. The parts are joined only after an edit: a stored
    // 10090 (168:10) survives an untouched save, but typing 20 into its minutes brings it to
    // 10080.
    const Case cases[] = {
        {"168 hours ignore the minutes", 90, "168", "30", 10080},
        {"167:59", 90, "167", "59", 10079},
        {"unchanged 1:30", 90, nullptr, nullptr, 90},
        {"the same value typed", 90, "1", "30", 90},
        {"a stored 168:10 is kept", 10090, nullptr, nullptr, 10090},
        {"editing the minutes of 168:10", 10090, nullptr, "20", 10080},
        {"zero", 90, "0", "0", 0},
    };
    use(MEMBERS[0]);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("changes.dat");
        config.interval = c.stored;
        if (c.hours) {
            at(29, 2);
            type(c.hours);
        }
        if (c.minutes) {
            at(43, 2);
            type(c.minutes);
        }
        save();
        EXPECT_EQ(run(), 1000);
        EXPECT_EQ(config.interval, c.expected);
        EXPECT_EQ(journal(), c.expected != c.stored ? Journal{"121:01:01"} : Journal{});
    }
}

TEST_F(AlarmForms, ReportTimesShowHoursAndMinutes) {
    use(MEMBERS[0]);
    config.interval = 90;
    // The latest reference time that can be typed, 10079 minutes, since 168 hours are refused
    // there. It has to be shown as 167 and 59.
    config.start_time = 167 * 60 + 59;
    EXPECT_EQ(run(), -1);   // nothing scripted: only to look at the form
    EXPECT_EQ(shown(m->wc + 29, m->wr + 2, "1     Minutes:30"), "1     Minutes:30");
    EXPECT_EQ(shown(m->wc + 29, m->wr + 5, "167   Minutes:59"), "167   Minutes:59");
}

TEST_F(AlarmForms, WithoutCalendarOnlyListAAndNoReferenceTime) {
    config.system.system_options = OPT_TAP;
    use(MEMBERS[0]);
    AlarmSettings& a = config.alarms[SOURCE_ALLS_WELL];
    a.call_lists[0] = 1;
    a.call_lists[1] = 7;
    a.call_lists[2] = 9;
    // Passing this value through 16 bits would leave 90.
    config.start_time = 65536 + 90;   // a 32-bit value no form shows is kept as it is
    at(23, 6);
    type("3");
    key(KEY_TAB);                     // from list A straight to the overdial
    type("12");
    save();
    EXPECT_EQ(run(), 1000);
    EXPECT_EQ(a.call_lists[0], 3);
    // Lists B and C have no field without the calendar option. The save must leave them alone even
    // though it writes 123, the entry that stands for all three lists.
    EXPECT_EQ(a.call_lists[1], 7);
    EXPECT_EQ(a.call_lists[2], 9);
    EXPECT_EQ(config.start_time, 65536u + 90);
    EXPECT_STREQ(config.overdial[SOURCE_ALLS_WELL], "12");
    EXPECT_EQ(journal(), (Journal{"123:01:01", "127:01:01"}));
    // This run has no input, so it ends with the form on the screen, where the places of the
    // reference time and of lists B and C must be blank.
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(shown(m->wc + 1, m->wr + 5, "   Reference Time:"), std::string(18, ' '));
    EXPECT_EQ(shown(m->wc + 1, m->wr + 6, "        Call List:  A:    "), "        Call List:  A:3   ");
}

TEST_F(AlarmForms, OnlyListCChangedIsOneEntryOfAllThree) {
    use(MEMBERS[2]);
    AlarmSettings& a = config.alarms[SOURCE_LOW_BATTERY];
    a.call_lists[0] = 1;
    a.call_lists[1] = 2;
    a.call_lists[2] = 3;
    // List C is 12 columns to the right of list A, and 10 is the highest list number it takes. A
    // and B must keep their values although the entry is a common one.
    at(34, 5);
    type("10");
    save();
    EXPECT_EQ(run(), 1000);
    EXPECT_EQ(a.call_lists[0], 1);
    EXPECT_EQ(a.call_lists[1], 2);
    EXPECT_EQ(a.call_lists[2], 10);
    EXPECT_EQ(journal(), Journal{"152:01:01"});
}

TEST_F(AlarmForms, RangesAreChecked) {
    struct Case {
        const Member& member;
        int col, row;
        const char* typed;
    };
    // These values are one above their limits: 10 for a call list, 168 hours and 59 minutes for
    // the interval, 167 hours for the reference time.
    const Case cases[] = {
        {MEMBERS[2], 22, 5, "11"},   // call list
        {MEMBERS[0], 29, 2, "169"},  // interval hours
        {MEMBERS[0], 43, 2, "60"},   // interval minutes
        {MEMBERS[0], 29, 5, "168"},  // reference hours
    };
    for (const auto& c : cases) {
        use(c.member);
        SCOPED_TRACE(c.typed);
        screen.beeps = 0;
        at(c.col, c.row);
        type(c.typed);
        save();
        EXPECT_EQ(run(), -1);        // the cursor stays; the script then ends
        EXPECT_GT(screen.beeps, 0);
        EXPECT_FALSE(journal_file_exists());
    }
}

TEST_F(AlarmForms, NoPagingRowWithoutPagingOptions) {
    config.system.system_options = OPT_CALENDAR;
    use(MEMBERS[4]);
    copy_text(config.paging_text[SOURCE_HIGH_TEMP], "KEEP ME", 40);
    config.alarms[SOURCE_HIGH_TEMP].self_clear = 1;
    at(35, 2);                   // self clear DISABLED
    key(KEY_TAB);
    key(KEY_TAB);
    key(KEY_TAB);
    save();
    EXPECT_EQ(run(), 1000);
    // A text whose row is hidden is neither cleared nor journalled; the switched self clear is the
    // only change.
    EXPECT_STREQ(config.paging_text[SOURCE_HIGH_TEMP], "KEEP ME");
    EXPECT_EQ(journal(), Journal{"161:01:01"});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(shown(m->wc + 1, m->wr + 7, "Paging Text:"), std::string(12, ' '));
}

// --- the system form's buttons open the other windows ----------------------------------------
TEST_F(AlarmForms, SystemFormButtonsOpenTheirForms) {
    for (int k = 0; k < 5; ++k) {
        use(MEMBERS[k]);
        SCOPED_TRACE(m->name);
        config.alarms[m->source].alarm_enable = 1;
        click(22, 14 + k);       // the member's button
        at(m->disabled_col, 1);  // DISABLED
        save();
        // The alarm form has already stored its change when the system form is cancelled. The
        // alarm stays disabled, and the single entry shows that the system form adds none of its
        // own.
        click(SYS_CANCEL_COL, SYS_BUTTONS_ROW);
        system_settings_form();
        EXPECT_EQ(config.alarms[m->source].alarm_enable, 0);
        EXPECT_EQ(journal().size(), 1u);
    }
    std::filesystem::remove("changes.dat");
    click(22, 13);               // <System Users>
    click(USER_NAME_COL, USER_ROW);
    type("NEW");
    click(USER_SAVE_COL, 20);
    click(SYS_CANCEL_COL, SYS_BUTTONS_ROW);
    system_settings_form();
    EXPECT_STREQ(config.users[0].name, "NEW");
    EXPECT_EQ(journal(), Journal{"118:01:01"});
}

// --- help ---------------------------------------------------------------------------------------
TEST(SystemHelp, EveryFieldOfTheFormsHasItsOwnParagraph) {
    ASSERT_EQ(help_open(KOVA_SOURCE_DIR "/help/20-system.txt"), 1);
    struct Chapter {
        int chapter, fields;   // fields of the window with every optional one present
    };
    const Chapter chapters[] = {{7, 17}, {9, 7}, {10, 22}, {11, 6}, {12, 17}, {14, 13}, {16, 15}, {18, 15}, {20, 15}};
    for (const auto& c : chapters) {
        for (int p = 1; p <= c.fields; ++p) {
            HelpTopic t;
            ASSERT_EQ(help_find(c.chapter, p, t), 1);
            // The topic found must be the very paragraph asked for, so a field without a text of
            // its own fails here.
            EXPECT_EQ(t.paragraph, p) << c.chapter;
        }
    }
    help_close();
}

TEST_F(AlarmForms, HelpStaysWithItsFieldWhenOptionalFieldsAreHidden) {
    ASSERT_EQ(help_open(KOVA_SOURCE_DIR "/help/20-system.txt"), 1);
    // Without options the calendar and paging fields are gone and the fields after them move up.
    // F1 has to find the paragraph that belongs to the field and not to its present position, or
    // it would show a neighbour's help.
    config.system.system_options = 0;
    struct Case {
        const char* name;
        int col, row;            // screen position clicked
        const char* help;
        void (*form)();
    };
    // The report's positions are written as window inside plus offset, so 21 + 23, 9 + 6 is call
    // list A. The lambdas drop the form's int result to fit the void function pointer.
    const Case cases[] = {
        {"system: mailbox", 42, 8, "Mail Box Length:", system_settings_form},
        {"system: users button", 22, 13, "<System Users> opens", nullptr},
        {"report: call list A", 21 + 23, 9 + 6, "Call List A:", [] { builtin_alarm_form(BUILTIN_ALLS_WELL); }},
        {"report: overdial", 21 + 21, 9 + 7, "Overdial:", [] { builtin_alarm_form(BUILTIN_ALLS_WELL); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        static std::string help_seen;
        static MemoryScreen* s;
        s = &screen;
        help_seen.clear();
        // A case without a form function runs the system form by keyboard: a click on <System
        // Users> would open the user table instead of just putting the cursor on the button.
        if (c.form) {
            click(c.col, c.row);
        } else {
            // From the site name: message, mailbox, time-out, speed, <System Users>.
            for (int k = 0; k < 5; ++k) key(KEY_TAB);
        }
        key(KEY_F1);
        key(KEY_ESC);
        key(KEY_ESC);
        set_idle_hook([] {
            if (s->script.size() == 2) help_seen = s->dump();
            return 0;
        });
        if (c.form) c.form();
        else system_settings_form();
        set_idle_hook(nullptr);
        EXPECT_NE(help_seen.find(c.help), std::string::npos) << help_seen;
    }
    help_close();
}

} // namespace
} // namespace kova::test
