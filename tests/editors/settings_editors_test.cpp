// The telephone and radio settings forms and their pickers, driven by clicks and keys on
// the memory screen, with the journal read back from changes.dat.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "editors/settings_editors.h"
#include "platform/kit/help.h"
#include "platform/testing/memory_screen.h"

namespace kova::test {
namespace {

// Every screen seen while a form waited for a key.
std::vector<std::string> screens;
MemoryScreen* watched = nullptr;
// Adds a dump only when it differs from the last one kept, so a form waiting on an unchanged
// screen does not fill the list. The hook is called without arguments, which is why the screen
// comes through a global pointer.
int record_screen() {
    if (screens.empty() || screens.back() != watched->dump()) screens.push_back(watched->dump());
    return 0;
}

class SettingsForms : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        screens.clear();
        watched = &screen;
        // Installed only after watched points at this fixture's screen, because record_screen
        // dereferences it without a check.
        set_idle_hook(record_screen);
        config.system.system_options = OPT_TWO_TONE_POCSAG | OPT_TAP | OPT_CALENDAR;
        system_version = 3.1;
    }
    void TearDown() override {
        // The hook has to go before the fixture does; otherwise the next form waiting for a key
        // would dump a screen that no longer exists.
        set_idle_hook(nullptr);
        EditorFixture::TearDown();
    }
    // Searches every screen recorded since the last screens.clear(), not just the final one. A
    // text shown for a moment is found, and a false answer means it was on none of them, so a loop
    // that checks texts case by case has to clear the list first.
    static bool seen(const std::string& text) {
        for (const auto& s : screens)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    // Queues the clicks in the order given; the form called later works through them. A picker's
    // own SAVE or CANCEL must therefore stand before the next click meant for the form beneath it.
    void clicks(std::initializer_list<std::pair<int, int>> at) {
        for (const auto& [c, r] : at) click(c, r);
    }
};

// Screen positions of the forms' fields (interiors at 21,5 and the pickers').
constexpr std::pair<int, int> PHONE_PULSE{59, 6}, PHONE_PAUSE{44, 8}, PHONE_RINGS{44, 9}, PHONE_TAP{22, 11},
    PHONE_SAVE{33, 13}, PHONE_CANCEL{55, 13};
constexpr std::pair<int, int> TAP_SAVE{33, 19}, TAP_CANCEL{55, 19};
// Terminal t counts from 0 and takes three rows: phone number, password, format button. Terminal 1
// has them at rows 12, 13 and 14.
constexpr std::pair<int, int> tap_format_button(int t) { return {31, 11 + 3 * t}; }
constexpr std::pair<int, int> tap_phone(int t) { return {44, 9 + 3 * t}; }
// k is the speed's index, as it is the parity's in picker_parity, and a format number is 3 * speed
// + parity. Speed 2 (row 14) with parity 2 gives 3 * 2 + 2 = 8.
constexpr std::pair<int, int> picker_speed(int k) { return {47, 12 + k}; }
constexpr std::pair<int, int> picker_parity(int k) { return {57, 12 + k}; }
constexpr std::pair<int, int> PICKER_SAVE{46, 18}, PICKER_CANCEL{56, 18};
constexpr std::pair<int, int> RADIO_ACCESS{43, 6}, RADIO_PROMPTS_OFF{56, 7}, RADIO_CONVENTIONAL{56, 8},
    RADIO_KEY{43, 9}, RADIO_LOW{43, 10}, RADIO_BUSY{43, 11}, RADIO_TIMING{23, 13}, RADIO_POCSAG{25, 14},
    RADIO_SAVE{33, 16}, RADIO_CANCEL{55, 16};
// k is the stored two tone timing, 0 to 7, so choice 3 is on row 12.
constexpr std::pair<int, int> timing_choice(int k) { return {46, 9 + k}; }
constexpr std::pair<int, int> TIMING_SAVE{47, 18}, TIMING_CANCEL{59, 18};
// A stored format is the index of the baud rate plus 3 for ALPHA: 1200 NUMERIC is 1, 512 ALPHA is
// 3, 1200 ALPHA is 4. POCSAG_INVERT is a toggle, so a click clears an inversion that is set.
constexpr std::pair<int, int> POCSAG_1200{46, 9}, POCSAG_ALPHA{46, 13}, POCSAG_INVERT{46, 15}, POCSAG_SAVE{46, 17},
    POCSAG_CANCEL{57, 17};

// --- phone settings -------------------------------------------------------------------

TEST_F(SettingsForms, PhoneSaveStoresInOrderAndEnterOnAChoiceStaysInTheForm) {
    // The starting values differ from what is entered below, because an unchanged setting gets no
    // journal entry.
    config.phone.pause_length = 3;
    config.phone.rings_to_answer = 4;
    config.phone.voice_prompts = 7;   // shown as ENABLED; stored as 1 once saved
    click(PHONE_PULSE.first, PHONE_PULSE.second);
    key(KEY_ENTER);                   // field 1, a choice: the form runs again
    clicks({{59, 7}});                // DISABLED
    click(PHONE_PAUSE.first, PHONE_PAUSE.second);
    type("12");
    click(PHONE_RINGS.first, PHONE_RINGS.second);
    type("2");
    click(PHONE_SAVE.first, PHONE_SAVE.second);
    phone_settings_form();
    EXPECT_TRUE(fake.events.empty());
    EXPECT_EQ(config.phone.pulse_dial, 1);
    EXPECT_EQ(config.phone.voice_prompts, 0);
    EXPECT_EQ(config.phone.pause_length, 12);
    EXPECT_EQ(config.phone.rings_to_answer, 2);
    // The first number is the code of the setting. The entries come in the order in which the save
    // stores them, which is not the order of the codes.
    EXPECT_EQ(journal(), (std::vector<std::string>{"170:01:01", "179:01:01", "173:01:01", "174:01:01"}));
    // Comes from a screen drawn before the PULSE click was handled. dump() gives the check mark as
    // UTF-8, the three bytes E2 88 9A.
    EXPECT_TRUE(seen("          Phone Type:  (\xE2\x88\x9A)TONE        ( )PULSE"));   // the form at its place
}

TEST_F(SettingsForms, PhoneNumbersAreRangeCheckedAndCancelStoresNothing) {
    config.phone.pause_length = 3;
    click(PHONE_PAUSE.first, PHONE_PAUSE.second);
    type("21");
    click(PHONE_SAVE.first, PHONE_SAVE.second);   // refused: 1 to 20
    // The refused 21 keeps the form open, so this Esc is what ends the first run.
    key(KEY_ESC);
    phone_settings_form();
    EXPECT_EQ(config.phone.pause_length, 3);
    EXPECT_TRUE(seen("Invalid Entry"));
    click(PHONE_PULSE.first, PHONE_PULSE.second);
    click(PHONE_CANCEL.first, PHONE_CANCEL.second);
    phone_settings_form();
    EXPECT_EQ(config.phone.pulse_dial, 0);
    EXPECT_FALSE(journal_file_exists());
}

// Going through the TAP form treats the two kinds of field differently: a choice already clicked
// is kept, while a number typed but not saved is read again from config. PULSE survives, the typed
// 5 gives way to the stored 3, and SAVE then finds a single change.
TEST_F(SettingsForms, PhoneTapPagingReloadsTheNumbersAndKeepsTheChoices) {
    config.phone.pause_length = 3;
    click(PHONE_PULSE.first, PHONE_PULSE.second);
    click(PHONE_PAUSE.first, PHONE_PAUSE.second);
    type("5");
    click(PHONE_TAP.first, PHONE_TAP.second);
    click(TAP_CANCEL.first, TAP_CANCEL.second);
    click(PHONE_SAVE.first, PHONE_SAVE.second);
    phone_settings_form();
    EXPECT_EQ(config.phone.pause_length, 3);
    EXPECT_EQ(config.phone.pulse_dial, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"170:01:01"}));
    EXPECT_TRUE(seen("TAP PAGING PARAMETERS"));
}

TEST_F(SettingsForms, PhoneWithoutTheTapOptionHasNoTapPagingButton) {
    config.system.system_options = OPT_TWO_TONE_POCSAG;
    click(PHONE_TAP.first, PHONE_TAP.second);     // nothing there
    key(alt_key('t'));                            // no field with that hot key
    key(KEY_ENTER);                               // Enter on TONE: the form runs again
    key(KEY_ESC);
    phone_settings_form();
    EXPECT_FALSE(seen("TAP Paging"));
    EXPECT_FALSE(seen("TAP PAGING PARAMETERS"));
}

// --- TAP paging parameters and the format picker ---------------------------------------

TEST_F(SettingsForms, TapTerminalsTwoAndThreeOnlyAboveOnePointNineNine) {
    struct Case {
        double version;
        bool three;
    };
    // The two versions lie on either side of the limit: at 1.99 only terminal 1 has a row, at 2.0
    // all three have.
    for (const Case c : {Case{1.99, false}, Case{2.0, true}}) {
        SCOPED_TRACE(c.version);
        system_version = c.version;
        screens.clear();
        key(KEY_ESC);
        tap_paging_form();
        EXPECT_TRUE(seen(" System 1 Phone #:"));
        EXPECT_EQ(seen(" System 2 Phone #:"), c.three);
        EXPECT_EQ(seen(" System 3 Phone #:"), c.three);
    }
}

TEST_F(SettingsForms, TapSaveOrderAndEachEntryJournalledWithItsTerminal) {
    // Format 14 is speed 4 with parity 2 and lies inside the table, so the save has nothing to put
    // right and the journal holds only the edits made below.
    for (int t = 0; t < TAP_COUNT; ++t) config.tap[t].format = 14;
    config.phone.detect_answer = 1;
    click(59, 7);                                  // answer DISABLED
    click(tap_phone(2).first, tap_phone(2).second);
    type("555P1");
    click(44, 13);                                 // password of terminal 2
    type("SECRET");
    const auto b = tap_format_button(1);
    clicks({b, picker_speed(2), picker_parity(2), PICKER_SAVE, TAP_SAVE});
    tap_paging_form();
    EXPECT_STREQ(config.tap[2].phone_number, "555P1");
    EXPECT_STREQ(config.tap[1].password, "SECRET");
    EXPECT_EQ(config.tap[1].format, 8);
    // The middle number is the terminal, counted from 1. Terminal 3 stands before terminal 2 here,
    // so the order goes by kind of entry. A format is journalled as the pair 177 and 178 even when
    // only the speed changes, as here from 14 (4 and 2) to 8 (2 and 2).
    EXPECT_EQ(journal(), (std::vector<std::string>{"172:01:01", "175:03:01", "176:02:01", "177:02:01", "178:02:01"}));
    EXPECT_TRUE(seen("< FORMAT >:  2400  E/7/1"));
}

TEST_F(SettingsForms, TapLeftWithoutSaveStoresNothing) {
    // A choice, a dial string and a format edited, then the form is left by CANCEL or Esc.
    for (const bool by_esc : {false, true}) {
        SCOPED_TRACE(by_esc ? "Esc" : "CANCEL");
        std::filesystem::remove(dir / "changes.dat");
        config.phone.detect_ring = 1;
        config.tap[0].format = 12;
        copy_text(config.tap[0].phone_number, "", 30);
        // The picker's SAVE puts format 3 * 2 + 0 = 6 into the form's own copy; config keeps 12
        // because the form is then left without SAVE.
        clicks({{59, 6}, tap_format_button(0), picker_speed(2), PICKER_SAVE, tap_phone(0)});
        type("999");
        if (by_esc) key(KEY_ESC);
        else click(TAP_CANCEL.first, TAP_CANCEL.second);
        tap_paging_form();
        EXPECT_EQ(config.phone.detect_ring, 1);
        EXPECT_EQ(config.tap[0].format, 12);
        EXPECT_STREQ(config.tap[0].phone_number, "");
        EXPECT_FALSE(journal_file_exists());
    }
}

TEST_F(SettingsForms, TapFormatsOutsideTheTableAreMadeValidOnlyWhereShown) {
    struct Case {
        double version;
        std::int16_t stored[3];
        std::int16_t after[3];
        std::vector<std::string> journal;
    };
    // Formats 0 to 17 are valid. Saving replaces any other number by 0 and journals it, but only
    // for a terminal whose row is shown: at version 1.5 that is terminal 1 alone, so the 20 and
    // the 99 of the other two stay.
    const Case cases[] = {
        {3.1, {20, -1, 17}, {0, 0, 17}, {"177:01:01", "178:01:01", "177:02:01", "178:02:01"}},
        {1.5, {20, 20, 99}, {0, 20, 99}, {"177:01:01", "178:01:01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        system_version = c.version;
        std::filesystem::remove(dir / "changes.dat");
        for (int t = 0; t < 3; ++t) config.tap[t].format = c.stored[t];
        click(TAP_SAVE.first, TAP_SAVE.second);
        tap_paging_form();
        for (int t = 0; t < 3; ++t) EXPECT_EQ(config.tap[t].format, c.after[t]) << t;
        EXPECT_EQ(journal(), c.journal);
    }
    EXPECT_TRUE(seen("< FORMAT >:  300   N/8/1"));
    EXPECT_TRUE(seen("< FORMAT >:        E/7/1"));   // speed index 5 has no text
}

TEST_F(SettingsForms, TapFormatPickerAnswers) {
    struct Case {
        const char* name;
        int given;
        std::vector<std::pair<int, int>> clicks;
        int answer;
    };
    // With 16 (speed 5, parity 1) a click on parity 2 alone gives 15 + 2 = 17, because speed 5 has
    // no choice of its own and is carried along until another is clicked. A number outside the
    // table is taken as 0 from the start, so even CANCEL answers 0 for 42, and -3 saved with
    // parity 1 gives 1.
    const Case cases[] = {
        {"2400 and E/7/1", 0, {picker_speed(2), picker_parity(2), PICKER_SAVE}, 8},
        {"speed 5 kept with a new parity", 16, {picker_parity(2), PICKER_SAVE}, 17},
        {"a shown speed replaces speed 5", 16, {picker_speed(2), picker_parity(2), PICKER_SAVE}, 8},
        {"cancel keeps the given format", 13, {picker_speed(0), PICKER_CANCEL}, 13},
        {"outside the table counts as 0", 42, {PICKER_CANCEL}, 0},
        {"outside the table, saved", -3, {picker_parity(1), PICKER_SAVE}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [col, row] : c.clicks) click(col, row);
        EXPECT_EQ(tap_format_picker(c.given), c.answer);
    }
    // Stored 16: no speed selected, O/7/1 selected.
    screens.clear();
    key(KEY_ESC);
    tap_format_picker(16);
    const std::string check = "\xE2\x88\x9A";
    // 16 divides into speed 5 and parity 1, so the parity column has its mark while none of the
    // five speeds on offer may have one.
    EXPECT_TRUE(seen("( )1200   (" + check + ")O/7/1"));
    for (const char* speed : {"300 ", "1200", "2400", "4800", "9600"})
        EXPECT_FALSE(seen("(" + check + ")" + speed)) << speed;
}

// --- radio settings --------------------------------------------------------------------

TEST_F(SettingsForms, RadioSaveOrderAndDelaysInTenths) {
    RadioSettings& r = config.radio;
    r.trunked = 1;
    r.cor_level = 1;
    r.voice_prompts = 1;
    r.busy_delay = 1.5f;
    r.prekey_delay = 0.7f;
    copy_text(r.access_code, "4711", 4);
    clicks({RADIO_CONVENTIONAL, RADIO_LOW, RADIO_PROMPTS_OFF});
    click(RADIO_BUSY.first, RADIO_BUSY.second);
    type("25.5");
    click(RADIO_KEY.first, RADIO_KEY.second);
    type("2.5");
    click(RADIO_ACCESS.first, RADIO_ACCESS.second);
    type("12AB");
    click(RADIO_SAVE.first, RADIO_SAVE.second);
    radio_settings_form();
    // The order is neither that of the codes nor that of the rows: the key delay, code 192, is the
    // fourth of the edited rows from the top but comes fifth.
    EXPECT_EQ(journal(), (std::vector<std::string>{"191:01:01", "193:01:01", "198:01:01", "194:01:01", "192:01:01",
                                                   "190:01:01"}));
    EXPECT_EQ(r.trunked, 0);
    EXPECT_EQ(r.cor_level, 0);
    EXPECT_EQ(r.voice_prompts, 0);
    EXPECT_FLOAT_EQ(r.busy_delay, 25.5f);
    EXPECT_FLOAT_EQ(r.prekey_delay, 2.5f);
    EXPECT_STREQ(r.access_code, "12AB");
    EXPECT_TRUE(seen("          Key Delay:   0.7 seconds"));
}

// An untouched delay must keep its exact bits. Writing back a value worked out from the displayed
// digits could change the last bit of the float and journal a change nobody made. The two delays
// run in opposite directions: t = 7 gives 0.7 and 24.8.
TEST_F(SettingsForms, RadioEveryTenthSurvivesAnUnchangedSave) {
    for (int t = 0; t <= 255; ++t) {
        config.radio.prekey_delay = static_cast<float>(t / 10.0);
        config.radio.busy_delay = static_cast<float>((255 - t) / 10.0);
        const float key_before = config.radio.prekey_delay, busy_before = config.radio.busy_delay;
        click(RADIO_KEY.first, RADIO_KEY.second);   // passing through both fields changes nothing
        click(RADIO_BUSY.first, RADIO_BUSY.second);
        click(RADIO_SAVE.first, RADIO_SAVE.second);
        radio_settings_form();
        ASSERT_FALSE(journal_file_exists()) << t;
        ASSERT_EQ(std::memcmp(&key_before, &config.radio.prekey_delay, sizeof(float)), 0) << t;
        ASSERT_EQ(std::memcmp(&busy_before, &config.radio.busy_delay, sizeof(float)), 0) << t;
    }
    EXPECT_TRUE(seen("          Key Delay:  25.5 seconds"));
}

TEST_F(SettingsForms, RadioDelaysTheFieldCannotShowAreKeptUnlessEdited) {
    // None of these can be shown in the four places of the delay field, which displays asterisks
    // instead. A save has to leave such a value alone until a new one is typed.
    const float odd[] = {1e30f, std::numeric_limits<float>::quiet_NaN(), 300.0f, -std::numeric_limits<float>::infinity()};
    for (float v : odd) {
        SCOPED_TRACE(v);
        screens.clear();
        config.radio.prekey_delay = v;
        config.radio.busy_delay = v;
        click(RADIO_SAVE.first, RADIO_SAVE.second);
        radio_settings_form();
        EXPECT_FALSE(journal_file_exists());
        // NaN is unequal even to itself, so it needs isnan where the other values can use ==.
        EXPECT_TRUE(std::isnan(v) ? std::isnan(config.radio.prekey_delay) : config.radio.prekey_delay == v);
        EXPECT_TRUE(seen("          Key Delay:  **** seconds"));
        // In this second run only the key delay is typed over, so 192 is the only entry although
        // the busy delay still holds the odd value.
        click(RADIO_KEY.first, RADIO_KEY.second);
        type("1.2");
        click(RADIO_SAVE.first, RADIO_SAVE.second);
        radio_settings_form();
        EXPECT_FLOAT_EQ(config.radio.prekey_delay, 1.2f);
        EXPECT_EQ(journal(), (std::vector<std::string>{"192:01:01"}));
        std::filesystem::remove(dir / "changes.dat");
    }
}

TEST_F(SettingsForms, TwoTonePickerStoresAtOnceAndTheFormJournalsEachChangeOnce) {
    struct Case {
        const char* name;
        std::int16_t stored;
        std::vector<std::pair<int, int>> clicks;   // in the form and its pickers
        std::int16_t after;
        std::vector<std::string> journal;
        const char* shown;
    };
    // The picker's own SAVE stores the choice, so CANCEL of the form does not take it back. Each
    // trip to the picker that changes the value gives an entry: 1 to 7 and 7 again makes one, 2 to
    // 4 and back to 2 makes two although the old value is restored. A stored 9 is outside 0 to 7
    // and becomes 0 once the picker has been opened, even if it is cancelled.
    const Case cases[] = {
        {"timing 3, then CANCEL of the form", 5, {RADIO_TIMING, timing_choice(3), TIMING_SAVE, RADIO_CANCEL}, 3,
         {"195:01:01"}, "<Two Tone Timing>:  0.5 / 0 / 0.5   3.0"},
        {"picker cancelled", 5, {RADIO_TIMING, timing_choice(3), TIMING_CANCEL, RADIO_CANCEL}, 5, {}, nullptr},
        {"stored 9 becomes 0 at once", 9, {RADIO_TIMING, TIMING_CANCEL, RADIO_CANCEL}, 0, {"195:01:01"},
         "<Two Tone Timing>:  0.4 / 0 / 0.4   3.0"},
        {"the same choice twice: one entry", 1,
         {RADIO_TIMING, timing_choice(7), TIMING_SAVE, RADIO_TIMING, timing_choice(7), TIMING_SAVE, RADIO_SAVE}, 7,
         {"195:01:01"}, "<Two Tone Timing>:  1.0 / .25 / 3.0   6.0"},
        {"changed and changed back", 2,
         {RADIO_TIMING, timing_choice(4), TIMING_SAVE, RADIO_TIMING, timing_choice(2), TIMING_SAVE, RADIO_CANCEL}, 2,
         {"195:01:01", "195:01:01"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir / "changes.dat");
        screens.clear();
        config.radio.two_tone_timing = c.stored;
        for (const auto& [col, row] : c.clicks) click(col, row);
        radio_settings_form();
        EXPECT_EQ(config.radio.two_tone_timing, c.after);
        EXPECT_EQ(journal(), c.journal);
        if (c.shown) {
            EXPECT_TRUE(seen(c.shown));
        }
    }
    EXPECT_TRUE(seen("     1st  Gap  2nd  Group"));
}

TEST_F(SettingsForms, PocsagPickerStoresAtOnceAndTheFormJournalsEachChangeOnce) {
    struct Case {
        const char* name;
        std::int16_t format, invert;
        std::vector<std::pair<int, int>> clicks;
        std::int16_t format_after, invert_after;
        std::vector<std::string> journal;
        const char* shown;
    };
    // Format and inversion have separate entries, 196 and 197, and only the one that changed is
    // journalled. Clicking ALPHA with 1200 selected gives 1 + 3 = 4. The stored 9 is taken as 512
    // ALPHA, so the picker's SAVE turns it into 3 without any choice being clicked.
    const Case cases[] = {
        {"1200, ALPHA and invert", 0, 0, {RADIO_POCSAG, POCSAG_1200, POCSAG_ALPHA, POCSAG_INVERT, POCSAG_SAVE,
                                          RADIO_CANCEL},
         4, 1, {"196:01:01", "197:01:01"}, "<POCSAG Format>:  1200 BAUD-ALPHA,   DATA INVERTED"},
        {"the same format set twice", 0, 0,
         {RADIO_POCSAG, POCSAG_1200, POCSAG_SAVE, RADIO_POCSAG, POCSAG_1200, POCSAG_SAVE, RADIO_CANCEL}, 1, 0,
         {"196:01:01"}, "<POCSAG Format>:  1200 BAUD-NUMERIC, DATA NORMAL"},
        {"invert cleared", 3, 1, {RADIO_POCSAG, POCSAG_INVERT, POCSAG_SAVE, RADIO_CANCEL}, 3, 0, {"197:01:01"},
         "<POCSAG Format>:  512 BAUD-ALPHA,    DATA NORMAL"},
        {"picker cancelled", 2, 1, {RADIO_POCSAG, POCSAG_ALPHA, POCSAG_CANCEL, RADIO_CANCEL}, 2, 1, {}, nullptr},
        {"stored outside the table saved unchanged", 9, 0, {RADIO_POCSAG, POCSAG_SAVE, RADIO_CANCEL}, 3, 0,
         {"196:01:01"}, "<POCSAG Format>:  512 BAUD-ALPHA,    DATA NORMAL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir / "changes.dat");
        screens.clear();
        config.pocsag.pocsag_format = c.format;
        config.pocsag.invert = c.invert;
        for (const auto& [col, row] : c.clicks) click(col, row);
        radio_settings_form();
        EXPECT_EQ(config.pocsag.pocsag_format, c.format_after);
        EXPECT_EQ(config.pocsag.invert, c.invert_after);
        EXPECT_EQ(journal(), c.journal);
        if (c.shown) {
            EXPECT_TRUE(seen(c.shown));
        }
    }
}

TEST_F(SettingsForms, RadioPickersKeepTheFormsEditsUntilItsSaveOrCancel) {
    struct Case {
        const char* name;
        std::pair<int, int> way_out;
        float key_after;
        std::vector<std::string> journal;
    };
    // The form's edits wait for its SAVE while the pickers store at once. So 195 and 196 stand
    // before 192 although the key delay was typed first, and after CANCEL they are the only
    // entries. Unlike the trip from the phone form to the TAP form, opening a picker here does not
    // drop a typed number.
    const Case cases[] = {
        {"SAVE", RADIO_SAVE, 2.5f, {"195:01:01", "196:01:01", "192:01:01"}},
        {"CANCEL", RADIO_CANCEL, 0.7f, {"195:01:01", "196:01:01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir / "changes.dat");
        config.radio.prekey_delay = 0.7f;
        config.radio.two_tone_timing = 0;
        config.pocsag.pocsag_format = 0;
        click(RADIO_KEY.first, RADIO_KEY.second);
        type("2.5");
        clicks({RADIO_TIMING, timing_choice(6), TIMING_SAVE, RADIO_POCSAG, POCSAG_1200, POCSAG_SAVE, c.way_out});
        radio_settings_form();
        EXPECT_FLOAT_EQ(config.radio.prekey_delay, c.key_after);
        EXPECT_EQ(config.radio.two_tone_timing, 6);
        EXPECT_EQ(config.pocsag.pocsag_format, 1);
        EXPECT_EQ(journal(), c.journal);
    }
}

TEST_F(SettingsForms, RadioWithoutTheTwoTonePocsagOptionHasNoPickerRows) {
    config.system.system_options = OPT_TAP;
    // Opening the picker would turn this 9 into 0. Finding it unchanged at the end shows that
    // neither the clicks nor the hot keys reached the picker, and that the form does not correct a
    // value it has no row for.
    config.radio.two_tone_timing = 9;
    clicks({RADIO_TIMING, RADIO_POCSAG});
    key(alt_key('t'));
    key(alt_key('p'));
    key(KEY_ENTER);
    key(KEY_ESC);
    radio_settings_form();
    EXPECT_EQ(config.radio.two_tone_timing, 9);
    EXPECT_FALSE(seen("Two Tone"));
    EXPECT_FALSE(seen("POCSAG"));
    EXPECT_FALSE(journal_file_exists());
}

TEST(SettingsTexts, DisplayTextsOutsideTheirTablesAreEmpty) {
    EXPECT_STREQ(two_tone_text(8), "");
    EXPECT_STREQ(two_tone_text(-1), "");
    EXPECT_STREQ(pocsag_format_text(6), "");
    EXPECT_STREQ(pocsag_format_text(5), "2400 BAUD-ALPHA,  ");
    // The argument is a whole format number: 15 is speed 5, which has no text; 18 lies beyond the
    // last format and counts as 0, hence 300; 17 leaves parity 2, E/7/1.
    EXPECT_STREQ(tap_speed_text(15), "");
    EXPECT_STREQ(tap_speed_text(18), " 300 ");
    EXPECT_STREQ(tap_parity_text(17), " E/7/1");
}

// The TAP form and its picker share help chapter 23, the form with paragraphs 1 to 15 and the
// picker from 16 on. F1 on the picker's first field must add that offset, or it would show the
// text of a field of the form.
TEST_F(SettingsForms, TapFormatPickerHelpFollowsTheFormsParagraphs) {
    ASSERT_EQ(help_open(KOVA_SOURCE_DIR "/help/22-phone-radio.txt"), 1);
    key(KEY_F1);          // on "300 "
    key(KEY_ESC);
    key(KEY_ESC);
    tap_format_picker(0);
    EXPECT_TRUE(seen("300: the terminal's modem runs at 300 baud."));
    EXPECT_FALSE(seen("Dialtone Detect ENABLED"));
    help_close();
}

TEST(SettingsHelp, EveryFieldOfTheFormsAndPickersHasItsOwnParagraph) {
    ASSERT_EQ(help_open(KOVA_SOURCE_DIR "/help/22-phone-radio.txt"), 1);
    struct Chapter {
        int chapter, first, last;   // the paragraphs of one window's fields
    };
    const Chapter chapters[] = {{22, 1, 9}, {23, 1, 15}, {23, 16, 25}, {25, 1, 13}, {26, 1, 10}, {27, 1, 8}};
    for (const auto& c : chapters) {
        for (int p = c.first; p <= c.last; ++p) {
            HelpTopic t;
            ASSERT_EQ(help_find(c.chapter, p, t), 1);
            // An answer of 1 from help_find is not enough: the topic also says which paragraph it
            // holds, and that has to be the one asked for.
            EXPECT_EQ(t.paragraph, p) << c.chapter;
        }
    }
    help_close();
}

} // namespace
} // namespace kova::test
