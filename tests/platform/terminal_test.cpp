// The terminal backend driven through a pseudo-terminal: what the screen sends and how
// terminal input turns into key codes. The kit runs in a child process whose terminal
// is the pty's slave side; it reports every key code through a pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kit/kit.h"
#include "platform/term/screen.h"

namespace kova::test {
namespace {

class TerminalChild {
public:
    int master = -1;
    int codes = -1;   // read end of the child's key-code pipe
    pid_t pid = -1;
    std::string output;

    // Starts the child with the given terminal size (through LINES / COLUMNS). A busy
    // child, after its first key, flips a cell 500 times as a long operation's busy
    // indicator does, testing for a key between flips, then shows "END".
    bool start(int lines, int cols, bool busy = false) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        const char* slave = ptsname(master);
        if (!slave) return false;
        std::string slave_name = slave;
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            close(fds[0]);
            close(master);
            setsid();
            int s = open(slave_name.c_str(), O_RDWR);
            if (s < 0) _exit(3);
            dup2(s, 0);
            dup2(s, 1);
            setenv("TERM", "xterm", 1);
            setenv("LANG", "C.UTF-8", 1);
            setenv("LINES", std::to_string(lines).c_str(), 1);
            setenv("COLUMNS", std::to_string(cols).c_str(), 1);
            _exit(run_kit(fds[1], busy));
        }
        close(fds[1]);
        codes = fds[0];
        return true;
    }

    static void busy_phase(Screen* s) {
        for (int n = 0; n < 500; ++n) {
            kit_poll_key();
            s->put(1, 1, n % 2 ? '/' : '\\', ATTR_FIELD);
            s->flush_soon();
        }
        for (int n = 0; n < 500; ++n) kit_flush();   // nothing changed: nothing to send
        s->put_text(0, 2, "END", ATTR_FIELD);
        kit_flush();
    }

    static int run_kit(int out, bool busy) {
        Screen* s = open_terminal_screen();
        if (!s) return 2;
        kit_init(s);
        Window w(10, 5, 30, 4, "PTYTEST");
        w.add_text(1, 2, "ready");
        w.open();
        s->put(0, 0, CH_CHECK, ATTR_FIELD);
        kit_flush();
        for (;;) {
            int col = 0, row = 0;
            int key = kit_get_key(&col, &row);
            int rec[3] = {key, col, row};
            if (write(out, rec, sizeof rec) != static_cast<ssize_t>(sizeof rec)) break;
            if (key == 'q' || key < 0) break;
            if (busy) {
                busy = false;
                busy_phase(s);
            }
        }
        close_terminal_screen();
        kit_shutdown();
        return 0;
    }

    // Reads the terminal output for up to ms, until it holds text (if given).
    bool pump(int ms, const char* text = nullptr) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (text && output.find(text) != std::string::npos) return true;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char buf[4096];
                ssize_t n = read(master, buf, sizeof buf);
                if (n > 0) output.append(buf, static_cast<size_t>(n));
                else break;
            }
        }
        return text ? output.find(text) != std::string::npos : true;
    }

    // Sends bytes and waits for the key code they give; -2 when none came.
    int key_for(const char* bytes, int* col = nullptr, int* row = nullptr) {
        if (write(master, bytes, std::strlen(bytes)) < 0) return -2;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            pump(10);
            pollfd p{codes, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                int rec[3];
                if (read(codes, rec, sizeof rec) != static_cast<ssize_t>(sizeof rec)) return -2;
                if (col) *col = rec[1];
                if (row) *row = rec[2];
                return rec[0];
            }
        }
        return -2;
    }

    // Waits for the child; returns its exit status and CPU time in ms.
    int finish(long* cpu_ms = nullptr) {
        int status = 0;
        rusage ru{};
        for (int i = 0; i < 300; ++i) {
            pump(10);
            if (wait4(pid, &status, WNOHANG, &ru) == pid) {
                pid = -1;
                break;
            }
            poll(nullptr, 0, 10);   // the pty may already be closed, so pump returns at once
        }
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            pid = -1;
            return -1;
        }
        if (cpu_ms)
            *cpu_ms = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000;
        if (WIFSIGNALED(status)) ADD_FAILURE() << "child killed by signal " << WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ~TerminalChild() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) close(master);
        if (codes >= 0) close(codes);
    }
};

TEST(TerminalBackend, DrawsAndMapsKeysWithoutSpinning) {
    TerminalChild t;
    ASSERT_TRUE(t.start(25, 80));
    ASSERT_TRUE(t.pump(5000, "PTYTEST"));
    EXPECT_TRUE(t.pump(2000, "\xE2\x88\x9A"));   // the check mark as UTF-8
    EXPECT_NE(t.output.find("\xE2\x94\x8C"), std::string::npos);   // a border corner

    struct {
        const char* bytes;
        int key;
    } keys[] = {
        {"\033", KEY_ESC},          // alone: reported after the short escape delay
        {"\t", KEY_TAB},
        {"\033[Z", KEY_SHIFT_TAB},
        {"\r", KEY_ENTER},
        {"\177", KEY_BACKSPACE},
        {"\033OP", KEY_F1},
        {"\033OA", KEY_UP},
        {"\033OB", KEY_DOWN},
        {"\033[3~", KEY_DEL},
        {"\033s", alt_key('s')},   // Alt+letter: Esc and the letter together
        {"\033Q", alt_key('q')},
        {"a", 'a'},
        {"Z", 'Z'},
    };
    for (const auto& k : keys) {
        auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(t.key_for(k.bytes), k.key) << "bytes " << (k.bytes[0] == 27 ? k.bytes + 1 : k.bytes);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
        EXPECT_LT(ms.count(), 500) << "slow key";
    }
    int col = -1, row = -1;
    EXPECT_EQ(t.key_for("\033[<0;13;8M\033[<0;13;8m", &col, &row), KEY_MOUSE_CLICK);
    EXPECT_EQ(col, 12);
    EXPECT_EQ(row, 7);

    // Idle: a second of waiting costs next to no CPU time.
    t.pump(1000);
    EXPECT_EQ(t.key_for("q"), 'q');
    long cpu_ms = -1;
    EXPECT_EQ(t.finish(&cpu_ms), 0);
    EXPECT_LT(cpu_ms, 300);
}

TEST(TerminalBackend, StepByStepOutputIsHeldBackAndUnchangedScreensSendNothing) {
    TerminalChild t;
    ASSERT_TRUE(t.start(25, 80, true));
    ASSERT_TRUE(t.pump(5000, "PTYTEST"));
    t.pump(100);
    t.output.clear();
    EXPECT_EQ(t.key_for("g"), 'g');
    ASSERT_TRUE(t.pump(5000, "END"));
    // Sent once per flip, the 500 flips alone would take thousands of bytes.
    EXPECT_LT(t.output.find("END"), 600u);
    EXPECT_EQ(t.key_for("q"), 'q');
    EXPECT_EQ(t.finish(), 0);
}

TEST(TerminalBackend, SmallTerminalGetsAMessage) {
    TerminalChild t;
    ASSERT_TRUE(t.start(20, 70));
    EXPECT_TRUE(t.pump(5000, "KOVA needs a terminal of 80 x 25; this one is 70 x 20."));
    EXPECT_EQ(t.output.find("PTYTEST"), std::string::npos);
    // Keys are swallowed while nothing can be seen; a hang-up ends the input.
    close(t.master);
    t.master = -1;
    EXPECT_EQ(t.finish(), 0);
}

} // namespace
} // namespace kova::test
