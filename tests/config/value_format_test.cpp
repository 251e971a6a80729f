// The scanf-like conversions the handlers read values with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config/value_format.h"

namespace kova {
namespace {

// A width of 0 means no limit. The value counts only when ok is true, but rest, the input left
// unread, is compared after a failure as well.
struct IntCase {
    const char* input;
    int width;
    bool ok;
    long long value;
    const char* rest;
};

// The width covers the sign and the digits but not the blanks before them: " \t 42 1" with width 3
// still gives 42. A number too large for long long stops at its maximum, and all its digits are
// consumed.
TEST(Scan, IntegerFollowsWidthAndSignRules) {
    const IntCase cases[] = {
        {"123", 2, true, 12, "3"},          // "%02d" reads at most two digits
        {"  -5x", 0, true, -5, "x"},       // blanks skipped, sign taken
        {"-5", 1, false, 0, "5"},          // the sign uses up a width of one
        {"+7", 2, true, 7, ""},
        {"+", 0, false, 0, ""},
        {"", 0, false, 0, ""},
        {"\n", 0, false, 0, ""},
        {"abc", 0, false, 0, "abc"},
        {" \t 42 1", 3, true, 42, " 1"},    // leading blanks do not count in the width
        {"99999999999999999999999", 0, true, 9223372036854775807LL, ""},
    };
    for (const IntCase& c : cases) {
        Scan s(c.input);
        long long v = 0;
        EXPECT_EQ(s.integer(v, c.width), c.ok) << c.input;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.input;
        }
        // A failed read may still have moved on: "-5" with width 1 loses its sign and leaves "5",
        // while "abc" stays whole.
        EXPECT_STREQ(s.p, c.rest) << c.input;
    }
}

// Values are clamped, not cut to 16 bits: 65536 gives 65535 instead of 0, and -1 gives 0 instead
// of 65535.
TEST(Scan, Unsigned16ClampsToItsRange) {
    const struct { const char* in; unsigned v; } cases[] = {
        {"65535", 65535}, {"65536", 65535}, {"4294967296", 65535}, {"-1", 0}, {" 0\n", 0}};
    for (const auto& c : cases) {
        Scan s(c.in);
        // Starts at a value that no case expects, so a result of 0 must have been written by the
        // call.
        unsigned v = 1;
        ASSERT_TRUE(s.unsigned16(v)) << c.in;
        EXPECT_EQ(v, c.v) << c.in;
    }
    // Without digits the call fails and leaves the target as it was, so a caller's earlier value
    // survives.
    Scan none("x");
    unsigned v = 7;
    EXPECT_FALSE(none.unsigned16(v));
    EXPECT_EQ(v, 7u);
}

// An exponent counts only with digits behind it: "2e3" is 2000, but "1e" is 1 with the "e" left
// unread. A point needs a digit on at least one side, and a value beyond double becomes HUGE_VAL
// and still succeeds.
TEST(Scan, RealAcceptsTheDecimalForms) {
    const struct { const char* in; bool ok; double v; const char* rest; } cases[] = {
        {"1.5", true, 1.5, ""},       {"  -12.5x", true, -12.5, "x"}, {"3.", true, 3.0, ""},
        {".25", true, 0.25, ""},      {"2e3 ", true, 2000.0, " "},    {"1e", true, 1.0, "e"},
        {"  17.   NAME", true, 17.0, "   NAME"},                      {".", false, 0, ""},
        {"-", false, 0, ""},          {"abc", false, 0, "abc"},       {"1e999", true, HUGE_VAL, ""},
    };
    for (const auto& c : cases) {
        Scan s(c.in);
        double v = 0;
        EXPECT_EQ(s.real(v), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.in;
        }
        EXPECT_STREQ(s.p, c.rest) << c.in;
    }
}

// The two limits differ in what happens to the surplus: beyond the width it stays for the next
// read, beyond the capacity it is dropped. The capacity excludes the terminator, so 7 fits a
// buffer of 8.
TEST(Scan, WordStopsAtWhiteSpaceWidthAndCapacity) {
    char buf[8];
    Scan a("  ABCDEFGHIJ rest");
    ASSERT_TRUE(a.word(buf, 7, 7));  // "%07s": seven characters
    EXPECT_STREQ(buf, "ABCDEFG");
    EXPECT_STREQ(a.p, "HIJ rest");

    Scan b("LONGERTHANCAP next");
    ASSERT_TRUE(b.word(buf, 4));     // no width: the whole word is consumed, four kept
    EXPECT_STREQ(buf, "LONG");
    EXPECT_STREQ(b.p, " next");

    // The buffer still holds "LONG" here; a failed read must empty it so that no old word is taken
    // for a new one.
    Scan c("   \n");
    EXPECT_FALSE(c.word(buf, 7));
    EXPECT_STREQ(buf, "");
}

// The buffer is returned, so the result can be compared in place.
TEST(Format, FixedWritesAPointAndRoundsLikePrintf) {
    char buf[64];
    EXPECT_STREQ(format_fixed(buf, -12.5, 3), "-12.500");
    EXPECT_STREQ(format_fixed(buf, 0.7f, 2), "0.70");
    EXPECT_STREQ(format_fixed(buf, 12.5, 6), "12.500000");
    EXPECT_STREQ(format_fixed(buf, 1000.05, 1), "1000.0");  // 1000.05 is just below in binary
    Scan s("2,5");
    double v = 0;
    ASSERT_TRUE(s.real(v));
    EXPECT_EQ(v, 2.0);  // a decimal comma is not part of a number
}

// An offset past the terminator gives an empty text. Otherwise the offset counts plain characters:
// the first five of the second text are "  12.", and its blanks before NAME are kept.
TEST(Format, TextFromNeverRunsPastTheEnd) {
    const char* t = "ab";
    EXPECT_STREQ(text_from(t, 5), "");
    EXPECT_STREQ(text_from("  12.  NAME", 5), "  NAME");
}

} // namespace
} // namespace kova
