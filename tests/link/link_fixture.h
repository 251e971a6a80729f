#pragma once
// A fake unit on a fake port, a fake clock and a recording UI, installed for one test.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "fake_ui.h"
#include "files/journal.h"
#include "link/unit_link.h"
#include "platform/os/clock.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_serial_port.h"

namespace kova::test {

inline const std::string ACK = "\r";
inline const std::string REJECT = std::string(1, '\x15') + "\r";

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) if (c == '/') c = '_';
        dir = std::filesystem::path(KOVA_BINARY_DIR) / "test_tmp" / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        journal = (dir / "changes.dat").string();
        set_journal_path(journal.c_str());

        set_clock(&fake_clock);
        driver.unit = &unit;
        driver.clock = &fake_clock;
        set_serial_driver(&driver);
        reset_link_state();
        reset_config_image();
        com_port = 1;
        set_status_text("IDLE");
        HandlerMode = MODE_IDLE;
        unit.speed = 0;
        unit.respond = [this](const std::string& line) { return answer(line); };
    }
    void TearDown() override {
        reset_link_state();
        set_serial_driver(nullptr);
        set_clock(nullptr);
        set_journal_path(nullptr);
        HandlerMode = MODE_IDLE;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The default unit: answers probes and sign-offs, its identity, and every line listed
    // in replies; any other line gets an acknowledgement.
    std::string answer(const std::string& line) {
        auto it = replies.find(line);
        if (it != replies.end()) return it->second;
        if (line == "002?") return type_word + "\r";
        if (line == "003?") return version_word + "\r";
        return ACK;
    }

    // Sets the version in memory as if loaded from a file.
    void load_version(const char* text) {
        copy_text(config.system.version_text, text, 9);
        set_version_from_text();
    }

    std::filesystem::path dir;
    std::string journal;
    FakeClock fake_clock;
    FakeUnit unit;
    FakeSerialDriver driver;
    ScopedFakeUi ui;
    std::map<std::string, std::string> replies;
    std::string type_word = "M8420";
    std::string version_word = "3.10";
    bool seen_open = false;
};

} // namespace kova::test
