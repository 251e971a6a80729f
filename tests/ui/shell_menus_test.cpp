// The main window, its menu bar and the File, Edit and Inputs / Outputs menus, run
// headless from scripted keys.
#include <cstring>
#include <filesystem>

#include "editors/editors.h"
#include "files/settings_file.h"
#include "tests/ui/shell_fixture.h"

namespace kova::test {
namespace {

constexpr int END_MARK = 'z';   // a key left over shows that the program ended by itself

class MenusTest : public ShellTest {
protected:
    // Runs the main window; true when it ended through Exit Program, false when it
    // ended only because the scripted input ran out.
    bool run(std::initializer_list<int> ks) {
        keys(ks);
        scr.push_key(END_MARK);
        run_main_window();
        bool ended_by_exit = !scr.script.empty();
        scr.script.clear();
        return ended_by_exit;
    }
};

TEST_F(MenusTest, MainWindowTitleMenuBarAndStatusLine) {
    run({});
    ASSERT_FALSE(screens_seen.empty());
    const Rows& s = screens_seen.front();
    EXPECT_NE(s[1].find("Olvane Hardware Configuration Program, Version 3.10"), std::string::npos);
    EXPECT_EQ(static_cast<unsigned char>(s[1][0]), CH_BOX_TL);
    EXPECT_EQ(static_cast<unsigned char>(s[24][79]), CH_BOX_BR);
    EXPECT_EQ(s[2].substr(2, 25), " File  Edit  Ports  Help ");
    EXPECT_EQ(s[22].substr(5, 6), "DATE: ");
    EXPECT_EQ(s[22].substr(52, 14), "STATUS  : IDLE");
    EXPECT_EQ(s[23].substr(52, 14), "COM PORT: COM1");
}

TEST_F(MenusTest, EscNeverEndsTheProgram) {
    changes_pending = 1;
    // Esc on the menu bar, in the File menu, in the exit dialog, in the port dialog and in
    // the no-data dialog of the Edit menu.
    EXPECT_FALSE(run({KEY_ESC, 'f', KEY_ESC, 'f', 'x', KEY_ESC, KEY_ESC, 'p', KEY_ESC, 'e', KEY_ESC, KEY_ESC}));
    EXPECT_TRUE(seen_anywhere("    SAVE CHANGES BEFORE EXIT?"));
    EXPECT_TRUE(seen_anywhere("NO DATA LOADED"));
    EXPECT_TRUE(seen_anywhere("COMMUNICATION PORTS"));
}

struct ExitCase {
    const char* name;
    std::int16_t pending;
    std::vector<int> keys;
    bool ends;
    bool asks;
    const char* also_seen;
};

TEST_F(MenusTest, ExitRules) {
    const ExitCase cases[] = {
        {"no changes: ends at once", 0, {'f', 'x'}, true, false, nullptr},
        {"changes, NO", 1, {'f', 'x', 'n', KEY_ENTER}, true, true, nullptr},
        {"changes, CANCEL", 1, {'f', 'x', 'c', KEY_ENTER, KEY_ESC}, false, true, nullptr},
        {"changes, Esc", 1, {'f', 'x', KEY_ESC, KEY_ESC}, false, true, nullptr},
        {"changes, YES then Esc in the file name", 1, {'f', 'x', KEY_ENTER, KEY_ESC, KEY_ESC}, false, true,
         "SAVE SETTINGS TO DISK"},
        {"exit menu item by arrows", 0, {'f', KEY_UP, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER},
         true, false, nullptr},
        // Ctrl+C and Ctrl+\ ask the same, wherever they are pressed; answering to stay leaves
        // the window that was open as it was.
        {"Ctrl+C, no changes: ends at once", 0, {KEY_CTRL_C}, true, false, nullptr},
        {"Ctrl+C, changes, NO", 1, {KEY_CTRL_C, 'n', KEY_ENTER}, true, true, nullptr},
        {"Ctrl+\\, changes, NO", 1, {KEY_CTRL_BACKSLASH, 'n', KEY_ENTER}, true, true, nullptr},
        {"Ctrl+C in the File menu, CANCEL: the menu is still open", 1,
         {'f', KEY_CTRL_C, 'c', KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER, 'n', KEY_ENTER},
         true, true, nullptr},
        {"Ctrl+C in the port dialog, Esc: still there", 1, {'p', KEY_CTRL_C, KEY_ESC, KEY_ESC, KEY_ESC}, false, true,
         "COMMUNICATION PORTS"},
        {"a second Ctrl+C while asking is ignored", 1, {KEY_CTRL_C, KEY_CTRL_C, KEY_ESC, KEY_ESC}, false, true,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screens_seen.clear();
        no_data_loaded = 0;   // a configuration is loaded and was changed
        changes_pending = c.pending;
        for (int k : c.keys) scr.push_key(k);
        scr.push_key(END_MARK);
        run_main_window();
        EXPECT_EQ(!scr.script.empty(), c.ends);
        EXPECT_EQ(seen_anywhere("SAVE CHANGES BEFORE EXIT?"), c.asks);
        if (c.also_seen) {
            EXPECT_TRUE(seen_anywhere(c.also_seen));
        }
        EXPECT_EQ(changes_pending, c.pending);   // nothing was saved
        EXPECT_EQ(HandlerMode, MODE_IDLE);
        scr.script.clear();
        kit_init(&scr);   // an exit chosen by Ctrl+C's question holds until the kit starts again
        install_shell_hooks();
    }
}

// Ctrl+C over an editor form: edits the form has not stored yet are in no journal and in
// no file a YES would write, so the user is told and asked before anything is lost, even
// with nothing journalled. The Radio form; Radio ID, its first field, starts as "12".
struct FormExitCase {
    const char* name;
    std::int16_t pending;
    std::vector<InputEvent> keys;
    bool ends, told, asks;
    const char* radio_id;   // stored afterwards
};

TEST_F(MenusTest, CtrlCInAFormWithUnsavedEditsTellsAndAsks) {
    constexpr int OK = KEY_ENTER;                          // the notice's one button
    const InputEvent save{KEY_MOUSE_CLICK, 21 + 12, 5 + 11};   // the form's SAVE
    auto k = [](int key) { return InputEvent{key, 0, 0}; };
    const FormExitCase cases[] = {
        {"untouched form, nothing journalled: ends at once", 0, {k('e'), k('r'), k(KEY_CTRL_C)}, true, false, false,
         "12"},
        {"99 typed, still in the field, NO: ends, nothing stored", 0,
         {k('e'), k('r'), k('9'), k('9'), k(KEY_CTRL_C), k(OK), k('n'), k(KEY_ENTER)}, true, true, true, "12"},
        {"99 typed and the field left, changes journalled, NO", 1,
         {k('e'), k('r'), k('9'), k('9'), k(KEY_TAB), k(KEY_CTRL_C), k(OK), k('n'), k(KEY_ENTER)}, true, true, true,
         "12"},
        {"99 typed, CANCEL: the form goes on with 99 and SAVE stores it", 0,
         {k('e'), k('r'), k('9'), k('9'), k(KEY_CTRL_C), k(OK), k('c'), k(KEY_ENTER), save, k(KEY_ESC), k(KEY_ESC)},
         false, true, true, "99"},
        {"99 typed, Esc to the question: the form goes on", 0,
         {k('e'), k('r'), k('9'), k('9'), k(KEY_CTRL_C), k(OK), k(KEY_ESC), save, k(KEY_ESC), k(KEY_ESC)}, false,
         true, true, "99"},
        {"99 typed, then CANCEL in the form: nothing left to lose", 0,
         {k('e'), k('r'), k('9'), k('9'), k(KEY_TAB), InputEvent{KEY_MOUSE_CLICK, 21 + 34, 5 + 11},
          k(KEY_CTRL_C)},
         true, false, false, "12"},
    };
    TempDir dir;
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell_actions().edit_radio = edit_radio_settings;
        screens_seen.clear();
        no_data_loaded = 0;
        changes_pending = c.pending;
        copy_text(config.radio.access_code, "12", 4);
        for (const InputEvent& e : c.keys) scr.script.push_back(e);
        scr.push_key(END_MARK);
        run_main_window();
        EXPECT_EQ(!scr.script.empty(), c.ends);
        EXPECT_EQ(seen_anywhere("THE OPEN FORM'S EDITS ARE NOT SAVED"), c.told);
        EXPECT_EQ(seen_anywhere("SAVE CHANGES BEFORE EXIT?"), c.asks);
        EXPECT_STREQ(config.radio.access_code, c.radio_id);
        EXPECT_EQ(HandlerMode, MODE_IDLE);
        scr.script.clear();
        kit_init(&scr);
        install_shell_hooks();
    }
    std::filesystem::current_path(old);
}

// After a read that failed half way nothing is loaded, yet the identity read left a change
// pending: YES to the exit question refuses as Save File does, and nothing is saved.
TEST_F(MenusTest, ExitQuestionYesAfterAFailedReadSavesNothing) {
    TempDir dir;
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    no_data_loaded = 1;
    changes_pending = 1;
    copy_text(config.system.system_type, "M8420", 9);   // what the failed read left
    copy_text(config.system.version_text, "3.10", 9);
    bool ended = run({'f', 'x', KEY_ENTER, KEY_ENTER, 's', 'a', 'v', 'e', 'd', '.', 'c', 'f', 'g', KEY_ENTER,
                      KEY_ESC, KEY_ESC});
    std::filesystem::current_path(old);
    EXPECT_FALSE(ended) << "the program stays so that the user can choose";
    EXPECT_TRUE(seen_anywhere("SAVE CHANGES BEFORE EXIT?"));
    EXPECT_TRUE(seen_anywhere("NO DATA LOADED"));
    EXPECT_FALSE(seen_anywhere("SAVE SETTINGS TO DISK"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("saved.cfg")));
    EXPECT_EQ(changes_pending, 1);
}

// An edit SAVEd while changes.dat cannot be written is still an edit: after the notice,
// Exit asks to save rather than ending and losing it.
TEST_F(MenusTest, EditTheJournalCouldNotTakeIsAskedAboutAtExit) {
    TempDir dir;
    const std::string journal = dir.file("changes.dat");
    std::filesystem::create_directory(journal);
    set_journal_path(journal.c_str());
    shell_actions().edit_system = edit_system_settings;
    no_data_loaded = 0;
    changes_pending = 0;
    keys({'e', 's'});
    text("LAKE");
    scr.push_click(33, 20);   // SAVE
    keys({KEY_ENTER});        // the notice
    keys({KEY_ESC});          // the Edit menu
    const bool ended = run({'f', 'x', 'n', KEY_ENTER});
    set_journal_path(nullptr);
    EXPECT_TRUE(seen_anywhere("CHANGES NOT RECORDED"));
    EXPECT_EQ(std::string(config.system.system_name).substr(0, 4), "LAKE");
    EXPECT_TRUE(seen_anywhere("SAVE CHANGES BEFORE EXIT?"));
    EXPECT_TRUE(ended);
}

TEST_F(MenusTest, ExitAfterWriteToUnitStillAsks) {
    no_data_loaded = 0;
    changes_pending = 1;
    EXPECT_TRUE(run({'f', 'w', 'x', 'n', KEY_ENTER}));
    EXPECT_TRUE(logged("write_unit"));
    EXPECT_TRUE(seen_anywhere("SAVE CHANGES BEFORE EXIT?"));
}

TEST_F(MenusTest, YesSavesAndEnds) {
    TempDir dir;
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    no_data_loaded = 0;
    changes_pending = 1;
    copy_text(config.system.system_type, "M8420", 9);   // loaded data has an identity
    copy_text(config.system.version_text, "3.10", 9);
    bool ended = run({'f', 'x', KEY_ENTER, 's', 'a', 'v', 'e', 'd', '.', 'c', 'f', 'g', KEY_ENTER});
    std::filesystem::current_path(old);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(std::filesystem::exists(dir.file("saved.cfg")));
    EXPECT_EQ(changes_pending, 0);
}

TEST_F(MenusTest, NothingButOpenAndReadBeforeDataIsLoaded) {
    no_data_loaded = 1;
    // Edit, Save File, Write to Unit: each shows NO DATA LOADED (closed by Enter).
    EXPECT_FALSE(run({'e', KEY_ENTER, 'f', 's', KEY_ENTER, 'w', KEY_ENTER, 'r', KEY_ESC, KEY_ESC}));
    EXPECT_TRUE(seen_at(11, 4, "          NO DATA LOADED"));
    EXPECT_FALSE(logged("write_unit"));
    EXPECT_FALSE(seen_anywhere("SAVE SETTINGS TO DISK"));
    EXPECT_FALSE(seen_anywhere(" <System>"));
    EXPECT_TRUE(logged("read_unit"));
}

TEST_F(MenusTest, HelpTopicsOfTheFileMenuAndTheMenuBar) {
    TempDir dir;
    write_topic_help(dir.file("kova.hlp"), {{1, 1}, {1, 3}, {71, 1}, {71, 4}});
    ASSERT_EQ(help_open(dir.file("kova.hlp").c_str()), 1);
    run({'f', KEY_DOWN, KEY_DOWN, KEY_F1, KEY_ESC, KEY_ESC, 'h', KEY_ESC, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_F1,
         KEY_ESC});
    ASSERT_GE(screens_seen.size(), 3u);
    std::vector<std::string> topics;
    for (const Rows& r : screens_seen) {
        auto p = r[2].find("TOPIC ");
        if (p != std::string::npos) {
            std::string t = r[2].substr(p, 10);
            if (topics.empty() || topics.back() != t) topics.push_back(t);
        }
    }
    EXPECT_EQ(topics, (std::vector<std::string>{"TOPIC 1.3\xC4", "TOPIC 71.1", "TOPIC 71.4"}));
}

TEST_F(MenusTest, FileMenuOperationsAndModes) {
    no_data_loaded = 0;
    static std::vector<std::int16_t> modes;
    modes.clear();
    shell_actions().read_from_unit = [] {
        modes.push_back(HandlerMode);
        return stand_in_result(read_unit_result);
    };
    read_unit_result = 0;
    int beeps = scr.beeps;
    run({'f', 'r', KEY_ESC});
    EXPECT_EQ(modes, std::vector<std::int16_t>{MODE_READ_UNIT});
    EXPECT_EQ(HandlerMode, MODE_IDLE);
    EXPECT_TRUE(seen_at(62, 22, "FAIL"));   // shown until the next choice
    EXPECT_STREQ(status_text, "IDLE");      // Esc on the File menu is a choice too
    EXPECT_EQ(scr.beeps - beeps, 3);   // the three tones of a File menu choice

    read_unit_result = 1;
    run({'f', 'r', KEY_ESC});
    EXPECT_TRUE(seen_at(62, 22, "DONE"));

    printer_is_ready = 0;
    run({'f', 'p', KEY_ESC});
    EXPECT_TRUE(logged("printer_ready"));
    EXPECT_FALSE(logged("print_dialog mode 5"));
    printer_is_ready = 1;
    run({'f', 'p', KEY_ESC});
    EXPECT_TRUE(logged("print_dialog mode 5"));
    EXPECT_EQ(HandlerMode, MODE_IDLE);

}

// A line of a window: its text at (col, row) on the screen and the prompt shown in the
// window's prompt line while the line's item is under the cursor (null: a plain text).
struct Line {
    int col, row;
    const char* text;
    const char* prompt;
};

struct Layout {
    const char* name;
    std::vector<int> keys;     // open the window, walk through its items, leave
    int prompt_col, prompt_row;
    std::vector<Line> lines;
};

TEST_F(MenusTest, MenusAndTheExitQuestionStandWhereTheyShould) {
    no_data_loaded = 0;
    ShellActions& a = shell_actions();
    a.edit_system = a.edit_phone = a.edit_radio = a.edit_call_lists = [] {};
    const int D = KEY_DOWN, T = KEY_TAB, E = KEY_ESC;
    const Layout layouts[] = {
        {"File menu: interior at (3, 4), items at column 1",
         {'f', D, D, D, D, D, E},
         3,
         11,
         {{4, 4, " <Open File>      ", "Load settings from disk"},
          {4, 5, " <Save File>      ", "Save current settings to disk"},
          {4, 6, " <Read from Unit> ", "Read current unit settings"},
          {4, 7, " <Write to Unit>  ", "Program unit with current settings"},
          {4, 8, " <Print>          ", "Print file or current settings"},
          {4, 9, " <Exit Program>   ", "Close KOVA program"}}},
        {"Edit menu: interior at (3, 4), items at column 1",
         {'e', 's', D, D, D, D, D, E},
         3,
         11,
         {{4, 4, " <System>           ", "Edit System settings"},
          {4, 5, " <Phone>            ", "Edit Telephone settings"},
          {4, 6, " <Radio>            ", "Edit Radio settings"},
          {4, 7, " <Voice / Clock>    ", "Record/Play voice, set Clock"},
          {4, 8, " <Inputs / Outputs> ", "Edit I/O settings"},
          {4, 9, " <Call Lists>       ", "Edit Phone/Radio call sequences"}}},
        {"Exit question: interior at (21, 6)",
         {'f', 'x', T, T, E, E},
         21,
         17,
         {{23, 6, "    SAVE CHANGES BEFORE EXIT?", nullptr},
          {23, 8, "Changes must be saved to a file or", nullptr},
          {23, 9, "to the unit, or they will be lost", nullptr},
          {23, 10, "upon exiting the program.", nullptr},
          {23, 12, "   Would you like to save your ", nullptr},
          {23, 13, "   changes to a file on disk?", nullptr},
          {25, 15, " <YES> ", "Save changes and exit program"},
          {35, 15, " <NO> ", "Exit without saving changes"},
          {44, 15, " <CANCEL> ", "Do not exit program"}}},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        screens_seen.clear();
        changes_pending = 1;
        for (int k : l.keys) scr.push_key(k);
        scr.push_key(KEY_ESC);
        scr.push_key(END_MARK);
        run_main_window();
        scr.script.clear();
        for (const Line& line : l.lines) {
            EXPECT_TRUE(seen_at(line.col, line.row, line.text)) << line.text;
            if (!line.prompt) continue;
            bool prompt_shown = false;
            for (const Rows& r : screens_seen)
                if (r[line.row].compare(static_cast<size_t>(line.col), std::strlen(line.text), line.text) == 0 &&
                    r[l.prompt_row].compare(static_cast<size_t>(l.prompt_col), std::strlen(line.prompt),
                                            line.prompt) == 0)
                    prompt_shown = true;
            EXPECT_TRUE(prompt_shown) << line.prompt;
        }
    }
}

TEST_F(MenusTest, MissingOperationsBeepAndKeepTheirPlace) {
    no_data_loaded = 0;
    shell_actions().read_from_unit = nullptr;
    run({'f', KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_ESC});
    const Rows* s = screen_with("Not available in this version");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((*s)[6].substr(4, 18), " <Read from Unit> ");
    EXPECT_EQ(scr.beeps, 4);   // three tones, then the beep of the missing operation
}

TEST_F(MenusTest, InputsOutputsMenuFollowsTheAnalogBit) {
    TempDir dir;
    write_topic_help(dir.file("kova.hlp"), {{32, 1}, {32, 2}, {32, 3}, {32, 4}});
    ASSERT_EQ(help_open(dir.file("kova.hlp").c_str()), 1);
    no_data_loaded = 0;
    config.system.system_options = 0;
    run({'e', 'i', 'p', 'r', 'd', 'a', KEY_DOWN, KEY_F1, KEY_ESC, KEY_ESC, KEY_ESC});
    EXPECT_EQ(action_log, (std::vector<std::string>{"counters", "runtimes", "digital"}));
    const Rows* s = screen_with(" <Pulse Counters>");
    ASSERT_NE(s, nullptr);
    // Interior at column 4, row 10; items at column 1.
    EXPECT_EQ((*s)[10].substr(5, 26), " <Digital Inputs/Outputs> ");
    EXPECT_EQ((*s)[11].substr(4, 28), std::string(28, ' '));
    EXPECT_EQ((*s)[12].substr(5, 26), " <Pulse Counters>         ");
    EXPECT_EQ((*s)[13].substr(5, 26), " <Runtime Meters>         ");
    EXPECT_TRUE(seen_anywhere("TOPIC 32.3"));   // Pulse Counters keeps its field number

    action_log.clear();
    config.system.system_options = OPT_ANALOG_1;
    run({'e', 'i', 'a', KEY_ESC, KEY_ESC, KEY_ESC});
    EXPECT_EQ(action_log, std::vector<std::string>{"analog"});
    EXPECT_TRUE(seen_at(5, 11, " <Analog Inputs>          "));
}

TEST_F(MenusTest, EditMenuItemsAndTheVoiceForm) {
    no_data_loaded = 0;
    const Rows* s;
    // The bar starts on Voice / Clock, the first item this build has; System, above it,
    // is not in this build: a beep, and the menu stays.
    run({'e', KEY_UP, KEY_UP, KEY_UP, KEY_ENTER, KEY_ESC});
    s = screen_with(" <Call Lists>");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((*s)[11].substr(3, 28), "Record/Play voice, set Clock");
    EXPECT_TRUE(seen_at(3, 11, "Not available in this version"));
    EXPECT_TRUE(action_log.empty());
    EXPECT_EQ((*s)[4].substr(4, 20), " <System>           ");
    EXPECT_EQ((*s)[9].substr(4, 20), " <Call Lists>       ");
    EXPECT_EQ(scr.beeps, 1);

    struct Case {
        int result;
        bool cancelled;
        const char* status;
        const char* dialog;
    };
    const Case cases[] = {
        {1, false, "IDLE", nullptr},
        {0, false, "FAIL", "       ERROR READING UNIT"},
        {0, true, "ABORTED", " Communication initialization"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        screens_seen.clear();
        action_log.clear();
        voice_result = c.result;
        link_was_cancelled = c.cancelled;
        // The status word is checked while the failure dialog is shown.
        run({'e', 'v', KEY_ENTER, KEY_ESC, KEY_ESC});
        EXPECT_TRUE(logged("voice mode 6"));
        EXPECT_EQ(HandlerMode, MODE_IDLE);
        if (c.dialog) {
            const Rows* d = screen_with(c.dialog);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ((*d)[22].substr(62, std::strlen(c.status)), c.status);
        }
    }
}

TEST_F(MenusTest, PortsChoiceShowsOnTheStatusLine) {
    run({'p', KEY_TAB, KEY_TAB, ' ', 'o', KEY_ENTER, KEY_ESC});
    EXPECT_EQ(com_port, 3);
    EXPECT_TRUE(seen_at(52, 23, "COM PORT: COM3"));
}

} // namespace
} // namespace kova::test
