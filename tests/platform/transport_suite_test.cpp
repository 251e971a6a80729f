// One suite of reads and writes run over every transport: a tty (a pseudo-terminal), the
// network ports (rfc2217:// and tcp:// through a real ser2net in front of a
// pseudo-terminal; skipped where ser2net is not installed) and the in-memory twin. Each
// case is the same for all of them: the test stands at the unit's end of the line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/ser2net_process.h"
#include "platform/port/connection_device.h"
#include "platform/port/pty_device.h"
#include "platform/port/serial_port.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_serial_port.h"

namespace kova {
namespace {

// The unit's end of the line a port is opened on.
class FarEnd {
public:
    virtual ~FarEnd() = default;
    // Empty when the transport can be used here, else why not (the test is skipped).
    virtual std::string unusable() const { return std::string(); }
    virtual std::unique_ptr<SerialPort> open() = 0;
    // The unit sends bytes; returns once they can have reached the port's side.
    virtual void send(const std::string& bytes) = 0;
    // What the unit has received, until want bytes have come or a second passed.
    virtual std::string receive(std::size_t want) = 0;
    // The device goes away (the adapter is pulled, the server ends).
    virtual void vanish() = 0;
};

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A pseudo-terminal: the port opens its slave side, the unit is its master side.
class PtyEnd : public FarEnd {
public:
    PtyEnd() {
        if (!open_pty_pair(19200, &master_, &slave_, path_, sizeof path_)) master_ = slave_ = -1;
    }
    ~PtyEnd() override {
        close_device(slave_);
        close_device(master_);
    }
    std::string unusable() const override { return master_ < 0 ? "no pseudo-terminal" : ""; }
    std::unique_ptr<SerialPort> open() override { return open_serial_device(path_, 'N', 8, 1, 19200); }
    void send(const std::string& bytes) override {
        ASSERT_EQ(write_device(master_, bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
        pause_ms(settle_ms_);
    }
    std::string receive(std::size_t want) override {
        std::string got;
        while (got.size() < want && wait_device(master_, false, 1000000) > 0) {
            char buf[256];
            const long n = read_device(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    void vanish() override {
        close_device(master_);
        master_ = -1;
    }
    const char* path() const { return path_; }

protected:
    int settle_ms_ = 20;   // for the characters to reach the port's side

private:
    int master_ = -1;
    int slave_ = -1;
    char path_[128] = "";
};

// ser2net serving a pseudo-terminal; the port connects to it by name.
class Ser2netEnd : public PtyEnd {
public:
    explicit Ser2netEnd(bool rfc2217) : rfc2217_(rfc2217) {
        settle_ms_ = 100;   // the server forwards a piece without its end after a pause
        if (test::ser2net_program().empty() || !PtyEnd::unusable().empty()) return;
        dir_ = std::filesystem::temp_directory_path() /
               ("kova-suite-" + std::to_string(::getpid()) + "-" + std::to_string(next_dir_++));
        std::filesystem::create_directories(dir_);
        started_ = server_.start(dir_.string(), path(), rfc2217) == 1;
    }
    ~Ser2netEnd() override {
        server_.stop();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    std::string unusable() const override {
        if (test::ser2net_program().empty()) return "ser2net is not installed (Debian package ser2net)";
        if (!started_) return "ser2net did not start";
        return PtyEnd::unusable();
    }
    std::unique_ptr<SerialPort> open() override {
        return open_serial_device(server_.url(rfc2217_ ? "rfc2217://" : "tcp://").c_str(), 'N', 8, 1, 19200);
    }
    void vanish() override { server_.stop(); }

private:
    bool rfc2217_;
    bool started_ = false;
    std::filesystem::path dir_;
    test::Ser2net server_;
    static inline int next_dir_ = 0;
};

// The twin: what the unit sends comes unasked, at once; time-outs move its clock.
class TwinEnd : public FarEnd {
public:
    TwinEnd() {
        driver_.unit = &unit_;
        driver_.clock = &clock_;
        unit_.holdable = true;
    }
    std::unique_ptr<SerialPort> open() override { return driver_.open(1, 'N', 8, 1, 19200); }
    void send(const std::string& bytes) override { unit_.unsolicited += bytes; }
    std::string receive(std::size_t want) override {
        std::string got = unit_.written.substr(taken_, want);
        taken_ += got.size();
        return got;
    }
    void vanish() override { unit_.vanish = true; }

private:
    FakeUnit unit_;
    FakeClock clock_;
    FakeSerialDriver driver_;
    std::size_t taken_ = 0;
};

struct TransportRow {
    const char* name;
    std::function<std::unique_ptr<FarEnd>()> make;
    bool tells_device;   // its ports tell their device (SerialPort::device_id)
};

void PrintTo(const TransportRow& row, std::ostream* os) { *os << row.name; }

const TransportRow transport_rows[] = {
    {"tty", [] { return std::make_unique<PtyEnd>(); }, true},
    {"rfc2217", [] { return std::make_unique<Ser2netEnd>(true); }, true},
    {"tcp", [] { return std::make_unique<Ser2netEnd>(false); }, true},
    {"twin", [] { return std::make_unique<TwinEnd>(); }, true},
};

class TransportSuite : public ::testing::TestWithParam<TransportRow> {
protected:
    void SetUp() override {
        end = GetParam().make();
        const std::string why = end->unusable();
        if (!why.empty()) GTEST_SKIP() << why;
        port = end->open();
        ASSERT_EQ(port->status(), SERIAL_OK) << (port->open_failure() ? port->open_failure() : "");
    }
    std::unique_ptr<FarEnd> end;
    std::unique_ptr<SerialPort> port;
};

// One step of a case: what the unit or the program does, and what the program sees.
struct Step {
    enum Kind { SEND, WRITE, WAIT, READ, DISCARD, DISCARD_HELD } kind;
    std::string bytes;    // SEND: sent by the unit; WRITE: a line the program writes; READ: one read's result
    int timeout_ms = 0;   // WAIT
    int result = 0;       // WAIT: the wait's result; DISCARD_HELD: 1 when something was held
    bool take = true;     // WAIT: a timed-out wait takes in an unended line
    int count = 512;      // READ: how much it asks for
};
Step unit_sends(std::string b) { return {Step::SEND, std::move(b)}; }
Step program_writes(std::string line) { return {Step::WRITE, std::move(line)}; }
Step wait(int ms, int result) { return {Step::WAIT, "", ms, result}; }
// A short look between two key tests: an unended line is left where it is.
Step look(int ms, int result) { return {Step::WAIT, "", ms, result, false}; }
// A whole line comes: a wait that does not take in unended lines ends with it.
Step line_comes() { return look(1000, 1); }
Step read_gives(std::string b) { return {Step::READ, std::move(b)}; }
// A read that asks for no more than the bytes it expects.
Step read_first(std::string b) {
    const int n = static_cast<int>(b.size());
    return {Step::READ, std::move(b), 0, 0, true, n};
}
Step discard() { return {Step::DISCARD, ""}; }
Step discard_held(bool held) { return {Step::DISCARD_HELD, "", 0, held ? 1 : 0}; }

struct LineCase {
    const char* what;
    std::vector<Step> steps;
};

const std::vector<LineCase> line_cases = {
    {"a reply line is read whole", {unit_sends("12345\r"), line_comes(), read_gives("12345\r"), wait(50, 0)}},
    {"CR and LF each end a line",
     {unit_sends("A\rB\n"), line_comes(), read_gives("A\r"), line_comes(), read_gives("B\n")}},
    {"a reply split across writes wakes the program once, whole",
     {unit_sends("123"), look(50, 0), unit_sends("45\r"), line_comes(), read_gives("12345\r")}},
    {"an unended line is readable only after a timed-out wait asking for it",
     {unit_sends("12"), look(50, 0), look(50, 0), wait(50, 1), read_gives("12"), wait(50, 0), unit_sends("34\r"),
      line_comes(), read_gives("34\r")}},
    {"control characters and 0xFF are data",
     {unit_sends(std::string("\0\x03\x11\x13\x15\x7f\xff!\r", 9)), line_comes(),
      read_gives(std::string("\0\x03\x11\x13\x15\x7f\xff!\r", 9))}},
    {"discard_received drops a half line; the next reply comes whole",
     {unit_sends("stale\rhalf"), discard(), wait(0, 0), program_writes("2?\r\n"), unit_sends("ok\r"),
      line_comes(), read_gives("ok\r")}},
    {"discard_held drops the rest of the line being read, and says whether there was any",
     {unit_sends("AB\r"), line_comes(), read_first("A"), discard_held(true), discard_held(false),
      program_writes("3?\r\n"), unit_sends("C\r"), line_comes(), read_gives("C\r")}},
};

void run_steps(SerialPort& port, FarEnd& end, const std::vector<Step>& steps) {
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        switch (s.kind) {
        case Step::SEND: end.send(s.bytes); break;
        case Step::WRITE:
            ASSERT_EQ(port.write(s.bytes.data(), static_cast<int>(s.bytes.size())), 1);
            // The unit answers once the line has reached it, as a unit does.
            EXPECT_EQ(end.receive(s.bytes.size()), s.bytes);
            break;
        case Step::WAIT: EXPECT_EQ(port.wait_readable(s.timeout_ms, s.take), s.result); break;
        case Step::DISCARD: port.discard_received(); break;
        case Step::DISCARD_HELD: EXPECT_EQ(port.discard_held(), s.result == 1); break;
        case Step::READ: {
            char buf[512];
            const int k = port.read(buf, s.count);
            EXPECT_EQ(std::string(buf, static_cast<std::size_t>(k < 0 ? 0 : k)), s.bytes);
            break;
        }
        }
    }
}

TEST_P(TransportSuite, WhatTheProgramWritesArrivesAsWritten) {
    const std::string line = std::string("\r\r000\xff\x15\x11\r\n", 10);
    ASSERT_EQ(port->write(line.data(), static_cast<int>(line.size())), 1);
    ASSERT_EQ(port->write_char('Z'), 1);
    EXPECT_EQ(end->receive(line.size() + 1), line + "Z");
    EXPECT_EQ(port->waiting(), 0);   // nothing comes back of it
}

TEST_P(TransportSuite, RepliesAreHandedOverALineAtATime) {
    for (const LineCase& c : line_cases) {
        SCOPED_TRACE(c.what);
        run_steps(*port, *end, c.steps);
        EXPECT_EQ(port->waiting(), 0);
        EXPECT_EQ(port->status(), SERIAL_OK);
    }
}

TEST_P(TransportSuite, ALostDeviceFailsEveryCallWithoutEndingTheProgram) {
    end->vanish();
    EXPECT_EQ(port->wait_readable(2000, true), -1);
    EXPECT_EQ(port->status(), SERIAL_LOST);
    EXPECT_EQ(port->write("000\r\n", 5), 0);
    EXPECT_EQ(port->write_char('Z'), 0);
    EXPECT_EQ(port->waiting(), 0);
    char c;
    EXPECT_EQ(port->read(&c, 1), 0);
    EXPECT_EQ(port->wait_readable(0, false), -1);
    port->discard_received();
    EXPECT_FALSE(port->discard_held());
    port->close();
}

// The speed scan closes and reopens the port: while the connection holds its device a
// reopen of the same name finds that very device, and the line works as before. A port
// that cannot tell its device is accepted at every open.
TEST_P(TransportSuite, AReopenWhileTheDeviceIsHeldFindsTheSameDevice) {
    using Admission = ConnectionDevice::Admission;
    ConnectionDevice device;
    const Admission first = device.admit(*port);
    ASSERT_EQ(first, GetParam().tells_device ? Admission::claimed : Admission::untold);
    port->close();
    EXPECT_NE(port->status(), SERIAL_OK);
    port = end->open();
    ASSERT_EQ(port->status(), SERIAL_OK) << (port->open_failure() ? port->open_failure() : "");
    EXPECT_EQ(device.admit(*port), first == Admission::claimed ? Admission::same_device : Admission::untold);
    run_steps(*port, *end, {program_writes("1?\r\n"), unit_sends("1\r"), line_comes(), read_gives("1\r")});
    port->close();
    device.release();
}

INSTANTIATE_TEST_SUITE_P(EveryTransport, TransportSuite, ::testing::ValuesIn(transport_rows),
                         [](const ::testing::TestParamInfo<TransportRow>& i) { return std::string(i.param.name); });

} // namespace
} // namespace kova
