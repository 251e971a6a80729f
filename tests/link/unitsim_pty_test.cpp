// The simulator on a real pseudo-terminal: it answers at its own speed only, and saves its
// configuration when it is stopped.
#include <gtest/gtest.h>

#include <atomic>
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

TEST(UnitsimPty, FollowsAWrittenSpeedAfterSignOff) {
    SimOptions opts;
    opts.follow_baud = true;
    UnitModel model;
    model.reset(opts.identity);
    PtyPort port;
    ASSERT_EQ(port.open(opts.speed), 1);
    std::atomic<int> stop{0};
    std::thread unit([&] { run_unit(port, model, opts, stop); });

    PortClient pc;
    ASSERT_EQ(pc.open(port.slave_path(), 19200), 1);
    EXPECT_EQ(exchange(pc, "\r\r1102\r\n"), "\r");   // RS232 BAUD RATE index 2: 4800
    EXPECT_EQ(exchange(pc, "\r\r000\r\n"), "\r");    // not before the sign-off
    EXPECT_EQ(exchange(pc, "\r\r001\r\n"), "\r");
    EXPECT_EQ(exchange(pc, "\r\r000\r\n", 300), "");
    ASSERT_EQ(pc.set_speed(4800), 1);
    EXPECT_EQ(exchange(pc, "\r\r000\r\n"), "\r");

    stop = 1;
    unit.join();
}

} // namespace
} // namespace kova::sim
