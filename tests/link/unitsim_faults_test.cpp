// The simulator's line framing, fault injection, character pacing and command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/unitsim/sim_options.h"
#include "tools/unitsim/unit_model.h"

namespace kova::sim {
namespace {

// Drives the simulator's building blocks directly, without a terminal: bytes are gathered into
// lines, a count of lines decides which answers are held back or altered, and command line words
// become the settings. The line assembler and the fault filter carry state from one call to the
// next, so a test keeps one object to check that state and builds a new one to start over. The
// option tests begin with a default SimOptions and check what is stored and what is refused. The
// speed test then shows how options and a unit's stored index settle on one rate.
struct Fed {
    LineAssembler::Status status;
    std::string line;
};

// Only calls that finish a line leave an entry. The text is copied at that moment, because the
// assembler goes on to reuse its state for the next line. Nothing is reset here, so a line may
// begin in one call and end in another.
std::vector<Fed> feed_all(LineAssembler& a, const std::string& bytes, bool speed_ok = true) {
    std::vector<Fed> out;
    for (char c : bytes) {
        LineAssembler::Status s = a.feed(static_cast<unsigned char>(c), speed_ok);
        if (s != LineAssembler::NONE) out.push_back({s, a.line()});
    }
    return out;
}

TEST(UnitsimLineAssembler, SplitsTheProgramsFramingIntoLines) {
    LineAssembler a;
    // Command framing, then the voice query framing without the leading CRs.
    auto got = feed_all(a, "\r\r000\r\n\r\r10712\r\n21005?\r\n");
    // The input has seven CRs and three LFs but gives three lines: a terminator with no text
    // before it reports nothing.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].line, "000");
    EXPECT_EQ(got[1].line, "10712");
    EXPECT_EQ(got[2].line, "21005?");
    for (const Fed& f : got) EXPECT_EQ(f.status, LineAssembler::LINE);
}

TEST(UnitsimLineAssembler, MarksLinesHeardAtTheWrongSpeed) {
    LineAssembler a;
    // Without a CR after the two zeros nothing is reported yet; they wait in the assembler for the
    // next call.
    EXPECT_TRUE(feed_all(a, "\r\r00", true).empty());
    auto got = feed_all(a, "0\r\n", false);  // the last characters came at another speed
    ASSERT_EQ(got.size(), 1u);
    // Two of the three zeros arrived at the right speed, but a line is only as good as its worst
    // character, so all of it is marked.
    EXPECT_EQ(got[0].status, LineAssembler::GARBLED);
    got = feed_all(a, "\r\r000\r\n", true);  // the next line is clean again
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, LineAssembler::LINE);
    // Even an otherwise empty line of noise is reported, so it is never answered.
    got = feed_all(a, "x\r", false);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, LineAssembler::GARBLED);
}

TEST(UnitsimLineAssembler, OverlongLineIsCutAndFlagged) {
    LineAssembler a;
    // The surplus of 50 characters must neither spill into a second line nor damage the one after
    // it. The status comes once, at the CR, and the kept text is exactly SIM_LINE_MAX long.
    auto got = feed_all(a, std::string(SIM_LINE_MAX + 50, '7') + "\r119OK\r");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].status, LineAssembler::TOO_LONG);
    EXPECT_EQ(got[0].line.size(), static_cast<std::size_t>(SIM_LINE_MAX));
    EXPECT_EQ(got[1].status, LineAssembler::LINE);
    EXPECT_EQ(got[1].line, "119OK");
}

// Builds a new filter for each call, so line counting starts at one. Any verdict other than ANSWER
// shows as a dash.
std::string answered(FaultOptions o, int lines) {
    FaultFilter f(o);
    std::string s;
    for (int k = 0; k < lines; ++k) s += f.on_line() == FaultFilter::ANSWER ? 'A' : '-';
    return s;
}

TEST(UnitsimFaultFilter, StopsAndDropsByLineCount) {
    struct Case {
        long stop_after, drop_every;
        const char* pattern;
    } cases[] = {
        {0, 0, "AAAAAAAA"},
        {3, 0, "AAA-----"},
        {0, 3, "AA-AA-AA"},
        {5, 2, "A-A-A---"},
        {0, 1, "--------"},
    };
    for (const Case& c : cases) {
        FaultOptions o;
        o.stop_after = c.stop_after;
        o.drop_every = c.drop_every;
        EXPECT_EQ(answered(o, 8), c.pattern) << c.stop_after << "/" << c.drop_every;
    }
}

// --late-reply marks the answer to its line; --lag-from answers each line from its own on
// with the answer the unit gave to the line before.
TEST(UnitsimFaultFilter, LateAnswerAndAnswersOneBehind) {
    FaultOptions o;
    o.late_reply = 3;
    o.lag_from = 4;
    FaultFilter f(o);
    std::string late, answers;
    for (const char* own : {"a\r", "b\r", "c\r", "d\r", "e\r"}) {
        // on_line advances the line count, so it has to come before answer_late and shape_answer,
        // which judge the line just counted.
        ASSERT_EQ(f.on_line(), FaultFilter::ANSWER);
        late += f.answer_late() ? 'L' : '-';
        char reply[SIM_REPLY_SIZE];
        std::snprintf(reply, sizeof reply, "%s", own);
        // The buffer is rewritten in place and the returned length may differ from the one passed
        // in, so the text is taken by that length.
        const int n = f.shape_answer(reply, static_cast<int>(std::strlen(reply)), sizeof reply);
        answers += std::string(reply, static_cast<size_t>(n));
    }
    EXPECT_EQ(late, "--L--");
    EXPECT_EQ(answers, "a\rb\rc\rc\rd\r");
    // Without the options every answer is the unit's own, none late.
    FaultFilter plain{FaultOptions{}};
    plain.on_line();
    char reply[SIM_REPLY_SIZE] = "x\r";
    EXPECT_EQ(plain.shape_answer(reply, 2, sizeof reply), 2);
    EXPECT_STREQ(reply, "x\r");
    EXPECT_FALSE(plain.answer_late());
}

TEST(UnitsimPacing, DelayPerCharacter) {
    SimOptions o;
    EXPECT_EQ(char_delay_for(o, 19200), 0);
    o.char_delay_us = 250;
    EXPECT_EQ(char_delay_for(o, 19200), 250);
    o.bit_time = true;  // ten bits a character at the port's speed
    // Bit time takes precedence over the fixed delay of 250. Ten bits at 19200 bit/s take 520.83
    // microseconds, which rounds to 521; at 1200 they take 8333.33, giving 8333.
    EXPECT_EQ(char_delay_for(o, 19200), 521);
    EXPECT_EQ(char_delay_for(o, 1200), 8333);
    EXPECT_EQ(char_delay_for(o, 0), 250);  // speed unknown: the fixed delay
}

// Puts a program name in front, since the parser expects argv as main gets it. The vector is taken
// by value, so the caller's list stays as it was. The result is 1 for success and 0 for a refusal.
int parse(std::vector<const char*> args, SimOptions* o, std::string* err = nullptr) {
    args.insert(args.begin(), "kova-unitsim");
    char e[160];
    int r = parse_sim_options(static_cast<int>(args.size()), args.data(), o, e, sizeof e);
    if (err) *err = e;
    return r;
}

TEST(UnitsimOptions, ParsesEveryOption) {
    SimOptions o;
    ASSERT_EQ(parse({"--speed", "4800", "--type", "M8420X", "--firmware", "2.50", "--options",
                     "0x01F3", "--load", "in.cfg", "--save", "out.cfg", "--voice-memory", "480",
                     "--message", "5=12", "--message", "99=0", "--stop-after", "40", "--nak", "107", "--ignore", "108", "--drop-every", "7", "--late-reply", "12", "--lag-from", "30",
                     "--char-delay-us", "300", "--bit-time", "--follow-baud", "--verbose"},
                    &o),
              1);
    EXPECT_EQ(o.speed, 4800);
    EXPECT_STREQ(o.identity.type, "M8420X");
    EXPECT_STREQ(o.identity.version, "2.50");
    EXPECT_EQ(o.identity.options, 0x01F3);
    EXPECT_TRUE(o.type_given && o.version_given && o.options_given);
    EXPECT_STREQ(o.load_path, "in.cfg");
    EXPECT_STREQ(o.save_path, "out.cfg");
    EXPECT_EQ(o.voice_memory, 480);
    // Lengths are indexed by message number itself, not by number minus one, and a repeated
    // --message adds to the earlier ones. A length of 0 is accepted.
    EXPECT_EQ(o.message_lengths[5], 12);
    EXPECT_EQ(o.message_lengths[99], 0);
    EXPECT_EQ(o.faults.stop_after, 40);
    EXPECT_STREQ(o.faults.nak_code, "107");
    EXPECT_STREQ(o.faults.ignore_code, "108");
    EXPECT_EQ(o.faults.drop_every, 7);
    EXPECT_EQ(o.faults.late_reply, 12);
    EXPECT_EQ(o.faults.lag_from, 30);
    EXPECT_EQ(o.char_delay_us, 300);
    EXPECT_TRUE(o.bit_time && o.follow_baud && o.verbose);

    SimOptions d;
    // The same option takes decimal as well as hexadecimal: 1023 is 0x03FF. The untouched fields
    // then show the defaults.
    ASSERT_EQ(parse({"--options", "1023"}, &d), 1);
    EXPECT_EQ(d.identity.options, 0x03FF);
    EXPECT_EQ(d.speed, 19200);
    EXPECT_FALSE(d.type_given);
}

TEST(UnitsimOptions, RejectsBadValues) {
    // Many entries sit just outside a limit: 0x10000 is one more than 16 bits hold, messages 0 and
    // 100 surround the range 1 to 99, and a length of 1000 has a fourth digit. Others lack a value
    // or have trailing characters, as in 19200x, which must not pass as 19200.
    const std::vector<std::vector<const char*>> bad = {
        {"--speed", "38400"}, {"--speed"},           {"--speed", "19200x"},
        {"--nak", "10"},      {"--nak", "1a7"},      {"--options", "0x10000"},
        {"--type", "TWO WORDS"}, {"--firmware", "1234567890"}, {"--voice-memory", "0"},
        {"--stop-after", "-1"},  {"--frobnicate"},   {"--load"},
        {"--late-reply", "0"},   {"--lag-from", "x"},
        {"--message", "5"},      {"--message", "0=10"}, {"--message", "100=10"},
        {"--message", "5=1000"}, {"--message", "=10"},  {"--message", "5=x"},
    };
    for (const auto& args : bad) {
        SimOptions o;
        std::string err;
        EXPECT_EQ(parse(args, &o, &err), 0) << args[0];
        EXPECT_FALSE(err.empty());
    }
}

TEST(UnitsimOptions, UnitSpeedComesFromTheCommandLineOrTheLoadedFile) {
    struct Case {
        bool given;
        long speed;
        bool loaded;
        const char* version;
        std::int16_t file_index;
        long expect;
        std::int16_t expect_index;
    } cases[] = {
        {false, 0, false, "3.10", 1, 19200, 4},
        {true, 2400, false, "3.10", 4, 2400, 1},
        {false, 0, true, "3.10", 3, 9600, 3},
        {true, 1200, true, "3.10", 3, 1200, 0},
        {false, 0, true, "2.50", 3, 19200, 4},  // older units have no speed setting
        {false, 0, true, "3.10", 9, 19200, 4},  // out-of-table index in the file
    };
    // A speed from the command line wins, then a usable index from a loaded file, then 19200.
    // Whichever wins is written back to the image as an index, so 2400 turns a stored 4 into 1.
    for (const Case& c : cases) {
        SimOptions o;
        o.speed_given = c.given;
        if (c.given) o.speed = c.speed;
        // A non-empty path is what marks the configuration as loaded. No file is read; the index
        // is put into the model by hand below.
        if (c.loaded) std::snprintf(o.load_path, sizeof o.load_path, "unit.cfg");
        UnitModel m;
        m.set_version(c.version);
        m.image().system.rs232_baud = c.file_index;
        EXPECT_EQ(settle_unit_speed(o, m), c.expect) << c.version << " " << c.file_index;
        EXPECT_EQ(m.image().system.rs232_baud, c.expect_index);
    }
}

TEST(UnitsimOptions, HelpListsEveryOption) {
    const std::string usage = sim_usage();
    for (const char* opt : {"--speed", "--follow-baud", "--type", "--firmware", "--options",
                            "--voice-memory", "--message", "--load", "--save", "--stop-after", "--nak",
                            "--drop-every", "--late-reply", "--lag-from", "--char-delay-us", "--bit-time", "--verbose",
                            "--help"})
        EXPECT_NE(usage.find(opt), std::string::npos) << opt;
}

} // namespace
} // namespace kova::sim
