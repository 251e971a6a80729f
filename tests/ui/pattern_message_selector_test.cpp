/*
 * Drives the message selector with clicks and keys queued before select_message is called. The
 * call returns the chosen message number, or the number passed in when Esc closes the list. Names
 * can be edited in the same list, and edits are stored in config and journalled as code 219 with
 * the message's own number, whether the list is left by Esc or by a choice. The global
 * HandlerMode, set before the call, decides whether the list starts at message 0 or 1.
 */
#include <gtest/gtest.h>

#include "editors/editor_fixture.h"
#include "ui/message_selector.h"

namespace kova::test {
namespace {

// The selector's interior is at (52, 5): items in column 52, names in column 60.
class MessageSelector : public EditorFixture {};

TEST_F(MessageSelector, EditedNameStoredAndJournalledEvenOnEsc) {
    copy_text(config.voice_messages[7].name, "OLD", 16);
    click(60, 5 + 7);
    type("PUMP FAILED");
    key(KEY_DOWN);    // leaving the field keeps the text
    key(KEY_ESC);
    EXPECT_EQ(select_message(42), 42);
    EXPECT_STREQ(config.voice_messages[7].name, "PUMP FAILED");
    EXPECT_EQ(journal(), (std::vector<std::string>{"219:07:01"}));
    EXPECT_EQ(changes_pending, 1);
}

// Unlike the test above, no key leaves the field first, so Esc itself has to take over the text.
TEST_F(MessageSelector, NameStillBeingTypedAtEscIsStored) {
    click(60, 5 + 7);
    type("NEW");
    key(KEY_ESC);
    EXPECT_EQ(select_message(3), 3);
    EXPECT_STREQ(config.voice_messages[7].name, "NEW");
    EXPECT_EQ(journal(), (std::vector<std::string>{"219:07:01"}));
}

TEST_F(MessageSelector, ChoosingAnItemReturnsItsNumberAndStoresEdits) {
    click(60, 5 + 2);
    type("ALARM");
    click(52, 5 + 5);   // item of message 5
    EXPECT_EQ(select_message(0), 5);
    EXPECT_STREQ(config.voice_messages[2].name, "ALARM");
    EXPECT_EQ(journal(), (std::vector<std::string>{"219:02:01"}));
}

TEST_F(MessageSelector, FirstItemIsMessageZeroExceptInTheVoiceForm) {
    click(52, 5);
    EXPECT_EQ(select_message(9), 0);
    HandlerMode = MODE_VOICE;
    click(52, 5);
    EXPECT_EQ(select_message(9), 1);
    key(KEY_ESC);
    EXPECT_EQ(select_message(9), 9);
    EXPECT_FALSE(journal_file_exists());   // nothing edited, nothing journalled
}

// Each message has two fields, item and name, so the item of message n is field 2n, or 2(n - 1)
// when the list starts at 1.
TEST_F(MessageSelector, ScrollsToTheLastMessage) {
    for (int i = 0; i < 198; ++i) key(KEY_TAB);   // item of message 99 is field 198
    key(KEY_ENTER);
    EXPECT_EQ(select_message(0), 99);
    HandlerMode = MODE_VOICE;                      // from message 1: field 196
    for (int i = 0; i < 196; ++i) key(KEY_TAB);
    key(KEY_ENTER);
    EXPECT_EQ(select_message(0), 99);
}

// Enter at once chooses the item the cursor opened on.
TEST_F(MessageSelector, OpensOnTheCurrentMessageOnlyWhenAsked) {
    // A current message missing from the list, such as 0 in the voice form or 100, falls back to
    // the first item.
    struct Case {
        const char* name;
        std::int16_t mode;
        std::int16_t current;
        bool on_current;
        std::int16_t answer;
    } cases[] = {
        {"first item by default", MODE_IDLE, 42, false, 0},
        {"on the current message", MODE_IDLE, 42, true, 42},
        {"on the last message", MODE_IDLE, 99, true, 99},
        {"voice form: first item by default", MODE_VOICE, 42, false, 1},
        {"voice form: on the current message", MODE_VOICE, 42, true, 42},
        {"voice form: message 0 is not listed", MODE_VOICE, 0, true, 1},
        {"outside the table: first item", MODE_IDLE, 100, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerMode = c.mode;
        key(KEY_ENTER);
        EXPECT_EQ(select_message(c.current, c.on_current), c.answer);
    }
    HandlerMode = MODE_IDLE;
}

// Valid numbers run from 0 to 99, so 100 and -1 are the nearest values outside.
TEST(MessageName, OutOfRangeNumbersGiveAnEmptyName) {
    reset_config_image();
    EXPECT_STREQ(message_name(0), "DEFAULT");
    EXPECT_STREQ(message_name(100), "");
    EXPECT_STREQ(message_name(-1), "");
}

} // namespace
} // namespace kova::test
