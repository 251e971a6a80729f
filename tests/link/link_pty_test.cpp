// End to end: the real serial layer on a pseudo-terminal, the real clock, and the built
// kova-unitsim as the unit. Skipped when the simulator has not been built.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "fake_ui.h"
#include "files/journal.h"
#include "files/rich_config.h"
#include "files/settings_file.h"
#include "files/temp_dir.h"
#include "link/transfer_log.h"
#include "link/transfers.h"
#include "link/unit_link.h"
#include "platform/os/clock.h"
#include "sim_process.h"

namespace kova::test {
namespace {

// Each test runs a transfer in this process against a simulator in a child process. Both leave
// settings files that are compared as text, so the simulator has to be stopped before its file is
// read. The link, the configuration image, the journal and the log are global state, which SetUp
// and TearDown reset around each test.
class LinkPtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once, but TearDown still runs, so it has to cope with a
        // simulator that was never started.
        if (!unitsim_built()) GTEST_SKIP() << "kova-unitsim not built";
        set_clock(nullptr);
        set_serial_driver(nullptr);
        reset_link_state();
        reset_config_image();
        // Has to be port 1, because SimProcess::start publishes the simulator's device as
        // KOVA_COM1.
        com_port = 1;
        set_status_text("IDLE");
        set_journal_path(tmp.file("changes.dat").c_str());
        set_transfer_log_path(tmp.file("transfer.log").c_str());
    }
    void TearDown() override {
        sim.stop();
        reset_link_state();
        set_journal_path(nullptr);
        set_transfer_log_path(nullptr);
        // A failed ASSERT leaves a test before it restores the mode itself.
        HandlerMode = MODE_IDLE;
    }

    // Writes the rich configuration of a version as a settings file for the simulator.
    std::string rich_file(const char* version, std::int16_t options) {
        fill_rich_config(version, options);
        // Units before 3.0 hold no list, call or message names, so names left in the file could
        // not come back in a read.
        if (system_version < 3.0) {
            for (auto& list : config.call_lists) list.name[0] = '\0';
            for (auto& list : config.calls)
                for (auto& call : list) call.name[0] = '\0';
            for (auto& m : config.voice_messages) m.name[0] = '\0';
        }
        std::string p = tmp.file("rich.cfg");
        EXPECT_EQ(write_settings_file(p.c_str()), 1);
        return p;
    }
    std::string program_file() {
        std::string p = tmp.file("program.cfg");
        EXPECT_EQ(write_settings_file(p.c_str()), 1);
        return read_all(p);
    }

    // Declared before sim and so destroyed after it: the simulator, which saves into this
    // directory, has ended by then.
    TempDir tmp;
    ScopedFakeUi ui;
    SimProcess sim;
};

// The same options twice, as text for the simulator's command line and as bits for the image; the
// two must agree.
struct PtyUnit {
    const char* version;
    const char* options;
    std::int16_t option_bits;
};
void PrintTo(const PtyUnit& u, std::ostream* os) { *os << u.version << " " << u.options; }

class PtyReadTest : public LinkPtyTest, public ::testing::WithParamInterface<PtyUnit> {};

TEST_P(PtyReadTest, ReadFromUnitEqualsTheUnitsOwnSave) {
    const PtyUnit& u = GetParam();
    std::string rich = rich_file(u.version, u.option_bits);
    // rich_file leaves the image filled, so without this reset the comparison could pass on values
    // that were never read.
    reset_config_image();
    std::string saved = tmp.file("unit.cfg");
    ASSERT_EQ(sim.start({"--load", rich, "--firmware", u.version, "--options", u.options,
                         "--save", saved}), 1);
    HandlerMode = MODE_READ_UNIT;
    ASSERT_TRUE(read_from_unit().ok());
    HandlerMode = MODE_IDLE;
    EXPECT_EQ(link_session().link_port, nullptr);
    // The simulator writes its --save file on the way out and stop waits for that, so the file is
    // complete when compared.
    sim.stop();
    EXPECT_EQ(program_file(), read_all(saved));
    EXPECT_EQ(read_all(tmp.file("transfer.log")).find("^^^LOG ERROR^^^"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Versions, PtyReadTest,
                         ::testing::Values(PtyUnit{"1.50", "0x03FF", 0x03FF},
                                           PtyUnit{"2.50", "0x0013", 0x0013},
                                           PtyUnit{"3.10", "0x03FF", 0x03FF}),
                         [](const ::testing::TestParamInfo<PtyUnit>& p) {
                             std::string n = std::string("v") + p.param.version + "_" + p.param.options;
                             // Test names may hold only letters, digits and underscores: 1.50 with
                             // 0x03FF becomes v1_50_0x03FF.
                             for (char& c : n) if (c == '.') c = '_';
                             return n;
                         });

TEST_F(LinkPtyTest, WriteAllLeavesTheUnitWithTheSettingsFile) {
    std::string saved = tmp.file("unit.cfg");
    // Started without --load, so the rich values can reach its saved file only through the write.
    ASSERT_EQ(sim.start({"--firmware", "3.10", "--options", "0x03FF", "--save", saved}), 1);
    fill_rich_config("3.10", 0x03FF);
    HandlerMode = MODE_WRITE_UNIT;
    ASSERT_TRUE(write_all_settings().ok());
    HandlerMode = MODE_IDLE;
    sim.stop();
    // The unit keeps its own free-memory figure and answers at the speed written to it
    // after it restarts; everything else is what was sent.
    config.system.remaining_voice_memory = 600;
    EXPECT_EQ(read_all(saved), program_file());
}

TEST_F(LinkPtyTest, UnitThatStopsAnsweringFailsTheReadAndKeepsLogAndJournal) {
    ASSERT_EQ(sim.start({"--firmware", "3.10", "--stop-after", "120"}), 1);
    // A successful read deletes the journal, so an entry has to exist beforehand to show that a
    // failed one keeps it.
    add_journal_entry("119", 1, 1);
    HandlerMode = MODE_READ_UNIT;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(read_from_unit().ok());
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The time-outs and retries run on the real clock here, hence a generous bound.
    EXPECT_LT(seconds, 30.0);
    EXPECT_TRUE(ui.fake.saw("error 3"));
    EXPECT_EQ(link_session().link_port, nullptr);
    EXPECT_EQ(journal_exists(), 1);
    std::string log = read_all(tmp.file("transfer.log"));
    EXPECT_NE(log.find("DATA TRANSFER LOG"), std::string::npos);
    EXPECT_NE(log.find("HOLIDAYS:"), std::string::npos);
}

TEST_F(LinkPtyTest, UnitAt2400IsFoundByTheScan) {
    ASSERT_EQ(sim.start({"--firmware", "3.10", "--speed", "2400"}), 1);
    copy_text(config.system.version_text, "3.10", 9);
    set_version_from_text();
    config.system.rs232_baud = 3;   // expected at 9600
    ASSERT_TRUE(connect_unit().ok());
    EXPECT_EQ(link_session().link_speed, 2400);
    EXPECT_EQ(link_session().connect_speed, 2400);
    EXPECT_STREQ(config.system.system_type, "M8420");
    // Unlike the whole transfers, connect_unit leaves the port open, so the test closes it.
    EXPECT_EQ(disconnect_unit(), 1);
}

TEST_F(LinkPtyTest, PulledCableEndsTheTransferWithoutHanging) {
    ASSERT_EQ(sim.start({"--firmware", "3.10", "--char-delay-us", "300"}), 1);
    // The cable is pulled once the read is well under way (a log of a few entries), so
    // that a faster link cannot finish first.
    const std::string log = tmp.file("transfer.log");
    std::thread puller([this, log] {
        // Gives up after 2000 waits of 10 ms, about 20 seconds, and then kills the simulator
        // anyway.
        for (int k = 0; k < 2000; ++k) {
            std::error_code ec;
            // On an error, such as no log yet, file_size returns the largest value, which also
            // exceeds 3000, so ec must be tested too.
            if (std::filesystem::file_size(log, ec) > 3000 && !ec) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sim.kill_now();
    });
    HandlerMode = MODE_READ_UNIT;
    auto start = std::chrono::steady_clock::now();
    // An ASSERT here could return before the join, and destroying a joinable thread ends the whole
    // test program.
    EXPECT_FALSE(read_from_unit().ok());
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The puller changes sim's process id, so it must be finished before TearDown calls stop.
    puller.join();
    EXPECT_LT(seconds, 10.0);
    EXPECT_TRUE(ui.fake.saw("error 3"));
    EXPECT_EQ(link_session().link_port, nullptr);
}

} // namespace
} // namespace kova::test
