// The line buffer every port reads through, fed directly: where a line ends, what a
// timed-out wait releases, and that making room never loses or reorders what is held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/port/reply_line_buffer.h"

namespace kova {
namespace {

std::string read_readable(ReplyLineBuffer& b) {
    std::string s(static_cast<std::size_t>(b.readable()), '\0');
    const int k = b.read(s.data(), static_cast<int>(s.size()));
    s.resize(static_cast<std::size_t>(k));
    return s;
}

TEST(ReplyLineBuffer, ReleasesOneLineAtATimeAndAnUnendedOneOnlyWhenAsked) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;   // fed one after another, a release_line after each
        std::vector<std::string> lines;    // then read line by line
        std::string rest;                  // what release_all hands over at the end
    };
    const std::vector<Case> cases = {
        {"CR ends a line", {"12\r"}, {"12\r"}, ""},
        {"LF ends a line, the CR behind it is the next", {"12\n\r"}, {"12\n", "\r"}, ""},
        {"a line split across pieces", {"1", "2", "3\r"}, {"123\r"}, ""},
        {"two lines and half of a third in one piece", {"A\rB\rxy"}, {"A\r", "B\r"}, "xy"},
        {"the end of a half line comes later", {"ab", "c\rd"}, {"abc\r"}, "d"},
        {"nothing ended", {"xyz"}, {}, "xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplyLineBuffer b;
        std::vector<std::string> got;
        for (const std::string& p : c.pieces) {
            ASSERT_EQ(b.append(p.data(), static_cast<int>(p.size())), static_cast<int>(p.size()));
            b.release_line();
        }
        while (b.release_line() > 0) got.push_back(read_readable(b));
        EXPECT_EQ(got, c.lines);
        EXPECT_EQ(b.readable(), 0);
        EXPECT_EQ(b.held(), static_cast<int>(c.rest.size()));
        b.release_all();
        EXPECT_EQ(read_readable(b), c.rest);
        EXPECT_TRUE(b.empty());
    }
}

TEST(ReplyLineBuffer, ReadTakesOnlyFromTheReleasedLine) {
    ReplyLineBuffer b;
    b.append("AB\rCD", 5);
    ASSERT_EQ(b.release_line(), 3);
    char buf[8];
    ASSERT_EQ(b.read(buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "AB");
    EXPECT_EQ(b.read(buf, sizeof buf), 1);   // the CR, not the half line behind it
    EXPECT_EQ(b.read(buf, sizeof buf), 0);
    EXPECT_TRUE(b.clear());                  // "CD" was held
    EXPECT_FALSE(b.clear());
}

// A line longer than the buffer is handed over as it stands, and what is read makes room
// again without losing or reordering the rest.
TEST(ReplyLineBuffer, AFullBufferIsHandedOverAndReadRoomIsReused) {
    ReplyLineBuffer b;
    std::string fed, got;
    char buf[100];   // less than a line: reads leave the rest of it in place
    for (int round = 0; round < 40; ++round) {
        // Lines of 299 characters and a CR, fed in pieces of 170 as they fit.
        for (int i = 0; i < 170; ++i) {
            const char c = fed.size() % 300 == 299 ? '\r' : static_cast<char>('a' + fed.size() % 26);
            *b.space() = c;
            b.commit(1);
            fed.push_back(c);
        }
        while (b.release_line() > 0) got.append(buf, static_cast<std::size_t>(b.read(buf, sizeof buf)));
    }
    b.release_all();
    while (b.readable() > 0) got.append(buf, static_cast<std::size_t>(b.read(buf, sizeof buf)));
    EXPECT_EQ(got, fed);

    ReplyLineBuffer full;
    const std::string line(ReplyLineBuffer::capacity, 'x');
    EXPECT_EQ(full.append(line.data(), static_cast<int>(line.size())), ReplyLineBuffer::capacity);
    EXPECT_EQ(full.room(), 0);
    EXPECT_EQ(full.append("y", 1), 0);   // no room: nothing is overwritten
    EXPECT_EQ(full.release_line(), ReplyLineBuffer::capacity);
}

} // namespace
} // namespace kova
