// Start-up and clean-up: where the help file is found, the start-up messages and their
// exit status, one program per working directory, and what a whole run leaves behind.
#include <cstdio>
#include <filesystem>

#include "platform/os/work_lock.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_screen.h"
#include "platform/testing/memory_work_locks.h"
#include "tests/ui/shell_fixture.h"
#include "ui/startup.h"

namespace kova::test {
namespace {

namespace fs = std::filesystem;

MemoryScreen* scripted = nullptr;
Screen* open_scripted() { return scripted; }
void close_scripted() { action_log.push_back("screen closed"); }

class StartupTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path old_cwd;
    void SetUp() override {
        old_cwd = fs::current_path();
        fs::create_directories(dir.path() / "work");
        fs::create_directories(dir.path() / "prefix/bin");
        fs::current_path(dir.path() / "work");
        action_log.clear();
        shell_actions() = recording_actions();
        set_journal_path(nullptr);
    }
    void TearDown() override {
        fs::current_path(old_cwd);
        shell_actions() = default_shell_actions();
        help_close();
        set_clock(nullptr);
    }
    std::string bin() const { return (dir.path() / "prefix/bin").string(); }
    void install_help() {
        fs::create_directories(dir.path() / "prefix/share/kova");
        write_topic_help((dir.path() / "prefix/share/kova/kova.hlp").string(), {{71, 1}});
    }
    // Runs the whole program on a scripted screen that chooses File > Exit Program at once.
    std::string run_to_exit(int* status) {
        MemoryScreen scr;
        scr.push_key('f');
        scr.push_key('x');
        scripted = &scr;
        FakeClock fake_clock;
        set_clock(&fake_clock);
        const std::string out = run({open_scripted, close_scripted}, status);
        scripted = nullptr;
        return out;
    }
    // Runs the program with out captured; returns what it wrote.
    std::string run(const StartupHooks& hooks, int* status) {
        std::FILE* out = std::tmpfile();
        *status = run_program(bin() + "/kova", hooks, out);
        std::rewind(out);
        char buf[256] = "";
        size_t n = std::fread(buf, 1, sizeof buf - 1, out);
        buf[n] = '\0';
        std::fclose(out);
        return buf;
    }
};

TEST_F(StartupTest, HelpFileIsLookedForHereThenInTheInstalledShareDirectory) {
    EXPECT_EQ(find_help_file(bin()), "");
    install_help();
    EXPECT_EQ(fs::canonical(find_help_file(bin())), fs::canonical(dir.path() / "prefix/share/kova/kova.hlp"));
    write_topic_help("kova.hlp", {{1, 1}});
    EXPECT_EQ(find_help_file(bin()), "kova.hlp");
    fs::remove("kova.hlp");
    fs::create_directory("kova.hlp");   // a directory of that name is no help file
    EXPECT_NE(find_help_file(bin()), "kova.hlp");
}

Screen* no_screen() {
    ADD_FAILURE() << "the screen was opened";
    return nullptr;
}

TEST_F(StartupTest, MissingHelpFileEndsBeforeAnythingIsSetUp) {
    StartupHooks hooks;
    hooks.open_screen = no_screen;
    int status = -1;
    EXPECT_EQ(run(hooks, &status), "Unable to open help file KOVA.HLP.\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(action_log.empty());   // not even the spooler
}

TEST_F(StartupTest, HelpFileThatCannotBeReadEndsBeforeTheScreenIsOpened) {
    // Opens for reading, but reading it fails (address 0 is not mapped).
    std::FILE* probe = std::fopen("/proc/self/mem", "rb");
    bool read_fails = probe && std::fgetc(probe) == EOF && std::ferror(probe);
    if (probe) std::fclose(probe);
    if (!read_fails) GTEST_SKIP() << "no file here opens but cannot be read";
    fs::create_symlink("/proc/self/mem", "kova.hlp");
    StartupHooks hooks;
    hooks.open_screen = no_screen;
    int status = -1;
    EXPECT_EQ(run(hooks, &status), "Unable to initialize KOVA.HLP.\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(action_log.empty());
    EXPECT_FALSE(help_is_open());
}


TEST_F(StartupTest, AWholeRunCleansUpAfterItself) {
    install_help();
    write_all("changes.dat", "* journal\n");   // left by an earlier run
    MemoryScreen scr;
    scr.colour_count = 2;
    scr.push_key('f');
    scr.push_key('x');
    scr.push_key('z');
    scripted = &scr;
    FakeClock fake_clock;
    set_clock(&fake_clock);
    StartupHooks hooks{open_scripted, close_scripted};
    int status = -1;
    EXPECT_EQ(run(hooks, &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scr.script.size(), 1u);   // ended through Exit Program
    EXPECT_TRUE(scr.monochrome);
    EXPECT_FALSE(fs::exists("changes.dat"));
    EXPECT_FALSE(fs::exists(WORK_LOCK_NAME)) << "the directory is free for the next KOVA";
    EXPECT_EQ(action_log, (std::vector<std::string>{"spooler_start", "screen closed", "spooler_cleanup"}));
    EXPECT_EQ(screen(), nullptr);    // kit shut down
    EXPECT_EQ(&ui(), &null_ui_services);
    EXPECT_FALSE(help_is_open());
    scripted = nullptr;
}

// A second KOVA in a directory another one holds says which directory and which process,
// and ends with status 1 before the screen, the spooler or anything that would touch the
// first one's journal or log.
TEST_F(StartupTest, SecondKovaInTheDirectoryEndsBeforeTheScreenAndLeavesItsFilesAlone) {
    install_help();
    const std::string here = fs::current_path().string();
    const std::string journal_text = "* journal\n119:01:01\n";
    const std::string log_text = "** log\n";
    const std::string refusal = "KOVA is already running in " + here + " (%s).\nIts changes.dat and "
                                "transfer.log are there; start KOVA in another directory.\n";
    auto expected = [&](const std::string& holder) {
        std::string text = refusal;
        text.replace(text.find("%s"), 2, holder);
        return text;
    };
    // The first KOVA for real, through the lock file: flock belongs to the open file, so a
    // holder in this process refuses the run as another program would.
    {
        write_all("changes.dat", journal_text);
        write_all("transfer.log", log_text);
        FileWorkLocks first;
        WorkLockState state;
        ASSERT_EQ(first.acquire(here, state), WorkLockResult::Held);
        StartupHooks hooks;
        hooks.open_screen = no_screen;
        int status = -1;
        EXPECT_EQ(run(hooks, &status), expected("process " + std::to_string(::getpid())));
        EXPECT_EQ(status, 1);
        EXPECT_EQ(read_all("changes.dat"), journal_text);
        EXPECT_EQ(read_all("transfer.log"), log_text);
        EXPECT_TRUE(action_log.empty()) << "not even the spooler";
        EXPECT_FALSE(help_is_open());
        EXPECT_EQ(test::read_all(WORK_LOCK_NAME), std::to_string(::getpid()) + "\n") << "the holder's file stays";
    }
    // A holder that has not written its id yet.
    MemoryWorkLocks locks;
    locks.others[here] = 0;
    set_work_locks(&locks);
    StartupHooks hooks;
    hooks.open_screen = no_screen;
    int status = -1;
    EXPECT_EQ(run(hooks, &status), expected("another process"));
    set_work_locks(nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_all("changes.dat"), journal_text);
}

// A directory where no lock can be made (read-only, no lock file) holds no other KOVA: the
// program starts, and gives the lock back at the end of a run that took one.
TEST_F(StartupTest, TheLockIsHeldForTheWholeRunOnly) {
    install_help();
    const std::string here = fs::current_path().string();
    for (bool available : {true, false}) {
        SCOPED_TRACE(available ? "lock taken" : "no lock possible");
        MemoryWorkLocks locks;
        if (!available) locks.unavailable[here] = "Read-only file system";
        set_work_locks(&locks);
        static MemoryWorkLocks* running_locks;
        static std::string held_while_running;
        running_locks = &locks;
        held_while_running = "(not started)";
        shell_actions().spooler_start = [] { held_while_running = running_locks->held; };
        int status = -1;
        EXPECT_EQ(run_to_exit(&status), "");
        set_work_locks(nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(held_while_running, available ? here : "");
        EXPECT_EQ(locks.held, "");
        EXPECT_EQ(locks.releases, available ? 1 : 0);
    }
}

// Whether a date field holding 00/00/00 can be left in the given mode, under the hooks
// installed at the time of the call.
bool empty_date_leaves(std::int16_t mode) {
    std::int16_t day = 0, month = 0, year = 0;
    Window w(10, 10, 20, 3);
    w.add_field({.kind = FIELD_DATE, .day = &day, .month = &month, .year = &year});
    w.set_current_field(0);
    HandlerMode = mode;
    bool left = w.leave_check() == 1;
    HandlerMode = MODE_IDLE;
    return left;
}

// An environment directory too long to be used for the print spool is named at start-up,
// and the program starts all the same.
TEST_F(StartupTest, OverlongTmpdirIsNamedAtStartUp) {
    install_help();
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    const char* old_xdg = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved_xdg = old_xdg ? old_xdg : "";
    ::setenv("TMPDIR", ("/tmp/" + std::string(500, 'd')).c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    MemoryScreen scr;
    scr.push_key('f');
    scr.push_key('x');
    scripted = &scr;
    FakeClock fake_clock;
    set_clock(&fake_clock);
    StartupHooks hooks{open_scripted, close_scripted};
    int status = -1;
    const std::string out = run(hooks, &status);
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    if (old_xdg) ::setenv("XDG_RUNTIME_DIR", saved_xdg.c_str(), 1);
    EXPECT_EQ(out, "TMPDIR is longer than 400 characters and is not used for the print spool.\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(action_log.front(), "spooler_start");
    scripted = nullptr;
}

TEST_F(StartupTest, TheAllZeroDateIsRefusedOnlyWhileTheClockFormRuns) {
    install_help();
    MemoryScreen scr;
    scr.push_key('f');
    scr.push_key('x');
    scripted = &scr;
    FakeClock fake_clock;
    set_clock(&fake_clock);
    // The spooler starts after the kit and the shell's hooks are in place.
    shell_actions().spooler_start = [] {
        action_log.push_back(std::string("voice ") + (empty_date_leaves(MODE_VOICE) ? "takes" : "refuses") +
                             ", holiday " + (empty_date_leaves(MODE_IDLE) ? "takes" : "refuses"));
    };
    StartupHooks hooks{open_scripted, close_scripted};
    int status = -1;
    run(hooks, &status);
    ASSERT_FALSE(action_log.empty());
    EXPECT_EQ(action_log.front(), "voice refuses, holiday takes");
    scripted = nullptr;
}

TEST_F(StartupTest, EndOfInputEndsTheProgramWithTheSameCleanUp) {
    install_help();
    MemoryScreen scr;
    scr.push_key('f');   // the input goes away inside the File menu
    scripted = &scr;
    FakeClock fake_clock;
    set_clock(&fake_clock);
    changes_pending = 1;
    StartupHooks hooks{open_scripted, close_scripted};
    int status = -1;
    run(hooks, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(action_log.back(), "spooler_cleanup");
    EXPECT_EQ(changes_pending, 0);   // the state reset ran before the menus
    scripted = nullptr;
}

} // namespace
} // namespace kova::test
