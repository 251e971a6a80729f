// The port settings dialog.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/shell_fixture.h"
#include "ui/port_dialog.h"

namespace kova::test {
namespace {

using PortsTest = ShellTest;

// The dialog gets the COM port as an argument and returns the chosen one, while the printer port
// goes in and out through the global printer_port. COM ports count from 1; printer ports count
// from 0, with LPT1-LPT3 as 0-2 and the printer's COM1-COM4 as 3-6.
struct PortCase {
    const char* name;
    int com_in, printer_in;
    std::vector<int> keys;
    int com_out, printer_out;
};

// Field order: COM1-COM4 (0-3), LPT1-LPT3 (4-6), COM1-COM4 of the printer (7-10), OK, CANCEL.
TEST_F(PortsTest, ChoicesTakeEffectOnlyThroughOk) {
    // The cursor starts on COM1 whatever port is on. Tab follows the field order, but the arrows
    // follow the layout: three Downs go COM2, LPT1, LPT2. In the printer COM4 case Shift-Tab wraps
    // to CANCEL (12), 'o' jumps to OK (11), and Shift-Tab steps back to field 10, which gives
    // printer port 6.
    const PortCase cases[] = {
        {"COM3 and OK", 1, 0, {KEY_TAB, KEY_TAB, ' ', 'o', KEY_ENTER}, 3, 0},
        {"LPT2 and CANCEL", 1, 0, {KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, ' ', 'c', KEY_ENTER}, 1, 0},
        {"LPT2 and Esc", 2, 3, {KEY_DOWN, KEY_DOWN, KEY_DOWN, ' ', KEY_ESC}, 2, 3},
        {"LPT2 and OK", 2, 3, {KEY_DOWN, KEY_DOWN, KEY_DOWN, ' ', 'o', KEY_ENTER}, 2, 1},
        {"Enter on a radio keeps the dialog", 1, 0, {KEY_TAB, KEY_TAB, KEY_TAB, ' ', KEY_ENTER, 'o', KEY_ENTER}, 4, 0},
        {"Space on the one that is on", 4, 6, {KEY_TAB, KEY_TAB, KEY_TAB, ' ', ' ', 'o', KEY_ENTER}, 4, 6},
        {"printer COM4 and OK", 1, 0, {KEY_SHIFT_TAB, 'o', KEY_SHIFT_TAB, ' ', 'o', KEY_ENTER}, 1, 6},
        {"OK without a change", 3, 2, {'o', KEY_ENTER}, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printer_port = c.printer_in;
        for (int k : c.keys) scr.push_key(k);
        // A key the dialog must not read. If it closes early, more than this one is left in the
        // script; if it closes late, this one is gone too.
        scr.push_key('z');
        EXPECT_EQ(port_settings_dialog(c.com_in), c.com_out);
        EXPECT_EQ(printer_port, c.printer_out);
        ASSERT_EQ(scr.script.size(), 1u) << "the dialog closed early or late";
        // Drops the unread 'z', which the next case would otherwise take as its first key.
        scr.script.clear();
    }
}

TEST_F(PortsTest, LayoutAndMarks) {
    printer_port = 4;   // COM2 of the printer group
    keys({KEY_TAB, ' ', KEY_ESC});
    port_settings_dialog(3);
    // With a single recorded screen, first and last would be the same picture and could not show
    // the change made by the keys.
    ASSERT_GE(screens_seen.size(), 2u);
    const Rows& first = screens_seen.front();
    const Rows& last = screens_seen.back();
    // Interior at column 3, row 5.
    EXPECT_NE(first[4].find("COMMUNICATION PORTS"), std::string::npos);
    EXPECT_EQ(first[6].substr(4, 10), "COM Port :");
    EXPECT_EQ(first[9].substr(4, 14), "Printer Port :");
    const std::string mark(1, static_cast<char>(CH_CHECK));
    struct Cell {
        int col, row;
        const char* text;
        bool on;
    };
    const Cell radios[] = {
        {19, 6, "COM1", false}, {19, 7, "COM2", false}, {29, 6, "COM3", true},  {29, 7, "COM4", false},
        {19, 9, "LPT1", false}, {19, 10, "LPT2", false}, {19, 11, "LPT3", false}, {29, 9, "COM1", false},
        {29, 10, "COM2", true}, {29, 11, "COM3", false}, {29, 12, "COM4", false},
    };
    for (const auto& r : radios) {
        SCOPED_TRACE(r.text);
        // Seven characters cover the brackets, the mark and the four-letter name. One radio is on
        // in each group: COM3 from the argument 3, and the printer's COM2 from printer_port 4.
        EXPECT_EQ(first[r.row].substr(r.col, 7), std::string("(") + (r.on ? mark : " ") + ")" + r.text);
    }
    EXPECT_EQ(first[14].substr(10, 6), " <OK> ");
    EXPECT_EQ(first[14].substr(21, 10), " <CANCEL> ");
    EXPECT_EQ(first[16].substr(3, 24), "Space bar to select port");
    // After Tab and Space COM2 is on and COM3 off.
    EXPECT_EQ(last[7].substr(19, 7), "(" + mark + ")COM2");
    EXPECT_EQ(last[6].substr(29, 7), "( )COM3");
}

TEST_F(PortsTest, HelpTopicIsChapter69AndTheFieldNumber) {
    TempDir dir;
    write_topic_help(dir.file("kova.hlp"), {{69, 1}, {69, 5}, {69, 13}});
    ASSERT_EQ(help_open(dir.file("kova.hlp").c_str()), 1);
    // Four Tabs lead from field 0 to LPT1, field 4, whose topic is 5, one more than the field
    // number. The Esc after each F1 leaves the help, and the last Esc closes the dialog.
    keys({KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_F1, KEY_ESC, 'c', KEY_F1, KEY_ESC, KEY_ESC});
    port_settings_dialog(1);
    EXPECT_TRUE(seen_anywhere("TOPIC 69.5"));    // LPT1, field 4
    EXPECT_TRUE(seen_anywhere("TOPIC 69.13"));   // CANCEL, field 12
}

// The devices the COM ports stand for, set for one test and put back after it.
class PortDevices {
public:
    // A null value unsets the variable for the test. Only the name pointers are kept, so the names
    // must outlive this object, as string literals do; each name should be listed once.
    PortDevices(std::initializer_list<std::pair<const char*, const char*>> devices) {
        for (const auto& [name, value] : devices) {
            const char* old = std::getenv(name);
            // The old value is copied before setenv, which may overwrite the text getenv points
            // to.
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        }
    }
    ~PortDevices() {
        for (const auto& [name, old] : saved_) {
            if (old) setenv(name, old->c_str(), 1);
            else unsetenv(name);
        }
    }

private:
    // An empty optional means the variable was not set, which is different from set to an empty
    // string.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(PortsTest, LineUnderTheComButtonsNamesTheDeviceOfThePortUnderTheCursor) {
    const std::string long_path = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    // An unset variable makes the port fall back to /dev/ttyS with the port number less one, so
    // COM1 is /dev/ttyS0.
    PortDevices devices{{"KOVA_COM1", nullptr}, {"KOVA_COM2", nullptr},
                        {"KOVA_COM3", "rfc2217://10.1.2.3:4001"}, {"KOVA_COM4", long_path.c_str()}};
    struct Case {
        const char* name;
        int com_in;
        std::vector<int> keys;
        const char* line;   // interior row 3, column 1
    };
    // None of these key lists holds Enter or Esc, so the dialog ends when the script runs out and
    // the last screen shows the cursor where the keys left it.
    const Case cases[] = {
        {"at the start, COM1", 3, {}, "COM1 is /dev/ttyS0"},
        {"COM2 below", 1, {KEY_DOWN}, "COM2 is /dev/ttyS1"},
        {"COM3 beside, a network port", 1, {KEY_RIGHT}, "COM3 is rfc2217://10.1.2.3:4001"},
        {"COM4, a long path shortened in its middle", 1, {KEY_RIGHT, KEY_DOWN}, "COM4 is usb-FTDI_FT...I-if00-port0"},
        {"on OK, the COM port that is on", 3, {'o'}, "COM3 is rfc2217://10.1.2.3:4001"},
        {"on OK after a choice", 1, {KEY_DOWN, ' ', 'o'}, "COM2 is /dev/ttyS1"},
        {"on LPT1, the COM port that is on", 4, {'o', KEY_SHIFT_TAB, KEY_SHIFT_TAB, KEY_SHIFT_TAB, KEY_SHIFT_TAB,
                                                 KEY_SHIFT_TAB, KEY_SHIFT_TAB, KEY_SHIFT_TAB},
         "COM4 is usb-FTDI_FT...I-if00-port0"},
        {"the printer's COM2", 1, {'o', KEY_SHIFT_TAB, KEY_SHIFT_TAB, KEY_SHIFT_TAB}, "COM2 is /dev/ttyS1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screens_seen.clear();
        for (int k : c.keys) scr.push_key(k);
        port_settings_dialog(c.com_in);
        ASSERT_FALSE(screens_seen.empty());
        const std::string row = screens_seen.back()[8].substr(4, 34);
        // Compares the full width, so leftovers of a longer name would show. The text may have at
        // most 34 characters: "COM1 is /dev/ttyS0" has 18 and gets 16 blanks, and the shortened
        // COM4 path fills all 34.
        EXPECT_EQ(row, c.line + std::string(34 - std::strlen(c.line), ' '));
        scr.script.clear();
    }
}

TEST_F(PortsTest, HelpNamesTheDeviceOfEachComPort) {
    PortDevices devices{{"KOVA_COM1", "/dev/ttyUSB0"}, {"KOVA_COM2", nullptr}, {"KOVA_COM3", "tcp://[::1]:4001"},
                        {"KOVA_COM4", nullptr}};
    TempDir dir;
    write_topic_help(dir.file("kova.hlp"), {{69, 1}, {69, 12}});
    ASSERT_EQ(help_open(dir.file("kova.hlp").c_str()), 1);
    keys({'o', KEY_F1, KEY_ESC, KEY_ESC});
    port_settings_dialog(1);
    EXPECT_TRUE(seen_anywhere("TOPIC 69.12"));
    // The line in the dialog names only COM1 here, both at the start and on OK, so the other three
    // names have to come from the help screen.
    for (const char* line : {"COM1 is /dev/ttyUSB0", "COM2 is /dev/ttyS1", "COM3 is tcp://[::1]:4001",
                             "COM4 is /dev/ttyS3"})
        EXPECT_TRUE(seen_anywhere(line)) << line;
}

} // namespace
} // namespace kova::test
