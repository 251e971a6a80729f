// Network serial ports against small servers on the loopback address: what reaches the
// server, what the port hands over and when, and how a refusing or vanishing server shows.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/port/net_serial_port.h"
#include "platform/port/serial_port.h"
#include "platform/port/telnet_codec.h"
#include "platform/telnet_bytes.h"
#include "input_watch_cases.h"

namespace kova {
namespace {

using namespace telnet;

using test::bytes;

// A listening socket on 127.0.0.1 and a free port; the script runs on its own thread with
// the accepted connection.
class LoopbackServer {
public:
    // The address keeps port 0, so the kernel picks a free port and getsockname reads back which
    // one. Tests running side by side therefore cannot collide on a fixed number. If bind or
    // listen fails, port_ stays 0.
    explicit LoopbackServer(int backlog = 4) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, backlog) != 0) return;
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    // The thread is joined before the sockets are closed, because it still polls fd_ and appends
    // to clients_. A script that waits on a step or a flag must be let go before the server leaves
    // its scope, or this join waits for ever.
    ~LoopbackServer() {
        if (thread_.joinable()) thread_.join();
        for (int c : clients_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    std::string name(const char* scheme) const { return std::string(scheme) + "127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    int listener() const { return fd_; }

    // Runs script(connection) for each of the next `count` connections, on one thread.
    void serve(std::function<void(int)> script, int count = 1) {
        thread_ = std::thread([this, script, count] {
            for (int i = 0; i < count; ++i) {
                // The five seconds bound the wait for a connection, so a port that never connects
                // cannot hang the join.
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 5000) <= 0) return;
                int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) return;
                // The connection stays open after its script returns and is closed only in the
                // destructor. A script that wants the port to see the end has to call shutdown
                // itself; closing the descriptor there would close it a second time later.
                clients_.push_back(c);
                script(c);
            }
        });
    }
    // Once this returns, strings filled by the script can be read without a lock, since the thread
    // that wrote them has ended. The destructor may still follow it, because joinable is then
    // false.
    void join() {
        if (thread_.joinable()) thread_.join();
    }

    // Reads until the text has come or a second passes; returns all read.
    static std::string read_until(int fd, const std::string& text) {
        std::string got;
        // The search runs over all that has come, so a text split between two pieces is still
        // found. The second is counted afresh for each piece, and bytes that came behind the text
        // in the same piece are returned with it.
        while (got.find(text) == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) break;
            char buf[512];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Without MSG_NOSIGNAL, sending to a port that has already closed would raise SIGPIPE and end
    // the whole test program.
    static void send_text(int fd, const std::string& s) { ::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<int> clients_;
};

// The server's side of the option talk: it accepts the COM port option the port offers, and agrees
// to binary in both directions.
const std::string com_port_agreed = bytes({IAC, DO, OPT_COM_PORT, IAC, DO, OPT_BINARY, IAC, WILL, OPT_BINARY});
// The speed travels as four bytes, highest first, and the upper two are fixed at 0, so this serves
// speeds up to 65535. For example 4800 is 0x12C0 and goes out as 0, 0, 0x12, 0xC0.
std::string speed_answer(unsigned speed) {
    return bytes({IAC, SB, OPT_COM_PORT, SERVER_OFFSET + SET_BAUDRATE, 0, 0, static_cast<int>(speed >> 8),
                  static_cast<int>(speed & 0xFF), IAC, SE});
}
// The same layout as the answer, but without SERVER_OFFSET, which marks the direction from server
// to port.
std::string speed_command(unsigned speed) {
    return bytes({IAC, SB, OPT_COM_PORT, SET_BAUDRATE, 0, 0, static_cast<int>(speed >> 8),
                  static_cast<int>(speed & 0xFF), IAC, SE});
}

// Takes only what the port has released, so it is called after a wait_readable that returned 1.
// Bytes of an unended line are not counted by waiting() and stay behind.
std::string read_port(SerialPort& port) {
    std::string s;
    char buf[64];
    while (port.waiting() > 0) {
        int n = port.read(buf, sizeof buf);
        s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
}

TEST(NetSerialPort, NamesAreSplitOrRefusedWithAReason) {
    struct Case {
        const char* name;
        bool ok;
        bool rfc2217;
        const char* host;
        const char* port;
    };
    // An IPv6 address needs brackets, since its own colons would hide where the port number
    // begins: "::1:2217" is refused and "[::1]:2217" is taken. The port must be a whole number in
    // range, so 70000 and "40x" both fail.
    const std::vector<Case> cases = {
        {"rfc2217://127.0.0.1:4001", true, true, "127.0.0.1", "4001"},
        {"tcp://unit-7.example:23", true, false, "unit-7.example", "23"},
        {"rfc2217://[::1]:2217", true, true, "::1", "2217"},
        {"tcp://[fe80::1%eth0]:9", true, false, "fe80::1%eth0", "9"},
        {"rfc2217://::1:2217", false, true, "", ""},
        {"rfc2217://[::1:2217", false, true, "", ""},
        {"rfc2217://[::1]2217", false, true, "", ""},
        {"tcp://host", false, false, "", ""},
        {"tcp://host:", false, false, "", ""},
        {"tcp://:4001", false, false, "", ""},
        {"tcp://host:70000", false, false, "", ""},
        {"tcp://host:40x", false, false, "", ""},
        {"tcp://host/x:40", false, false, "", ""},
        {"/dev/ttyS0", false, false, "", ""},
    };
    for (const Case& c : cases) {
        NetPortName n;
        // A fresh string for each row, so a reason left by an earlier refusal cannot pass for this
        // one's.
        std::string why;
        EXPECT_EQ(parse_net_port_name(c.name, n, why), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(n.rfc2217, c.rfc2217) << c.name;
            EXPECT_EQ(n.host, c.host) << c.name;
            EXPECT_EQ(n.port, c.port) << c.name;
        } else {
            EXPECT_FALSE(why.empty()) << c.name;
        }
        EXPECT_EQ(is_net_port_name(c.name), std::strncmp(c.name, "/", 1) != 0) << c.name;
    }
}

TEST(NetSerialPort, RawPortHandsOverWholeLinesAndAnUnendedOneOnTimeOut) {
    LoopbackServer server;
    // The step paces the server's thread: 1 lets it send the rest of the line, 2 lets it close.
    // Without it the half line and its end could arrive together and the first wait would prove
    // nothing.
    std::atomic<int> step{0};
    std::string got;
    server.serve([&](int c) {
        got = LoopbackServer::read_until(c, "\r\n");
        LoopbackServer::send_text(c, "12");
        while (step.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // IAC opens a command in telnet but is plain data on a raw port. Joined to the earlier
        // "12" this ends one line of four bytes and leaves "xy" without an end.
        LoopbackServer::send_text(c, bytes({IAC, '\r', 'x', 'y'}));
        while (step.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::shutdown(c, SHUT_RDWR);
    });
    auto port = open_serial_device(server.name("tcp://").c_str(), 'N', 8, 1, 19200);
    ASSERT_EQ(port->status(), SERIAL_OK) << port->open_failure();
    // A raw connection carries data alone and has no command for the speed, so the 19200 asked for
    // above cannot be passed on.
    EXPECT_TRUE(port->speed_fixed());
    // A write reports success as 1, not as the number of bytes: four go out here.
    ASSERT_EQ(port->write(bytes({'0', IAC, '\r', '\n'}).data(), 4), 1);
    // Half a line does not wake the reader.
    EXPECT_EQ(port->wait_readable(150, false), 0);
    // By now "12" has had time to arrive, yet it does not count as waiting until its line is ended
    // or a wait takes it.
    EXPECT_EQ(port->waiting(), 0);
    step = 1;
    ASSERT_EQ(port->wait_readable(2000, false), 1);
    EXPECT_EQ(read_port(*port), bytes({'1', '2', IAC, '\r'}));
    // "xy" has no end: a wait that does not ask for it leaves it, one that does takes it.
    EXPECT_EQ(port->wait_readable(50, false), 0);
    EXPECT_EQ(port->wait_readable(50, true), 1);
    EXPECT_EQ(read_port(*port), "xy");
    step = 2;
    // Joining first makes it certain that the script has filled got and shut the connection down
    // before either is checked.
    server.join();
    EXPECT_EQ(got, bytes({'0', IAC, '\r', '\n'}));   // raw: nothing escaped
    // The server closed: the port is lost, at once.
    EXPECT_EQ(port->wait_readable(2000, false), -1);
    EXPECT_EQ(port->status(), SERIAL_LOST);
}

// What came behind a reply's line end in the same piece is held by the port: dropping what
// is held finds it without asking the socket, and says so (the link then discards in full).
TEST(NetSerialPort, WhatCameBehindAReplyIsHeldAndDroppedWithoutTheSocket) {
    LoopbackServer server;
    std::atomic<bool> done{false};
    server.serve([&](int c) {
        LoopbackServer::read_until(c, "1?\r\n");
        // Both lines go out in a single send, so that "B\r" can reach the port in the same piece
        // as the reply.
        LoopbackServer::send_text(c, "A\rB\r");
        LoopbackServer::read_until(c, "2?\r\n");
        LoopbackServer::send_text(c, "C\r");
        while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    auto port = open_serial_device(server.name("tcp://").c_str(), 'N', 8, 1, 19200);
    ASSERT_EQ(port->status(), SERIAL_OK) << port->open_failure();
    ASSERT_EQ(port->write("1?\r\n", 4), 1);
    ASSERT_EQ(port->wait_readable(2000, false), 1);
    char buf[8];
    // The buffer has room for all four bytes, but a read stops at the end of the released line.
    ASSERT_EQ(port->read(buf, sizeof buf), 2);
    EXPECT_EQ(std::string(buf, 2), "A\r");
    EXPECT_TRUE(port->discard_held());
    EXPECT_EQ(port->waiting(), 0);
    // The result tells whether anything was dropped, so a second call with nothing held gives
    // false.
    EXPECT_FALSE(port->discard_held());
    ASSERT_EQ(port->write("2?\r\n", 4), 1);
    ASSERT_EQ(port->wait_readable(2000, false), 1);
    // Reading "C\r" alone shows that "B\r" is really gone and was not merely put off.
    EXPECT_EQ(read_port(*port), "C\r");
    done = true;
    server.join();
}

TEST(NetSerialPort, WaitForAReplyWatchesTheKeysBesideThePort) {
    LoopbackServer server;
    std::atomic<int> connection{-1};
    std::atomic<bool> done{false};
    server.serve([&](int c) {
        // The script only hands its socket over; the shared checks then send through it from the
        // test's own thread. The -1 it starts with marks that nothing has been accepted yet.
        connection = c;
        while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    auto port = open_serial_device(server.name("tcp://").c_str(), 'N', 8, 1, 19200);
    ASSERT_EQ(port->status(), SERIAL_OK) << port->open_failure();
    while (connection.load() < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    test::check_input_watch(*port, [&](const std::string& b) {
        LoopbackServer::send_text(connection.load(), b);
        // The pause gives the bytes time to cross the loopback before the shared check looks at
        // the port.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    done = true;
    server.join();
}

TEST(NetSerialPort, Rfc2217SetsTheLineEscapesDataAndKeepsTheConnectionWhileHeld) {
    LoopbackServer server;
    std::string opening, first_line, reopened, after_silence;
    std::atomic<int> step{0};
    server.serve([&](int c) {
        // Reading stops at the speed command, so the checks on parity, data size and stop size
        // below need those commands to come ahead of it or in the same piece.
        opening = LoopbackServer::read_until(c, speed_command(4800));
        LoopbackServer::send_text(c, com_port_agreed + speed_answer(4800));
        first_line = LoopbackServer::read_until(c, "\r\n");
        // Twelve bytes go out and four must reach the reader: the doubled IAC becomes one data
        // byte, and the modem state notice between the data is taken out. What is left is 'A',
        // IAC, 'B' and CR.
        LoopbackServer::send_text(c, bytes({'A', IAC, IAC, IAC, SB, OPT_COM_PORT, SERVER_OFFSET + NOTIFY_MODEMSTATE,
                                            0x30, IAC, SE, 'B', '\r'}));
        // This gathers all that follows the first line on the same connection, so the settings of
        // the second open must show up here.
        reopened = LoopbackServer::read_until(c, "1?\r\n");
        // No answer to "1?": the next discard purges the server's buffer.
        after_silence = LoopbackServer::read_until(c, "2?\r\n");
        while (step.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    auto port = open_serial_device(server.name("rfc2217://").c_str(), 'E', 7, 2, 4800);
    ASSERT_EQ(port->status(), SERIAL_OK) << port->open_failure();
    EXPECT_FALSE(port->speed_fixed());
    EXPECT_NE(opening.find(bytes({IAC, WILL, OPT_COM_PORT})), std::string::npos);
    // Parity goes over the wire as a number: the 'E' of this open is sent as 3, the 'N' of the
    // later one as 1.
    EXPECT_NE(opening.find(bytes({IAC, SB, OPT_COM_PORT, SET_PARITY, 3, IAC, SE})), std::string::npos);
    EXPECT_NE(opening.find(bytes({IAC, SB, OPT_COM_PORT, SET_DATASIZE, 7, IAC, SE})), std::string::npos);
    EXPECT_NE(opening.find(bytes({IAC, SB, OPT_COM_PORT, SET_STOPSIZE, 2, IAC, SE})), std::string::npos);

    const std::string line = bytes({'\r', '\r', 'Q', IAC, '\r', '\n'});
    ASSERT_EQ(port->write(line.data(), static_cast<int>(line.size())), 1);
    ASSERT_EQ(port->wait_readable(2000, false), 1);
    EXPECT_EQ(read_port(*port), bytes({'A', IAC, 'B', '\r'}));
    SerialDeviceId first;
    ASSERT_TRUE(port->device_id(first));
    // The hold is taken while the port is still open. It then keeps the connection alive through
    // the close, so the next open of the name can find it.
    auto hold = port->hold_device();
    ASSERT_TRUE(hold);
    port->close();

    // The same name while held: the same connection (no second accept), set anew.
    auto again = open_serial_device(server.name("rfc2217://").c_str(), 'N', 8, 1, 1200);
    ASSERT_EQ(again->status(), SERIAL_OK) << again->open_failure();
    SerialDeviceId second;
    ASSERT_TRUE(again->device_id(second));
    // The server runs its script for one connection only. Commands sent on a second one would
    // never appear in reopened, so the equal identity and the checks on that string support each
    // other.
    EXPECT_EQ(first, second);
    again->discard_received();
    ASSERT_EQ(again->write("1?\r\n", 4), 1);
    // Nothing comes, not even an unended line, so "1?" stays unanswered. That is what makes the
    // next discard send a purge to the server.
    EXPECT_EQ(again->wait_readable(100, true), 0);
    again->discard_received();
    ASSERT_EQ(again->write("2?\r\n", 4), 1);
    step = 1;
    server.join();
    // The data byte IAC is doubled so that the server does not take it for a command, while the
    // line end goes through unchanged.
    EXPECT_NE(first_line.find(bytes({'Q', IAC, IAC, '\r', '\n'})), std::string::npos);
    EXPECT_NE(reopened.find(speed_command(1200)), std::string::npos);
    EXPECT_NE(reopened.find(bytes({IAC, SB, OPT_COM_PORT, SET_PARITY, 1, IAC, SE})), std::string::npos);
    const std::string purge = bytes({IAC, SB, OPT_COM_PORT, PURGE_DATA, PURGE_RECEIVED, IAC, SE});
    // The purge must stand directly before "2?": sent any later, it could throw away the answer to
    // the new line.
    EXPECT_NE(after_silence.find(purge + "2?"), std::string::npos);
    // An answered line leaves nothing to purge: none goes before the answered "Q" line.
    EXPECT_EQ(first_line.find(purge), std::string::npos);
}

TEST(NetSerialPort, OpenFailuresNameTheirReason) {
    struct Case {
        const char* what;
        const char* scheme;
        // The server's part: how it treats the connection (null: nothing listens).
        std::function<void(int)> server;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"nothing listens", "rfc2217://", nullptr, "Connection refused"},
        {"telnet server serving another client", "rfc2217://",
         [](int c) {
             // The notice comes as plain text behind the option bytes, so the port has to separate
             // the two before it can recognise the words.
             LoopbackServer::send_text(c, com_port_agreed + "Port already in use\r\n");
             ::shutdown(c, SHUT_RDWR);
         },
         "in use by another program"},
        {"raw server serving another client", "tcp://",
         [](int c) {
             LoopbackServer::send_text(c, "Port's device already in use\r\n");
             ::shutdown(c, SHUT_RDWR);
         },
         "in use by another program"},
    };
    for (const Case& c : cases) {
        std::string name;
        LoopbackServer server;
        // A row with a null script holds an empty function, which tests false here.
        if (c.server) {
            name = server.name(c.scheme);
            server.serve(c.server);
        } else {
            LoopbackServer gone;   // a free port, nobody listening on it once this closes
            name = std::string(c.scheme) + "127.0.0.1:" + std::to_string(gone.port());
        }
        auto port = open_serial_device(name.c_str(), 'N', 8, 1, 19200);
        // A failed open still returns a port object, and both its status and its reason are read
        // from it.
        EXPECT_EQ(port->status(), SERIAL_OPEN_FAILED) << c.what;
        ASSERT_NE(port->open_failure(), nullptr) << c.what;
        EXPECT_STREQ(port->open_failure(), c.reason) << c.what;
    }
}

TEST(NetSerialPort, HeldConnectionClosedByTheServerFailsTheNextOpen) {
    // A new connection would be another line for all the link can tell: the open fails.
    LoopbackServer server;
    std::atomic<int> step{0};
    // Only the server's thread touches this count, so it needs no lock. The first connection waits
    // for step 1 and the second for step 2.
    int accepted = 0;
    server.serve([&](int c) {
        // The first connection is closed once the port is; the second is kept.
        const int wanted = ++accepted == 1 ? 1 : 2;
        while (step.load() < wanted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (wanted == 1) ::shutdown(c, SHUT_RDWR);
    }, 2);
    auto port = open_serial_device(server.name("tcp://").c_str(), 'N', 8, 1, 19200);
    ASSERT_EQ(port->status(), SERIAL_OK) << port->open_failure();
    auto hold = port->hold_device();
    port->close();
    step = 1;
    // The port is already closed when the server shuts the connection down; the pause lets that
    // end arrive before the held connection is used again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto again = open_serial_device(server.name("tcp://").c_str(), 'N', 8, 1, 9600);
    EXPECT_EQ(again->status(), SERIAL_OPEN_FAILED);
    EXPECT_STREQ(again->open_failure(), "connection closed by the server");
    // Without the hold a fresh connection is made.
    hold.reset();
    auto fresh = open_serial_device(server.name("tcp://").c_str(), 'N', 8, 1, 9600);
    EXPECT_EQ(fresh->status(), SERIAL_OK) << fresh->open_failure();
    // Lets the second script return. Without it the server's destructor would wait for ever in its
    // join.
    step = 2;
}

TEST(NetSerialPort, BracketedIpv6LiteralReachesAServerOnTheIpv6Loopback) {
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
        // The skip below leaves the test at once, so the socket has to be closed before it.
        if (fd >= 0) ::close(fd);
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string name = "tcp://[::1]:" + std::to_string(ntohs(a.sin6_port));
    auto port = open_serial_device(name.c_str(), 'N', 8, 1, 19200);
    // Nobody accepts here. The kernel completes the handshake for a connection in the listen
    // queue, which is enough for the open to succeed.
    EXPECT_EQ(port->status(), SERIAL_OK) << port->open_failure();
    ::close(fd);
}

// Shared by the hook and the tests that install it, so each sets it back to 0 before its open.
int cancel_looks = 0;
// Answers no to the first three looks and yes from the fourth on, which is why the tests expect at
// least 4 looks.
bool cancel_after_three_looks() { return ++cancel_looks > 3; }

// Fills the queue of a listener that never accepts: further connections then hang in their
// handshake until they time out. The caller closes the sockets returned.
std::vector<int> fill_queue(const LoopbackServer& server) {
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, because a connect that meets the full queue would otherwise hang here.
        // Three are more than a backlog of 0 takes in, and which of them got through does not
        // matter.
        int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(server.port()));
        ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(f);
    }
    return fillers;
}

// A name server that does not answer: the lookup hangs until released (or two seconds).
std::mutex silent_m;
std::condition_variable silent_cv;
bool silent_released = false;
int silent_lookup(const char*, const char*, const addrinfo*, addrinfo**) {
    std::unique_lock<std::mutex> lock(silent_m);
    // The flag is tested under the lock before and after each sleep, so a release that comes
    // before the wait starts is not missed.
    silent_cv.wait_for(lock, std::chrono::seconds(2), [] { return silent_released; });
    return EAI_AGAIN;
}

// A connection that cannot be made in time gives up at its limit, whether the name server
// or the server stays silent; Esc ends a hanging lookup at once.
TEST(NetSerialPort, SilentLookupOrServerEndsAtTheLimitAndACancelEndsTheLookup) {
    LoopbackServer server(0);   // never accepts; its queue filled below
    std::vector<int> fillers = fill_queue(server);
    struct Case {
        const char* name;
        std::string port;
        bool cancel;
        const char* failure;
        int err;
    };
    const std::string silent_name = "rfc2217://unit.example.invalid:2217";
    for (const Case& c : {Case{"silent name server", silent_name, false, "name lookup timed out", ETIMEDOUT},
                          Case{"Esc in the lookup", silent_name, true, "cancelled", ECANCELED},
                          Case{"silent server", server.name("tcp://"), false, "no answer, timed out", ETIMEDOUT}}) {
        SCOPED_TRACE(c.name);
        silent_released = false;
        set_net_name_lookup(silent_lookup);
        // The cancelled row gets a limit of 1500 ms and must end below 1000, so only the cancel
        // can have ended it. The other rows get 400 ms and must not give up noticeably earlier.
        set_net_connect_timeout_ms(c.cancel ? 1500 : 400);
        cancel_looks = 0;
        if (c.cancel) set_serial_open_cancel(cancel_after_three_looks);
        const auto t0 = std::chrono::steady_clock::now();
        auto port = open_serial_device(c.port.c_str(), 'N', 8, 1, 19200);
        // Taken at once, since the calls that follow may change errno.
        const int err = errno;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        // The hooks and the limit are shared by the whole program, so they are set back before the
        // checks and do not carry over into later tests.
        set_serial_open_cancel(nullptr);
        set_net_connect_timeout_ms(0);
        set_net_name_lookup(nullptr);
        {
            std::lock_guard<std::mutex> lock(silent_m);
            // The open has returned by now although the lookup has not been released, so the
            // lookup may still be waiting on its own; this lets it finish.
            silent_released = true;
        }
        silent_cv.notify_all();
        EXPECT_EQ(port->status(), SERIAL_OPEN_FAILED);
        EXPECT_STREQ(port->open_failure(), c.failure);
        EXPECT_EQ(err, c.err);
        if (c.cancel) {
            EXPECT_GE(cancel_looks, 4);
            EXPECT_LT(ms, 1000) << "ended at the cancel, before the limit";
        } else {
            EXPECT_GE(ms, 390);
            EXPECT_LT(ms, 1500);
        }
    }
    for (int f : fillers) ::close(f);
}

TEST(NetSerialPort, CancelEndsAConnectionThatNeverCompletes) {
    LoopbackServer server(0);
    std::vector<int> fillers = fill_queue(server);
    cancel_looks = 0;
    set_serial_open_cancel(cancel_after_three_looks);
    const auto t0 = std::chrono::steady_clock::now();
    auto port = open_serial_device(server.name("tcp://").c_str(), 'N', 8, 1, 19200);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    set_serial_open_cancel(nullptr);
    for (int f : fillers) ::close(f);
    EXPECT_EQ(port->status(), SERIAL_OPEN_FAILED);
    EXPECT_STREQ(port->open_failure(), "cancelled");
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_GE(cancel_looks, 4);   // it hung until asked, then gave up at that look
    // This test sets no limit of its own, so the bound only shows that the open ended soon after
    // the fourth look.
    EXPECT_LT(ms, 2000);
}

} // namespace
} // namespace kova
