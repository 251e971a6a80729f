// Whole-image walks: the commands of a Write ALL against a reviewed fixture, and settings
// text that reads back into the same image for each firmware generation.
#include <fstream>
#include <sstream>

#include "codec_test_util.h"
#include "rich_image.h"

namespace kova::test {
namespace {

// Built from the source directory, so the test finds the file from any working directory and a
// regeneration changes the copy in the source tree.
std::string fixture_path() { return std::string(KOVA_SOURCE_DIR) + "/tests/config/fixtures/write_all_3x.txt"; }

// Compares the commands one by one and in order, so a changed order fails like a changed text. The
// fixture holds one command per line.
TEST(WholeImage, WriteAllCommandsOfRich3xImageMatchFixture) {
    fill_rich_image("3.10", ALL_OPTIONS);
    std::vector<std::string> sent = write_all_commands();
    // The commands are already copied, so the shared image can be cleared here, before an ASSERT
    // below might leave the test early.
    reset_config_image();

    std::ifstream in(fixture_path());
    // Comes before the regeneration branch, so the file must exist even when it is about to be
    // rewritten; it may be empty.
    ASSERT_TRUE(in) << fixture_path();
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);

    if (std::getenv("KOVA_REGENERATE_FIXTURES")) {
        std::ofstream outf(fixture_path());
        for (const auto& s : sent) outf << s << "\n";
        // Ends the run as skipped: having just written the fixture, the test has compared nothing
        // and must not count as passed.
        GTEST_SKIP() << "fixture regenerated";
    }
    // Must be an ASSERT, because the loop below indexes both lists by the length of one.
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], expected[i]) << "command " << i;
}

// The image bytes that a settings file carries, compared after a write and a read.
struct Generation {
    // Handed to fill_rich_image as text; the tests below then branch on the number in
    // system_version.
    const char* version;
    std::int16_t options;
};

class RoundTrip : public ::testing::TestWithParam<Generation> {
protected:
    // The image and the handler mode are globals, so they are put back even after a failed ASSERT,
    // before the next generation starts.
    void TearDown() override { reset_config_image(); HandlerMode = MODE_IDLE; }
};

// Fills an image, writes it as text, clears it, reads the text back and compares the two images
// part by part. Parts that a version's file does not carry are left out or zeroed on the expected
// side.
TEST_P(RoundTrip, SettingsTextReadsBackIntoTheSameImage) {
    fill_rich_image(GetParam().version, GetParam().options);
    const std::string text = write_settings_text();
    // Static storage keeps this whole image off the stack. The copy below overwrites it
    // completely, so nothing passes from one generation to the next.
    static ConfigImage before;
    std::memcpy(&before, &config, sizeof config);
    if (system_version < 3.0) {  // read-only unit values a file carries from 3.0 on
        before.system.remaining_voice_memory = 0;
        before.system.rs232_baud = 0;
    }

    // Without this the old values would still be in place, and a line that the reader ignored
    // would go unnoticed.
    reset_config_image();
    ASSERT_EQ(read_settings_text(text), 1);
    ConfigImage& after = config;

    // memcmp takes in the bytes behind the end of a text and any padding too, so the reader has to
    // leave those as the filled image has them.
    EXPECT_EQ(std::memcmp(&before.system, &after.system, sizeof before.system), 0);
    EXPECT_EQ(std::memcmp(before.holidays, after.holidays, sizeof before.holidays), 0);
    EXPECT_EQ(std::memcmp(before.users, after.users, sizeof before.users), 0);
    EXPECT_EQ(std::memcmp(before.alarms, after.alarms, sizeof before.alarms), 0);
    EXPECT_EQ(std::memcmp(before.paging_text, after.paging_text, sizeof before.paging_text), 0);
    EXPECT_EQ(std::memcmp(before.overdial, after.overdial, sizeof before.overdial), 0);
    EXPECT_EQ(before.interval, after.interval);
    EXPECT_EQ(before.start_time, after.start_time);
    EXPECT_EQ(std::memcmp(&before.radio, &after.radio, sizeof before.radio), 0);
    EXPECT_EQ(std::memcmp(&before.pocsag, &after.pocsag, sizeof before.pocsag), 0);
    EXPECT_EQ(std::memcmp(&before.phone, &after.phone, sizeof before.phone), 0);
    // Before 2.0 a file has one paging service, so just the first is compared, and its format is
    // left out.
    const int taps = system_version >= 2.0 ? TAP_COUNT : 1;
    for (int t = 0; t < taps; ++t) {
        EXPECT_STREQ(before.tap[t].phone_number, after.tap[t].phone_number) << t;
        EXPECT_STREQ(before.tap[t].password, after.tap[t].password) << t;
        if (system_version >= 2.0) {
            EXPECT_EQ(before.tap[t].format, after.tap[t].format) << t;
        }
    }
    for (int i = 0; i < DIGITAL_COUNT; ++i) {
        // Worked on as copies, so that clearing the delay for older versions does not alter the
        // live image, which is written out again at the end.
        DigitalPoint b = before.digital[i], a = after.digital[i];
        if (system_version < 3.0) b.alarm_delay = a.alarm_delay = 0;  // no delay line before 3.0
        EXPECT_EQ(std::memcmp(&b, &a, sizeof b), 0) << "digital " << i + 1;
    }
    EXPECT_EQ(std::memcmp(before.counters, after.counters, sizeof before.counters), 0);
    EXPECT_EQ(std::memcmp(before.runtimes, after.runtimes, sizeof before.runtimes), 0);
    EXPECT_EQ(std::memcmp(before.analogs, after.analogs, sizeof before.analogs), 0);
    EXPECT_EQ(std::memcmp(before.call_lists, after.call_lists, sizeof before.call_lists), 0);
    for (int l = 0; l < CALL_LIST_COUNT; ++l) {
        for (int c = 0; c < CALLS_PER_LIST; ++c) {
            const CallEntry& b = before.calls[l][c];
            const CallEntry& a = after.calls[l][c];
            EXPECT_STREQ(b.name, a.name);
            // The stored call type tells which member of v is in use, and just that member is
            // compared. A type without a case here has its name compared and nothing more.
            switch (before.call_lists[l].call_type[c]) {
            case CALL_PHONE: case CALL_OVERDIAL:
                EXPECT_STREQ(b.v.voice.phone_number, a.v.voice.phone_number);
                // Phone and overdial calls have the siren and the voice plays in addition to their
                // number.
                [[fallthrough]];
            case CALL_RADIO: case CALL_SPEAKER: case CALL_RADIO_DTMF:
                EXPECT_EQ(b.v.voice.siren, a.v.voice.siren);
                EXPECT_EQ(b.v.voice.voice_plays, a.v.voice.voice_plays);
                break;
            case CALL_TWO_TONE:
                EXPECT_EQ(std::memcmp(&b.v.two_tone, &a.v.two_tone, sizeof b.v.two_tone), 0);
                break;
            case CALL_POCSAG:
                EXPECT_STREQ(b.v.pocsag.capcode, a.v.pocsag.capcode);
                EXPECT_EQ(b.v.pocsag.function_code, a.v.pocsag.function_code);
                break;
            case CALL_TAP:
                EXPECT_STREQ(b.v.tap.tap_pager_id, a.v.tap.tap_pager_id);
                // The service number is part of the pager ID line from 2.0 on; an older file has
                // no place for it.
                if (system_version >= 2.0) {
                    EXPECT_EQ(b.v.tap.tap_service, a.v.tap.tap_service);
                }
                break;
            }
        }
    }
    EXPECT_EQ(std::memcmp(before.voice_messages, after.voice_messages, sizeof before.voice_messages), 0);

    // Writing the image read back gives the same text again.
    EXPECT_EQ(write_settings_text(), text);
}

INSTANTIATE_TEST_SUITE_P(Generations, RoundTrip,
                         ::testing::Values(Generation{"1.50", ALL_OPTIONS}, Generation{"2.10", ALL_OPTIONS},
                                           Generation{"3.10", ALL_OPTIONS}));

} // namespace
} // namespace kova::test
