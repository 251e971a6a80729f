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
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
    }
    void TearDown() override { sim.stop(); }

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

    std::string program = std::string(KOVA_BINARY_DIR) + "/kova-unit";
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
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"write", "--port", sim.device(), dir.file("missing.cfg")}, "cannot open file"},
        {{"read", "--port", sim.device(), "-o", dir.file("no/such/dir/unit.cfg")}, "cannot create file"},
        {{"write", "--port", sim.device(), rich_file(), "--changes", dir.file("none.dat")}, "cannot open journal"},
        {{"identify", "--port", "COM7"}, "PORT is COM1..COM4"},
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
    int err_pipe[2];
    ASSERT_EQ(pipe(err_pipe), 0);
    pid_t pid = spawn({"read", "--port", sim.device(), "-o", out}, err_pipe[1]);
    close(err_pipe[1]);
    ASSERT_GT(pid, 0);
    // Interrupt once the first tenth of the rows is in.
    std::string err;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (err.find("rows,") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{err_pipe[0], POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        char buf[256];
        ssize_t n = read(err_pipe[0], buf, sizeof buf);
        if (n <= 0) break;
        err.append(buf, static_cast<size_t>(n));
    }
    ASSERT_NE(err.find("rows,"), std::string::npos) << err;
    kill(pid, SIGINT);
    const auto start = std::chrono::steady_clock::now();
    UnitRun r = finish(pid);
    close(err_pipe[0]);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 15.0);
    EXPECT_EQ(r.status, 5);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_NE(read_all(dir.file("transfer.log")).find("CANCELLED BY USER"), std::string::npos);

    // The port is free and the unit was left signed off: the next program finds it at once.
    UnitRun again = run({"identify", "--quiet", "--port", sim.device()});
    EXPECT_EQ(again.status, 0) << again.err;
}

} // namespace
} // namespace kova::test
