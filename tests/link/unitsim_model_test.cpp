// The simulated unit's answers: identity, every parameter family through the row handlers,
// rejections, voice memory, clock and sign-off.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/config_image.h"
#include "platform/os/clock.h"
#include "platform/testing/fake_clock.h"
#include "tools/unitsim/unit_model.h"

namespace kova::sim {
namespace {

const std::string ACK = "\r";
const std::string REJECT = std::string(1, NAK) + "\r";

class UnitModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_clock(&fake);
        model.reset(UnitIdentity{});
    }
    void TearDown() override { set_clock(nullptr); }

    std::string send(const std::string& line) {
        char reply[SIM_REPLY_SIZE];
        int n = model.handle_line(line.c_str(), reply, sizeof reply);
        return std::string(reply, static_cast<std::size_t>(n));
    }
    // The reply text without its CR; "" when the answer was not a CR-ended line.
    std::string value(const std::string& query) {
        std::string r = send(query);
        if (r.empty() || r.back() != '\r') return "<no CR>";
        return r.substr(0, r.size() - 1);
    }

    FakeClock fake;
    UnitModel model;
};

TEST_F(UnitModelTest, AnswersIdentityAndProbe) {
    model.set_type("UNIT99");
    model.set_version("2.50");
    model.set_options(0x0123);
    EXPECT_EQ(send("000"), ACK);
    EXPECT_EQ(value("002?"), "UNIT99");
    EXPECT_EQ(value("003?"), "2.50");
    EXPECT_EQ(value("004?"), "291");
    // The identity is read only.
    EXPECT_EQ(send("002OTHER"), REJECT);
    EXPECT_EQ(send("0045"), REJECT);
    EXPECT_EQ(value("004?"), "291");
}

// A command stores the value; the query returns it in the reply format.
struct RoundTrip {
    const char* family;
    const char* command;
    const char* query;
    const char* reply;
};

const RoundTrip ROUND_TRIPS[] = {
    {"text", "119NORTH GATE", "119?", "NORTH GATE"},
    {"integer", "10712", "107?", "12"},
    {"message number", "10605", "106?", "05"},
    {"rs232 speed index", "1102", "110?", "2"},
    {"holiday", "10403122595", "10403?", "122595"},
    {"empty holiday", "10407000000", "10407?", "000000"},
    {"user name", "11804JOHN DOE", "11804?", "JOHN DOE"},
    {"user level and password", "105044123", "10504?", "4123"},
    {"hours:minutes", "12100130", "121?", "00130"},
    {"call lists", "123010203", "123?", "010203"},
    {"paging text", "134PANIC AT GATE", "134?", "PANIC AT GATE"},
    {"tenths", "1927", "192?", "7"},
    {"pocsag format", "1965", "196?", "5"},
    {"tap number, indexed", "1752555-1234", "1752?", "555-1234"},
    {"tap parity", "17732", "1773?", "2"},
    {"digital name", "23517PUMP ROOM", "23517?", "PUMP ROOM"},
    {"digital alarm delay", "2221725", "22217?", "25"},
    {"digital call lists", "22564010910", "22564?", "010910"},
    {"counter count", "2611665535", "26116?", "65535"},
    {"run-time minutes", "2810500130", "28105?", "00130"},
    {"analog float", "24203-12.500000", "24203?", "-12.500000"},
    {"analog units", "25924PSI", "25924?", "PSI"},
    {"call list name", "32010NIGHT CREW", "32010?", "NIGHT CREW"},
    {"enabled days", "30402234560", "30402?", "234560"},
    {"time of day", "305020730", "30502?", "0730"},
    {"call name", "3210215FRONT DESK", "3210215?", "FRONT DESK"},
    {"phone call", "31002031102555-1234", "3100203?", "1102555-1234"},
    {"two tone call", "310101561031000015000", "3101015?", "61031000015000"},
    {"voice message name", "21999LAST ONE", "21999?", "LAST ONE"},
    {"text ending in a question mark", "11804WHO?", "11804?", "WHO?"},
};

TEST_F(UnitModelTest, StoresEveryFamilyAndAnswersInReplyFormat) {
    for (const RoundTrip& t : ROUND_TRIPS) {
        SCOPED_TRACE(t.family);
        EXPECT_EQ(send(t.command), ACK);
        EXPECT_EQ(value(t.query), t.reply);
    }
}

TEST_F(UnitModelTest, CommandsLandInTheRightFields) {
    ASSERT_EQ(send("10403122595"), ACK);
    EXPECT_EQ(model.image().holidays[2].tm_mday, 25);
    EXPECT_EQ(model.image().holidays[2].tm_mon, 11);
    EXPECT_EQ(model.image().holidays[2].tm_year, 95);
    ASSERT_EQ(send("2810500130"), ACK);
    EXPECT_EQ(model.image().runtimes[4].alarm_time, 90);
    ASSERT_EQ(send("23517PUMP ROOM"), ACK);
    EXPECT_STREQ(model.image().digital[16].name, "PUMP ROOM");
    ASSERT_EQ(send("3210215FRONT DESK"), ACK);
    EXPECT_STREQ(model.image().calls[1][14].name, "FRONT DESK");
    // The program's own image is left alone.
    EXPECT_STRNE(config.digital[16].name, "PUMP ROOM");
}

TEST_F(UnitModelTest, RejectsWhatItCannotParse) {
    const char* bad[] = {
        "",                 // nothing
        "AB1?",             // no code
        "12",               // short code
        "999?",             // code the unit does not know
        "1040?",            // index cut short
        "10421?",           // holiday 21
        "10400?",           // holiday 0
        "23565?",           // digital point 65
        "3101101?",         // call list 11
        "3100116?",         // call 16
        "10403?X",          // trailing text after the query mark
        "1040312",          // holiday date incomplete
        "107",              // integer without a number
        "2810501",          // run-time minutes incomplete
        "123010",           // call lists incomplete
        "1755?",            // TAP terminal 5
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        EXPECT_EQ(send(line), REJECT);
    }
}

TEST_F(UnitModelTest, RejectedCommandLeavesTheValue) {
    ASSERT_EQ(send("10712"), ACK);
    EXPECT_EQ(send("107x"), REJECT);
    EXPECT_EQ(value("107?"), "12");
}

TEST_F(UnitModelTest, AnswersGatedRowsAsStored) {
    model.set_options(0);  // no banks, no paging
    EXPECT_EQ(send("23501DOOR"), ACK);
    EXPECT_EQ(value("23501?"), "DOOR");
    EXPECT_EQ(send("22801PAGE ME"), ACK);
    EXPECT_EQ(value("22801?"), "PAGE ME");
    EXPECT_EQ(model.image().system.system_options, 0);
}

TEST_F(UnitModelTest, OldFirmwareUsesOldLayouts) {
    model.set_version("1.5");
    // One TAP terminal without a digit.
    EXPECT_EQ(send("175555-1234"), ACK);
    EXPECT_EQ(value("175?"), "555-1234");
    EXPECT_STREQ(model.image().tap[0].phone_number, "555-1234");
}

// The speed and the names of lists, calls and messages came with firmware 3.0: an older
// unit refuses their queries and commands alike, a newer one takes and reports them.
TEST_F(UnitModelTest, CodesOfFirmwareThreeAreRefusedByOlderUnits) {
    const char* const lines[] = {"110?", "1103", "21912?", "21912WELCOME", "32001?",
                                 "32001DAY CREW", "3210101?", "3210101FRONT DESK"};
    for (const char* version : {"1.50", "2.50", "2.99", "3.00", "3.10"}) {
        model.set_version(version);
        const bool holds = std::strcmp(version, "3.00") >= 0;
        for (const char* line : lines) {
            SCOPED_TRACE(std::string(version) + " " + line);
            const std::string answer = send(line);
            if (!holds)
                EXPECT_EQ(answer, REJECT);
            else
                EXPECT_NE(answer, REJECT);
        }
    }
    model.set_version("2.50");
    EXPECT_EQ(send("10712"), ACK);   // what older firmware holds is still taken
    EXPECT_EQ(value("107?"), "12");
}

TEST_F(UnitModelTest, NakCodeRejectsOneCodeOnly) {
    model.set_nak_code("107");
    EXPECT_EQ(send("10712"), REJECT);
    EXPECT_EQ(send("107?"), REJECT);
    EXPECT_EQ(send("10812"), ACK);
}

// A unit that quietly keeps one value: the command is acknowledged, the value stays.
TEST_F(UnitModelTest, IgnoredCodeIsAcknowledgedButNotTaken) {
    ASSERT_EQ(send("1085"), ACK);
    model.set_ignore_code("108");
    EXPECT_EQ(send("1089"), ACK);
    EXPECT_EQ(value("108?"), "5");
    EXPECT_EQ(send("10712"), ACK);
    EXPECT_EQ(value("107?"), "12");
}

TEST_F(UnitModelTest, SignOffIsReportedOnce) {
    EXPECT_FALSE(model.take_sign_off());
    EXPECT_EQ(send("001"), ACK);
    EXPECT_TRUE(model.take_sign_off());
    EXPECT_FALSE(model.take_sign_off());
}

TEST_F(UnitModelTest, RecordsPlaysAndSizesMessages) {
    model.set_total_voice_memory(100);
    EXPECT_EQ(value("215?"), "100");
    // Setting a length: taken when it fits, cut to the free memory otherwise.
    EXPECT_EQ(send("21005012"), ACK);
    EXPECT_EQ(value("21005?"), "12");
    EXPECT_EQ(value("215?"), "88");
    EXPECT_EQ(send("21006999"), ACK);
    EXPECT_EQ(value("21006?"), "88");
    EXPECT_EQ(value("215?"), "0");
    EXPECT_EQ(send("21006030"), ACK);
    EXPECT_EQ(value("215?"), "58");

    // Recording and playing take the message's length; neither changes the memory.
    struct Case {
        const char* name;
        const char* start;
        int (UnitModel::*busy)() const;
        int stop_after;      // seconds before "216" (0: none)
        int busy_at_11;      // what the model reports 11 seconds in
        int busy_at_12;
    } cases[] = {
        {"record runs for the length", "21105", &UnitModel::recording, 0, 5, 0},
        {"play runs for the length", "21205", &UnitModel::playing, 0, 5, 0},
        {"stop ends a recording early", "21105", &UnitModel::recording, 4, 0, 0},
        {"stop ends a playback early", "21205", &UnitModel::playing, 4, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(send(c.start), ACK);
        EXPECT_EQ((model.*c.busy)(), 5);
        if (c.stop_after) {
            fake.advance(c.stop_after);
            EXPECT_EQ(send("216"), ACK);
            fake.advance(11 - c.stop_after);
        } else {
            fake.advance(11);
        }
        EXPECT_EQ((model.*c.busy)(), c.busy_at_11);
        fake.advance(1);
        EXPECT_EQ((model.*c.busy)(), c.busy_at_12);
        EXPECT_EQ(value("21005?"), "12");
        EXPECT_EQ(value("215?"), "58");
    }

    // One thing at a time, and nothing to do for an empty message.
    ASSERT_EQ(send("21105"), ACK);
    ASSERT_EQ(send("21206"), ACK);
    EXPECT_EQ(model.recording(), 0);
    EXPECT_EQ(model.playing(), 6);
    EXPECT_EQ(send("21006000"), ACK);   // a new length ends its playback
    EXPECT_EQ(model.playing(), 0);
    EXPECT_EQ(send("21106"), ACK);
    EXPECT_EQ(model.recording(), 0);
}

TEST_F(UnitModelTest, RejectsBadVoiceRequests) {
    for (const char* line : {"21000?", "210100?", "2101?", "21001", "2100105", "211100", "21100",
                             "212", "216?", "215"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(send(line), REJECT);
    }
}

TEST_F(UnitModelTest, KeepsAClockTheProgramSets) {
    fake.local = LocalTime{2026, 12, 22, 10, 30, 0, 2};
    EXPECT_EQ(value("100?"), "122226");
    EXPECT_EQ(value("101?"), "1030");
    EXPECT_EQ(send("100030796"), ACK);
    EXPECT_EQ(send("1011405"), ACK);
    EXPECT_EQ(value("100?"), " 3 796");
    EXPECT_EQ(value("101?"), "14 5");
    // It runs on with the host's clock.
    fake.local.minute += 56;
    EXPECT_EQ(value("101?"), "15 1");
    fake.local.hour += 9;
    EXPECT_EQ(value("100?"), " 3 896");
    EXPECT_EQ(value("101?"), " 0 1");
}

TEST_F(UnitModelTest, RejectsImpossibleClockValues) {
    for (const char* line : {"100130196", "100023096", "100022997", "1000301", "1012400",
                             "1011260", "101123", "100?1"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(send(line), REJECT);
    }
    EXPECT_EQ(send("100022996"), ACK);  // a leap day
}

} // namespace
} // namespace kova::sim
