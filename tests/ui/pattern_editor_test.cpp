// The item editor pattern on a small form of its own: result handling, the
// "Save changes?" question, validation and the store table.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editors/editor_fixture.h"
#include "platform/kit/help.h"
#include "platform/testing/memory_screen.h"
#include "ui/editor_pattern.h"

namespace kova::test {
namespace {

// Runs item editors, settings forms and choice pickers by queueing clicks and keys first and then
// calling the run function, which consumes them until a result ends the form. Fields edit working
// copies, and store tables pair those copies with the config image, so the tests compare result,
// config and journal to tell an edit from a save. Hooks and callbacks are plain functions or
// lambdas without captures; they reach a test through namespace variables, statics or the context
// pointer. Gates, store kinds and value conversions are also called directly, without a form.
struct Work {
    std::int16_t flag;
    char name[16];
};

int validations = 0;
// The answer validate gives. While it is false, a save is refused and dialog 9 is raised, which
// the fake records as "error 9".
bool validation_passes = true;
int hook_calls = 0;

// Returns 1 to let the store go ahead and 0 to stop it. Calls are counted so that a test can prove
// that leaving without a save does not validate at all.
int validate(const void*) {
    ++validations;
    if (!validation_passes) ui().general_error_dialog(9);
    return validation_passes ? 1 : 0;
}

// Claims result 21 and has the form run again. Other results are passed on, so CANCEL and button
// 120 still end the run.
int count_21(EditorRun&, int result, void*) {
    if (result != 21) return HOOK_PASS;
    ++hook_calls;
    return HOOK_RERUN;
}

// Interior at (10, 5): NEXT, PREVIOUS, a choice pair, a name, buttons 21 and 120,
// SAVE and CANCEL.
class Pattern : public EditorFixture {
public:
    // Both the form's fields and the store table hold addresses inside w, so it has to outlive the
    // run.
    Work w{};
    FormBuilder b;
    StoreEntry store[2];
    EditorSpec spec{};

    void SetUp() override {
        EditorFixture::SetUp();
        validations = 0;
        validation_passes = true;
        hook_calls = 0;
        // Config is filled before w is loaded from it. That way the form opens with no
        // differences, and a later one comes from the test's own input.
        copy_text(config.digital[0].name, "OLD", 15);
        config.digital[0].in_use = 0;
        w.flag = pair_working(config.digital[0].in_use);
        copy_text(w.name, config.digital[0].name, 15);
        b.numbered_label(0, 0, "Item %d");
        b.next_previous(0, 10, 22);
        b.choice(1, 0, "ON", "on", "g", 1, &w.flag);
        b.choice(1, 10, "OFF", "off", "g", 0, &w.flag);
        b.field({.row = 2, .col = 0, .kind = FIELD_TEXT, .width = 15, .str = w.name, .str_size = 16});
        b.field({.row = 3, .col = 0, .kind = FIELD_BUTTON, .text = "<21>", .value = 21});
        b.field({.row = 3, .col = 10, .kind = FIELD_BUTTON, .text = "<120>", .value = 120});
        b.save_cancel(4, 0, 10);
        // The order matters: a save writes and journals 220 before 235. The 15 is the text length
        // without the terminator; w.name has 16 bytes.
        store[0] = {"220", STORE_I16, &config.digital[0].in_use, &w.flag, 0};
        store[1] = {"235", STORE_TEXT, config.digital[0].name, w.name, 15};
        // The 7 in front of the items is the number that appears in the middle of journal lines
        // such as 220:07:01.
        spec = {"T", 10, 5, 40, 6, 1, 7, b.items, b.count, store, validate, nullptr};
    }
    // Adds the interior's origin, so at(10, 4) clicks screen cell (20, 9), which is CANCEL.
    void at(int col, int row) { click(10 + col, 5 + row); }
};

// Leaves an edited form by CANCEL and by a button no hook claims. Both must hand back their result
// without validating, storing or creating a journal.
TEST_F(Pattern, ResultsRunTheFormAgainOrLeaveWithoutStoring) {
    struct Case {
        int col, row;   // what is clicked after changing the name
        int result;
    };
    // save_cancel(4, 0, 10) puts CANCEL at column 10 of row 4, and button 120 is at column 10 of
    // row 3. With no result hook set, 120 ends the run with its own value.
    const Case cases[] = {{10, 4, 1001}, {10, 3, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        at(0, 2);
        type("NEW");
        at(0, 1);            // Enter-like choice click: selects, no result
        key(KEY_ENTER);      // Enter on a choice: field number + 1, form runs again
        at(c.col, c.row);
        EXPECT_EQ(run_item_editor(spec), c.result);
        EXPECT_STREQ(config.digital[0].name, "OLD");
        EXPECT_EQ(config.digital[0].in_use, 0);
    }
    EXPECT_EQ(validations, 0);
    EXPECT_FALSE(journal_file_exists());
}

// Two clicks on button 21 are claimed by the hook, which runs the form again each time. Only the
// click on CANCEL ends the loop, hence two hook calls and the result 1001.
TEST_F(Pattern, OwnButtonsGoToTheResultHookFirst) {
    spec.on_result = count_21;
    at(0, 3);
    at(0, 3);
    at(10, 4);
    EXPECT_EQ(run_item_editor(spec), 1001);
    EXPECT_EQ(hook_calls, 2);
}

// The first run tries SAVE and is refused; with no input left it ends with -1 and nothing is
// written. The second run leaves by PREVIOUS, where the answer YES has to store before result 2 is
// returned.
TEST_F(Pattern, SaveStoresInTableOrderAfterValidation) {
    at(0, 2);
    type("NEW");
    at(0, 1);
    validation_passes = false;
    at(0, 4);                 // refused: dialog, edits kept
    EXPECT_EQ(run_item_editor(spec), -1);
    EXPECT_EQ(fake.events, (std::vector<std::string>{"error 9"}));
    EXPECT_FALSE(journal_file_exists());

    validation_passes = true;
    // PREVIOUS on an edited form asks whether to save; 1 is the YES.
    fake.save_changes_answer = 1;
    at(0, 2);
    type("NEW");
    at(0, 1);
    at(22, 0);                // PREVIOUS -> YES -> stored
    EXPECT_EQ(run_item_editor(spec), 2);
    EXPECT_EQ(config.digital[0].in_use, 1);
    EXPECT_STREQ(config.digital[0].name, "NEW");
    EXPECT_EQ(journal(), (std::vector<std::string>{"220:07:01", "235:07:01"}));
}

// What Ctrl+C's exit questions learn about the open forms: asked from the interrupt hook
// while the form (and a picker opened over it with button 21) waits for a key.
std::vector<bool> unsaved_seen;
// Adds one entry per Ctrl+C, so comparing with a vector of one element also proves that the hook
// ran exactly once.
int probe_open_forms() {
    unsaved_seen.push_back(open_forms_hold_unsaved_edits());
    return 0;   // stay
}

// Lives outside open_picker so the probe's tests can compare against a known start: 0 is choice A,
// and each opening sets it back to that.
std::int16_t picker_choice = 0;
// Runs the picker from inside the outer form's result hook, so both forms are open while the
// picker waits for a key. HOOK_RERUN then returns to the outer form once the picker has closed.
int open_picker(EditorRun&, int result, void*) {
    if (result != 21) return HOOK_PASS;
    picker_choice = 0;
    FormBuilder p;
    p.choice(1, 1, "A", "", "p", 0, &picker_choice);
    p.choice(1, 5, "B", "", "p", 1, &picker_choice);
    p.save_cancel(3, 1, 10);
    run_picker({"P", 50, 10, 20, 5, 1, p.items, p.count});
    return HOOK_RERUN;
}

TEST_F(Pattern, OpenFormsTellWhetherTheyHoldUnsavedEdits) {
    struct Case {
        const char* name;
        bool live;
        std::function<void(Pattern&)> before;   // what is done before Ctrl+C
        int escapes;                            // Esc keys that close what is open
        bool unsaved;
    };
    // The unsaved column covers the whole stack of open forms. In "a choice moved in the picker",
    // at(0, 3) presses button 21, and click(55, 11) is column 5, row 1 of the picker at (50, 10),
    // which is B. The outer form is untouched, yet the answer must be true. A live form with a
    // typed name must answer false.
    const Case cases[] = {
        {"untouched", false, [](Pattern&) {}, 1, false},
        {"a name typed, still in its field", false, [](Pattern& t) { t.at(0, 2); t.type("NEW"); }, 1, true},
        {"a choice moved", false, [](Pattern& t) { t.at(0, 1); }, 1, true},
        {"a live form with a name typed", true, [](Pattern& t) { t.at(0, 2); t.type("NEW"); }, 1, false},
        {"an untouched picker over an untouched form", false, [](Pattern& t) { t.at(0, 3); }, 2, false},
        {"a choice moved in the picker", false, [](Pattern& t) { t.at(0, 3); t.click(55, 11); }, 2, true},
        {"an untouched picker over an edited form", false,
         [](Pattern& t) { t.at(0, 2); t.type("NEW"); t.at(0, 3); }, 2, true},
    };
    set_interrupt_hook(probe_open_forms);
    spec.on_result = open_picker;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsaved_seen.clear();
        spec.live = c.live;
        // The previous case's edits are still in w. Without this reload the next form would open
        // already differing from config.
        copy_text(w.name, config.digital[0].name, 15);
        w.flag = pair_working(config.digital[0].in_use);
        c.before(*this);
        // Queued after the edits and before the Esc keys, so the probe is asked while the forms
        // are still open.
        key(KEY_CTRL_C);
        for (int k = 0; k < c.escapes; ++k) key(KEY_ESC);
        run_item_editor(spec);
        EXPECT_EQ(unsaved_seen, std::vector<bool>{c.unsaved});
        EXPECT_FALSE(open_forms_hold_unsaved_edits()) << "a closed form holds nothing";
    }
    EXPECT_STREQ(config.digital[0].name, "OLD");
}

// Starts with equal pairs of five kinds, then changes one working value in each, so that a
// comparison missing for one kind cannot hide behind another.
TEST(StoreTable, ComparesEachKindByValue) {
    reset_config_image();
    float stored_f = 1.5f, work_f = 1.5f;
    std::uint32_t stored_u = 65535;
    std::int32_t work_u = 65535;
    // 75 minutes loads as 1:15. The comparison has to put the pair together again: 1:16 gives 76
    // and so differs.
    std::int32_t stored_t = 75;
    HoursMinutes hm{};
    load_hours_minutes(hm, stored_t);
    EXPECT_EQ(hm.hours, 1);
    EXPECT_EQ(hm.minutes, 15);
    char stored_s[6] = "ABC", work_s[6] = "ABC";
    std::int16_t lists_s[3] = {1, 2, 3}, lists_w[3] = {1, 2, 3};
    StoreEntry t[] = {
        {"1", STORE_F32, &stored_f, &work_f, 0},
        {"2", STORE_U32, &stored_u, &work_u, 0},
        {"3", STORE_HHMM, &stored_t, &hm, 0},
        {"4", STORE_TEXT, stored_s, work_s, 5},
        {"5", STORE_LIST3, lists_s, lists_w, 0},
    };
    EXPECT_EQ(store_table_differs(t), 0);
    work_f = 1.25f;
    work_u = 65536;
    hm.minutes = 16;
    // Turns "ABC" into "ABCD". The array has six bytes and the rest are zero, so the text stays
    // terminated.
    work_s[3] = 'D';
    lists_w[2] = 4;
    for (const auto& e : t) EXPECT_EQ(store_entry_differs(e), 1) << e.code;

    const std::int16_t modes[] = {0, 2, 1};
    // A listed value comes back as itself: 2, not its index 1. The unlisted 5 gives 0, and
    // pair_working turns the nonzero -3 into 1.
    EXPECT_EQ(group_working(2, modes, 3, 0), 2);
    EXPECT_EQ(group_working(5, modes, 3, 0), 0);
    EXPECT_EQ(pair_working(-3), 1);
}

// --- the pattern widened for forms of every kind -----------------------------------------

TEST(FormGates, OptionBitsVersionAndContext) {
    struct Case {
        const char* name;
        FormGate gate;
        std::int16_t options;
        double version;
        int context;
        bool open;
    };
    // Contexts are a bit mask, here with the bits for 1 and 4; context 2 finds its bit clear, and
    // 40 must not match either.
    const FormGate setup_1_4{.contexts = context_bit(1) | context_bit(4)};
    // The version cases fix both kinds of limit: 1.995 passes "above 1.99" while 1.99 itself does
    // not, and "from 3.0" includes 3.0. A gate with several tests needs them all: OPT_TAP is set
    // in that case, but version 1.5 is not above 1.99, so it stays closed. 0x8000 is negative as
    // an int16_t and must still count as a set bit.
    const Case cases[] = {
        {"no test", GATE_ALWAYS, 0, 1.0, 0, true},
        {"any of: one bit set", GATE_PAGING, OPT_TAP, 1.0, 0, true},
        {"any of: none set", GATE_PAGING, OPT_CALENDAR, 1.0, 0, false},
        {"none of: set", GATE_NO_CALENDAR, OPT_CALENDAR | OPT_TAP, 1.0, 0, false},
        {"none of: clear", GATE_NO_CALENDAR, OPT_TAP, 1.0, 0, true},
        {"above 1.99: 1.99", GATE_ABOVE_1_99, 0, 1.99, 0, false},
        {"above 1.99: 2.0", GATE_ABOVE_1_99, 0, 2.0, 0, true},
        {"above 1.99: 1.995", GATE_ABOVE_1_99, 0, 1.995, 0, true},
        {"from 3.0: 2.99", GATE_FROM_3_0, 0, 2.99, 0, false},
        {"from 3.0: 3.0", GATE_FROM_3_0, 0, 3.0, 0, true},
        {"context listed", setup_1_4, 0, 1.0, 4, true},
        {"context not listed", setup_1_4, 0, 1.0, 2, false},
        {"context out of range", setup_1_4, 0, 1.0, 40, false},
        {"all tests must pass", {.any_of = option_bits(OPT_TAP), .above_version = 1.99}, OPT_TAP, 1.5, 0, false},
        {"the sign bit", {.any_of = 0x8000}, static_cast<std::int16_t>(0x8000), 1.0, 0, true},
    };
    reset_config_image();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // gate_open takes only the gate and the context as arguments; options and version come
        // from these globals, so both are set for each case.
        config.system.system_options = c.options;
        system_version = c.version;
        EXPECT_EQ(gate_open(c.gate, c.context), c.open);
    }
    // A gate on contexts alone does not count as optional, while one on the version does.
    EXPECT_FALSE(gate_is_optional(setup_1_4));
    EXPECT_TRUE(gate_is_optional(GATE_FROM_3_0));
    reset_config_image();
}

// A settings form without NEXT / PREVIOUS: a choice pair first (fields 0 and 1), an
// optional count, a button of its own (7), a picker button handled by the hook (8),
// SAVE and CANCEL.
class SettingsForm : public EditorFixture {
public:
    // Working copies that match the 0 and 5 put into config by SetUp, so an untouched form has
    // nothing to store.
    std::int16_t pulse = 0, count = 5;
    FormBuilder b;
    StoreEntry store[2];
    EditorSpec spec{};
    // Item handles returned by the builder, not field numbers. Gates can drop a field and shift
    // the numbers behind it, so run.field_of translates a handle into the number it has in this
    // run.
    int own = -1, picker = -1, shown = -1, label = -1;
    static int hook_calls;

    // Being static, it gets the fixture through context. It claims result 8 alone, so the own
    // button's 7 passes through and ends the run.
    static int hook(EditorRun& run, int result, void* context) {
        auto* f = static_cast<SettingsForm*>(context);
        if (result != 8) return HOOK_PASS;
        ++hook_calls;
        run.set_label(f->shown, "CHANGED");
        return HOOK_RERUN;
    }

    void SetUp() override {
        EditorFixture::SetUp();
        hook_calls = 0;
        config.phone.pulse_dial = 0;
        config.phone.pause_length = 5;
        b.choice(0, 2, "TONE", "t", "dial", 0, &pulse);
        b.choice(0, 12, "PULSE", "p", "dial", 1, &pulse);
        label = b.label(1, 0, "50%d off");
        // Present only while OPT_TAP is set. The choices are fields 0 and 1, so this one is field
        // 2 and pushes the own button from 2 to 3.
        b.field({.row = 1, .col = 20, .kind = FIELD_INT, .width = 2, .range = "(1,20)", .i16 = &count}, GATE_TAP);
        // hot_key is the index of the letter in the text: 1 in "<OWN>" is O, and 3 in " <EXIT> "
        // is X, counting the leading space.
        own = b.button(2, 0, {.text = "<OWN>", .prompt = "own", .hot_key = 1}, 7);
        picker = b.button(3, 0, {.text = "<PICK>", .prompt = "pick", .hot_key = 1}, 8);
        shown = b.label(3, 10, "FIRST");
        b.save_cancel(4, 0, 10, {.text = " <OK> ", .prompt = "Save", .hot_key = 2},
                      {.text = " <EXIT> ", .prompt = "Leave", .hot_key = 3, .unchecked = true});
        store[0] = {"170", STORE_I16, &config.phone.pulse_dial, &pulse, 0};
        store[1] = {"173", STORE_I16, &config.phone.pause_length, &count, 0};
        spec = {"SET", 10, 5, 40, 6, 22, 1, b.items, b.count, store};
        spec.on_result = hook;
        spec.result_context = this;
    }
    void at(int col, int row) { click(10 + col, 5 + row); }
};
int SettingsForm::hook_calls = 0;

// Enter on field n gives n + 1, so TONE and PULSE give 1 and 2, the same numbers NEXT and PREVIOUS
// return elsewhere. The pattern must not take them for a step, which would bring up the save
// question; the empty event list proves that it does not.
TEST_F(SettingsForm, EnterOnAChoicePairRunsTheFormAgainWithoutAQuestion) {
    at(12, 0);            // PULSE
    key(KEY_ENTER);       // result 2: no NEXT / PREVIOUS here, so the form runs again
    // Moves back to TONE without selecting it: config still receives 1 at the end.
    key(KEY_SHIFT_TAB);
    key(KEY_ENTER);       // result 1, the same
    at(0, 4);             // OK
    EXPECT_EQ(run_item_editor(spec), 1000);
    EXPECT_TRUE(fake.events.empty());
    EXPECT_EQ(config.phone.pulse_dial, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"170:01:01"}));
}

TEST_F(SettingsForm, OwnTextsHotKeysAndLabels) {
    config.system.system_options = OPT_TAP;
    // Statics, because the result hook is a lambda without captures. The screen pointer is set
    // again for this run's fixture.
    static std::string shown_at_exit;
    static MemoryScreen* shot;
    shot = &screen;
    spec.on_result = [](EditorRun& run, int result, void* context) -> int {
        // The dump is taken while the form is still on the screen, before the result reaches the
        // shared hook.
        if (result == 1001) shown_at_exit = shot->dump();
        return hook(run, result, context);
    };
    at(0, 3);             // the hook changes a label while the form is open
    key(alt_key('x'));    // EXIT's own hot key from a button
    key(KEY_ENTER);
    EXPECT_EQ(run_item_editor(spec), 1001);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_NE(shown_at_exit.find("50%d off"), std::string::npos);   // "%d" kept where not asked for
    // "<PICK>" fills columns 0 to 5 and the label starts at column 10, hence exactly four blanks
    // between them.
    EXPECT_NE(shown_at_exit.find("<PICK>    CHANGED"), std::string::npos);
    EXPECT_NE(shown_at_exit.find(" <OK> "), std::string::npos);
    EXPECT_NE(shown_at_exit.find(" <EXIT> "), std::string::npos);
}

TEST_F(SettingsForm, ButtonsOfTheFormLeaveAndUncheckedOnesSkipTheFieldCheck) {
    config.system.system_options = OPT_TAP;
    at(20, 1);
    type("99");           // out of range: Tab is refused ...
    key(KEY_TAB);
    at(10, 4);            // ... but the unchecked EXIT is reached; its Enter leaves
    key(KEY_ENTER);
    EXPECT_EQ(run_item_editor(spec), 1001);
    // The refused 99 never reached the working value.
    EXPECT_EQ(count, 5);

    at(0, 2);             // a button the form does not handle leaves with its result
    EXPECT_EQ(run_item_editor(spec), 7);
    EXPECT_FALSE(journal_file_exists());
}

TEST_F(SettingsForm, FieldNumbersFollowTheGatesAndHelpParagraphsDoNot) {
    struct Case {
        std::int16_t options;
        int own_field;
    };
    // The two options differ in whether the count field stands in front of the own button.
    const Case cases[] = {{OPT_TAP, 3}, {0, 2}};
    // Topic 4 belongs to the own button with the count field counted in: choices 1 and 2, count 3,
    // own 4. It must also appear when count is gated out; a paragraph taken from the field number
    // would then show COUNT HELP.
    std::ofstream(dir / "kova.hlp") << ".topic 22 4 Own\nOWN BUTTON HELP\n.topic 22 3 Count\nCOUNT HELP\n";
    ASSERT_EQ(help_open((dir / "kova.hlp").c_str()), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        config.system.system_options = c.options;
        bool seen = false;
        fake.on_dialog = nullptr;
        static MemoryScreen* shot;
        static bool* found;
        shot = &screen;
        found = &seen;
        // Looks at the screen while the form waits for keys, because Esc has closed the help
        // window again before the run returns.
        set_idle_hook([] {
            if (shot->contains("OWN BUTTON HELP")) *found = true;
            return 0;
        });
        spec.on_result = [](EditorRun& run, int result, void* context) -> int {
            auto* f = static_cast<SettingsForm*>(context);
            if (result == 7) {
                // Compared inside the hook, where the window still exists and its current field is
                // the button just pressed.
                EXPECT_EQ(run.field_of(f->own), run.window().current_field());
            }
            return HOOK_PASS;
        };
        key('o');         // the hot key of OWN from the choice
        key(KEY_F1);
        key(KEY_ESC);     // closes the help
        key(KEY_ENTER);
        EXPECT_EQ(run_item_editor(spec), 7);
        EXPECT_TRUE(seen);
        // The hook writes through found into seen, which ends with this pass of the loop, so it
        // has to be removed here.
        set_idle_hook(nullptr);
    }
    help_close();
}

TEST_F(SettingsForm, ListAreasAreDataOfTheForm) {
    std::int16_t levels[12] = {};
    FormBuilder list;
    // Four visible rows over twelve virtual ones, so the last row can be seen only after
    // scrolling. Items refer to this first region as 1.
    const FormRegion regions[] = {{.row = 1, .col = 2, .width = 30, .height = 4, .virtual_rows = 12, .scroll_bar = true,
                                   .help_chapter = 11}};
    for (int n = 0; n < 12; ++n) {
        list.label(n, 0, n == 11 ? "12" : "..", GATE_ALWAYS);
        // The label call is given no region, so the item just added is moved into the list area by
        // hand to scroll with its field.
        list.items[list.count - 1].field.region = 1;
        list.field({.row = static_cast<std::int16_t>(n), .col = 4, .kind = FIELD_CHOICE_LIST, .width = 8,
                    .choices = "NONE,FULL", .i16 = &levels[n], .region = 1, .enter_moves = true});
    }
    list.save_cancel(6, 0, 10);
    // The store table is empty: choices go straight into levels, and nothing is journalled.
    EditorSpec users{"USERS", 10, 5, 40, 8, 0, 1, list.items, list.count, {}};
    users.regions = regions;
    users.region_count = 1;
    static std::string at_save;
    static MemoryScreen* shot;
    static int chapter;
    shot = &screen;
    users.on_result = [](EditorRun& run, int result, void*) -> int {
        if (result == 1001) {
            at_save = shot->dump();
            // Read while CANCEL has the focus. It lies outside the region, so the form's own
            // chapter 0 is expected and not the region's 11.
            chapter = run.window().current_help_chapter();
        }
        return HOOK_PASS;
    };
    // Eleven steps lead from row 0 to row 11, where Space changes NONE to FULL, index 1.
    for (int n = 0; n < 11; ++n) key(KEY_ENTER);   // Enter moves down the list, scrolling it
    key(KEY_SPACE);
    key(KEY_ENTER);                                 // the last list field: on to SAVE
    key(KEY_TAB);
    key(KEY_ENTER);
    EXPECT_EQ(run_item_editor(users), 1001);
    EXPECT_EQ(levels[11], 1);
    EXPECT_NE(at_save.find("12  FULL"), std::string::npos);
    EXPECT_EQ(chapter, 0);
}

TEST(StoreTableKinds, IndicesSecondCodesAndJournalModes) {
    // A fixture used as a local object: TestBody is pure virtual in testing::Test and needs a
    // body, and SetUp and TearDown are called by hand.
    struct Fixture : EditorFixture {
        void TestBody() override {}
    } fx;
    fx.SetUp();
    std::int16_t formats[3] = {0, 0, 0}, work[3] = {8, 0, 3};
    std::int16_t a = 1, wa = 1, b = 2, wb = 5, c = 0, wc = 4;
    const StoreEntry members[] = {{nullptr, STORE_I16, &a, &wa, 0}, {nullptr, STORE_I16, &b, &wb, 0}};
    std::int16_t flags_stored = 0, flags[8] = {0, 0, 0, 0, 0, 0, 1, 1};
    static int custom_stores = 0;
    // The first function compares, the second stores. Stored 6 equals twice the working 3, so the
    // store function must stay uncalled until the working value changes.
    static const StoreSteps double_it = {
        [](const StoreEntry& e) {
            return *static_cast<const std::int16_t*>(e.stored) != 2 * *static_cast<const std::int16_t*>(e.working)
                       ? 1
                       : 0;
        },
        [](const StoreEntry& e) {
            ++custom_stores;
            *static_cast<std::int16_t*>(e.stored) = static_cast<std::int16_t>(2 * *static_cast<const std::int16_t*>(e.working));
        }};
    std::int16_t custom = 6, custom_work = 3;   // equal under the custom rule
    // An entry's own numbers replace those passed to store_table: 310 is journalled as 04:09,
    // while 152 and 304, which have zeros there, take the 7 and 1 of the call. The second code 178
    // adds a line of its own after 177.
    const StoreEntry table[] = {
        {"177", STORE_I16, &formats[0], &work[0], 0, 1, 0, "178"},
        {"177", STORE_I16, &formats[1], &work[1], 0, 2, 0, "178"},   // unchanged: nothing
        {"177", STORE_I16, &formats[2], &work[2], 0, 3, 0, "178"},
        {"152", STORE_GROUP, nullptr, nullptr, 2, 0, 0, nullptr, JOURNAL_CHANGED, nullptr, members},
        {"310", STORE_NONE, nullptr, nullptr, 0, 4, 9, nullptr, JOURNAL_ALWAYS},
        {"999", STORE_I16, &c, &wc, 0, 0, 0, nullptr, JOURNAL_NEVER},
        {"304", STORE_FLAGS, &flags_stored, flags, 8},
        {"107", STORE_CUSTOM, &custom, &custom_work, 0, 0, 0, nullptr, JOURNAL_CHANGED, &double_it},
    };
    EXPECT_EQ(store_table_differs(table), 1);
    EXPECT_EQ(store_table(table, 7, 1), 5);
    EXPECT_EQ(fx.journal(), (std::vector<std::string>{"177:01:01", "178:01:01", "177:03:01", "178:03:01", "152:07:01",
                                                      "310:04:09", "304:07:01"}));
    EXPECT_EQ(formats[0], 8);
    EXPECT_EQ(formats[2], 3);
    EXPECT_EQ(b, 5);
    // Stored although the journal has no 999 line: JOURNAL_NEVER silences the journal, not the
    // store.
    EXPECT_EQ(c, 4);
    // Flag n becomes bit n, so flags 6 and 7 give 0x40 + 0x80.
    EXPECT_EQ(flags_stored, 0xC0);
    EXPECT_EQ(custom_stores, 0);
    custom_work = 4;
    EXPECT_EQ(store_entry_differs(table[7]), 1);
    store_table({&table[7], 1}, 1, 1);
    EXPECT_EQ(custom, 8);
    // Nothing differs now; the always-journalled entry still is journalled.
    EXPECT_EQ(store_table_differs(table), 0);
    std::int16_t loaded[8];
    // 0x1C1 has bits 0, 6, 7 and 8 set; the last has no place in the eight loaded flags.
    load_flags(loaded, 8, 0x1C1);   // bits above the eighth are not flags
    EXPECT_EQ(loaded[0], 1);
    EXPECT_EQ(loaded[5], 0);
    EXPECT_EQ(loaded[7], 1);
    fx.TearDown();
}

TEST(StoreTableKinds, EveryTenthSurvivesAndUnshownFloatsAreKept) {
    // Covers 0.0 to 25.5. Most tenths have no exact float, so loading must round to t, and
    // comparing must not take the rounding for an edit.
    for (int t = 0; t <= 255; ++t) {
        const float stored = static_cast<float>(t / 10.0);
        float image = stored;
        std::int32_t work = load_tenths(stored);
        ASSERT_EQ(work, t);
        const StoreEntry e{"192", STORE_TENTHS, &image, &work, 0};
        ASSERT_EQ(store_entry_differs(e), 0) << t;
        work = t == 255 ? 0 : t + 1;
        ASSERT_EQ(store_entry_differs(e), 1) << t;
    }
    // The tenths of these do not fit an int32 or are not a number. They load as TENTHS_UNSHOWN,
    // which equals the stored value until something is typed; 25 then stores 2.5.
    const float odd[] = {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float v : odd) {
        float image = v;
        std::int32_t work = load_tenths(v);
        EXPECT_EQ(work, TENTHS_UNSHOWN);
        const StoreEntry e{"192", STORE_TENTHS, &image, &work, 0};
        EXPECT_EQ(store_entry_differs(e), 0);
        work = 25;
        ASSERT_EQ(store_entry_differs(e), 1);
        reset_config_image();
        store_table({&e, 1}, 1, 1);
        EXPECT_FLOAT_EQ(image, 2.5f);
    }
    EXPECT_EQ(load_tenths(300.0f), 3000);   // in range of an int32: shown (as too wide), kept
}

class Pickers : public EditorFixture {
public:
    // Each choice is row, column and text, so at(6, 3) lands on " 4800 ", index 2.
    static constexpr PickerChoice speeds[] = {{1, 6, " 1200 "}, {2, 6, " 2400 "}, {3, 6, " 4800 "}};
    ChoicePicker p{.window = {.title = "SPEED", .col = 50, .row = 8, .width = 21, .height = 9, .help_chapter = 9,
                              .once = true},
                   .choices = speeds, .choice_count = 3, .group = "baud", .prompt = "<SPACE BAR> to select",
                   .buttons_row = 7, .ok_col = 2, .cancel_col = 9,
                   .ok = {.text = " <OK> ", .prompt = "Save changes", .hot_key = 2},
                   .cancel = {.text = " <CANCEL> ", .prompt = "Exit without changes", .hot_key = 2}};
    void at(int col, int row) { click(50 + col, 8 + row); }
};

TEST_F(Pickers, OkReturnsTheSelectedIndexEverythingElse1001) {
    struct Case {
        const char* name;
        bool once;
        int current;
        std::vector<int> keys;   // after the click on " 4800 "
        int answer;
    };
    // Enter on a choice is neither OK nor CANCEL. A picker run once ends there with 1001 and drops
    // the selection; otherwise the form runs again, and Tab then Enter reaches OK with index 2.
    const Case cases[] = {
        {"OK", true, 0, {KEY_TAB, KEY_ENTER}, 2},
        {"CANCEL", true, 0, {KEY_TAB, KEY_TAB, KEY_ENTER}, 1001},
        {"Esc", true, 0, {KEY_ESC}, 1001},
        {"Enter on a choice, run once", true, 0, {KEY_ENTER}, 1001},
        {"Enter on a choice, run again", false, 0, {KEY_ENTER, KEY_TAB, KEY_ENTER}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.window.once = c.once;
        at(6, 3);
        for (int k : c.keys) key(k);
        EXPECT_EQ(run_choice_picker(p, c.current), c.answer);
    }
    // Three Tabs lead from the first choice over the other two to OK.
    key(KEY_TAB);         // nothing selected (index outside the choices): OK changes nothing
    key(KEY_TAB);
    key(KEY_TAB);
    key(KEY_ENTER);
    EXPECT_EQ(run_choice_picker(p, 7), 1001);
    EXPECT_FALSE(journal_file_exists());
}

} // namespace
} // namespace kova::test
