// The write dialog on a memory screen, with a scripted unit behind the link.
#include <gtest/gtest.h>

#include <string>

#include "link/transfer_log.h"
#include "link/transfers.h"
#include "link_fixture.h"
#include "platform/kit.h"
#include "platform/screen.h"

namespace kova::test {
namespace {

MemoryScreen* shown_screen = nullptr;
std::string shown;
int capture_screen() {
    shown = shown_screen->dump();
    return 0;
}

class WriteDialogTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        kit_init(&scr);
        set_clock(&fake_clock);
        set_transfer_log_path((dir / "transfer.log").string().c_str());
        load_version("3.10");   // same as the unit: the identity read adds no journal entry
        HandlerMode = MODE_WRITE_UNIT;
    }
    void TearDown() override {
        kit_shutdown();
        set_transfer_log_path(nullptr);
        LinkTest::TearDown();
    }
    MemoryScreen scr;
};

TEST_F(WriteDialogTest, ShowsItsButtonsAndEscWritesNothing) {
    shown_screen = &scr;
    set_idle_hook(capture_screen);
    scr.push_timeout();
    scr.push_key(KEY_ESC);
    write_dialog(nullptr);
    set_idle_hook(nullptr);
    for (const char* text : {"WRITE SETTINGS TO UNIT", " <ALL Settings> ", " <CHANGES Only> ",
                             " <CANCEL> ", "Write all settings to unit"})
        EXPECT_NE(shown.find(text), std::string::npos) << text;
    EXPECT_TRUE(unit.lines.empty());
    EXPECT_STREQ(status_text, "IDLE");
}

TEST_F(WriteDialogTest, AllSettingsSuccessDeletesTheJournalAndCloses) {
    ASSERT_EQ(create_journal(), 1);
    scr.push_key(KEY_ENTER);   // the cursor starts on ALL Settings
    write_dialog(nullptr);
    EXPECT_STREQ(status_text, "DONE");
    EXPECT_EQ(journal_exists(), 0);
    EXPECT_EQ(unit.lines.back(), "001");
    EXPECT_GT(unit.lines.size(), 500u);
    EXPECT_TRUE(ui.fake.saw("status_field 2"));
}

TEST_F(WriteDialogTest, FailedWriteStaysInTheDialogAndKeepsTheJournal) {
    ASSERT_EQ(create_journal(), 1);
    unit.speed = 1;   // nobody answers
    scr.push_key(KEY_ENTER);
    scr.push_key(KEY_ESC);
    write_dialog(nullptr);
    EXPECT_STREQ(status_text, "FAIL");
    EXPECT_TRUE(ui.fake.saw("error 4"));
    EXPECT_EQ(journal_exists(), 1);
}

TEST_F(WriteDialogTest, ChangesOnlyWithoutAJournalShowsTheNoticeAndStays) {
    set_status_text("READY");
    scr.push_key(KEY_DOWN);
    scr.push_key(KEY_ENTER);   // CHANGES Only: no journal
    scr.push_key(KEY_ENTER);   // still in the dialog: CHANGES Only again
    scr.push_key(KEY_ESC);
    write_dialog(nullptr);
    int notices = 0;
    for (const auto& e : ui.fake.events) notices += e == "file_notice";
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(unit.lines.empty());
    EXPECT_STREQ(status_text, "READY");
}

TEST_F(WriteDialogTest, ChangesOnlyReplaysTheJournal) {
    add_journal_entry("119", 1, 1);
    scr.push_key(KEY_DOWN);
    scr.push_key(KEY_ENTER);
    write_dialog(nullptr);
    EXPECT_STREQ(status_text, "DONE");
    EXPECT_EQ(journal_exists(), 0);
    // After the last command the unit's identity is asked again: its answers are in step.
    EXPECT_EQ(unit.lines, (std::vector<std::string>{"000", "000", "002?", "003?", "119", "002?", "003?", "001"}));
}

} // namespace
} // namespace kova::test
