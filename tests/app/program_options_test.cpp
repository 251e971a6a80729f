// --help, --version and a bad command line of every program, run as a program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/temp_dir.h"
#include "platform/os/work_lock.h"

// Spawns the built programs as child processes and checks their exit status and what they print on
// each standard stream. run_program does the work for the tests: it sets up directory, environment
// and streams, waits for the child, then reads its output back from two files in the test's
// temporary directory. Those files are shared by the runs of one test, so a result must be taken
// before the next run. A test is skipped when a program it needs has not been built.
extern char** environ;

namespace kova::test {
namespace {

struct ProgramRun {
    // Stays -1 when the spawn itself fails, a value that matches none of the expected 0, 1 and 2.
    int status = -1;
    std::string out, err;
};

// The program run in cwd ("" the test's own) with extra environment entries ("NAME=VALUE").
ProgramRun run_program(const TempDir& dir, const std::string& program, std::vector<std::string> args,
                       const std::string& cwd = "", const std::vector<std::string>& env_extra = {}) {
    const std::string path = std::string(KOVA_BINARY_DIR) + "/" + program;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // File actions run in the child in the order they were added, so the directory change comes
    // before the three opens below. The test process keeps its own directory.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    std::vector<std::string> env_text = env_extra;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Names are compared up to and including '=', so "TERM=dumb" replaces TERM but leaves
        // TERMINFO alone. Each extra entry needs its '=': without one the compared length wraps to
        // 0, which matches every inherited entry and drops them all.
        for (const std::string& x : env_extra)
            replaced = replaced || entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        if (!replaced) env_text.push_back(entry);
    }
    std::vector<char*> envp;
    // envp points into the strings of env_text, which must not change until the spawn is done. The
    // same holds for argv and args.
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Input is at end of file from the start, so a program that reads it cannot wait on the test's
    // terminal.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    // O_TRUNC matters because runs of one test reuse the same two files: a shorter output must not
    // keep the tail of a longer one.
    posix_spawn_file_actions_addopen(&fa, 1, dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ProgramRun r;
    pid_t pid;
    // posix_spawn returns an error number rather than setting errno; 0 means that pid is valid and
    // must be waited for.
    if (posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal gets 128 plus its number, as in a shell: SIGABRT (6) gives
        // 134, which cannot pass for a regular status here.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = read_all(dir.file("out"));
    r.err = read_all(dir.file("err"));
    return r;
}

const char* const PROGRAMS[] = {"kova", "kova-file", "kova-unit", "kova-unitsim"};

TEST(ProgramOptions, HelpAndVersionOnStandardOutput) {
    TempDir dir;
    for (const char* program : PROGRAMS) {
        SCOPED_TRACE(program);
        // GTEST_SKIP returns from the test, so the first missing program also ends the checks for
        // those after it in the list.
        if (!std::filesystem::exists(std::string(KOVA_BINARY_DIR) + "/" + program)) GTEST_SKIP() << "not built";
        for (const char* help : {"--help", "-h"}) {
            ProgramRun h = run_program(dir, program, {help});
            EXPECT_EQ(h.status, 0);
            EXPECT_EQ(h.err, "");
            // Without its first letter the text matches both "Usage: " and "usage: ".
            EXPECT_NE(h.out.find("sage: " + std::string(program)), std::string::npos) << h.out;
            EXPECT_NE(h.out.find("--version"), std::string::npos);
        }
        ProgramRun v = run_program(dir, program, {"--version"});
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.err, "");
        // The whole output is compared, so this line must change together with the version number.
        EXPECT_EQ(v.out, std::string(program) + " 3.10\n");
    }
}

TEST(ProgramOptions, UsageErrorsOnStandardErrorWithStatusTwo) {
    TempDir dir;
    // Arguments are listed without the program name, which run_program puts in front.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"kova", {"--bogus"}},
        {"kova", {"a.cfg", "b.cfg"}},
        {"kova-file", {}},
        {"kova-file", {"--help=x"}},
        {"kova-file", {"check"}},
        {"kova-file", {"frobnicate", "a"}},
        {"kova-unit", {"identify"}},
        {"kova-unit", {"read", "--port"}},
        {"kova-unitsim", {"--speed", "300"}},
        {"kova-unitsim", {"stray"}},
        {"kova-unitsim", {"--firmware"}},
    };
    for (const auto& [program, args] : cases) {
        SCOPED_TRACE(std::string(program) + " " + testing::PrintToString(args));
        if (!std::filesystem::exists(std::string(KOVA_BINARY_DIR) + "/" + program)) GTEST_SKIP() << "not built";
        ProgramRun r = run_program(dir, program, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // rfind from position 0 can match only at the very start, so the message must open with
        // the bare program name although argv[0] was a full path.
        EXPECT_EQ(r.err.rfind(std::string(program) + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("Try '" + std::string(program) + " --help'."), std::string::npos) << r.err;
    }
}

// kova that cannot start says why and ends with status 1, never 0: a script or run.sh
// must not take it for a session that ran.
TEST(ProgramOptions, KovaThatCannotStartEndsWithStatusOne) {
    TempDir dir;
    const std::string kova = std::string(KOVA_BINARY_DIR) + "/kova";
    if (!std::filesystem::exists(kova)) GTEST_SKIP() << "not built";
    const std::string bare = dir.file("bare"), ready = dir.file("ready"), held = dir.file("held");
    for (const std::string& d : {bare, ready, held}) std::filesystem::create_directories(d);
    // Without the help file these two directories would fail like bare does, before the terminal
    // or the lock is reached.
    for (const std::string& d : {ready, held})
        std::filesystem::copy_file(std::string(KOVA_BINARY_DIR) + "/kova.hlp", d + "/kova.hlp");
    write_all(held + "/changes.dat", "* journal\n119:01:01\n");
    kova::FileWorkLocks first;
    kova::WorkLockState state;
    // The lock belongs to this test process, hence getpid() in the expected message. Without it
    // the last case would have nothing to be refused for, so the test stops here on failure.
    ASSERT_EQ(first.acquire(held, state), kova::WorkLockResult::Held);
    const struct {
        std::string cwd, term, out_starts;
    } cases[] = {
        {bare, "xterm", "Unable to open help file KOVA.HLP.\n"},
        {ready, "dumb", "Unable to initialize the terminal.\n"},
        {ready, "no-such-terminal", "Unable to initialize the terminal.\n"},
        {held, "xterm", "KOVA is already running in " + held + " (process " + std::to_string(::getpid()) + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cwd + " TERM=" + c.term);
        ProgramRun r = run_program(dir, "kova", {}, c.cwd, {"TERM=" + c.term});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_EQ(r.out.rfind(c.out_starts, 0), 0u) << r.out;
    }
    EXPECT_EQ(read_all(held + "/changes.dat"), "* journal\n119:01:01\n") << "the holder's journal stays";
}

} // namespace
} // namespace kova::test
