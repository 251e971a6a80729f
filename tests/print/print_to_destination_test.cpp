// The print dialog driven on a memory screen, printing through the real printer layer
// to a file and to a FIFO that nobody reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "fake_ui.h"
#include "files/settings_file.h"
#include "files/temp_dir.h"
#include "platform/os/clock.h"
#include "platform/kit/kit.h"
#include "platform/printer/printer.h"
#include "platform/term/screen.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_screen.h"
#include "print/print_report.h"
#include "print/spooler.h"

namespace fs = std::filesystem;

namespace kova {
namespace {

using test::read_all;

// The dialog tests point KOVA_LPT1 at a destination, push every key onto the memory screen and
// only then call print_dialog, which takes its input from that script until the job ends. The
// outcome is read from status_text and from the bytes at the destination. SetUp gives each test
// its own directory tree, working directory and spooler, and TearDown puts the shared globals and
// the environment back so that no test sees another's port or mode.
class PrintToDestinationTest : public ::testing::Test {
protected:
    MemoryScreen scr;
    FakeClock fake_clock;
    test::FakeUi fake;
    fs::path root, old_cwd;

    void SetUp() override {
        set_printer_driver(nullptr);
        root = fs::path(KOVA_BINARY_DIR) / "test_tmp" /
               (std::string("print-dest.") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "cwd");
        old_cwd = fs::current_path();
        fs::current_path(root / "cwd");
        kit_init(&scr);
        set_clock(&fake_clock);
        set_ui(&fake);
        reset_config_image();
        no_data_loaded = 0;
        printer_port = 0;
        HandlerMode = MODE_PRINT;
        // The 0 is the keep flag: the spooler starts with empty queues.
        ASSERT_EQ(spooler_start(0, (root / "spool").c_str()), SPOOL_STARTED);
    }
    void TearDown() override {
        spooler_cleanup();
        ::unsetenv("KOVA_LPT1");
        set_ui(nullptr);
        kit_shutdown();
        set_clock(nullptr);
        HandlerMode = MODE_IDLE;
        // Leave the tree before deleting it, since the working directory lies inside it.
        fs::current_path(old_cwd);
        fs::remove_all(root);
    }
    void print_named(const char* name) {
        // Enter alone prints the current settings, so a Tab must come first to reach the file
        // name.
        scr.push_key(KEY_TAB);
        scr.push_text(name);
        scr.push_key(KEY_TAB);
        scr.push_key(KEY_ENTER);
    }
};

TEST_F(PrintToDestinationTest, CurrentSettingsToAFile) {
    fs::path out = root / "lpt1.out";
    ::setenv("KOVA_LPT1", out.c_str(), 1);
    // The reference is written in file mode, then the mode goes back to what the dialog runs in.
    HandlerMode = MODE_WRITE_FILE;
    ASSERT_EQ(write_settings_file((root / "ref.txt").c_str()), 1);
    HandlerMode = MODE_PRINT;
    ASSERT_EQ(printer_ready_test(), 1);
    scr.push_key(KEY_ENTER);
    print_dialog();
    EXPECT_STREQ(status_text, "PRINT DONE");
    EXPECT_EQ(read_all(out), read_all(root / "ref.txt") + "\f");
    EXPECT_FALSE(fs::exists("m8420.tmp"));
    // A second report follows the first one.
    scr.push_key(KEY_ENTER);
    print_dialog();
    EXPECT_EQ(read_all(out), read_all(root / "ref.txt") + "\f" + read_all(root / "ref.txt") + "\f");
}

TEST_F(PrintToDestinationTest, NamedFileToAFileIsPrintedUnchanged) {
    fs::path out = root / "lpt1.out";
    ::setenv("KOVA_LPT1", out.c_str(), 1);
    std::string text;
    // These lines come to 1890 bytes, so at 150 bytes a spooler step the job spans 13 pieces, the
    // last of 90.
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
    { std::ofstream("notes.txt", std::ios::binary) << text; }
    print_named("notes.txt");
    print_dialog();
    EXPECT_STREQ(status_text, "PRINT DONE");
    EXPECT_EQ(read_all(out), text + "\f");
    EXPECT_EQ(read_all("notes.txt"), text);
}

TEST_F(PrintToDestinationTest, UnreachablePrinterIsNotReady) {
    ::setenv("KOVA_LPT1", (root / "missing-dir" / "out").c_str(), 1);
    EXPECT_EQ(printer_ready_test(), 0);
    EXPECT_TRUE(fake.saw("error 5"));
}

TEST_F(PrintToDestinationTest, EscCancelsAFifoThatNobodyReads) {
    fs::path fifo = root / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO without a reader counts as not ready, so this end must be open before the ready test.
    // O_NONBLOCK lets the open return with no writer yet.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);   // open, but never read
    ASSERT_GE(reader, 0);
    ::setenv("KOVA_LPT1", fifo.c_str(), 1);
    ASSERT_EQ(printer_ready_test(), 1);
    { std::ofstream("big.txt", std::ios::binary) << std::string(400000, 'b'); }
    print_named("big.txt");
    // The file needs 2667 pieces of 150 bytes, while a Linux pipe holds 65536 bytes by default,
    // filled by about 437.
    for (int i = 0; i < 3000; ++i) scr.push_timeout();
    scr.push_key(KEY_ESC);
    // These must be left over: exactly five remaining means Esc was the last event taken.
    for (int i = 0; i < 5; ++i) scr.push_timeout();
    print_dialog();
    EXPECT_EQ(scr.script.size(), 5u) << "Esc ended the job";
    EXPECT_EQ(scr.last_timeout_ms, 50) << "the FIFO was full when Esc came";
    EXPECT_STREQ(status_text, "PRINT CANCEL");
    EXPECT_FALSE(spooler_busy());
    EXPECT_TRUE(fs::exists("big.txt"));
    ::close(reader);
}

} // namespace
} // namespace kova
