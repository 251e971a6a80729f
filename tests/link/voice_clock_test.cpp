// The voice message and clock exchanges against a scripted unit.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "link/voice_clock.h"
#include "link_fixture.h"
#include "tools/unitsim/unit_model.h"

namespace kova::test {
namespace {

// Runs the voice message and clock actions against a scripted unit that records what it receives
// and answers from the replies map or from a respond function. The tests check three sides of each
// action: the exact lines sent, the result handed back, and what the operator sees as status text
// and dialogs. Most tests call connect first, which finds the unit, opens the port and then
// forgets that traffic. An empty reply stands for a silent unit, which is how retries and failures
// are brought about.
class VoiceClockTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        HandlerMode = MODE_VOICE;
        load_version("3.10");
        config.system.rs232_baud = 4;
    }
    // Opens the link as the form's first action leaves it.
    void connect() {
        ASSERT_TRUE(link_connect().ok());
        // The search leaves the speed it found in the session, so it has to run before the port is
        // opened.
        ASSERT_EQ(open_link_port(link_session().connect_speed), 1);
        // Drops the traffic of the search, so that a test can compare the recorded lines with its
        // own alone.
        unit.lines.clear();
        unit.written.clear();
    }
    int count(const std::string& line) const {
        int n = 0;
        for (const auto& l : unit.lines) n += l == line;
        return n;
    }
};

TEST_F(VoiceClockTest, StartReadsNinetyNineLengthsThenTheFreeMemory) {
    for (int n = 1; n <= 99; ++n) {
        char q[16];
        std::snprintf(q, sizeof q, "210%02d?", n);
        // Each length is twice its message number, so an entry stored one place off would show:
        // message 99 must give 198.
        replies[q] = std::to_string(n * 2) + "\r";
    }
    // The leading blank checks that a padded number is accepted.
    replies["215?"] = " 321\r";
    short lengths[100] = {};
    short available = 0;
    ASSERT_TRUE(read_voice_table(lengths, &available).ok());
    EXPECT_EQ(lengths[1], 2);
    EXPECT_EQ(lengths[99], 198);
    EXPECT_EQ(available, 321);
    EXPECT_STREQ(status_text, "CONNECTED");
    // The length queries go without the leading CR CR; the memory query has it.
    EXPECT_NE(unit.written.find("\r\n21001?\r\n21002?\r\n"), std::string::npos);
    EXPECT_NE(unit.written.find("\r\r215?\r\n"), std::string::npos);
    EXPECT_EQ(count("002?"), 0);   // the identity is not read
    EXPECT_NE(link_session().link_port, nullptr);
}

TEST_F(VoiceClockTest, StartFailures) {
    struct Case {
        const char* name;
        const char* silent_line;
        bool unit_absent;
        bool esc;
        const char* status;
        bool error_dialog;
        bool port_open;
    } cases[] = {
        {"one length missing", "21050?", false, false, "FAIL", false, true},
        {"free memory missing", "215?", false, false, "FAIL", true, true},
        {"unit not found", nullptr, true, false, "FAIL", true, false},
        {"Esc while searching", nullptr, false, true, "IDLE", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Port, status and recorded events would otherwise carry over from the case before.
        reset_link_state();
        ui.fake.events.clear();
        replies.clear();
        if (c.silent_line) replies[c.silent_line] = "";
        unit.speed = c.unit_absent ? 1 : 0;   // 1: listens at no speed of the table
        if (c.esc) ui.fake.keys = {KEY_CODE_ESC};
        short lengths[100] = {};
        short available = 0;
        EXPECT_FALSE(read_voice_table(lengths, &available).ok());
        EXPECT_STREQ(status_text, c.status);
        EXPECT_EQ(ui.fake.saw("error 6"), c.error_dialog);
        EXPECT_EQ(link_session().link_port != nullptr, c.port_open);
        // The busy box must be taken down on every way out, the Esc key included.
        EXPECT_TRUE(ui.fake.saw("busy_close"));
    }
}

TEST_F(VoiceClockTest, RecordPlayStopSucceedOnTheThirdAttempt) {
    connect();
    int calls = 0;
    // Answers every third line only. The counter runs on across the three actions, so each meets
    // two silences and then a reply: record uses calls 1 to 3, play 4 to 6 and stop 7 to 9. It is
    // installed after connect, whose own probes would upset the count.
    unit.respond = [&calls](const std::string&) { return ++calls % 3 == 0 ? std::string("0\r") : std::string(); };
    EXPECT_TRUE(record_message(7).ok());
    EXPECT_EQ(count("21107"), 3);
    EXPECT_TRUE(play_message(12).ok());
    EXPECT_EQ(count("21212"), 3);
    EXPECT_TRUE(stop_message().ok());
    EXPECT_EQ(count("216"), 3);
    EXPECT_NE(unit.written.find("\r\r21107\r\n"), std::string::npos);

    unit.respond = [](const std::string&) { return std::string(); };
    EXPECT_FALSE(play_message(1).ok());
    // Three attempts are also the limit when no answer comes.
    EXPECT_EQ(count("21201"), 3);
}

TEST_F(VoiceClockTest, LinkCheckShowsReconnectingFromTheSecondAttempt) {
    connect();
    std::vector<std::string> status_at_probe;
    unit.respond = [&](const std::string& line) {
        // The status is noted as each probe arrives, since by the time check_link returns the
        // earlier texts are gone.
        status_at_probe.push_back(status_text);
        return status_at_probe.size() == 2 ? std::string("\r") : std::string();
        (void)line;
    };
    set_status_text("CONNECTED");
    EXPECT_TRUE(check_link().ok());
    ASSERT_EQ(status_at_probe.size(), 2u);
    EXPECT_NE(status_at_probe[0], "RECONNECTING");
    EXPECT_EQ(status_at_probe[1], "RECONNECTING");
    EXPECT_NE(link_session().link_port, nullptr);

    unit.respond = [](const std::string&) { return std::string(); };
    EXPECT_FALSE(check_link().ok());
    // A failed check closes the port, where a successful one leaves it open.
    EXPECT_EQ(link_session().link_port, nullptr);
}

TEST_F(VoiceClockTest, ReconnectFindsTheUnitAgainOrFails) {
    connect();
    // With the port closed beforehand, an open port afterwards can only come from the reconnect.
    close_link_port();
    EXPECT_TRUE(reconnect_unit().ok());
    EXPECT_NE(link_session().link_port, nullptr);

    unit.respond = [](const std::string&) { return std::string(); };
    EXPECT_FALSE(reconnect_unit().ok());
    EXPECT_STREQ(status_text, "FAIL");
    EXPECT_EQ(link_session().link_port, nullptr);
}

TEST_F(VoiceClockTest, SetMessageLengthSendsAndReadsBack) {
    connect();
    replies["21005?"] = "30\r";
    EXPECT_EQ(set_message_length(5, 30), 30);
    // A probe goes first, then the command, then the query. The command is 210, message 05 and
    // length 030, padded to fixed widths.
    EXPECT_EQ(unit.lines, (std::vector<std::string>{"000", "21005030", "21005?"}));
    EXPECT_NE(unit.written.find("\r\r21005?\r\n"), std::string::npos);
    // The longest length the field takes is a success like any other.
    replies["21005?"] = "999\r";
    EXPECT_EQ(set_message_length(5, 999), 999);

    struct Case {
        const char* name;
        std::string readback;
        std::string ack;
    } cases[] = {
        {"read back differs", "29\r", "\r"},
        {"read back missing", "", "\r"},
        {"never acknowledged", "30\r", ""},
    };
    // Success needs both the acknowledgement and an equal read-back. In the last case the unit
    // would report 30, yet the missing acknowledgement alone makes the call fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.fake.events.clear();
        replies["21005?"] = c.readback;
        replies["21005030"] = c.ack;
        EXPECT_EQ(set_message_length(5, 30), LENGTH_FAILED);
        EXPECT_TRUE(ui.fake.saw("error 6"));
    }
    // A length of 0 is not confirmed by a read-back that never came.
    replies["21005000"] = "\r";
    replies["21005?"] = "";
    EXPECT_EQ(set_message_length(5, 0), LENGTH_FAILED);
}

TEST_F(VoiceClockTest, SetClockSendsDateThenTime) {
    connect();
    std::tm t{};
    // Months in std::tm count from zero, so 2 is sent as 03 and the date line becomes 100, 03, 07,
    // 96.
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_year = 96;
    t.tm_hour = 14;
    t.tm_min = 5;
    EXPECT_TRUE(set_unit_clock(&t).ok());
    EXPECT_EQ(unit.lines, (std::vector<std::string>{"000", "100030796", "1011405"}));

    t.tm_year = 126;   // years since 1900 are sent modulo 100
    replies["100030726"] = "";
    unit.lines.clear();
    EXPECT_FALSE(set_unit_clock(&t).ok());
    // The failed date is tried three times. Year 126 went out as 26.
    EXPECT_EQ(count("100030726"), 3);
    EXPECT_EQ(count("1011405"), 0);   // the time is not sent after a failed date
    EXPECT_FALSE(ui.fake.saw("error 6"));
}

TEST_F(VoiceClockTest, ReadClockParsesTwoDigitFields) {
    connect();
    replies["100?"] = "030796\r";
    replies["101?"] = "1405\r";
    std::tm t{};
    ASSERT_TRUE(read_unit_clock(&t).ok());
    EXPECT_EQ(t.tm_mon, 2);
    EXPECT_EQ(t.tm_mday, 7);
    EXPECT_EQ(t.tm_year, 96);
    EXPECT_EQ(t.tm_hour, 14);
    EXPECT_EQ(t.tm_min, 5);
    EXPECT_NE(unit.written.find("\r\n100?\r\n101?\r\n"), std::string::npos);   // bare queries

    // The unit pads its two-character fields with blanks; zero padding reads the same.
    struct Good {
        const char* date;
        const char* time;
        int mon, mday, year, hour, min;
    } good[] = {
        {" 3 796\r", "14 5\r", 2, 7, 96, 14, 5},
        {" 312 5\r", " 9 0\r", 2, 12, 5, 9, 0},
        {"12 1 0\r", " 023\r", 11, 1, 0, 0, 23},
        {"031205\r", "0900\r", 2, 12, 5, 9, 0},
        {"1231 0\r", "2359\r", 11, 31, 0, 23, 59},
    };
    // Fields are fixed columns, two characters each, not words between blanks: " 312 5" is month
    // 3, day 12, year 5, and " 023" is 0 hours 23 minutes.
    for (const auto& g : good) {
        SCOPED_TRACE(g.date);
        replies["100?"] = g.date;
        replies["101?"] = g.time;
        std::tm u{};
        ASSERT_TRUE(read_unit_clock(&u).ok());
        EXPECT_EQ(u.tm_mon, g.mon);
        EXPECT_EQ(u.tm_mday, g.mday);
        EXPECT_EQ(u.tm_year, g.year);
        EXPECT_EQ(u.tm_hour, g.hour);
        EXPECT_EQ(u.tm_min, g.min);
    }

    struct Case {
        const char* name;
        std::string date, time;
    } cases[] = {
        {"two numbers for the date", "0307\r", "1405\r"},
        {"blank-padded, two numbers for the date", " 3 7\r", "1405\r"},
        {"a blank field", " 3  96\r", "1405\r"},
        {"a letter inside a field", "0x0796\r", "1405\r"},
        {"date not a number", "ab\r", "1405\r"},
        {"date silent", "", "1405\r"},
        {"one number for the time", "030796\r", "14\r"},
        {"time silent", "030796\r", ""},
    };
    // Each field must hold a number within its own two columns. In " 3  96" the day is blank, and
    // 96 must not slide into its place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replies["100?"] = c.date;
        replies["101?"] = c.time;
        std::tm u{};
        // A marker that none of the replies contains. It must survive even when the date is good
        // and only the time fails, so storing has to wait for both answers.
        u.tm_mday = 31;
        EXPECT_FALSE(read_unit_clock(&u).ok());
        EXPECT_EQ(u.tm_mday, 31);   // nothing stored from a partial read
    }
}

TEST_F(VoiceClockTest, ClockSetOnTheSimulatedUnitReadsBack) {
    sim::UnitModel model;
    unit.respond = [&model](const std::string& line) {
        char reply[sim::SIM_REPLY_SIZE];
        int n = model.handle_line(line.c_str(), reply, sizeof reply);
        // The reply is taken by its length; a length of zero or less becomes an empty string,
        // which means silence.
        return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
    };
    connect();
    // Single-digit fields, which the unit pads with blanks.
    std::tm set{};
    set.tm_mon = 2;
    set.tm_mday = 7;
    set.tm_year = 105;
    set.tm_hour = 9;
    set.tm_min = 5;
    ASSERT_TRUE(set_unit_clock(&set).ok());
    std::tm got{};
    ASSERT_TRUE(read_unit_clock(&got).ok());
    EXPECT_EQ(got.tm_mon, 2);
    EXPECT_EQ(got.tm_mday, 7);
    // Only two digits of the year travel, so 105 is sent as 05 and comes back as 5. The century is
    // lost on the way.
    EXPECT_EQ(got.tm_year, 5);
    EXPECT_EQ(got.tm_hour, 9);
    EXPECT_EQ(got.tm_min, 5);
}

TEST_F(VoiceClockTest, ClockActionsShowTheErrorWhenTheUnitIsGone) {
    connect();
    unit.respond = [](const std::string&) { return std::string(); };
    std::tm t{};
    EXPECT_FALSE(read_unit_clock(&t).ok());
    EXPECT_TRUE(ui.fake.saw("error 6"));
    // A clock read that gets no answer ends with the port closed, so a later action has to connect
    // again.
    EXPECT_EQ(link_session().link_port, nullptr);
    EXPECT_STREQ(status_text, "FAIL");
}

TEST_F(VoiceClockTest, SignOffIsBareAndClosesThePort) {
    connect();
    voice_sign_off();
    // Comparing everything written shows that neither leading CRs nor a probe went out before the
    // sign-off.
    EXPECT_EQ(unit.written, "001\r\n");
    EXPECT_EQ(link_session().link_port, nullptr);
    EXPECT_STREQ(status_text, "DISCONNECTED");
}

TEST(ScanWidthInt, FollowsScanfWidths) {
    struct Case {
        const char* text;
        int width;
        int ok;
        int value;
        int consumed;
    } cases[] = {
        {"030796", 2, 1, 3, 2},  {" 7", 2, 1, 7, 2},    {"-5x", 2, 1, -5, 2},
        {"-", 2, 0, 0, 0},       {"+12", 2, 1, 1, 2},   {"", 2, 0, 0, 0},
        {"x1", 2, 0, 0, 0},      {"123456789012", 9, 1, 123456789, 9},
    };
    // A sign uses up part of the width: "+12" at width 2 gives 1 and leaves the 2 unread. A sign
    // without a digit is a failure, as is empty text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const char* p = c.text;
        int v = 0;
        // The pointer is passed by address so that the scan can move it past what it used, ready
        // for the next field.
        EXPECT_EQ(scan_width_int(&p, c.width, &v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(p - c.text, c.consumed);
        }
    }
}

} // namespace
} // namespace kova::test
