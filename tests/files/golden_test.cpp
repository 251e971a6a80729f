// Settings files written from known configurations, compared byte for byte with fixtures
// that were read line by line against the file format. Set KOVA_UPDATE_GOLDEN=1 to rewrite
// the fixtures after a deliberate change of the format, then review the difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "config/config_image.h"
#include "fake_ui.h"
#include "files/settings_file.h"
#include "rich_config.h"
#include "temp_dir.h"

namespace kova {
namespace {

struct GoldenCase {
    const char* name;
    const char* version;
    std::int16_t options;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

const GoldenCase GOLDEN_CASES[] = {
    {"rich_1x", "1.50", 0x03FF},
    {"rich_2x", "2.10", 0x03FF},
    {"rich_3x", "3.10", 0x03FF},
    {"no_options_3x", "3.10", 0x0000},
    {"partial_banks_3x", "3.10", OPT_DIGITAL_2 | OPT_ANALOG_2},
};

std::string fixture(const char* name) {
    return std::string(KOVA_SOURCE_DIR) + "/tests/files/fixtures/" + name + ".cfg";
}

class Golden : public ::testing::TestWithParam<GoldenCase> {
protected:
    test::TempDir dir;
    test::ScopedFakeUi ui;
};

TEST_P(Golden, WriterMatchesFixture) {
    const GoldenCase& c = GetParam();
    test::fill_rich_config(c.version, c.options);
    std::string out = dir.file("out.cfg");
    ASSERT_EQ(write_settings_file(out.c_str()), 1);
    std::string written = test::read_all(out);
    if (std::getenv("KOVA_UPDATE_GOLDEN")) test::write_all(fixture(c.name), written);
    std::string expected = test::read_all(fixture(c.name));
    ASSERT_FALSE(expected.empty()) << "missing fixture " << fixture(c.name);
    EXPECT_EQ(written, expected);
}

// Reading the fixture into a fresh image and writing it again gives the same bytes: every
// value the file shows was read back.
TEST_P(Golden, ReadThenWriteReproducesFixture) {
    const GoldenCase& c = GetParam();
    reset_config_image();
    SettingsReadReport report;
    ASSERT_EQ(read_settings_file(fixture(c.name).c_str(), &report), 1)
        << "line " << report.line_number << ": " << report.line_text;
    std::string out = dir.file("again.cfg");
    ASSERT_EQ(write_settings_file(out.c_str()), 1);
    EXPECT_EQ(test::read_all(out), test::read_all(fixture(c.name)));
}

INSTANTIATE_TEST_SUITE_P(Files, Golden, ::testing::ValuesIn(GOLDEN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// With every option and version 3.x the file carries the whole image, apart from the few
// fields no line holds.
TEST(RoundTrip, RestoresEveryValueTheFileCarries) {
    test::TempDir dir;
    test::ScopedFakeUi ui;
    test::fill_rich_config("3.10", 0x03FF);
    ConfigImage expected = config;
    // No line carries these: self clear of the panic key and the automatic report.
    expected.alarms[SOURCE_PANIC].self_clear = 0;
    expected.alarms[SOURCE_ALLS_WELL].self_clear = 0;
    std::string path = dir.file("round.cfg");
    ASSERT_EQ(write_settings_file(path.c_str()), 1);

    reset_config_image();
    SettingsReadReport report;
    ASSERT_EQ(read_settings_file(path.c_str(), &report), 1) << report.line_number << ": " << report.line_text;
    EXPECT_DOUBLE_EQ(system_version, 3.10);
    EXPECT_EQ(no_data_loaded, 0);
#define SAME(field) EXPECT_EQ(std::memcmp(&expected.field, &config.field, sizeof config.field), 0) << #field
    SAME(system);
    SAME(holidays);
    SAME(users);
    SAME(alarms);
    SAME(paging_text);
    SAME(overdial);
    SAME(interval);
    SAME(start_time);
    SAME(radio);
    SAME(pocsag);
    SAME(phone);
    SAME(tap);
    SAME(digital);
    SAME(counters);
    SAME(runtimes);
    SAME(analogs);
    SAME(call_lists);
    SAME(calls);
    SAME(voice_messages);
#undef SAME
}

// Values a version below 3.0 does not write keep what the image held before the read.
TEST(RoundTrip, ValuesHiddenByTheVersionKeepEarlierContents) {
    test::TempDir dir;
    test::ScopedFakeUi ui;
    test::fill_rich_config("2.10", 0x03FF);
    std::string path = dir.file("v2.cfg");
    ASSERT_EQ(write_settings_file(path.c_str()), 1);
    reset_config_image();
    config.digital[0].alarm_delay = 777;
    config.system.rs232_baud = 1;
    config.system.remaining_voice_memory = 99;
    SettingsReadReport report;
    ASSERT_EQ(read_settings_file(path.c_str(), &report), 1) << report.line_number << ": " << report.line_text;
    EXPECT_EQ(config.digital[0].alarm_delay, 777);
    EXPECT_EQ(config.system.rs232_baud, 1);
    EXPECT_EQ(config.system.remaining_voice_memory, 99);
    EXPECT_STREQ(config.digital[0].name, "DOOR 1");
}

} // namespace
} // namespace kova
