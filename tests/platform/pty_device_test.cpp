// Waiting, reading and writing on a pseudo-terminal pair, as the unit simulator and its
// test client use them.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/port/pty_device.h"

namespace kova {
namespace {

// One pseudo-terminal pair per test. The client is a second opening of the slave by its path, as
// another program would do it, so what it writes is read at the master and the other way round.
class PtyDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(open_pty_pair(9600, &master, &slave, path, sizeof path), 1);
        client = open_tty_device(path);
        ASSERT_GE(client, 0);
    }
    // This also runs when SetUp stopped half way; descriptors never opened are still -1, which
    // close_device accepts.
    void TearDown() override {
        close_device(client);
        close_device(slave);
        close_device(master);
    }
    int master = -1;
    int slave = -1;
    int client = -1;
    char path[128] = "";
};

TEST_F(PtyDevice, WaitEndsAfterItsTimeOutWhenNothingCame) {
    const auto start = std::chrono::steady_clock::now();
    // The limit is in microseconds: 50000 are 50 ms, and the check below allows 5 ms less.
    EXPECT_EQ(wait_device(master, false, 50000), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    char c;
    EXPECT_EQ(read_device(master, &c, 1), -1);
    EXPECT_EQ(errno, EAGAIN) << "the master never blocks";
}

TEST_F(PtyDevice, BytesWrittenOnOneSideAreReadOnTheOther) {
    EXPECT_EQ(write_device(client, "000\r", 4), 4);
    // With true the wait also asks for room to write, and the result carries one bit for each
    // condition.
    const int ready = wait_device(master, true, 1000000);
    EXPECT_NE(ready & DEVICE_READABLE, 0);
    EXPECT_NE(ready & DEVICE_WRITABLE, 0);
    char buf[16] = {};
    ASSERT_EQ(read_device(master, buf, sizeof buf), 4);
    EXPECT_EQ(std::memcmp(buf, "000\r", 4), 0);

    EXPECT_EQ(write_device(master, "\r", 1), 1);
    ASSERT_NE(wait_device(client, false, 1000000) & DEVICE_READABLE, 0);
    EXPECT_EQ(read_device(client, buf, sizeof buf), 1);
    // The CR arrives as it was sent, not turned into a line feed.
    EXPECT_EQ(buf[0], '\r');
}

TEST(PtyDeviceOpen, RefusesAMissingDevice) {
    EXPECT_EQ(open_tty_device("/dev/pts/no-such-device"), -1);
    close_device(-1);   // harmless
}

} // namespace
} // namespace kova
