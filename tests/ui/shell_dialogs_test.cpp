// The message dialogs: texts at their places, buttons, values and what Esc does.
#include <cstring>
#include <functional>

#include "tests/ui/shell_fixture.h"
#include "services/ui_services.h"
#include "link/transfers.h"
#include "ui/dialogs.h"
#include "ui/port_dialog.h"

namespace kova::test {
namespace {

using DialogsTest = ShellTest;

// Runs each message dialog from scripted keys on an in-memory screen and checks the texts shown,
// the value returned and the keys left over. Keys are queued first; the dialog call then blocks
// until a key closes it or the script runs out. While it waits, the fixture's idle hook records
// each changed screen in screens_seen, which seen_at and screen_with search. A trailing 'z' serves
// as a marker: if it is still queued afterwards, the dialog closed by itself. Both the queue and
// screens_seen outlive a single case, so the loops clear them between cases.
struct GeneralCase {
    int code;
    const char* row0;
    const char* row2;
    const char* row3;
};

TEST_F(DialogsTest, GeneralErrorShowsTheTextsOfItsCodeAndOnlyOkClosesIt) {
    // Codes 0, 11 and -3 fall outside 1 to 10 and must all show the fallback text. Codes 3 and 6
    // are separate codes that share the same three lines.
    const GeneralCase cases[] = {
        {0, "         GENERAL ERROR", "   Can't really say what the", "   problem is, it just failed."},
        {11, "         GENERAL ERROR", "   Can't really say what the", "   problem is, it just failed."},
        {-3, "         GENERAL ERROR", "   Can't really say what the", "   problem is, it just failed."},
        {1, "       ERROR READING FILE", "      File is unreadable -", "     may have been corrupted."},
        {2, "       ERROR WRITING FILE", "   Cannot create file - Check", "   for necessary disk space."},
        {3, "       ERROR READING UNIT", "   Check unit power, COM port,", "   serial cable, and jumpers."},
        {6, "       ERROR READING UNIT", "   Check unit power, COM port,", "   serial cable, and jumpers."},
        {4, "       ERROR WRITING UNIT", "   Check unit power, COM port,", "   serial cable, and jumpers."},
        {5, "       ERROR PRINTING DATA", "   Check port setting, cables,", "   printer power, and paper."},
        {7, "        PROGRAM FILENAME", "        Cannot overwrite", "        program files."},
        {8, "      INVALID POCSAG ADDRESS", "   Requires seven-digit address", "     within specified limits."},
        {9, "       VALUE OUT OF RANGE", " Hysteresis too large for Alarm", " Level or Setpoint out of range. "},
        {10, "        VALUES REVERSED", "   Analog High Value must be", " greater than Analog Low Value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // SetUp runs once per test, not once per case. Without this, code 11 would pass on the
        // screen that code 0 left behind.
        screens_seen.clear();
        keys({KEY_ESC, KEY_ESC, KEY_ENTER, 'z'});
        general_error_dialog(c.code);
        // Interior at (20, 8): texts at column 1, the button at row 5, column 14.
        EXPECT_TRUE(seen_at(21, 8, c.row0));
        EXPECT_TRUE(seen_at(21, 10, c.row2));
        EXPECT_TRUE(seen_at(21, 11, c.row3));
        // Interior column 14 and row 5 become screen position 20 + 14 = 34 and 8 + 5 = 13.
        EXPECT_TRUE(seen_at(34, 13, " <OK> "));
        EXPECT_TRUE(seen_at(20, 15, "<ENTER> to continue"));
        // Both Esc keys were taken without closing it; Enter on OK did.
        ASSERT_EQ(scr.script.size(), 1u);
        // The size check before this has to stay fatal, because front() on an empty queue is
        // undefined.
        EXPECT_EQ(scr.script.front().key, 'z');
        scr.script.clear();
        // The screen under the dialog is back.
        EXPECT_EQ(scr.text_at(20, 8, 37), std::string(37, ' '));
    }
}

TEST_F(DialogsTest, GeneralErrorNamesTheCauseInItsPromptLineOnce) {
    struct Case {
        int code;
        const char* subject;
        const char* reason;
        const char* prompt;   // at (20, 15), the dialog's 37 columns
    };
    const Case cases[] = {
        {3, "/dev/ttyS0", "Permission denied", "/dev/ttyS0: Permission denied"},
        {1, "line 12", "HOLIDAYS:  1.      not a date", "line 12: HOLIDAYS:  1.      not a dat"},
        {5, "lp -d office", "command not found", "lp -d office: command not found"},
        // The range errors of the editors say it all; a cause left over is not theirs.
        {9, "/dev/ttyS0", "no reply from the unit", "<ENTER> to continue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        screens_seen.clear();
        // The cause is global state that the dialog picks up, so it has to be set before the call.
        set_error_cause(c.subject, c.reason);
        keys({KEY_ENTER});
        general_error_dialog(c.code);
        EXPECT_TRUE(seen_at(20, 15, c.prompt));
        // This holds for code 9 too: the dialog drops a cause it does not show, so that it cannot
        // turn up under a later, unrelated error.
        EXPECT_FALSE(error_cause_known());
        // The next error of the same kind without a cause of its own says how to go on.
        screens_seen.clear();
        keys({KEY_ENTER});
        general_error_dialog(c.code);
        EXPECT_TRUE(seen_at(20, 15, "<ENTER> to continue"));
    }
}

TEST(CausePrompt, KeepsTheReasonWholeAndTheDeviceOrHostAndShortensTheSubjectInItsMiddle) {
    struct Case {
        const char* subject;
        const char* reason;
        int width;
        const char* expected;
    };
    // The reason and ": " are set aside first and the subject gets the rest. "Permission denied"
    // takes 17 + 2 of 37, leaving 18 for "/dev/serial/by-id/usb-A1": the name "usb-A1" (6) and
    // "..." (3) stay, and the first 9 characters fill up the line. With "No such file or
    // directory" only 10 are left, which "ttyUSB7" and the dots would use up, so the name stands
    // alone. A name longer than its room, such as the FTDI one, is split around the dots as 7 + 3
    // + 8 = 18.
    const Case cases[] = {
        {"/dev/ttyS0", "Device or resource busy", 37, "/dev/ttyS0: Device or resource busy"},
        {"", "no reply from the unit", 37, "no reply from the unit"},
        // One position too long: the device's name stays, the directory goes.
        {"/dev/ttyUSB7", "No such file or directory", 37, "ttyUSB7: No such file or directory"},
        {"/dev/serial/by-id/usb-A1", "Permission denied", 37, "/dev/seri...usb-A1: Permission denied"},
        // A network port keeps its host and port; the scheme is what gives way.
        {"rfc2217://127.0.0.1:47401", "Connection refused", 37, "127.0.0.1:47401: Connection refused"},
        {"rfc2217://10.1.2.3:4001", "No route to host", 37, "rfc...10.1.2.3:4001: No route to host"},
        {"tcp://station7.example.org:4001", "Connection refused", 37, "station...rg:4001: Connection refused"},
        // A name too long for the line keeps both of its ends.
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "Permission denied", 37,
         "usb-FTD...00-port0: Permission denied"},
        {"/home/a/very/long/directory/settings.cfg", "", 20, "/home...settings.cfg"},
        // A reason too long for the line is cut at its end; a short subject stays whole before it.
        {"/dev/ttyS0", "a reason much longer than the whole prompt line", 37,
         "/dev/ttyS0: a reason much longer than"},
        {"/var/spool/x/report.txt", "a reason much longer than the whole prompt line", 37,
         "report.txt: a reason much longer than"},
        {"line 12", "HOLIDAYS:  1.      not a date", 37, "line 12: HOLIDAYS:  1.      not a dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string p = cause_prompt(c.subject, c.reason, c.width);
        EXPECT_EQ(p, c.expected);
        // Given the exact match before it, this also checks that the expected text written in the
        // table fits its own width.
        EXPECT_LE(static_cast<int>(p.size()), c.width);
    }
}

// A dialog, the text that identifies it at its place, and whether Esc closes it.
struct EscCase {
    const char* name;
    // Dialogs without an answer are wrapped to return 0, so that one signature serves them all;
    // for those the result proves nothing.
    std::function<int()> show;
    int col, row;
    const char* text;
    bool esc_closes;
};

TEST_F(DialogsTest, EscClosesOnlyTheNoticeAndQuestionDialogsThatAllowIt) {
    // With data loaded, no_data_dialog returns 1 without opening a window, and the "nodata" case
    // would find no text.
    no_data_loaded = 1;
    const EscCase cases[] = {
        {"transfer", [] { transfer_cancelled_dialog(); return 0; }, 23, 8, "DATA TRANSFER CANCELLED BY USER", false},
        {"link", [] { link_aborted_dialog(); return 0; }, 25, 11, " Communication initialization", false},
        {"overwrite", [] { return overwrite_dialog(); }, 32, 13, "Overwrite file?", false},
        {"notice", [] { HandlerMode = MODE_READ_FILE; file_notice_dialog(); return 0; }, 31, 12,
         "  FILE NOT FOUND", true},
        {"save", [] { return save_changes_dialog(); }, 44, 5, "Save changes?", true},
        {"nodata", [] { return no_data_dialog(); }, 11, 4, "          NO DATA LOADED", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screens_seen.clear();
        // If Esc closes the dialog, 'z' stays queued. If not, the dialog reads 'z' as well and
        // ends only when the input does.
        keys({KEY_ESC, 'z'});
        int r = c.show();
        EXPECT_TRUE(seen_at(c.col, c.row, c.text));
        if (c.esc_closes) {
            ASSERT_EQ(scr.script.size(), 1u) << "Esc should have closed it";
            // For the save question, Esc therefore gives the same answer as NO, and a caller
            // cannot tell the two apart.
            EXPECT_EQ(r, 0);
        } else {
            EXPECT_TRUE(scr.script.empty()) << "Esc should have left it open";
            EXPECT_TRUE(kit_input_closed());   // ended only because the input ran out
        }
        scr.script.clear();
        // The "notice" case sets this global; it is put back so that later cases start from idle.
        HandlerMode = MODE_IDLE;
    }
}

TEST_F(DialogsTest, QuestionsAnswerByTheirButtons) {
    struct Case {
        const char* name;
        std::function<int()> ask;
        std::vector<int> keys;
        int expected;
    };
    // The exit question keeps two ways of staying apart: CANCEL answers 0, while Esc answers -1.
    const Case cases[] = {
        {"overwrite NO is first", [] { return overwrite_dialog(); }, {KEY_ENTER}, 0},
        {"overwrite YES", [] { return overwrite_dialog(); }, {'y', KEY_ENTER}, 1},
        {"overwrite Tab to YES", [] { return overwrite_dialog(); }, {KEY_TAB, KEY_ENTER}, 1},
        {"save YES is first", [] { return save_changes_dialog(); }, {KEY_ENTER}, 1},
        {"save NO", [] { return save_changes_dialog(); }, {'n', KEY_ENTER}, 0},
        {"exit YES", [] { return exit_dialog(); }, {KEY_ENTER}, BUTTON_YES},
        {"exit NO", [] { return exit_dialog(); }, {'n', KEY_ENTER}, BUTTON_NO},
        {"exit CANCEL", [] { return exit_dialog(); }, {'c', KEY_ENTER}, 0},
        {"exit Esc", [] { return exit_dialog(); }, {KEY_ESC}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys() helper takes only an initializer list, so a vector has to be pushed key by
        // key.
        for (int k : c.keys) scr.push_key(k);
        scr.push_key('z');
        EXPECT_EQ(c.ask(), c.expected);
        // Exactly the marker may remain. Two keys left would mean that a letter such as 'y' had
        // already chosen its button without Enter; none would mean that Enter did not close the
        // dialog.
        EXPECT_EQ(scr.script.size(), 1u);
        scr.script.clear();
    }
}

// The arrow keys move between buttons without choosing one: Left and Right along a row,
// Up and Down where buttons stack. Each case ends either by a choice (its value) or when
// the keys run out, on the button whose prompt is then on the dialog's bottom line.
TEST_F(DialogsTest, ArrowKeysMoveBetweenButtons) {
    struct Case {
        const char* name;
        std::function<int()> show;
        std::vector<int> keys;
        int expected;             // the dialog's answer when prompt is null
        int col, row;             // the bottom line
        const char* prompt;       // shown there when the keys ran out
    };
    const auto exit_q = [] { return exit_dialog(); };
    const auto overwrite_q = [] { return overwrite_dialog(); };
    const auto save_q = [] { return save_changes_dialog(); };
    // write_dialog is checked only through its prompt line, so the 0 returned here is a filler.
    const auto write_d = [] {
        write_dialog(standard_key_handler);
        return 0;
    };
    // The dialog starts from port 1, which is also the answer expected when it is left through
    // CANCEL.
    const auto ports = [] { return port_settings_dialog(1); };
    // In "ports Right Left" the cursor goes from COM1 to COM3, back to COM1 and down to COM2,
    // where Space marks it and OK returns 2. "ports OK Right is CANCEL" marks COM3 but leaves
    // through CANCEL, so the answer is still 1.
    const Case cases[] = {
        // Right twice, then Enter, is CANCEL: nothing saved, the program not left.
        {"exit Right Right Enter", exit_q, {KEY_RIGHT, KEY_RIGHT, KEY_ENTER}, 0, 0, 0, nullptr},
        {"exit Right Enter", exit_q, {KEY_RIGHT, KEY_ENTER}, BUTTON_NO, 0, 0, nullptr},
        {"exit Right", exit_q, {KEY_RIGHT}, 0, 21, 17, "Exit without saving changes"},
        {"exit Right past CANCEL", exit_q, {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT}, 0, 21, 17, "Do not exit program"},
        {"exit Left from YES", exit_q, {KEY_LEFT}, 0, 21, 17, "Save changes and exit program"},
        {"exit Right Left", exit_q, {KEY_RIGHT, KEY_RIGHT, KEY_LEFT}, 0, 21, 17, "Exit without saving changes"},
        {"exit Down keeps the row", exit_q, {KEY_DOWN}, 0, 21, 17, "Save changes and exit program"},
        {"overwrite Right Enter", overwrite_q, {KEY_RIGHT, KEY_ENTER}, 1, 0, 0, nullptr},
        {"overwrite Right Left Enter", overwrite_q, {KEY_RIGHT, KEY_LEFT, KEY_ENTER}, 0, 0, 0, nullptr},
        {"overwrite Right", overwrite_q, {KEY_RIGHT}, 0, 29, 17, "<ENTER> to overwrite"},
        {"save Right Enter", save_q, {KEY_RIGHT, KEY_ENTER}, 0, 0, 0, nullptr},
        {"write Down", write_d, {KEY_DOWN}, 0, 6, 16, "Write only changed settings"},
        {"write Down Down", write_d, {KEY_DOWN, KEY_DOWN}, 0, 6, 16, "Exit without writing to unit"},
        {"write Down Down Up", write_d, {KEY_DOWN, KEY_DOWN, KEY_UP}, 0, 6, 16, "Write only changed settings"},
        {"write Right beside nothing", write_d, {KEY_RIGHT}, 0, 6, 16, "Write all settings to unit"},
        // Field order: COM1 COM2 COM3 COM4 (two by two), LPT1..., OK, CANCEL.
        {"ports Right to COM3", ports, {KEY_RIGHT, ' ', 'o', KEY_ENTER}, 3, 0, 0, nullptr},
        {"ports Down Right to COM4", ports, {KEY_DOWN, KEY_RIGHT, ' ', 'o', KEY_ENTER}, 4, 0, 0, nullptr},
        {"ports Right Left", ports, {KEY_RIGHT, KEY_LEFT, KEY_DOWN, ' ', 'o', KEY_ENTER}, 2, 0, 0, nullptr},
        {"ports OK Right is CANCEL", ports, {KEY_RIGHT, ' ', 'o', KEY_RIGHT, KEY_ENTER}, 1, 0, 0, nullptr},
        {"ports CANCEL Left is OK", ports, {KEY_RIGHT, ' ', 'c', KEY_LEFT, KEY_ENTER}, 3, 0, 0, nullptr},
        {"ports CANCEL Right", ports, {'c', KEY_RIGHT}, 0, 3, 16, "Exit without saving changes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screens_seen.clear();
        for (int k : c.keys) scr.push_key(k);
        // Only cases that end by a choice get the marker. The others must run out of keys on the
        // button under test, so that its prompt is on the last screen recorded.
        if (!c.prompt) scr.push_key('z');
        const int r = c.show();
        if (c.prompt) {
            ASSERT_FALSE(screens_seen.empty());
            // The last screen is taken rather than any screen seen, because the prompts of the
            // buttons passed on the way were recorded too.
            const std::string bottom = screens_seen.back()[c.row].substr(static_cast<std::size_t>(c.col));
            // Only the start is compared, since the row goes on past the prompt.
            EXPECT_EQ(bottom.compare(0, std::strlen(c.prompt), c.prompt), 0) << bottom;
            EXPECT_TRUE(kit_input_closed());
        } else {
            EXPECT_EQ(r, c.expected);
            EXPECT_EQ(scr.script.size(), 1u) << "the dialog closed early or late";
        }
        scr.script.clear();
    }
}

TEST_F(DialogsTest, OverwriteQuestionHasItsTitleAndButtonsInPlace) {
    keys({KEY_ENTER});
    overwrite_dialog();
    const Rows* s = screen_with("Overwrite file?");
    // This has to be fatal, as the pointer is dereferenced next. It points into screens_seen and
    // is valid only until that is cleared or grows.
    ASSERT_NE(s, nullptr);
    EXPECT_NE((*s)[11].find("FILE ALREADY EXISTS!"), std::string::npos);   // in the border
    EXPECT_EQ((*s)[15].substr(32, 6), " <NO> ");
    EXPECT_EQ((*s)[15].substr(41, 7), " <YES> ");
}

TEST_F(DialogsTest, FileNoticeTextsByHandlerMode) {
    struct Case {
        std::int16_t mode;
        const char* row1;
        const char* row2;
        int button_row;
    };
    // The second text line of MODE_WRITE_UNIT pushes the button down from interior row 3 to 4.
    // MODE_READ_UNIT has no text, yet still shows the button.
    const Case cases[] = {
        {MODE_READ_FILE, "  FILE NOT FOUND", nullptr, 3},
        {MODE_PRINT, "  FILE NOT FOUND", nullptr, 3},
        {MODE_WRITE_FILE, "  BAD FILE NAME", nullptr, 3},
        {MODE_WRITE_UNIT, "CONFIGURATION HAS", "NOT BEEN MODIFIED", 4},
        {MODE_READ_UNIT, nullptr, nullptr, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        screens_seen.clear();
        // The dialog takes no argument and picks its text by this global, so the mode has to be
        // set before the call.
        HandlerMode = c.mode;
        keys({KEY_ENTER});
        file_notice_dialog();
        HandlerMode = MODE_IDLE;
        ASSERT_FALSE(screens_seen.empty());
        const Rows& s = screens_seen.front();
        if (c.row1) {
            EXPECT_EQ(s[12].substr(31, std::strlen(c.row1)), c.row1);
        } else {
            // The whole interior width, columns 30 to 49, has to be blank, so a stray text at
            // another column fails as well.
            EXPECT_EQ(s[12].substr(30, 20), std::string(20, ' '));
        }
        if (c.row2) {
            EXPECT_EQ(s[13].substr(31, std::strlen(c.row2)), c.row2);
        }
        // The interior starts at screen row 11: button row 3 is screen row 14 with the border at
        // 16, and button row 4 is 15 with the border at 17.
        EXPECT_EQ(s[11 + c.button_row].substr(34, 12), " <CONTINUE> ");
        // The bottom border sits under the last interior row.
        EXPECT_EQ(static_cast<unsigned char>(s[11 + c.button_row + 2][49]), CH_BOX_H);
    }
}

TEST_F(DialogsTest, NoDataDialogOnlyWhenNothingIsLoaded) {
    // With data loaded the answer is 1 at once, and the queued 'z' would be eaten if a window
    // opened after all.
    no_data_loaded = 0;
    keys({'z'});
    EXPECT_EQ(no_data_dialog(), 1);
    EXPECT_EQ(scr.script.size(), 1u);   // no window ran
    scr.script.clear();

    no_data_loaded = 1;
    keys({KEY_ENTER});
    // Enter on OK only dismisses the notice; the answer stays 0 because there is still no data.
    EXPECT_EQ(no_data_dialog(), 0);
    EXPECT_TRUE(seen_at(11, 6, "Please open a file, or read current"));
    EXPECT_TRUE(seen_at(11, 7, "settings from the unit to load data."));
    EXPECT_TRUE(seen_at(25, 9, " <OK> "));
}

} // namespace
} // namespace kova::test
