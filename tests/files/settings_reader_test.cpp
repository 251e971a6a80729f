/*
 * Feeds settings text to read_settings_file and checks what ends up in the global config image,
 * the read report and the recorded UI events. Most tests build text with line(), pass it through
 * the fixture's read(), which writes it to a file in a temporary directory, then compare globals
 * such as config, no_data_loaded and file_error_shown. Those globals outlive a single read, so
 * tests seed or reset them before the read they check. The last tests also run the writers, and
 * cover files that cannot be opened or exceed the size limit.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>
#include <random>
#include <string>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "fake_ui.h"
#include "files/settings_file.h"
#include "temp_dir.h"

namespace kova {
namespace {

// A label part padded to column 51, as the writer produces it.
std::string line(const std::string& label_part, const std::string& value, const char* end = "\r\n") {
    // A label part of 50 characters or more gets no padding, so the value follows it directly.
    // "MENU TIMEOUT:" has 13 characters and gets 37 blanks.
    std::string s = label_part;
    while (s.size() < 50) s += ' ';
    return s + value + end;
}

// Each test starts from a reset image, no error shown and the status text "IDLE". The config image
// is global, so SetUp has to clear what the previous test left there.
class SettingsReader : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ScopedFakeUi ui;
    // Built from dir, so dir must stay declared above it: members are initialised in declaration
    // order.
    std::string path = dir.file("site.cfg");
    SettingsReadReport report;

    void SetUp() override {
        reset_config_image();
        file_error_shown = 0;
        set_status_text("IDLE");
    }

    // Replaces the file and the event list but leaves the config image alone, so a test can seed
    // values before the call, and values from one read are still there at the next. Returns 1 when
    // the file was read to its end and 0 when it was refused.
    int read(const std::string& text) {
        test::write_all(path, text);
        ui.fake.events.clear();
        return read_settings_file(path.c_str(), &report);
    }
};

// A line that does not fit the grammar is ignored rather than refused: the read still returns 1
// and the seeded values survive. Label matching is exact, so lower case or a blank before the
// colon makes a label unknown.
TEST_F(SettingsReader, LineGrammar) {
    struct Case {
        const char* what;
        std::string text;
        const char* name;   // system_name afterwards
        int timeout;        // menu_timeout afterwards
    } cases[] = {
        {"CR LF", line("SYSTEM NAME:", "PUMP STATION 4") + line("MENU TIMEOUT:", "15"), "PUMP STATION 4", 15},
        {"LF alone", line("SYSTEM NAME:", "PUMP", "\n") + line("MENU TIMEOUT:", "15", "\n"), "PUMP", 15},
        {"any blanks after an unindexed colon", "SYSTEM NAME:PUMP\nMENU TIMEOUT:       7\n", "PUMP", 7},
        {"last line without line end", "MENU TIMEOUT: 9", "OLD", 9},
        {"blank before the colon", "SYSTEM NAME :  PUMP\nMENU TIMEOUT : 3\n", "OLD", 5},
        {"label in lower case", "system name:  PUMP\n", "OLD", 5},
        {"heading with a colon", "** SYSTEM NAME: PUMP\n** IO MODES: 0 = NORMALLY OPEN\n", "OLD", 5},
        {"asterisk before the colon", "SYSTEM NAME* PUMP: X\n", "OLD", 5},
        {"no colon", "SYSTEM NAME   PUMP\nMENU TIMEOUT 3\n\n\r\n", "OLD", 5},
        {"unknown label is passed over", "NO SUCH LABEL: 1\nMENU TIMEOUT: 4\n", "OLD", 4},
        {"empty text value", "SYSTEM NAME:\r\n", "", 5},
        {"a lone CR stays in the value", "SYSTEM NAME: A\rB\n", "A", 5},
    };
    for (const auto& c : cases) {
        reset_config_image();
        // "OLD" and 5 are the markers for an ignored line; a case expecting them back proves that
        // nothing was stored.
        copy_text(config.system.system_name, "OLD", 20);
        config.system.menu_timeout = 5;
        EXPECT_EQ(read(c.text), 1) << c.what;
        EXPECT_STREQ(config.system.system_name, c.name) << c.what;
        EXPECT_EQ(config.system.menu_timeout, c.timeout) << c.what;
        EXPECT_EQ(no_data_loaded, 0) << c.what;
    }
}

// An unknown label with nothing after its colon at the end of the data counts as a normal end,
// with result 1. The other two inputs have a similar looking piece in mid-file, and the MENU
// TIMEOUT line after it must still be stored.
TEST_F(SettingsReader, UnknownLabelEndingTheFileEndsTheRead) {
    EXPECT_EQ(read("MENU TIMEOUT: 4\nEND OF DATA:"), 1);
    EXPECT_EQ(config.system.menu_timeout, 4);
    // A piece whose colon is its last character only looks like the end: reading goes on.
    std::string long_label(SETTINGS_PIECE_MAX - 1, 'X');
    // The label and its colon together fill exactly SETTINGS_PIECE_MAX characters, so the line end
    // falls into the next piece.
    EXPECT_EQ(read(long_label + ":\nMENU TIMEOUT: 6\n"), 1);
    EXPECT_EQ(config.system.menu_timeout, 6);
    // The explicit length keeps the bytes behind the NUL, where a plain C string would stop. 25
    // characters reach up to the 8 and leave out the final line end.
    std::string nul_value("FOO:\0tail\nMENU TIMEOUT: 8\n", 25);
    EXPECT_EQ(read(nul_value), 1);
    EXPECT_EQ(config.system.menu_timeout, 8);
}

TEST_F(SettingsReader, LongLinesAreReadAsPieces) {
    // The first piece carries the label; the rest of the line is read as lines of its own.
    std::string first = line("SYSTEM NAME:", std::string(60, 'N'), "");
    std::string tail = "MENU TIMEOUT: 12\n";
    ASSERT_EQ(first.size(), 110u);
    // Cutting at SETTINGS_PIECE_MAX without adding a line end makes the tail start exactly where
    // the second piece starts, so its label is recognised although it stands in the middle of a
    // physical line.
    std::string text = first.substr(0, SETTINGS_PIECE_MAX) + tail;
    EXPECT_EQ(read(text), 1);
    // Sixty characters were offered, but the name field keeps 20.
    EXPECT_STREQ(config.system.system_name, std::string(20, 'N').c_str());
    EXPECT_EQ(config.system.menu_timeout, 12);
    // A line of 1000 characters without any colon.
    EXPECT_EQ(read(std::string(1000, 'A') + "\nMENU TIMEOUT: 13\n"), 1);
    EXPECT_EQ(config.system.menu_timeout, 13);
}

// Every user slot is filled beforehand and the file names only user 2, so the other slots can
// become blank only through the clearing. The system name, which the file does not mention, must
// survive.
TEST_F(SettingsReader, UsersAreClearedFirstAndNothingElse) {
    for (auto& u : config.users) {
        copy_text(u.name, "SOMEONE", 10);
        copy_text(u.password, "1234", 4);
        u.access_level = 3;
    }
    copy_text(config.system.system_name, "KEPT", 20);
    ASSERT_EQ(read(line("USERS:  2.", "  JOHN_DOE       9876          4")), 1);
    for (int i = 0; i < USER_COUNT; ++i) {
        if (i == 1) continue;
        EXPECT_EQ(config.users[i].name[0], '\0');
        EXPECT_EQ(config.users[i].password[0], '\0');
        EXPECT_EQ(config.users[i].access_level, 0);
    }
    // Blanks separate the fields of a USERS line, so a blank inside a name is written as an
    // underscore and turned back on reading. Number 2 in the file is slot 1 in the array.
    EXPECT_STREQ(config.users[1].name, "JOHN DOE");
    EXPECT_STREQ(config.users[1].password, "9876");
    EXPECT_EQ(config.users[1].access_level, 4);
    EXPECT_STREQ(config.system.system_name, "KEPT");
}

TEST_F(SettingsReader, IndexedLinesSetTheIndexForTheLinesAfterThem) {
    // The option bits are set directly in memory and stay in force during the read, because the
    // text has no SYSTEM OPTIONS line.
    config.system.system_options = OPT_DIGITAL_1 | OPT_ANALOG_1;
    std::string text = line("DIGITAL INPUT:  5.", "FRONT DOOR") + line("IO MODE:", "2") +
                       line("ANALOG INPUT:  3.", "TANK LEVEL") + line("ALARM DELAY:", "30") +
                       line("IO MODE:", "1") +   // an unindexed line takes the last index of any block
                       line("CALL LIST NAME:  4.", "NIGHT CREW") + line("REPEATS OF CALL LIST:", "6") +
                       line("CALL NAME:  9.", "FOREMAN") + line("CALL TYPE:", "2") +
                       line("VOICE PLAYS:", "3");
    ASSERT_EQ(read(text), 1) << report.line_number << ": " << report.line_text;
    EXPECT_STREQ(config.digital[4].name, "FRONT DOOR");
    EXPECT_EQ(config.digital[4].io_mode, 2);
    EXPECT_STREQ(config.analogs[2].name, "TANK LEVEL");
    EXPECT_EQ(config.analogs[2].alarm_delay, 30);
    // The second IO MODE line follows ANALOG INPUT 3, so the current index is 2 and the value goes
    // to digital[2], not to digital[4], which the earlier DIGITAL INPUT line had selected.
    EXPECT_EQ(config.digital[2].io_mode, 1);
    EXPECT_STREQ(config.call_lists[3].name, "NIGHT CREW");
    EXPECT_EQ(config.call_lists[3].repeats, 6);
    // Calls are addressed by two indices kept side by side: list 4 and call 9 give calls[3][8].
    // The CALL NAME line leaves the list index as it was.
    EXPECT_STREQ(config.calls[3][8].name, "FOREMAN");
    EXPECT_EQ(config.call_lists[3].call_type[8], CALL_RADIO);
    EXPECT_EQ(config.calls[3][8].v.voice.voice_plays, 3);
}

TEST_F(SettingsReader, OutOfRangeIndicesRejectTheLine) {
    config.system.system_options = OPT_DIGITAL_1 | OPT_DIGITAL_2 | OPT_DIGITAL_3 | OPT_DIGITAL_4 | OPT_ANALOG_1 |
                                   OPT_ANALOG_2 | OPT_ANALOG_3;
    struct Case {
        std::string text;
        long line;
    } cases[] = {
        {line("DIGITAL INPUT:  0.", "X"), 1},
        {line("DIGITAL INPUT:  65.", "X"), 1},
        {line("DIGITAL INPUT: -1.", "X"), 1},
        {line("COUNTER INPUT:  17.", "X"), 1},
        {line("ANALOG INPUT:  25.", "X"), 1},
        {line("CALL LIST NAME:  11.", "X"), 1},
        {line("VOICE MESSAGE:  0.", "X"), 1},
        {line("CALL LIST NAME:  2.", "X") + line("CALL NAME:  16.", "X"), 2},
        {line("CALL LIST NAME:  2.", "X") + line("CALL NAME:  0.", "X"), 2},
        {line("VOICE MESSAGE:  99.", "X") + line("IO MODE:", "1"), 2},
        {line("VOICE MESSAGE:  70.", "X") + line("ANALOG TYPE (0=0-5VDC 1=4-20mA):", "1"), 2},
        {line("VOICE MESSAGE:  17.", "X") + line("RUNTIME IN USE (0=NO 1=YES):", "1"), 2},
        {line("VOICE MESSAGE:  12.", "X") + line("ACKNOWLEDGE TYPE:", "1"), 2},
        {line("VOICE MESSAGE:  12.", "X") + line("CALL TYPE:", "1"), 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.text), 0) << c.text;
        EXPECT_EQ(report.line_number, c.line) << c.text;
        EXPECT_EQ(file_error_shown, 0);
        // The busy window has to be closed on the failure path too.
        EXPECT_EQ(ui.fake.events.back(), "busy_close");
    }
}

TEST_F(SettingsReader, RejectedLineStopsWithEarlierValuesStored) {
    config.system.system_options = 0x0040;
    copy_text(config.system.system_name, "OLD", 20);
    std::string text = "** heading\n" + line("SYSTEM NAME:", "NEW") + "\n" + line("MENU TIMEOUT:", "soon") +
                       line("SYSTEM OPTIONS:", "5");
    EXPECT_EQ(read(text), 0);
    // Headings and blank lines count, so the numbers match what an editor shows: heading 1, name
    // 2, blank 3, timeout 4.
    EXPECT_EQ(report.line_number, 4);
    // The reported text keeps its padding but not the CR LF.
    EXPECT_STREQ(report.line_text, (std::string("MENU TIMEOUT:") + std::string(37, ' ') + "soon").c_str());
    EXPECT_FALSE(report.open_failed);
    EXPECT_STREQ(config.system.system_name, "NEW");
    EXPECT_EQ(config.system.system_options, 0x0040);
    EXPECT_EQ(no_data_loaded, 1);
    EXPECT_FALSE(ui.fake.saw("status_line"));
    EXPECT_EQ(ui.fake.events.back(), "busy_close");

    // A value line without its value.
    EXPECT_EQ(read("MENU TIMEOUT:\n"), 0);
    // A number needs a value, unlike a text field, where an empty value is accepted and clears the
    // name.
    EXPECT_EQ(report.line_number, 1);
}

// The version read from the file decides whether later lines apply. With 3.10 the rate 9600 is
// stored as code 3; with 2.50 the same line is passed over without an error.
TEST_F(SettingsReader, VersionLineGovernsTheLinesAfterIt) {
    EXPECT_EQ(read("SYSTEM VERSION: 3.10\nRS232 BAUD RATE: 9600\n"), 1);
    EXPECT_DOUBLE_EQ(system_version, 3.10);
    EXPECT_EQ(config.system.rs232_baud, 3);
    // Put back to 0 because the image keeps the 3 from the first read, which would hide whether
    // the second one stored anything.
    config.system.rs232_baud = 0;
    EXPECT_EQ(read("SYSTEM VERSION: 2.50\nRS232 BAUD RATE: 9600\n"), 1);
    EXPECT_EQ(config.system.rs232_baud, 0);
}

TEST_F(SettingsReader, ReportsProgressThroughTheUi) {
    ASSERT_EQ(read("** SYSTEM PARAMETERS **\n" + line("SYSTEM NAME:", "A") + line("MENU TIMEOUT:", "3")), 1);
    // Three lines give two advances, as the heading does not count. The order matters: the status
    // line is drawn before the busy window closes.
    std::vector<std::string> expected = {"busy_open", "busy_advance 1", "busy_advance 2", "status_line",
                                         "busy_close"};
    EXPECT_EQ(ui.fake.events, expected);
    EXPECT_STREQ(status_text, "READING FILE");
}

// The caller's mode is idle, yet the value is stored, so the reader must switch modes for its own
// duration and switch back before returning.
TEST_F(SettingsReader, RunsInReadModeAndRestoresTheCallersMode) {
    HandlerMode = MODE_IDLE;
    ASSERT_EQ(read(line("MENU TIMEOUT:", "3")), 1);
    EXPECT_EQ(config.system.menu_timeout, 3);
    EXPECT_EQ(HandlerMode, MODE_IDLE);
}

TEST_F(SettingsReader, FileThatCannotBeOpened) {
    copy_text(config.users[0].name, "KEEP", 10);
    // A FIFO nobody writes to and an endless device must not hold the read.
    const std::string fifo = dir.file("fifo.cfg");
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never
    // reaches an end, so both must be refused without waiting or reading on.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string names[] = {dir.file("missing.cfg"), "", dir.path().string(), fifo, "/dev/zero"};
    for (const auto& name : names) {
        file_error_shown = 0;
        ui.fake.events.clear();
        EXPECT_EQ(read_settings_file(name.c_str(), &report), 0) << name;
        EXPECT_TRUE(report.open_failed);
        EXPECT_EQ(file_error_shown, 1);
        // The notice is the only event: no busy window was opened. The user set above also
        // survives, so the open check has to come before the users are cleared.
        EXPECT_EQ(ui.fake.events, std::vector<std::string>{"file_notice"});
    }
    EXPECT_STREQ(config.users[0].name, "KEEP");
    EXPECT_EQ(no_data_loaded, 1);
}

TEST_F(SettingsReader, SurvivesHostileInput) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(8420);
    // 10 MB of random bytes, with enough colons, line ends and NULs to reach the handlers.
    std::string noise(10 * 1024 * 1024, '\0');
    const char alphabet[] = "ALRMDIGTA :*\n\r\0.-0123456789 X\xff\x80";
    // The subtraction drops only the literal's terminating NUL; the NUL inside the alphabet
    // remains a possible choice.
    for (char& c : noise) c = alphabet[rng() % (sizeof alphabet - 1)];
    // The result is ignored because either outcome is acceptable; what counts is that the call
    // returns.
    read(noise);

    // Known labels followed by random values, at random indices.
    const char* labels[] = {"DIGITAL INPUT", "ANALOG INPUT", "CALL NAME", "CALL TYPE", "HOLIDAYS", "USERS",
                            "TAP PHONE NUMBER", "TAP FORMAT", "TAP PAGER ID", "VOICE MESSAGE", "LOW VALUE",
                            "ENABLED DAYS", "TWO TONE FREQUENCIES A&B", "POCSAG PAGER CAPCODE", "SYSTEM TYPE"};
    std::string text = "SYSTEM VERSION: 3.10\nSYSTEM OPTIONS: 1023\n";
    for (int i = 0; i < 20000; ++i) {
        text += labels[rng() % (sizeof labels / sizeof *labels)];
        text += ':';
        int n = static_cast<int>(rng() % 120);
        // The random bytes can include line ends, colons and NULs, so one generated line may reach
        // the reader as several.
        for (int k = 0; k < n; ++k) text += static_cast<char>(rng() % 256);
        text += '\n';
    }
    read(text);

    // Binary bytes and NULs in an otherwise good file.
    std::string binary = line("SYSTEM NAME:", std::string("AB\0CD", 5)) + std::string("\x01\x02\xfe:\n", 5) +
                         line("MENU TIMEOUT:", "11");
    EXPECT_EQ(read(binary), 1);
    // The stored name ends at the NUL. The binary line after it has a colon and counts as an
    // unknown label, so the read goes on to MENU TIMEOUT.
    EXPECT_STREQ(config.system.system_name, "AB");
    EXPECT_EQ(config.system.menu_timeout, 11);
}

// What Save File writes, Open File reads back: an image whose identity Open File would
// refuse is not saved, and the file the plain writer makes of it is refused at its
// identity line with the reason. A usable identity goes round unchanged.
TEST_F(SettingsReader, IdentityLinesRoundTripOrAreRefusedOnBothSides) {
    struct Case {
        const char* type;
        const char* version;
        const char* problem;   // "" when usable
        const char* bad_line;  // the label of the refused line
    } cases[] = {
        {"M8420", "3.10", "", ""},
        {"M8420", "1.0", "", ""},
        {"M8420", "2.50B", "", ""},
        {"", "3.10", "no system type", "SYSTEM TYPE:"},
        {"M8420", "0.0", "system version 0.0 is below 1.0", "SYSTEM VERSION:"},
        {"M8420", "0.95", "system version 0.95 is below 1.0", "SYSTEM VERSION:"},
        {"M8420", "-3.1", "system version -3.1 is below 1.0", "SYSTEM VERSION:"},
        {"M8420", "V3.0", "system version \"V3.0\" is not a number", "SYSTEM VERSION:"},
        {"M8420", "", "no system version", "SYSTEM VERSION:"},
    };
    const std::string saved = dir.file("saved.cfg");
    const std::string plain = dir.file("plain.cfg");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.version);
        reset_config_image();
        no_data_loaded = 0;
        copy_text(config.system.system_type, c.type, 9);
        copy_text(config.system.version_text, c.version, 9);
        copy_text(config.system.system_name, "PUMP STATION", 16);
        // Existing content at the target shows that a refused save leaves the earlier file
        // untouched.
        test::write_all(saved, "the user's earlier file\n");
        ui.fake.events.clear();
        file_error_shown = 0;
        const int saved_ok = save_settings_file(saved.c_str());
        // write_settings_file writes the image even when its identity is unusable, which provides
        // the bad file for the reading half of the test.
        ASSERT_EQ(write_settings_file(plain.c_str()), 1);
        // Cleared so that the values checked later come from a file and not from the image that
        // was just written.
        reset_config_image();
        const int read_ok = read_settings_file(plain.c_str(), &report);
        if (!*c.problem) {
            EXPECT_EQ(saved_ok, 1);
            EXPECT_EQ(read_ok, 1);
            EXPECT_EQ(read_settings_file(saved.c_str(), &report), 1);
            EXPECT_STREQ(config.system.system_name, "PUMP STATION");
            continue;
        }
        EXPECT_EQ(saved_ok, 0);
        EXPECT_EQ(file_error_shown, 1);
        EXPECT_EQ(ui.fake.first_starting("notice "),
                  std::string("notice FILE NOT SAVED: The settings in memory have ") + c.problem + ".");
        EXPECT_EQ(test::read_all(saved), "the user's earlier file\n");
        EXPECT_EQ(read_ok, 0);
        // rfind with position 0 can match only at the start, so this checks that the refused line
        // begins with the expected label.
        EXPECT_EQ(std::string(report.line_text).rfind(c.bad_line, 0), 0u) << report.line_text;
        EXPECT_GT(report.line_number, 0);
        EXPECT_STREQ(report.problem, c.problem);
    }
}

// A file far larger than any settings file is refused before a byte of it is read (a
// sparse file of gigabytes would otherwise hold the program for seconds).
TEST_F(SettingsReader, FileLargerThanAnySettingsFileIsRefusedUnread) {
    struct Case {
        long long size;
        bool refused;
        const char* shown;   // the size as the refusal gives it: exact
    } cases[] = {{SETTINGS_FILE_MAX_BYTES, false, ""},
                 {SETTINGS_FILE_MAX_BYTES + 1, true, "16,777,217"},
                 {2LL << 30, true, "2,147,483,648"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        test::write_all(path, line("SYSTEM NAME:", "FROM THE FILE"));
        // Extending with truncate adds zero bytes without writing them, so the file is huge in
        // size only. Its first line is still a good SYSTEM NAME line, which shows whether any
        // reading took place.
        ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
        reset_config_image();
        file_error_shown = 0;
        ui.fake.events.clear();
        const int r = read_settings_file(path.c_str(), &report);
        EXPECT_EQ(report.too_large, c.refused);
        if (c.refused) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(file_error_shown, 1);
            EXPECT_EQ(ui.fake.first_starting("notice FILE TOO LARGE"),
                      std::string("notice FILE TOO LARGE: ") + c.shown + " bytes; no settings file is over 16,777,216 bytes.");
            EXPECT_EQ(std::string(report.problem), std::string("file of ") + c.shown +
                                                       " bytes; no settings file is over 16,777,216 bytes (16 MB)");
            EXPECT_STREQ(config.system.system_name, "") << "nothing was read";
            EXPECT_FALSE(ui.fake.saw("busy_open"));
        } else {
            EXPECT_STREQ(config.system.system_name, "FROM THE FILE");
        }
    }
}

} // namespace
} // namespace kova
