// A port name reaches the transport its scheme names, and only that one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/port/transports.h"

namespace kova {
namespace {

struct NameCase {
    const char* name;
    const char* scheme;   // of the row expected to take it
    bool parses;
};

TEST(Transports, EachNameGoesToTheRowOfItsScheme) {
    const NameCase cases[] = {
        {"rfc2217://unit.example:7000", "rfc2217://", true},
        {"rfc2217://[::1]:7000", "rfc2217://", true},
        {"rfc2217://unit.example", "rfc2217://", false},
        {"tcp://127.0.0.1:4001", "tcp://", true},
        {"tcp://:4001", "tcp://", false},
        {"tcp://host:70000", "tcp://", false},
        {"/dev/ttyS0", "", true},
        {"/dev/serial/by-id/usb-adapter-if00", "", true},
        {"tcp:/host:1", "", true},   // no scheme: a (strange) device path
        {"TCP://host:1", "", true},  // schemes are matched as written
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Transport& t = transport_for(c.name);
        EXPECT_STREQ(t.scheme, c.scheme);
        std::string why;
        EXPECT_EQ(t.parse(c.name, why), c.parses);
        EXPECT_EQ(why.empty(), c.parses);
    }
}

TEST(Transports, TheLastRowTakesAnyNameAndEverySchemeIsListedOnce) {
    const auto rows = transports();
    ASSERT_FALSE(rows.empty());
    EXPECT_STREQ(rows.back().scheme, "");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) EXPECT_STRNE(rows[i].scheme, rows[j].scheme);
        EXPECT_EQ(&transport_for(rows[i].scheme), &rows[i]);
    }
}

// An open that fails shows whose it was: a network port names the host and the system's
// reason itself, a tty leaves the reason in errno.
TEST(Transports, AnOpenIsMadeByTheTransportOfTheName) {
    struct OpenCase {
        const char* name;
        bool own_reason;
    };
    const OpenCase cases[] = {
        {"tcp://127.0.0.1:1", true},
        {"rfc2217://127.0.0.1:1", true},
        {"/nonexistent/kova-transport-tty", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto port = open_serial_device(c.name, 'N', 8, 1, 9600);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->status(), SERIAL_OPEN_FAILED);
        EXPECT_EQ(port->open_failure() != nullptr, c.own_reason);
    }
}

} // namespace
} // namespace kova
