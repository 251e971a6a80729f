// kova-unit run as a program against kova-unitsim on a pseudo-terminal: exit statuses,
// the files it leaves, and what reaches the unit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/ser2net_process.h"
#include "files/temp_dir.h"
#include "link/sim_process.h"
#include "platform/pty_device.h"
#include "platform/serial_port.h"

namespace kova::test {
namespace {

struct UnitRun {
    int status = -1;
    std::string out;
    std::string err;
};

class KovaUnit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!unitsim_built() || !std::filesystem::exists(program))
            GTEST_SKIP() << "kova-unit and kova-unitsim not built";
        // The runs keep their private directories where the test can see what is left.
        const char* old = std::getenv("TMPDIR");
        had_tmpdir = old != nullptr;
        if (old) old_tmpdir = old;
        std::filesystem::create_directory(dir.file("tmp"));
        setenv("TMPDIR", dir.file("tmp").c_str(), 1);
    }
    void TearDown() override {
        sim.stop();
        if (had_tmpdir) setenv("TMPDIR", old_tmpdir.c_str(), 1);
        else unsetenv("TMPDIR");
    }

    // Starts kova-unit with stdout and stderr in files (stderr a pipe when err_fd is given).
    pid_t spawn(std::vector<std::string> args, int err_fd = -1) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err_fd >= 0)
            posix_spawn_file_actions_adddup2(&fa, err_fd, 2);
        else
            posix_spawn_file_actions_addopen(&fa, 2, dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        return pid;
    }
    UnitRun finish(pid_t pid) {
        UnitRun r;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid)
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_all(dir.file("stdout"));
        r.err = read_all(dir.file("stderr"));
        return r;
    }
    UnitRun run(std::vector<std::string> args) { return finish(spawn(std::move(args))); }

    // The rich configuration with the figure the simulator keeps itself, so that what the
    // unit saves can be compared with it line for line.
    std::string rich_file(const char* version = "3x") {
        std::string text = read_all(std::string(KOVA_SOURCE_DIR) + "/tests/files/fixtures/rich_" + version + ".cfg");
        const std::string label = "REMAINING VOICE MEMORY:";
        size_t at = text.find(label);
        if (at != std::string::npos) {
            size_t end = text.find("\r\n", at);
            text = text.substr(0, at) + label + std::string(50 - label.size(), ' ') + "600" + text.substr(end);
        }
        std::string p = dir.file(std::string("rich_") + version + ".cfg");
        write_all(p, text);
        return p;
    }

    static std::string replace_value(std::string text, const std::string& label, const std::string& value) {
        size_t at = text.find("\n" + label);
        if (at == std::string::npos) return "<no " + label + ">";
        ++at;
        size_t end = text.find("\r\n", at);
        return text.substr(0, at) + label + std::string(50 - label.size(), ' ') + value + text.substr(end);
    }

    // A run whose standard error is read as it comes, so that a test can act at a point of
    // the transfer.
    struct Watched {
        pid_t pid = -1;
        int fd = -1;
        std::string err;
    };
    Watched start_watched(std::vector<std::string> args) {
        Watched w;
        int p[2];
        if (pipe(p) != 0) return w;
        w.pid = spawn(std::move(args), p[1]);
        close(p[1]);
        w.fd = p[0];
        return w;
    }
    // Reads standard error until it holds text (true) or the program ends or time runs out.
    static bool wait_for_text(Watched& w, const std::string& text, int seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (w.err.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{w.fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            const ssize_t n = read(w.fd, buf, sizeof buf);
            if (n <= 0) break;
            w.err.append(buf, static_cast<size_t>(n));
        }
        return w.err.find(text) != std::string::npos;
    }
    // Sends sig and waits for the program; its seconds from the signal to its end.
    UnitRun stop_watched(Watched& w, int sig, double& seconds) {
        kill(w.pid, sig);
        const auto start = std::chrono::steady_clock::now();
        UnitRun r = finish(w.pid);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        wait_for_text(w, "\n<end>", 1);   // the rest of standard error
        close(w.fd);
        r.err = w.err;
        return r;
    }

    std::string program = std::string(KOVA_BINARY_DIR) + "/kova-unit";
    bool had_tmpdir = false;
    std::string old_tmpdir;
    TempDir dir;
    SimProcess sim;
};

TEST_F(KovaUnit, ReadThenVerifyAgreesAndAChangedFileListsExactlyItsChanges) {
    const std::string rich = rich_file();
    ASSERT_EQ(sim.start({"--load", rich}), 1);
    const std::string backup = dir.file("backup.cfg");

    UnitRun r = run({"read", "--port", "COM1", "-o", backup});   // COM1 is the simulator (KOVA_COM1)
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_all(backup), read_all(rich));
    EXPECT_NE(read_all(dir.file("transfer.log")).find("DATA TRANSFER LOG"), std::string::npos);
    // Standard error is no terminal: plain lines, no bar redrawn in place.
    EXPECT_NE(r.err.find("rows"), std::string::npos);
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    EXPECT_EQ(r.out, "");

    UnitRun v = run({"verify", "--quiet", "--port", sim.device(), backup});
    EXPECT_EQ(v.status, 0) << v.err;
    EXPECT_EQ(v.out, "");
    EXPECT_EQ(v.err, "");

    std::string text = read_all(backup);
    const size_t point = text.find("ANALOG INPUT:  3.");
    ASSERT_NE(point, std::string::npos);
    std::string changed = text.substr(0, point) + replace_value(text.substr(point), "SET POINT:", "12.500");
    changed = replace_value(changed, "MENU TIMEOUT:", "9");
    const std::string office = dir.file("office.cfg");
    write_all(office, changed);
    UnitRun d = run({"verify", "--quiet", "--port", sim.device(), office});
    EXPECT_EQ(d.status, 1) << d.err;
    std::string unit_set_point = text.substr(text.find("SET POINT:", point) + 50, 20);
    unit_set_point = unit_set_point.substr(0, unit_set_point.find(' '));
    EXPECT_EQ(d.out, "MENU TIMEOUT:\t9\t5\nANALOG INPUT:  3. SET POINT:\t12.500\t" + unit_set_point + "\n");
}

TEST_F(KovaUnit, WriteLeavesTheUnitHoldingTheFileWithABarOnATerminal) {
    const std::string saved = dir.file("unit.cfg");
    ASSERT_EQ(sim.start({"--save", saved}), 1);
    const std::string rich = rich_file();
    // Standard error on a terminal of its own, read as the bar is drawn.
    int master = -1, slave = -1;
    char path[64];
    ASSERT_EQ(open_pty_pair(19200, &master, &slave, path, sizeof path), 1);
    std::string screen;
    pid_t pid = spawn({"write", "--port", sim.device(), rich}, slave);
    close_device(slave);
    std::thread reader([&] {
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) return;
            char buf[512];
            const long n = read_device(master, buf, sizeof buf);
            if (n <= 0) return;   // the program ended: no writer is left
            screen.append(buf, static_cast<size_t>(n));
        }
    });
    UnitRun w = finish(pid);
    reader.join();
    close_device(master);
    ASSERT_EQ(w.status, 0) << screen;
    EXPECT_NE(screen.find("\r" + sim.device() + ": writing ["), std::string::npos) << screen;
    EXPECT_NE(screen.find("rows"), std::string::npos);
    sim.stop();
    EXPECT_EQ(read_all(saved), read_all(rich));
}

TEST_F(KovaUnit, WriteChangesSendsOnlyTheJournalsEntriesAndKeepsTheJournal) {
    const std::string rich = rich_file();
    const std::string saved = dir.file("unit.cfg");
    // The unit refuses MENU TIMEOUT outright: sending it would fail the write.
    ASSERT_EQ(sim.start({"--load", rich, "--save", saved, "--nak", "108"}), 1);
    // The file differs from the unit in two values; the journal names one of them.
    std::string edited = replace_value(read_all(rich), "SYSTEM NAME:", "SOUTH LAKE");
    edited = replace_value(edited, "MENU TIMEOUT:", "9");
    const std::string file = dir.file("edited.cfg");
    write_all(file, edited);
    const std::string journal = dir.file("changes.dat");
    const std::string entries = "** a journal kept by hand\r\n119:01:01\r\n";
    write_all(journal, entries);

    UnitRun w = run({"write", "--quiet", "--port", sim.device(), file, "--changes", journal});
    ASSERT_EQ(w.status, 0) << w.err;
    sim.stop();
    EXPECT_EQ(read_all(saved), replace_value(read_all(rich), "SYSTEM NAME:", "SOUTH LAKE"));
    EXPECT_EQ(read_all(journal), entries);
    EXPECT_FALSE(std::filesystem::exists(dir.file("transfer.log")));
}

TEST_F(KovaUnit, IdentifiesUnitsOfEachFirmwareGeneration) {
    struct Case {
        const char* version;
        const char* options;
        const char* shown;
    };
    const Case cases[] = {{"1.50", "0x03FF", "0x03FF"}, {"2.50", "19", "0x0013"}, {"3.10", "0x0001", "0x0001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_EQ(sim.start({"--type", "M8420", "--version", c.version, "--options", c.options}), 1);
        UnitRun r = run({"identify", "--port", sim.device()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, sim.device() + ": type \"M8420\", version \"" + c.version + "\", options " +
                             c.shown + "\n");
        sim.stop();
    }
}

TEST_F(KovaUnit, BusyPortAndBadFilesFailBeforeAnythingIsSent) {
    ASSERT_EQ(sim.start({}), 1);
    {
        // Another program holds the port.
        auto held = open_serial_device(sim.device().c_str(), 'N', 8, 1, 19200);
        ASSERT_EQ(held->status(), SERIAL_OK);
        UnitRun r = run({"identify", "--port", sim.device()});
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find("cannot open the port"), std::string::npos) << r.err;
    }
    const std::string unusable = dir.file("unusable.cfg");
    write_all(unusable, replace_value(read_all(rich_file()), "SYSTEM VERSION:", "V3.0"));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"write", "--port", sim.device(), dir.file("missing.cfg")}, "cannot open file"},
        {{"read", "--port", sim.device(), "-o", dir.file("no/such/dir/unit.cfg")}, "cannot create file"},
        {{"write", "--port", sim.device(), rich_file(), "--changes", dir.file("none.dat")}, "cannot open journal"},
        {{"identify", "--port", "COM7"}, "PORT is COM1..COM4"},
        {{"verify", "--port", sim.device(), unusable}, "(system version \"V3.0\" is not a number)"},
    };
    for (const Case& c : cases) {
        UnitRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(KovaUnit, SilentUnitExits3AndWritesNothing) {
    // A line with nothing on it: a pseudo-terminal whose other side never answers.
    int master = -1, slave = -1;
    char path[64];
    ASSERT_EQ(open_pty_pair(19200, &master, &slave, path, sizeof path), 1);
    close_device(slave);
    const std::string out = dir.file("unit.cfg");
    UnitRun r = run({"read", "--quiet", "--port", path, "-o", out});
    close_device(master);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("no unit answers"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(dir.file("transfer.log")));
}

TEST_F(KovaUnit, UnitThatStopsMidReadExits4AndLeavesNoSettingsFile) {
    ASSERT_EQ(sim.start({"--stop-after", "400"}), 1);
    const std::string out = dir.file("unit.cfg");
    UnitRun r = run({"read", "--quiet", "--port", sim.device(), "-o", out});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("rows"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".unit.cfg"), std::string::npos);
    // The log holds what was read before the unit went quiet.
    EXPECT_NE(read_all(dir.file("transfer.log")).find("HOLIDAYS:"), std::string::npos);
}

TEST_F(KovaUnit, InterruptedReadExits5AndFreesThePort) {
    ASSERT_EQ(sim.start({"--bit-time"}), 1);   // a read at the real pace of the line
    const std::string out = dir.file("unit.cfg");
    Watched w = start_watched({"read", "--port", sim.device(), "-o", out});
    ASSERT_GT(w.pid, 0);
    // Interrupt once the first tenth of the rows is in.
    ASSERT_TRUE(wait_for_text(w, "rows,")) << w.err;
    double seconds = 0;
    UnitRun r = stop_watched(w, SIGINT, seconds);
    EXPECT_LT(seconds, 15.0);
    EXPECT_EQ(r.status, 5);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_NE(read_all(dir.file("transfer.log")).find("CANCELLED BY USER"), std::string::npos);

    // The port is free and the unit was left signed off: the next program finds it at once.
    UnitRun again = run({"identify", "--quiet", "--port", sim.device()});
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST_F(KovaUnit, StopSignalEndsASilentWaitWithinAboutASecond) {
    // Each unit goes silent at a point of its command; the signal comes while the program
    // waits for an answer that will not come (a reply is waited for 15 s and more).
    struct Case {
        const char* what;
        int signal;
        std::vector<std::string> sim_args;
        std::vector<std::string> args;
        const char* wait_for;   // on standard error, before the unit goes silent
        int settle_ms;          // then this long, into the silence
    };
    const std::string out = dir.file("unit.cfg");
    const std::vector<Case> cases = {
        {"read, the unit silent after 400 lines", SIGTERM, {"--stop-after", "400"},
         {"read", "-o", out}, "rows,", 300},
        {"read, SIGQUIT cleans up like the others", SIGQUIT, {"--stop-after", "400"},
         {"read", "-o", out}, "rows,", 300},
        {"identify, the unit silent at its option bits", SIGINT, {"--stop-after", "4"},
         {"identify"}, "trying 19200", 4500},
        // Woken by the first probe, then silent: the sign-off after the cancel is tried
        // once, not three times.
        {"read, the unit silent once woken", SIGTERM, {"--stop-after", "1"},
         {"read", "-o", out}, "trying 19200", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(sim.start(c.sim_args), 1);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--port", sim.device()});
        Watched w = start_watched(args);
        ASSERT_GT(w.pid, 0);
        ASSERT_TRUE(wait_for_text(w, c.wait_for)) << w.err;
        std::this_thread::sleep_for(std::chrono::milliseconds(c.settle_ms));
        double seconds = 0;
        UnitRun r = stop_watched(w, c.signal, seconds);
        EXPECT_EQ(r.status, 5) << r.err;
        EXPECT_LT(seconds, 2.9);
        EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
        sim.stop();
    }
    // Nothing of the runs is left behind in the temporary directory either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));
}

TEST_F(KovaUnit, UnitThatCannotBeIdentifiedExits3AndNothingIsWrittenOrSent) {
    const std::string rich = rich_file();
    const std::string saved = dir.file("saved.cfg");
    const std::string office = dir.file("office.cfg");
    write_all(office, replace_value(read_all(rich), "SYSTEM NAME:", "SOUTH LAKE"));
    const std::string out = dir.file("unit.cfg");
    struct Case {
        std::vector<std::string> sim_args;
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"--version", "V3.0"}, {"read", "-o", out}, "cannot be identified: system version \"V3.0\" is not a number"},
        {{"--version", "V3.0"}, {"write", office}, "cannot be identified"},
        {{"--nak", "003"}, {"verify", office}, "did not give its type and version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> sim_args = {"--load", rich, "--save", saved};
        sim_args.insert(sim_args.end(), c.sim_args.begin(), c.sim_args.end());
        // What the unit saves when nobody talks to it.
        ASSERT_EQ(sim.start(sim_args), 1);
        sim.stop();
        const std::string untouched = read_all(saved);
        ASSERT_EQ(sim.start(sim_args), 1);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--quiet", "--port", sim.device()});
        UnitRun r = run(args);
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        sim.stop();
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(read_all(saved), untouched);
    }
    // The read's log says why.
    EXPECT_NE(read_all(dir.file("transfer.log")).find("\"V3.0\" is not a number"), std::string::npos);
}

TEST_F(KovaUnit, RefusedValueExits4NamingWhatWasRefusedAndTheRowsBeforeIt) {
    // Eight rows come before MENU TIMEOUT (108) in the walk.
    const std::string rich = rich_file();
    struct Case {
        std::vector<std::string> args;
        const char* rows;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {{"read", "-o", dir.file("unit.cfg")}, "the read failed after 8 of ", "(reply to 108: refused by the unit)"},
        {{"write", rich}, "the write failed after 8 of ", "(unit refused command 108)"},
    };
    ASSERT_EQ(sim.start({"--nak", "108"}), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--quiet", "--port", sim.device()});
        UnitRun r = run(args);
        EXPECT_EQ(r.status, 4);
        EXPECT_NE(r.err.find(c.rows), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("unit.cfg")));
}

TEST_F(KovaUnit, TransferLogGoesWhereAskedAndNeverOverTheFilesOfTheCommand) {
    const std::string rich = rich_file();
    const std::string rich_text = read_all(rich);
    const std::string journal = dir.file("changes.dat");
    write_all(journal, "119:01:01\r\n");
    ASSERT_EQ(sim.start({"--load", rich}), 1);
    struct Case {
        std::vector<std::string> args;
        const char* overwritten;
    };
    // Each would have the transfer log created afresh over a file the command works on.
    const std::vector<Case> cases = {
        {{"verify", rich, "--log", rich}, "rich_3x.cfg"},
        {{"write", rich, "--log", dir.file("sub/../rich_3x.cfg")}, "rich_3x.cfg"},
        {{"write", rich, "--changes", journal, "--log", journal}, "changes.dat"},
        {{"read", "-o", dir.file("transfer.log")}, "transfer.log"},
        {{"read", "-o", dir.file("backup.cfg"), "--log", dir.file("backup.cfg")}, "backup.cfg"},
    };
    std::filesystem::create_directory(dir.file("sub"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--quiet", "--port", sim.device()});
        UnitRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string("would overwrite ")), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.overwritten), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_all(rich), rich_text);
    EXPECT_EQ(read_all(journal), "119:01:01\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("backup.cfg")));

    // A read's --log is where its log goes.
    const std::string log = dir.file("logs.txt");
    UnitRun r = run({"read", "--quiet", "--port", sim.device(), "-o", dir.file("backup.cfg"), "--log", log});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_all(log).find("DATA TRANSFER LOG"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("transfer.log")));

    // A log that cannot be written is said; the read goes on.
    std::filesystem::create_directory(dir.file("transfer.log"));
    r = run({"read", "--quiet", "--port", sim.device(), "-o", dir.file("again.cfg")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("transfer.log is a directory"), std::string::npos) << r.err;
    EXPECT_EQ(read_all(dir.file("again.cfg")), read_all(dir.file("backup.cfg")));
}

// kova-unit through a real ser2net in front of the simulator's pseudo-terminal.
class KovaUnitOverNetwork : public KovaUnit {
protected:
    void SetUp() override {
        KovaUnit::SetUp();
        if (IsSkipped()) return;
        if (ser2net_program().empty()) GTEST_SKIP() << "ser2net is not installed (Debian package ser2net)";
    }
    void TearDown() override {
        server.stop();
        KovaUnit::TearDown();
    }
    // The simulator with args, and ser2net serving its device.
    void serve(const std::vector<std::string>& sim_args, bool rfc2217 = true) {
        server.stop();
        sim.stop();
        ASSERT_EQ(sim.start(sim_args), 1);
        ASSERT_EQ(server.start(dir.path().string(), sim.device(), rfc2217), 1) << read_all(server.output_path());
    }
    std::string url() const { return server.url("rfc2217://"); }
    Ser2net server;
};

TEST_F(KovaUnitOverNetwork, ReadGivesTheFileAndTransferLogOfADirectRead) {
    const std::string rich = rich_file();
    serve({"--load", rich});
    UnitRun net = run({"read", "--quiet", "--port", url(), "-o", dir.file("net.cfg"), "--log", dir.file("net.log")});
    ASSERT_EQ(net.status, 0) << net.err;
    UnitRun direct = run({"read", "--quiet", "--port", sim.device(), "-o", dir.file("pty.cfg"), "--log",
                          dir.file("pty.log")});
    ASSERT_EQ(direct.status, 0) << direct.err;
    EXPECT_EQ(read_all(dir.file("net.cfg")), read_all(rich));
    EXPECT_EQ(read_all(dir.file("net.cfg")), read_all(dir.file("pty.cfg")));
    EXPECT_EQ(read_all(dir.file("net.log")), read_all(dir.file("pty.log")));
    EXPECT_NE(read_all(dir.file("net.log")).find("DATA TRANSFER LOG"), std::string::npos);
}

TEST_F(KovaUnitOverNetwork, UnitAt4800IsFoundThroughRfc2217AndNamedAsUnreachableOverRawTcp) {
    struct Case {
        bool rfc2217;
        int status;
        const char* text;   // on standard output, else standard error
    };
    const std::vector<Case> cases = {
        {true, 0, "version \"3.10\""},
        {false, 3, "the speed is fixed on the server"},
    };
    for (const Case& c : cases) {
        serve({"--speed", "4800"}, c.rfc2217);
        UnitRun r = run({"identify", "--quiet", "--port", server.url(c.rfc2217 ? "rfc2217://" : "tcp://")});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.text), std::string::npos) << r.out << r.err;
    }
}

TEST_F(KovaUnitOverNetwork, WriteChangesSendsTheJournalsEntriesOverTheNetwork) {
    const std::string rich = rich_file();
    const std::string saved = dir.file("unit.cfg");
    serve({"--load", rich, "--save", saved});
    const std::string file = dir.file("edited.cfg");
    write_all(file, replace_value(replace_value(read_all(rich), "SYSTEM NAME:", "SOUTH LAKE"), "MENU TIMEOUT:", "9"));
    const std::string journal = dir.file("changes.dat");
    write_all(journal, "119:01:01\r\n");
    UnitRun w = run({"write", "--quiet", "--port", url(), file, "--changes", journal});
    ASSERT_EQ(w.status, 0) << w.err;
    server.stop();
    sim.stop();
    // Only the journal's entry reached the unit.
    EXPECT_EQ(read_all(saved), replace_value(read_all(rich), "SYSTEM NAME:", "SOUTH LAKE"));
}

TEST_F(KovaUnitOverNetwork, ServerStoppedMidReadIsALostPort) {
    serve({"--bit-time"});
    const std::string out = dir.file("unit.cfg");
    Watched w = start_watched({"read", "--port", url(), "-o", out});
    ASSERT_TRUE(wait_for_text(w, "rows")) << w.err;
    server.stop();
    double seconds = 0;
    UnitRun r = stop_watched(w, 0, seconds);
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find("the port was lost"), std::string::npos) << r.err;
    EXPECT_LT(seconds, 5);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(KovaUnitOverNetwork, SecondClientIsToldThePortIsInUse) {
    serve({});
    // Another program's connection, with the server's opening read, so that it holds the line.
    const int other = connect_loopback(server.port());
    ASSERT_GE(other, 0);
    pollfd p{other, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    UnitRun busy = run({"identify", "--quiet", "--port", url()});
    EXPECT_EQ(busy.status, 3);
    EXPECT_NE(busy.err.find("in use by another program"), std::string::npos) << busy.err;
    close(other);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));   // the server lets the line go
    UnitRun free = run({"identify", "--quiet", "--port", url()});
    EXPECT_EQ(free.status, 0) << free.err;
}

TEST_F(KovaUnit, StopSignalEndsAConnectionThatNeverCompletes) {
    // A loopback listener that never accepts, its queue full: a connection to it hangs in
    // its handshake.
    const int port = free_loopback_port();
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(f);
    }
    Watched w = start_watched({"identify", "--port", "tcp://127.0.0.1:" + std::to_string(port)});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    double seconds = 0;
    UnitRun r = stop_watched(w, SIGTERM, seconds);
    for (int f : fillers) close(f);
    close(listener);
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    EXPECT_LT(seconds, 1.0);
}

} // namespace
} // namespace kova::test
