// Every row in every handler mode against hostile values and indices: nothing may be
// stored or sent outside the tables (the sanitizer build checks the memory side), and the
// default voice message keeps its name.
#include "codec_test_util.h"
#include "rich_image.h"

namespace kova::test {
namespace {

TEST(HostileInput, NoRowWritesOutsideItsTablesWhateverTheTextOrIndex) {
    static const char* const texts[] = {
        "", "\n", "-", "  99.  X\n", "  0.  X\n", "  100.  X\n", "-32768", "99999999999999999999999",
        "9:99999999999999999999", "1e400 -1e400", "\x01\x02\x7f\xff", "8 123", "7",
        "  3.  1200 e/7/1\n", "  21.  12/31/99\n", "  5.  NAME_X 1234 4\n",
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
    };
    static const int indices[] = {-32768, -1, 0, 1, 3, 4, 10, 11, 15, 16, 20, 21, 24, 25, 64, 65, 99, 100, 32767};
    RecordingChannel ch;
    set_unit_channel(&ch);
    for (const char* version : {"1.50", "2.10", "3.10"}) {
        fill_rich_image(version, ALL_OPTIONS);
        for (int row = 0; row < PARAM_ROW_COUNT; ++row) {
            for (int i1 : indices) {
                for (int i2 : {0, 1, 15, 16}) {
                    for (const char* t : texts) {
                        for (std::int16_t mode : {MODE_READ_FILE, MODE_READ_UNIT}) {
                            read_value(mode, row, t, i1, i2);
                        }
                    }
                    HandlerRun w = write_line(row, i1, i2, i1 == 1);
                    EXPECT_LE(w.output.size(), 1024u);
                    char text[PARAM_TEXT_SIZE] = "";
                    ScopedHandlerMode m(MODE_WRITE_UNIT);
                    call_row_handler(text, static_cast<std::int16_t>(i1), static_cast<std::int16_t>(i2),
                                     static_cast<std::int16_t>(row), nullptr);
                    EXPECT_LT(std::strlen(text), 96u) << row;
                }
            }
        }
        EXPECT_STREQ(config.voice_messages[0].name, "DEFAULT");
    }
    for (const std::string& s : ch.sent) EXPECT_LT(s.size(), 96u);
    set_unit_channel(nullptr);
    reset_config_image();
    HandlerMode = MODE_IDLE;
}

// A reply that cannot be its row's value (another row's answer taken for it, a line out of
// step) fails the row, whatever the firmware, and the value in memory stays; the unit's own
// answer for the row is taken.
TEST(HostileInput, UnitRepliesThatCannotBeTheRowsValueFailAndKeepTheValue) {
    struct Case {
        int row;
        const char* reply;
        int ok;
    };
    const Case cases[] = {
        {row("MENU TIMEOUT"), "ALARM AT SOURCE", 0},
        {row("MENU TIMEOUT"), "54", 1},
        {row("ALLS WELL INTERVAL"), "00075", 0},   // hours, minutes
        {row("ALLS WELL INTERVAL"), "00130", 1},
        {row("ALLS WELL INTERVAL"), "ALARM", 0},
        {row("ALARM TIME"), "12360", 0},
        {row("ENABLED TIME"), "2400", 0},   // a time of day
        {row("ENABLED TIME"), "1261", 0},
        {row("ENABLED TIME"), "2359", 1},
        {row("HOLIDAYS"), "130101", 0},
        {row("HOLIDAYS"), "120001", 0},
        {row("HOLIDAYS"), "123199", 1},
        {row("HOLIDAYS"), "000000", 1},
        {row("DIGITAL OVERDIAL"), "ALARM AT SOURCE AND MORE", 0},   // text 16
        {row("DIGITAL OVERDIAL"), "ALARM AT SOURCE ", 1},
        {row("ENGINEERING UNITS"), "GPMXYZ", 0},   // text 5
        {row("ENGINEERING UNITS"), "GPM", 1},
        {row("TAP PHONE NUMBER"), "5551234567890123456789012345678901234567890", 0},
    };
    RecordingChannel ch;
    set_unit_channel(&ch);
    for (const char* version : {"1.50", "2.10", "3.10"}) {
        SCOPED_TRACE(version);
        for (const Case& c : cases) {
            fill_rich_image(version, ALL_OPTIONS);
            const std::string before = write_line(static_cast<std::int16_t>(c.row), 1, 1, false).output;
            EXPECT_EQ(read_value(MODE_READ_UNIT, c.row, c.reply, 1, 1), c.ok) << c.row << " " << c.reply;
            if (!c.ok) {
                EXPECT_EQ(write_line(static_cast<std::int16_t>(c.row), 1, 1, false).output, before) << c.row;
            }
        }
    }
    set_unit_channel(nullptr);
    reset_config_image();
    HandlerMode = MODE_IDLE;
}

} // namespace
} // namespace kova::test
