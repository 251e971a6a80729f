// The standard key handler installed on every window.
#include "tests/ui/shell_fixture.h"

namespace kova::test {
namespace {

using KeysTest = ShellTest;

struct KeyCase {
    const char* name;
    WindowKind kind;
    std::vector<int> keys;
    int expected_result;   // of the run; 0 when the keys leave it running (input then ends: -1)
    int expected_field;    // current field when the run ended
};

// Three buttons on one row and a text field below the first: fields 0, 1, 2, 3.
TEST_F(KeysTest, MovesAndEndsAsTheWindowKindSays) {
    const KeyCase cases[] = {
        {"Esc ends with -1", WindowKind::Plain, {KEY_ESC}, -1, 0},
        {"Tab moves on", WindowKind::Plain, {KEY_TAB, KEY_TAB}, -1, 2},
        {"Tab stops at the last field", WindowKind::Plain, {KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB}, -1, 3},
        {"Shift-Tab stops at the first", WindowKind::Plain, {KEY_TAB, KEY_SHIFT_TAB, KEY_SHIFT_TAB}, -1, 0},
        {"a window ending on its last Tab: Tab at the last field ends", WindowKind::EndsOnLastTab,
         {KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB}, RESULT_TAB_AT_END, 3},
        {"Right moves on the menu bar", WindowKind::MenuBar, {KEY_RIGHT, KEY_RIGHT}, -1, 2},
        {"Left moves on the menu bar", WindowKind::MenuBar, {KEY_RIGHT, KEY_RIGHT, KEY_LEFT}, -1, 1},
        {"Right moves between buttons anywhere", WindowKind::Plain, {KEY_RIGHT, KEY_RIGHT}, -1, 2},
        {"Left moves between buttons anywhere", WindowKind::Plain, {KEY_RIGHT, KEY_RIGHT, KEY_LEFT}, -1, 1},
        {"Right stops at the last button of the row", WindowKind::Plain, {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT}, -1, 2},
        // In a field that is typed into they move the text cursor, not to another field.
        {"Right and Left in a text field are the field's", WindowKind::Plain,
         {KEY_DOWN, KEY_RIGHT, KEY_LEFT, KEY_RIGHT}, -1, 3},
        {"Down goes to the field below", WindowKind::Plain, {KEY_TAB, KEY_DOWN}, -1, 3},
        {"Up comes back", WindowKind::Plain, {KEY_TAB, KEY_DOWN, KEY_UP}, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char text[11] = "";
        Window w(10, 5, 40, 5, nullptr, 1);
        w.kind = c.kind;
        w.key_hook = standard_key_handler;
        w.add_field({.row = 0, .col = 1, .kind = FIELD_BUTTON, .text = " <A> ", .value = 1000});
        w.add_field({.row = 0, .col = 10, .kind = FIELD_BUTTON, .text = " <B> ", .value = 1001});
        w.add_field({.row = 0, .col = 20, .kind = FIELD_BUTTON, .text = " <C> ", .value = 1002});
        w.add_field({.row = 2, .col = 1, .kind = FIELD_TEXT, .width = 10, .str = text, .str_size = sizeof text});
        for (int k : c.keys) scr.push_key(k);
        EXPECT_EQ(w.run(), c.expected_result);
        EXPECT_EQ(w.current_field(), c.expected_field);
        EXPECT_TRUE(scr.script.empty());
        scr.script.clear();
        w.close();
    }
}

TEST_F(KeysTest, F1ShowsTheTopicOfTheCurrentField) {
    TempDir dir;
    write_topic_help(dir.file("kova.hlp"), {{7, 1}, {7, 3}});
    ASSERT_EQ(help_open(dir.file("kova.hlp").c_str()), 1);
    Window w(10, 5, 40, 5, nullptr, 7);
    w.key_hook = standard_key_handler;
    for (int i = 0; i < 3; ++i)
        w.add_field({.row = 0, .col = static_cast<std::int16_t>(1 + 8 * i), .kind = FIELD_BUTTON, .text = " <X> "});
    keys({KEY_TAB, KEY_TAB, KEY_F1, KEY_ESC, KEY_ESC});
    EXPECT_EQ(w.run(), -1);   // the first Esc closed the help only
    EXPECT_TRUE(seen_anywhere("TOPIC 7.3"));
    w.close();
}

} // namespace
} // namespace kova::test

namespace kova::test {
namespace {

TEST_F(KeysTest, PollKeyTestsWithoutWaitingAndConsumesTheKey) {
    UiServices& u = shell_ui();
    EXPECT_EQ(u.poll_key(), 0);   // nothing waiting: no wait, no key
    scr.push_click(3, 3);         // clicks are not keys
    scr.push_key(KEY_ESC);
    scr.push_key('a');
    EXPECT_EQ(u.poll_key(), KEY_CODE_ESC);
    EXPECT_EQ(u.poll_key(), 'a');
    EXPECT_EQ(u.poll_key(), 0);
    EXPECT_EQ(scr.last_timeout_ms, 0);
}

} // namespace
} // namespace kova::test
