// The device a connection claims at its first open: later opens are accepted only on that
// device, the hold lives from the claim to the release, and a port that cannot tell its
// device or cannot be held is treated as the speed scan needs. On the twin, and on real
// pseudo-terminals for the hold's lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/port/connection_device.h"
#include "platform/port/pty_device.h"
#include "platform/port/serial_port.h"
#include "platform/testing/fake_serial_port.h"

namespace kova {
namespace {

using Admission = ConnectionDevice::Admission;

struct Step {
    enum Kind { OPEN, RELEASE } kind;
    std::uint64_t inode = 1;   // OPEN: the device the name leads to now
    Admission expected = Admission::claimed;
    bool claimed_after = true;
    int holds_after = 0;       // live holds on the twin's devices once the port is closed
};
Step open_on(std::uint64_t inode, Admission a, bool claimed, int holds) {
    return {Step::OPEN, inode, a, claimed, holds};
}
Step release() { return {Step::RELEASE, 0, Admission::claimed, false, 0}; }

struct Case {
    const char* what;
    bool holdable;
    bool untold;
    std::vector<Step> steps;
};

TEST(ConnectionDevice, LaterOpensAreAcceptedOnlyOnTheClaimedDevice) {
    const std::vector<Case> cases = {
        {"the same device at every open, held from the first to the release",
         true, false,
         {open_on(1, Admission::claimed, true, 1), open_on(1, Admission::same_device, true, 1),
          open_on(1, Admission::same_device, true, 1), release()}},
        {"another device at the name fails the open and leaves the claim as it was",
         true, false,
         {open_on(1, Admission::claimed, true, 1), open_on(2, Admission::other_device, true, 1),
          open_on(1, Admission::same_device, true, 1), release()}},
        {"after the release the next open claims whatever it finds",
         true, false,
         {open_on(1, Admission::claimed, true, 1), release(), open_on(2, Admission::claimed, true, 1),
          open_on(1, Admission::other_device, true, 1), release()}},
        {"a device that cannot be held is still claimed by its identity",
         false, false,
         {open_on(1, Admission::claimed, true, 0), open_on(2, Admission::other_device, true, 0),
          open_on(1, Admission::same_device, true, 0), release()}},
        {"a port that cannot tell its device is accepted and claims nothing",
         true, true,
         {open_on(1, Admission::untold, false, 0), open_on(2, Admission::untold, false, 0), release()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeUnit unit;
        unit.holdable = c.holdable;
        unit.device_untold = c.untold;
        FakeSerialDriver driver;
        driver.unit = &unit;
        ConnectionDevice device;
        int n = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(n++);
            if (s.kind == Step::RELEASE) {
                device.release();
            } else {
                unit.device_inode = s.inode;
                auto port = driver.open(1, 'N', 8, 1, 19200);
                ASSERT_EQ(port->status(), SERIAL_OK);
                const Admission a = device.admit(*port);
                EXPECT_EQ(a, s.expected);
                EXPECT_EQ(ConnectionDevice::accepted(a), s.expected != Admission::other_device);
                port->close();
            }
            EXPECT_EQ(device.claimed(), s.claimed_after);
            EXPECT_EQ(device.held(), s.holds_after > 0);
            EXPECT_EQ(*unit.live_holds, s.holds_after);
        }
    }
}

// A pseudo-terminal the test keeps the master side of.
struct Pty {
    int master = -1;
    int slave = -1;
    char path[128] = "";
    Pty() {
        if (!open_pty_pair(19200, &master, &slave, path, sizeof path)) master = slave = -1;
    }
    ~Pty() {
        close_device(slave);
        close_device(master);
    }
};

// The claim's hold keeps the device locked against other programs while the port is
// closed between two opens, and lets it go at the release.
TEST(ConnectionDevice, HoldOnARealDeviceKeepsItsLockUntilTheRelease) {
    Pty a, b;
    ASSERT_GE(a.master, 0);
    ASSERT_GE(b.master, 0);
    ConnectionDevice device;
    {
        auto port = open_serial_device(a.path, 'N', 8, 1, 19200);
        ASSERT_EQ(port->status(), SERIAL_OK);
        EXPECT_EQ(device.admit(*port), Admission::claimed);
        EXPECT_TRUE(device.held());
    }
    EXPECT_EQ(device_lock_free(a.path), 0);
    {
        auto port = open_serial_device(a.path, 'N', 8, 1, 9600);
        ASSERT_EQ(port->status(), SERIAL_OK);
        EXPECT_EQ(device.admit(*port), Admission::same_device);
    }
    {
        auto port = open_serial_device(b.path, 'N', 8, 1, 9600);
        ASSERT_EQ(port->status(), SERIAL_OK);
        EXPECT_EQ(device.admit(*port), Admission::other_device);
    }
    EXPECT_EQ(device_lock_free(a.path), 0);
    device.release();
    EXPECT_EQ(device_lock_free(a.path), 1);
}

} // namespace
} // namespace kova
