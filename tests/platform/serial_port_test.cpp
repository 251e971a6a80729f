// The POSIX serial layer on a pseudo-terminal pair: open rules, exclusive use, raw data
// both ways, time-outs, a vanished device, and the settings put back on close.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include "platform/os/clock.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_serial_port.h"
#include "platform/port/pty_device.h"
#include "platform/port/serial_port.h"
#include "input_watch_cases.h"

namespace kova {
namespace {

class PtyPair {
public:
    PtyPair() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
            const char* name = ptsname(master);
            if (name) slave_path = name;
        }
    }
    ~PtyPair() { close_master(); }
    void close_master() {
        if (master >= 0) ::close(master);
        master = -1;
    }
    std::string read_master(int want, int timeout_ms = 1000) {
        std::string out;
        while (static_cast<int>(out.size()) < want) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, timeout_ms) <= 0) break;
            char buf[256];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    int master = -1;
    std::string slave_path;
};

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(pty.slave_path.empty()); }
    std::unique_ptr<SerialPort> open_port(unsigned speed = 19200) {
        return open_serial_device(pty.slave_path.c_str(), 'N', 8, 1, speed);
    }
    PtyPair pty;
};

TEST_F(SerialPortTest, OpensOnlyTtysAtTheLinkSpeeds) {
    struct Case {
        const char* name;
        std::string path;
        unsigned speed;
        int data_bits;
        bool ok;
    } cases[] = {
        {"pty at 19200", pty.slave_path, 19200, 8, true},
        {"pty at 1200", pty.slave_path, 1200, 8, true},
        {"unsupported speed", pty.slave_path, 300, 8, false},
        {"bad data bits", pty.slave_path, 9600, 9, false},
        {"not a tty", "/dev/null", 9600, 8, false},
        {"no such device", "/dev/kova-no-such-port", 9600, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto port = open_serial_device(c.path.c_str(), 'N', c.data_bits, 1, c.speed);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->status() == SERIAL_OK, c.ok);
        if (!c.ok) {
            EXPECT_EQ(port->write("x", 1), 0);
            EXPECT_EQ(port->waiting(), 0);
            EXPECT_EQ(port->wait_readable(10, true), -1);
        }
    }
}

TEST_F(SerialPortTest, OnlyOneOpenAtATimeAndReopenAfterClose) {
    auto first = open_port();
    ASSERT_EQ(first->status(), SERIAL_OK);
    auto second = open_port();
    EXPECT_NE(second->status(), SERIAL_OK);   // locked by the first
    first->close();
    // The link closes and reopens the port several times per connection.
    for (int i = 0; i < 5; ++i) {
        auto again = open_port(i % 2 ? 2400 : 19200);
        ASSERT_EQ(again->status(), SERIAL_OK) << i;
    }
}

// While a port, or a hold of it, is open the device is locked against other programs and
// in exclusive mode, the moment between a close and the next open included; a reopen in
// this program gets the held device; when the last goes, both end. A device another
// program has locked is reported as in use.
TEST_F(SerialPortTest, LockAndExclusiveModeLastAsLongAsThePortOrItsHold) {
    const char* path = pty.slave_path.c_str();
    EXPECT_EQ(device_lock_free(path), 1);
    EXPECT_EQ(device_exclusive(path), 0);
    auto port = open_port();
    ASSERT_EQ(port->status(), SERIAL_OK);
    EXPECT_EQ(device_lock_free(path), 0);
    EXPECT_EQ(device_exclusive(path), 1);
    std::unique_ptr<SerialDeviceHold> hold = port->hold_device();
    ASSERT_NE(hold, nullptr);
    SerialDeviceId first, second;
    ASSERT_TRUE(port->device_id(first));
    port->close();
    EXPECT_EQ(device_lock_free(path), 0) << "released between two opens";
    EXPECT_EQ(device_exclusive(path), 1);
    auto again = open_port(2400);
    ASSERT_EQ(again->status(), SERIAL_OK);
    ASSERT_TRUE(again->device_id(second));
    EXPECT_TRUE(first == second);
    again->close();
    hold.reset();
    EXPECT_EQ(device_lock_free(path), 1);
    EXPECT_EQ(device_exclusive(path), 0) << "a pseudo-terminal would keep the flag";

    const int other = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);   // another program's lock
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    errno = 0;
    auto refused = open_port();
    const int err = errno;
    EXPECT_NE(refused->status(), SERIAL_OK);
    EXPECT_STREQ(serial_open_reason(err), "in use by another program");
    ::close(other);
    EXPECT_EQ(open_port()->status(), SERIAL_OK);
}

TEST_F(SerialPortTest, MovesRawBytesBothWays) {
    auto port = open_port();
    ASSERT_EQ(port->status(), SERIAL_OK);
    const char out[] = "\r\r000\r\n\x15\x7f\x03";
    ASSERT_EQ(port->write(out, sizeof out - 1), 1);
    ASSERT_EQ(port->write_char('Z'), 1);
    EXPECT_EQ(pty.read_master(sizeof out), std::string(out, sizeof out - 1) + "Z");

    const char in[] = "12\n\r\x15\r\x03\x11\x13";   // no translation, no flow control
    ASSERT_EQ(::write(pty.master, in, sizeof in - 1), static_cast<ssize_t>(sizeof in - 1));
    ASSERT_EQ(port->wait_readable(1000, true), 1);
    std::string got;
    for (int tries = 0; tries < 50 && got.size() < sizeof in - 1; ++tries) {
        if (port->wait_readable(100, true) != 1) continue;
        char buf[4];
        int n = port->read(buf, sizeof buf);
        got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, std::string(in, sizeof in - 1));
    EXPECT_EQ(port->waiting(), 0);
}

TEST_F(SerialPortTest, WaitTimesOutAndDiscardEmptiesTheInput) {
    auto port = open_port();
    ASSERT_EQ(port->status(), SERIAL_OK);
    EXPECT_EQ(port->wait_readable(50, true), 0);
    std::string junk(1000, 'j');
    ASSERT_EQ(::write(pty.master, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
    ASSERT_EQ(port->wait_readable(100, true), 1);   // no line end: shown when the wait times out
    usleep(20000);
    discard_input(*port);
    EXPECT_EQ(port->waiting(), 0);
    port->clear_transmit();
    EXPECT_EQ(port->status(), SERIAL_OK);
}

TEST_F(SerialPortTest, VanishedDeviceIsReportedNotFatal) {
    auto port = open_port();
    ASSERT_EQ(port->status(), SERIAL_OK);
    pty.close_master();
    EXPECT_EQ(port->wait_readable(1000, true), -1);
    EXPECT_EQ(port->status(), SERIAL_LOST);
    EXPECT_EQ(port->write("000\r\n", 5), 0);   // no SIGPIPE, just a failure
    EXPECT_EQ(port->waiting(), 0);
    char c;
    EXPECT_EQ(port->read(&c, 1), 0);
    port->close();
}

TEST_F(SerialPortTest, CloseRestoresTheOriginalSettings) {
    int fd = ::open(pty.slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(fd, &before), 0);
    {
        auto port = open_port(2400);
        ASSERT_EQ(port->status(), SERIAL_OK);
        termios during{};
        ASSERT_EQ(tcgetattr(fd, &during), 0);
        EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B2400));
        // Line input with CR as the second line end, no echo, no signals, no editing.
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), static_cast<tcflag_t>(ICANON));
        EXPECT_EQ(during.c_cc[VEOL], '\r');
        for (int cc : {VKILL, VERASE, VEOF, VINTR, VQUIT, VSUSP, VEOL2, VWERASE, VLNEXT, VREPRINT})
            EXPECT_EQ(during.c_cc[cc], _POSIX_VDISABLE) << cc;
        EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(during.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_NE(during.c_cflag & CLOCAL, 0u);
        EXPECT_EQ(during.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    }
    termios after{};
    ASSERT_EQ(tcgetattr(fd, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    ::close(fd);
}

// --- line-at-a-time input, on the POSIX port and on its in-memory twin ------------------

// One step of what the unit sends and what the program sees.
struct LineStep {
    enum Kind { SEND, WAIT, READ, DISCARD } kind;
    std::string bytes;   // SEND: sent by the unit; READ: what one read of 512 must return
    int timeout_ms = 0;  // WAIT
    int result = 0;      // WAIT: expected wait_readable result
    bool take = true;    // WAIT: an unended line is taken in when the wait times out
};
LineStep send(std::string b) { return {LineStep::SEND, std::move(b)}; }
LineStep wait(int ms, int result) { return {LineStep::WAIT, "", ms, result}; }
// A short look between two key tests: an unended line stays where it is.
LineStep look(int ms, int result) { return {LineStep::WAIT, "", ms, result, false}; }
LineStep read_one(std::string b) { return {LineStep::READ, std::move(b)}; }
LineStep discard() { return {LineStep::DISCARD, ""}; }

struct LineCase {
    const char* name;
    std::vector<LineStep> steps;
};

const std::vector<LineCase>& line_cases() {
    static const std::vector<LineCase> cases = {
        // The program is not woken by the first piece; the reply is read in one go.
        {"reply split across reads",
         {send("123"), wait(0, 0), send("45\r"), wait(1000, 1), read_one("12345\r"), wait(0, 0)}},
        // LF ends a line of its own; the CR behind it is the next line, readable at once.
        {"LF-ended reply", {send("12345\n\r"), wait(1000, 1), read_one("12345\n"), read_one("\r")}},
        {"NAK before the CR", {send("\x15\r"), wait(1000, 1), read_one("\x15\r")}},
        {"NAK-CR behind a good CR in one burst",
         {send("\r\x15\r"), wait(1000, 1), read_one("\r"), read_one("\x15\r")}},
        // Shown when a wait times out; line input goes on afterwards.
        {"reply with no CR",
         {send("12"), wait(0, 0), wait(50, 1), read_one("12"), wait(50, 0), send("3"), send("4\r"),
          wait(1000, 1), read_one("34\r")}},
        // Looks that do not ask for it leave a half-arrived line to the line input: the
        // whole reply comes in one read once its CR is there, or the next wait that asks
        // takes what has come.
        {"short looks leave a half line alone",
         {send("12"), look(50, 0), look(50, 0), send("3\r"), wait(1000, 1), read_one("123\r"),
          send("45"), look(50, 0), wait(50, 1), read_one("45")}},
        {"control characters are data",
         {send(std::string("\0\x04\x03\x7f\x11\x13\x17\x16\x12\x1a\x1c!\r", 13)), wait(1000, 1),
          read_one(std::string("\0\x04\x03\x7f\x11\x13\x17\x16\x12\x1a\x1c!\r", 13))}},
        // The flush drops a line not yet ended, which reading could not reach.
        {"discard drops an unended line",
         {send("stale\rhalf"), discard(), send("ok\r"), wait(1000, 1), read_one("ok\r")}},
    };
    return cases;
}

void run_line_case(SerialPort& port, const LineCase& c, const std::function<void(const std::string&)>& unit_sends) {
    SCOPED_TRACE(c.name);
    int n = 0;
    for (const LineStep& s : c.steps) {
        SCOPED_TRACE(n++);
        switch (s.kind) {
        case LineStep::SEND: unit_sends(s.bytes); break;
        case LineStep::WAIT: EXPECT_EQ(port.wait_readable(s.timeout_ms, s.take), s.result); break;
        case LineStep::DISCARD: discard_input(port); break;
        case LineStep::READ: {
            char buf[512];
            int k = port.read(buf, sizeof buf);
            EXPECT_EQ(std::string(buf, static_cast<size_t>(k < 0 ? 0 : k)), s.bytes);
            break;
        }
        }
    }
    EXPECT_EQ(port.waiting(), 0);
}

// Line input hands over one line: the port holds only what is left of the line being read,
// and a line queued behind it stays with the device for the next wait.
void check_only_the_line_being_read_is_held(SerialPort& port, const std::function<void(const std::string&)>& unit_sends) {
    unit_sends("AB\rC\r");
    ASSERT_EQ(port.wait_readable(1000, false), 1);
    char buf[8];
    ASSERT_EQ(port.read(buf, 1), 1);
    EXPECT_TRUE(port.discard_held());   // "B\r" of the first line
    EXPECT_FALSE(port.discard_held());
    ASSERT_EQ(port.wait_readable(1000, false), 1);
    ASSERT_EQ(port.read(buf, sizeof buf), 2);
    EXPECT_EQ(std::string(buf, 2), "C\r");
}

TEST_F(SerialPortTest, HandsRepliesOverALineAtATime) {
    for (const LineCase& c : line_cases()) {
        auto port = open_port();
        ASSERT_EQ(port->status(), SERIAL_OK);
        run_line_case(*port, c, [this](const std::string& b) {
            ASSERT_EQ(::write(pty.master, b.data(), b.size()), static_cast<ssize_t>(b.size()));
            usleep(20000);   // let the characters reach the port's side
        });
        port->close();
    }
}

TEST_F(SerialPortTest, WaitForAReplyWatchesTheKeysBesideThePort) {
    auto port = open_port();
    ASSERT_EQ(port->status(), SERIAL_OK);
    test::check_input_watch(*port, [this](const std::string& b) {
        ASSERT_EQ(::write(pty.master, b.data(), b.size()), static_cast<ssize_t>(b.size()));
        usleep(20000);   // let the characters reach the port's side
    });
}

TEST_F(SerialPortTest, OnlyTheLineBeingReadIsHeld) {
    auto port = open_port();
    ASSERT_EQ(port->status(), SERIAL_OK);
    check_only_the_line_being_read_is_held(*port, [this](const std::string& b) {
        ASSERT_EQ(::write(pty.master, b.data(), b.size()), static_cast<ssize_t>(b.size()));
        usleep(20000);   // let the characters reach the port's side
    });
}

// The twin's unit and an open port on it; what the unit sends comes unasked, at once.
struct FakeLine {
    FakeUnit unit;
    FakeClock clock;
    FakeSerialDriver driver;
    std::unique_ptr<SerialPort> port;
    FakeLine() {
        driver.unit = &unit;
        driver.clock = &clock;
        port = driver.open(1, 'N', 8, 1, 19200);
    }
    std::function<void(const std::string&)> sender() {
        return [this](const std::string& b) { unit.unsolicited += b; };
    }
};

TEST(FakeSerialPortTest, OnlyTheLineBeingReadIsHeldLikeThePort) {
    FakeLine line;
    ASSERT_EQ(line.port->status(), SERIAL_OK);
    check_only_the_line_being_read_is_held(*line.port, line.sender());
}

TEST(FakeSerialPortTest, HandsRepliesOverALineAtATimeLikeThePort) {
    for (const LineCase& c : line_cases()) {
        FakeLine line;
        ASSERT_EQ(line.port->status(), SERIAL_OK);
        run_line_case(*line.port, c, line.sender());
    }
}

// What tells a reopened device from another at the same name: the same pseudo-terminal
// reopened has the same identity; while the device is held, its number is not given to
// the next pseudo-terminal once the first one ends (without the hold it is, inode and
// all), so the name can only fail to open, never lead to another device.
TEST(SerialDeviceIdentity, ReopenedDeviceMatchesAndAHeldNumberIsNotGivenOut) {
    auto first_pty = std::make_unique<PtyPair>();
    ASSERT_FALSE(first_pty->slave_path.empty());
    const std::string path = first_pty->slave_path;
    SerialDeviceId a, b;
    std::unique_ptr<SerialDeviceHold> hold;
    {
        auto port = open_serial_device(path.c_str(), 'N', 8, 1, 19200);
        ASSERT_EQ(port->status(), SERIAL_OK);
        ASSERT_TRUE(port->device_id(a));
        hold = port->hold_device();
        ASSERT_NE(hold, nullptr);
    }
    {
        auto port = open_serial_device(path.c_str(), 'N', 8, 1, 2400);
        ASSERT_EQ(port->status(), SERIAL_OK) << "the hold takes no lock";
        ASSERT_TRUE(port->device_id(b));
    }
    EXPECT_TRUE(a == b) << "the same device, reopened";
    first_pty.reset();   // the unit's side goes away
    std::vector<std::unique_ptr<PtyPair>> others;
    for (int k = 0; k < 5; ++k) {
        others.push_back(std::make_unique<PtyPair>());
        EXPECT_NE(others.back()->slave_path, path) << "a held number was given out again";
    }
    auto port = open_serial_device(path.c_str(), 'N', 8, 1, 19200);
    EXPECT_NE(port->status(), SERIAL_OK);
}

TEST(ComDevicePath, EnvironmentOverridesTheDefault) {
    char buf[64];
    unsetenv("KOVA_COM2");
    com_device_path(2, buf, sizeof buf);
    EXPECT_STREQ(buf, "/dev/ttyS1");
    setenv("KOVA_COM2", "/dev/ttyUSB0", 1);
    com_device_path(2, buf, sizeof buf);
    EXPECT_STREQ(buf, "/dev/ttyUSB0");
    unsetenv("KOVA_COM2");
    unsetenv("KOVA_COM1");
    com_device_path(9, buf, sizeof buf);   // anything else is COM1
    EXPECT_STREQ(buf, "/dev/ttyS0");
}

} // namespace
} // namespace kova
