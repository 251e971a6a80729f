/*
 * Runs the print dialog and the spooler behind it against an in-memory screen and printer, then
 * compares the printer's bytes, the status word and the error causes with what an operator should
 * get. Keys are queued first and print_dialog() is called afterwards, so a test's whole script has
 * to be in place before the call. Some tests also put jobs in the queue themselves and turn the
 * spooler by hand, to stand for work an earlier run left behind. The clock, the screen, the
 * current directory and the mode variables are process-wide, so the fixture sets them before a
 * test and puts them back after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "fake_ui.h"
#include "files/settings_file.h"
#include "files/temp_dir.h"
#include "platform/os/clock.h"
#include "platform/kit/kit.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_screen.h"
#include "platform/testing/printer_memory.h"
#include "platform/term/screen.h"
#include "print/print_report.h"
#include "print/spooler.h"

namespace fs = std::filesystem;

namespace kova {
namespace {

using test::read_all;

// Remembers what the screen showed each time the status word was redrawn, so the
// progress dialog can be seen while it is up.
class ScreenUi : public test::FakeUi {
public:
    // Borrowed from the fixture, and must be set before the first status redraw, which
    // dereferences it unchecked.
    MemoryScreen* scr = nullptr;
    // Filled together, one entry per redraw, so the same index in both gives a status word and the
    // screen it appeared on.
    std::vector<std::string> statuses, screens;
    std::vector<std::string> status_at_error;   // the status word as each error dialog came up
    std::function<void()> on_error;             // what pressing OK there changes
    // The base class goes first, so its own handling of the redraw is done before the word and the
    // screen are recorded.
    void redraw_status_field(int f) override {
        FakeUi::redraw_status_field(f);
        statuses.push_back(status_text);
        screens.push_back(scr->dump());
    }
    // The status word is saved before the base class handles the error, and on_error runs after
    // it, so a test can repair the printer at the moment the operator would have dismissed the
    // dialog.
    void general_error_dialog(int code) override {
        status_at_error.emplace_back(status_text);
        FakeUi::general_error_dialog(code);
        if (on_error) on_error();
    }
};

class PrintDialogTest : public ::testing::Test {
public:
    MemoryScreen scr;
    FakeClock fake_clock;
    ScreenUi fake;
    ScopedMemoryPrinter printer;
    // Points into the driver's channel array. Tests reset a channel by assigning a fresh value to
    // it, which leaves this pointer good.
    MemoryPrinterChannel* lpt = nullptr;
    fs::path root, old_cwd;

    void SetUp() override {
        root = fs::path(KOVA_BINARY_DIR) / "test_tmp" /
               (std::string("print.") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left files here, and an old spool directory
        // could bring its jobs into this test.
        fs::remove_all(root);
        fs::create_directories(root / "cwd");
        old_cwd = fs::current_path();
        // Relative names such as site.txt and m8420.tmp now land in a directory of this test's
        // own, apart from the spool directory beside it.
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
        // Comes last, once the screen, clock and UI it may need are installed. ASSERT ends the
        // test here if the spooler does not start, as nothing after it would mean anything.
        ASSERT_EQ(spooler_start(0, (root / "spool").c_str()), SPOOL_STARTED);
    }
    // The spooler is shut down while its directory still exists, and the current directory is
    // moved out of root before root is deleted.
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
    // Builds the expected report with the program's own settings writer, so the tests check that
    // the report matches the settings file and not a fixed text. The mode is switched for the
    // write and set back to MODE_PRINT, which the dialog tests rely on.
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
    // Judges the first redraw that showed this status: the three lines must all be on that one
    // screen. False also when the status was never shown.
    bool progress_seen_at(const char* status) {
        for (size_t i = 0; i < fake.statuses.size(); ++i)
            if (fake.statuses[i] == status)
                return fake.screens[i].find("Printing configuration file") != std::string::npos &&
                       fake.screens[i].find("WARNING: May exceed 40 pages") != std::string::npos &&
                       fake.screens[i].find("Press <ESC> to cancel print job...") != std::string::npos;
        return false;
    }
};

// Having the two bits of 0x90 set is not enough: 0x91 and 0xB0 contain them and are still refused
// because of one more bit.
TEST_F(PrintDialogTest, ReadyTestFollowsTheStatusByte) {
    struct { int status; int ready; } cases[] = {
        {0x90, 1}, {0x00, 0}, {0x01, 0}, {0x08, 0}, {0x20, 0}, {0x91, 0}, {0xB0, 0},
    };
    for (auto c : cases) {
        fake.events.clear();
        // The 5 in "error 5" is the error's code and not this port: the tests that print on port 0
        // look for the same event.
        printer_port = 5;
        printer.driver.channels[5].status = c.status;
        EXPECT_EQ(printer_ready_test(), c.ready) << std::hex << c.status;
        EXPECT_EQ(fake.saw("error 5"), c.ready == 0) << std::hex << c.status;
    }
}

TEST_F(PrintDialogTest, CurrentSettingsPrintTheSettingsTextThenAFormFeed) {
    std::string expected = settings_text();
    // Guards the comparison below, which an empty or stunted reference text could satisfy without
    // proving anything.
    ASSERT_GT(expected.size(), 1000u);
    scr.push_key(KEY_ENTER);   // the cursor starts on <Print Current Settings>
    print_dialog();
    EXPECT_EQ(lpt->output, expected + "\f");
    // The form feed is the one byte sent by itself; the settings text went out by the block route,
    // since output holds both.
    EXPECT_EQ(lpt->chars, "\f");
    EXPECT_FALSE(fs::exists("m8420.tmp"));
    EXPECT_STREQ(status_text, "PRINT DONE");
    EXPECT_TRUE(progress_seen_at("PRINT DONE"));
    ASSERT_GE(fake.statuses.size(), 2u);
    // The last entry is PRINT DONE, so the one before it shows that PRINTING came directly ahead
    // of the end.
    EXPECT_EQ(fake.statuses[fake.statuses.size() - 2], "PRINTING");
    EXPECT_EQ(HandlerMode, MODE_PRINT);
    EXPECT_FALSE(scr.contains("PRINT DATA")) << "the dialog is removed";
    for (auto& e : fs::directory_iterator(root / "spool"))
        EXPECT_NE(e.path().filename().string()[0], 'X') << "spool copy left: " << e.path();
}

TEST_F(PrintDialogTest, NamedFilePrintsUnchangedAndStays) {
    // Carriage returns and a trailing 0x1A are bytes that a text-mode copy might translate or stop
    // at. They must reach the printer as they are.
    std::string text = "line one\r\nline two\r\n\x1A";
    { std::ofstream("site.txt", std::ios::binary) << text; }
    print_named("site.txt");
    print_dialog();
    EXPECT_EQ(lpt->output, text + "\f");
    EXPECT_EQ(read_all("site.txt"), text);
    EXPECT_STREQ(status_text, "PRINT DONE");
    // Only the report announces itself with PRINTING; a named file goes straight to the progress.
    EXPECT_EQ(fake.statuses, std::vector<std::string>{"PRINT DONE"});
}

TEST_F(PrintDialogTest, PrintErrorsNameThePrinterAndWhatWentWrong) {
    // Failures of the printer itself. A status of 0 is checked through printer_ready_test() alone;
    // the other rows print a file through the dialog.
    struct Case {
        const char* name;
        // A leading '|' makes the rest a command that is fed the job; otherwise it is a path. The
        // cause shown to the operator drops the '|'.
        const char* destination;   // of LPT1
        int status;
        bool open_fails;
        // Bytes taken before writes start to fail; -1 for no such failure.
        long fail_after;
        const char* cause;
    };
    const Case cases[] = {
        {"not ready", "|lp -d office", 0, false, -1, "lp -d office: command not found"},
        {"device not ready", "/dev/usb/lp0", 0, false, -1, "/dev/usb/lp0: cannot be written"},
        {"command would not start", "|lp", PRINTER_STATUS_READY, true, -1, "lp: could not be started"},
        {"command stopped", "|lp", PRINTER_STATUS_READY, false, 10, "lp: stopped taking data"},
    };
    // Failures a print command reports when it ends, after it has taken the job. The rows show
    // what gives way as the report gets longer: first the command's arguments, then its name, then
    // the tail of the report itself.
    struct CommandCase {
        const char* name;
        const char* destination;
        const char* says;    // what the command's end reports
        const char* cause;   // the dialog's bottom line: the command's words, fitted
    };
    const CommandCase command_cases[] = {
        {"fits with the command", "|lp -d office", "lp: No default destination", "lp -d office: No default destination"},
        {"fits with its name", "|lp -d office", "ended by signal 9 (Killed)", "lp: ended by signal 9 (Killed)"},
        {"fits alone", "|lp -d nosuch", "lp: Error - The printer or class does not exist.",
         ": The printer or class does not exist."},
        {"cut at a word", "|lp -d bad", "lp: Destination \"bad\" is not accepting jobs.",
         ": Destination \"bad\" is not accepting..."},
        {"another command", "|/usr/local/bin/myprint", "exited with status 3", "/usr/local/bin/myprint: exited with status 3"},
    };
    { std::ofstream("site.txt", std::ios::binary) << std::string(400, 'x'); }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set after the spooler was started and still expected in the cause, so the destination
        // has to be looked up when it is used and not once at the start.
        ASSERT_EQ(::setenv("KOVA_LPT1", c.destination, 1), 0);
        fake.events.clear();
        fake.causes.clear();
        *lpt = MemoryPrinterChannel{};
        lpt->status = c.status;
        lpt->open_fails = c.open_fails;
        lpt->fail_after = c.fail_after;
        if (c.status == 0) {
            EXPECT_EQ(printer_ready_test(), 0);
        } else {
            print_named("site.txt");
            print_dialog();
            EXPECT_STREQ(status_text, "PRINT ERROR");
        }
        // Stops the test before back() is called on a list that might be empty.
        ASSERT_TRUE(fake.saw("error 5"));
        EXPECT_EQ(fake.causes.back(), c.cause);
    }
    for (const auto& c : command_cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::setenv("KOVA_LPT1", c.destination, 1), 0);
        fake.causes.clear();
        *lpt = MemoryPrinterChannel{};
        // Makes the channel act as a print command, with a whole job as one run, so that
        // finish_fails has an end of job to be reported at.
        lpt->one_job = true;
        lpt->finish_fails = c.says;
        print_named("site.txt");
        print_dialog();
        EXPECT_STREQ(status_text, "PRINT ERROR");
        ASSERT_EQ(fake.causes.size(), 1u);
        EXPECT_EQ(fake.causes.back(), c.cause);
    }
    ::unsetenv("KOVA_LPT1");
}

// The directory gives up whole leading components so that the reason beside it stays
// whole on the dialog's bottom line (37 characters).
TEST_F(PrintDialogTest, NoSpoolDirectoryIsNamedWithTheSystemsReason) {
    { std::ofstream(root / "file") << "x"; }
    // The link leads to a real directory, so the refusal below is about the link itself and not
    // about a missing target.
    fs::create_directories(root / "real");
    fs::create_symlink(root / "real", root / "link");
    const std::string long_name(40, 'k');
    // With 37 characters to fill, ".../kova-1000: No such file or directory" would take 40, so the
    // ".../" goes too and 36 remain. ".../file/kova-1000: Not a directory" takes 35 and keeps its
    // parent. The last component is kept whole even when it alone is too long, as the 40 k's show.
    struct Case {
        fs::path dir;
        std::string cause;
    } cases[] = {
        {root / "no-such" / "kova", ".../kova: No such file or directory"},
        {root / "file" / "kova-1000", ".../file/kova-1000: Not a directory"},
        {root / "no-such" / "kova-1000", "kova-1000: No such file or directory"},
        {root / "link", ".../link: a symbolic link"},
        {root / "no-such" / long_name, long_name + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        fake.causes.clear();
        // The failed start hands back a code; the reason behind it has to be remembered until the
        // operator tries to print.
        ASSERT_EQ(spooler_start(1, c.dir.c_str()), SPOOL_QUEUE_FILE_FAILED);
        scr.push_key(KEY_ENTER);   // <Print Current Settings>: the dialog stays after the error
        scr.push_key(KEY_ESC);
        print_dialog();
        ASSERT_FALSE(fake.causes.empty());
        EXPECT_EQ(fake.causes.front(), c.cause);
        // The temporary report is removed even though it could not be queued.
        EXPECT_FALSE(fs::exists("m8420.tmp"));
    }
}

TEST_F(PrintDialogTest, TheFormFeedJoinsTheUsersJobNotOneAheadOfIt) {
    lpt->one_job = true;
    { std::ofstream("earlier.txt", std::ios::binary) << "left by an earlier run|"; }
    { std::ofstream("site.txt", std::ios::binary) << "the user's job"; }
    // Nothing turns the spooler between here and the dialog, so this job is still waiting when the
    // user's job is queued behind it.
    ASSERT_EQ(queue_job("earlier.txt", 1, 0), 0);
    print_named("site.txt");
    print_dialog();
    EXPECT_STREQ(status_text, "PRINT DONE");
    // One form feed for the two jobs: the earlier one gets none of its own with another waiting
    // behind it.
    EXPECT_EQ(lpt->output, "left by an earlier run|the user's job\f");
    // output_at_finish is the output as it stood when the job was closed, so equality means that
    // nothing was sent afterwards.
    EXPECT_EQ(lpt->output_at_finish, lpt->output) << "the form feed is inside the user's job";
    EXPECT_EQ(lpt->titles, (std::vector<std::string>{"earlier.txt", "site.txt"}));
}

// Whatever the end, the form feed comes after what was printed and, on a print command,
// before its input closes, so that it is part of the job.
TEST_F(PrintDialogTest, AFormFeedEndsEveryJobDoneCancelledOrFailed) {
    struct Case {
        const char* name;
        bool command;
        // Limits what one write takes. With 100 of the 400 bytes taken at a time, Esc finds the
        // job partly printed; -1 sets no limit.
        int take_per_write;
        long fail_after;
        const char* fails;
        bool esc;
        // In the cancelled command case 100 bytes were taken and 60 are given back, which leaves
        // the 40 in printed.
        int held;             // bytes in flight when Esc comes: taken back
        const char* status;
        size_t printed;       // of the job, before the form feed
    };
    const Case cases[] = {
        {"done", false, -1, -1, nullptr, false, 0, "PRINT DONE", 400},
        {"done on a command", true, -1, -1, nullptr, false, 0, "PRINT DONE", 400},
        {"cancelled", false, 100, -1, nullptr, true, 0, "PRINT CANCEL", 100},
        {"cancelled on a command", true, 100, -1, nullptr, true, 60, "PRINT CANCEL", 40},
        {"failed", false, -1, 160, nullptr, false, 0, "PRINT ERROR", 160},
        {"refused by a command", true, -1, -1, "lp: not accepting jobs", false, 0, "PRINT ERROR", 400},
    };
    { std::ofstream("site.txt", std::ios::binary) << std::string(400, 'x'); }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *lpt = MemoryPrinterChannel{};
        lpt->one_job = c.command;
        lpt->take_per_write = c.take_per_write;
        lpt->fail_after = c.fail_after;
        lpt->finish_fails = c.fails;
        lpt->held = c.held;
        if (c.fail_after >= 0) lpt->fail_after = c.fail_after;
        print_named("site.txt");
        // Queued behind the keys that start the print, so it is the progress dialog that reads it
        // and not the print dialog.
        if (c.esc) scr.push_key(KEY_ESC);
        print_dialog();
        EXPECT_STREQ(status_text, c.status);
        EXPECT_EQ(lpt->chars, "\f");
        EXPECT_EQ(lpt->output, std::string(c.printed, 'x') + "\f");
        if (c.command) {
            EXPECT_EQ(lpt->output_at_finish, lpt->output) << "the form feed came after the input closed";
        }
        // Data in flight is thrown away once for a cancel, and not at all for a job that ended or
        // failed.
        EXPECT_EQ(lpt->discards, c.esc ? 1 : 0);
        // The next case uses the same spooler, so a job left active or queued here would print
        // into its output.
        EXPECT_EQ(spooler_channel_state(0), CHANNEL_IDLE);
        EXPECT_EQ(spooler_queue_length(0), 0);
    }
}

// A job printing in the background (one an earlier run left queued) that fails is told
// when it fails, as a followed job is, and the user's next print is neither failed nor
// cancelled by it.
TEST_F(PrintDialogTest, ABackgroundFailureIsToldAtOnceAndSparesTheNextPrint) {
    struct Case {
        const char* name;
        int channel;                                    // of the background job
        const char* destination;                        // of its printer
        // Applied to a freshly reset channel, so a row states just what is wrong with its printer.
        std::function<void(MemoryPrinterChannel&)> breaks;
        bool mended;                                    // the printer works again before the print
        const char* cause;
        // A printer that fails while printing loses the job; one that cannot be opened keeps it
        // queued, hence the 1 in the last row.
        long left_queued;                               // on its printer after the user's print
    };
    const Case cases[] = {
        {"LPT1 stops taking data", 0, "/dev/null", [](MemoryPrinterChannel& c) { c.fail_after = 100; }, true,
         "/dev/null: write failed", 0},
        {"the print command on LPT1 refuses it", 0, "|lp -d office",
         [](MemoryPrinterChannel& c) {
             c.one_job = true;
             c.finish_fails = "lp: Destination \"office\" is not accepting jobs.";
         },
         true, "lp: Destination \"office\" is not...", 0},
        {"LPT2 stops taking data", 1, "/dev/null", [](MemoryPrinterChannel& c) { c.fail_after = 0; }, false,
         "/dev/null: write failed", 0},
        {"LPT2 will not open: told once, its job waits", 1, "/dev/null",
         [](MemoryPrinterChannel& c) { c.open_fails = true; }, false, "/dev/null: cannot be opened", 1},
    };
    { std::ofstream("earlier.txt", std::ios::binary) << std::string(400, 'e'); }
    { std::ofstream("site.txt", std::ios::binary) << "the user's job"; }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one spooler and one set of channels, so jobs, channel settings and
        // recorded errors of the previous case are dropped first.
        cancel_all_printing();
        for (auto& ch : printer.driver.channels) ch = MemoryPrinterChannel{};
        fake.events.clear();
        fake.causes.clear();
        fake.status_at_error.clear();
        set_status_text("IDLE");
        ASSERT_EQ(::setenv(c.channel == 0 ? "KOVA_LPT1" : "KOVA_LPT2", c.destination, 1), 0);
        MemoryPrinterChannel& background = printer.driver.channels[c.channel];
        c.breaks(background);
        ASSERT_EQ(queue_job("earlier.txt", 1, c.channel), 0);
        // Stops at the first error, and after 8 steps at the latest, so a failure that is not told
        // makes the test fail and not hang.
        for (int step = 0; step < 8 && fake.causes.empty(); ++step) background_print_step();
        ASSERT_EQ(fake.causes.size(), 1u) << "told when it failed";
        EXPECT_EQ(fake.causes.back(), c.cause);
        EXPECT_EQ(fake.status_at_error.back(), "PRINT ERROR");
        // More turns with the fault still in place: a job that stays queued on a printer that will
        // not open must not raise the dialog again.
        for (int step = 0; step < 8; ++step) background_print_step();
        EXPECT_EQ(fake.causes.size(), 1u) << "told once";
        // Also empties the recorded output, so what the failed job printed on LPT1 is not counted
        // below. The LPT2 rows leave the fault in, to show that it does not touch a print on LPT1.
        if (c.mended) background = MemoryPrinterChannel{};
        // The case may have given LPT1 a print command; the user's print goes to a plain device in
        // each row.
        ASSERT_EQ(::setenv("KOVA_LPT1", "/dev/null", 1), 0);

        print_named("site.txt");
        print_dialog();
        EXPECT_STREQ(status_text, "PRINT DONE");
        EXPECT_EQ(fake.causes.size(), 1u);
        EXPECT_EQ(lpt->output, "the user's job\f");
        EXPECT_EQ(spooler_queue_length(c.channel), c.left_queued);
    }
    ::unsetenv("KOVA_LPT1");
    ::unsetenv("KOVA_LPT2");
}

// A job left by an earlier run fails while the user's job waits behind it on the same
// printer: it is told, and the user's job prints.
TEST_F(PrintDialogTest, AFailedJobAheadOfTheUsersIsToldAndTheUsersPrints) {
    ASSERT_EQ(::setenv("KOVA_LPT1", "/dev/null", 1), 0);
    { std::ofstream("earlier.txt", std::ios::binary) << std::string(400, 'e'); }
    { std::ofstream("site.txt", std::ios::binary) << "the user's job"; }
    ASSERT_EQ(queue_job("earlier.txt", 1, 0), 0);
    // Ten bytes of the earlier job get through before the fault, which is why the final output
    // begins with ten e's.
    lpt->fail_after = 10;
    // Runs as the error dialog is answered, so the printer works again by the time the user's job
    // gets its turn.
    fake.on_error = [this] { lpt->fail_after = -1; };   // paper put in
    print_named("site.txt");
    print_dialog();
    fake.on_error = nullptr;
    EXPECT_EQ(fake.causes, (std::vector<std::string>{"/dev/null: write failed"}));
    EXPECT_STREQ(status_text, "PRINT DONE");
    EXPECT_EQ(lpt->output, std::string(10, 'e') + "the user's job\f");
    ::unsetenv("KOVA_LPT1");
}

// A job cut short by a kill: the next program, whose LPT1 prints elsewhere, names it at its
// first wait (once) and prints none of it; the one after, with the job's own LPT1 again,
// says it resumes the job and prints it whole with its form feed.
TEST_F(PrintDialogTest, AnEarlierJobIsNamedWhereItCannotPrintAndResumedWhereItCan) {
    const std::string text(400, 'e');
    { std::ofstream("earlier.txt", std::ios::binary) << text; }
    lpt->destination = "|lp -d office";
    ASSERT_EQ(queue_job("earlier.txt", 1, 0), 0);
    // Two steps send 300 of the 400 bytes, leaving the job started but not finished, as a kill
    // would.
    spooler_step();
    spooler_step();
    const std::string before_kill = lpt->output;
    ASSERT_EQ(before_kill.size(), 300u);

    lpt->destination = "/home/op/lpt1.txt";
    // Started again with no spooler_cleanup() in between, since a killed program would not have
    // called it. The queued job has to be found from the spool directory.
    ASSERT_EQ(spooler_start(1, (root / "spool").c_str()), SPOOL_STARTED);
    for (int step = 0; step < 8; ++step) background_print_step();
    EXPECT_EQ(fake.events.front(),
              "notice NOT PRINTED ON THIS PRINTER: a print job of an earlier KOVA waits for LPT1 (|lp -d office)");
    EXPECT_EQ(std::count(fake.events.begin(), fake.events.end(), fake.events.front()), 1) << "named once";
    EXPECT_EQ(lpt->output, before_kill);
    EXPECT_STREQ(status_text, "IDLE");
    // An orderly end this time. The job that could not print here must survive it, as the next
    // start expects to find it.
    spooler_cleanup();

    fake.events.clear();
    lpt->destination = "|lp -d office";
    ASSERT_EQ(spooler_start(1, (root / "spool").c_str()), SPOOL_STARTED);
    for (int step = 0; step < 8; ++step) background_print_step();
    // Resuming begins the job again from its first byte: 300 bytes from before the kill, then all
    // 400, then the form feed.
    EXPECT_EQ(lpt->output, before_kill + text + "\f");
    EXPECT_EQ(fake.statuses, (std::vector<std::string>{"PRINT RESUMED", "PRINT DONE"}));
    for (const auto& e : fake.events) EXPECT_EQ(e.find("notice"), std::string::npos) << e;
}

TEST_F(PrintDialogTest, ALongFileNameIsPrintedWhole) {
    fs::create_directories("reports/north_river_pumping_station");
    // At 67 characters the name is wider than the dialog's 31 columns, so the field has to keep
    // more than it can show.
    const std::string name = "reports/north_river_pumping_station/weekly_configuration_report.txt";
    { std::ofstream(name, std::ios::binary) << "weekly\r\n"; }
    print_named(name.c_str());
    print_dialog();
    EXPECT_EQ(lpt->output, "weekly\r\n\f");
    EXPECT_STREQ(status_text, "PRINT DONE");
}

TEST_F(PrintDialogTest, ReportNeverWritesThroughALinkPlantedAtItsName) {
    { std::ofstream(root / "victim.txt", std::ios::binary) << "keep me"; }
    fs::create_symlink(root / "victim.txt", "m8420.tmp");
    std::string expected = settings_text();
    scr.push_key(KEY_ENTER);
    print_dialog();
    EXPECT_EQ(read_all(root / "victim.txt"), "keep me");
    // symlink_status looks at the link itself. A plain exists() would follow it to the victim and
    // could not tell whether the link was removed.
    EXPECT_FALSE(fs::exists(fs::symlink_status("m8420.tmp")));
    EXPECT_EQ(lpt->output, expected + "\f");
}

// The dialog as drawn, looked at from its key handler each time F3 arrives.
struct Snapshot {
    std::vector<std::string> rows;   // screen rows 0..24
    int help_chapter;
};
// The hook receives just the window and the key, so the test shares its screen and its results
// with it through these two globals.
std::vector<Snapshot> snapshots;
MemoryScreen* snapshot_screen = nullptr;
// Returning 1 marks F3 as dealt with; 0 leaves a key to the dialog, so the hot keys and Tab in the
// script still work. Rows are read from column 0, so offsets into them are screen columns.
int snapshot_hook(Window& w, int key) {
    if (key != KEY_F3) return 0;
    Snapshot shot{{}, w.current_help_chapter()};
    for (int row = 0; row < 25; ++row) shot.rows.push_back(snapshot_screen->text_at(0, row));
    snapshots.push_back(shot);
    return 1;
}

TEST_F(PrintDialogTest, LayoutPromptsHotKeysAndHelp) {
    snapshots.clear();
    snapshot_screen = &scr;
    // P, C and r are the hot keys; Tab from <Print Current Settings> reaches the file name.
    for (int key : {KEY_F3, int{'P'}, KEY_F3, int{'C'}, KEY_F3, int{'r'}, KEY_F3, KEY_TAB, KEY_F3})
        scr.push_key(key);
    scr.push_key(KEY_ESC);
    print_dialog(snapshot_hook);
    // One for the field the dialog opens on, one after each of P, C and r, and one after Tab. The
    // fixed indexes below depend on all five.
    ASSERT_EQ(snapshots.size(), 5u);

    // Interior at column 6, row 11, 31 x 8: the title on the border above it, the prompt
    // line on the border below it.
    const std::vector<std::string>& r = snapshots[0].rows;
    EXPECT_NE(r[10].substr(6, 31).find("PRINT DATA"), std::string::npos) << r[10];
    EXPECT_EQ(r[12].substr(8, 26), " <Print Current Settings> ");
    EXPECT_EQ(r[14].substr(8, 16), "Print from file:");
    EXPECT_EQ(r[17].substr(10, 9), " <PRINT> ");
    EXPECT_EQ(r[17].substr(23, 10), " <CANCEL> ");

    const char* prompts[] = {"<ENTER> to print current settings", "<ENTER> to print", "<ENTER> to cancel",
                             "<ENTER> to print current settings", "Enter name of file to print"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The interior starts at row 11 and is 8 high, so the border below it is row 19.
        const std::string line = snapshots[i].rows[19].substr(6, 31);
        // The kit cuts a prompt to the window's width.
        const std::string want = std::string(prompts[i]).substr(0, line.size());
        // "<ENTER> to print current settings" has 33 characters against a width of 31, so its last
        // two are not expected. The shorter prompts are compared whole.
        EXPECT_EQ(line.substr(0, want.size()), want) << line;
        // Border characters may follow a short prompt, but lower-case letters there would be the
        // rest of a longer one.
        EXPECT_EQ(line.find_first_of("abcdefghijklmnopqrstuvwxyz", want.size()), std::string::npos)
            << "a longer prompt: " << line;
        EXPECT_EQ(snapshots[i].help_chapter, HELP_CHAPTER_PRINT);
    }
    EXPECT_EQ(HELP_CHAPTER_PRINT, 4);
    EXPECT_TRUE(fake.events.empty()) << "hot keys only move between fields";
    EXPECT_EQ(lpt->output, "");
}

TEST_F(PrintDialogTest, CancelAndEscLeaveWithoutPrinting) {
    // Three ways out: Esc; the hot key, which only moves to <CANCEL> and needs Enter; and three
    // Tabs, past the file name and <PRINT>. Zeros are padding and are not pushed.
    const int keys[][3] = {{KEY_ESC, 0, 0}, {'C', KEY_ENTER, 0}, {KEY_TAB, KEY_TAB, KEY_TAB}};
    for (const auto& k : keys) {
        for (int key : k) if (key) scr.push_key(key);
        if (k[2] == KEY_TAB) scr.push_key(KEY_ENTER);   // Enter on <CANCEL>
        print_dialog();
        // A key left over would mean that the dialog closed before the script reached its end, and
        // it would leak into the next round.
        EXPECT_TRUE(scr.script.empty());
    }
    EXPECT_EQ(lpt->output, "");
    EXPECT_TRUE(fake.events.empty());
}

} // namespace
} // namespace kova
