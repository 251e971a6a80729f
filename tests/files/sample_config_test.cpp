// The sample configuration that ships with the program and starts the simulated unit: it
// reads, and every dial string in it is one the editors' dial-string fields can hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/config_image.h"
#include "files/settings_file.h"
#include "platform/kit/field_value.h"

namespace kova::test {
namespace {

// The characters a dial-string field takes, as the editors check them.
std::string refused_dial_characters(const char* text) {
    FieldSpec phone;
    phone.kind = FIELD_PHONE;
    std::string refused;
    for (const char* p = text; *p; ++p)
        if (!field::accepts(phone, text, 0, 0, static_cast<unsigned char>(*p))) refused += *p;
    return refused;
}

TEST(SampleConfiguration, ReadsAndHoldsOnlyDialStringsTheFieldsTake) {
    reset_config_image();
    ASSERT_EQ(read_settings_file(KOVA_SOURCE_DIR "/examples/demo_unit.cfg"), 1);
    int dial_strings = 0;
    for (int s = 0; s < ALARM_SOURCE_COUNT; ++s) {
        SCOPED_TRACE("overdial of source " + std::to_string(s));
        EXPECT_EQ(refused_dial_characters(config.overdial[s]), "") << config.overdial[s];
        dial_strings += config.overdial[s][0] != '\0';
    }
    for (int l = 0; l < CALL_LIST_COUNT; ++l)
        for (int c = 0; c < CALLS_PER_LIST; ++c) {
            const std::int16_t type = config.call_lists[l].call_type[c];
            if (type != CALL_PHONE && type != CALL_OVERDIAL) continue;
            SCOPED_TRACE("call " + std::to_string(l + 1) + "." + std::to_string(c + 1));
            EXPECT_EQ(refused_dial_characters(config.calls[l][c].v.voice.phone_number), "");
            ++dial_strings;
        }
    EXPECT_GT(dial_strings, 0);
    reset_config_image();
}

} // namespace
} // namespace kova::test
