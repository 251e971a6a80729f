// The link's exchanges against a scripted unit on a fake port, timed by a fake clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/param_table.h"
#include "config/unit_channel.h"
#include "link_fixture.h"
#include "platform/testing/fake_clock.h"
#include "row_names.h"

namespace kova::test {
namespace {

// Rows asked by the tests, found by label so that a row added to the table does not move them.
constexpr std::int16_t MENU_TIMEOUT_ROW = param_rows::find("MENU TIMEOUT");
constexpr std::int16_t BAUD_RATE_ROW = param_rows::find("RS232 BAUD RATE");

using LinkExchangeTest = LinkTest;

std::vector<std::string> opens(const FakeUnit& u) { return u.events_starting("open "); }

// --- probe_unit ------------------------------------------------------------------------

TEST_F(LinkExchangeTest, ProbeAnswersWhenACrArrivesBeforeTheThirdTick) {
    struct Case {
        int delay;
        int expected;
    } cases[] = {{0, 1}, {1, 1}, {2, 0}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        unit.reply_delay = c.delay;
        ASSERT_EQ(open_link_port(9600), 1);
        std::int64_t start = fake_clock.now;
        EXPECT_EQ(probe_unit("000", 9600).ok() ? 1 : 0, c.expected);
        if (!c.expected) {
            EXPECT_EQ(fake_clock.now - start, 2);   // third distinct second
        }
        close_link_port();
    }
    EXPECT_EQ(unit.lines[0], "000");
    EXPECT_EQ(unit.written.substr(0, 7), "\r\r000\r\n");
}

TEST_F(LinkExchangeTest, ProbeShowsTheTryingTextAndReportsConnecting) {
    unit.reply_delay = 1;
    ASSERT_EQ(open_link_port(2400), 1);
    ASSERT_TRUE(probe_unit("000", 2400).ok());
    // Clock 1000 is even, 1001 odd.
    EXPECT_TRUE(ui.fake.saw("busy_text  / TRYING 2400 /"));
    EXPECT_TRUE(ui.fake.saw("busy_text  \\ TRYING 2400 \\"));
    EXPECT_STREQ(status_text, "CONNECTING");
}

TEST_F(LinkExchangeTest, ProbeOnALineFixedAtTheServerNamesThePortNotASpeed) {
    unit.fixed_speed = 9600;
    unit.reply_delay = 1;
    com_port = 3;
    ASSERT_EQ(open_link_port(19200), 1);
    ASSERT_TRUE(probe_unit("000", 19200).ok());
    EXPECT_TRUE(ui.fake.saw("busy_text  / TRYING COM3 /"));
    EXPECT_TRUE(ui.fake.saw("busy_text  \\ TRYING COM3 \\"));
    EXPECT_FALSE(ui.fake.saw("busy_text  / TRYING 19200 /"));
}

TEST_F(LinkExchangeTest, ProbeKeepsALongAnswerInsideItsBuffer) {
    replies["000"] = std::string(500, 'x') + "\r";
    ASSERT_EQ(open_link_port(9600), 1);
    EXPECT_TRUE(probe_unit("000", 9600).ok());
}

TEST_F(LinkExchangeTest, ProbeStopsOnEscAndIgnoresOtherKeys) {
    unit.respond = [](const std::string&) { return std::string(); };
    ui.fake.keys = {'a', KEY_CODE_ESC};
    ASSERT_EQ(open_link_port(9600), 1);
    EXPECT_FALSE(probe_unit("000", 9600).ok());
    EXPECT_EQ(link_session().link_cancelled, 1);
    // Noticed on the second empty pass, after one short look at the port.
    EXPECT_EQ(fake_clock.now, 1000);
    EXPECT_EQ(fake_clock.ms, 100);
}

// --- link_connect: speeds ---------------------------------------------------------------

TEST_F(LinkExchangeTest, FirstProbeSpeedFollowsTheVersionInMemory) {
    struct Case {
        const char* version;
        int baud;
        const char* first_open;
    } cases[] = {
        {"", 1, "open 19200"},      // nothing loaded
        {"ABC", 1, "open 19200"},   // not a number
        {"2.5", 1, "open 4800"},
        {"1.0", 0, "open 4800"},
        {"3.0", 1, "open 2400"},
        {"3.10", 3, "open 9600"},
        {"3.10", 9, "open 19200"},  // an index outside the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        reset_link_state();
        unit.events.clear();
        load_version(c.version);
        config.system.rs232_baud = static_cast<std::int16_t>(c.baud);
        ASSERT_TRUE(link_connect().ok());
        ASSERT_FALSE(opens(unit).empty());
        EXPECT_EQ(opens(unit)[0], c.first_open);
        EXPECT_EQ(link_session().link_port, nullptr);   // closed after the search
    }
}

TEST_F(LinkExchangeTest, UnitBeforeThreeIsProbedAgainAt19200InPhaseTwo) {
    load_version("2.5");
    ASSERT_TRUE(link_connect().ok());
    EXPECT_EQ(opens(unit), (std::vector<std::string>{"open 4800", "open 19200"}));
    EXPECT_EQ(link_session().connect_speed, 19200);
    EXPECT_EQ(link_session().link_speed, 4800);
    // Probe, 1-2 s pause, probe, up to 1 s pause.
    EXPECT_EQ(fake_clock.now, 1000 + 2 + 1);
    EXPECT_STREQ(status_text, "CONNECTING");
    EXPECT_TRUE(ui.fake.saw("status_field 2"));
}

TEST_F(LinkExchangeTest, ThreeXUnitStaysAtItsSpeedAndStatusShowsThePort) {
    load_version("3.10");
    config.system.rs232_baud = 3;
    com_port = 3;
    unit.respond = [this](const std::string& line) {
        if (line == "000" && std::strcmp(status_text, "COM3 OPEN") == 0) seen_open = true;
        return answer(line);
    };
    ASSERT_TRUE(link_connect().ok());
    EXPECT_TRUE(seen_open);
    EXPECT_EQ(driver.last_com, 3);
    EXPECT_EQ(opens(unit), (std::vector<std::string>{"open 9600", "open 9600"}));
}

TEST_F(LinkExchangeTest, ScanSkipsTheTriedSpeedInItsFirstPassAndRemembersTheFoundOne) {
    load_version("3.10");
    config.system.rs232_baud = 3;   // 9600
    unit.speed = 2400;
    ASSERT_TRUE(link_connect().ok());
    EXPECT_EQ(opens(unit), (std::vector<std::string>{"open 9600", "open 19200", "open 4800",
                                                     "open 2400", "open 2400"}));
    EXPECT_EQ(link_session().link_speed, 2400);
    EXPECT_EQ(link_session().connect_speed, 2400);
    unit.events.clear();
    ASSERT_TRUE(link_connect().ok());
    EXPECT_EQ(opens(unit)[0], "open 2400");
}

TEST_F(LinkExchangeTest, SilentUnitIsScannedThreePassesThenGivenUp) {
    load_version("3.10");
    config.system.rs232_baud = 3;
    unit.respond = [](const std::string&) { return std::string(); };
    unit.failing_speeds = {1200};   // an open failure skips that speed
    EXPECT_EQ(link_connect().outcome, LinkOutcome::NotFound);
    std::vector<std::string> expected = {"open 9600",                               // phase 1
                                         "open 19200", "open 4800", "open 2400",    // pass 1
                                         "open 19200", "open 9600", "open 4800", "open 2400",
                                         "open 19200", "open 9600", "open 4800", "open 2400"};
    EXPECT_EQ(opens(unit), expected);
    EXPECT_EQ(link_session().link_port, nullptr);
    EXPECT_EQ(link_session().link_cancelled, 0);
}

TEST_F(LinkExchangeTest, PortThatCannotBeOpenedFailsWithoutAProbe) {
    unit.failing_speeds = {19200};
    EXPECT_EQ(link_connect().outcome, LinkOutcome::NotFound);
    EXPECT_TRUE(unit.lines.empty());
}

// --- link_connect: Esc ------------------------------------------------------------------

TEST_F(LinkExchangeTest, EscBeforeTheUnitIsFoundCancelsAfterOneScanAttempt) {
    load_version("3.10");
    config.system.rs232_baud = 3;
    unit.speed = 1200;
    ui.fake.keys = {KEY_CODE_ESC};
    EXPECT_EQ(link_connect().outcome, LinkOutcome::Cancelled);
    EXPECT_EQ(link_session().link_cancelled, 1);
    EXPECT_EQ(opens(unit), (std::vector<std::string>{"open 9600", "open 19200"}));
    for (const auto& l : unit.lines) EXPECT_EQ(l, "000");
}

// A connection given up by the user has failed at nothing: what went wrong on the way (a
// speed that would not open) must not be shown by the next general error.
TEST_F(LinkExchangeTest, CancelledConnectionLeavesNoErrorCause) {
    unit.respond = [](const std::string&) { return std::string(); };
    unit.failing_speeds = {9600};   // tried by the scan's one attempt after Esc
    ui.fake.keys = {KEY_CODE_ESC};
    EXPECT_EQ(link_connect().outcome, LinkOutcome::Cancelled);
    EXPECT_EQ(opens(unit), (std::vector<std::string>{"open 19200", "open 4800"}));
    EXPECT_FALSE(error_cause_known()) << error_cause.subject << ": " << error_cause.reason;
}

// A line whose speed is fixed at the far end (a raw network port): a unit at that speed is
// found whatever speed is asked; one at another is not, and no scan tries every speed in
// vain. The cause says why.
TEST_F(LinkExchangeTest, FixedSpeedLineIsNotScannedAndItsCauseSaysWhy) {
    struct Case {
        unsigned unit_speed;
        LinkOutcome result;
        std::vector<std::string> opens;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {9600, LinkOutcome::Ok, {"open 19200", "open 19200"}, ""},
        {4800, LinkOutcome::NotFound, {"open 19200"}, "no answer; the speed is fixed on the server"},
    };
    for (const Case& c : cases) {
        unit.events.clear();
        unit.speed = c.unit_speed;
        unit.fixed_speed = 9600;
        reset_link_state();
        EXPECT_EQ(link_connect().outcome, c.result) << c.unit_speed;
        EXPECT_EQ(opens(unit), c.opens) << c.unit_speed;
        EXPECT_STREQ(error_cause.reason, c.reason) << c.unit_speed;
    }
}

// Esc while the port is still connecting ends the connection there: nothing is probed, and
// no cause is left.
TEST_F(LinkExchangeTest, EscWhileThePortConnectsCancelsBeforeAnyProbe) {
    unit.open_waits = 3;
    ui.fake.keys = {KEY_CODE_ESC};
    EXPECT_EQ(link_connect().outcome, LinkOutcome::Cancelled);
    EXPECT_TRUE(opens(unit).empty());
    EXPECT_TRUE(unit.lines.empty());
    EXPECT_FALSE(error_cause_known()) << error_cause.subject << ": " << error_cause.reason;
}

// Another device at the name, found while the speeds are scanned, is opened once and
// refused; the scan does not go on opening it at every other speed.
TEST_F(LinkExchangeTest, ScanStopsAtADeviceThatIsNotTheUnitsOne) {
    unit.respond = [this](const std::string&) {
        unit.device_inode = 2;   // the unit's line is gone after the first probe
        return std::string();
    };
    EXPECT_EQ(link_connect().outcome, LinkOutcome::NotFound);
    EXPECT_EQ(link_session().link_device_changed, 1);
    EXPECT_EQ(opens(unit), (std::vector<std::string>{"open 19200", "open 9600"}));
    EXPECT_STREQ(error_cause.reason, "is another device now");
}

TEST_F(LinkExchangeTest, EscAfterTheScanFoundTheUnitSignsItOff) {
    load_version("3.10");
    config.system.rs232_baud = 3;
    unit.speed = 19200;   // the scan's first attempt finds it
    ui.fake.keys = {KEY_CODE_ESC};
    EXPECT_EQ(link_connect().outcome, LinkOutcome::Cancelled);
    EXPECT_EQ(unit.lines, (std::vector<std::string>{"000", "000", "001"}));
    EXPECT_NE(link_session().link_port, nullptr);   // left open for the caller
}

TEST_F(LinkExchangeTest, SignOffProbeAfterEscIsBounded) {
    load_version("3.10");
    config.system.rs232_baud = 3;
    unit.speed = 19200;
    replies["001"] = "";   // the unit never acknowledges the sign-off
    ui.fake.keys = {KEY_CODE_ESC};
    EXPECT_EQ(link_connect().outcome, LinkOutcome::Cancelled);
    int sign_offs = 0;
    for (const auto& l : unit.lines) sign_offs += l == "001";
    EXPECT_EQ(sign_offs, SIGN_OFF_PROBES);
}

// --- send_command -----------------------------------------------------------------------

TEST_F(LinkExchangeTest, CommandAcknowledgementRules) {
    struct Case {
        const char* name;
        std::string answer;
        int expected;
    } cases[] = {
        {"lone CR", "\r", 1},
        {"text then CR", "OK\r", 1},
        {"NAK then CR", "\x15\r", 0},
        {"NAK-CR after a good CR in one burst", "\r\x15\r", 0},
        {"NAK not right before CR", "\x15x\r", 1},
        {"no CR at all", "OK", 0},
        {"silence", "", 0},
    };
    ASSERT_EQ(open_link_port(19200), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replies["1071234"] = c.answer;
        char text[PARAM_TEXT_SIZE] = "1071234";
        std::int64_t start = fake_clock.now;
        EXPECT_EQ(send_command(text, sizeof text).ok() ? 1 : 0, c.expected);
        if (c.answer.find('\r') == std::string::npos) {
            EXPECT_EQ(fake_clock.now - start, 4);   // gave up at the fifth tick
        }
    }
    EXPECT_EQ(unit.written.substr(0, 11), "\r\r1071234\r\n");
}

TEST_F(LinkExchangeTest, CommandAnswerIsCutToTheBuffer) {
    replies["119NAME"] = std::string(300, 'y') + "\r";
    ASSERT_EQ(open_link_port(19200), 1);
    char text[16] = "119NAME";
    EXPECT_TRUE(send_command(text, sizeof text).ok());
    EXPECT_EQ(std::strlen(text), 15u);
}

TEST_F(LinkExchangeTest, CommandDiscardsWhatWasWaitingBeforeItIsSent) {
    ASSERT_EQ(open_link_port(19200), 1);
    unit.unsolicited = "\x15\r";   // a stale rejection must not answer the next command
    char text[PARAM_TEXT_SIZE] = "1081";
    EXPECT_TRUE(send_command(text, sizeof text).ok());
}

// --- send_query and read_reply ----------------------------------------------------------

TEST_F(LinkExchangeTest, QueryIndexDigits) {
    struct Case {
        std::int16_t row;
        int i, j;
        const char* version;
        const char* line;
    } cases[] = {
        {row("HOLIDAYS"), 5, 1, "3.10", "10405?"},
        {row("321"), 3, 7, "3.10", "3210307?"},   // next row's third count is 15
        {row("310"), 3, 7, "3.10", "3100307?"},
        {row("VOICE MESSAGE"), 12, 1, "3.10", "21912?"},
        {row("SYSTEM TYPE"), 0, 0, "3.10", "002?"},
        {row("IO MODE"), 9, 1, "3.10", "22109?"},
        {row("TAP PHONE NUMBER", 2), 2, 1, "2.0", "1752?"},
        {row("178", 2), 3, 1, "2.5", "1783?"},
        {row("TAP PHONE NUMBER"), 1, 1, "1.0", "175?"},
        {row("178"), 1, 1, "1.5", "178?"},
    };
    ASSERT_EQ(open_link_port(19200), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        load_version(c.version);
        unit.lines.clear();
        send_query(c.row, static_cast<std::int16_t>(c.i), static_cast<std::int16_t>(c.j));
        ASSERT_EQ(unit.lines.size(), 1u);
        EXPECT_EQ(unit.lines[0], c.line);
    }
    EXPECT_NE(unit.written.find("\r\r002?\r\n"), std::string::npos);
}

TEST_F(LinkExchangeTest, ReplyReading) {
    struct Case {
        const char* name;
        std::string answer;
        const char* status;
        std::string text;
    } cases[] = {
        {"digits, LF, CR", "12345\n\r", "READING UNIT", "12345"},
        {"LF anywhere", "\nA\nB\r", "READING UNIT", "AB"},
        {"empty line", "\r", "READING UNIT", ""},
        {"95 characters then CR", std::string(95, 'a') + "\r", "FAIL", std::string(95, 'a')},
        {"94 characters then CR", std::string(94, 'b') + "\r", "READING UNIT", std::string(94, 'b')},
        {"long without CR", std::string(150, 'c'), "FAIL", std::string(95, 'c')},
        {"silence", "", "FAIL", ""},
        {"no CR", "12", "FAIL", "12"},
    };
    ASSERT_EQ(open_link_port(19200), 1);
    // The same rules while the waits also look at the keys ten times a second (during a
    // transfer); an unended line is still taken in, but only as each second ends, not at
    // every look (each take is two mode changes on a tty).
    for (int cancellable : {0, 1}) {
        link_session().link_waits_cancellable = cancellable;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (cancellable ? ", cancellable" : ""));
            replies["108?"] = c.answer;
            send_query(MENU_TIMEOUT_ROW, 1, 1);
            char buf[REPLY_SIZE];
            std::memset(buf, 'z', sizeof buf);
            std::int64_t start = fake_clock.now;
            const int takes = unit.unended_takes;
            read_reply(buf);
            EXPECT_STREQ(status_text, c.status);
            EXPECT_EQ(std::string(buf), c.text);
            if (std::strcmp(c.status, "FAIL") == 0) {
                EXPECT_EQ(fake_clock.now - start, 4);
            }
            EXPECT_LE(unit.unended_takes - takes, fake_clock.now - start);
        }
    }
    link_session().link_waits_cancellable = 0;
}

// An exchange that ended without its answer may have its answer still to come: what has
// come of it by the next line is dropped, whichever way that exchange ended, and the next
// query reads its own answer.
TEST_F(LinkExchangeTest, WhatAnUnansweredExchangeLeftDoesNotAnswerTheNext) {
    struct Case {
        const char* name;
        std::string answer;   // to "108?"
        bool cancel;
    } cases[] = {
        {"silence", "", false},
        {"answer without CR", "12", false},
        {"answer too long", std::string(100, 'a') + "\r", false},
        {"cancelled", "", true},
    };
    ASSERT_EQ(open_link_port(19200), 1);
    replies["110?"] = "OWN\r";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replies["108?"] = c.answer;
        link_session().link_waits_cancellable = c.cancel;
        ui.fake.keys = {};
        if (c.cancel) ui.fake.keys = {KEY_CODE_ESC};
        char buf[REPLY_SIZE];
        send_query(MENU_TIMEOUT_ROW, 1, 1);
        read_reply(buf);
        ASSERT_STREQ(status_text, "FAIL");
        link_session().link_waits_cancellable = 0;
        link_session().link_cancelled = 0;
        unit.unsolicited = "LATE\r";   // the first query's answer, too late
        send_query(BAUD_RATE_ROW, 0, 0);
        read_reply(buf);
        EXPECT_STREQ(status_text, "READING UNIT");
        EXPECT_STREQ(buf, "OWN");
    }
}

TEST_F(LinkExchangeTest, VanishedPortFailsAtOnce) {
    ASSERT_EQ(open_link_port(19200), 1);
    unit.vanish = true;
    char buf[REPLY_SIZE];
    std::int64_t start = fake_clock.now;
    read_reply(buf);
    EXPECT_STREQ(status_text, "FAIL");
    char text[PARAM_TEXT_SIZE] = "1081";
    EXPECT_FALSE(send_command(text, sizeof text).ok());
    EXPECT_LE(fake_clock.now - start, 1);
    EXPECT_EQ(open_link_port(19200), 0);
}

// What an exchange came to travels back as its result, the cause with it: the same cause
// the general error is given, so that a caller can tell a silent unit from a lost port, a
// refusal or a cancel without looking at the screen.
TEST_F(LinkExchangeTest, ExchangesReturnTheirOutcomeAndCause) {
    struct Case {
        const char* name;
        bool command;         // send_command "1071234", else the query "108?" and read_reply
        std::string answer;
        bool vanish, esc;
        LinkOutcome outcome;
        const char* reason;   // "" when the result carries no cause
    } cases[] = {
        {"reply", false, "12\r", false, false, LinkOutcome::Ok, ""},
        {"silent reply", false, "", false, false, LinkOutcome::TimedOut, "no reply from the unit"},
        {"port lost under a reply", false, "", true, false, LinkOutcome::Lost, "the port was lost"},
        {"Esc while waiting for a reply", false, "", false, true, LinkOutcome::Cancelled, ""},
        {"command acknowledged", true, "OK\r", false, false, LinkOutcome::Ok, ""},
        {"command refused", true, "\x15\r", false, false, LinkOutcome::Refused, "unit refused command 107"},
        {"silent command", true, "", false, false, LinkOutcome::TimedOut, "no answer from the unit"},
        {"port lost under a command", true, "", true, false, LinkOutcome::Lost, "the port was lost"},
        {"Esc while waiting for a command", true, "", false, true, LinkOutcome::Cancelled, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_link_state();
        clear_error_cause();
        unit.vanish = false;
        ASSERT_EQ(open_link_port(19200), 1);
        link_session().link_waits_cancellable = 1;
        ui.fake.keys = {};
        if (c.esc) ui.fake.keys = {KEY_CODE_ESC};
        LinkResult r;
        if (c.command) {
            replies["1071234"] = c.answer;
            char text[PARAM_TEXT_SIZE] = "1071234";
            unit.vanish = c.vanish;
            r = send_command(text, sizeof text);
        } else {
            replies["108?"] = c.answer;
            send_query(MENU_TIMEOUT_ROW, 1, 1);
            unit.vanish = c.vanish;
            char buf[REPLY_SIZE];
            r = read_reply(buf);
        }
        link_session().link_waits_cancellable = 0;
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.reason, c.reason);
        if (*c.reason) {
            EXPECT_EQ(r.subject, error_cause.subject);
            EXPECT_STREQ(error_cause.reason, c.reason);
        } else {
            EXPECT_EQ(r.subject, "");
        }
    }
    unit.vanish = false;
}

// --- identity, connect, disconnect ------------------------------------------------------

TEST_F(LinkExchangeTest, ConnectReadsTheIdentityAndJournalsAVersionChange) {
    load_version("2.5");
    type_word = "MODEL8420XYZ";   // longer than the type field
    version_word = "3.10";
    replies["003?"] = "  3.10 BUILD 7\r";
    ASSERT_TRUE(connect_unit().ok());
    EXPECT_STREQ(config.system.system_type, "MODEL8420");
    EXPECT_STREQ(config.system.version_text, "3.10");
    EXPECT_DOUBLE_EQ(system_version, 3.1);
    ASSERT_NE(link_session().link_port, nullptr);
    EXPECT_EQ(link_session().link_port->status(), SERIAL_OK);
    EXPECT_TRUE(ui.fake.saw("status_line"));
    EXPECT_EQ(ui.fake.events.front(), "busy_open");
    EXPECT_EQ(ui.fake.events.back(), "busy_close");
    JournalReader r;
    ASSERT_EQ(r.open(journal.c_str()), 1);
    JournalEntry e{};
    ASSERT_EQ(r.next(e), 1);
    EXPECT_STREQ(e.code, "003");
    EXPECT_EQ(e.index1, 0);
    EXPECT_EQ(e.index2, 0);
    EXPECT_EQ(r.next(e), 0);
    // Phase 2 of a 2.x configuration: identity read at 19200.
    EXPECT_EQ(opens(unit).back(), "open 19200");
}

TEST_F(LinkExchangeTest, SameVersionAddsNoJournalEntry) {
    load_version("3.10");
    ASSERT_TRUE(connect_unit().ok());
    EXPECT_EQ(journal_exists(), 0);
}

TEST_F(LinkExchangeTest, PreviousVersionIsTheOneInForceBeforeEachIdentityRead) {
    load_version("2.5");
    previous_version = 0.0;
    ASSERT_TRUE(connect_unit().ok());
    EXPECT_DOUBLE_EQ(previous_version, 2.5);
    close_link_port();
    // A second connection to the same unit: the version before it is the unit's own.
    ASSERT_TRUE(connect_unit().ok());
    EXPECT_DOUBLE_EQ(system_version, 3.1);
    EXPECT_DOUBLE_EQ(previous_version, 3.1);
}

TEST_F(LinkExchangeTest, IdentityIsReadEvenWhenTheVersionInMemoryIsNotANumber) {
    load_version("X.Y");
    ASSERT_EQ(system_version, 0.0);
    ASSERT_TRUE(connect_unit().ok());
    EXPECT_STREQ(config.system.version_text, "3.10");
}

// A reply too long to take is waited out to its time-out; Esc during a transfer still ends
// that wait at once.
TEST_F(LinkExchangeTest, EscEndsTheWaitBehindAnOverlongReply) {
    ASSERT_EQ(open_link_port(19200), 1);
    replies["108?"] = std::string(100, 'a') + "\r";
    ui.fake.keys = {KEY_CODE_ESC};
    link_session().link_waits_cancellable = 1;
    send_query(MENU_TIMEOUT_ROW, 1, 1);
    char buf[REPLY_SIZE];
    const std::int64_t start = fake_clock.now;
    read_reply(buf);
    link_session().link_waits_cancellable = 0;
    EXPECT_STREQ(status_text, "FAIL");
    EXPECT_EQ(link_session().link_cancelled, 1);
    EXPECT_LE(fake_clock.now - start, 1);
}

// A unit that sends nothing but LF, without end: the reader times out as for silence, or
// ends on Esc during a transfer, instead of reading them for ever.
TEST_F(LinkExchangeTest, StreamOfLineFeedsTimesOutOrIsCancelled) {
    // Time runs while the stream is read: a second for every 50 looks at the clock.
    struct StreamClock : FakeClock {
        int looks = 0;
        std::int64_t seconds() override {
            if (++looks % 50 == 0) advance(1);
            return now;
        }
    } stream_clock;
    set_clock(&stream_clock);
    driver.clock = &stream_clock;
    ASSERT_EQ(open_link_port(19200), 1);
    replies["108?"] = std::string(100000, '\n');
    for (int cancellable : {0, 1}) {
        SCOPED_TRACE(cancellable);
        link_session().link_waits_cancellable = cancellable;
        ui.fake.keys = {};
        if (cancellable) ui.fake.keys = {KEY_CODE_ESC};
        link_session().link_cancelled = 0;
        send_query(MENU_TIMEOUT_ROW, 1, 1);
        char buf[REPLY_SIZE];
        const std::int64_t start = stream_clock.now;
        read_reply(buf);
        EXPECT_STREQ(status_text, "FAIL");
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(link_session().link_cancelled, cancellable);
        EXPECT_LE(stream_clock.now - start, cancellable ? 1 : 8);
        EXPECT_GT(link_session().link_port->waiting(), 0) << "given up while the stream still ran";
    }
    link_session().link_waits_cancellable = 0;
}

TEST_F(LinkExchangeTest, IdentityFailures) {
    struct Case {
        const char* name;
        const char* key;
        std::string answer;
        const char* subject;   // of the cause the general error shows; null: the device
        const char* reason;
    } cases[] = {
        {"no type word", "002?", "   \r", "reply to 002", "no system type"},
        {"type times out", "002?", "", nullptr, "no reply from the unit"},
        {"no version word", "003?", "\r", "reply to 003", "no system version"},
        {"type refused", "002?", "\x15\r", "reply to 002", "refused by the unit"},
        {"version refused", "003?", "3.1\x15\r", "reply to 003", "refused by the unit"},
        {"version not a number", "003?", "V3.0\r", "",
         "system version \"V3.0\" is not a number"},
    };
    char device[64];
    com_device_path(1, device, sizeof device);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replies.clear();
        replies[c.key] = c.answer;
        reset_link_state();
        set_error_cause("stale", "from before");
        EXPECT_FALSE(connect_unit().ok());
        EXPECT_NE(link_session().link_port, nullptr);   // the caller closes it
        EXPECT_STREQ(error_cause.subject, c.subject ? c.subject : device);
        EXPECT_STREQ(error_cause.reason, c.reason);
    }
}

TEST_F(LinkExchangeTest, DisconnectSignsOffAndClosesEvenWithoutAnAnswer) {
    ASSERT_TRUE(connect_unit().ok());
    EXPECT_EQ(disconnect_unit(), 1);
    EXPECT_EQ(unit.lines.back(), "001");
    EXPECT_EQ(link_session().link_port, nullptr);
    EXPECT_STREQ(status_text, "IDLE");
    EXPECT_EQ(unit.events.back(), "close");

    ASSERT_TRUE(connect_unit().ok());
    replies["001"] = "";
    EXPECT_EQ(disconnect_unit(), 0);
    EXPECT_EQ(link_session().link_port, nullptr);
}

TEST_F(LinkExchangeTest, WaitSecondsCountsDistinctClockValues) {
    wait_seconds(3);
    EXPECT_EQ(fake_clock.now, 1002);
    wait_seconds(1);
    EXPECT_EQ(fake_clock.now, 1002);
}

TEST_F(LinkExchangeTest, HandlersSendThroughTheLinkWhileTheChannelIsInstalled) {
    ASSERT_EQ(open_link_port(19200), 1);
    EXPECT_EQ(kova::send_command("1085"), 0);   // no channel
    {
        ScopedLinkChannel channel;
        EXPECT_EQ(kova::send_command("1085"), 1);
        replies["1086"] = REJECT;
        EXPECT_EQ(kova::send_command("1086"), 0);
    }
    EXPECT_EQ(kova::send_command("1087"), 0);
    EXPECT_EQ(unit.lines, (std::vector<std::string>{"1085", "1086"}));
}

} // namespace
} // namespace kova::test
