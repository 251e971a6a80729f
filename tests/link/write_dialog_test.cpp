// The write dialog on a memory screen, with a scripted unit behind the link.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "link/transfer_log.h"
#include "link/transfers.h"
#include "link_fixture.h"
#include "platform/kit/kit.h"
#include "platform/term/screen.h"
#include "platform/testing/memory_screen.h"

namespace kova::test {
namespace {

// Runs the write dialog on a memory screen with its keys queued beforehand, then judges it by the
// lines that reached the scripted unit, the status text and whether the journal still exists. The
// idle hook takes no arguments, so the screen to copy and the copy itself are kept in these
// variables. A success is expected to remove the journal, while a failure must keep it so that the
// changes can still be sent.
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
        // The kit works on scr, a member of this fixture, so it is shut down before the fixture
        // goes away.
        kit_shutdown();
        set_transfer_log_path(nullptr);
        LinkTest::TearDown();
    }
    MemoryScreen scr;
};

TEST_F(WriteDialogTest, ShowsItsButtonsAndEscWritesNothing) {
    shown_screen = &scr;
    set_idle_hook(capture_screen);
    // A wait without a key comes before Esc, so there is a moment at which the open dialog can be
    // copied.
    scr.push_timeout();
    scr.push_key(KEY_ESC);
    write_dialog(nullptr);
    // The hook is global and would otherwise go on copying a screen that is destroyed with this
    // test.
    set_idle_hook(nullptr);
    for (const char* text : {"WRITE SETTINGS TO UNIT", " <ALL Settings> ", " <CHANGES Only> ",
                             " <CANCEL> ", "Write all settings to unit"})
        EXPECT_NE(shown.find(text), std::string::npos) << text;
    EXPECT_TRUE(unit.lines.empty());
    EXPECT_STREQ(status_text, "IDLE");
}

TEST_F(WriteDialogTest, AllSettingsSuccessDeletesTheJournalAndCloses) {
    // The journal has to exist beforehand, or its absence afterwards would prove nothing.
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
    // The failed write leaves the dialog open, so Esc is needed to close it.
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
    // One notice for each Enter: a single one would mean that the dialog closed after the first.
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(unit.lines.empty());
    EXPECT_STREQ(status_text, "READY");
}

// An edit the journal could not take would be missing from the unit after a CHANGES Only
// that says DONE: CHANGES Only says why instead, sends nothing and stays; ALL Settings
// brings the unit up to memory, and after it CHANGES Only has nothing to send.
TEST_F(WriteDialogTest, ChangesOnlyAfterAnEditTheJournalCouldNotTakeSaysWhy) {
    const struct {
        const char* name;
        bool directory;   // else a directory on the journal's way is missing
        const char* notice;
    } cases[] = {
        {"directory at the name", true,
         "notice CHANGES NOT JOURNALLED: changes.dat is a directory. ALL Settings sends every edit."},
        {"no such directory", false,
         "notice CHANGES NOT JOURNALLED: changes.dat: No such file or directory. ALL Settings sends every edit."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string at = c.directory ? journal : (dir / "gone" / "changes.dat").string();
        if (c.directory) std::filesystem::create_directory(journal);
        set_journal_path(at.c_str());
        add_journal_entry("119", 1, 1);
        ASSERT_EQ(changes_pending, 1);
        ui.fake.events.clear();
        unit.lines.clear();
        set_status_text("IDLE");
        scr.push_key(KEY_DOWN);
        scr.push_key(KEY_ENTER);   // CHANGES Only: refused, the dialog stays
        scr.push_key(KEY_UP);
        scr.push_key(KEY_ENTER);   // ALL Settings: done, the dialog closes
        write_dialog(nullptr);
        EXPECT_EQ(ui.fake.first_starting("notice "), c.notice);
        EXPECT_FALSE(ui.fake.saw("file_notice")) << "not \"NOT BEEN MODIFIED\"";
        EXPECT_STREQ(status_text, "DONE");
        EXPECT_GT(unit.lines.size(), 500u);
        EXPECT_EQ(std::count(unit.lines.begin(), unit.lines.end(), "001"), 1) << "CHANGES Only never connected";

        ui.fake.events.clear();
        scr.push_key(KEY_DOWN);
        scr.push_key(KEY_ENTER);
        scr.push_key(KEY_ESC);
        write_dialog(nullptr);
        EXPECT_EQ(ui.fake.events.front(), "file_notice") << "the unit now equals memory";
        std::filesystem::remove_all(journal);
        set_journal_path(journal.c_str());
    }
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
