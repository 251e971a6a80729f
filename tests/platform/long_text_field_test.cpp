// A text field that holds more characters than it shows: the stretch around the cursor is
// drawn, and the whole text is stored.
#include <string>

#include "kit_fixture.h"
#include "platform/testing/memory_screen.h"

namespace kova::test {
namespace {

// The field's positions and the cursor column at each wait for a key.
std::vector<std::pair<std::string, int>> field_seen;
MemoryScreen* field_screen = nullptr;
int record_field() {
    field_seen.emplace_back(field_screen->text_at(12, 6, 8), field_screen->cursor_col - 12);
    return 0;
}

struct ScrollCase {
    const char* name;
    const char* typed;
    std::vector<int> keys;    // after the text, before the screen is read
    const char* shown;        // the field's 8 positions
    int cursor;               // cursor column within the field
};

TEST_F(KitTest, ALongTextScrollsWithinItsPositionsAndIsStoredWhole) {
    const ScrollCase cases[] = {
        {"end", "abcdefghijklmnop", {}, "jklmnop ", 7},
        {"home", "abcdefghijklmnop", {KEY_HOME}, "abcdefgh", 0},
        {"back from home", "abcdefghijklmnop", {KEY_HOME, KEY_RIGHT, KEY_RIGHT}, "abcdefgh", 2},
        {"left from end", "abcdefghijklmnop", {KEY_LEFT, KEY_LEFT}, "jklmnop ", 5},
        {"past the left edge", "abcdefghijklmnop", {KEY_HOME, KEY_END, KEY_LEFT, KEY_LEFT, KEY_LEFT,
                                                    KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT}, "ijklmnop", 0},
        {"short", "abc", {}, "abc     ", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char text[21] = "";
        Window w(10, 5, 30, 3);
        w.add_field({.row = 1, .col = 2, .kind = FIELD_TEXT, .width = 8, .str = text, .str_size = sizeof text,
                     .max_length = 20});
        w.add_field({.row = 2, .col = 2, .kind = FIELD_BUTTON, .text = " OK ", .value = 1000});
        type(c.typed);
        for (int k : c.keys) scr.push_key(k);
        field_seen.clear();
        field_screen = &scr;
        set_idle_hook(record_field);
        scr.push_key(KEY_TAB);
        scr.push_key(KEY_ENTER);
        EXPECT_EQ(w.run(), 1000);
        // The wait before Tab, with the cursor still in the text field.
        ASSERT_GE(field_seen.size(), 2u);
        const auto& before_tab = field_seen[field_seen.size() - 2];
        EXPECT_EQ(before_tab.first, c.shown);
        EXPECT_EQ(before_tab.second, c.cursor);
        EXPECT_STREQ(text, c.typed);
        w.close();
        set_idle_hook(nullptr);
    }
}

TEST_F(KitTest, ALongTextFieldTakesNoMoreThanItsLengthOrItsBuffer) {
    struct Case {
        int max_length;
        int str_size;
        std::size_t stored;
    };
    const Case cases[] = {{20, 64, 20}, {40, 16, 15}, {0, 64, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max_length);
        char text[64] = "";
        Window w(10, 5, 30, 3);
        w.add_field({.row = 1, .col = 2, .kind = FIELD_TEXT, .width = 8, .str = text, .str_size = c.str_size,
                     .max_length = static_cast<std::int16_t>(c.max_length)});
        type(std::string(60, 'x').c_str(), KEY_ENTER);
        w.run();
        EXPECT_EQ(std::string(text), std::string(c.stored, 'x'));
        w.close();
    }
}

} // namespace
} // namespace kova::test
