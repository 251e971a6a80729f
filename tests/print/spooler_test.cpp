#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/temp_dir.h"
#include "platform/testing/printer_memory.h"
#include "platform/printer/printer_spool_dir.h"
#include "print/spooler.h"
#include "services/ui_services.h"

namespace fs = std::filesystem;

namespace kova {
namespace {

using test::read_all;
using test::write_all;


// The letters cycle with period 26, so text that is lost, repeated or moved shows up in a
// comparison. The second 150-byte piece starts at 150 % 26 = 20, which is 'u' for seed 'a', not at
// the letter the first piece began with. Seeds 'a' and 'A' tell two jobs apart in one output.
std::string pattern(size_t n, char seed = 'a') {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(seed + i % 26));
    return s;
}

class SpoolerTest : public ::testing::Test {
protected:
    // SetUp creates work but leaves spool to be made by spooler_start.
    fs::path root, spool, work;
    // Must be declared before drv: members are initialised in declaration order, and drv binds to
    // a part of this one.
    ScopedMemoryPrinter printer;
    MemoryPrinterDriver& drv = printer.driver;

    void SetUp() override {
        // The process id and the test name keep runs side by side out of each other's files; the
        // removal below clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() /
               ("kova-spool-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "work");
        spool = root / "spool";
        work = root / "work";
        // The first argument 0 starts with empty queues; 1 keeps the records already on disk. A
        // fatal failure here makes the test body be skipped.
        ASSERT_EQ(spooler_start(0, spool.c_str()), SPOOL_STARTED);
    }
    void TearDown() override {
        // The clean-up comes first, while its directory still exists. printer_port is a global
        // that one test changes, so it is put back for the next.
        spooler_cleanup();
        printer_port = 0;
        fs::remove_all(root);
    }
    fs::path make(const std::string& name, const std::string& text) {
        write_all(work / name, text);
        return work / name;
    }
    // Counts only the copies: PRMAN<n>.TMP fails the test on the first letter, and the titles
    // X<n>.TTL fail it on the extension.
    int spool_copies() const {
        int n = 0;
        for (auto& e : fs::directory_iterator(spool))
            if (e.path().filename().string()[0] == 'X' && e.path().extension() == ".TMP") ++n;
        return n;
    }
    // Steps first and looks afterwards, so a job that is still only queued gets its chance to
    // start. The error state with nothing waiting also ends the loop, and step results are
    // ignored, so callers must check the output themselves. The device may still be open on
    // return. The limit turns a channel that never ends into a failure instead of a hang.
    void run_until_idle(int channel, int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            spooler_step();
            if (spooler_channel_state(channel) != CHANNEL_PRINTING && spooler_queue_length(channel) == 0)
                return;
        }
        FAIL() << "channel " << channel << " never finished";
    }
};

TEST_F(SpoolerTest, FourHundredBytesTakeThreeStepsAndAFourthFindsTheEnd) {
    std::string text = pattern(400);
    fs::path f = make("report.txt", text);
    ASSERT_EQ(queue_job(f.c_str(), 1, 0), 0);
    EXPECT_EQ(spool_copies(), 1);
    EXPECT_EQ(fs::file_size(spool / "PRMAN0.TMP"), 138u);

    // The 400 bytes go as 150, 150 and 100. The channel is still printing after the third piece
    // because the end of the data is only noticed by the step that finds nothing more to send.
    const size_t after[] = {150, 300, 400};
    for (size_t want : after) {
        ASSERT_EQ(spooler_step(), 0);
        EXPECT_EQ(drv.channels[0].output.size(), want);
        EXPECT_EQ(spooler_channel_state(0), CHANNEL_PRINTING);
    }
    // The record stays until the job is over: a program killed now leaves it to the next.
    EXPECT_EQ(fs::file_size(spool / "PRMAN0.TMP"), 138u);
    EXPECT_EQ(spooler_queue_length(0), 0) << "the job printing is not waiting";
    EXPECT_EQ(spool_copies(), 1);
    ASSERT_EQ(spooler_step(), 0);
    EXPECT_EQ(spooler_channel_state(0), CHANNEL_IDLE);
    EXPECT_EQ(fs::file_size(spool / "PRMAN0.TMP"), 0u);
    EXPECT_EQ(spool_copies(), 0);
    EXPECT_EQ(drv.channels[0].output, text);
    EXPECT_TRUE(fs::exists(f)) << "the caller's file is never touched";
    EXPECT_EQ(read_all(f), text);
    // The device is released on the step after the job, when nothing waits.
    EXPECT_EQ(drv.channels[0].open_now, 1);
    // Busy also covers a device that is still open, although the channel is idle and its queue
    // empty.
    EXPECT_TRUE(spooler_busy());
    spooler_step();
    EXPECT_EQ(drv.channels[0].open_now, 0);
    EXPECT_FALSE(spooler_busy());
}

TEST_F(SpoolerTest, JobRecordLayout) {
    fs::path f = make("a.txt", "abc");
    // The two bytes of 0x1234 differ, so the checks below can tell the byte order: 0x34 at offset
    // 132, then 0x12 at 133, low byte first.
    ASSERT_EQ(queue_job(f.c_str(), 0x1234, 2), 0);
    std::string rec = read_all(spool / "PRMAN2.TMP");
    ASSERT_EQ(rec.size(), 138u);
    EXPECT_EQ(std::string(rec.c_str()), "X0.TMP");
    // The name takes bytes 0 to 5 of a 132-byte field; the rest has to be zero, not whatever the
    // memory held before.
    for (int i = 6; i < 132; ++i) EXPECT_EQ(rec[i], '\0') << i;
    EXPECT_EQ(static_cast<unsigned char>(rec[132]), 0x34);
    EXPECT_EQ(static_cast<unsigned char>(rec[133]), 0x12);
    std::uint32_t t = 0;
    // The time is put together low byte first from offsets 134 to 137. Going through unsigned char
    // keeps a byte of 0x80 or more from being sign-extended over the higher bits.
    for (int i = 0; i < 4; ++i) t |= static_cast<std::uint32_t>(static_cast<unsigned char>(rec[134 + i])) << (8 * i);
    std::int64_t now = std::time(nullptr);
    // Allows five seconds between the queueing and this check.
    EXPECT_LE(std::abs(now - static_cast<std::int64_t>(t)), 5);
    EXPECT_EQ(read_all(spool / "X0.TMP"), "abc");
}

TEST_F(SpoolerTest, CtrlZAtTheEndIsNotAnError) {
    drv.channels[0].refuse_ctrl_z = true;
    std::string text = pattern(299) + "\x1A";   // the mark is the last byte of the second piece
    ASSERT_EQ(queue_job(make("z.txt", text).c_str(), 1, 0), 0);
    // Two steps carry the 300 bytes and the third finds the end. The device refuses the mark, yet
    // no step reports an error, and 299 characters come out.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(spooler_step(), 0) << i;
    EXPECT_EQ(spooler_channel_state(0), CHANNEL_IDLE);
    EXPECT_EQ(drv.channels[0].output, pattern(299));
}

TEST_F(SpoolerTest, CtrlZInsideAPieceStopsTheJobWithAnError) {
    drv.channels[0].refuse_ctrl_z = true;
    // The literal is split because a hex escape takes every hex digit that follows: "\x1Acd" would
    // be read as one oversized character. Two bytes follow the mark, so here it does not stand at
    // the end of the data.
    ASSERT_EQ(queue_job(make("z.txt", "ab\x1A" "cd").c_str(), 1, 0), 0);
    EXPECT_EQ(spooler_step(), -1);
    EXPECT_EQ(spooler_channel_state(0), CHANNEL_ERROR);
    EXPECT_EQ(spooler_step(), -1) << "the error state stays until a cancel";
}

TEST_F(SpoolerTest, TwoJobsOnOneChannelPrintInOrderWithOneDevice) {
    ASSERT_EQ(queue_job(make("1.txt", pattern(200, 'a')).c_str(), 1, 1), 0);
    ASSERT_EQ(queue_job(make("2.txt", pattern(50, 'A')).c_str(), 1, 1), 0);
    EXPECT_EQ(spooler_queue_length(1), 2);
    EXPECT_EQ(spool_copies(), 2);
    run_until_idle(1);
    EXPECT_EQ(drv.channels[1].output, pattern(200, 'a') + pattern(50, 'A'));
    // One open device serves both jobs: the channel never has two open at once while passing from
    // the first to the second.
    EXPECT_EQ(drv.channels[1].max_open, 1);
    EXPECT_EQ(spool_copies(), 0);
}

TEST_F(SpoolerTest, ChannelsAdvanceInTheSameStep) {
    ASSERT_EQ(queue_job(make("a.txt", pattern(300)).c_str(), 1, 0), 0);
    ASSERT_EQ(queue_job(make("b.txt", pattern(300, 'A')).c_str(), 1, 6), 0);
    ASSERT_EQ(spooler_step(), 0);
    EXPECT_EQ(drv.channels[0].output.size(), 150u);
    EXPECT_EQ(drv.channels[6].output.size(), 150u);
    // Two channels send 150 bytes each, yet the figure is 302, so it is not a plain count of data
    // bytes.
    EXPECT_EQ(spooler_last_step_work(), 302);
}

TEST_F(SpoolerTest, BadChannelsAndMissingFilesAreRefusedWithoutACopy) {
    fs::path f = make("a.txt", "abc");
    // Channel 6 is used elsewhere in these tests; 7 and -1 lie just outside the range on either
    // side.
    EXPECT_EQ(queue_job(f.c_str(), 1, 7), -1);
    EXPECT_EQ(queue_job(f.c_str(), 1, -1), -1);
    EXPECT_EQ(queue_job((work / "missing.txt").c_str(), 1, 0), -1);
    EXPECT_EQ(queue_job("/dev/zero", 1, 0), -1) << "a device would be copied forever";
    EXPECT_EQ(queue_job(work.c_str(), 1, 0), -1);
    EXPECT_EQ(spool_copies(), 0);
    // file_size throws for a missing file, so this also shows that the queue file exists, empty,
    // before any job was accepted.
    EXPECT_EQ(fs::file_size(spool / "PRMAN0.TMP"), 0u);
}

TEST_F(SpoolerTest, CancelEmptiesEveryQueue) {
    // Selects the channel whose device the cancel initialises, checked below through
    // drv.channels[2].
    printer_port = 2;
    for (int ch = 0; ch < SPOOL_CHANNELS; ++ch) {
        // The first job needs more than one step and the second waits behind it, so the cancel has
        // to deal with a job in progress and a waiting one on every channel.
        ASSERT_EQ(queue_job(make("j" + std::to_string(ch), pattern(500)).c_str(), 1, ch), 0);
        ASSERT_EQ(queue_job(make("k" + std::to_string(ch), pattern(10)).c_str(), 1, ch), 0);
    }
    spooler_step();   // every channel is printing its first job now
    cancel_all_printing();
    EXPECT_EQ(drv.channels[2].initialised, 1);
    EXPECT_FALSE(spooler_busy());
    for (int ch = 0; ch < SPOOL_CHANNELS; ++ch) {
        EXPECT_EQ(spooler_channel_state(ch), CHANNEL_IDLE);
        EXPECT_EQ(spooler_queue_length(ch), 0);
        EXPECT_EQ(fs::file_size(spool / ("PRMAN" + std::to_string(ch) + ".TMP")), 0u);
        EXPECT_EQ(drv.channels[ch].open_now, 0);
    }
    EXPECT_EQ(spool_copies(), 0);
    // Holds the first piece, sent before the cancel. A step afterwards must add nothing to it, and
    // the new job's text must follow it directly.
    std::string before = drv.channels[0].output;
    EXPECT_EQ(spooler_step(), 0);
    EXPECT_EQ(drv.channels[0].output, before);
    // The spooler works again at once.
    ASSERT_EQ(queue_job(make("again", "xyz").c_str(), 1, 0), 0);
    run_until_idle(0);
    EXPECT_EQ(drv.channels[0].output, before + "xyz");
}

TEST_F(SpoolerTest, DestinationFailingMidJobGivesTheErrorState) {
    // The device takes 200 bytes in all: the first piece of 150 passes, the second fails after 50.
    // The third step reports the error again without sending more.
    drv.channels[3].fail_after = 200;
    ASSERT_EQ(queue_job(make("a.txt", pattern(400)).c_str(), 1, 3), 0);
    EXPECT_EQ(spooler_step(), 0);
    EXPECT_EQ(spooler_step(), -1);
    EXPECT_EQ(spooler_channel_state(3), CHANNEL_ERROR);
    EXPECT_EQ(spooler_step(), -1);
    EXPECT_EQ(drv.channels[3].output.size(), 200u);
}

TEST_F(SpoolerTest, BlockedDeviceIsRetriedNotAnError) {
    drv.channels[0].take_per_write = 0;
    std::string text = pattern(320);
    ASSERT_EQ(queue_job(make("a.txt", text).c_str(), 1, 0), 0);
    // A device that takes nothing is no failure: each step returns 0 with no work done, and the
    // job stays in progress.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(spooler_step(), 0);
    EXPECT_EQ(spooler_channel_state(0), CHANNEL_PRINTING);
    EXPECT_EQ(spooler_last_step_work(), 0);
    drv.channels[0].take_per_write = 100;   // room for part of a piece at a time
    // A piece of 150 no longer fits in one write of 100, so the equality below shows that the part
    // not taken is neither lost nor sent twice.
    run_until_idle(0);
    EXPECT_EQ(drv.channels[0].output, text);
}

TEST_F(SpoolerTest, DeviceThatCannotOpenKeepsTheJobQueued) {
    drv.channels[0].open_fails = true;
    ASSERT_EQ(queue_job(make("a.txt", "hello").c_str(), 1, 0), 0);
    // A failed open gives -1 like a failed write, but the channel stays idle and the job still
    // counts as waiting. That lets a later step try again without a cancel, unlike the error
    // state.
    EXPECT_EQ(spooler_step(), -1);
    EXPECT_EQ(spooler_step(), -1);
    EXPECT_EQ(spooler_queue_length(0), 1);
    EXPECT_EQ(spooler_channel_state(0), CHANNEL_IDLE);
    drv.channels[0].open_fails = false;
    run_until_idle(0);
    EXPECT_EQ(drv.channels[0].output, "hello");
}

TEST_F(SpoolerTest, QueuedJobsSurviveARestartAndNewCopiesSkipTheirNames) {
    ASSERT_EQ(queue_job(make("a.txt", "first job|").c_str(), 1, 0), 0);
    ASSERT_EQ(queue_job(make("b.txt", "second job|").c_str(), 1, 0), 0);
    // The program ends without its clean-up; the next run starts keeping the queues.
    ASSERT_EQ(spooler_start(1, spool.c_str()), SPOOL_STARTED);
    EXPECT_EQ(spooler_queue_length(0), 2);
    ASSERT_EQ(queue_job(make("c.txt", "third job|").c_str(), 1, 0), 0);
    EXPECT_TRUE(fs::exists(spool / "X2.TMP"));
    run_until_idle(0);
    // The earlier run's jobs end on the form feed their run never sent; the new one gets
    // its own from the print progress.
    EXPECT_EQ(drv.channels[0].output, "first job|\fsecond job|\fthird job|");
    // Starting without the keep flag empties the queues.
    ASSERT_EQ(queue_job(make("d.txt", "dropped").c_str(), 1, 0), 0);
    ASSERT_EQ(spooler_start(0, spool.c_str()), SPOOL_STARTED);
    EXPECT_EQ(spooler_queue_length(0), 0);
}

// A print command's job is over only when the command says so: the record and the copy
// stay until then, the form feed can still join the job, and each job gets a run (and a
// title) of its own. A background job follows the same rule as one the user watches.
TEST_F(SpoolerTest, APrintCommandsJobEndsWhenTheCommandHasEnded) {
    struct Case {
        const char* name;
        const char* fails;   // the reason the command gives, or null
        std::int16_t state;
    };
    // The state is the one expected once the command has ended: a refusal leaves the channel in
    // the error state, a success leaves it idle.
    const Case cases[] = {{"printed", nullptr, CHANNEL_IDLE}, {"refused", "lp: not accepting jobs", CHANNEL_ERROR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left on the channel, so that the record sizes and copy
        // counts below start from nothing.
        cancel_all_printing();
        // The assignment resets the output, titles and counts in place, and ch refers to the
        // element inside the driver, so the settings below reach the device the spooler uses.
        MemoryPrinterChannel& ch = drv.channels[1] = MemoryPrinterChannel{};
        ch.one_job = true;
        // The command answers "not yet" three times, which is why three steps below change nothing
        // and the fourth settles the job.
        ch.finish_waits = 3;
        ch.finish_fails = c.fails;
        ASSERT_EQ(queue_job(make("site.cfg", pattern(200)).c_str(), 1, 1), 0);
        ASSERT_EQ(queue_job(make("b.txt", "second").c_str(), 1, 1, "Second title"), 0);
        // The 200 bytes take two steps, 150 and 50; a third is needed to find the end.
        ASSERT_EQ(spooler_step(), 0);
        ASSERT_EQ(spooler_step(), 0);
        EXPECT_FALSE(spooler_job_sent(1));
        ASSERT_EQ(spooler_step(), 0);   // finds the end of the data
        EXPECT_TRUE(spooler_job_sent(1));
        EXPECT_EQ(ch.finishes, 0) << "the end is asked for on the next step";
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(spooler_step(), 0);
            EXPECT_EQ(spooler_channel_state(1), CHANNEL_PRINTING);
            // Two records of 138 bytes make 276. When the first job ends, one record goes and 138
            // bytes remain for the second.
            EXPECT_EQ(fs::file_size(spool / "PRMAN1.TMP"), 276u) << "both records stay";
            EXPECT_EQ(spool_copies(), 2);
        }
        EXPECT_EQ(spooler_step(), c.fails ? -1 : 0);
        EXPECT_EQ(spooler_channel_state(1), c.state);
        EXPECT_STREQ(spooler_channel_error(1), c.fails ? c.fails : "");
        EXPECT_EQ(fs::file_size(spool / "PRMAN1.TMP"), 138u) << "the job's record goes, printed or failed";
        EXPECT_EQ(spool_copies(), 1);
        EXPECT_EQ(ch.open_now, 0) << "a command's run ends with its job";
        // After a refusal the channel stays in the error state, so the second job is left queued
        // and only the successful case runs on.
        if (!c.fails) {
            run_until_idle(1);
            EXPECT_EQ(ch.output, pattern(200) + "second");
            // The first job was queued without a title and goes under its file name; the second
            // uses the title it was given.
            EXPECT_EQ(ch.titles, (std::vector<std::string>{"site.cfg", "Second title"}));
            EXPECT_EQ(spool_copies(), 0);
        }
    }
}

TEST_F(SpoolerTest, AJobCutShortByAKillIsPrintedWholeByTheNextStart) {
    const std::string text = pattern(400);
    ASSERT_EQ(queue_job(make("a.txt", text).c_str(), 1, 0, "The title"), 0);
    ASSERT_EQ(spooler_step(), 0);
    ASSERT_EQ(spooler_step(), 0);
    // Killed here: no clean-up. The next program starts on the same directory.
    ASSERT_EQ(spooler_start(1, spool.c_str()), SPOOL_STARTED);
    EXPECT_EQ(spooler_queue_length(0), 1);
    run_until_idle(0);
    EXPECT_EQ(drv.channels[0].output, text.substr(0, 300) + text + "\f");
    EXPECT_EQ(drv.channels[0].titles, (std::vector<std::string>{"The title", "The title"}));
    EXPECT_EQ(spool_copies(), 0);
    EXPECT_EQ(fs::file_size(spool / "PRMAN0.TMP"), 0u);
}

// A job keeps the destination it was queued for: a next start whose LPT1 prints elsewhere
// keeps it aside, unprinted, through its own jobs and its exit; the start after that, with
// the first destination again, prints it whole with its form feed.
TEST_F(SpoolerTest, AJobCutShortIsPrintedOnlyWhereItWasQueuedFor) {
    const std::string text = pattern(400);
    drv.channels[0].destination = "|lp -d office";
    ASSERT_EQ(queue_job(make("a.txt", text).c_str(), 1, 0, "The title"), 0);
    ASSERT_EQ(spooler_step(), 0);
    ASSERT_EQ(spooler_step(), 0);
    // Killed here. The next program's LPT1 is a file.
    drv.channels[0] = MemoryPrinterChannel{};
    drv.channels[0].destination = "/tmp/lpt1.out";
    ASSERT_EQ(spooler_start(1, spool.c_str()), SPOOL_STARTED);
    EXPECT_EQ(spooler_queue_length(0), 0);
    EXPECT_EQ(spooler_held_jobs(0), 1);
    EXPECT_STREQ(spooler_held_destination(0), "|lp -d office");
    ASSERT_EQ(queue_job(make("b.txt", "its own").c_str(), 1, 0), 0);
    run_until_idle(0);
    EXPECT_EQ(drv.channels[0].output, "its own") << "the kept job neither prints nor blocks the queue";
    EXPECT_FALSE(spooler_job_resumed(0));
    spooler_cleanup();   // a normal exit
    EXPECT_TRUE(fs::exists(spool / "HELD0.TMP"));
    EXPECT_EQ(spool_copies(), 1);

    // A start with LPT1 elsewhere again still keeps it.
    ASSERT_EQ(spooler_start(1, spool.c_str()), SPOOL_STARTED);
    EXPECT_EQ(spooler_held_jobs(0), 1);
    EXPECT_EQ(spooler_queue_length(0), 0);
    // Killed again; then LPT1 is the office printer once more.
    drv.channels[0] = MemoryPrinterChannel{};
    drv.channels[0].destination = "|lp -d office";
    ASSERT_EQ(spooler_start(1, spool.c_str()), SPOOL_STARTED);
    EXPECT_EQ(spooler_held_jobs(0), 0);
    EXPECT_EQ(spooler_queue_length(0), 1);
    spooler_step();
    EXPECT_TRUE(spooler_job_resumed(0));
    run_until_idle(0);
    EXPECT_EQ(drv.channels[0].output, text + "\f");
    EXPECT_EQ(drv.channels[0].titles, (std::vector<std::string>{"The title"}));
    EXPECT_EQ(spool_copies(), 0);
    EXPECT_FALSE(fs::exists(spool / "HELD0.TMP"));
}

// Jobs with no destination (queued by an older program) are kept, as are those of another;
// a cancel drops them all, a start without the keep flag too.
TEST_F(SpoolerTest, KeptJobsGoWithACancelAndWithoutTheKeepFlag) {
    struct Case {
        const char* name;
        bool cancel;   // else a start without the keep flag
    };
    for (const Case c : {Case{"cancel", true}, Case{"no keep flag", false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(spooler_start(0, spool.c_str()), SPOOL_STARTED);
        drv.channels[3].destination = "/dev/ttyS0";
        ASSERT_EQ(queue_job(make("a.txt", "old").c_str(), 1, 3), 0);
        ASSERT_EQ(queue_job(make("b.txt", "older").c_str(), 1, 3), 0);
        fs::remove(spool / "X0.DST");
        drv.channels[3].destination = "/dev/ttyS9";
        ASSERT_EQ(spooler_start(1, spool.c_str()), SPOOL_STARTED);
        EXPECT_EQ(spooler_held_jobs(3), 2);
        EXPECT_STREQ(spooler_held_destination(3), "") << "the oldest has no destination";
        if (c.cancel) cancel_all_printing();
        else ASSERT_EQ(spooler_start(0, spool.c_str()), SPOOL_STARTED);
        EXPECT_EQ(spooler_held_jobs(3), 0);
        EXPECT_EQ(spool_copies(), 0);
        EXPECT_FALSE(fs::exists(spool / "HELD3.TMP"));
        ASSERT_EQ(spooler_start(1, spool.c_str()), SPOOL_STARTED);
        EXPECT_EQ(spooler_held_jobs(3), 0);
        run_until_idle(3);
        EXPECT_EQ(drv.channels[3].output, "");
    }
}

TEST_F(SpoolerTest, CopiesNoQueueNamesAreRemovedAtTheStart) {
    ASSERT_EQ(queue_job(make("kept.txt", "kept").c_str(), 1, 0), 0);   // X0.TMP, queued
    write_all(spool / "X5.TMP", "left by a run killed between printing and deleting");
    write_all(spool / "X5.TTL", "its title");
    write_all(spool / "X6.TTL", "a title alone");
    write_all(spool / "notes.txt", "not the spooler's");
    write_all(spool / "HELD0.TMP.Ab12Cd", "a queue's replacement a crash left unfinished");
    write_all(spool / "PRMAN0.TMP.notes", "not the spooler's");
    ASSERT_EQ(spooler_start(1, spool.c_str()), SPOOL_STARTED);
    EXPECT_FALSE(fs::exists(spool / "HELD0.TMP.Ab12Cd"));
    EXPECT_TRUE(fs::exists(spool / "PRMAN0.TMP.notes"));
    EXPECT_TRUE(fs::exists(spool / "X0.TMP"));
    EXPECT_TRUE(fs::exists(spool / "X0.TTL"));
    EXPECT_FALSE(fs::exists(spool / "X5.TMP"));
    EXPECT_FALSE(fs::exists(spool / "X5.TTL"));
    EXPECT_FALSE(fs::exists(spool / "X6.TTL"));
    EXPECT_TRUE(fs::exists(spool / "notes.txt"));
    // Without the keep flag no queue names anything.
    ASSERT_EQ(spooler_start(0, spool.c_str()), SPOOL_STARTED);
    EXPECT_EQ(spool_copies(), 0);
}

TEST_F(SpoolerTest, RecordsNamingPathsOutsideTheSpoolDirectoryAreNotFollowed) {
    fs::path outside = make("secret.txt", "do not print or delete");
    unsigned char rec[138] = {};
    // Taken relative to the spool directory, this name leads to the file made above, so following
    // it would print that file and deleting the job's copy would remove it.
    std::string name = "../work/secret.txt";
    std::memcpy(rec, name.data(), name.size());
    {
        std::ofstream q(spool / "PRMAN0.TMP", std::ios::binary | std::ios::app);
        q.write(reinterpret_cast<const char*>(rec), sizeof rec);
        q.write("junk", 4);   // a record cut short by a crash
    }
    ASSERT_EQ(spooler_start(1, spool.c_str()), SPOOL_STARTED);
    // The file holds 138 + 4 bytes: one whole record counts and the cut one does not.
    EXPECT_EQ(spooler_queue_length(0), 1);
    ASSERT_EQ(queue_job(make("ok.txt", "ok").c_str(), 1, 0), 0);
    // Two whole records, 276 bytes. Had the 4 stray bytes stayed, the size would be 280 and the
    // new record would start off its 138-byte boundary.
    EXPECT_EQ(fs::file_size(spool / "PRMAN0.TMP"), 276u);
    run_until_idle(0);
    // The record with the outside path was counted as waiting, but it prints nothing and does not
    // hold up the job behind it.
    EXPECT_EQ(drv.channels[0].output, "ok");
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(SpoolerTest, CleanupRemovesQueuesCopiesAndAlarmFile) {
    ASSERT_EQ(queue_job(make("a.txt", pattern(500)).c_str(), 1, 0), 0);
    ASSERT_EQ(queue_job(make("b.txt", pattern(500)).c_str(), 1, 0), 0);
    // Puts the first job in progress, so the clean-up meets an open device and a copy in use as
    // well as a waiting job.
    spooler_step();
    write_all(spool / "ALARM.TMP", "x");
    spooler_cleanup();
    EXPECT_TRUE(fs::is_empty(spool));
    EXPECT_EQ(queue_job((work / "a.txt").c_str(), 1, 0), -1) << "not started";
    // A step on a stopped spooler does nothing and is no error. TearDown then calls the clean-up a
    // second time, which has to be harmless too.
    EXPECT_EQ(spooler_step(), 0);
}

// A private spool root with a file to print, its lock held by "another program" (the
// descriptor returned) so that the spooler under test must move to a numbered subdirectory.
int locked_spool_root(const fs::path& root) {
    fs::remove_all(root);
    fs::create_directories(root);
    EXPECT_EQ(::chmod(root.c_str(), 0700), 0);
    write_all(root / "a.txt", "abc");
    // The caller owns this descriptor, and closing it releases the lock.
    int other = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    // EXPECT, not ASSERT, because a fatal assertion can only be used in a function returning void;
    // callers assert on the result instead.
    EXPECT_GE(other, 0);
    // An flock lock belongs to the open file description, not to the process. The spooler's own
    // open of the same directory therefore conflicts with this one just as if another program held
    // it.
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    return other;
}

TEST(SpoolDirectory, SecondProgramOfTheUserGetsADirectoryOfItsOwn) {
    ScopedMemoryPrinter printer;
    fs::path root = fs::temp_directory_path() / ("kova-spoolslot-" + std::to_string(::getpid()));
    // Another program runs its spooler on the directory: it holds the lock.
    int other = locked_spool_root(root);
    ASSERT_GE(other, 0);
    ASSERT_EQ(spooler_start(1, root.c_str()), SPOOL_STARTED);
    EXPECT_EQ(fs::path(spooler_directory()), root / "1");
    ASSERT_EQ(queue_job((root / "a.txt").c_str(), 1, 0), 0);
    EXPECT_FALSE(fs::exists(root / "PRMAN0.TMP")) << "the other program's queues are not touched";
    EXPECT_EQ(fs::file_size(root / "1" / "PRMAN0.TMP"), 138u);
    // A cancel keeps to the same directory.
    cancel_all_printing();
    EXPECT_EQ(fs::path(spooler_directory()), root / "1");
    spooler_cleanup();

    // Once the other program has ended, the directory itself is used again.
    ::close(other);
    ASSERT_EQ(spooler_start(1, root.c_str()), SPOOL_STARTED);
    EXPECT_EQ(fs::path(spooler_directory()), root);
    // And it is held: a further program would move on.
    int probe = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(probe, 0);
    // The probe is a separate open, so its attempt fails while the spooler holds the lock; the
    // same descriptor gets the lock after the clean-up.
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    spooler_cleanup();
    EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0) << "the clean-up releases the directory";
    ::close(probe);
    fs::remove_all(root);
}

TEST(SpoolDirectory, ASubdirectoryTakenForASecondProgramGoesWhenItEnds) {
    struct Case {
        const char* name;
        bool cancel_first;     // a cancel restarts the spooler in the same subdirectory
        bool foreign_file;     // something not of the spooler's was put there
        bool stays;
    };
    const Case cases[] = {
        {"plain", false, false, false},
        {"after a cancel", true, false, false},
        {"holding another file", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedMemoryPrinter printer;
        fs::path root = fs::temp_directory_path() / ("kova-spoolgone-" + std::to_string(::getpid()));
        int other = locked_spool_root(root);
        ASSERT_GE(other, 0);
        ASSERT_EQ(spooler_start(1, root.c_str()), SPOOL_STARTED);
        ASSERT_EQ(fs::path(spooler_directory()), root / "1");
        ASSERT_EQ(queue_job((root / "a.txt").c_str(), 1, 0), 0);
        if (c.cancel_first) {
            // The subdirectory has to survive the cancel, and the later clean-up must still know
            // that it is to be removed.
            cancel_all_printing();
            EXPECT_TRUE(fs::is_directory(root / "1"));
            ASSERT_EQ(queue_job((root / "a.txt").c_str(), 1, 0), 0);
        }
        if (c.foreign_file) write_all(root / "1" / "notes.txt", "mine");
        spooler_cleanup();
        // The numbered subdirectory goes only when the spooler's own files were all it held; a
        // foreign file keeps it.
        EXPECT_EQ(fs::exists(root / "1"), c.stays);
        EXPECT_TRUE(fs::is_directory(root)) << "the directory itself is never removed";
        ::close(other);
        // The directory itself, taken once the other program has gone, stays after the end.
        ASSERT_EQ(spooler_start(1, root.c_str()), SPOOL_STARTED);
        spooler_cleanup();
        EXPECT_TRUE(fs::is_directory(root));
        fs::remove_all(root);
    }
}

// An environment directory too long for the program's names is passed over whole, with a
// message, never cut into the name of a directory above it (which would then be taken and
// made private).
TEST(SpoolDirectory, OverlongEnvironmentDirectoryIsPassedOverNotCut) {
    fs::path root = fs::temp_directory_path() / ("kova-spoolenv-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::path deep = root;
    while (deep.string().size() <= 520) deep /= "dddddddd";
    // The path grows by nine characters a level until it passes 520, well over the 400 accepted.
    fs::create_directories(deep);
    // Gives every level a known mode of 0755. A directory taken for the spool is made 0700, so a
    // changed mode below would show which one was used.
    for (fs::path p = deep; p != root.parent_path(); p = p.parent_path()) ::chmod(p.c_str(), 0755);
    const fs::path tmp = root / "tmp";
    fs::create_directories(tmp);
    // The set flag tells a variable that was unset from one that was empty, so the end of the test
    // can restore either exactly. The environment belongs to the whole process and would otherwise
    // leak into later tests.
    struct Saved {
        std::string name, value;
        bool set;
    } saved[] = {{"XDG_RUNTIME_DIR", "", false}, {"TMPDIR", "", false}};
    for (Saved& v : saved)
        if (const char* e = std::getenv(v.name.c_str())) v.value = e, v.set = true;

    ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    EXPECT_EQ(spool_environment_problem(),
              "XDG_RUNTIME_DIR is longer than 400 characters and is not used for the print spool.");
    // No directory is passed, so the spooler has to choose one from the environment.
    ASSERT_EQ(spooler_start(1), SPOOL_STARTED);
    // Under TMPDIR the directory's name carries the user id; under XDG_RUNTIME_DIR it is plain
    // "kova", as the next test shows.
    EXPECT_EQ(fs::path(spooler_directory()), tmp / ("kova-" + std::to_string(::getuid())));
    spooler_cleanup();
    for (fs::path p = deep; p != root; p = p.parent_path()) {
        struct stat st;
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0755u) << p << " was taken for the spool";
        EXPECT_FALSE(fs::exists(p / "PRMAN0.TMP")) << p;
    }

    ::setenv("TMPDIR", deep.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(spool_environment_problem(), "TMPDIR is longer than 400 characters and is not used for the print spool.");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    EXPECT_EQ(spool_environment_problem(), "");

    for (const Saved& v : saved) {
        if (v.set) ::setenv(v.name.c_str(), v.value.c_str(), 1);
        else ::unsetenv(v.name.c_str());
    }
    fs::remove_all(root);
}

// A spool directory that cannot be made gives way to the next choice; when none can be
// used, the failure names the directory and the system's reason.
TEST(SpoolDirectory, AChoiceThatCannotBeMadeGivesWayToTheNext) {
    fs::path root = fs::temp_directory_path() / ("kova-spoolnext-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "tmp");
    const char* names[] = {"XDG_RUNTIME_DIR", "TMPDIR"};
    std::string saved[2];
    bool set[2];
    for (int i = 0; i < 2; ++i)
        if ((set[i] = std::getenv(names[i]) != nullptr)) saved[i] = std::getenv(names[i]);
    const std::string uid = std::to_string(::getuid());

    ::setenv("XDG_RUNTIME_DIR", (root / "missing").c_str(), 1);
    ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
    char dir[512];
    std::string problem;
    // A null directory asks for the choice from the environment. The missing parent under
    // XDG_RUNTIME_DIR is not created, so that choice fails and TMPDIR is taken; the result is
    // success, yet problem still tells what was passed over.
    ASSERT_EQ(prepare_spool_directory(nullptr, dir, sizeof dir, &problem), 1);
    EXPECT_EQ(fs::path(dir), root / "tmp" / ("kova-" + uid));
    EXPECT_EQ(problem, (root / "missing" / "kova").string() + ": No such file or directory");
    {
        ScopedMemoryPrinter printer;
        ASSERT_EQ(spooler_start(1), SPOOL_STARTED);
        EXPECT_EQ(fs::path(spooler_directory()), root / "tmp" / ("kova-" + uid));
        // A start that succeeds reports no problem, even though its first choice gave way.
        EXPECT_STREQ(spooler_start_problem(), "");
        spooler_cleanup();
    }
    // TMPDIR naming a file: on to /tmp.
    write_all(root / "file", "x");
    ::setenv("TMPDIR", (root / "file").c_str(), 1);
    ASSERT_EQ(prepare_spool_directory(nullptr, dir, sizeof dir, &problem), 1);
    EXPECT_EQ(std::string(dir), "/tmp/kova-" + uid);

    // None usable: the last one tried is named, not a missing one that only gave way to it.
    fs::create_symlink(root / "tmp", root / "link");
    // Three choices that fail for different reasons: a missing parent, a parent that is a file,
    // and a symbolic link.
    const std::string none[] = {(root / "missing" / "kova").string(), (root / "file" / ("kova-" + uid)).string(),
                                (root / "link").string()};
    EXPECT_EQ(prepare_first_usable_directory(none, 3, dir, sizeof dir, &problem), 0);
    EXPECT_EQ(problem, (root / "link").string() + ": a symbolic link");
    // A count of 2 leaves the link out, so the file case becomes the last one tried and its reason
    // is the one reported.
    EXPECT_EQ(prepare_first_usable_directory(none, 2, dir, sizeof dir, &problem), 0);
    EXPECT_EQ(problem, none[1] + ": Not a directory");

    // A directory named by the caller has no next choice: the start fails instead of going on to
    // the environment.
    EXPECT_EQ(spooler_start(1, (root / "missing" / "kova").c_str()), SPOOL_QUEUE_FILE_FAILED);
    EXPECT_EQ(std::string(spooler_start_problem()), (root / "missing" / "kova").string() + ": No such file or directory");
    EXPECT_EQ(spooler_start(1, (root / "link").c_str()), SPOOL_QUEUE_FILE_FAILED);
    EXPECT_EQ(std::string(spooler_start_problem()), (root / "link").string() + ": a symbolic link");

    for (int i = 0; i < 2; ++i) {
        if (set[i]) ::setenv(names[i], saved[i].c_str(), 1);
        else ::unsetenv(names[i]);
    }
    fs::remove_all(root);
}

TEST(SpoolDirectory, RefusesSymlinksAndForeignDirectories) {
    fs::path root = fs::temp_directory_path() / ("kova-spooldir-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "real");
    fs::create_symlink(root / "real", root / "link");
    EXPECT_EQ(spooler_start(1, (root / "link").c_str()), SPOOL_QUEUE_FILE_FAILED);
    // A start that followed the link would have made its queue file in the real directory.
    EXPECT_FALSE(fs::exists(root / "real" / "PRMAN0.TMP"));
    EXPECT_EQ(queue_job("/etc/hostname", 1, 0), -1);
    write_all(root / "file", "x");
    EXPECT_EQ(spooler_start(1, (root / "file").c_str()), SPOOL_QUEUE_FILE_FAILED);
    // Giving a directory to another user needs root's rights, so this part runs only for user id
    // 0.
    if (::getuid() == 0) {
        // root owns everything; a directory given away to another user is refused.
        fs::create_directories(root / "other");
        ASSERT_EQ(::chown((root / "other").c_str(), 1, 1), 0);
        EXPECT_EQ(spooler_start(1, (root / "other").c_str()), SPOOL_QUEUE_FILE_FAILED);
    }
    ASSERT_EQ(spooler_start(1, (root / "new").c_str()), SPOOL_STARTED);
    struct stat st;
    // lstat describes the entry itself, so a link in its place would not pass for the directory it
    // points to.
    ASSERT_EQ(::lstat((root / "new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    spooler_cleanup();

    // A directory of the user's that others may enter is made private before use.
    fs::create_directories(root / "open");
    // Set with chmod because the mode of a newly created directory is reduced by the process's
    // umask.
    ASSERT_EQ(::chmod((root / "open").c_str(), 0777), 0);
    ASSERT_EQ(spooler_start(1, (root / "open").c_str()), SPOOL_STARTED);
    ASSERT_EQ(::lstat((root / "open").c_str(), &st), 0);
    // The mask 07777 also covers the set-user-id, set-group-id and sticky bits, so the mode has to
    // be exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    spooler_cleanup();
    fs::remove_all(root);
}

} // namespace
} // namespace kova
