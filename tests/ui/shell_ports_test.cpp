// The port settings dialog.
#include <vector>

#include "tests/ui/shell_fixture.h"
#include "ui/port_dialog.h"

namespace kova::test {
namespace {

using PortsTest = ShellTest;

// The two ports are numbered differently. COM ports count from 1, so 3 is COM3. Printer ports
// count from 0 through both printer columns: 0 to 2 are LPT1 to LPT3 and 3 to 6 are COM1 to COM4.
struct PortCase {
    const char* name;
    int com_in, printer_in;
    std::vector<int> keys;
    int com_out, printer_out;
};

// Field order: COM1-COM4 (0-3), LPT1-LPT3 (4-6), COM1-COM4 of the printer (7-10), OK, CANCEL.
TEST_F(PortsTest, ChoicesTakeEffectOnlyThroughOk) {
    // The cursor starts on field 0 whatever port is set: with COM2 on, three Downs still go COM2,
    // LPT1, LPT2. For the printer's COM4, 'o' jumps to OK (field 11) and Shift-Tab steps back to
    // field 10; the Shift-Tab before it stays on field 0.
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
        // Must stay unread: a dialog that closes early leaves more than this key, one that closes
        // late consumes it.
        scr.push_key('z');
        // The COM choice comes back as the return value, while the printer choice is written to
        // the global printer_port.
        EXPECT_EQ(port_settings_dialog(c.com_in), c.com_out);
        EXPECT_EQ(printer_port, c.printer_out);
        ASSERT_EQ(scr.script.size(), 1u) << "the dialog closed early or late";
        scr.script.clear();
    }
}

TEST_F(PortsTest, LayoutAndMarks) {
    printer_port = 4;   // COM2 of the printer group
    keys({KEY_TAB, ' ', KEY_ESC});
    port_settings_dialog(3);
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
    // Columns and rows are those of the whole screen, so COM1 at (19, 6) is column 16, row 1 of
    // the interior.
    const Cell radios[] = {
        {19, 6, "COM1", false}, {19, 7, "COM2", false}, {29, 6, "COM3", true},  {29, 7, "COM4", false},
        {19, 9, "LPT1", false}, {19, 10, "LPT2", false}, {19, 11, "LPT3", false}, {29, 9, "COM1", false},
        {29, 10, "COM2", true}, {29, 11, "COM3", false}, {29, 12, "COM4", false},
    };
    for (const auto& r : radios) {
        SCOPED_TRACE(r.text);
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
    // Four Tabs reach field 4 and 'c' jumps to CANCEL. The Esc after each F1 closes only the help;
    // the last one closes the dialog. Topics count from 1, hence field 4 gives 69.5.
    keys({KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_F1, KEY_ESC, 'c', KEY_F1, KEY_ESC, KEY_ESC});
    port_settings_dialog(1);
    EXPECT_TRUE(seen_anywhere("TOPIC 69.5"));    // LPT1, field 4
    EXPECT_TRUE(seen_anywhere("TOPIC 69.13"));   // CANCEL, field 12
}

} // namespace
} // namespace kova::test
