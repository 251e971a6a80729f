// Whole-configuration transfers against the simulator's unit model on a fake port: what
// moves, what is logged, and what each failure leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/param_table.h"
#include "config/unit_channel.h"
#include "files/rich_config.h"
#include "files/settings_file.h"
#include "files/temp_dir.h"
#include "link/transfer_log.h"
#include "link/transfers.h"
#include "platform/term/stop_signals.h"
#include "link_fixture.h"
#include "tools/unitsim/unit_model.h"

namespace kova::test {
namespace {

class TransferTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        log_path = (dir / "transfer.log").string();
        set_transfer_log_path(log_path.c_str());
        unit.respond = [this](const std::string& line) {
            ++lines_seen;
            if (silent_after >= 0 && lines_seen > silent_after) return std::string();
            if (esc_at_line > 0 && lines_seen == esc_at_line) ui.fake.keys.push_back(KEY_CODE_ESC);
            char reply[sim::SIM_REPLY_SIZE];
            int n = model.handle_line(line.c_str(), reply, sizeof reply);
            return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
        };
    }
    void TearDown() override {
        set_transfer_log_path(nullptr);
        LinkTest::TearDown();
    }

    // A unit holding the rich configuration of the given version and options; the program
    // starts with a reset image.
    void rich_unit(const char* version, std::int16_t options) {
        sim::UnitIdentity id;
        copy_text(id.type, "M8420", 9);
        copy_text(id.version, version, 9);
        id.options = options;
        model.reset(id);
        fill_rich_config(version, options);
        if (system_version < 3.0) {
            // Units before 3.0 hold no list, call or message names.
            for (auto& list : config.call_lists) list.name[0] = '\0';
            for (auto& list : config.calls)
                for (auto& call : list) call.name[0] = '\0';
            for (auto& m : config.voice_messages) m.name[0] = '\0';
        }
        model.image() = config;
        reset_config_image();
    }

    std::string program_file() {
        std::string p = (dir / "program.cfg").string();
        EXPECT_EQ(write_settings_file(p.c_str()), 1);
        return read_all(p);
    }
    std::string unit_file() {
        std::string p = (dir / "unit.cfg").string();
        EXPECT_EQ(model.save(p.c_str()), 1);
        return read_all(p);
    }
    std::string log() { return read_all(log_path); }
    int lines_starting(const std::string& prefix) const {
        int n = 0;
        for (const auto& l : unit.lines) n += l.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    static int occurrences(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }
    void write_journal(const std::vector<std::string>& entries) {
        ASSERT_EQ(create_journal(), 1);
        std::string text = read_all(journal);
        for (const auto& e : entries) text += e + "\n";
        write_all(journal, text);
    }

    sim::UnitModel model;
    std::string log_path;
    int lines_seen = 0;
    int silent_after = -1;
    int esc_at_line = 0;
};

const char LOG_HEADER_START[] = "**           MODEL 8420 <--> KOVA DATA TRANSFER LOG\r\n";
const char CANCEL_LINE[] = "\r\n\r\n\r\n*** DATA TRANSFER CANCELLED BY USER ***\r\n";

// --- Read from Unit -------------------------------------------------------------------

struct UnitKind {
    const char* version;
    std::int16_t options;
};
void PrintTo(const UnitKind& u, std::ostream* os) { *os << u.version << " " << u.options; }

class ReadFromUnitTest : public TransferTest, public ::testing::WithParamInterface<UnitKind> {};

TEST_P(ReadFromUnitTest, ImageEqualsTheUnitAfterARead) {
    rich_unit(GetParam().version, GetParam().options);
    HandlerMode = MODE_READ_UNIT;
    write_journal({"119:01:01"});
    ASSERT_TRUE(read_from_unit().ok());
    EXPECT_EQ(program_file(), unit_file());
    EXPECT_EQ(no_data_loaded, 0);
    EXPECT_EQ(changes_pending, 0);
    EXPECT_EQ(journal_exists(), 0);
    EXPECT_EQ(link_session().link_port, nullptr);
    EXPECT_EQ(unit.lines.back(), "001");
    EXPECT_EQ(log().rfind(LOG_HEADER_START, 0), 0u);
    EXPECT_EQ(log().find("^^^LOG ERROR^^^"), std::string::npos);
    EXPECT_EQ(HandlerMode, MODE_READ_UNIT);
}

INSTANTIATE_TEST_SUITE_P(Versions, ReadFromUnitTest,
                         ::testing::Values(UnitKind{"1.50", 0x03FF}, UnitKind{"2.50", 0x0013},
                                           UnitKind{"3.10", 0x03FF}, UnitKind{"3.00", 0x00A7}),
                         [](const ::testing::TestParamInfo<UnitKind>& p) {
                             char n[32];
                             std::snprintf(n, sizeof n, "v%s_%04X", p.param.version, p.param.options);
                             for (char* c = n; *c; ++c) if (*c == '.') *c = '_';
                             return std::string(n);
                         });

TEST_F(TransferTest, ReadLogCarriesEachSectionHeaderOnceAndTheCarriedRows) {
    rich_unit("3.10", 0x03FF);
    ASSERT_TRUE(read_from_unit().ok());
    std::string l = log();
    EXPECT_EQ(occurrences(l, "** VOICE MESSAGES **"), 1);
    size_t header = l.find("** VOICE MESSAGES **");
    size_t first = l.find("VOICE MESSAGE:  1.");
    size_t second = l.find("VOICE MESSAGE:  2.");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(header, first);
    EXPECT_LT(first, second);
    EXPECT_EQ(occurrences(l, "VOICE MESSAGE:  "), 99);
    EXPECT_EQ(occurrences(l, "** SYSTEM PARAMETERS **"), 1);
    // Each call: CALL NAME from the 321 row, the file rows of the 310 record.
    EXPECT_EQ(occurrences(l, "CALL NAME:"), 150);
    EXPECT_EQ(occurrences(l, "CALL TYPE:"), 150);
    // 178 of the three-terminal group logs TAP FORMAT; 197 logs POCSAG TYPE first.
    EXPECT_EQ(occurrences(l, "TAP FORMAT:"), 3);
    size_t type = l.find("POCSAG TYPE (ALPHA=1 NUMERIC=0):");
    size_t invert = l.find("POCSAG DATA INVERT");
    ASSERT_NE(type, std::string::npos);
    EXPECT_LT(type, invert);
    EXPECT_EQ(l.find("\n\n"), std::string::npos);   // CR LF throughout
}

// Each entry is written by the settings-file handlers: every line of the log after its
// header is a line of the settings file saved from the same image (passwords masked as the
// log masks them), whole and no more often than in the file: none is cut, repeated or run
// together with what an earlier, longer entry left behind.
TEST_F(TransferTest, EveryLoggedLineIsALineOfTheSavedFile) {
    for (UnitKind u : {UnitKind{"3.10", 0x03FF}, UnitKind{"2.50", 0x0013}}) {
        SCOPED_TRACE(u.version);
        rich_unit(u.version, u.options);
        ASSERT_TRUE(read_from_unit().ok());
        for (auto& user : config.users)
            for (char* c = user.password; *c; ++c) *c = '*';
        for (auto& tap : config.tap)
            for (char* c = tap.password; *c; ++c) *c = '*';
        auto lines = [](const std::string& text) {
            std::vector<std::string> out;
            std::string line;
            for (char c : text) {
                if (c == '\r') continue;
                if (c != '\n') {
                    line += c;
                    continue;
                }
                if (!line.empty()) out.push_back(line);
                line.clear();
            }
            if (!line.empty()) out.push_back(line + "<no line end>");
            return out;
        };
        std::vector<std::string> file = lines(program_file());
        std::vector<std::string> logged = lines(log());
        ASSERT_GT(logged.size(), 1000u);
        size_t body = 0;
        while (body < logged.size() && logged[body].rfind("**", 0) == 0 &&
               logged[body].find(" **") == std::string::npos)
            ++body;   // the log's own header
        std::map<std::string, int> left;   // what the file holds and the log may still use
        for (const auto& line : file) ++left[line];
        for (size_t k = body; k < logged.size(); ++k)
            EXPECT_GE(--left[logged[k]], 0) << "log line " << k << ": " << logged[k];
    }
}

TEST_F(TransferTest, LogShowsPasswordsAsAsterisks) {
    rich_unit("3.10", 0x03FF);
    copy_text(model.image().users[0].password, "4321", 4);
    copy_text(model.image().tap[1].password, "SECRET", 6);
    ASSERT_TRUE(read_from_unit().ok());
    std::string l = log();
    EXPECT_EQ(l.find("4321"), std::string::npos);
    EXPECT_EQ(l.find("SECRET"), std::string::npos);
    EXPECT_NE(l.find("****"), std::string::npos);
    EXPECT_NE(l.find("******"), std::string::npos);
    // The image keeps them.
    EXPECT_STREQ(config.users[0].password, "4321");
    EXPECT_STREQ(config.tap[1].password, "SECRET");
}

TEST_F(TransferTest, NamesAreNotQueriedBeforeThreeButAreLogged) {
    rich_unit("2.50", 0x03FF);
    load_version("2.50");
    copy_text(config.call_lists[0].name, "DAY CREW", 16);
    ASSERT_TRUE(read_from_unit().ok());
    EXPECT_EQ(lines_starting("320"), 0);
    EXPECT_EQ(lines_starting("321"), 0);
    EXPECT_EQ(lines_starting("310"), 150);
    EXPECT_EQ(lines_starting("175"), 4);   // terminal 1 twice
    EXPECT_EQ(occurrences(log(), "CALL LIST NAME:"), 10);
    EXPECT_STREQ(config.call_lists[0].name, "DAY CREW");
}

TEST_F(TransferTest, ReplyThatTimesOutIsRetriedThreeTimesThenTheReadFails) {
    rich_unit("3.10", 0x03FF);
    write_journal({"119:01:01"});
    write_all(log_path, "old log\n");
    silent_after = 200;
    ASSERT_FALSE(read_from_unit().ok());
    // The last query was sent three times.
    ASSERT_GE(unit.lines.size(), 4u);
    size_t n = unit.lines.size();
    EXPECT_EQ(unit.lines[n - 1], "001");
    EXPECT_EQ(unit.lines[n - 2], unit.lines[n - 3]);
    EXPECT_EQ(unit.lines[n - 3], unit.lines[n - 4]);
    EXPECT_NE(unit.lines[n - 4], unit.lines[n - 5]);
    EXPECT_TRUE(ui.fake.saw("error 3"));
    EXPECT_FALSE(ui.fake.saw("transfer_cancelled"));
    EXPECT_EQ(link_session().link_port, nullptr);
    EXPECT_EQ(journal_exists(), 1);
    std::string l = log();
    EXPECT_EQ(l.rfind(LOG_HEADER_START, 0), 0u);
    EXPECT_NE(l.find("HOLIDAYS:"), std::string::npos);
    EXPECT_EQ(l.find("CANCELLED"), std::string::npos);
    EXPECT_EQ(no_data_loaded, 1);
}

TEST_F(TransferTest, EscBetweenRowsCancelsAndKeepsWhatWasLogged) {
    rich_unit("3.10", 0x03FF);
    esc_at_line = 30;
    ASSERT_FALSE(read_from_unit().ok());
    EXPECT_TRUE(ui.fake.saw("transfer_cancelled"));
    EXPECT_FALSE(ui.fake.saw("error 3"));
    EXPECT_EQ(unit.lines.back(), "001");
    EXPECT_EQ(lines_seen, 31);   // the row in flight finished, nothing after it but the sign-off
    std::string l = log();
    ASSERT_GE(l.size(), sizeof CANCEL_LINE - 1);
    EXPECT_EQ(l.substr(l.size() - (sizeof CANCEL_LINE - 1)), CANCEL_LINE);
    EXPECT_NE(l.find("SYSTEM NAME:"), std::string::npos);
    EXPECT_EQ(link_session().link_port, nullptr);
}

// A stop by signal ends the transfer as Esc does, but the log names the signal.
TEST_F(TransferTest, CancelLineNamesTheSignalThatStoppedTheTransfer) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(stop_signal_name(sig));
        rich_unit("3.10", 0x03FF);
        reset_link_state();
        lines_seen = 0;
        esc_at_line = 30;   // the stop reaches the transfer through its key test
        note_stop_signal(sig);
        const int r = read_from_unit().ok();
        clear_stop_signal();
        ASSERT_EQ(r, 0);
        const std::string expected = std::string("\r\n\r\n\r\n*** DATA TRANSFER CANCELLED BY ") + stop_signal_name(sig) + " ***\r\n";
        const std::string l = log();
        ASSERT_GE(l.size(), expected.size());
        EXPECT_EQ(l.substr(l.size() - expected.size()), expected);
    }
}

TEST_F(TransferTest, ConnectionFailureAndCancelLeaveTheLogAlone) {
    struct Case {
        const char* name;
        bool esc;
        const char* status;
        const char* dialog;
    } cases[] = {
        {"no unit", false, "FAIL", "error 3"},
        {"Esc while probing", true, "ABORTED", "link_aborted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_link_state();
        ui.fake.events.clear();
        write_all(log_path, "previous log\n");
        unit.speed = 1;   // answers at no speed
        if (c.esc) ui.fake.keys = {KEY_CODE_ESC};
        HandlerMode = MODE_READ_UNIT;
        EXPECT_FALSE(read_from_unit().ok());
        EXPECT_STREQ(status_text, c.status);
        EXPECT_TRUE(ui.fake.saw(c.dialog));
        EXPECT_EQ(log(), "previous log\n");
        EXPECT_EQ(link_session().link_port, nullptr);
    }
}

TEST_F(TransferTest, TheGeneralErrorIsGivenTheCauseOfTheFailure) {
    char device[64];
    com_device_path(com_port, device, sizeof device);
    const std::string dev = device;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool write;
        std::string cause;
    };
    const Case cases[] = {
        {"port will not open", [this] { unit.failing_speeds = {1200, 2400, 4800, 9600, 19200}; }, false,
         dev + ": cannot be opened"},
        // Whole on the dialog's 37-column prompt line: the COM port rather than its device.
        {"port held by another program", [this] { unit.open_errno = EBUSY; }, false,
         ": COM1 is in use by another program"},
        {"no such device", [this] { unit.open_errno = ENOENT; }, false,
         dev + ": No such file or directory"},
        {"no unit", [this] { unit.speed = 1; }, false, dev + ": no answer at any speed"},
        {"reply times out", [this] { rich_unit("3.10", 0x03FF); silent_after = 200; }, false,
         dev + ": no reply from the unit"},
        {"reply not understood", [this] {
             rich_unit("3.10", 0x03FF);
             unit.respond = [this](const std::string& line) {
                 if (line.rfind("107", 0) == 0) return std::string("CALL ME LATER\r");
                 char reply[sim::SIM_REPLY_SIZE];
                 int n = model.handle_line(line.c_str(), reply, sizeof reply);
                 return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
             };
         }, false, "reply to 107: CALL ME LATER"},
        {"command refused", [this] {
             rich_unit("3.10", 0x03FF);
             fill_rich_config("3.10", 0x03FF);
             model.set_nak_code("108");
         }, true, dev + ": unit refused command 108"},
    };
    const auto answer = unit.respond;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_link_state();
        reset_config_image();
        unit.failing_speeds.clear();
        unit.open_errno = 0;
        unit.speed = 19200;
        unit.respond = answer;
        silent_after = -1;
        ui.fake.events.clear();
        ui.fake.causes.clear();
        c.arrange();
        HandlerMode = c.write ? MODE_WRITE_UNIT : MODE_READ_UNIT;
        EXPECT_FALSE((c.write ? write_all_settings() : read_from_unit()).ok());
        HandlerMode = MODE_IDLE;
        ASSERT_TRUE(ui.fake.saw(c.write ? "error 4" : "error 3"));
        EXPECT_EQ(ui.fake.causes.back(), c.cause);
        // Past the connection the log ends with the cause whole; before it there is no log.
        const std::string name = c.name;
        const bool connected = name == "reply times out" || name == "reply not understood" || name == "command refused";
        ASSERT_EQ(std::filesystem::exists(log_path), connected);
        const std::string text = log();
        if (connected) {
            const std::string end = ": " + c.cause + " ***\r\n";
            ASSERT_GE(text.size(), end.size());
            EXPECT_EQ(text.substr(text.size() - end.size()), end);
            EXPECT_NE(text.rfind("\r\n*** DATA TRANSFER FAILED AT "), std::string::npos) << text;
            std::filesystem::remove(log_path);
        }
    }
}

TEST_F(TransferTest, LogThatCannotBeOpenedShowsTheNoticeAndTheTransferGoesOn) {
    rich_unit("3.10", 0x03FF);
    std::string bad = (dir / "no-such-dir" / "transfer.log").string();
    set_transfer_log_path(bad.c_str());
    ASSERT_TRUE(read_from_unit().ok());
    int notices = 0;
    for (const auto& e : ui.fake.events) notices += e == "file_notice";
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(program_file(), unit_file());
}

// A full disk partway through: the transfer goes on, the notice names the system's reason
// once, and the log's failure is kept for the caller.
TEST_F(TransferTest, LogThatFillsTheDiskIsSaidWithTheReason) {
    rich_unit("3.10", 0x03FF);
    const int status = with_file_size_limit(2000, [&] {
        if (!read_from_unit().ok()) return 1;
        int notices = 0;
        for (const auto& e : ui.fake.events) notices += e.rfind("notice ", 0) == 0 || e == "file_notice";
        if (notices != 1) return 2;
        if (ui.fake.first_starting("notice ") !=
            "notice TRANSFER LOG NOT WRITTEN: transfer.log: File too large; the log is incomplete.")
            return 3;
        return std::string(transfer_log_problem()) == std::strerror(EFBIG) ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
    EXPECT_LE(log().size(), 2000u);
    ASSERT_TRUE(read_from_unit().ok());
    EXPECT_STREQ(transfer_log_problem(), "") << "a log written whole has no problem";
}

// --- Write ALL Settings -----------------------------------------------------------------

TEST_F(TransferTest, WriteAllMakesTheUnitEqualTheImage) {
    struct Case {
        const char* version;
        std::int16_t options;
    } cases[] = {{"3.10", 0x03FF}, {"2.50", 0x03FF}, {"1.50", 0x0057}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        reset_link_state();
        sim::UnitIdentity id;
        copy_text(id.version, c.version, 9);
        id.options = c.options;
        model.reset(id);
        fill_rich_config(c.version, c.options);
        changes_pending = 1;
        write_journal({"119:01:01"});
        ASSERT_TRUE(write_all_settings().ok());
        // The unit keeps its own voice memory figure; everything else came from the image.
        config.system.remaining_voice_memory =
            static_cast<std::int16_t>(model.voice_available());
        if (system_version < 3.0) {
            // Units before 3.0 hold no list, call or message names.
            for (auto& list : config.call_lists) list.name[0] = '\0';
            for (auto& list : config.calls)
                for (auto& call : list) call.name[0] = '\0';
            for (auto& m : config.voice_messages) m.name[0] = '\0';
        }
        EXPECT_EQ(unit_file(), program_file());
        EXPECT_EQ(changes_pending, 1);
        EXPECT_EQ(journal_exists(), 1);   // the write dialog deletes it on success
        EXPECT_EQ(link_session().link_port, nullptr);
        EXPECT_EQ(current_unit_channel, nullptr);
    }
}

TEST_F(TransferTest, WriteAfterReadingAThreeXUnitKeepsItsSpeed) {
    // Nothing loaded: the first read meets a version new to the program; the write that
    // follows meets the same version and must send the unit's own speed back, not 19200.
    rich_unit("3.10", 0x03FF);
    model.image().system.rs232_baud = 1;
    HandlerMode = MODE_READ_UNIT;
    ASSERT_TRUE(read_from_unit().ok());
    ASSERT_EQ(config.system.rs232_baud, 1);
    unit.lines.clear();
    ASSERT_TRUE(write_all_settings().ok());
    EXPECT_EQ(lines_starting("110"), 1);
    EXPECT_EQ(lines_starting("1101"), 1);
    EXPECT_EQ(model.image().system.rs232_baud, 1);
    EXPECT_EQ(config.system.rs232_baud, 1);
}

TEST_F(TransferTest, RejectedCommandIsTriedThreeTimesThenTheWriteFails) {
    rich_unit("3.10", 0x03FF);
    fill_rich_config("3.10", 0x03FF);
    model.set_nak_code("108");
    ASSERT_FALSE(write_all_settings().ok());
    EXPECT_EQ(lines_starting("108"), 3);
    EXPECT_TRUE(ui.fake.saw("error 4"));
    EXPECT_EQ(unit.lines.back(), "001");
    EXPECT_EQ(lines_starting("110"), 0);   // nothing after the failed row
    EXPECT_EQ(log().find("CANCELLED"), std::string::npos);
}

// --- Answers late or out of step ---------------------------------------------------------

// The unit answers one line after the program's time-out (its answer to the retry follows
// behind), or from one line on answers each line with its answer to the line before.
// Every transfer of every firmware generation ends exactly right, or fails with the row
// named in the log: never a success holding another row's values.
TEST_F(TransferTest, LateOrLaggingAnswersEndExactlyRightOrFailNamingTheRow) {
    enum class Fault { Late, Lag };
    enum class Kind { Read, WriteAll, WriteChanges };
    struct Case {
        const char* what;
        Fault fault;
        Kind kind;
        int line;   // of the unit's count, probes and identity included
        bool succeeds;
    };
    const Case cases[] = {
        {"late, read", Fault::Late, Kind::Read, 300, true},
        {"late, write all", Fault::Late, Kind::WriteAll, 300, true},
        {"late, changes only", Fault::Late, Kind::WriteChanges, 7, true},
        {"late, the walk's first row", Fault::Late, Kind::Read, 5, true},
        {"lag, read", Fault::Lag, Kind::Read, 300, false},
        {"lag, read from the walk's first row", Fault::Lag, Kind::Read, 5, false},
        {"lag, write all", Fault::Lag, Kind::WriteAll, 300, false},
        {"lag, changes only", Fault::Lag, Kind::WriteChanges, 7, false},
    };
    const UnitKind units[] = {{"1.50", 0x03FF}, {"2.50", 0x0013}, {"3.10", 0x03FF}};
    std::string previous;
    const Case* now = nullptr;
    unit.respond = [&](const std::string& line) {
        ++lines_seen;
        char reply[sim::SIM_REPLY_SIZE];
        const int n = model.handle_line(line.c_str(), reply, sizeof reply);
        std::string own(reply, static_cast<size_t>(n > 0 ? n : 0));
        // The late answer comes after the time-out, the answer to the retry a second after it.
        const bool late = now->fault == Fault::Late;
        unit.reply_delay = late && lines_seen == now->line ? 6 : late && lines_seen == now->line + 1 ? 3 : 0;
        if (now->fault == Fault::Lag && lines_seen >= now->line) std::swap(own, previous);
        else previous = own;
        return own;
    };
    // What a unit before 3.0 keeps of the image: no names of lists, calls and messages.
    auto as_the_unit_holds = [] {
        if (system_version >= 3.0) return;
        for (auto& list : config.call_lists) list.name[0] = '\0';
        for (auto& list : config.calls)
            for (auto& call : list) call.name[0] = '\0';
        for (auto& m : config.voice_messages) m.name[0] = '\0';
    };
    for (const UnitKind& u : units) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(u.version) + ": " + c.what);
            now = &c;
            lines_seen = 0;
            previous.clear();
            reset_link_state();
            unit.lines.clear();
            write_all(log_path, "");
            rich_unit(u.version, u.options);
            int result = 0;
            if (c.kind == Kind::Read) {
                HandlerMode = MODE_READ_UNIT;
                result = read_from_unit().ok();
                HandlerMode = MODE_IDLE;
            } else {
                fill_rich_config(u.version, u.options);
                as_the_unit_holds();
                if (c.kind == Kind::WriteAll) {
                    model.reset(sim::UnitIdentity{"M8420", {}, u.options});
                    copy_text(model.image().system.version_text, u.version, 9);
                    result = write_all_settings().ok();
                } else {
                    copy_text(config.system.system_name, "SOUTH LAKE", 20);
                    config.system.menu_timeout = 9;
                    copy_text(config.paging_text[13], "TANK LOW", 40);
                    config.holidays[4].tm_mday = 9;
                    write_journal({"119:01:01", "108:01:01", "228:13:01", "104:05:01", "229:13:01", "310:03:07"});
                    result = write_changes_only().ok();
                }
                config.system.remaining_voice_memory = static_cast<std::int16_t>(model.voice_available());
            }
            EXPECT_EQ(result, c.succeeds ? 1 : 0);
            if (result) {
                EXPECT_EQ(program_file(), unit_file());
                EXPECT_EQ(log().find("FAILED"), std::string::npos);
            } else {
                EXPECT_NE(log().find("\r\n*** DATA TRANSFER FAILED AT "), std::string::npos);
                EXPECT_TRUE(ui.fake.saw("error 3") || ui.fake.saw("error 4"));
            }
            EXPECT_EQ(link_session().link_port, nullptr);
        }
    }
}

// --- Write CHANGES Only -----------------------------------------------------------------

TEST_F(TransferTest, ChangesOnlyReplaysEveryLine) {
    rich_unit("3.10", 0x03FF);
    fill_rich_config("3.10", 0x03FF);
    write_journal({"119:01:01", "247:07:01", "119:01:01", "", "* a remark", "104:05:01",
                   "310:03:07", "003:00:00"});
    ASSERT_TRUE(write_changes_only().ok());
    std::vector<std::string> sent;
    for (const auto& l : unit.lines)
        if (l != "000" && l != "002?" && l != "003?" && l != "001") sent.push_back(l);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].substr(0, 3), "119");
    EXPECT_EQ(sent[1].substr(0, 5), "24707");
    EXPECT_EQ(sent[2], sent[0]);
    EXPECT_EQ(sent[3].substr(0, 5), "10405");
    EXPECT_EQ(sent[4].substr(0, 7), "3100307");
    std::string l = log();
    EXPECT_EQ(l.find("** "), l.find("**           MODEL"));   // no section headers
    EXPECT_EQ(occurrences(l, "** SYSTEM PARAMETERS **"), 0);
    EXPECT_EQ(occurrences(l, "SYSTEM NAME:"), 2);
    EXPECT_EQ(occurrences(l, "CALL TYPE:"), 1);
    EXPECT_EQ(occurrences(l, "SYSTEM VERSION:"), 1);
    EXPECT_EQ(link_session().link_port, nullptr);
}

// An entry no unit takes, behind a good one: the write fails before anything is sent, a
// notice names the journal's line and why (not the unit), and the journal stays.
TEST_F(TransferTest, BadJournalEntryFailsTheWriteBeforeAnythingIsSent) {
    const struct {
        const char* entry;
        const char* version;
        const char* why;
    } cases[] = {
        {"310:11:01", "3.10", "310:11:01 is outside the call lists"},
        {"310:03:16", "3.10", "310:03:16 is outside the calls of a list"},
        {"247:25:01", "3.10", "247:25:01 is outside the analog points"},
        {"247:-1:01", "3.10", "247:-1:01 is outside the analog points"},
        {"104:21:01", "3.10", "104:21:01 is outside the holidays"},
        {"104:00:01", "3.10", "104:00:01 is outside the holidays"},
        {"235:65:01", "3.10", "235:65:01 is outside the digital points"},
        {"175:04:01", "3.10", "175:04:01 is outside the TAP terminals"},
        {"219:00:01", "3.10", "219:00:01 is outside the voice messages"},
        {"119:-1:01", "3.10", "119:-1:01 has a negative index"},
        {"999:01:01", "3.10", "999:01:01 names no parameter"},
        {"abc", "3.10", "\"abc\" is not an entry (code:index:index)"},
        {"247:07", "3.10", "\"247:07\" is not an entry (code:index:index)"},
        {"310:11:01", "1.20", "310:11:01 is outside the call lists"},
        {"175:04:01", "2.10", "175:04:01 is outside the TAP terminals"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        rich_unit(c.version, 0x03FF);
        fill_rich_config(c.version, 0x03FF);
        reset_link_state();
        unit.lines.clear();
        ui.fake.events.clear();
        ui.fake.causes.clear();
        write_journal({"119:01:01", c.entry});
        EXPECT_FALSE(write_changes_only().ok());
        EXPECT_EQ(lines_starting("119"), 0) << "nothing is sent";
        EXPECT_FALSE(ui.fake.saw("error 4"));
        EXPECT_EQ(ui.fake.first_starting("notice "),
                  std::string("notice CHANGES NOT WRITTEN: changes.dat line 10: ") + c.why + ".");
        EXPECT_STREQ(status_text, "FAIL");
        EXPECT_STREQ(config.system.system_name, "NORTH RIVER PUMPS");
        EXPECT_EQ(journal_exists(), 1);
        EXPECT_EQ(link_session().link_port, nullptr);
    }
}

TEST_F(TransferTest, ChangesOnlyWithOnlyTheHeaderWritesNothing) {
    rich_unit("3.10", 0x03FF);
    write_journal({});
    ASSERT_TRUE(write_changes_only().ok());
    EXPECT_EQ(unit.lines, (std::vector<std::string>{"000", "000", "002?", "003?", "001"}));
}

TEST_F(TransferTest, ChangesOnlyFailureEndsWithTheCancelLineAndKeepsTheJournal) {
    rich_unit("3.10", 0x03FF);
    fill_rich_config("3.10", 0x03FF);
    model.set_nak_code("108");
    write_journal({"119:01:01", "108:01:01", "107:01:01"});
    ASSERT_FALSE(write_changes_only().ok());
    EXPECT_EQ(lines_starting("108"), 3);
    EXPECT_EQ(lines_starting("107"), 0);
    EXPECT_TRUE(ui.fake.saw("error 4"));
    EXPECT_TRUE(ui.fake.saw("transfer_cancelled"));
    EXPECT_STREQ(status_text, "FAIL");
    std::string l = log();
    EXPECT_EQ(l.substr(l.size() - (sizeof CANCEL_LINE - 1)), CANCEL_LINE);
    EXPECT_NE(l.find("SYSTEM NAME:"), std::string::npos);
    char device[64];
    com_device_path(com_port, device, sizeof device);
    EXPECT_NE(l.find("*** DATA TRANSFER FAILED AT "), std::string::npos) << l;
    EXPECT_NE(l.find(std::string(": ") + device + ": unit refused command 108 ***\r\n"), std::string::npos) << l;
    EXPECT_EQ(journal_exists(), 1);
}

TEST_F(TransferTest, ChangesOnlyWithoutAJournalShowsTheNotice) {
    rich_unit("3.10", 0x03FF);
    load_version("3.10");   // no version change, so the identity read adds no entry
    ASSERT_FALSE(write_changes_only().ok());
    EXPECT_TRUE(ui.fake.saw("file_notice"));
    EXPECT_EQ(unit.lines.back(), "001");
    EXPECT_EQ(link_session().link_port, nullptr);
}

// --- Units that cannot be identified, refusals, the log's name ---------------------------

// A unit whose identity the program cannot use is never read or written: every transfer
// fails with its dialog, sends nothing past the identity queries, keeps the image and the
// journal, and the log says why.
TEST_F(TransferTest, UnitThatCannotBeIdentifiedFailsEveryTransfer) {
    const std::string flood = [] {
        std::string f;
        for (int k = 0; k < 40; ++k) f += "X\r";
        return f;
    }();
    struct Case {
        const char* name;
        std::string type_reply, version_reply;   // "" answers from the unit model
        const char* reason;                      // in the log, "" for none
    } cases[] = {
        {"version not a number", "", "V3.0\r", "system version \"V3.0\" is not a number"},
        {"version below the family", "", "0.5\r", "system version 0.5 is below 1.0"},
        {"line flood", flood, flood, "system version \"X\" is not a number"},
        {"type refused", REJECT, "", ""},
        {"version refused", "", REJECT, ""},
    };
    enum Kind { READ, WRITE_ALL, CHANGES };
    for (const Case& c : cases) {
        for (Kind kind : {READ, WRITE_ALL, CHANGES}) {
            SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(kind));
            rich_unit("3.10", 0x03FF);
            fill_rich_config("3.10", 0x03FF);   // the user's settings, loaded from a file
            no_data_loaded = 0;
            const ConfigImage before = config;
            reset_link_state();
            unit.lines.clear();
            ui.fake.events.clear();
            write_journal({"247:07:01", "119:01:01"});
            const std::string journal_text = read_all(journal);
            write_all(log_path, "previous log\n");
            unit.respond = [this, &c](const std::string& line) {
                if (line == "002?" && !c.type_reply.empty()) return c.type_reply;
                if (line == "003?" && !c.version_reply.empty()) return c.version_reply;
                char reply[sim::SIM_REPLY_SIZE];
                int n = model.handle_line(line.c_str(), reply, sizeof reply);
                return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
            };
            int r = 0;
            if (kind == READ) r = read_from_unit().ok();
            if (kind == WRITE_ALL) r = write_all_settings().ok();
            if (kind == CHANGES) r = write_changes_only().ok();
            EXPECT_EQ(r, 0);
            EXPECT_STREQ(status_text, "FAIL");
            EXPECT_TRUE(ui.fake.saw(kind == READ ? "error 3" : "error 4"));
            for (const std::string& l : unit.lines) {
                EXPECT_TRUE(l == "000" || l == "002?" || l == "003?") << "sent " << l;
            }
            EXPECT_EQ(std::memcmp(&config, &before, sizeof config), 0) << "the image changed";
            EXPECT_EQ(no_data_loaded, 0);
            EXPECT_EQ(read_all(journal), journal_text);
            EXPECT_EQ(link_session().link_port, nullptr);
            if (*c.reason) {
                EXPECT_EQ(log(), std::string(LOG_HEADER_START) +
                                     "**           --------------------------------------\r\n\r\n"
                                     "** This file records all successfully transferred parameters when\r\n"
                                     "** reading from, or writing to, the Model 8420. If you think you\r\n"
                                     "** are losing information during a data transfer, you can compare\r\n"
                                     "** this file to your saved configuration file.\r\n\r\n"
                                     "\r\n\r\n\r\n*** UNIT NOT IDENTIFIED: " + c.reason + " ***\r\n");
            } else {
                EXPECT_EQ(log(), "previous log\n") << "no answer: the connection failed";
            }
        }
    }
}

// A NAK in reply to a query is the unit refusing it: the row is tried three times and the
// read fails; the byte is never stored, logged or saved as a value.
TEST_F(TransferTest, NakInReplyToAQueryIsAFailedAttemptNeverAValue) {
    rich_unit("3.10", 0x03FF);
    model.set_nak_code("235");   // the digital point names
    fill_rich_config("3.10", 0x03FF);
    const std::string before = config.digital[0].name;
    ASSERT_FALSE(read_from_unit().ok());
    EXPECT_EQ(lines_starting("23501?"), TRANSFER_ATTEMPTS);
    EXPECT_EQ(lines_starting("23502?"), 0);
    EXPECT_TRUE(ui.fake.saw("error 3"));
    EXPECT_EQ(config.digital[0].name, before);
    EXPECT_EQ(log().find('\x15'), std::string::npos);
    for (const auto& d : config.digital) EXPECT_EQ(std::strchr(d.name, '\x15'), nullptr);
    EXPECT_EQ(unit.lines.back(), "001");
}

// An older unit refuses the queries of what came with firmware 3.0 (the speed, the voice
// message names); those rows' handlers take nothing from the reply there, so the refusal
// passes at the first attempt and the query is still sent. A refusal of a row the handler
// does take as a value fails the read at every version.
TEST_F(TransferTest, RefusalFailsTheReadOnlyWhereTheReplyIsAValue) {
    struct Case {
        const char* version;
        const char* nak_code;   // refused besides what the firmware lacks, "" for none
        int result;
        const char* refused_query;
        int times_sent;
    } cases[] = {
        {"1.50", "", 1, "110?", 1},
        {"2.50", "", 1, "110?", 1},
        {"2.50", "", 1, "21901?", 1},
        {"2.99", "", 1, "21999?", 1},
        {"2.50", "235", 0, "23501?", TRANSFER_ATTEMPTS},
        {"3.10", "110", 0, "110?", TRANSFER_ATTEMPTS},
        {"3.10", "219", 0, "21901?", TRANSFER_ATTEMPTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.refused_query);
        reset_link_state();
        ui.fake.events.clear();
        rich_unit(c.version, 0x03FF);
        model.set_nak_code(c.nak_code);
        unit.lines.clear();
        HandlerMode = MODE_READ_UNIT;
        EXPECT_EQ(read_from_unit().ok() ? 1 : 0, c.result);
        EXPECT_EQ(std::count(unit.lines.begin(), unit.lines.end(), c.refused_query), c.times_sent);
        EXPECT_EQ(ui.fake.saw("error 3"), c.result == 0);
        EXPECT_EQ(unit.lines.back(), "001");
        if (c.result == 1) {
            EXPECT_EQ(program_file(), unit_file());
        }
    }
}

// The rows whose refusal the read lets pass are exactly those whose handler takes nothing
// from the reply at that version: handed the refusal, it succeeds and the image keeps its
// speed and names.
TEST_F(TransferTest, RowsWhoseRefusalPassesTakeNothingFromTheReply) {
    for (const char* version : {"1.50", "2.50", "3.10"}) {
        SCOPED_TRACE(version);
        fill_rich_config("3.10", 0x03FF);
        load_version(version);
        const ConfigImage before = config;
        std::vector<std::string> passed;
        ScopedHandlerMode mode(MODE_READ_UNIT);
        for (std::int16_t row = 0; row < PARAM_ROW_COUNT; ++row) {
            if (reply_taken_as_value(row)) continue;
            passed.push_back(ParamTable[row].code);
            char text[PARAM_TEXT_SIZE] = "\x15";
            EXPECT_EQ(call_row_handler(text, 1, 1, row, nullptr), 1) << ParamTable[row].code;
        }
        if (system_version >= 3.0)
            EXPECT_TRUE(passed.empty());
        else
            EXPECT_EQ(passed, (std::vector<std::string>{"110", "320", "321", "219"}));
        EXPECT_EQ(config.system.rs232_baud, before.system.rs232_baud);
        EXPECT_STREQ(config.call_lists[0].name, before.call_lists[0].name);
        EXPECT_STREQ(config.calls[0][0].name, before.calls[0][0].name);
        EXPECT_STREQ(config.voice_messages[1].name, before.voice_messages[1].name);
    }
}

// Write ALL and CHANGES Only send an older unit nothing under the codes it does not hold,
// even where the journal names them.
TEST_F(TransferTest, WritesToOlderUnitsSendNoCodeOfLaterFirmware) {
    for (const char* version : {"1.50", "2.50"}) {
        for (bool changes_only : {false, true}) {
            SCOPED_TRACE(std::string(version) + (changes_only ? " changes" : " all"));
            reset_link_state();
            rich_unit(version, 0x03FF);
            fill_rich_config(version, 0x03FF);
            write_journal({"110:00:00", "119:01:01", "219:05:01", "320:02:01", "321:02:03"});
            unit.lines.clear();
            HandlerMode = MODE_WRITE_UNIT;
            EXPECT_TRUE((changes_only ? write_changes_only() : write_all_settings()).ok());
            EXPECT_EQ(lines_starting("119"), 1);
            for (const char* code : {"110", "219", "320", "321"}) EXPECT_EQ(lines_starting(code), 0) << code;
        }
    }
}

// Whatever stands at the log's name, a transfer never hangs in opening it and never
// writes through it; the notice names the problem and the transfer goes on.
TEST_F(TransferTest, LogNameThatIsNoPlainFileIsNeverWrittenThrough) {
    namespace fs = std::filesystem;
    const std::string victim = (dir / "victim.txt").string();
    const std::string gone = (dir / "gone.txt").string();
    struct Case {
        const char* name;
        int kind;   // 0 link to a file, 1 dangling link, 2 FIFO, 3 directory
        const char* problem;
    } cases[] = {
        {"link to a file", 0, "is a symbolic link"},
        {"dangling link", 1, "is a symbolic link"},
        {"FIFO nobody reads", 2, "is not a plain file"},
        {"directory", 3, "is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rich_unit("3.10", 0x03FF);
        reset_link_state();
        ui.fake.events.clear();
        fs::remove_all(log_path);
        fs::remove(gone);
        write_all(victim, "someone else's file\n");
        if (c.kind == 0) fs::create_symlink(victim, log_path);
        if (c.kind == 1) fs::create_symlink(gone, log_path);
        if (c.kind == 2) {
            ASSERT_EQ(::mkfifo(log_path.c_str(), 0600), 0);
        }
        if (c.kind == 3) fs::create_directory(log_path);
        ASSERT_TRUE(read_from_unit().ok());
        EXPECT_EQ(program_file(), unit_file());
        int notices = 0;
        for (const auto& e : ui.fake.events) notices += e.rfind("notice ", 0) == 0 || e == "file_notice";
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(ui.fake.first_starting("notice "), std::string("notice TRANSFER LOG NOT WRITTEN: transfer.log ") +
                                                          c.problem + "; nothing is logged.");
        EXPECT_EQ(read_all(victim), "someone else's file\n");
        EXPECT_FALSE(fs::exists(gone));
    }
}

// The log is opened once for the whole transfer; its entries are collected and reach the
// disk as each clock second ends, so a crash loses at most the last second of them.
TEST_F(TransferTest, LogStaysOpenAndIsOnDiskWithinASecond) {
    rich_unit("3.10", 0x03FF);
    auto log_handles = [this] {
        int n = 0;
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            std::error_code e2;
            n += std::filesystem::read_symlink(fd.path(), e2) == std::filesystem::path(log_path);
        }
        return n;
    };
    // Sizes seen at queries of 220 while the clock stands still, and at queries of 105,
    // before each of which the clock moves on a second.
    std::vector<std::size_t> still, moving;
    int most_handles = 0;
    unit.respond = [&](const std::string& line) {
        if (line.rfind("220", 0) == 0) still.push_back(read_all(log_path).size());
        if (line.rfind("105", 0) == 0) {
            moving.push_back(read_all(log_path).size());
            fake_clock.advance(1);
        }
        most_handles = std::max(most_handles, log_handles());
        char reply[sim::SIM_REPLY_SIZE];
        int n = model.handle_line(line.c_str(), reply, sizeof reply);
        return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
    };
    ASSERT_TRUE(read_from_unit().ok());
    EXPECT_EQ(most_handles, 1);
    EXPECT_EQ(log_handles(), 0) << "closed when the transfer ended";
    ASSERT_GE(still.size(), 20u);
    // Within a second only a full buffer sends entries out, never each entry on its own.
    const std::set<std::size_t> distinct(still.begin(), still.end());
    EXPECT_LE(distinct.size(), still.size() / 4) << "entries within one second go out together";
    ASSERT_GE(moving.size(), 5u);
    for (std::size_t k = 1; k < moving.size(); ++k)
        EXPECT_GT(moving[k], moving[k - 1]) << "a second passed and the entry before query " << k
                                            << " was not on disk yet";
    EXPECT_GT(read_all(log_path).size(), moving.back()) << "the rest goes out as the log closes";
}

// What transfer.log held on disk at each dialog and as the busy indicator closed.
class LogAtEventsUi : public FakeUi {
public:
    std::string path;
    std::vector<std::pair<std::string, std::string>> seen;   // event, the log's text then

    void general_error_dialog(int code) override {
        note("error " + std::to_string(code));
        FakeUi::general_error_dialog(code);
    }
    void transfer_cancelled_dialog() override {
        note("transfer_cancelled");
        FakeUi::transfer_cancelled_dialog();
    }
    void busy_close() override {
        note("busy_close");
        FakeUi::busy_close();
    }

private:
    void note(const std::string& event) {
        // The search for the unit closes its indicator too: only the transfer's last counts.
        if (event == "busy_close")
            std::erase_if(seen, [](const auto& e) { return e.first == "busy_close"; });
        seen.emplace_back(event, read_all(path));
    }
};

// While the clock stands still no second ends, yet every entry of a failed or cancelled
// transfer is on disk before its dialog opens (the user may leave it open, the power may
// go), and every entry of any transfer as it ends; the cancel line comes before the
// cancelled dialog.
TEST_F(TransferTest, LogIsOnDiskBeforeEachDialogAndAtEveryEnd) {
    enum Kind { Read, WriteAll, WriteChanges };
    const struct {
        const char* name;
        Kind kind;
        const char* nak;   // refused by the unit, "" none
        int esc_at;        // Esc pressed with this line, 0 none
        int result;
        // The events, each with what the log lacks then: "" nothing, "cancel" the cancel line.
        std::vector<std::pair<std::string, std::string>> events;
    } cases[] = {
        {"read refused half way", Read, "235", 0, 0, {{"busy_close", ""}, {"error 3", ""}}},
        {"write refused", WriteAll, "108", 0, 0, {{"busy_close", ""}, {"error 4", ""}}},
        {"changes refused", WriteChanges, "108", 0, 0,
         {{"busy_close", "cancel"}, {"error 4", "cancel"}, {"transfer_cancelled", ""}}},
        {"read cancelled", Read, "", 30, 0, {{"busy_close", "cancel"}, {"transfer_cancelled", ""}}},
        {"read done", Read, "", 0, 1, {{"busy_close", ""}}},
        {"changes done", WriteChanges, "", 0, 1, {{"busy_close", ""}}},
    };
    const auto plain_unit = unit.respond;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unit.respond = plain_unit;
        rich_unit("3.10", 0x03FF);
        if (c.kind != Read) fill_rich_config("3.10", 0x03FF);
        model.set_nak_code(c.nak);
        reset_link_state();
        lines_seen = 0;
        esc_at_line = 0;
        LogAtEventsUi events;
        events.path = log_path;
        set_ui(&events);
        if (c.esc_at) {
            unit.respond = [this, &events, &c](const std::string& line) {
                if (++lines_seen == c.esc_at) events.keys.push_back(KEY_CODE_ESC);
                char reply[sim::SIM_REPLY_SIZE];
                int n = model.handle_line(line.c_str(), reply, sizeof reply);
                return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
            };
        }
        if (c.kind == WriteChanges) write_journal({"119:01:01", "104:05:01", "108:01:01", "107:01:01"});
        const int r =
            (c.kind == Read ? read_from_unit() : c.kind == WriteAll ? write_all_settings() : write_changes_only()).ok();
        set_ui(&ui.fake);
        EXPECT_EQ(r, c.result);
        const std::string final_log = log();
        ASSERT_NE(final_log.find("SYSTEM NAME:"), std::string::npos) << "entries were logged";
        std::vector<std::string> names;
        for (const auto& [event, text] : events.seen) names.push_back(event);
        std::vector<std::string> expected_names;
        for (const auto& [event, lacks] : c.events) expected_names.push_back(event);
        EXPECT_EQ(names, expected_names);
        for (std::size_t k = 0; k < events.seen.size() && k < c.events.size(); ++k) {
            SCOPED_TRACE(events.seen[k].first);
            const std::string expected = c.events[k].second == "cancel"
                                             ? final_log.substr(0, final_log.size() - (sizeof CANCEL_LINE - 1))
                                             : final_log;
            EXPECT_EQ(events.seen[k].second.size(), expected.size());
            EXPECT_EQ(events.seen[k].second, expected);
        }
    }
}

// The terminal's input as a wait for a reply watches it: the fake screen's keys and its
// stop request, or (stuck) input that never gives a key, as a screen too small to take them.
class KeyWatch {
public:
    explicit KeyWatch(FakeUi& ui, bool stuck = false) {
        ui_ = &ui;
        stuck_ = stuck;
        watch_.pending = [] { return stuck_ || !ui_->keys.empty() || ui_->closed; };
        set_serial_input_watch(&watch_);
    }
    ~KeyWatch() { set_serial_input_watch(nullptr); }

private:
    static inline FakeUi* ui_ = nullptr;
    static inline bool stuck_ = false;
    SerialInputWatch watch_;
};

// With the keys watched in the reply's wait, a transfer tests them only when input came:
// the read costs no key test per exchange, yet Esc and a stop still end it where they
// came, and input that gives no key cannot keep every wait awake.
TEST_F(TransferTest, KeysWatchedWithTheReplyAreTestedOnlyWhenInputCame) {
    struct Case {
        const char* name;
        bool watched, stuck;
    };
    for (const Case c : {Case{"unwatched", false, false}, Case{"watched", true, false},
                         Case{"stuck input", true, true}}) {
        SCOPED_TRACE(c.name);
        rich_unit("3.10", 0x03FF);
        reset_link_state();
        lines_seen = 0;
        esc_at_line = 0;
        ui.fake.polls = 0;
        unit.reply_after_wait = true;
        std::unique_ptr<KeyWatch> watch;
        if (c.watched) watch = std::make_unique<KeyWatch>(ui.fake, c.stuck);
        ASSERT_TRUE(read_from_unit().ok());
        EXPECT_EQ(program_file(), unit_file());
        if (!c.watched) EXPECT_GE(ui.fake.polls, lines_seen - 10) << "a key test for each row";
        else if (!c.stuck) EXPECT_LE(ui.fake.polls, 20) << "key tests of the connection only";
        else EXPECT_LE(ui.fake.polls, 3 * lines_seen) << "a bounded number of looks";

        if (c.stuck) continue;
        for (bool by_signal : {false, true}) {
            SCOPED_TRACE(by_signal ? "stop" : "Esc");
            rich_unit("3.10", 0x03FF);
            reset_link_state();
            ui.fake.events.clear();
            ui.fake.keys.clear();
            ui.fake.closed = false;
            lines_seen = 0;
            unit.respond = [&](const std::string& line) {
                ++lines_seen;
                if (lines_seen == 30) {
                    if (by_signal) ui.fake.closed = true;
                    else ui.fake.keys.push_back(KEY_CODE_ESC);
                }
                char reply[sim::SIM_REPLY_SIZE];
                int n = model.handle_line(line.c_str(), reply, sizeof reply);
                return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
            };
            ASSERT_FALSE(read_from_unit().ok());
            EXPECT_TRUE(ui.fake.saw("transfer_cancelled"));
            EXPECT_FALSE(ui.fake.saw("error 3"));
            EXPECT_EQ(lines_seen, 31) << "the row in flight, then the sign-off";
            EXPECT_EQ(unit.lines.back(), "001");
            const std::string l = log();
            ASSERT_GE(l.size(), sizeof CANCEL_LINE - 1);
            EXPECT_EQ(l.substr(l.size() - (sizeof CANCEL_LINE - 1)), CANCEL_LINE);
            ui.fake.closed = false;
        }
        unit.respond = [this](const std::string& line) {
            ++lines_seen;
            char reply[sim::SIM_REPLY_SIZE];
            int n = model.handle_line(line.c_str(), reply, sizeof reply);
            return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
        };
    }
}

// Esc, or a stop request (a signal, the terminal gone), while the unit is silent cancels at
// once: no retries, no time-outs run out, the sign-off tried once and waited for briefly,
// the cancel line logged.
TEST_F(TransferTest, EscOrStopDuringASilentWaitCancelsPromptly) {
    enum Kind { READ, WRITE_ALL, CHANGES };
    for (bool by_signal : {false, true}) {
        for (Kind kind : {READ, WRITE_ALL, CHANGES}) {
            SCOPED_TRACE(std::string(by_signal ? "stop" : "Esc") + " / " + std::to_string(kind));
            rich_unit("3.10", 0x03FF);
            fill_rich_config("3.10", 0x03FF);
            no_data_loaded = 0;
            load_version("3.10");
            reset_link_state();
            unit.lines.clear();
            ui.fake.events.clear();
            ui.fake.keys.clear();
            ui.fake.closed = false;
            write_journal({"247:07:01", "119:01:01", "119:02:01"});
            lines_seen = 0;
            const int silent_from = kind == CHANGES ? 7 : 30;   // the connection takes five lines
            std::int64_t silent_at = 0;
            unit.respond = [&](const std::string& line) {
                ++lines_seen;
                if (lines_seen < silent_from) {
                    char reply[sim::SIM_REPLY_SIZE];
                    int n = model.handle_line(line.c_str(), reply, sizeof reply);
                    return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
                }
                if (lines_seen == silent_from) {
                    silent_at = fake_clock.now;
                    if (by_signal) ui.fake.closed = true;
                    else ui.fake.keys.push_back(KEY_CODE_ESC);
                }
                return std::string();
            };
            int r =
                (kind == READ ? read_from_unit() : kind == WRITE_ALL ? write_all_settings() : write_changes_only()).ok();
            EXPECT_EQ(r, 0);
            ASSERT_GT(silent_at, 0);
            EXPECT_LE(fake_clock.now - silent_at, 4) << "seconds from the silence to the end";
            EXPECT_EQ(lines_seen, silent_from + 1) << "the silent line, then the sign-off once";
            EXPECT_EQ(unit.lines.back(), "001");
            EXPECT_TRUE(ui.fake.saw("transfer_cancelled"));
            EXPECT_FALSE(ui.fake.saw("error 3"));
            EXPECT_FALSE(ui.fake.saw("error 4"));
            const std::string l = log();
            ASSERT_GE(l.size(), sizeof CANCEL_LINE - 1);
            EXPECT_EQ(l.substr(l.size() - (sizeof CANCEL_LINE - 1)), CANCEL_LINE);
            EXPECT_EQ(link_session().link_port, nullptr);
            EXPECT_EQ(journal_exists(), 1) << "a cancelled transfer keeps the journal";
        }
    }
}

// A stop request while the link is still looking for the unit ends the search at once.
TEST_F(TransferTest, StopWhileSearchingForTheUnitEndsTheSearch) {
    rich_unit("3.10", 0x03FF);
    unit.speed = 1;   // answers at no speed: the scan would take half a minute
    ui.fake.closed = true;
    const std::int64_t start = fake_clock.now;
    EXPECT_FALSE(read_from_unit().ok());
    EXPECT_LE(fake_clock.now - start, 2);
    EXPECT_LE(unit.lines.size(), 2u) << "nothing after the probes";
    EXPECT_STREQ(status_text, "ABORTED");
}

// The port is reopened several times while connecting. When the name leads to another
// device by then (the simulated unit gone and its pseudo-terminal number given to another
// process, another adapter plugged in), the transfer fails instead of talking to it.
TEST_F(TransferTest, PortReopenedOnAnotherDeviceFailsTheTransfer) {
    struct Case {
        const char* name;
        int change_at_line;   // the device changes once this line was answered; 0 never
        int result;
    } cases[] = {
        {"same device throughout", 0, 1},
        {"changed after the first probe", 1, 0},
        {"changed after the second-phase probe", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rich_unit("3.10", 0x03FF);
        reset_link_state();
        unit.lines.clear();
        unit.device_inode = 1;
        ui.fake.events.clear();
        lines_seen = 0;
        unit.respond = [&](const std::string& line) {
            ++lines_seen;
            if (lines_seen == c.change_at_line) unit.device_inode = 2;
            char reply[sim::SIM_REPLY_SIZE];
            int n = model.handle_line(line.c_str(), reply, sizeof reply);
            return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
        };
        EXPECT_EQ(read_from_unit().ok() ? 1 : 0, c.result);
        EXPECT_EQ(link_session().link_device_changed, c.result == 0);
        if (c.result == 0) {
            EXPECT_TRUE(ui.fake.saw("error 3"));
            EXPECT_STREQ(status_text, "FAIL");
            EXPECT_EQ(lines_starting("002?"), 0) << "nothing read from the other device";
            EXPECT_EQ(no_data_loaded, 1);
        }
        EXPECT_EQ(link_session().link_port, nullptr);
    }
    // The next connection starts afresh on whatever device the name leads to now.
    unit.respond = [this](const std::string& line) {
        char reply[sim::SIM_REPLY_SIZE];
        int n = model.handle_line(line.c_str(), reply, sizeof reply);
        return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
    };
    EXPECT_TRUE(read_from_unit().ok());
}

} // namespace
} // namespace kova::test
