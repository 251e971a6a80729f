#pragma once
// What a port's wait for a reply does with the input it watches beside the port (a pipe
// stands for the terminal): it ends at once for that input without losing what came for
// the port, and says when the input was quiet. Shared by the tty and the network ports.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "platform/port/serial_port.h"

namespace kova::test {

struct InputWatchPipe {
    int fds[2] = {-1, -1};
    SerialInputWatch watch;
    static inline bool pending = false;
    InputWatchPipe() {
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) fds[0] = fds[1] = -1;
        watch.fds[0] = fds[0];
        watch.pending = [] { return pending; };
        pending = false;
        set_serial_input_watch(&watch);
    }
    ~InputWatchPipe() {
        set_serial_input_watch(nullptr);
        pending = false;
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    void key() { (void)!::write(fds[1], "k", 1); }
    void take_key() {
        char c;
        while (::read(fds[0], &c, 1) == 1) {
        }
    }
};

// send(text) makes text arrive at the port and returns once it can have arrived.
inline void check_input_watch(SerialPort& port, const std::function<void(const std::string&)>& send) {
    auto read_all = [&port] {
        std::string s;
        char buf[64];
        while (port.waiting() > 0) s.append(buf, static_cast<std::size_t>(port.read(buf, sizeof buf)));
        return s;
    };
    auto elapsed_ms = [](std::chrono::steady_clock::time_point t0) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    };
    bool quiet = false;
    {
        SCOPED_TRACE("nothing watched: a plain wait");
        send("a\r");
        quiet = true;
        EXPECT_EQ(port.wait_readable_or_input(2000, false, quiet), 1);
        EXPECT_FALSE(quiet);
        EXPECT_EQ(read_all(), "a\r");
    }
    InputWatchPipe pipe;
    ASSERT_GE(pipe.fds[0], 0);
    {
        SCOPED_TRACE("nothing anywhere");
        EXPECT_EQ(port.wait_readable_or_input(30, false, quiet), 0);
        EXPECT_TRUE(quiet);
    }
    {
        SCOPED_TRACE("a line, no key");
        send("b\r");
        EXPECT_EQ(port.wait_readable_or_input(2000, false, quiet), 1);
        EXPECT_TRUE(quiet);
        EXPECT_EQ(read_all(), "b\r");
    }
    {
        SCOPED_TRACE("a key, nothing for the port");
        pipe.key();
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(port.wait_readable_or_input(2000, false, quiet), SERIAL_WAIT_INPUT);
        EXPECT_FALSE(quiet);
        EXPECT_LT(elapsed_ms(t0), 1000);
        pipe.take_key();
    }
    {
        SCOPED_TRACE("a key and a line together: the line is kept");
        send("c\r");
        pipe.key();
        EXPECT_EQ(port.wait_readable_or_input(2000, false, quiet), SERIAL_WAIT_INPUT);
        pipe.take_key();
        EXPECT_EQ(port.wait_readable_or_input(2000, false, quiet), 1);
        EXPECT_FALSE(quiet) << "the line was taken in already: the keys were not looked at";
        EXPECT_EQ(read_all(), "c\r");
    }
    {
        SCOPED_TRACE("input taken in already (pending)");
        InputWatchPipe::pending = true;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(port.wait_readable_or_input(2000, false, quiet), SERIAL_WAIT_INPUT);
        EXPECT_LT(elapsed_ms(t0), 1000);
        InputWatchPipe::pending = false;
    }
    {
        // The terminal's resize and stop signals are not in the watch: they end the poll
        // themselves, even with a handler that asks for restarts as the resize's does.
        SCOPED_TRACE("a signal, nothing for the port");
        struct sigaction sa{}, old{};
        sa.sa_handler = [](int) {};
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &sa, &old);
        std::atomic<bool> done{false};
        const pthread_t waiter = pthread_self();
        // Sent until the wait ends, so that one landing just before the poll cannot decide
        // it; for a second at most, so that a wait that restarts its poll fails, not hangs.
        std::thread signaller([&] {
            for (int k = 0; k < 50 && !done; ++k) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (!done) pthread_kill(waiter, SIGWINCH);
            }
        });
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(port.wait_readable_or_input(3000, false, quiet), SERIAL_WAIT_INPUT);
        EXPECT_LT(elapsed_ms(t0), 1000);
        done = true;
        signaller.join();
        sigaction(SIGWINCH, &old, nullptr);
    }
}

} // namespace kova::test
