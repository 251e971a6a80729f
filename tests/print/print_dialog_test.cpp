#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "fake_ui.h"
#include "files/settings_file.h"
#include "platform/clock.h"
#include "platform/kit.h"
#include "platform/printer_memory.h"
#include "platform/screen.h"
#include "print/print_report.h"
#include "print/spooler.h"

namespace fs = std::filesystem;

namespace kova {
namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Remembers what the screen showed each time the status word was redrawn, so the
// progress dialog can be seen while it is up.
class ScreenUi : public test::FakeUi {
public:
    MemoryScreen* scr = nullptr;
    std::vector<std::string> statuses, screens;
    void redraw_status_field(int f) override {
        FakeUi::redraw_status_field(f);
        statuses.push_back(status_text);
        screens.push_back(scr->dump());
    }
};

class PrintDialogTest : public ::testing::Test {
public:
    MemoryScreen scr;
    FakeClock fake_clock;
    ScreenUi fake;
    ScopedMemoryPrinter printer;
    MemoryPrinterChannel* lpt = nullptr;
    fs::path root, old_cwd;

    void SetUp() override {
        root = fs::path(KOVA_BINARY_DIR) / "test_tmp" /
               (std::string("print.") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "cwd");
        old_cwd = fs::current_path();
        fs::current_path(root / "cwd");
        kit_init(&scr);
        set_clock(&fake_clock);
        fake.scr = &scr;
        set_ui(&fake);
        reset_config_image();
        no_data_loaded = 0;
        printer_port = 0;
        HandlerMode = MODE_PRINT;
        set_status_text("IDLE");
        lpt = &printer.driver.channels[0];
        ASSERT_EQ(spooler_start(0, (root / "spool").c_str()), SPOOL_STARTED);
    }
    void TearDown() override {
        spooler_cleanup();
        set_ui(nullptr);
        kit_shutdown();
        set_clock(nullptr);
        HandlerMode = MODE_IDLE;
        printer_port = 0;
        fs::current_path(old_cwd);
        fs::remove_all(root);
    }
    std::string settings_text() {
        HandlerMode = MODE_WRITE_FILE;
        EXPECT_EQ(write_settings_file((root / "reference.txt").c_str()), 1);
        HandlerMode = MODE_PRINT;
        return read_all(root / "reference.txt");
    }
    // Moves from the first button to the file name and types it, then chooses PRINT.
    void print_named(const char* name) {
        scr.push_key(KEY_TAB);
        scr.push_text(name);
        scr.push_key(KEY_TAB);
        scr.push_key(KEY_ENTER);
    }
    bool progress_seen_at(const char* status) {
        for (size_t i = 0; i < fake.statuses.size(); ++i)
            if (fake.statuses[i] == status)
                return fake.screens[i].find("Printing configuration file") != std::string::npos &&
                       fake.screens[i].find("WARNING: May exceed 40 pages") != std::string::npos &&
                       fake.screens[i].find("Press <ESC> to cancel print job...") != std::string::npos;
        return false;
    }
};

TEST_F(PrintDialogTest, ReadyTestFollowsTheStatusByte) {
    struct { int status; int ready; } cases[] = {
        {0x90, 1}, {0x00, 0}, {0x01, 0}, {0x08, 0}, {0x20, 0}, {0x91, 0}, {0xB0, 0},
    };
    for (auto c : cases) {
        fake.events.clear();
        printer_port = 5;
        printer.driver.channels[5].status = c.status;
        EXPECT_EQ(printer_ready_test(), c.ready) << std::hex << c.status;
        EXPECT_EQ(fake.saw("error 5"), c.ready == 0) << std::hex << c.status;
    }
}

TEST_F(PrintDialogTest, CurrentSettingsPrintTheSettingsTextThenAFormFeed) {
    std::string expected = settings_text();
    ASSERT_GT(expected.size(), 1000u);
    scr.push_key(KEY_ENTER);   // the cursor starts on <Print Current Settings>
    print_dialog();
    EXPECT_EQ(lpt->output, expected + "\f");
    EXPECT_EQ(lpt->chars, "\f");
    EXPECT_FALSE(fs::exists("m8420.tmp"));
    EXPECT_STREQ(status_text, "PRINT DONE");
    EXPECT_TRUE(progress_seen_at("PRINT DONE"));
    ASSERT_GE(fake.statuses.size(), 2u);
    EXPECT_EQ(fake.statuses[fake.statuses.size() - 2], "PRINTING");
    EXPECT_EQ(HandlerMode, MODE_PRINT);
    EXPECT_FALSE(scr.contains("PRINT DATA")) << "the dialog is removed";
    for (auto& e : fs::directory_iterator(root / "spool"))
        EXPECT_NE(e.path().filename().string()[0], 'X') << "spool copy left: " << e.path();
}

TEST_F(PrintDialogTest, NamedFilePrintsUnchangedAndStays) {
    std::string text = "line one\r\nline two\r\n\x1A";
    { std::ofstream("site.txt", std::ios::binary) << text; }
    print_named("site.txt");
    print_dialog();
    EXPECT_EQ(lpt->output, text + "\f");
    EXPECT_EQ(read_all("site.txt"), text);
    EXPECT_STREQ(status_text, "PRINT DONE");
}

TEST_F(PrintDialogTest, EscDuringPrintingCancelsWithinOneStep) {
    lpt->take_per_write = 0;   // a destination that takes nothing, like a full pipe
    scr.push_key(KEY_ENTER);
    scr.push_timeout();
    scr.push_timeout();
    scr.push_key(KEY_ESC);
    print_dialog();
    EXPECT_EQ(lpt->writes, 3) << "one step per wait, none after Esc";
    EXPECT_EQ(scr.last_timeout_ms, 50) << "a blocked printer is waited for, not polled";
    EXPECT_STREQ(status_text, "PRINT CANCEL");
    EXPECT_TRUE(progress_seen_at("PRINT CANCEL"));
    EXPECT_FALSE(fake.saw("error 5"));
    EXPECT_EQ(lpt->initialised, 1);
    EXPECT_EQ(lpt->chars, "\f");
    EXPECT_FALSE(spooler_busy());
    EXPECT_EQ(spooler_queue_length(0), 0);
    EXPECT_FALSE(fs::exists("m8420.tmp"));
}

TEST_F(PrintDialogTest, PrinterFailingMidJobReportsPrintError) {
    lpt->fail_after = 300;
    scr.push_key(KEY_ENTER);
    print_dialog();
    EXPECT_STREQ(status_text, "PRINT ERROR");
    EXPECT_TRUE(progress_seen_at("PRINT ERROR"));
    EXPECT_TRUE(fake.saw("error 5"));
    EXPECT_EQ(lpt->initialised, 1);
    EXPECT_EQ(lpt->chars, "\f");
    EXPECT_EQ(spooler_channel_state(0), CHANNEL_IDLE);
}

TEST_F(PrintDialogTest, DeviceThatWillNotOpenIsAnErrorNotDone) {
    lpt->open_fails = true;
    scr.push_key(KEY_ENTER);
    print_dialog();
    EXPECT_STREQ(status_text, "PRINT ERROR");
    EXPECT_TRUE(fake.saw("error 5"));
    EXPECT_EQ(spooler_queue_length(0), 0) << "the job is dropped with the cancel";
    EXPECT_EQ(lpt->chars, "\f");
}

TEST_F(PrintDialogTest, JobsOnOtherChannelsDoNotEndTheProgress) {
    printer_port = 1;
    { std::ofstream("site.txt", std::ios::binary) << std::string(1000, 'x'); }
    printer.driver.channels[4].take_per_write = 0;
    ASSERT_EQ(queue_job("site.txt", 1, 4), 0);   // background job on COM2, stuck
    print_named("site.txt");
    print_dialog();
    EXPECT_STREQ(status_text, "PRINT DONE");
    EXPECT_EQ(printer.driver.channels[1].output, std::string(1000, 'x') + "\f");
    EXPECT_EQ(spooler_channel_state(4), CHANNEL_PRINTING);
}

TEST_F(PrintDialogTest, RefusalsKeepTheDialogOpen) {
    struct Case {
        const char* what;
        void (*prepare)(PrintDialogTest&);
        const char* event;
        const char* status;
    } cases[] = {
        {"no data", [](PrintDialogTest& t) { t.fake.no_data_answer = 0; t.scr.push_key(KEY_ENTER); },
         "no_data?", "IDLE"},
        {"missing file", [](PrintDialogTest& t) { t.print_named("nope.txt"); }, "file_notice", "IDLE"},
        {"fifo", [](PrintDialogTest& t) { ::mkfifo("pipe", 0600); t.print_named("pipe"); },
         "file_notice", "IDLE"},
        {"empty name", [](PrintDialogTest& t) { t.scr.push_key(KEY_TAB); t.scr.push_key(KEY_TAB);
                                                t.scr.push_key(KEY_ENTER); }, "file_notice", "IDLE"},
        {"spooler down", [](PrintDialogTest& t) { spooler_cleanup(); t.scr.push_key(KEY_ENTER); },
         "error 5", "WRITING FILE"},
        {"report not written", [](PrintDialogTest& t) {
             fs::create_directories("m8420.tmp/keep");
             t.scr.push_key(KEY_ENTER); }, "error 2", "FAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.events.clear();
        fake.no_data_answer = 1;
        set_status_text("IDLE");
        c.prepare(*this);
        scr.push_key(KEY_F2);   // marks the point where the dialog waits again
        scr.push_key(KEY_ESC);
        print_dialog();
        EXPECT_TRUE(fake.saw(c.event));
        EXPECT_STREQ(status_text, c.status);
        EXPECT_TRUE(scr.script.empty()) << "the dialog went on reading keys after the refusal";
        EXPECT_EQ(lpt->output, "");
        EXPECT_EQ(HandlerMode, MODE_PRINT);
        spooler_start(0, (root / "spool").c_str());
    }
    EXPECT_TRUE(fs::exists("m8420.tmp/keep"));
}

TEST_F(PrintDialogTest, CancelAndEscLeaveWithoutPrinting) {
    const int keys[][3] = {{KEY_ESC, 0, 0}, {'C', KEY_ENTER, 0}, {KEY_TAB, KEY_TAB, KEY_TAB}};
    for (const auto& k : keys) {
        for (int key : k) if (key) scr.push_key(key);
        if (k[2] == KEY_TAB) scr.push_key(KEY_ENTER);   // Enter on <CANCEL>
        print_dialog();
        EXPECT_TRUE(scr.script.empty());
    }
    EXPECT_EQ(lpt->output, "");
    EXPECT_TRUE(fake.events.empty());
}

} // namespace
} // namespace kova
