// The simulator on a real pseudo-terminal: it answers at its own speed only, and saves its
// configuration when it is stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "files/temp_dir.h"
#include "tools/unitsim/pty_unit.h"

namespace kova::sim {
namespace {

std::string exchange(PortClient& c, const char* text, int timeout_ms = 2000) {
    char buf[SIM_REPLY_SIZE];
    if (!c.write_text(text)) return "<write failed>";
    c.read_until_cr(buf, sizeof buf, timeout_ms);
    return buf;
}

TEST(UnitsimPty, AnswersOnlyAtItsSpeedAndSavesOnStop) {
    test::TempDir dir;
    SimOptions opts;
    opts.speed = 9600;
    std::snprintf(opts.save_path, sizeof opts.save_path, "%s", dir.file("unit.cfg").c_str());

    UnitModel model;
    model.reset(opts.identity);
    PtyPort port;
    ASSERT_EQ(port.open(opts.speed), 1);
    std::atomic<int> stop{0};
    int status = -1;
    std::thread unit([&] { status = run_unit(port, model, opts, stop); });

    PortClient pc;
    ASSERT_EQ(pc.open(port.slave_path(), 19200), 1);
    EXPECT_EQ(exchange(pc, "\r\r000\r\n", 300), "");      // wrong speed: silence
    ASSERT_EQ(pc.set_speed(9600), 1);
    EXPECT_EQ(exchange(pc, "\r\r000\r\n"), "\r");
    EXPECT_EQ(exchange(pc, "\r\r002?\r\n"), "M8420\r");
    EXPECT_EQ(exchange(pc, "\r\r119DEMO UNIT\r\n"), "\r");
    // The port may be closed and opened again, as the program does between probes.
    pc.close();
    ASSERT_EQ(pc.open(port.slave_path(), 9600), 1);
    EXPECT_EQ(exchange(pc, "\r\r119?\r\n"), "DEMO UNIT\r");

    stop = 1;
    unit.join();
    EXPECT_EQ(status, 0);
    const std::string saved = test::read_all(opts.save_path);
    EXPECT_NE(saved.find("DEMO UNIT"), std::string::npos);
}

// The simulator serving opts on a pseudo-terminal, on a thread of its own until destroyed.
struct RunningUnit {
    explicit RunningUnit(const SimOptions& o) : opts(o) {
        model.reset(opts.identity);
        opened = port.open(opts.speed) == 1;
        if (opened) thread = std::thread([this] { run_unit(port, model, opts, stop); });
    }
    ~RunningUnit() {
        stop = 1;
        if (thread.joinable()) thread.join();
    }
    SimOptions opts;
    UnitModel model;
    PtyPort port;
    std::atomic<int> stop{0};
    bool opened = false;
    std::thread thread;
};

TEST(UnitsimPty, FollowsAWrittenSpeedAfterSignOff) {
    SimOptions opts;
    opts.follow_baud = true;
    RunningUnit unit(opts);
    ASSERT_TRUE(unit.opened);

    PortClient pc;
    ASSERT_EQ(pc.open(unit.port.slave_path(), 19200), 1);
    EXPECT_EQ(exchange(pc, "\r\r1102\r\n"), "\r");   // RS232 BAUD RATE index 2: 4800
    EXPECT_EQ(exchange(pc, "\r\r000\r\n"), "\r");    // not before the sign-off
    EXPECT_EQ(exchange(pc, "\r\r001\r\n"), "\r");
    EXPECT_EQ(exchange(pc, "\r\r000\r\n", 300), "");
    ASSERT_EQ(pc.set_speed(4800), 1);
    EXPECT_EQ(exchange(pc, "\r\r000\r\n"), "\r");
}

// With --bit-time a line takes as long to come in as it would on the cable: the answer to a
// query starts only after its last character would have arrived, and its own characters go
// out one bit time apart. At 1200 bit/s a character is 8.3 ms: the 14 characters of
// "\r\r119DEMO UNIT\r" take 117 ms in, and its one-character answer 8 ms out.
TEST(UnitsimPty, BitTimePacesWhatTheUnitReceivesAsWellAsWhatItSends) {
    struct Case {
        bool bit_time;
        double least_ms, most_ms;   // from the write to the answer's CR
    };
    const Case cases[] = {{true, 120, 0}, {false, 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit_time);
        SimOptions opts;
        opts.speed = 1200;
        opts.bit_time = c.bit_time;
        RunningUnit unit(opts);
        ASSERT_TRUE(unit.opened);
        PortClient pc;
        ASSERT_EQ(pc.open(unit.port.slave_path(), 1200), 1);
        const auto start = std::chrono::steady_clock::now();
        const std::string answer = exchange(pc, "\r\r119DEMO UNIT\r");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(answer, "\r");
        EXPECT_GE(ms, c.least_ms);
        // Without pacing the answer comes at once: no pace where none was asked for.
        if (!c.bit_time) {
            EXPECT_LT(ms, c.most_ms);
        }
    }
}

} // namespace
} // namespace kova::sim
