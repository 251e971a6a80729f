#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/temp_dir.h"
#include "platform/printer/printer.h"

namespace fs = std::filesystem;

namespace kova {
namespace {

using test::read_all;

// Points LPT1 (and COM1) at a destination for one test and puts the environment back.
class PosixPrinterTest : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        set_printer_driver(nullptr);
        root = fs::temp_directory_path() / ("kova-printer-test-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        ::unsetenv("KOVA_LPT1");
        ::unsetenv("KOVA_COM1");
        fs::remove_all(root);
    }
    static void lpt1(const std::string& dest) { ::setenv("KOVA_LPT1", dest.c_str(), 1); }
    // Ends the job and waits (up to 5 s) for how it ended.
    static int finish(PrinterDevice& d, std::string* why = nullptr) {
        char buf[128] = "";
        int r = PRINTER_FINISH_WAIT;
        for (int i = 0; i < 500 && r == PRINTER_FINISH_WAIT; ++i) {
            r = d.finish(buf, sizeof buf);
            if (r == PRINTER_FINISH_WAIT) ::usleep(10000);
        }
        if (why) *why = buf;
        return r;
    }
    static int write_all(PrinterDevice& d, const std::string& s) {
        int taken = 0;
        int r = d.write(s.data(), static_cast<int>(s.size()), &taken);
        return r == PRINTER_WRITE_OK && taken == static_cast<int>(s.size()) ? 1 : 0;
    }
};

TEST(PrinterStatus, ReadyMeansNonZeroWithoutErrorBits) {
    struct { int status; bool ready; } cases[] = {
        {0x90, true}, {0x10, true}, {0x80, true}, {0x00, false}, {0x01, false}, {0x08, false},
        {0x20, false}, {0x91, false}, {0x98, false}, {0xB0, false},
    };
    for (auto c : cases) EXPECT_EQ(printer_status_ready(c.status), c.ready) << std::hex << c.status;
}

TEST(PrinterStatus, ChannelNamesAndDefaultDestinations) {
    const char* names[] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(printer_channel_name(i), names[i]);
    EXPECT_STREQ(printer_channel_name(7), "");
    ::unsetenv("KOVA_LPT2");
    ::unsetenv("KOVA_COM3");
    char buf[256];
    printer_destination(1, buf, sizeof buf);
    EXPECT_STREQ(buf, "|lp");
    printer_destination(5, buf, sizeof buf);
    EXPECT_STREQ(buf, "/dev/ttyS2");
    printer_destination(9, buf, sizeof buf);
    EXPECT_STREQ(buf, "");
}

TEST_F(PosixPrinterTest, FileDestinationAppendsEveryJob) {
    fs::path out = root / "printer.out";
    lpt1(out.string());
    EXPECT_EQ(printer_driver().status(0), PRINTER_STATUS_READY) << "a new file in a writable directory";
    EXPECT_FALSE(fs::exists(out)) << "the status test creates nothing";
    {
        auto dev = printer_driver().open(0, "job");
        ASSERT_TRUE(dev);
        EXPECT_EQ(write_all(*dev, "first\r\n"), 1);
        EXPECT_EQ(printer_driver().print_char(0, '\f'), PRINTER_STATUS_READY) << "through the open device";
    }
    auto dev = printer_driver().open(0, "job");
    ASSERT_TRUE(dev);
    EXPECT_EQ(write_all(*dev, "second"), 1);
    dev.reset();
    EXPECT_EQ(printer_driver().print_char(0, '\f'), PRINTER_STATUS_READY);
    EXPECT_EQ(read_all(out), "first\r\n\fsecond\f");
    struct stat st;
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "reports hold passwords";
}

TEST_F(PosixPrinterTest, UnwritableDestinationsAreNotReady) {
    const std::string cases[] = {
        (root / "no-such-dir" / "out").string(),
        "|kova-no-such-print-command",
        "|",
    };
    for (const auto& c : cases) {
        lpt1(c);
        EXPECT_EQ(printer_driver().status(0), PRINTER_STATUS_NOT_READY) << c;
        if (!c.empty()) {
            EXPECT_FALSE(printer_driver().open(0, "job")) << c;
        }
    }
    EXPECT_EQ(printer_driver().status(7), PRINTER_STATUS_NOT_READY);
    EXPECT_FALSE(printer_driver().open(-1, "job"));
    // An empty setting is no setting: the port prints through the standard command.
    lpt1("");
    char buf[64];
    printer_destination(0, buf, sizeof buf);
    EXPECT_STREQ(buf, "|lp");
}

TEST_F(PosixPrinterTest, ComPrinterUsesTheComDevicePath) {
    fs::path out = root / "com1.out";
    ::setenv("KOVA_COM1", out.c_str(), 1);
    auto dev = printer_driver().open(3, "job");
    ASSERT_TRUE(dev);
    EXPECT_EQ(write_all(*dev, "via com1"), 1);
    dev.reset();
    EXPECT_EQ(read_all(out), "via com1");
}

TEST_F(PosixPrinterTest, CommandGetsTheDataOnItsInputWithoutAShell) {
    // Shell syntax stays plain words: tee gets three file names, nothing else runs.
    const fs::path outs[] = {root / "out", root / "$(touch)", root / "b|c;d"};
    lpt1("|tee " + outs[0].string() + " " + outs[1].string() + "  " + outs[2].string());
    EXPECT_EQ(printer_driver().status(0), PRINTER_STATUS_READY);
    {
        auto dev = printer_driver().open(0, "job");
        ASSERT_TRUE(dev);
        EXPECT_EQ(write_all(*dev, "piped text\n"), 1);
        // tee finishes once its input closes.
        EXPECT_EQ(finish(*dev), PRINTER_FINISH_DONE);
    }
    for (const auto& o : outs) EXPECT_EQ(read_all(o), "piped text\n") << o;
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 3);
}

TEST_F(PosixPrinterTest, CommandThatQuitsGivesAFailedWriteNotASignal) {
    lpt1("|true");
    auto dev = printer_driver().open(0, "job");
    ASSERT_TRUE(dev);
    std::string block(4096, 'x');
    int r = PRINTER_WRITE_OK;
    for (int i = 0; i < 500 && r != PRINTER_WRITE_FAILED; ++i) {
        int taken = 0;
        r = dev->write(block.data(), static_cast<int>(block.size()), &taken);
        if (r == PRINTER_WRITE_BLOCKED) ::usleep(10000);
    }
    EXPECT_EQ(r, PRINTER_WRITE_FAILED);
}

// A small shell script as a print command (the destination itself runs without a shell).
fs::path script(const fs::path& dir, const std::string& name, const std::string& body) {
    fs::path p = dir / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p;
}

// Writes the whole text, waiting while the command's pipe is full; 0 when a write failed.
int feed(PrinterDevice& d, const std::string& text) {
    size_t done = 0;
    for (int i = 0; i < 5000 && done < text.size(); ++i) {
        int taken = 0;
        int r = d.write(text.data() + done, static_cast<int>(std::min<size_t>(150, text.size() - done)), &taken);
        done += static_cast<size_t>(taken);
        if (r == PRINTER_WRITE_FAILED) return 0;
        if (r == PRINTER_WRITE_BLOCKED) ::usleep(1000);
    }
    return done == text.size() ? 1 : 0;
}

TEST_F(PosixPrinterTest, CommandsExitDecidesWhetherTheJobWasPrinted) {
    struct Case {
        const char* name;
        const char* body;
        size_t size;         // of the job
        bool fed;            // every byte was taken (of a job larger than the pipe)
        int finish;
        const char* why;
    };
    const Case cases[] = {
        {"fails at once, small job", "echo 'lp: The printer or class does not exist.' >&2; exit 1", 1800, true,
         PRINTER_FINISH_FAILED, "lp: The printer or class does not exist."},
        {"fails after reading it all", "cat >/dev/null; echo warming up >&2; printf 'lp: not accepting jobs\\n\\n' >&2; exit 1",
         60000, true, PRINTER_FINISH_FAILED, "lp: not accepting jobs"},
        {"fails without a word", "cat >/dev/null; exit 3", 500, true, PRINTER_FINISH_FAILED, "exited with status 3"},
        {"killed by a signal", "head -c 100 >/dev/null; echo going >&2; kill -KILL $$", 60000, false,
         PRINTER_FINISH_FAILED, "ended by signal 9 (Killed)"},
        {"quits early without an error", "head -c 10 >/dev/null", 60000, false, PRINTER_FINISH_FAILED,
         "ended before it took the whole job"},
        {"prints", "cat > \"$0.out\"; echo fine >&2", 60000, true, PRINTER_FINISH_DONE, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path cmd = script(root, "cmd" + std::to_string(n++), c.body);
        lpt1("|" + cmd.string());
        std::string text(c.size, 'r');
        auto dev = printer_driver().open(0, "job");
        ASSERT_TRUE(dev);
        EXPECT_TRUE(dev->one_job());
        // A command that has already failed may take a small job into its pipe or refuse it.
        // A command that has already ended may have taken a job that fits its pipe, or not.
        const int fed = feed(*dev, text);
        if (c.size > 4096) {
            EXPECT_EQ(fed, c.fed ? 1 : 0);
        }
        std::string why;
        EXPECT_EQ(finish(*dev, &why), c.finish);
        EXPECT_EQ(why, c.why);
        if (c.finish == PRINTER_FINISH_DONE) {
            EXPECT_EQ(read_all(cmd.string() + ".out"), text);
        }
    }
}

TEST_F(PosixPrinterTest, EachJobOfACommandCarriesItsTitle) {
    // "lp" gets the title as its option unless the user gave one; every command has it
    // in its environment.
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    script(bin, "lp", "cat >/dev/null; { printf '%s|' \"$@\"; echo \"$KOVA_PRINT_TITLE\"; } > \"$0.args\"");
    const fs::path other = script(bin, "myprint", "cat >/dev/null; { printf '%s|' \"$@\"; echo \"$KOVA_PRINT_TITLE\"; } > \"$0.args\"");
    struct Case {
        std::string destination, args_file, args;
    } cases[] = {
        {"|" + (bin / "lp").string() + " -d office", "lp.args", "-d|office|-t|KOVA configuration report|KOVA configuration report"},
        {"|" + (bin / "lp").string() + " -t mine", "lp.args", "-t|mine|KOVA configuration report"},
        {"|" + other.string() + " -x", "myprint.args", "-x|KOVA configuration report"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        lpt1(c.destination);
        auto dev = printer_driver().open(0, "KOVA configuration report");
        ASSERT_TRUE(dev);
        EXPECT_EQ(feed(*dev, "x"), 1);
        EXPECT_EQ(finish(*dev), PRINTER_FINISH_DONE);
        EXPECT_EQ(read_all(bin / c.args_file), c.args + "\n");
    }
}

TEST_F(PosixPrinterTest, DiscardTakesBackWhatTheCommandHasNotRead) {
    // The command reads 5 bytes, then waits until told to go on; what the pipe still held
    // when the job was cancelled never reaches it, the form feed after the cancel does.
    const fs::path go = root / "go";
    const fs::path cmd = script(root, "slow", "head -c 5 > \"$0.out\"; while [ ! -e '" + go.string() +
                                                  "' ]; do sleep 0.02; done; cat >> \"$0.out\"");
    lpt1("|" + cmd.string());
    auto dev = printer_driver().open(0, "job");
    ASSERT_TRUE(dev);
    EXPECT_EQ(feed(*dev, "12345" + std::string(3000, 'q')), 1);
    for (int i = 0; i < 300 && read_all(cmd.string() + ".out").size() < 5; ++i) ::usleep(10000);
    dev->discard();
    EXPECT_EQ(printer_driver().print_char(0, '\f'), PRINTER_STATUS_READY);
    std::ofstream(go.string()) << "";
    EXPECT_EQ(finish(*dev), PRINTER_FINISH_DONE);
    EXPECT_EQ(read_all(cmd.string() + ".out"), "12345\f");
}

// What kova's end leaves of its print commands: nothing running on its own.
TEST_F(PosixPrinterTest, PrintCommandsAreEndedAndWaitedForAtExit) {
    struct Case {
        const char* name;
        const char* body;   // writes its process id to $0.pid first
        bool finish;        // the job was handed over whole before the end
        const char* out;    // what $0.out holds afterwards
    };
    const Case cases[] = {
        // What the command started is stopped with it.
        {"a job cut short is stopped", "( cat >/dev/null; echo printed > \"$0.out\" ); :", false, ""},
        {"a whole job may finish", "cat >/dev/null; sleep 0.2; echo printed > \"$0.out\"", true, "printed\n"},
        {"one ignoring SIGTERM is killed", "trap '' TERM; cat >/dev/null; while :; do sleep 0.05; done", true, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path cmd = script(root, "end" + std::to_string(n++), std::string("echo $$ > \"$0.pid\"; ") + c.body);
        lpt1("|" + cmd.string());
        auto dev = printer_driver().open(0, "job");
        ASSERT_TRUE(dev);
        EXPECT_EQ(feed(*dev, "data"), 1);
        std::string pid_text;
        for (int i = 0; i < 300 && pid_text.empty(); ++i, ::usleep(10000)) pid_text = read_all(cmd.string() + ".pid");
        const pid_t pid = static_cast<pid_t>(std::atoi(pid_text.c_str()));
        ASSERT_GT(pid, 0);
        if (c.finish) {
            char why[64];
            EXPECT_EQ(dev->finish(why, sizeof why), PRINTER_FINISH_WAIT);
        }
        dev.reset();
        end_print_commands(1000, 300);
        errno = 0;
        EXPECT_EQ(::kill(pid, 0), -1) << "still running";
        EXPECT_EQ(errno, ESRCH) << "not waited for";
        EXPECT_EQ(read_all(cmd.string() + ".out"), c.out);
    }
}

// A reader that reads one stream and ends (a one-shot "cat"): the ready test must not hand
// it its end of file before the job; it gets the job, then the end of file.
TEST_F(PosixPrinterTest, FifoReadyTestLeavesAOneShotReaderWaitingForTheJob) {
    fs::path fifo = root / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    lpt1(fifo.string());
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    char buf[64];
    for (int k = 0; k < 2; ++k) {   // the test may be made more than once before the job
        EXPECT_EQ(printer_driver().status(0), PRINTER_STATUS_READY);
        errno = 0;
        EXPECT_EQ(::read(reader, buf, sizeof buf), -1) << "the reader saw its end of file";
        EXPECT_EQ(errno, EAGAIN);
    }
    {
        auto dev = printer_driver().open(0, "job");
        ASSERT_TRUE(dev);
        EXPECT_EQ(write_all(*dev, "the job"), 1);
        EXPECT_EQ(::read(reader, buf, sizeof buf), 7);
        EXPECT_EQ(std::string(buf, 7), "the job");
    }
    EXPECT_EQ(::read(reader, buf, sizeof buf), 0) << "the end of file comes after the job";
    ::close(reader);
    // With the reader gone the destination is no longer ready.
    EXPECT_EQ(printer_driver().status(0), PRINTER_STATUS_NOT_READY);
}

TEST_F(PosixPrinterTest, FifoNobodyReadsBlocksInsteadOfHanging) {
    fs::path fifo = root / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    lpt1(fifo.string());
    EXPECT_EQ(printer_driver().status(0), PRINTER_STATUS_NOT_READY) << "no reader at all";
    EXPECT_FALSE(printer_driver().open(0, "job"));
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);   // holds it open, never reads
    ASSERT_GE(reader, 0);
    EXPECT_EQ(printer_driver().status(0), PRINTER_STATUS_READY);
    auto dev = printer_driver().open(0, "job");
    ASSERT_TRUE(dev);
    std::string piece(150, 'p');
    long total = 0;
    int r = PRINTER_WRITE_OK;
    for (int i = 0; i < 100000 && r == PRINTER_WRITE_OK; ++i) {
        int taken = 0;
        r = dev->write(piece.data(), 150, &taken);
        total += taken;
    }
    EXPECT_EQ(r, PRINTER_WRITE_BLOCKED);
    EXPECT_GT(total, 0);
    dev.reset();
    ::close(reader);
}

} // namespace
} // namespace kova
