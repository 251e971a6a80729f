// The status line, the idle hook with its PLAY / RECORD countdown, and the busy indicator.
#include <cstring>

#include "tests/ui/shell_fixture.h"

namespace kova::test {
namespace {

class StatusLineTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fake_clock.local = LocalTime{2027, 3, 4, 9, 5, 7, 4};
        copy_text(config.system.system_type, "M8420", 9);
        copy_text(config.system.version_text, "3.04", 9);
        set_status_text("READING UNIT");   // creating the line puts IDLE first
        status_line_create(3);
        idle_hook_reset();
    }
    std::string status_word() { return scr.text_at(62, 22, 14); }
    // One idle call in the next clock second.
    void next_second() {
        fake_clock.advance();
        shell_idle_hook();
    }
};

TEST_F(StatusLineTest, FieldsStandAtTheirPlacesInTheStatusColours) {
    struct Case {
        int col, row;
        const char* text;
    };
    // Interior at column 2, row 22.
    const Case cases[] = {
        {5, 22, "DATE: 03/04/27"},   {5, 23, "TIME: 09:05:07"},         {52, 22, "STATUS  : IDLE          "},
        {52, 23, "COM PORT: COM3"},  {30, 22, "DEVICE : M8420      "},  {30, 23, "VERSION: 3.04       "},
    };
    for (const auto& c : cases) EXPECT_EQ(scr.text_at(c.col, c.row, static_cast<int>(std::strlen(c.text))), c.text);
    EXPECT_EQ(com_port, 3);
    for (int col = 2; col < 78; ++col) {
        ASSERT_EQ(scr.attr_at(col, 22), 0x71) << col;
        ASSERT_EQ(scr.attr_at(col, 23), 0x71) << col;
    }
}

TEST_F(StatusLineTest, RedrawFieldShowsTheCurrentValues) {
    set_status_text("CONNECTING");
    com_port = 4;
    copy_text(config.system.version_text, "2.10", 9);
    shell_ui().redraw_status_field(STATUS_WORD);
    EXPECT_EQ(status_word(), "CONNECTING    ");
    EXPECT_EQ(scr.text_at(52, 23, 14), "COM PORT: COM3");   // not redrawn yet
    shell_ui().redraw_status_line();
    EXPECT_EQ(scr.text_at(52, 23, 14), "COM PORT: COM4");
    EXPECT_EQ(scr.text_at(39, 23, 11), "2.10       ");
}

TEST_F(StatusLineTest, ClockAdvancesOncePerSecond) {
    fake_clock.local.second = 8;
    shell_idle_hook();   // first call after reset: updates
    EXPECT_EQ(scr.text_at(11, 23, 8), "09:05:08");
    fake_clock.local.second = 9;   // same second of the seconds clock: no update
    shell_idle_hook();
    EXPECT_EQ(scr.text_at(11, 23, 8), "09:05:08");
    fake_clock.advance();
    shell_idle_hook();
    EXPECT_EQ(scr.text_at(11, 23, 8), "09:05:10");
}

TEST_F(StatusLineTest, PlayCountsDownThenShowsConnected) {
    const char* words[] = {"PLAY", "RECORD"};
    for (const char* word : words) {
        SCOPED_TRACE(word);
        set_status_text(word);
        playback_countdown = 3;
        std::vector<std::string> shown;
        for (int i = 0; i < 6; ++i) {
            next_second();
            shell_idle_hook();   // a second call within the same second changes nothing
            shown.push_back(status_word());
        }
        std::string w = word;
        auto pad = [](std::string s) { return s + std::string(14 - s.size(), ' '); };
        std::vector<std::string> expected = {pad(w + "  3"), pad(w + "  2"), pad(w + "  1"), pad(w),
                                             pad("CONNECTED"), pad("CONNECTED")};
        EXPECT_EQ(shown, expected);
        EXPECT_STREQ(status_text, "CONNECTED");
        EXPECT_EQ(playback_countdown, 0);
    }
}

TEST_F(StatusLineTest, PlayWithNoCountdownShowsPlayForOneSecond) {
    set_status_text("PLAY");
    playback_countdown = 0;
    next_second();
    EXPECT_EQ(status_word(), "PLAY          ");
    next_second();
    EXPECT_EQ(status_word(), "CONNECTED     ");
}

TEST_F(StatusLineTest, OtherWordsAreShownAsTheyAre) {
    set_status_text("PRINTING");
    playback_countdown = 5;
    next_second();
    EXPECT_EQ(status_word(), "PRINTING      ");
    EXPECT_EQ(playback_countdown, 5);
}

TEST_F(StatusLineTest, SpoolerStepsOnEveryCallAndShortensTheWaitWhileItHasWork) {
    int steps = 0;
    static int* counter;
    counter = &steps;
    shell_actions().spooler_step = [] {
        ++*counter;
        return *counter <= 2 ? 1 : 0;
    };
    EXPECT_EQ(shell_idle_hook(), SPOOLER_POLL_MS);
    EXPECT_EQ(shell_idle_hook(), SPOOLER_POLL_MS);   // same second: still a step
    EXPECT_LE(shell_idle_hook(), 0);                 // queue empty: until the next second
    EXPECT_EQ(steps, 3);
}

TEST_F(StatusLineTest, KitWaitsThroughTheIdleHookWhileADialogIsOpen) {
    // The kit asks the hook before each wait: a dialog waiting for keys steps the spooler
    // and keeps the clock running.
    set_idle_hook(shell_idle_hook);
    spooler_work = 1;
    scr.push_timeout();
    scr.push_timeout();
    scr.push_key(KEY_ENTER);
    fake_clock.advance();
    fake_clock.local.second = 30;
    shell_ui().general_error_dialog(1);
    EXPECT_EQ(scr.text_at(11, 23, 8), "09:05:30");
    EXPECT_EQ(spooler_work, 0);
}

TEST_F(StatusLineTest, BusyIndicatorFlipsItsSlashesAndShowsTexts) {
    UiServices& u = shell_ui();
    u.busy_open();
    // Interior at column 27, row 10; the field at row 1, column 2.
    EXPECT_EQ(scr.text_at(29, 11, 17), " / PLEASE WAIT / ");
    EXPECT_EQ(static_cast<unsigned char>(scr.at(26, 9).ch), CH_BOX_TL);
    scr.ms += BUSY_FLIP_MS;
    u.busy_advance(1);
    EXPECT_EQ(scr.text_at(29, 11, 17), " \\ PLEASE WAIT \\ ");
    scr.ms += BUSY_FLIP_MS;
    u.busy_advance(2);
    EXPECT_EQ(scr.text_at(29, 11, 17), " / PLEASE WAIT / ");
    u.busy_text(" / TRYING 2 /");
    EXPECT_EQ(scr.text_at(29, 11, 17), " / TRYING 2 /    ");
    u.busy_text("A TEXT FAR LONGER THAN THE FIELD");
    EXPECT_EQ(scr.text_at(29, 11, 18), "A TEXT FAR LONGER ");
    u.busy_close();
    EXPECT_FALSE(busy_is_open());
    EXPECT_EQ(scr.text_at(26, 9, 23), std::string(23, ' '));
}

TEST_F(StatusLineTest, StepByStepOutputReachesTheTerminalAtMostEverySoonInterval) {
    // What each step does to the terminal: shown at once, held back until later, or
    // nothing, because the screen looks as it was last shown.
    enum Step { OPEN, ADVANCE, WORD, TEXT, KEY_WAIT, CLOSE };
    enum Outcome { SHOWN, HELD, NOTHING };
    const char* const SLASHES = " / PLEASE WAIT / ";
    const char* const BACK = " \\ PLEASE WAIT \\ ";
    const char* const TRYING = " / TRYING 9600 / ";
    // F1: one flip interval after the open; F2: one flip interval after the flip drawn at F1 + 1.
    constexpr std::int64_t F1 = 1000 + BUSY_FLIP_MS, F2 = F1 + 1 + BUSY_FLIP_MS;
    struct Case {
        std::int64_t ms;
        Step step;
        const char* word;   // WORD: the status text redrawn
        Outcome outcome;
        const char* busy;   // the busy field afterwards, shown or not
    } cases[] = {
        {1000, OPEN, nullptr, SHOWN, SLASHES},
        {1010, ADVANCE, nullptr, NOTHING, SLASHES},   // within the flip interval: not even drawn
        {1050, ADVANCE, nullptr, NOTHING, SLASHES},
        {F1 + 1, ADVANCE, nullptr, SHOWN, BACK},      // due: the other flip, shown
        {F1 + 2, ADVANCE, nullptr, NOTHING, BACK},
        {F1 + 5, WORD, "FAIL", SHOWN, BACK},          // a new status word shows at once
        {F1 + 10, WORD, "FAIL", NOTHING, BACK},       // the same word again changes nothing
        {F1 + 20, TEXT, nullptr, HELD, TRYING},
        {F1 + 45, TEXT, nullptr, SHOWN, TRYING},
        {F1 + 46, ADVANCE, nullptr, NOTHING, TRYING},
        {F1 + 47, WORD, "DONE", SHOWN, TRYING},
        // A flip drawn while other output was shown less than a flip interval ago is held
        // back with it, and shows with the next output: the picture never freezes.
        {F2, ADVANCE, nullptr, HELD, SLASHES},
        {F2 + 1, KEY_WAIT, nullptr, SHOWN, SLASHES},
        {F2 + 2, ADVANCE, nullptr, NOTHING, SLASHES},
        {F2 + 3, CLOSE, nullptr, SHOWN, nullptr},
    };
    UiServices& u = shell_ui();
    unsigned counter = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        scr.ms = c.ms;
        int before = scr.flushes;
        switch (c.step) {
        case OPEN: u.busy_open(); break;
        case ADVANCE: u.busy_advance(++counter); break;
        case WORD:
            set_status_text(c.word);
            u.redraw_status_field(STATUS_WORD);
            EXPECT_EQ(status_word(), std::string(c.word) + std::string(14 - std::strlen(c.word), ' '));
            break;
        case TEXT: u.busy_text(" / TRYING 9600 / "); break;
        case KEY_WAIT:
            scr.push_key('x');
            EXPECT_EQ(kit_get_key(), 'x');
            break;
        case CLOSE: u.busy_close(); break;
        }
        EXPECT_EQ(scr.flushes > before, c.outcome == SHOWN);
        EXPECT_EQ(scr.holding(), c.outcome == HELD);
        if (c.busy) {
            EXPECT_EQ(scr.text_at(29, 11, 17), c.busy);
        }
    }
}

TEST_F(StatusLineTest, AThousandFlipsASecondReachTheTerminalOncePerFlipInterval) {
    // Ten seconds of a fast transfer: a flip every millisecond.
    UiServices& u = shell_ui();
    scr.ms = 5000;
    u.busy_open();
    int before = scr.flushes;
    for (unsigned n = 1; n <= 10000; ++n) {
        scr.ms = 5000 + n;
        u.busy_advance(n);
    }
    int shown = scr.flushes - before;
    EXPECT_LE(shown, 10000 / BUSY_FLIP_MS);
    EXPECT_GE(shown, 10000 / BUSY_FLIP_MS - 1);   // held back, never frozen
    EXPECT_LE(shown, 20);                         // a few flips a second at most
}

} // namespace
} // namespace kova::test
