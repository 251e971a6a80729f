// Every numeric row read from a file and written again, at the ends of what its field holds
// and just beyond them: what is read is written so that it reads back the same, on every
// save, never drifting by a step.
#include <string>
#include <vector>

#include "codec_test_util.h"
#include "config/param_handlers.h"

namespace kova::test {
namespace {

struct Value {
    const char* text;       // the value as a file has it
    const char* written;    // what a save writes after reading it; nullptr: only that it holds
};

struct Family {
    const char* name;
    ParamHandler handler;
    std::vector<Value> values;
    int call_type = CALL_TWO_TONE;   // of call 1 of list 1, for the call rows that depend on it
};

const std::vector<Family>& families() {
    static const std::vector<Family> f = {
        {"16-bit integers", h_integer,
         {{"-32768", "-32768"}, {"32767", "32767"}, {"-32769", "-32768"}, {"32768", "32767"}, {"-1", "-1"}}},
        {"counts", h_count, {{"0", "0"}, {"65535", "65535"}, {"65536", nullptr}, {"-1", nullptr}}},
        {"delays in tenths", h_delay,
         {{"-2147483648", "-2147483648"}, {"2147483647", "2147483647"}, {"-2147483649", "-2147483648"},
          {"2147483648", "2147483647"}}},
        {"analog values", h_float,
         {{"-1234.567", "-1234.567"}, {"0.0005", nullptr}, {"-0.0005", nullptr}, {"3.4e38", nullptr},
          {"-3.4e38", nullptr}, {"3.5e38", nullptr}, {"-1e39", nullptr}}},
        {"radio delays", h_tenths,
         {{"25.5", "25.50"}, {"-25.5", "-25.50"}, {"-0.05", nullptr}, {"3.4e38", nullptr}, {"-3.5e38", nullptr}}},
        {"hours and minutes", h_hours_minutes,
         {{"0:00", nullptr}, {"99:59", nullptr}, {"32767:59", nullptr}, {"32768:60", nullptr}, {"-1:-1", nullptr}}},
        {"times of day", h_time_of_day, {{"00:00", nullptr}, {"23:59", nullptr}, {"24:60", nullptr}, {"-1:00", nullptr}}},
        {"POCSAG speeds", h_pocsag_speed,
         // 3 to 5 are the alphanumeric formats, written as their speed and the type line.
         {{"0", "0"}, {"2", "2"}, {"3", "0"}, {"5", "2"}, {"6", "6"}, {"9", "9"}, {"-1", "-1"},
          {"32767", "32767"}, {"32768", "32767"}}},
        {"two-tone frequencies", h_two_tone,
         {{"-1000.0 -999.9", "-1000.0 -999.9"}, {"1000.0 999.9", "1000.0 999.9"}, {"-0.05 0.05", nullptr},
          {"-1000.05 1000.05", nullptr}, {"214748364.7 -214748364.8", nullptr},
          {"214748364.8 -214748364.9", nullptr}, {"1e12 -1e12", nullptr}}},
        {"message numbers", h_message,
         {{"0", "0"}, {"1", "1"}, {"99", "99"}, {"-32768", "-32768"}, {"32767", "32767"}, {"32768", "32767"},
          {"-32769", "-32768"}}},
        {"RS232 speeds", h_rs232_speed,
         // A speed the table has not leaves the one before it.
         {{"1200", "1200"}, {"4800", "4800"}, {"19200", "19200"}, {"300", nullptr}, {"65535", nullptr},
          {"65536", nullptr}}},
        {"POCSAG types", h_pocsag_type, {{"0", "0"}, {"1", "1"}, {"2", nullptr}, {"-1", nullptr}}},
        {"call types", h_call_type,
         {{"0", "0"}, {"4", "4"}, {"8", "8"}, {"9", "9"}, {"-1", "-1"}, {"32767", "32767"}, {"32768", "32767"},
          {"-32769", "-32768"}}},
        {"voice plays", h_voice_plays,
         {{"0", "0"}, {"1", "1"}, {"9", "9"}, {"-32768", "-32768"}, {"32767", "32767"}, {"32768", "32767"}},
         CALL_PHONE},
        {"sirens", h_siren,
         {{"0", "0"}, {"1", "1"}, {"2", "2"}, {"-1", "-1"}, {"32767", "32767"}, {"-32769", "-32768"}}, CALL_SPEAKER},
        {"POCSAG function codes", h_function_code,
         {{"0", "0"}, {"3", "3"}, {"4", "4"}, {"-32768", "-32768"}, {"32767", "32767"}, {"32768", "32767"}},
         CALL_POCSAG},
        {"voice memory", h_read_only_int,
         {{"0", "0"}, {"600", "600"}, {"-32768", "-32768"}, {"32767", "32767"}, {"32768", "32767"},
          {"-32769", "-32768"}}},
    };
    return f;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

using NumericRoundTrip = CodecTest;

TEST_F(NumericRoundTrip, WhatIsReadIsWrittenBackWithoutDrift) {
    for (const Family& family : families()) {
        int rows = 0, written = 0;
        for (int row = 0; row < END_CMD_LIST_ROW; ++row) {
            if (ParamTable[row].handler != family.handler || ParamTable[row].label[0] == '\0') continue;
            ++rows;
            // Two-digit reads take the first two digits only: for them the round trip alone holds.
            const bool exact = row_binding(static_cast<std::int16_t>(row)).read_width == 0;
            for (const Value& v : family.values) {
                SCOPED_TRACE(std::string(family.name) + ", " + ParamTable[row].label + ": " + v.text);
                config.system.system_options = 0x03FF;
                config.pocsag.pocsag_format = 0;
                config.call_lists[0].call_type[0] = static_cast<std::int16_t>(family.call_type);
                if (!read_value(MODE_READ_FILE, row, (std::string(" ") + v.text + "\n").c_str())) continue;
                const HandlerRun first = write_line(row);
                ASSERT_EQ(first.result, 1);
                if (first.output.empty()) continue;   // a row files do not carry
                const std::string once = trimmed(value_of(first));
                ++written;
                if (v.written && exact) {
                    EXPECT_EQ(once, v.written);
                }
                for (int save = 2; save <= 3; ++save) {
                    ASSERT_EQ(read_value(MODE_READ_FILE, row, (" " + once + "\n").c_str()), 1) << "save " << save;
                    EXPECT_EQ(trimmed(value_of(write_line(row))), once) << "save " << save;
                }
            }
        }
        EXPECT_GT(rows, 0) << family.name << ": the family has rows";
        EXPECT_GT(written, 0) << family.name << ": some value of it is read and written";
    }
}

} // namespace
} // namespace kova::test
