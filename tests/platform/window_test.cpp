// Windows: drawing, cursor movement, hot keys, buttons, mouse, menus, hooks, scrolling.
#include <cstring>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/kit/field_value.h"
#include "platform/testing/memory_screen.h"

namespace kova::test {
namespace {

// A small dialog: a grid of fields like an editor form.
//   row 0: A (col 2)        B (col 20)
//   row 2: C (col 10)
//   row 4: [SAVE] (col 2)   [CANCEL] (col 20)
struct Dialog {
    // Each buffer holds the five columns of its field and a terminator. The specs below carry the
    // addresses of these members, so a Dialog has to stay where it was built. The buffers come
    // before the window because members are destroyed in reverse order: the window goes first,
    // while its buffers still exist.
    char a[6] = "", b[6] = "", c[6] = "";
    std::int16_t shown = 3;
    // The origin is the first cell inside the border. A field at row r, col c is drawn at screen
    // column 10 + c, row 5 + r, and the border runs around that from (9, 4) to (50, 11).
    Window w{10, 5, 40, 6, "DIALOG", 12};
    Dialog() {
        // A field's place in this array is its number in the tests: A 0, B 1, the display-only
        // number 2, C 3, SAVE 4, CANCEL 5. The hot_key value is a zero-based index into the text,
        // so 2 in " <SAVE> " is the S. CANCEL has no value, which is what the field + 1 result is
        // tested with.
        const FieldSpec fields[] = {
            {.row = 0, .col = 2, .kind = FIELD_TEXT, .width = 5, .prompt = "first", .str = a, .str_size = sizeof a},
            {.row = 0, .col = 20, .kind = FIELD_TEXT, .width = 5, .prompt = "second", .str = b, .str_size = sizeof b},
            {.row = 1, .col = 2, .kind = FIELD_DISPLAY, .width = 2, .i16 = &shown},
            {.row = 2, .col = 10, .kind = FIELD_TEXT, .width = 5, .str = c, .str_size = sizeof c},
            {.row = 4, .col = 2, .kind = FIELD_BUTTON, .text = " <SAVE> ", .prompt = "Save", .value = 1000, .hot_key = 2},
            {.row = 4, .col = 20, .kind = FIELD_BUTTON, .text = " <CANCEL> ", .hot_key = 2},
        };
        // The count is written by hand and must follow the array when a field is added or removed.
        w.add_fields(fields, 6);
    }
};

// One key pressed from a known field, and the field the cursor should be on afterwards, both as
// field numbers of Dialog.
struct MoveCase {
    const char* name;
    int start;
    int key;
    int expect;
};

// Up and Down choose by row first, then by column distance. From B (row 0), Down passes the
// display-only field in row 1 and lands on C in row 2. From C at col 10, SAVE at col 2 is 8
// columns away and CANCEL at col 20 is 10 away, so Down goes to 4.
const MoveCase MOVES[] = {
    {"tab", 0, KEY_TAB, 1},
    {"tab skips display-only", 1, KEY_TAB, 3},
    {"tab at last does not wrap", 5, KEY_TAB, 5},
    {"shift-tab", 3, KEY_SHIFT_TAB, 1},
    {"shift-tab at first does not wrap", 0, KEY_SHIFT_TAB, 0},
    {"down to nearest below", 1, KEY_DOWN, 3},
    {"down picks nearest column", 3, KEY_DOWN, 4},
    {"up from cancel", 5, KEY_UP, 3},
    {"up from top row stays", 0, KEY_UP, 0},
    {"right is left to the key hook", 0, KEY_RIGHT, 0},
};

// The parameter interface is mixed into KitTest so that each table row runs as a test of its own
// with a fresh fixture and screen.
class Moves : public KitTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, CursorMovesWithoutWrap) {
    const MoveCase& c = GetParam();
    Dialog d;
    d.w.set_current_field(c.start);
    // One key is enough: the run takes it, finds the script empty at its next wait and returns -1,
    // leaving the cursor where the key put it.
    scr.push_key(c.key);
    EXPECT_EQ(d.w.run(), -1);   // script ran dry
    EXPECT_EQ(d.w.current_field(), c.expect) << c.name;
}

// The generated test names may hold just letters, digits and underscores, and no two may be equal.
// Two rows of MOVES must therefore still differ once their spaces and hyphens have become
// underscores.
INSTANTIATE_TEST_SUITE_P(All, Moves, ::testing::ValuesIn(MOVES), [](const auto& info) {
    std::string n = info.param.name;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // have.
    for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Traces the result rules on Dialog. From A, two Downs reach C and then SAVE, whose value 1000
// becomes the result. One Tab more reaches CANCEL, field 5 without a value, so Enter there gives 5
// + 1 = 6. Esc gives -1, the same number as a script that runs dry.
TEST_F(KitTest, ResultsOfButtonsEnterAndEsc) {
    struct {
        const char* name;
        int keys[4];
        int result;
    } cases[] = {
        {"button with value", {KEY_DOWN, KEY_DOWN, KEY_ENTER, 0}, 1000},
        {"button without value gives field + 1", {KEY_DOWN, KEY_DOWN, KEY_TAB, KEY_ENTER}, 6},
        {"esc", {KEY_ESC, 0, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        Dialog d;
        // Zeros pad the shorter rows of the key array and are not pushed.
        for (int k : c.keys)
            if (k) scr.push_key(k);
        EXPECT_EQ(d.w.run(), c.result) << c.name;
        // The screen is shared by the cases, so a key left unread here would be played into the
        // next dialog.
        scr.script.clear();
    }
}

// Enter in a text field stores it and moves on. In the last data field there is nowhere further to
// go, so the run ends with that field's number + 1, here 1 + 1 = 2.
TEST_F(KitTest, EnterMovesOnAndEndsOnTheLastDataField) {
    char x[5] = "", y[5] = "";
    Window w(10, 5, 30, 4);
    w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_TEXT, .width = 4, .str = x, .str_size = sizeof x});
    w.add_field(FieldSpec{.row = 1, .col = 0, .kind = FIELD_TEXT, .width = 4, .str = y, .str_size = sizeof y});
    type("ab", KEY_ENTER);
    type("cd", KEY_ENTER);
    EXPECT_EQ(w.run(), 2);
    EXPECT_STREQ(x, "ab");
    EXPECT_STREQ(y, "cd");
}

TEST_F(KitTest, HotKeyMovesButDoesNotPress) {
    Dialog d;
    d.w.set_current_field(4);   // on SAVE, where letters are not typed into anything
    // The letter moves the cursor from SAVE to CANCEL and the run goes on, so the result is the -1
    // of the empty script and not CANCEL's 6.
    type("c");
    EXPECT_EQ(d.w.run(), -1);
    EXPECT_EQ(d.w.current_field(), 5);
    // The search starts after CANCEL, the last field, so it has to wrap round to find SAVE. The
    // 1000 comes from the Enter that follows, not from the letter.
    type("S");                  // either case, searching forward with wrap
    scr.push_key(KEY_ENTER);
    EXPECT_EQ(d.w.run(), 1000);
}

// Both letters are hot keys of Dialog's buttons, yet in a text field they are typed. Tab leaves
// the field, which stores the edit in the bound buffer.
TEST_F(KitTest, HotKeyLettersAreTextInsideATextField) {
    Dialog d;
    type("cs", KEY_TAB);
    d.w.run();
    EXPECT_STREQ(d.a, "cs");
}

TEST_F(KitTest, HotKeyChoosesInMenus) {
    const MenuItem items[] = {
        {0, 1, 18, " <Open File>      ", 2, "Load settings from disk", 1},
        {1, 1, 18, " <Save File>      ", 2, "Save current settings to disk", 2},
        {5, 1, 18, " <Exit Program>   ", 3, "Close KOVA program", 6},
    };
    Window w(3, 4, 34, 7, nullptr, 1);
    // With this set, a hot key ends the run at once with the item's value, as if Enter had
    // followed. The x of "Exit" is at index 3 of its text, so typing it gives 6 with no further
    // key.
    w.hot_key_chooses = true;
    add_menu_items(w, items, 3);
    type("x");
    EXPECT_EQ(w.run(), 6);
    // The window keeps its cursor between runs. It still stands on the exit item, so one Up
    // reaches the save item with the value 2.
    scr.push_key(KEY_UP);
    scr.push_key(KEY_ENTER);
    EXPECT_EQ(w.run(), 2);
    EXPECT_EQ(prompt_line(w).substr(0, 29), "Save current settings to disk");
}

TEST_F(KitTest, MenuBarItemsAndTheirPrompts) {
    const MenuItem bar[] = {
        {0, 1, 6, " File ", 1, nullptr, 1},
        {0, 7, 6, " Edit ", 1, nullptr, 2},
        {0, 13, 7, " Ports ", 1, nullptr, 3},
    };
    Window w(1, 2, 78, 22, "Main", 71);
    add_menu_items(w, bar, 3);
    // The window starts at column 1, so the item at col 13 with width 6 or more begins at screen
    // column 14, and the click at 15 falls on its second cell. One click both moves to the item
    // and chooses it.
    scr.push_click(15, 2);   // on " Ports "
    EXPECT_EQ(w.run(), 3);
    EXPECT_EQ(scr.text_at(2, 2, 18), " File  Edit  Ports");
}

// Four attributes are told apart: a button and its hot letter, each with and without the cursor.
// The hot letter stands two cells into the text, in line with the index 2 in its spec.
TEST_F(KitTest, AttributesOfFieldsCursorAndHotKeys) {
    Dialog d;
    d.w.set_current_field(4);
    d.w.run();
    int save_col = 10 + 2, row = 5 + 4;
    EXPECT_EQ(scr.attr_at(save_col, row), ATTR_CURSOR);          // SAVE under the cursor
    EXPECT_EQ(scr.attr_at(save_col + 2, row), ATTR_HOT_CURSOR);  // its hot letter
    EXPECT_EQ(scr.attr_at(10 + 20, row), ATTR_FIELD);            // CANCEL
    EXPECT_EQ(scr.attr_at(10 + 22, row), ATTR_HOT);
    EXPECT_EQ(scr.attr_at(10, 5), ATTR_PLAIN);                   // background
    EXPECT_EQ(scr.text_at(save_col, row, 8), " <SAVE> ");
    // Border and title.
    EXPECT_EQ(scr.at(9, 4).ch, CH_BOX_TL);
    EXPECT_EQ(scr.at(50, 11).ch, CH_BOX_BR);
    // The title is centred over the 40 inner columns: (40 - 6) / 2 = 17 cells from the left edge
    // for the six letters of DIALOG.
    EXPECT_EQ(scr.text_at(10 + 17, 4, 6), "DIALOG");
    EXPECT_EQ(prompt_line(d.w).substr(0, 4), "Save");
}

// A window has to give back every cell it covered, the border and the scroll bar column included.
// The whole screen is compared, so a leftover cell anywhere fails the test.
TEST_F(KitTest, CloseRestoresWhatWasUnder) {
    // Text on every row in an attribute of its own makes both a lost character and a lost colour
    // visible.
    for (int r = 0; r < SCREEN_ROWS; ++r) scr.put_text(0, r, "underneath the window, all the way across the screen....", 0x07);
    std::string before = scr.dump();
    struct {
        bool border, scroll_bar;
    } shapes[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    // The inner block ends the window's life before the comparison: nothing closes it explicitly,
    // so the destructor does the restoring. With a width of 20 from column 5, the scroll bar
    // stands in column 25, and that cell is checked by itself for its attribute.
    for (const auto& shape : shapes) {
        {
            Window w(5, 3, 20, 6, "T");
            w.set_border(shape.border);
            w.set_scroll(30, shape.scroll_bar);
            w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_BUTTON, .text = "OK"});
            w.open();
            EXPECT_NE(scr.dump(), before);
            if (shape.scroll_bar) {
                EXPECT_EQ(scr.at(25, 3).ch, CH_ARROW_UP);
            }
        }
        EXPECT_EQ(scr.dump(), before) << shape.border << shape.scroll_bar;
        EXPECT_EQ(scr.attr_at(25, 3), 0x07);
    }
}

TEST_F(KitTest, AWindowThatIsNotOpenDrawsNothing) {
    for (int r = 0; r < SCREEN_ROWS; ++r) scr.put_text(0, r, "underneath", 0x07);
    // The cursor is parked and hidden so that a call that moves or shows it is noticed as well as
    // one that draws.
    scr.set_cursor(1, 1, false);
    std::string before = scr.dump();
    std::int16_t n = 500;   // out of its range: leaving it fails
    Window w(5, 3, 20, 6, "T");
    w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_INT, .width = 3, .prompt = "P", .range = "(0,99)",
                          .i16 = &n});
    w.set_current_field(0);
    w.show_prompt("Hello");
    w.redraw_field(0);
    w.redraw();
    w.set_title("U");
    // The check still refuses the value 500, but without a message on the screen. A refusal must
    // not be taken as a sign that the user has seen anything.
    EXPECT_EQ(w.leave_check(), 0);
    EXPECT_EQ(scr.dump(), before);
    EXPECT_EQ(scr.cursor_col, 1);
    EXPECT_FALSE(scr.cursor_visible);
}

TEST_F(KitTest, MouseClicks) {
    Dialog d;
    // Screen column 31 is window column 21, inside B, which covers columns 20 to 24. The click
    // moves the cursor there, so the letters that follow go into B.
    scr.push_click(10 + 21, 5);        // into field B
    type("zz", KEY_TAB);
    scr.push_click(10 + 20 + 3, 5 + 4);   // CANCEL
    EXPECT_EQ(d.w.run(), 6);
    EXPECT_STREQ(d.b, "zz");
    // Clicks outside every field, on a display-only field or outside the window do nothing.
    scr.push_click(10 + 2, 5 + 1);
    // The window covers columns 10 to 49 and rows 5 to 10, so this point is outside it. The click
    // before it hits the display-only field in row 1. Neither moves the cursor off CANCEL, where
    // the last run ended.
    scr.push_click(70, 20);
    EXPECT_EQ(d.w.run(), -1);
    EXPECT_EQ(d.w.current_field(), 5);
}

// A click is a way of leaving the field and so goes through the same check as Tab. The value 500
// is outside 0 to 99, so the click on SAVE neither moves the cursor nor stores the edit: n keeps
// its 5 and the run ends on the empty script.
TEST_F(KitTest, ClickAwayFromAnInvalidFieldIsRefused) {
    std::int16_t n = 5;
    Window w(10, 5, 40, 5);
    w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_INT, .width = 3, .range = "(0,99)", .i16 = &n});
    w.add_field(FieldSpec{.row = 2, .col = 0, .kind = FIELD_BUTTON, .text = " <SAVE> ", .value = 1000});
    type("500");
    scr.push_click(12, 7);
    EXPECT_EQ(w.run(), -1);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(w.current_field(), 0);
}

// Installed as the rule for empty dates: returning false makes an untouched 00/00/00 fail its
// check.
bool no_empty_date() { return false; }

// A way out past a value that fails its check: moving onto the field drops the failing
// edit (a passing one is stored as usual); its hot key works from date and time fields.
TEST_F(KitTest, WayOutPastAFailingField) {
    struct Case {
        const char* name;
        int start;                 // field the cursor starts in
        const char* typed;
        int then;                  // a key after the text (0: none)
        bool click_cancel;
        int result;
        std::int16_t n;            // the number field's value afterwards
        std::int16_t day;          // the date field's day afterwards
        int field;                 // cursor afterwards
    } cases[] = {
        {"click past an out-of-range number", 0, "500", 0, true, 1001, 5, 0, 3},
        {"a number that passes is kept", 0, "42", 0, true, 1001, 42, 0, 3},
        {"hot key from the empty date", 1, "c", KEY_ENTER, false, 1001, 5, 0, 3},
        {"hot key drops a bad date typed", 1, "1340c", 0, false, -1, 5, 0, 3},
        {"an ordinary button's hot key is refused past the empty date", 1, "s", 0, false, -1, 5, 0, 1},
        {"Tab from the empty date is refused", 1, "", KEY_TAB, false, -1, 5, 0, 1},
    };
    set_empty_date_allowed(no_empty_date);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int16_t n = 5, day = 0, month = 0, year = 0;
        // Field numbers here are 0 for the number, 1 for the date, 2 for SAVE and 3 for CANCEL.
        // CANCEL alone is marked unchecked, and the cases set it against SAVE, which can't be
        // reached from the failing date.
        Window w(10, 5, 40, 5);
        w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_INT, .width = 3, .range = "(0,99)", .i16 = &n});
        w.add_field(FieldSpec{.row = 1, .col = 0, .kind = FIELD_DATE, .day = &day, .month = &month, .year = &year});
        w.add_field(FieldSpec{.row = 2, .col = 0, .kind = FIELD_BUTTON, .text = " <SAVE> ", .value = 1000,
                              .hot_key = 2});
        w.add_field(FieldSpec{.row = 2, .col = 10, .kind = FIELD_BUTTON, .text = " <CANCEL> ", .value = 1001,
                              .hot_key = 2, .unchecked = true});
        w.set_current_field(c.start);
        type(c.typed, c.then);
        // Column 21, row 7 is window column 11, row 2, inside CANCEL. The click also presses it,
        // so these cases give 1001 without an Enter.
        if (c.click_cancel) scr.push_click(21, 7);
        EXPECT_EQ(w.run(), c.result);
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(w.current_field(), c.field);
        // The date is still drawn as empty in every case, also where 1340 was typed: month 13
        // fails, and moving to CANCEL takes the digits off the screen as well as out of the edit.
        EXPECT_EQ(scr.text_at(10, 6, 8), "00/00/00");
    }
}

// A key hook as the shell's handler would write it: F2 ends the run, Tab at the last
// field ends it with the Tab code.
int test_hook(Window& w, int key) {
    if (key == KEY_F2) {
        w.end_run(77);
        return 1;
    }
    if (key == KEY_TAB && w.at_last_field()) {
        // The check comes before the end of the run, since ending it directly would get past an
        // invalid value. When the check fails the key still counts as used, and the cursor stays
        // in the field.
        if (w.leave_check()) w.end_run(KEY_TAB);
        return 1;
    }
    return 0;
}

TEST_F(KitTest, KeyHookRunsFirst) {
    Dialog d;
    d.w.key_hook = test_hook;
    scr.push_key(KEY_F2);
    EXPECT_EQ(d.w.run(), 77);
    d.w.set_current_field(5);
    scr.push_key(KEY_TAB);
    // Written as a number to pin the code itself: the hook passes KEY_TAB to end_run, so the two
    // must be equal.
    EXPECT_EQ(d.w.run(), 3849);
    scr.push_key(KEY_SHIFT_TAB);   // not consumed: the kit moves
    d.w.run();
    EXPECT_EQ(d.w.current_field(), 4);
}

// The hook is a plain function without a context argument, so the test talks to it through these
// globals and has to set them before each use.
int idle_calls = 0;
int idle_wants = 0;
int counting_idle() {
    ++idle_calls;
    return idle_wants;
}

TEST_F(KitTest, IdleHookRunsWhileWaitingAndBoundsTheWait) {
    set_idle_hook(counting_idle);
    Dialog d;
    idle_calls = 0;
    idle_wants = 40;
    scr.push_timeout();
    scr.push_timeout();
    scr.push_key(KEY_ESC);
    EXPECT_EQ(d.w.run(), -1);
    // The hook runs once for each wait: two that time out and one that brings Esc.
    EXPECT_EQ(idle_calls, 3);
    EXPECT_EQ(scr.last_timeout_ms, 40);
    idle_wants = 0;   // nothing urgent: wait up to the next clock second
    scr.push_key(KEY_ESC);
    d.w.run();
    EXPECT_EQ(scr.last_timeout_ms, 1000);
    idle_wants = 5000;   // never past the next second
    scr.push_key(KEY_ESC);
    d.w.run();
    EXPECT_EQ(scr.last_timeout_ms, 1000);
}

TEST_F(KitTest, PollKeyDoesNotWaitAndReportsClosedInput) {
    // With nothing in the script a poll reports no key as 0, and the empty input is remembered as
    // closed. A later key is still delivered, as the next lines show.
    EXPECT_EQ(kit_poll_key(), 0);
    EXPECT_TRUE(kit_input_closed());
    scr.push_click(1, 1);
    scr.push_key(KEY_ESC);
    // The click was queued first, but a poll passes over it and returns the key behind it. The
    // click is gone after that.
    EXPECT_EQ(kit_poll_key(), KEY_ESC);
    EXPECT_EQ(scr.last_timeout_ms, 0);
    scr.push_click(4, 7);
    int col = 0, row = 0;
    EXPECT_EQ(kit_get_key(&col, &row), KEY_MOUSE_CLICK);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(row, 7);
    // On an empty script the waiting call gives -1 where the poll gives 0.
    EXPECT_EQ(kit_get_key(), -1);
    for (int pitch : {10000, 20000, 30000}) kit_sound(pitch, 2);
    EXPECT_EQ(scr.beeps, 3);
}

TEST_F(KitTest, ScrollingListFollowsTheCursor) {
    char names[30][8];
    Window w(30, 5, 20, 10, "LIST", 33);
    w.set_scroll(30, true);
    // A FIELD_ITEM shows the string it is bound to, so the names must live as long as the window.
    // "item29" takes 7 of the 8 bytes.
    for (int i = 0; i < 30; ++i) {
        std::snprintf(names[i], sizeof names[i], "item%02d", i);
        w.add_field(FieldSpec{.row = static_cast<std::int16_t>(i), .col = 2, .kind = FIELD_ITEM, .width = 8,
                              .str = names[i]});
    }
    w.open();
    EXPECT_EQ(scr.text_at(32, 5, 6), "item00");
    EXPECT_EQ(scr.at(50, 5).ch, CH_ARROW_UP);
    EXPECT_EQ(scr.at(50, 6).ch, CH_SCROLL_THUMB);
    // Ten rows are visible. Twelve Downs bring the cursor to row 12, which becomes the last
    // visible row, so the view starts at 12 - 9 = 3. That is why item03 is on top, and why Enter
    // returns 12 + 1 = 13.
    for (int i = 0; i < 12; ++i) scr.push_key(KEY_DOWN);
    scr.push_key(KEY_ENTER);
    EXPECT_EQ(w.run(), 13);
    EXPECT_EQ(scr.text_at(32, 14, 6), "item12");   // last visible row
    EXPECT_EQ(scr.text_at(32, 5, 6), "item03");
    EXPECT_EQ(scr.attr_at(32, 14), ATTR_CURSOR);
    // Three pages from row 12 are more than the list has left; the cursor stops at the last item,
    // and Enter gives 29 + 1 = 30. The view now starts at 20, which the click below relies on:
    // view row 2 is item22, result 23.
    scr.push_key(KEY_PGDN);
    scr.push_key(KEY_PGDN);
    scr.push_key(KEY_PGDN);
    scr.push_key(KEY_ENTER);
    EXPECT_EQ(w.run(), 30);
    EXPECT_EQ(scr.at(50, 13).ch, CH_SCROLL_THUMB);
    scr.push_click(32 + 1, 5 + 2);   // row 2 of the view: item22
    EXPECT_EQ(w.run(), 23);
}

TEST_F(KitTest, ChangedFieldsAndRedraw) {
    Dialog d;
    type("new", KEY_TAB);
    d.w.run();
    EXPECT_TRUE(d.w.field_changed(0));
    EXPECT_FALSE(d.w.field_changed(1));
    d.w.clear_changed();
    EXPECT_FALSE(d.w.any_changed());
    // Changing the bound variable does not draw anything by itself; redraw_field reads it again.
    d.shown = 42;
    d.w.redraw_field(2);
    EXPECT_EQ(scr.text_at(12, 6, 2), "42");
    // With B skipped, Tab from field 0 passes 1 and the display-only 2 and stops at 3.
    d.w.set_skip(1, true);
    d.w.set_current_field(0);
    scr.push_key(KEY_TAB);
    d.w.run();
    EXPECT_EQ(d.w.current_field(), 3);
}

TEST_F(KitTest, PromptIsCutToTheWindowWidth) {
    char t[5] = "";
    Window w(10, 5, 12, 2);
    w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_TEXT, .width = 4,
                          .prompt = "A prompt longer than the window", .str = t, .str_size = sizeof t});
    w.run();
    // Twelve columns of the prompt fit. The corner at (22, 7) must survive, which shows that the
    // rest was not written over the border.
    EXPECT_EQ(prompt_line(w), "A prompt lon");
    EXPECT_EQ(scr.at(22, 7).ch, CH_BOX_BR);
}

TEST_F(KitTest, TablesAreBounded) {
    Window w(0, 0, 10, 2);
    FieldSpec f{.kind = FIELD_BUTTON, .text = "x"};
    for (int i = 0; i < MAX_FIELDS; ++i) ASSERT_EQ(w.add_field(f), i);
    EXPECT_EQ(w.add_field(f), -1);
    for (int i = 0; i < MAX_TEXTS; ++i) ASSERT_GE(w.add_text(0, 0, "t"), 0);
    EXPECT_EQ(w.add_text(0, 0, "t"), -1);
    // The table is full of buttons, so the kind FIELD_TEXT can't come from a real entry. Index
    // MAX_FIELDS is the first one past the end.
    EXPECT_EQ(w.field(MAX_FIELDS).kind, FIELD_TEXT);   // a dummy, not a write outside the table
}

} // namespace
} // namespace kova::test

namespace kova::test {
namespace {

// A list area inside a form, shaped like a table of users: 20 rows of name and level,
// 10 shown, then SAVE and CANCEL below it in the window itself.
struct UserTable {
    // Ten columns of name and a terminator per user. The window is bound to these arrays, so they
    // are declared before it.
    char names[20][11] = {};
    std::int16_t levels[20] = {};
    Window w{23, 5, 52, 16, "USERS"};
    int list;
    UserTable() {
        w.add_text(1, 10, "USER NAME   ACCESS LEVEL");
        // The region starts at row 2, col 5 of the window, is 40 wide, shows 10 of its 20 rows,
        // has a scroll bar and uses help chapter 11. It has to be added before the loop, because
        // texts and fields name their region by the number returned here and then count rows and
        // columns from its corner.
        list = w.add_region(2, 5, 40, 10, 20, true, 11);
        // Each user adds two fields, so user i (from 0) has the name in field 2i and the level in
        // 2i + 1. The list takes fields 0 to 39, which makes SAVE 40 and CANCEL 41.
        for (int i = 0; i < 20; ++i) {
            char num[4];
            std::snprintf(num, sizeof num, "%2d", i + 1);
            w.add_text(i, 0, num, -1, list);
            w.add_field(FieldSpec{.row = static_cast<std::int16_t>(i), .col = 4, .kind = FIELD_TEXT, .width = 10,
                                  .str = names[i], .str_size = sizeof names[i], .region = static_cast<std::int8_t>(list)});
            w.add_field(FieldSpec{.row = static_cast<std::int16_t>(i), .col = 26, .kind = FIELD_CHOICE_LIST, .width = 12,
                                  .choices = "NONE,INQUIRE,FULL", .i16 = &levels[i],
                                  .region = static_cast<std::int8_t>(list)});
        }
        w.add_field(FieldSpec{.row = 15, .col = 12, .kind = FIELD_BUTTON, .text = " <SAVE> ", .value = 1000});
        w.add_field(FieldSpec{.row = 15, .col = 29, .kind = FIELD_BUTTON, .text = " <CANCEL> ", .value = 1001});
    }
    // Screen row of list row r while the list shows rows from top.
    static int row_of(int r, int top) { return 5 + 2 + r - top; }
};

TEST_F(KitTest, ListRegionScrollsInsideTheForm) {
    UserTable t;
    t.w.open();
    EXPECT_EQ(scr.text_at(23 + 5, UserTable::row_of(0, 0), 2), " 1");
    EXPECT_EQ(scr.text_at(23 + 5, UserTable::row_of(9, 0), 2), "10");
    EXPECT_EQ(scr.at(23 + 5 + 40, 7).ch, CH_ARROW_UP);         // region's scroll bar
    EXPECT_EQ(scr.text_at(23 + 10, 6, 9), "USER NAME");        // window text stays put
    // Down through the list scrolls only the list.
    for (int i = 0; i < 12; ++i) scr.push_key(KEY_DOWN);
    // Down keeps to the name column, so twelve of them lead from field 0 to field 24, the name in
    // row 12. Tab then goes to that user's level, field 25. The list has scrolled to start at row
    // 3, while the heading and the buttons have not moved.
    type("Zed", KEY_TAB);
    EXPECT_EQ(t.w.run(), -1);
    EXPECT_STREQ(t.names[12], "Zed");
    EXPECT_EQ(t.w.current_field(), 25);
    EXPECT_EQ(scr.text_at(23 + 5, UserTable::row_of(12, 3), 2), "13");
    EXPECT_EQ(scr.text_at(23 + 10, 6, 9), "USER NAME");
    EXPECT_EQ(scr.text_at(23 + 12, 5 + 15, 8), " <SAVE> ");
    EXPECT_EQ(t.w.current_help_chapter(), 11);
}

TEST_F(KitTest, ListRegionMovesOnToTheButtonsAndBack) {
    UserTable t;
    t.w.set_current_field(39);     // level of user 20, the last field of the list
    scr.push_key(KEY_TAB);         // on to SAVE
    EXPECT_EQ(t.w.run(), -1);
    EXPECT_EQ(t.w.current_field(), 40);
    // Outside the list its chapter no longer applies, and this window was given none of its own.
    EXPECT_EQ(t.w.current_help_chapter(), 0);
    scr.push_key(KEY_UP);          // the nearest list field shown on the screen above SAVE
    t.w.run();
    // Distances are measured on the screen, not inside the region. The name is at window column 5
    // + 4 = 9 and the level at 5 + 26 = 31; SAVE is at 12, so the name is 3 away and the level 19.
    EXPECT_EQ(t.w.current_field(), 38);   // name of user 20 (column nearer to SAVE's)
    t.w.set_current_field(40);
    // The list still shows its last ten rows, from row 10, although the cursor has left it. The
    // click lands in the level of row 15, field 2 * 15 + 1 = 31, and also steps it from NONE to
    // INQUIRE. Enter then ends the run with 32.
    scr.push_click(23 + 5 + 27, UserTable::row_of(15, 10));   // level of user 16
    scr.push_key(KEY_ENTER);
    EXPECT_EQ(t.w.run(), 32);
    EXPECT_EQ(t.levels[15], 1);
}

// --- field options of the editor forms ------------------------------------------------

struct HotKeyCase {
    const char* name;
    int start;
    std::vector<int> keys;
    int field;            // current field afterwards
    const char* a;        // field A's bound text afterwards
};

// Alt with a letter is looked up as a hot key wherever the cursor is, while a plain letter is one
// just where it can't be typed. Leaving a text field by Alt stores the edit like any other move,
// which is why the first case finds "x" in A.
TEST_F(KitTest, AltLetterIsTheHotKeyFromEveryFieldAPlainLetterKeepsItsMeaning) {
    const HotKeyCase cases[] = {
        {"alt in a text field moves to the button", 0, {'x', alt_key('s')}, 4, "x"},
        {"alt in upper case", 0, {alt_key('C')}, 5, ""},
        {"plain letter in a text field is typed", 0, {'s', KEY_TAB}, 1, "s"},
        {"plain letter on a button is the hot key", 5, {'s'}, 4, ""},
        {"alt on a button is the hot key", 4, {alt_key('c')}, 5, ""},
        {"alt of no hot key does nothing", 0, {alt_key('q')}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d;
        d.w.set_current_field(c.start);
        for (int k : c.keys) scr.push_key(k);
        EXPECT_EQ(d.w.run(), -1);
        EXPECT_EQ(d.w.current_field(), c.field);
        EXPECT_STREQ(d.a, c.a);
    }
    // alt_letter undoes alt_key for the whole alphabet and answers 0 for a key that is no Alt
    // letter, so callers can use it as the test itself.
    for (char l = 'a'; l <= 'z'; ++l) EXPECT_EQ(alt_letter(alt_key(l)), l);
    EXPECT_EQ(alt_letter('s'), 0);
    EXPECT_EQ(alt_letter(KEY_SHIFT_TAB), 0);
}

// The stored name has 20 letters and the field shows 16. With keep_text, cursor keys alone leave
// all 20 in place. Once the text is edited, what the field shows replaces it: Backspace at the end
// takes the P off the 16 shown and stores 15 letters. Without keep_text, just passing through cuts
// the name to 16.
TEST_F(KitTest, KeptTextPassesThroughWholeUnlessTypedInto) {
    struct Case {
        const char* name;
        bool keep;
        std::vector<int> keys;   // typed in the field before Tab
        const char* stored;
    };
    const Case cases[] = {
        {"kept and passed through", true, {KEY_END, KEY_HOME}, "ABCDEFGHIJKLMNOPQRST"},
        {"kept and typed into", true, {'N', 'E', 'W'}, "NEW"},
        {"kept and edited: what the field shows", true, {KEY_END, KEY_BACKSPACE}, "ABCDEFGHIJKLMNO"},
        {"not kept: cut to the width", false, {}, "ABCDEFGHIJKLMNOP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char name[21] = "ABCDEFGHIJKLMNOPQRST";
        Window w(10, 5, 40, 4);
        w.add_field({.row = 0, .col = 2, .kind = FIELD_TEXT, .width = 16, .str = name, .str_size = sizeof name,
                     .keep_text = c.keep});
        w.add_field({.row = 2, .col = 2, .kind = FIELD_BUTTON, .text = "OK", .value = 1000});
        for (int k : c.keys) scr.push_key(k);
        scr.push_key(KEY_TAB);
        scr.push_key(KEY_ENTER);
        EXPECT_EQ(w.run(), 1000);
        EXPECT_STREQ(name, c.stored);
    }
}

// Months are stored from 0 while the user types them from 1: "07" is stored as 6. The stored day
// 45 can't pass a check, so a result of 1000 with the old values shows that keep_stored left the
// check out. One typed digit is enough to bring the check back.
TEST_F(KitTest, KeptDateThatIsNoDatePassesUntouched) {
    struct Case {
        const char* name;
        bool keep;
        std::vector<int> keys;   // typed in the date field before Tab
        int result;              // Tab, Enter, then Esc: 1000 when OK was reached
        std::int16_t month, day, year;
    };
    const Case cases[] = {
        {"kept and passed through", true, {KEY_RIGHT, KEY_LEFT}, 1000, 12, 45, 95},
        {"kept and typed: checked", true, {'1'}, -1, 12, 45, 95},
        {"kept and retyped as a date", true, {'0', '7', '0', '4', '9', '6'}, 1000, 6, 4, 96},
        {"not kept: the stored date is checked", false, {}, -1, 12, 45, 95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int16_t day = 45, month = 12, year = 95;
        Window w(10, 5, 40, 4);
        w.add_field({.row = 0, .col = 2, .kind = FIELD_DATE, .day = &day, .month = &month, .year = &year,
                     .keep_stored = c.keep});
        w.add_field({.row = 2, .col = 2, .kind = FIELD_BUTTON, .text = "OK", .value = 1000});
        for (int k : c.keys) scr.push_key(k);
        // One script serves both outcomes. If the date passes, Tab reaches OK and Enter gives
        // 1000. If it is refused, the cursor stays in the date and Esc ends the run with -1.
        scr.push_key(KEY_TAB);
        scr.push_key(KEY_ENTER);
        scr.push_key(KEY_ESC);
        EXPECT_EQ(w.run(), c.result);
        scr.script.clear();   // the Esc a passed date leaves unread
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(year, c.year);
    }
}

// Space steps the first list from NONE to FULL. Its enter_moves flag turns Enter into a move; the
// second list lacks the flag, so the same key ends the run there with 1 + 1 = 2.
TEST_F(KitTest, EnterOnAMovingChoiceListMovesOnInsteadOfEndingTheRun) {
    std::int16_t level = 0, other = 0;
    Window w(10, 5, 40, 4);
    w.add_field({.row = 0, .col = 2, .kind = FIELD_CHOICE_LIST, .width = 8, .choices = "NONE,FULL", .i16 = &level,
                 .enter_moves = true});
    w.add_field({.row = 1, .col = 2, .kind = FIELD_CHOICE_LIST, .width = 8, .choices = "NONE,FULL", .i16 = &other});
    scr.push_key(KEY_SPACE);
    scr.push_key(KEY_ENTER);   // moves to the second list
    scr.push_key(KEY_ENTER);   // ends the run there: field number + 1
    EXPECT_EQ(w.run(), 2);
    EXPECT_EQ(level, 1);
}

// The value 500 fails the range in both cases. Unchecked, Alt+C gets to the button, drops the
// edit, and Enter returns 1001. Checked, the move is refused and Enter meets the same bad value,
// so the script runs dry. The bound 50 survives either way.
TEST_F(KitTest, UncheckedButtonLeavesAnInvalidFieldUnstored) {
    struct Case {
        const char* name;
        bool unchecked;
        int result;
        std::int16_t value;   // the bound value afterwards
    };
    const Case cases[] = {{"unchecked: reached, edit dropped", true, 1001, 50},
                          {"checked: refused", false, -1, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int16_t n = 50;
        Window w(10, 5, 40, 4);
        w.add_field({.row = 0, .col = 2, .kind = FIELD_INT, .width = 3, .range = "(1,99)", .i16 = &n});
        w.add_field({.row = 2, .col = 2, .kind = FIELD_BUTTON, .text = "<CANCEL>", .value = 1001, .hot_key = 1,
                     .unchecked = c.unchecked});
        type("500");
        scr.push_key(alt_key('c'));
        scr.push_key(KEY_ENTER);
        EXPECT_EQ(w.run(), c.result);
        EXPECT_EQ(n, c.value);
    }
}

TEST_F(KitTest, TextsChangeWhileOpenWithoutMovingFields) {
    Window w(10, 5, 40, 4);
    int t = w.add_text(1, 20, " 300 ");
    w.add_field({.row = 1, .col = 2, .kind = FIELD_BUTTON, .text = "<FORMAT>", .value = 7});
    w.open();
    // Texts are numbered apart from fields, so t is not a field number. Both strings are five
    // characters long, so the new one covers the old one completely.
    w.set_text(t, " 2400");
    EXPECT_EQ(scr.text_at(30, 6, 5), " 2400");
    EXPECT_EQ(w.field_count(), 1);
    // A number that belongs to no text is ignored.
    w.set_text(99, "ignored");
}

TEST_F(KitTest, NumbersTooWideForTheFieldShowStars) {
    // Stored in tenths: 3000 is 300.0, five characters, and the picture "##.#" has four. Stars
    // stand in for it so that a cut number is not read as a real one; 255 fits as 25.5.
    std::int32_t tenths = 3000;
    std::int16_t count = 100;
    Window w(10, 5, 40, 4);
    w.add_field({.row = 0, .col = 2, .kind = FIELD_LONG, .text = "##.#", .i32 = &tenths});
    w.add_field({.row = 1, .col = 2, .kind = FIELD_INT, .width = 2, .i16 = &count});
    w.open();
    EXPECT_EQ(scr.text_at(12, 5, 4), "****");
    EXPECT_EQ(scr.text_at(12, 6, 2), "**");
    tenths = 255;
    w.redraw_field(0);
    EXPECT_EQ(scr.text_at(12, 5, 4), "25.5");
}

// The number field at (12, 5) and the cursor's column inside it, as each wait for a key saw them.
struct Seen {
    std::string text;
    int cursor;
};
// Shared with the idle hook, which takes no arguments. NumberForm resets them for each case.
std::vector<Seen> number_seen;
MemoryScreen* number_screen = nullptr;
int number_width = 0;
int record_number() {
    // The field starts at screen column 10 + 2 = 12, so subtracting 12 gives the cursor's place
    // inside it, 0 for the first column.
    number_seen.push_back({number_screen->text_at(12, 5, number_width), number_screen->cursor_col - 12});
    return 0;
}

// A number field at row 0, col 2 of a window at (10, 5), an OK button (value 1) below it;
// the idle hook records the field after every key.
struct NumberForm {
    Window w{10, 5, 40, 4};
    // The width comes from the field code itself, because a FIELD_LONG takes it from its picture
    // and an integer from the width given. The shared values are set before the hook that reads
    // them goes in.
    NumberForm(MemoryScreen& scr, const FieldSpec& f) {
        w.add_field(f);
        w.add_field({.row = 2, .col = 2, .kind = FIELD_BUTTON, .text = "OK", .value = 1});
        number_seen.clear();
        number_screen = &scr;
        number_width = field::width(f);
        set_idle_hook(record_number);
    }
};

// Digits fill in from the right as tenths until a point is typed: "255" and "25.5" both store 255.
// From 25.5, Left skips the point to column 1; Backspace there takes the 2 in front of the cursor
// and leaves 5.5, stored as 55.
TEST_F(KitTest, FixedPointKeepsItsColumnShownAndWhileEdited) {
    struct Case {
        const char* name;
        const char* picture;
        bool is_signed;
        std::int32_t stored;
        std::vector<int> keys;
        const char* shown;     // after the keys
        int cursor;            // column inside the field after the keys
        std::int32_t after;    // stored once left with Tab
    };
    const std::vector<int> none;
    auto text = [](const char* t) { return std::vector<int>(t, t + std::strlen(t)); };
    const Case cases[] = {
        {"small value", "##.#", false, 7, none, " 0.7", 0, 7},
        {"full value", "##.#", false, 255, none, "25.5", 0, 255},
        {"wider picture", "####.#", false, 2505, none, " 250.5", 0, 2505},
        {"negative", "#####.#", true, -15, none, "   -1.5", 0, -15},
        {"one digit is the tenths", "##.#", false, 255, text("2"), " 0.2", 3, 2},
        {"whole and decimal", "##.#", false, 0, text("25.5"), "25.5", 3, 255},
        {"digits count in tenths", "##.#", false, 0, text("255"), "25.5", 3, 255},
        {"a second decimal is refused, backspace mends", "##.#", false, 0, {'1', '.', '2', '3', KEY_BACKSPACE, '3'},
         " 1.3", 3, 13},
        {"signed", "#####.#", true, 0, text("-2.5"), "   -2.5", 6, -25},
        {"backspace takes the tenths", "##.#", false, 255, {KEY_BACKSPACE}, " 2.5", 3, 25},
        {"left leaves the last position", "##.#", false, 255, {KEY_LEFT}, "25.5", 1, 255},
        {"backspace in place", "##.#", false, 255, {KEY_LEFT, KEY_BACKSPACE}, " 5.5", 1, 55},
        {"home before the whole part", "####.#", false, 2505, {KEY_HOME}, " 250.5", 1, 2505},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t tenths = c.stored;
        NumberForm form(scr,
                        {.row = 0, .col = 2, .kind = FIELD_LONG, .text = c.picture, .is_signed = c.is_signed,
                         .i32 = &tenths});
        for (int k : c.keys) scr.push_key(k);
        scr.push_key(KEY_TAB);
        scr.push_key(KEY_ENTER);
        EXPECT_EQ(form.w.run(), 1);
        // The hook runs before each key is read, so entry 0 is the untouched field and entry k the
        // field after k keys. This check keeps the index below inside the vector.
        ASSERT_GT(number_seen.size(), c.keys.size());
        EXPECT_EQ(number_seen[c.keys.size()].text, c.shown);
        EXPECT_EQ(number_seen[c.keys.size()].cursor, c.cursor);
        EXPECT_EQ(tenths, c.after);
    }
}

// Stars are not text to edit. The first editing key, whichever it is, turns them into an empty
// field, and typing starts from there. If nothing is typed, leaving the field keeps the stored
// 3000 rather than storing an empty number.
TEST_F(KitTest, NumberShownAsStarsIsEditedFromAnEmptyField) {
    struct Case {
        const char* name;
        FieldKind kind;
        const char* picture;
        std::int16_t width;
        std::int32_t stored;
        int first;            // editing key pressed first
        const char* typed;
        std::int32_t after;
    };
    const Case cases[] = {
        {"tenths too wide", FIELD_LONG, "##.#", 0, 3000, KEY_END, "12", 12},
        {"unshowable tenths", FIELD_LONG, "##.#", 0, 2147483647, KEY_LEFT, "4.5", 45},
        {"integer too wide", FIELD_INT, nullptr, 2, 100, KEY_BACKSPACE, "7", 7},
        {"nothing typed keeps the value", FIELD_LONG, "##.#", 0, 3000, KEY_END, "", 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t tenths = c.stored;
        // Both variables are bound, and the kind decides which one the field uses. The narrowed
        // copy matters just for the FIELD_INT row, whose 100 fits.
        std::int16_t count = static_cast<std::int16_t>(c.stored);
        NumberForm form(scr,
                        {.row = 0, .col = 2, .kind = c.kind, .width = c.width, .text = c.picture,
                         .i16 = &count, .i32 = &tenths});
        scr.push_key(c.first);
        type(c.typed, KEY_TAB);
        scr.push_key(KEY_ENTER);
        EXPECT_EQ(form.w.run(), 1);
        ASSERT_GE(number_seen.size(), 2u);
        EXPECT_EQ(number_seen[0].text, std::string(static_cast<size_t>(number_width), '*'));
        // Nothing but blanks and the picture's point may remain after the first key.
        EXPECT_EQ(number_seen[1].text.find_first_not_of(" ."), std::string::npos) << number_seen[1].text;
        EXPECT_EQ(c.kind == FIELD_INT ? count : tenths, c.after);
        EXPECT_EQ(scr.beeps, 0);
    }
}

// After a refusal the entry stays in the field, but the next character starts a new one. Otherwise
// the full field "100" would have no room for "50". The range counts in stored units: "300" is
// 30.0, or 300 tenths, above 255, while "2.5" is 25.
TEST_F(KitTest, TypingAfterInvalidEntryReplacesTheRefusedNumber) {
    struct Case {
        const char* name;
        FieldSpec spec;
        const char* refused;
        const char* retyped;
        std::int32_t after;
    };
    std::int16_t n = 5;
    std::int32_t tenths = 5;
    const Case cases[] = {
        {"full three digits", {.row = 0, .col = 2, .kind = FIELD_INT, .width = 3, .range = "(0,99)", .i16 = &n},
         "100", "50", 50},
        {"tenths", {.row = 0, .col = 2, .kind = FIELD_LONG, .text = "##.#", .range = "(0,255)", .i32 = &tenths},
         "300", "2.5", 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The specs hold the addresses of these two variables, so they are set back for each case
        // rather than declared anew.
        n = 5;
        tenths = 5;
        NumberForm form(scr, c.spec);
        scr.beeps = 0;
        type(c.refused, KEY_TAB);
        type(c.retyped, KEY_TAB);
        scr.push_key(KEY_ENTER);
        EXPECT_EQ(form.w.run(), 1);
        EXPECT_EQ(c.spec.kind == FIELD_INT ? n : tenths, c.after);
        // One beep for the refused entry and none for the retyped one.
        EXPECT_EQ(scr.beeps, 1);
    }
}

} // namespace
} // namespace kova::test

namespace kova::test {
namespace {

int interrupt_answer = 0;
int interrupts_asked = 0;
// The answer decides what happens to the program's input: 0 carries on, 1 makes the kit treat it
// as closed.
int ask_interrupt() {
    ++interrupts_asked;
    return interrupt_answer;
}

// The terminal's control keys never reach a window: Ctrl+Z suspends, Ctrl+C asks the
// interrupt hook; a key test turns them into Esc and leaves the act to the next wait.
TEST_F(KitTest, ControlKeysAreTheKitsOwn) {
    Dialog d;
    scr.push_key(KEY_CTRL_Z);
    scr.push_key(KEY_ESC);
    EXPECT_EQ(d.w.run(), -1);
    EXPECT_EQ(scr.suspends, 1);

    // No interrupt hook: Ctrl+C does nothing, the window goes on.
    scr.push_key(KEY_CTRL_C);
    scr.push_key(KEY_CTRL_BACKSLASH);
    scr.push_key(KEY_ESC);
    EXPECT_EQ(d.w.run(), -1);
    EXPECT_FALSE(kit_input_closed());

    // In a transfer's key test: Esc first; the suspend follows at the next wait for a key.
    scr.push_key(KEY_CTRL_Z);
    // A poll comes from work in progress, so it gives the Esc that stops that work and puts the
    // suspend off. The count rises to 2 in the next run, before its own Esc is taken.
    EXPECT_EQ(kit_poll_key(), KEY_ESC);
    EXPECT_EQ(scr.suspends, 1);
    scr.push_key(KEY_ESC);
    EXPECT_EQ(d.w.run(), -1);
    EXPECT_EQ(scr.suspends, 2);

    set_interrupt_hook(ask_interrupt);
    interrupts_asked = 0;
    interrupt_answer = 0;   // stay: the window still takes its keys
    scr.push_key(KEY_CTRL_C);
    scr.push_key(KEY_DOWN);
    scr.push_key(KEY_DOWN);
    scr.push_key(KEY_ENTER);
    // The Ctrl+C was asked about and dropped; the two Downs and Enter behind it still lead from A
    // to SAVE.
    EXPECT_EQ(d.w.run(), 1000);
    EXPECT_EQ(interrupts_asked, 1);

    interrupt_answer = 1;   // end: every window leaves as if the input had gone
    scr.push_key(KEY_CTRL_BACKSLASH);
    scr.push_key(KEY_ENTER);
    EXPECT_LT(d.w.run(), 0);
    EXPECT_TRUE(kit_input_closed());
    EXPECT_EQ(interrupts_asked, 2);
    // The Enter is still in the script: once the input counts as closed, neither the window nor
    // the poll below reads another key, even if one is waiting.
    EXPECT_EQ(scr.script.size(), 1u);
    EXPECT_EQ(kit_poll_key(), 0);   // the key tests of work in progress see it too
    EXPECT_EQ(scr.script.size(), 1u);
    scr.script.clear();
}

} // namespace
} // namespace kova::test
