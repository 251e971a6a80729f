// kova-unit run as a program against kova-unitsim on a pseudo-terminal: exit statuses,
// the files it leaves, and what reaches the unit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/unit/unit_commands.h"
#include "app/ser2net_process.h"
#include "files/temp_dir.h"
#include "link/sim_process.h"
#include "platform/port/pty_device.h"
#include "platform/port/serial_port.h"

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

    // Starts kova-unit with stdout and stderr in files of directory d (stderr a pipe when
    // err_fd is given). Runs in directories of their own may go side by side.
    pid_t spawn_in(const std::string& d, std::vector<std::string> args, int err_fd = -1) const {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, (d + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err_fd >= 0)
            posix_spawn_file_actions_adddup2(&fa, err_fd, 2);
        else
            posix_spawn_file_actions_addopen(&fa, 2, (d + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        return pid;
    }
    static UnitRun finish_in(const std::string& d, pid_t pid) {
        UnitRun r;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid)
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_all(d + "/stdout");
        r.err = read_all(d + "/stderr");
        return r;
    }
    pid_t spawn(std::vector<std::string> args, int err_fd = -1) { return spawn_in(dir.path().string(), std::move(args), err_fd); }
    UnitRun finish(pid_t pid) { return finish_in(dir.path().string(), pid); }
    UnitRun run(std::vector<std::string> args) { return finish(spawn(std::move(args))); }
    UnitRun run_in(const std::string& d, std::vector<std::string> args) const {
        return finish_in(d, spawn_in(d, std::move(args)));
    }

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
    UnitRun d = run({"verify", "--port", sim.device(), office});
    EXPECT_EQ(d.status, 1) << d.err;
    std::string unit_set_point = text.substr(text.find("SET POINT:", point) + 50, 20);
    unit_set_point = unit_set_point.substr(0, unit_set_point.find(' '));
    EXPECT_EQ(d.out, "MENU TIMEOUT\t9\t5\nSET POINT[3]\t12.500\t" + unit_set_point + "\n");
    EXPECT_NE(d.err.find(": 2 parameters differ from " + office), std::string::npos) << d.err;

    // The same differences under the same names for other tools, numbers as numbers
    // ("50.000" is 50.0).
    std::string unit_number = unit_set_point.substr(0, unit_set_point.find_last_not_of('0') + 1);
    if (unit_number.back() == '.') unit_number += '0';
    UnitRun j = run({"verify", "--quiet", "--json", "--port", sim.device(), office});
    EXPECT_EQ(j.status, 1) << j.err;
    EXPECT_EQ(j.out, "{\n  \"differences\": [\n"
                     "    {\n      \"param\": \"MENU TIMEOUT\",\n      \"a\": 9,\n      \"b\": 5\n    },\n"
                     "    {\n      \"param\": \"SET POINT[3]\",\n      \"a\": 12.5,\n      \"b\": " +
                         unit_number + "\n    }\n  ]\n}\n");

    write_all(office, replace_value(text, "MENU TIMEOUT:", "9"));
    UnitRun one = run({"verify", "--port", sim.device(), office});
    EXPECT_EQ(one.status, 1) << one.err;
    EXPECT_NE(one.err.find(": 1 parameter differs from " + office), std::string::npos) << one.err;

    // A label's legend is no part of its name; a text's trailing blank is part of its value.
    write_all(office, replace_value(replace_value(text, "PRINTER ENABLE (1=ON 0=OFF):", "0"), "CALL LIST NAME:  2.",
                                    "LIST 2 NIGHT "));
    UnitRun named = run({"verify", "--quiet", "--port", sim.device(), office});
    EXPECT_EQ(named.status, 1) << named.err;
    EXPECT_EQ(named.out, "PRINTER ENABLE\t0\t1\nCALL LIST NAME[2]\tLIST 2 NIGHT \tLIST 2 NIGHT\n");
}

TEST_F(KovaUnit, ReadWithReportWritesThePageOfWhatWasRead) {
    ASSERT_EQ(sim.start({"--load", rich_file()}), 1);
    const std::string backup = dir.file("backup.cfg"), page = dir.file("site.html");
    UnitRun r = run({"read", "--quiet", "--port", sim.device(), "-o", backup, "--report", page});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string html = read_all(page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("<td>" + backup + "</td>"), std::string::npos);
    EXPECT_NE(html.find("id=\"chain-0\""), std::string::npos) << "the panic key's chain";
    // Passwords of the unit's users stay masked unless asked for.
    EXPECT_EQ(html.find(">1037<"), std::string::npos);
    EXPECT_NE(html.find(">****<"), std::string::npos);
    const std::string shown = dir.file("shown.html");
    UnitRun clear = run({"read", "--quiet", "--port", sim.device(), "-o", dir.file("c.cfg"), "--report", shown,
                         "--with-passwords"});
    ASSERT_EQ(clear.status, 0) << clear.err;
    EXPECT_NE(read_all(shown).find(">1037<"), std::string::npos);
    EXPECT_EQ(read_all(dir.file("c.cfg")), read_all(backup));

    // A page that cannot be written is found before the unit is read.
    UnitRun bad = run({"read", "--quiet", "--port", sim.device(), "-o", dir.file("b.cfg"), "--report",
                       dir.file("no/such/dir/r.html")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("cannot create file"), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.cfg")));
}

// After the read, the times nobody is called, as kova-file coverage lists them: exit 1 for
// a gap, with the file saved all the same.
TEST_F(KovaUnit, ReadWithCoverageListsTheGapsOfWhatWasRead) {
    ASSERT_EQ(sim.start({"--load", rich_file()}), 1);
    const std::string backup = dir.file("backup.cfg");
    UnitRun r = run({"read", "--quiet", "--port", sim.device(), "-o", backup, "--coverage", "--holidays"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Panic key\tSunday\t00:00-07:30\tnobody\n"
                          "Panic key\tSunday-Thursday\t17:09-07:30 next day\tnobody\n"
                          "Panic key\tFriday\t17:09-24:00\tnobody\n"
                          "Panic key\tSaturday\t00:00-24:00\tnobody\n"
                          "Panic key\tholidays\t00:00-07:30\tnobody\n",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("Digital input 2: DOOR 2\tMonday-Thursday\t17:02-07:30 next day\tnobody\n"),
              std::string::npos);
    EXPECT_NE(read_all(backup).find("SYSTEM TYPE:"), std::string::npos) << "the file is saved";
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

// Units before firmware 3.0 refuse what came with it (the speed, the names): a read and
// both kinds of write still go through, and afterwards file and unit agree.
TEST_F(KovaUnit, OlderUnitsAreReadAndWrittenWhole) {
    for (const char* generation : {"1x", "2x"}) {
        SCOPED_TRACE(generation);
        const std::string rich = rich_file(generation);
        const std::string saved = dir.file("unit.cfg");
        ASSERT_EQ(sim.start({"--load", rich, "--save", saved}), 1);
        const std::string got = dir.file("got.cfg");
        UnitRun r = run({"read", "--quiet", "--port", sim.device(), "-o", got});
        ASSERT_EQ(r.status, 0) << r.err;
        // The unit saved what it holds at the sign-off.
        const std::string held = read_all(saved);
        EXPECT_TRUE(read_all(got) == held);
        EXPECT_NE(held.find("DOOR 10"), std::string::npos);

        const std::string edited = dir.file("edited.cfg");
        write_all(edited, replace_value(read_all(rich), "SYSTEM NAME:", "SOUTH LAKE"));
        const std::string journal = dir.file("changes.dat");
        write_all(journal, "110:00:00\r\n119:01:01\r\n219:01:01\r\n320:01:01\r\n321:01:01\r\n");
        UnitRun c = run({"write", "--quiet", "--port", sim.device(), edited, "--changes", journal});
        EXPECT_EQ(c.status, 0) << c.err;
        UnitRun w = run({"write", "--quiet", "--port", sim.device(), got});
        EXPECT_EQ(w.status, 0) << w.err;
        sim.stop();
        EXPECT_TRUE(read_all(saved) == held);
    }
}

// The commands the unit received, from the simulator's --verbose log: every line but the
// probes, the sign-off and the queries.
std::vector<std::string> commands_in(const std::string& log) {
    std::vector<std::string> commands;
    std::size_t at = 0;
    while ((at = log.find("> ", at)) != std::string::npos) {
        if (at != 0 && log[at - 1] != '\n') {
            ++at;
            continue;
        }
        const std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        at = end == std::string::npos ? log.size() : end;
        if (line != "000" && line != "001" && (line.empty() || line.back() != '?')) commands.push_back(line);
    }
    return commands;
}

// write first identifies the unit: a FILE of another type is refused, one of another
// firmware generation too unless --force, naming what the unit would receive differently;
// a refused write sends nothing.
TEST_F(KovaUnit, WriteRefusesAFileMadeForAnotherUnit) {
    const std::string rich = rich_file();
    const std::string saved = dir.file("unit.cfg");
    const std::string sim_log = dir.file("sim.log");
    ASSERT_EQ(sim.start({"--load", rich, "--save", saved, "--verbose"}, sim_log), 1);
    const std::string other_type = dir.file("other_type.cfg");
    write_all(other_type, replace_value(read_all(rich), "SYSTEM TYPE:", "M8421"));
    const std::string older = dir.file("older.cfg");
    write_all(older, replace_value(read_all(rich), "SYSTEM VERSION:", "1.99"));
    struct Case {
        std::string file;
        std::vector<std::string> messages;
    } cases[] = {
        {other_type, {"other_type.cfg is for system type \"M8421\", the unit is \"M8420\"; nothing sent"}},
        {older,
         {"older.cfg is for firmware 1.99, the unit runs 3.10 (another generation); nothing sent "
          "(--force writes it all the same)",
          "empty or zero, as 1.99 does not carry them: TAP PHONE NUMBER (2), TAP PASSWORD (2)",
          "RS232 BAUD RATE 19200, in place of its own speed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write_all(sim_log, "");
        UnitRun r = run({"write", "--quiet", "--port", sim.device(), c.file});
        EXPECT_EQ(r.status, 2) << r.err;
        for (const std::string& m : c.messages) EXPECT_NE(r.err.find(m), std::string::npos) << r.err;
        EXPECT_EQ(commands_in(read_all(sim_log)), std::vector<std::string>{});
    }
    EXPECT_TRUE(read_all(saved) == read_all(rich));

    // A newer FILE for an older unit names what the unit would not get.
    sim.stop();
    ASSERT_EQ(sim.start({"--load", rich, "--firmware", "2.50"}), 1);
    UnitRun newer = run({"write", "--quiet", "--port", sim.device(), rich});
    EXPECT_EQ(newer.status, 2);
    EXPECT_NE(newer.err.find("nothing of what 2.50 does not hold: RS232 BAUD RATE, "), std::string::npos) << newer.err;
    EXPECT_NE(newer.err.find("CALL LIST NAME, CALL NAME, VOICE MESSAGE"), std::string::npos) << newer.err;

    // --force writes it as before: the unit then runs at the speed a configuration from
    // before 3.0 gives it.
    sim.stop();
    ASSERT_EQ(sim.start({"--load", rich, "--save", saved}), 1);
    UnitRun forced = run({"write", "--quiet", "--force", "--port", sim.device(), older});
    EXPECT_EQ(forced.status, 0) << forced.err;
    sim.stop();
    EXPECT_NE(read_all(saved).find("RS232 BAUD RATE:                                  19200"), std::string::npos);
}

// --dry-run reads the unit and lists what the write would change, in verify's names and
// columns (the unit's value, then FILE's), and sends no command; with --changes every
// parameter the journal's entries send.
TEST_F(KovaUnit, DryRunListsWhatWouldChangeAndSendsNothing) {
    const std::string rich = rich_file();
    const std::string sim_log = dir.file("sim.log");
    ASSERT_EQ(sim.start({"--load", rich, "--verbose"}, sim_log), 1);
    std::string changed_text = replace_value(read_all(rich), "SYSTEM NAME:", "SOUTH LAKE");
    changed_text = replace_value(changed_text, "MENU TIMEOUT:", "9");
    const std::string changed = dir.file("changed.cfg");
    write_all(changed, changed_text);
    const std::string journal = dir.file("changes.dat");
    write_all(journal, "** by hand\r\n119:01:01\r\n118:04:01\r\n119:01:01\r\n");
    const std::string unit_name = "NORTH RIVER PUMPS";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{rich}, 0, ""},
        {{changed}, 1, "SYSTEM NAME\t" + unit_name + "\tSOUTH LAKE\nMENU TIMEOUT\t5\t9\n"},
        {{changed, "--changes", journal}, 1,
         "SYSTEM NAME\t" + unit_name + "\tSOUTH LAKE\n"
         "USERS[4]\tJO_SMITH4       ****          4\tJO_SMITH4       ****          4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        write_all(sim_log, "");
        std::vector<std::string> args = {"write", "--quiet", "--dry-run", "--port", sim.device()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        UnitRun r = run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        const std::string log = read_all(sim_log);
        EXPECT_NE(log.find("> 119?"), std::string::npos) << "the unit was read";
        EXPECT_EQ(commands_in(log), std::vector<std::string>{});
    }
}

// A value outside its range is named on standard error by write and --dry-run, which go
// on; write --strict refuses the file before the port is opened: the unit sees nothing.
TEST_F(KovaUnit, ValuesOutsideTheirRangeAreWarnedAboutAndStrictSendsNothing) {
    const std::string rich = rich_file();
    const std::string sim_log = dir.file("sim.log");
    ASSERT_EQ(sim.start({"--load", rich, "--verbose"}, sim_log), 1);
    const std::string file = dir.file("timeout0.cfg");
    write_all(file, replace_value(read_all(rich), "MENU TIMEOUT:", "0"));
    const std::string named = "MENU TIMEOUT=0: outside 1..255";

    write_all(sim_log, "");
    UnitRun strict = run({"write", "--quiet", "--strict", "--port", sim.device(), file});
    EXPECT_EQ(strict.status, 2);
    EXPECT_NE(strict.err.find("kova-unit: " + file + ": " + named + "\n"), std::string::npos) << strict.err;
    EXPECT_NE(strict.err.find("kova-unit: " + file + ": 1 value outside its range; nothing sent\n"), std::string::npos)
        << strict.err;
    EXPECT_EQ(read_all(sim_log), "") << "the port was not even opened";

    write_all(sim_log, "");
    UnitRun dry = run({"write", "--quiet", "--dry-run", "--port", sim.device(), file});
    EXPECT_EQ(dry.status, 1) << dry.err;
    EXPECT_EQ(dry.out, "MENU TIMEOUT\t5\t0\n");
    EXPECT_NE(dry.err.find("kova-unit: " + file + ": warning: " + named + "\n"), std::string::npos) << dry.err;
    EXPECT_EQ(commands_in(read_all(sim_log)), std::vector<std::string>{});

    write_all(sim_log, "");
    UnitRun written = run({"write", "--quiet", "--port", sim.device(), file});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_NE(written.err.find("warning: " + named), std::string::npos) << written.err;
    EXPECT_FALSE(commands_in(read_all(sim_log)).empty());
}

// --backup saves the unit as read -o does before the first command, so that writing the
// backup gives the unit its first configuration back; --verify reads back and compares,
// and fails against a unit that quietly keeps one value.
TEST_F(KovaUnit, BackupUndoesAWriteAndVerifyChecksIt) {
    const std::string rich = rich_file();
    const std::string saved = dir.file("unit.cfg");
    ASSERT_EQ(sim.start({"--load", rich, "--save", saved}), 1);
    const std::string changed = dir.file("changed.cfg");
    write_all(changed, replace_value(read_all(rich), "MENU TIMEOUT:", "9"));
    const std::string backup = dir.file("backup.cfg");
    UnitRun w = run({"write", "--quiet", "--port", sim.device(), changed, "--backup", backup, "--verify"});
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(w.out, "");
    EXPECT_TRUE(read_all(backup) == read_all(rich));
    EXPECT_TRUE(read_all(saved) == read_all(changed));
    UnitRun undo = run({"write", "--quiet", "--port", sim.device(), backup});
    EXPECT_EQ(undo.status, 0) << undo.err;
    sim.stop();
    EXPECT_TRUE(read_all(saved) == read_all(rich));

    // A backup that cannot be saved stops the write before anything is sent.
    ASSERT_EQ(sim.start({"--load", rich, "--save", saved}), 1);
    UnitRun nowhere = run({"write", "--quiet", "--port", sim.device(), changed, "--backup", dir.file("no/dir/b.cfg")});
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_NE(nowhere.err.find("cannot create file"), std::string::npos) << nowhere.err;
    sim.stop();
    EXPECT_TRUE(read_all(saved) == read_all(rich));

    // The unit acknowledges MENU TIMEOUT but keeps its own.
    ASSERT_EQ(sim.start({"--load", rich, "--ignore", "108"}), 1);
    const std::string journal = dir.file("changes.dat");
    write_all(journal, "108:01:01\r\n");
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, std::vector<std::string>{"--changes", journal}}) {
        std::vector<std::string> args = {"write", "--quiet", "--verify", "--port", sim.device(), changed};
        args.insert(args.end(), more.begin(), more.end());
        UnitRun v = run(args);
        EXPECT_EQ(v.status, 1) << v.err;
        EXPECT_EQ(v.out, "MENU TIMEOUT\t9\t5\n");
    }
}

// A write whose log cannot be written ends with 2 for the log, but does not leave a script
// to think nothing was sent: it says that the unit was written. A write refused before it
// sends anything says no such thing.
TEST_F(KovaUnit, WriteWhoseLogCannotBeWrittenSaysTheUnitWasWritten) {
    const std::string rich = rich_file();
    const std::string saved = dir.file("unit.cfg");
    const std::string changed = dir.file("changed.cfg");
    write_all(changed, replace_value(read_all(rich), "MENU TIMEOUT:", "9"));
    const std::string fifo = dir.file("log.fifo"), folder = dir.file("log.dir");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    for (const std::string& log : {fifo, folder}) {
        SCOPED_TRACE(log);
        ASSERT_EQ(sim.start({"--load", rich, "--save", saved}), 1);
        UnitRun w = run({"write", "--quiet", "--port", sim.device(), changed, "--log", log});
        sim.stop();
        EXPECT_EQ(w.status, 2) << w.err;
        EXPECT_NE(w.err.find(log + ": transfer log not written: "), std::string::npos) << w.err;
        EXPECT_NE(w.err.find(sim.device() + ": the unit was written all the same ("), std::string::npos) << w.err;
        EXPECT_TRUE(read_all(saved) == read_all(changed));
    }
    ASSERT_EQ(sim.start({"--load", rich, "--save", saved}), 1);
    UnitRun refused = run({"write", "--quiet", "--port", sim.device(), changed, "--backup", dir.file("no/dir/b.cfg"),
                           "--log", fifo});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.find("the unit was written"), std::string::npos) << refused.err;
}

// A write's --log holds the record of what was sent, whatever else the command reads: the
// backup read and the read-back log to LOG.backup and LOG.verify, each as a read's log.
TEST_F(KovaUnit, WriteLogKeepsTheWritesRecordBesideTheLogsOfItsReads) {
    const std::string rich = rich_file();
    ASSERT_EQ(sim.start({"--load", rich}), 1);
    const std::string read_log = dir.file("read.log");
    UnitRun r = run({"read", "--quiet", "--port", sim.device(), "-o", dir.file("read.cfg"), "--log", read_log});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string read_text = read_all(read_log);
    ASSERT_NE(read_text.find("** VOICE MESSAGES **"), std::string::npos);

    const std::string journal = dir.file("changes.dat");
    write_all(journal, "119:01:01\r\n");
    const std::string log = dir.file("write.log");
    UnitRun w = run({"write", "--quiet", "--port", sim.device(), rich, "--changes", journal, "--backup",
                     dir.file("backup.cfg"), "--verify", "--log", log});
    ASSERT_EQ(w.status, 0) << w.err;
    const std::string header =
        "**           MODEL 8420 <--> KOVA DATA TRANSFER LOG\r\n"
        "**           --------------------------------------\r\n\r\n"
        "** This file records all successfully transferred parameters when\r\n"
        "** reading from, or writing to, the Model 8420. If you think you\r\n"
        "** are losing information during a data transfer, you can compare\r\n"
        "** this file to your saved configuration file.\r\n\r\n";
    EXPECT_EQ(read_all(log), header + "SYSTEM NAME:" + std::string(38, ' ') + "NORTH RIVER PUMPS\r\n");
    EXPECT_TRUE(read_all(log + ".backup") == read_text);
    EXPECT_TRUE(read_all(log + ".verify") == read_text);

    // A write with neither logs only itself.
    const std::string plain = dir.file("plain.log");
    w = run({"write", "--quiet", "--port", sim.device(), rich, "--changes", journal, "--log", plain});
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(read_all(plain), read_all(log));
    EXPECT_FALSE(std::filesystem::exists(plain + ".backup"));
    EXPECT_FALSE(std::filesystem::exists(plain + ".verify"));

    // A log that cannot be written is named at the end, though the transfers after it log well.
    std::filesystem::create_directory(plain + ".backup");
    w = run({"write", "--quiet", "--port", sim.device(), rich, "--changes", journal, "--backup",
             dir.file("backup2.cfg"), "--log", plain});
    EXPECT_EQ(w.status, 2) << w.err;
    EXPECT_NE(w.err.find(plain + ".backup: transfer log not written: "), std::string::npos) << w.err;
    EXPECT_EQ(read_all(plain), read_all(log));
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
        ASSERT_EQ(sim.start({"--type", "M8420", "--firmware", c.version, "--options", c.options}), 1);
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
        // Another program holds the port; COMn names the device it stands for.
        auto held = open_serial_device(sim.device().c_str(), 'N', 8, 1, 19200);
        ASSERT_EQ(held->status(), SERIAL_OK);
        setenv("KOVA_COM3", dir.file("no-such-port").c_str(), 1);
        struct PortCase {
            const char* port;
            std::string message;
        } port_cases[] = {
            {"COM1", "kova-unit: COM1 (" + sim.device() + ") is in use by another program\n"},
            {sim.device().c_str(), "kova-unit: " + sim.device() + " is in use by another program\n"},
            {"COM3", "kova-unit: COM3: cannot open the port: No such file or directory (COM3 is " +
                         dir.file("no-such-port") + ")\n"},
        };
        for (const PortCase& c : port_cases) {
            UnitRun r = run({"identify", "--port", c.port});
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err, c.message);
        }
        unsetenv("KOVA_COM3");
    }
    const std::string unusable = dir.file("unusable.cfg");
    write_all(unusable, replace_value(read_all(rich_file()), "SYSTEM VERSION:", "V3.0"));
    const std::string bad_journal = dir.file("bad.dat");
    write_all(bad_journal, "119:01:01\n310:11:01\n");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"write", "--port", sim.device(), dir.file("missing.cfg")}, "cannot open file"},
        {{"read", "--port", sim.device(), "-o", dir.file("no/such/dir/unit.cfg")}, "cannot create file"},
        {{"write", "--port", sim.device(), rich_file(), "--changes", dir.file("none.dat")}, "cannot open journal"},
        {{"write", "--port", sim.device(), rich_file(), "--changes", bad_journal},
         "bad.dat line 2: 310:11:01 is outside the call lists"},
        {{"identify", "--port", "COM7"}, "PORT is COM1..COM4"},
        {{"verify", "--port", sim.device(), unusable}, "(system version \"V3.0\" is not a number)"},
    };
    std::vector<Case> all = cases;
    if (geteuid() == 0) {   // another user's link planted in a directory anyone may write to
        const std::string shared = dir.file("shared");
        std::filesystem::create_directory(shared);
        chmod(shared.c_str(), 01777);
        write_all(dir.file("victim"), "victim\n");
        std::filesystem::create_symlink(dir.file("victim"), shared + "/unit.cfg");
        lchown((shared + "/unit.cfg").c_str(), 4242, 4242);
        all.push_back({{"read", "--port", sim.device(), "-o", shared + "/unit.cfg"},
                       "cannot create file (is a symbolic link of another user in a shared directory)"});
    }
    for (const Case& c : all) {
        UnitRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    if (geteuid() == 0) {
        EXPECT_EQ(read_all(dir.file("victim")), "victim\n");
    }
}

// A full disk, as a file size limit the run inherits: a log cut short and a settings file
// that cannot be saved are each said with the system's reason, and neither run is done.
TEST_F(KovaUnit, FullDiskIsSaidWithTheReasonAndNeverEndsAsDone) {
    ASSERT_EQ(sim.start({}), 1);
    const std::string whole = dir.file("whole.cfg"), whole_log = dir.file("whole.log");
    UnitRun r = run({"read", "--quiet", "--port", sim.device(), "-o", whole, "--log", whole_log});
    ASSERT_EQ(r.status, 0) << r.err;
    const long cfg_size = static_cast<long>(std::filesystem::file_size(whole));
    ASSERT_GT(static_cast<long>(std::filesystem::file_size(whole_log)), cfg_size) << "the log holds more";
    auto limited_run = [&](long limit, std::vector<std::string> args) {
        struct rlimit old_limit;
        getrlimit(RLIMIT_FSIZE, &old_limit);
        const struct rlimit lim = {static_cast<rlim_t>(limit), old_limit.rlim_max};
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);   // ignored, and so in the child
        setrlimit(RLIMIT_FSIZE, &lim);
        const pid_t pid = spawn(std::move(args));
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        return finish(pid);
    };

    const std::string out = dir.file("unit.cfg"), log = dir.file("tl.log");
    r = limited_run(cfg_size, {"read", "--quiet", "--port", sim.device(), "-o", out, "--log", log});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("tl.log: File too large; the log is incomplete."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(log + ": transfer log not written: File too large"), std::string::npos) << r.err;
    EXPECT_EQ(read_all(out), read_all(whole)) << "the settings file itself is saved whole";

    std::filesystem::remove(out);
    r = limited_run(1000, {"read", "--quiet", "--port", sim.device(), "-o", out, "--log", log});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(out + ": not saved: File too large"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));

    // A rich unit's report is larger than its settings file: the file is saved, the page is not.
    sim.stop();
    const std::string rich = rich_file();
    ASSERT_EQ(sim.start({"--load", rich}), 1);
    const std::string page = dir.file("unit.html");
    r = limited_run(static_cast<long>(std::filesystem::file_size(rich)),
                    {"read", "--quiet", "--port", sim.device(), "-o", out, "--log", log, "--report", page});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(page + ": report not written: File too large"), std::string::npos) << r.err;
    EXPECT_EQ(read_all(out), read_all(rich));
    EXPECT_FALSE(std::filesystem::exists(page));
}

// From the first probe to the sign-off no other program gets the port: a program that
// locks it (flock) is refused throughout, the closed moments between two speeds and the
// wait after the wake-up included, and one that does not lock meets the exclusive mode.
TEST_F(KovaUnit, PortStaysLockedFromTheFirstProbeToTheSignOff) {
    const std::string sim_log = dir.file("sim.log");
    ASSERT_EQ(sim.start({"--load", rich_file(), "--verbose"}, sim_log), 1);
    const std::string got = dir.file("got.cfg");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"identify", "--port", sim.device()},
          std::vector<std::string>{"read", "--quiet", "--port", sim.device(), "-o", got}}) {
        SCOPED_TRACE(args[0]);
        write_all(sim_log, "");
        const pid_t pid = spawn(args);
        int tries_inside = 0, got_lock_inside = 0, exclusive_seen = 0, not_exclusive = 0;
        // Inside the connection: the first probe has reached the unit, the sign-off not yet.
        auto inside = [&] {
            const std::string log = read_all(sim_log);
            return log.find("> 000\n") != std::string::npos && log.find("> 001\n") == std::string::npos;
        };
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            const bool before = inside();
            const int free_now = device_lock_free(sim.device().c_str());
            const int exclusive = device_exclusive(sim.device().c_str());
            if (before && inside()) {
                ++tries_inside;
                got_lock_inside += free_now != 0;
                exclusive_seen += exclusive == 1;
                not_exclusive += exclusive != 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(WEXITSTATUS(status), 0) << read_all(dir.file("stderr"));
        EXPECT_GT(tries_inside, 50);
        EXPECT_EQ(got_lock_inside, 0);
        EXPECT_EQ(not_exclusive, 0);
        EXPECT_GT(exclusive_seen, 0);
        EXPECT_EQ(device_lock_free(sim.device().c_str()), 1) << "released when the command ends";
        EXPECT_EQ(device_exclusive(sim.device().c_str()), 0);
    }
    EXPECT_EQ(read_all(got), read_all(rich_file()));
}

// What kova-unit says when the port cannot be opened: the system's reason, the device a
// COMn stands for, and what to do where access is refused.
TEST(KovaUnitPort, FailureNamesTheReasonAndTheDevice) {
    struct Case {
        const char* port;
        bool com;
        const char* device;
        int err;
        const char* text;
    } cases[] = {
        {"COM3", true, "/dev/ttyS2", ENOENT,
         "COM3: cannot open the port: No such file or directory (COM3 is /dev/ttyS2)"},
        {"/dev/ttyUSB0", false, "/dev/ttyUSB0", EACCES,
         "/dev/ttyUSB0: cannot open the port: Permission denied; join the dialout group for "
         "access to serial ports (then log in again)"},
        {"COM2", true, "/dev/ttyUSB1", EACCES,
         "COM2: cannot open the port: Permission denied (COM2 is /dev/ttyUSB1); join the dialout "
         "group for access to serial ports (then log in again)"},
        {"COM1", true, "/dev/ttyUSB0", EBUSY, "COM1 (/dev/ttyUSB0) is in use by another program"},
        {"/dev/pts/7", false, "/dev/pts/7", EBUSY, "/dev/pts/7 is in use by another program"},
        {"COM4", true, "/dev/null", ENOTTY,
         "COM4: cannot open the port: Inappropriate ioctl for device (COM4 is /dev/null)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unit::port_failure_text(c.port, c.com, c.device, c.err), c.text);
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
    EXPECT_NE(read_all(dir.file("transfer.log")).find("*** DATA TRANSFER CANCELLED BY SIGINT ***"), std::string::npos);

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
        {{"--firmware", "V3.0"}, {"read", "-o", out}, "cannot be identified: system version \"V3.0\" is not a number"},
        {{"--firmware", "V3.0"}, {"write", office}, "cannot be identified"},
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

// A device on a pseudo-terminal that answers the identity queries with the bytes given
// (line noise, another device) and every other line with an acknowledgement.
class IdentityAnswerer {
public:
    IdentityAnswerer(std::string type, std::string version) : type_(std::move(type)), version_(std::move(version)) {
        char path[64];
        if (!open_pty_pair(19200, &master_, &slave_, path, sizeof path)) return;
        path_ = path;
        thread_ = std::thread([this] { serve(); });
    }
    ~IdentityAnswerer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        close_device(slave_);
        close_device(master_);
    }
    const std::string& path() const { return path_; }

private:
    void serve() {
        std::string line;
        while (!stop_) {
            if (wait_device(master_, false, 50000) <= 0) continue;
            char buf[256];
            const long n = read_device(master_, buf, sizeof buf);
            for (long k = 0; k < n; ++k) {
                if (buf[k] != '\n') {
                    if (buf[k] != '\r') line += buf[k];
                    continue;
                }
                const std::string answer = (line == "002?" ? type_ : line == "003?" ? version_ : "") + "\r";
                write_device(master_, answer.data(), answer.size());
                line.clear();
            }
        }
    }
    std::string type_, version_, path_;
    int master_ = -1, slave_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Noise or another device that answers in the place of the identity: control characters in
// the type or version, a version that is no number. Exit 3 with one message naming it.
TEST_F(KovaUnit, IdentityThatIsNoneExits3WithOneMessage) {
    struct Case {
        std::string type, version;
        const char* message;
    };
    const Case cases[] = {
        {"M\x01\x1b[2J", "3.10", "system type \"M??[2J\" holds control characters"},
        {"M8420", "3.1\x07x", "system version \"3.1?x\" is not a number"},
        {"M8420", "3..1", "system version \"3..1\" is not a number"},
        {"M8420", "1e5", "system version \"1e5\" is not a number"},
    };
    // Each case with another of the commands that identify the unit first.
    const std::string rich = rich_file();
    const std::vector<std::vector<std::string>> commands = {
        {"read", "-o", dir.file("unit.cfg")}, {"write", rich}, {"verify", rich}, {"identify"}};
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.message);
        IdentityAnswerer device(c.type, c.version);
        ASSERT_FALSE(device.path().empty());
        std::vector<std::string> args = commands[k % commands.size()];
        args.insert(args.end(), {"--quiet", "--port", device.path()});
        UnitRun r = run(args);
        EXPECT_EQ(r.status, 3) << r.err;
        // Were write to warn of values of the file outside their range, those lines would be
        // about the file, not the unit.
        std::string err;
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("kova-unit: " + rich + ": warning: ", 0) != 0) err += line + "\n";
        EXPECT_EQ(err, "kova-unit: " + device.path() + ": the unit cannot be identified: " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("unit.cfg")));
    }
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
    const std::string verify_named = dir.file("file.verify");
    write_all(verify_named, rich_text);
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
        // Nor the logs of its backup read and read-back, nor the backup.
        {{"write", rich, "--backup", dir.file("w.log.backup"), "--log", dir.file("w.log")}, "w.log.backup"},
        {{"write", verify_named, "--verify", "--log", dir.file("file")}, "file.verify"},
        {{"write", rich, "--backup", dir.file("b.cfg"), "--log", dir.file("b.cfg")}, "b.cfg"},
        {{"read", "-o", dir.file("transfer.log")}, "transfer.log"},
        {{"read", "-o", dir.file("backup.cfg"), "--log", dir.file("backup.cfg")}, "backup.cfg"},
        // Nor may the report page.
        {{"read", "-o", dir.file("backup.cfg"), "--report", dir.file("backup.cfg")}, "backup.cfg"},
        {{"read", "-o", dir.file("backup.cfg"), "--report", dir.file("r.html"), "--log", dir.file("r.html")},
         "r.html"},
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
    EXPECT_EQ(read_all(verify_named), rich_text);
    EXPECT_EQ(read_all(journal), "119:01:01\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("backup.cfg")));

    // A read's --log is where its log goes.
    const std::string log = dir.file("logs.txt");
    UnitRun r = run({"read", "--quiet", "--port", sim.device(), "-o", dir.file("backup.cfg"), "--log", log});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_all(log).find("DATA TRANSFER LOG"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("transfer.log")));

    // A log that cannot be written is said; the read goes on and saves, but is not done.
    std::filesystem::create_directory(dir.file("transfer.log"));
    r = run({"read", "--quiet", "--port", sim.device(), "-o", dir.file("again.cfg")});
    EXPECT_EQ(r.status, 2) << r.err;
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
        const char* text;       // on standard output, else standard error
        const char* progress;   // the connecting line on standard error
        bool speeds;            // whether the progress names speeds tried
    };
    const std::vector<Case> cases = {
        {true, 0, "version \"3.10\"", ": connecting, trying 4800 bit/s\n", true},
        // No speed is tried on a line set on the server: the progress names the port alone.
        {false, 3, "the speed is fixed on the server", "tcp://127.0.0.1:", false},
    };
    for (const Case& c : cases) {
        serve({"--speed", "4800"}, c.rfc2217);
        const std::string port = server.url(c.rfc2217 ? "rfc2217://" : "tcp://");
        UnitRun r = run({"identify", "--port", port});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.text), std::string::npos) << r.out << r.err;
        EXPECT_NE(r.err.find(c.progress), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("bit/s") != std::string::npos, c.speeds) << r.err;
        if (!c.rfc2217) {
            EXPECT_NE(r.err.find(port + ": connecting, the speed is fixed on the server\n"), std::string::npos) << r.err;
        }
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

// A listening socket on a free loopback port (its number in port); -1 when none.
int listen_on_loopback(int backlog, int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// Between the program and the server: forwards both ways, and holds back the unit's
// answer line `held_line` for six seconds, past the program's time-out, while the lines
// after it pass at once: the late answer comes in the midst of a later exchange.
class HoldingRelay {
public:
    HoldingRelay(int upstream, int held_line) : upstream_(upstream), held_line_(held_line) {
        listener_ = listen_on_loopback(1, port_);
        if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
    }
    ~HoldingRelay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    int port() const { return port_; }
    bool held() const { return held_; }

private:
    void serve() {
        pollfd l{listener_, POLLIN, 0};
        while (!stop_ && poll(&l, 1, 50) <= 0) {}
        if (stop_) return;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = connect_loopback(upstream_);
        std::string queue, held;
        int lines = 0;
        auto hold_until = std::chrono::steady_clock::time_point{};
        while (!stop_ && client >= 0 && server >= 0) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(p, 2, 20) < 0) break;
            char buf[4096];
            if (p[0].revents) {
                const ssize_t n = recv(client, buf, sizeof buf, 0);
                if (n <= 0 || send(server, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
            }
            if (p[1].revents) {
                const ssize_t n = recv(server, buf, sizeof buf, 0);
                if (n <= 0) break;
                for (ssize_t k = 0; k < n; ++k) {
                    if (lines == held_line_ - 1 && !held_) {
                        hold_until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
                        held_ = true;
                    }
                    (lines == held_line_ - 1 ? held : queue) += buf[k];
                    if (buf[k] == '\r') ++lines;
                }
            }
            if (!held.empty() && lines >= held_line_ && std::chrono::steady_clock::now() >= hold_until) {
                queue += held;
                held.clear();
            }
            if (!queue.empty()) {
                if (send(client, queue.data(), queue.size(), MSG_NOSIGNAL) < 0) break;
                queue.clear();
            }
        }
        if (client >= 0) close(client);
        if (server >= 0) close(server);
    }
    int upstream_, held_line_;
    int listener_ = -1, port_ = 0;
    std::atomic<bool> stop_{false}, held_{false};
    std::thread thread_;
};

// The fault as it was first met, on a relay rather than in the simulator: one answer held
// back past the time-out, and coming in the midst of a later exchange. The read ends
// exactly right.
TEST_F(KovaUnitOverNetwork, RelayHoldingBackOneAnswerStillGivesTheUnitsFile) {
    const std::string rich = dir.file("rich19200.cfg");
    write_all(rich, replace_value(read_all(rich_file()), "RS232 BAUD RATE:", "19200"));
    const std::string saved = dir.file("saved.cfg");
    // Paced a little, so that the read is still under way when the held answer comes.
    serve({"--load", rich, "--save", saved, "--char-delay-us", "100"}, false);
    HoldingRelay relay(server.port(), 300);
    ASSERT_GT(relay.port(), 0);
    const std::string out = dir.file("unit.cfg");
    UnitRun r = run({"read", "--quiet", "--port", "tcp://127.0.0.1:" + std::to_string(relay.port()), "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(relay.held());
    server.stop();
    sim.stop();
    EXPECT_TRUE(read_all(out) == read_all(saved));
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

// A unit that answers one line after the program's time-out (and the retry right behind
// it), or from one line on answers each line with its answer to the line before, on each
// kind of port, for each command that reads or writes the whole unit: each ends exactly
// right, or with exit 4, nothing saved and the row named in the transfer log. The cases run
// side by side, each with its own simulator (and ser2net), so that the table costs the
// time of its slowest case.
TEST_F(KovaUnit, LateOrLaggingAnswersEndExactlyRightOrExit4NamingTheRow) {
    enum class Port { Pty, Rfc2217, Tcp };
    enum class Cmd { Read, WriteAll, WriteChanges, Verify };
    struct Case {
        const char* fault;   // the simulator's option
        Port port;
        Cmd cmd;
        const char* generation = "3x";
    };
    std::vector<Case> cases;
    for (const char* fault : {"--late-reply", "--lag-from"})
        for (Port port : {Port::Pty, Port::Rfc2217, Port::Tcp})
            for (Cmd cmd : {Cmd::Read, Cmd::WriteAll, Cmd::WriteChanges, Cmd::Verify}) cases.push_back({fault, port, cmd});
    // Older firmware on the cheapest port.
    cases.push_back({"--late-reply", Port::Pty, Cmd::Read, "1x"});
    cases.push_back({"--lag-from", Port::Pty, Cmd::Read, "2x"});
    const bool have_ser2net = !ser2net_program().empty();

    struct Run {
        const Case* c;
        std::string dir, port, file, out, log, saved, expected;
        std::vector<std::string> args;
        std::unique_ptr<SimProcess> sim;
        std::unique_ptr<Ser2net> server;
        UnitRun result;
    };
    auto name = [](const Case& c) {
        static const char* const ports[] = {"pty", "rfc2217", "tcp"};
        static const char* const cmds[] = {"read", "write", "changes", "verify"};
        return std::string(c.fault + 2) + "_" + ports[static_cast<int>(c.port)] + "_" +
               cmds[static_cast<int>(c.cmd)] + "_" + c.generation;
    };
    // The unit's lines: a write first identifies the unit in a connection of its own (five
    // lines); the fault falls on a parameter in the midst of the walk, or on the journal's
    // second entry.
    auto fault_line = [](const Case& c) {
        const bool writes = c.cmd == Cmd::WriteAll || c.cmd == Cmd::WriteChanges;
        return std::to_string(c.cmd == Cmd::WriteChanges ? 11 : (writes ? 5 : 0) + 300);
    };
    constexpr std::size_t BATCH = 8;
    for (std::size_t first = 0; first < cases.size(); first += BATCH) {
        std::vector<Run> runs;
        for (std::size_t k = first; k < cases.size() && k < first + BATCH; ++k) {
            const Case& c = cases[k];
            if (c.port != Port::Pty && !have_ser2net) continue;
            Run r;
            r.c = &c;
            r.dir = dir.file(name(c));
            std::filesystem::create_directory(r.dir);
            std::string rich = rich_file(c.generation);
            if (c.port == Port::Tcp) {
                // The line of a raw port is set on the server (19200), the unit's to match.
                rich = r.dir + "/rich.cfg";
                write_all(rich, replace_value(read_all(rich_file(c.generation)), "RS232 BAUD RATE:", "19200"));
            }
            r.saved = r.dir + "/unit.cfg";
            r.out = r.dir + "/out.cfg";
            r.log = r.dir + "/transfer.log";
            r.file = r.dir + "/file.cfg";
            std::vector<std::string> sim_args = {c.fault, fault_line(c), "--save", r.saved};
            if (c.cmd != Cmd::WriteAll) sim_args.insert(sim_args.end(), {"--load", rich});
            std::string file_text = read_all(rich);
            if (c.cmd == Cmd::WriteChanges) {
                file_text = replace_value(replace_value(file_text, "SYSTEM NAME:", "SOUTH LAKE"), "MENU TIMEOUT:", "9");
                write_all(r.dir + "/changes.dat", "119:01:01\r\n108:01:01\r\n119:01:01\r\n");
            }
            write_all(r.file, file_text);
            r.expected = file_text;
            r.sim = std::make_unique<SimProcess>();
            ASSERT_EQ(r.sim->start(sim_args), 1) << name(c);
            r.port = r.sim->device();
            if (c.port != Port::Pty) {
                r.server = std::make_unique<Ser2net>();
                ASSERT_EQ(r.server->start(r.dir, r.sim->device(), c.port == Port::Rfc2217), 1) << name(c);
                r.port = r.server->url(c.port == Port::Rfc2217 ? "rfc2217://" : "tcp://");
            }
            switch (c.cmd) {
            case Cmd::Read: r.args = {"read", "-o", r.out}; break;
            case Cmd::WriteAll: r.args = {"write", r.file}; break;
            case Cmd::WriteChanges: r.args = {"write", r.file, "--changes", r.dir + "/changes.dat"}; break;
            case Cmd::Verify: r.args = {"verify", r.file}; break;
            }
            r.args.insert(r.args.end(), {"--quiet", "--port", r.port, "--log", r.log});
            runs.push_back(std::move(r));
        }
        std::vector<std::thread> threads;
        for (Run& r : runs)
            threads.emplace_back([&r, this] { r.result = run_in(r.dir, r.args); });
        for (std::thread& t : threads) t.join();
        for (Run& r : runs) {
            SCOPED_TRACE(name(*r.c));
            if (r.server) r.server->stop();
            r.sim->stop();   // it saves what it holds
            const bool late = std::string(r.c->fault) == "--late-reply";
            const std::string log = read_all(r.log);
            if (late) {
                EXPECT_EQ(r.result.status, 0) << r.result.err;
                if (r.c->cmd == Cmd::Read) {
                    EXPECT_TRUE(read_all(r.out) == read_all(r.saved));   // what the unit holds
                } else if (r.c->cmd != Cmd::Verify) {
                    EXPECT_TRUE(read_all(r.saved) == r.expected);
                }
                EXPECT_EQ(log.find("FAILED"), std::string::npos);
            } else {
                EXPECT_EQ(r.result.status, 4) << r.result.err;
                EXPECT_NE(r.result.err.find("out of step"), std::string::npos) << r.result.err;
                EXPECT_NE(log.find("\r\n*** DATA TRANSFER FAILED AT "), std::string::npos);
                EXPECT_FALSE(std::filesystem::exists(r.out));
            }
            EXPECT_EQ(r.result.out.find("\t"), std::string::npos) << "verify lists no differences";
        }
    }
}

// A loopback server that takes one client after another and misbehaves on each: it floods
// (after the first line), drips, or opens a telnet subnegotiation and never closes it.
class HostileServer {
public:
    enum class Mode { Flood, FloodLines, Drip, EndlessAnswer, EndlessSubnegotiation };
    // telnet: the server first agrees to the COM port option and answers the speed, as a
    // working one does.
    HostileServer(Mode m, bool telnet) : mode_(m), telnet_(telnet) {
        listener_ = listen_on_loopback(4, port_);
        if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
    }
    ~HostileServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    int port() const { return port_; }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) continue;
            talk(fd);
            close(fd);
        }
    }
    // Until the client goes or the test ends.
    void talk(int fd) {
        // Large pieces: the server pours faster than the client can take it in.
        std::string chunk;
        if (mode_ == Mode::Flood) chunk.assign(65536, 'x');
        if (mode_ == Mode::FloodLines)
            for (int i = 0; i < 4096; ++i) chunk += "0123456789ABCDE\r";
        if (mode_ == Mode::Drip) chunk = "7";
        // IAC SB COM-PORT, the answer to the speed, never ended by IAC SE: at once, or once
        // the connection is made (COM-PORT agreed, the speed answered) and the first line came.
        const std::string open_answer = {'\xff', '\xfa', 44, 101};
        if (mode_ == Mode::EndlessAnswer) {
            (void)!send(fd, open_answer.data(), open_answer.size(), MSG_NOSIGNAL);
            chunk.assign(65536, 'S');
        }
        if (telnet_) {
            const std::string agreed = {'\xff', '\xfd', 44, '\xff', '\xfa', 44, 101, 0, 0, 75, 0, '\xff', '\xf0'};
            (void)!send(fd, agreed.data(), agreed.size(), MSG_NOSIGNAL);
        }
        if (mode_ == Mode::EndlessSubnegotiation) chunk = open_answer + std::string(65536, 'S');
        bool first_line = mode_ == Mode::EndlessAnswer;
        while (!stop_) {
            pollfd p{fd, static_cast<short>(POLLIN | (first_line ? POLLOUT : 0)), 0};
            if (poll(&p, 1, mode_ == Mode::Drip ? 100 : 50) < 0) return;
            if (p.revents & POLLIN) {
                char buf[512];
                const ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n == 0 || (n < 0 && errno != EAGAIN)) return;
                if (n > 0 && std::string(buf, static_cast<size_t>(n)).find('\n') != std::string::npos) first_line = true;
            }
            if (first_line && ((p.revents & POLLOUT) || mode_ == Mode::Drip)) {
                if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN) return;
                if (mode_ == Mode::EndlessSubnegotiation) chunk.assign(65536, 'S');   // opened once
            }
        }
    }

    Mode mode_;
    bool telnet_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A server that floods, drips or never closes a subnegotiation is given up on in the
// documented time with the documented exit, in bounded memory, and a stop signal ends
// the program within about two seconds whatever the server pours.
TEST_F(KovaUnit, FloodingDrippingOrEndlessServersEndInTimeAndHonourSignals) {
    using Mode = HostileServer::Mode;
    struct Case {
        const char* what;
        Mode mode;
        const char* scheme;
        double seconds;   // to the end without a signal
        const char* message;
    };
    const Case cases[] = {
        // No line end ever: no probe answered, and a raw port has no other speed to try.
        {"flood", Mode::Flood, "tcp://", 5, "no unit answers"},
        // Every speed is tried through it, each reopen discarding what it pours.
        {"flood through rfc2217", Mode::Flood, "rfc2217://", 40, "no unit answers"},
        // Lines without end: taken for an answer, but no identity.
        {"flood of lines", Mode::FloodLines, "tcp://", 12, "the unit cannot be identified"},
        {"drip", Mode::Drip, "tcp://", 5, "no unit answers"},
        // The server's answer to the speed never ends: no telnet answer within the connect limit.
        {"endless answer to the speed", Mode::EndlessAnswer, "rfc2217://", 7, "no telnet answer"},
        // Once connected, nothing but a subnegotiation: every speed is tried, within the
        // connection's limit of about thirty seconds.
        {"endless subnegotiation", Mode::EndlessSubnegotiation, "rfc2217://", 40, "no unit answers"},
    };
    auto run_watched = [&](const std::vector<std::string>& args, int signal_after_ms, double& seconds, long& max_rss_kb) {
        Watched w = start_watched(args);
        const auto start = std::chrono::steady_clock::now();
        if (signal_after_ms >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(signal_after_ms));
            kill(w.pid, SIGTERM);
        }
        const auto signalled = std::chrono::steady_clock::now();
        int status = 0;
        rusage use{};
        UnitRun r;
        if (wait4(w.pid, &status, 0, &use) == w.pid)
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                (signal_after_ms >= 0 ? signalled : start)).count();
        max_rss_kb = use.ru_maxrss;
        wait_for_text(w, "\n<end>", 1);
        close(w.fd);
        r.err = w.err;
        return r;
    };
    // Side by side: the table costs the time of its slowest case.
    std::vector<std::thread> threads;
    for (const Case& c : cases) threads.emplace_back([&, c] {
        SCOPED_TRACE(c.what);
        HostileServer server(c.mode, std::string(c.scheme) == "rfc2217://" && c.mode != Mode::EndlessAnswer);
        ASSERT_GT(server.port(), 0);
        const std::vector<std::string> args = {"read", "--quiet", "--port",
                                               std::string(c.scheme) + "127.0.0.1:" + std::to_string(server.port()),
                                               "-o", dir.file("unit.cfg")};
        double seconds = 0;
        long rss = 0;
        UnitRun r = run_watched(args, -1, seconds, rss);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_LT(seconds, c.seconds);
        EXPECT_LT(rss, 64 * 1024) << "kB";
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;   // one message

        r = run_watched(args, 1000, seconds, rss);
        EXPECT_EQ(r.status, 5) << r.err;
        EXPECT_LT(seconds, 2.0);
        EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("unit.cfg")));
    });
    for (std::thread& t : threads) t.join();
}

// After the first stop signal the program cleans up (the sign-off waits for a silent
// unit); a second one, of another kind, ends it at once.
TEST_F(KovaUnit, SecondStopSignalOfAnyKindEndsAtOnce) {
    ASSERT_EQ(sim.start({"--stop-after", "400"}), 1);
    Watched w = start_watched({"read", "--port", sim.device(), "-o", dir.file("unit.cfg")});
    ASSERT_TRUE(wait_for_text(w, "rows,")) << w.err;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // into the silence
    kill(w.pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));   // the clean-up has begun
    double seconds = 0;
    UnitRun r = stop_watched(w, SIGINT, seconds);
    EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
    EXPECT_LT(seconds, 0.5);
    EXPECT_FALSE(std::filesystem::exists(dir.file("unit.cfg")));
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
