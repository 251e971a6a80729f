// The voice message and clock form, its length dialog and the unit clock form, driven by
// scripted keys and clicks against the simulated unit on a fake port.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/default_actions.h"
#include "editor_fixture.h"
#include "editors/voice_clock_editor.h"
#include "link/unit_link.h"
#include "link/voice_clock.h"
#include "platform/os/clock.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_serial_port.h"
#include "platform/kit/help.h"
#include "platform/testing/memory_screen.h"
#include "tools/unitsim/unit_model.h"

namespace kova::test {
namespace {

// Screen positions (the voice form's interior is at column 21, row 5).
constexpr int NAME_COL = 41, NAME_ROW = 6;
constexpr int NUMBER_COL = 59;
constexpr int LENGTH_COL = 41, LENGTH_ROW = 8;
constexpr int AVAILABLE_ROW = 9;
constexpr int RECORD_ROW = 12, PLAY_ROW = 13, STOP_ROW = 14, CLOCK_ROW = 16;
constexpr int BUTTON_COL = 24;
constexpr int EXIT_COL = 40, EXIT_ROW = 18;
// The length dialog (interior at 24, 11).
constexpr int SET_COL = 33, CANCEL_COL = 45, DIALOG_BUTTON_ROW = 14;
// The unit clock form (interior at 43, 11).
constexpr int DATE_COL = 54, DATE_ROW = 13, TIME_ROW = 14;
constexpr int CLOCK_BUTTON_COL = 47, THIS_TIME_ROW = 16, PC_TIME_ROW = 17;

// The form's heading; its presence in a recorded screen is how the tests tell that the form was
// shown at all.
const char* TITLE = "VOICE MESSAGES & SYSTEM CLOCK SETUP";

// What the screen showed each time the kit waited for a key.
struct Wait {
    // Each row's text from column 0, so that a screen column can be used directly as an index into
    // it.
    std::vector<std::string> rows;
    std::string status;
    // A copy of playback_countdown at that moment. The global goes back to 0 when the form is
    // left, so tests read the running value from here.
    int countdown;
    int recording, playing;   // the simulated unit's message being recorded / played
};
// These live outside the fixture because the idle hook is a plain function with no fixture object
// to reach. SetUp empties or points them for each test.
std::vector<Wait> waits;
MemoryScreen* watched = nullptr;
const sim::UnitModel* watched_unit = nullptr;
// One-shot action run at the first wait after it is set, used to change the unit's behaviour once
// the form is already on screen.
std::function<void()> on_open;

// The idle hook. It takes a copy of the screen, the status text, the countdown and the unit's
// state, so a test can still look at each step after the form has closed.
int record_wait() {
    Wait w;
    for (int r = 0; r < SCREEN_ROWS; ++r) w.rows.push_back(watched->text_at(0, r));
    w.status = status_text;
    w.countdown = playback_countdown;
    w.recording = watched_unit ? watched_unit->recording() : 0;
    w.playing = watched_unit ? watched_unit->playing() : 0;
    waits.push_back(w);
    // The snapshot is stored before the action runs, so the first recorded screen shows the state
    // before the change. The action is moved out and on_open cleared before the call, because a
    // moved-from function has no guaranteed value and the action must not run a second time.
    if (on_open) {
        auto once = std::move(on_open);
        on_open = nullptr;
        once();
    }
    return 0;
}

// Answers whether an empty date is allowed. SetUp puts HandlerMode at MODE_VOICE, so in these
// tests the answer is no, which is what the zero date cases of UnitClockForm rely on.
bool refuse_empty_date_in_voice_mode() { return HandlerMode != MODE_VOICE; }

// Adds a history of status texts to the recorded events. A text such as RECONNECTING may be
// replaced before the next wait for a key, so the wait snapshots alone could miss it.
class StatusUi : public ScreenFakeUi {
public:
    std::vector<std::string> statuses;   // status_text at each redraw of the STATUS field
    void redraw_status_field(int f) override {
        if (f == 2) statuses.push_back(status_text);
        // The event must still reach the list that FakeUi keeps, since this override replaces its
        // recording.
        FakeUi::redraw_status_field(f);
    }
    bool showed(const std::string& s) const {
        for (const auto& x : statuses)
            if (x == s) return true;
        return false;
    }
    // Counts only general error dialogs with code 6, recorded by FakeUi as "error 6". A dialog
    // with another code does not change this figure.
    int errors() const {
        int n = 0;
        for (const auto& e : events) n += e == "error 6";
        return n;
    }
};

// Connects the form to a simulated unit. A line sent over the fake port arrives at unit.respond,
// which calls answer(); that takes a scripted answer if one is left and otherwise asks the model.
// Keys and clicks are queued before the form is run, and the idle hook records what was shown at
// each wait for input.
class VoiceFormTest : public EditorFixture {
protected:
    FakeClock clk;
    FakeUnit unit;
    FakeSerialDriver driver;
    sim::UnitModel model;
    StatusUi vui;
    // The next answers to a line, in order ("" silence, "*" the unit's own answer); used up
    // answers leave the line to the unit.
    std::map<std::string, std::deque<std::string>> scripted;
    bool gone = false;   // the unit answers nothing at all

    void SetUp() override {
        EditorFixture::SetUp();
        // Done after the base SetUp, so that this recorder is the one in force for the test.
        set_ui(&vui);
        set_clock(&clk);
        driver.unit = &unit;
        driver.clock = &clk;
        set_serial_driver(&driver);
        reset_link_state();
        unit.speed = 0;
        // The lambda reads gone and scripted at each line, so a test can change the unit's answers
        // while the form is open.
        unit.respond = [this](const std::string& line) { return answer(line); };
        HandlerMode = MODE_VOICE;
        set_empty_date_allowed(refuse_empty_date_in_voice_mode);
        // Has the bit 0x0004 set, with which the form shows its clock button. Tests that want the
        // button absent use 0x03FB, the same value without that bit.
        config.system.system_options = 0x03FF;
        set_status_text("IDLE");
        playback_countdown = 0;
        waits.clear();
        watched = &screen;
        watched_unit = &model;
        on_open = nullptr;
        set_idle_hook(record_wait);
    }
    void TearDown() override {
        // A pending action may hold references to a test's local variables, so it must not outlive
        // the test.
        on_open = nullptr;
        watched_unit = nullptr;
        // The link is reset while the fake driver and clock are still installed; they are taken
        // away only afterwards.
        reset_link_state();
        set_serial_driver(nullptr);
        set_clock(nullptr);
        EditorFixture::TearDown();
    }

    // Order of choice: a unit that is gone is silent whatever is scripted, then the front scripted
    // answer for exactly this line is used up, then the model answers. With {"*", "29\r"} the
    // first query gets the model's own reply, the second gets 29 and a third goes to the model
    // again.
    std::string answer(const std::string& line) {
        if (gone) return "";
        auto it = scripted.find(line);
        if (it != scripted.end() && !it->second.empty()) {
            std::string a = it->second.front();
            it->second.pop_front();
            // "*" uses up its place in the queue but falls through to the model, which lets a test
            // leave early queries alone and change a later one.
            if (a != "*") return a;
        }
        char reply[sim::SIM_REPLY_SIZE];
        int n = model.handle_line(line.c_str(), reply, sizeof reply);
        // A zero or negative count from the model becomes an empty string, which stands for
        // silence. The cast must not see a negative number, as it would turn into a huge length.
        return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
    }

    // Counts whole lines as the unit received them, so repeated attempts count separately and an
    // unanswered line counts too.
    int sent(const std::string& line) const {
        int n = 0;
        for (const auto& l : unit.lines) n += l == line;
        return n;
    }
    // Searches each recorded screen, not just the last, so a negative result means the text was on
    // none of the screens recorded at a wait.
    bool seen(const std::string& text) const {
        for (const auto& w : waits)
            for (const auto& r : w.rows)
                if (r.find(text) != std::string::npos) return true;
        return false;
    }
    // The text must start exactly at the given column in some recorded screen. Leading spaces in
    // the text count, which is how right-aligned numbers are checked.
    bool seen_at(int col, int row, const std::string& text) const {
        for (const auto& w : waits)
            if (w.rows[row].compare(col, text.size(), text) == 0) return true;
        return false;
    }
    // The last screen before the input ran dry.
    std::string last_at(int col, int row, int len) const {
        // Gives an empty string when nothing was recorded, so that a comparison fails in the test
        // instead of reading from an empty list.
        return waits.empty() ? std::string() : waits.back().rows[row].substr(col, len);
    }
    std::string last_status() const { return waits.empty() ? std::string() : waits.back().status; }

    // A fresh unit (600 seconds of memory, no messages) and nothing seen yet: each case of
    // a table starts here.
    void fresh_case() {
        // Configuration values, the clock and on_open are not touched here. A case that depends on
        // the mailbox length or the options has to set them itself.
        reset_link_state();
        model.reset(sim::UnitIdentity{});
        model.set_total_voice_memory(600);
        scripted.clear();
        gone = false;
        waits.clear();
        unit.lines.clear();
        vui.events.clear();
        vui.statuses.clear();
        screen.script.clear();
        playback_countdown = 0;
    }

    // The Edit menu's entry: 1 when the form was shown and left, 0 when it failed.
    int run_from_menu() { return default_shell_actions().voice_clock_form().ok() ? 1 : 0; }
};

// The figure shown is the unit's total less the messages less the mailbox: 600 - 20 - 100 = 480. A
// mailbox of 100 in a memory of 80 is cut to 80, leaving 0 and not a negative number.
TEST_F(VoiceFormTest, OpensWithTheUnitsMemoryLessTheMailbox) {
    struct Case {
        const char* name;
        int memory;
        int message1;
        int mailbox;
        std::int16_t options;
        const char* available;
        int mailbox_after;
        bool clock_button;
    } cases[] = {
        {"mailbox larger than the memory", 80, 0, 100, 0x03FF, "  0", 80, true},
        {"room left", 600, 20, 100, 0x03FF, "480", 100, true},
        {"exactly full, no clock option", 100, 0, 100, 0x03FB, "  0", 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        model.set_total_voice_memory(c.memory);
        model.set_message_length(1, c.message1);
        config.system.mailbox_length = static_cast<std::int16_t>(c.mailbox);
        config.system.system_options = c.options;
        // Cleared for each case so that the check at the end sees only what opening the form did.
        changes_pending = 0;

        EXPECT_EQ(run_from_menu(), 1);
        EXPECT_TRUE(seen(TITLE));
        EXPECT_EQ(last_at(LENGTH_COL, LENGTH_ROW, 3), c.message1 ? " 20" : "  0");
        EXPECT_EQ(last_at(LENGTH_COL, AVAILABLE_ROW, 3), c.available);
        EXPECT_EQ(last_at(NUMBER_COL, NAME_ROW, 1), "1");
        EXPECT_EQ(seen("<SET SYSTEM CLOCK>"), c.clock_button);
        EXPECT_EQ(config.system.mailbox_length, c.mailbox_after);
        // std::stoi skips the leading spaces, so the same padded text serves for the screen check
        // and for the stored number.
        EXPECT_EQ(config.system.remaining_voice_memory, std::stoi(c.available));
        // Following the unit is no edit: nothing journalled, nothing pending.
        EXPECT_FALSE(journal_file_exists());
        EXPECT_EQ(changes_pending, 0);
    }
}

// The form must not appear with figures it could not read. One silent answer is scripted per
// failing line, so a single unanswered query is enough to end the opening; a second attempt would
// have got the model's answer.
TEST_F(VoiceFormTest, AUnitThatCannotBeReadShowsNoForm) {
    struct Case {
        const char* name;
        bool absent;
        const char* silent_line;
        int errors;
    } cases[] = {
        {"unit not found", true, nullptr, 1},
        {"a message length missing", false, "21050?", 0},
        {"the free memory missing", false, "215?", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        gone = c.absent;
        if (c.silent_line) scripted[c.silent_line] = {""};
        EXPECT_FALSE(voice_clock_form().ok());
        EXPECT_FALSE(seen(TITLE));
        EXPECT_EQ(vui.errors(), c.errors);
        // A failed opening must also close the port, or the next attempt would start with a link
        // still held.
        EXPECT_EQ(link_session().link_port, nullptr);
        EXPECT_STREQ(status_text, "FAIL");
    }
    // The same failure seen through the menu entry, which must pass it on as not ok.
    gone = true;
    EXPECT_EQ(run_from_menu(), 0);
}

TEST_F(VoiceFormTest, MessageSelectorStartsAtMessageOne) {
    model.set_message_length(5, 12);
    click(NAME_COL, NAME_ROW);
    // The first entry is on row 5, so message 5 is four rows below it, on row 9.
    click(53, 9);   // the fifth entry of the selector: message 5
    click(BUTTON_COL, RECORD_ROW);
    EXPECT_EQ(run_from_menu(), 1);
    EXPECT_TRUE(seen_at(52, 5, "<  1 >"));
    EXPECT_EQ(last_at(NUMBER_COL, NAME_ROW, 1), "5");
    EXPECT_EQ(last_at(LENGTH_COL, LENGTH_ROW, 3), " 12");
    // The record command carries the message number in two digits after 211, so this line proves
    // that the button works on the message just chosen and not on message 1.
    EXPECT_EQ(sent("21105"), 1);
}

// The selector opens on the message worked on, so that the next message is a key away
// and Enter keeps the current one.
TEST_F(VoiceFormTest, MessageSelectorOpensOnTheCurrentMessage) {
    struct Case {
        const char* name;
        // Two Tabs move on by one message: 8 Tabs lead from message 1 to 5, and 78 lead to 1 + 78
        // / 2 = 40.
        int tabs;               // in the first selector: from message 1 to the one chosen
        std::vector<int> keys;  // in the selector opened again
        const char* number;     // the current message after it
    } cases[] = {
        {"Enter keeps the message", 8, {KEY_ENTER}, "5 "},
        {"Down gives the next one", 8, {KEY_DOWN, KEY_ENTER}, "6 "},
        {"Up gives the one before", 8, {KEY_UP, KEY_ENTER}, "4 "},
        {"a message below the first page", 78, {KEY_ENTER}, "40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        click(NAME_COL, NAME_ROW);
        for (int i = 0; i < c.tabs; ++i) key(KEY_TAB);
        key(KEY_ENTER);
        click(NAME_COL, NAME_ROW);
        for (int k : c.keys) key(k);
        EXPECT_TRUE(voice_clock_form().ok());
        // Two columns are compared, so "5 " cannot match a number such as 50.
        EXPECT_EQ(last_at(NUMBER_COL, NAME_ROW, 2), c.number);
    }
}

// A message may grow into the free memory in addition to what it already holds. With 50 seconds in
// all and a length of 20, 30 are free, so the limit is 20 + 30 = 50: 50 is accepted and leaves 0,
// while 51 is refused and changes nothing.
TEST_F(VoiceFormTest, LengthDialogRangeIsTheLengthPlusTheFreeMemory) {
    struct Case {
        const char* name;
        const char* typed;
        int button_col;
        int length_after;
        const char* length_text;
        const char* available;
        // Only SET checks the typed value. Cancel with 99 in the field closes the dialog without a
        // refusal.
        bool refused;
    } cases[] = {
        {"up to the length plus the free memory", "50", SET_COL, 50, " 50", "  0", false},
        {"above it refused", "51", SET_COL, 20, " 20", " 30", true},
        {"cancel keeps the old length", "40", CANCEL_COL, 20, " 20", " 30", false},
        {"cancel past a refused value", "99", CANCEL_COL, 20, " 20", " 30", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        model.set_total_voice_memory(50);
        model.set_message_length(1, 20);
        config.system.mailbox_length = 0;
        click(LENGTH_COL, LENGTH_ROW);
        type(c.typed);
        click(c.button_col, DIALOG_BUTTON_ROW);
        EXPECT_TRUE(voice_clock_form().ok());
        EXPECT_TRUE(seen("Enter new Message Length:"));
        EXPECT_EQ(model.message_length(1), c.length_after);
        EXPECT_EQ(last_at(LENGTH_COL, LENGTH_ROW, 3), c.length_text);
        EXPECT_EQ(last_at(LENGTH_COL, AVAILABLE_ROW, 3), c.available);
        EXPECT_EQ(seen("Invalid Entry"), c.refused);
        // The memory is asked for again after the dialog, however it was left.
        EXPECT_EQ(sent("215?"), 2);
    }
}

TEST_F(VoiceFormTest, ALengthOf999IsALength) {
    // The longest length is a length like any other.
    fresh_case();
    // With 999 seconds, no messages and no mailbox, the range reaches the largest number that
    // three digits can hold.
    model.set_total_voice_memory(999);
    config.system.mailbox_length = 0;
    click(LENGTH_COL, LENGTH_ROW);
    type("999");
    click(SET_COL, DIALOG_BUTTON_ROW);
    EXPECT_TRUE(voice_clock_form().ok());
    EXPECT_EQ(model.message_length(1), 999);
    EXPECT_EQ(last_at(LENGTH_COL, LENGTH_ROW, 3), "999");
    EXPECT_FALSE(vui.showed("SET FAILED"));
    EXPECT_EQ(sent("215?"), 2);
}

TEST_F(VoiceFormTest, OvercommittedMemoryShowsNegativeAndStillLeavesZero) {
    // 50 seconds free over the mailbox; after the set the unit reports less than the
    // mailbox needs, so the form shows a negative figure and the next dialog's range is 0..0.
    model.set_total_voice_memory(150);
    config.system.mailbox_length = 100;
    // The opening query gets the model's answer of 150. The one after the first set gets 60, which
    // gives 60 - 100 = -40. Later queries go to the model again.
    scripted["215?"] = {"*", "60\r"};
    click(LENGTH_COL, LENGTH_ROW);
    type("30");
    click(SET_COL, DIALOG_BUTTON_ROW);
    // The message is now 30 long and the free figure is -40, a sum of -10. The range must stop at
    // 0, or even the 0 typed here would be refused.
    click(LENGTH_COL, LENGTH_ROW);
    type("0");
    click(SET_COL, DIALOG_BUTTON_ROW);
    EXPECT_TRUE(voice_clock_form().ok());
    EXPECT_TRUE(seen_at(LENGTH_COL, AVAILABLE_ROW, "-40"));
    EXPECT_FALSE(seen("Invalid Entry"));
    EXPECT_EQ(model.message_length(1), 0);
    // With the message back at 0 the model reports its full 150 seconds, and 150 - 100 = 50.
    EXPECT_EQ(last_at(LENGTH_COL, AVAILABLE_ROW, 3), " 50");
    EXPECT_EQ(config.system.remaining_voice_memory, 50);
}

// A set counts as done only when it is acknowledged and the length read back equals the one sent.
// In each case the old length of 0 stays on the screen.
TEST_F(VoiceFormTest, LengthNotConfirmed) {
    struct Case {
        const char* name;
        // Three silences exhaust the attempts for the set command. An empty list leaves the
        // command to the model.
        std::deque<std::string> acks;
        // The first query for message 1 belongs to the opening of the form, so "*" lets it
        // through. The second is the read back after the set, where 29 differs from the 30 that
        // was sent.
        std::deque<std::string> readback;
        bool gone;   // the unit stops answering once the form is open
    } cases[] = {
        {"never acknowledged", {"", "", ""}, {}, false},
        {"read back differs", {}, {"*", "29\r"}, false},
        {"unit gone", {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        scripted["21001030"] = c.acks;
        scripted["21001?"] = c.readback;
        // The unit has to answer while the form opens, otherwise the form would never be shown and
        // the set never tried.
        if (c.gone) on_open = [this] { gone = true; };
        click(LENGTH_COL, LENGTH_ROW);
        type("30");
        click(SET_COL, DIALOG_BUTTON_ROW);
        EXPECT_TRUE(voice_clock_form().ok());
        EXPECT_EQ(vui.errors(), 1);
        EXPECT_EQ(last_status(), "SET FAILED");
        EXPECT_EQ(last_at(LENGTH_COL, LENGTH_ROW, 3), "  0");
        EXPECT_EQ(sent("215?"), 1);   // no memory query after a failed set
    }
}

// A command is sent up to three times. Two silences still end in RECORD with three lines sent,
// while three end in FAIL with one error dialog and no countdown. A started message counts down
// from its length, here 12, and STOP brings the countdown to 0.
TEST_F(VoiceFormTest, RecordPlayAndStop) {
    struct Case {
        const char* name;
        int row;
        std::map<std::string, std::deque<std::string>> script;
        const char* status;
        int countdown;
        int errors;
        const char* line;
        int times;
        // Lets the STOP cases begin with a running countdown; without it a 0 afterwards would
        // prove little.
        int first_row = 0;   // a button clicked before, 0 none
    } cases[] = {
        {"record", RECORD_ROW, {}, "RECORD", 12, 0, "21101", 1},
        {"play", PLAY_ROW, {}, "PLAY", 12, 0, "21201", 1},
        {"record answered on the third attempt", RECORD_ROW, {{"21101", {"", ""}}}, "RECORD", 12, 0, "21101", 3},
        {"play never answered", PLAY_ROW, {{"21201", {"", "", ""}}}, "FAIL", 0, 1, "21201", 3},
        {"stop", STOP_ROW, {}, "CONNECTED", 0, 0, "216", 1},
        {"stop during a record ends the countdown", STOP_ROW, {}, "CONNECTED", 0, 0, "216", 1, RECORD_ROW},
        {"stop during a playback ends the countdown", STOP_ROW, {}, "CONNECTED", 0, 0, "216", 1, PLAY_ROW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        model.set_message_length(1, 12);
        scripted = c.script;
        if (c.first_row) click(BUTTON_COL, c.first_row);
        click(BUTTON_COL, c.row);
        EXPECT_TRUE(voice_clock_form().ok());
        EXPECT_EQ(last_status(), c.status);
        EXPECT_EQ(waits.back().countdown, c.countdown);
        EXPECT_EQ(vui.errors(), c.errors);
        EXPECT_EQ(sent(c.line), c.times);
        EXPECT_EQ(unit.lines.back(), "001");   // the form stayed open until left
    }
}

// Leaving the form while a long message still records or plays stops the unit before the
// sign-off; the unit is never left running a message nobody sees counting down.
TEST_F(VoiceFormTest, LeavingStopsARecordingOrPlayback) {
    struct Case {
        const char* name;
        std::vector<int> rows;   // buttons clicked before leaving
        bool esc;                // left with Esc rather than EXIT
        std::map<std::string, std::deque<std::string>> script;
        // Read from the last snapshot before leaving, to show that the unit was really busy, or
        // idle, when the form was left.
        int recording, playing;  // while the form was still open
        // Includes a stop made with the STOP button, so "stopped first" expects 1 in all: leaving
        // adds none.
        int stops;               // "216" sent in all
        // Long enough that the message is still running when the form is left. The case with 0 has
        // nothing running and so expects no stop.
        int length = 99;         // of message 1
        // These steps change the status text while the message goes on, so leaving must not judge
        // by that text whether a stop is needed.
        std::function<void()> then = nullptr;   // after the buttons, before leaving
    } cases[] = {
        {"left recording by EXIT", {RECORD_ROW}, false, {}, 1, 0, 1},
        {"left playing by Esc", {PLAY_ROW}, true, {}, 0, 1, 1},
        {"stopped first: no second stop", {RECORD_ROW, STOP_ROW}, false, {}, 0, 0, 1},
        {"record never answered: nothing to stop", {RECORD_ROW}, false, {{"21101", {"", "", ""}}}, 0, 0, 0},
        {"nothing started", {}, false, {}, 0, 0, 0},
        {"a message of no length: nothing to stop", {RECORD_ROW}, false, {}, 0, 0, 0, 0},
        // Exchanges in between show CONNECTED while the unit goes on recording.
        {"the clock form in between", {RECORD_ROW}, false, {}, 1, 0, 1, 99,
         [this] {
             click(BUTTON_COL, CLOCK_ROW);
             key(KEY_ESC);
         }},
        {"a cancelled length in between", {PLAY_ROW}, false, {}, 0, 1, 1, 99,
         [this] {
             click(LENGTH_COL, LENGTH_ROW);
             click(CANCEL_COL, DIALOG_BUTTON_ROW);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        model.set_message_length(1, c.length);
        scripted = c.script;
        for (int row : c.rows) click(BUTTON_COL, row);
        if (c.then) c.then();
        if (c.esc) key(KEY_ESC);
        else click(EXIT_COL, EXIT_ROW);
        EXPECT_TRUE(voice_clock_form().ok());
        EXPECT_EQ(waits.back().recording, c.recording);
        EXPECT_EQ(waits.back().playing, c.playing);
        // Checked on the model itself after the form has returned, in contrast to the snapshot
        // values above.
        EXPECT_EQ(model.recording(), 0);
        EXPECT_EQ(model.playing(), 0);
        EXPECT_EQ(sent("216"), c.stops);
        EXPECT_EQ(unit.lines.back(), "001");   // the stop comes before the sign-off
        EXPECT_STREQ(status_text, "DISCONNECTED");
        EXPECT_EQ(playback_countdown, 0);
    }
}

TEST_F(VoiceFormTest, LinkLostDuringTheForm) {
    struct Case {
        const char* name;
        // Counts the silent answers to "000". One is overcome by the next check on the open port;
        // three make the form open the port again and search.
        int silent_checks;      // link checks left unanswered before the unit answers again
        bool gone;              // the unit never answers again
        bool esc;               // Esc while the form searches for it
        bool recorded;
        int errors;
        const char* status;
        bool searched;          // the port was opened again to look for the unit
    } cases[] = {
        {"answers the second check", 1, false, false, true, 0, "RECORD", false},
        {"found again by a new search", 3, false, false, true, 0, "RECORD", true},
        {"gone for good", 0, true, false, false, 1, "FAIL", true},
        {"search given up with Esc", 0, true, true, false, 0, "ABORTED", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        model.set_message_length(1, 99);
        int opens_at_start = 0;
        // Runs at the first wait, while c and opens_at_start still exist. The open count is taken
        // there because opening the form opens the port too, and only later openings show a new
        // search.
        on_open = [this, &c, &opens_at_start] {
            opens_at_start = unit.open_count();
            scripted["000"] = std::deque<std::string>(static_cast<size_t>(c.silent_checks), "");
            gone = c.gone;
            // Esc goes into the queue that poll_key reads, not into the screen script, because it
            // must arrive during the search and not as input to the form.
            if (c.esc) vui.keys = {KEY_CODE_ESC};
        };
        click(BUTTON_COL, RECORD_ROW);
        EXPECT_TRUE(voice_clock_form().ok());
        // Taken from the status history, as the last status holds only the outcome of the search.
        EXPECT_TRUE(vui.showed("RECONNECTING"));
        EXPECT_EQ(last_status(), c.status);
        EXPECT_EQ(waits.back().recording == 1, c.recorded);
        EXPECT_EQ(vui.errors(), c.errors);
        EXPECT_EQ(unit.open_count() > opens_at_start, c.searched);
        EXPECT_EQ(link_session().link_port, nullptr);   // signed off and closed either way
        EXPECT_STREQ(status_text, "DISCONNECTED");
    }
    gone = false;
}

// Each way out must end the form at once, sign off with "001" and close the port.
TEST_F(VoiceFormTest, ExitSignsOff) {
    struct Case {
        const char* name;
        std::function<void()> keys;
    } cases[] = {
        {"EXIT clicked", [this] { click(EXIT_COL, EXIT_ROW); }},
        {"EXIT by its hot key", [this] { type("x"); key(KEY_ENTER); }},
        {"Esc", [this] { key(KEY_ESC); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        c.keys();
        // Without this, a form that ignored the exit would simply run out of input and the test
        // could not tell the difference. With it, such a form would send "21101".
        screen.push_text("r");   // would record if the form were still open
        key(KEY_ENTER);
        EXPECT_EQ(run_from_menu(), 1);
        EXPECT_EQ(sent("21101"), 0);
        EXPECT_EQ(unit.lines.back(), "001");
        EXPECT_EQ(link_session().link_port, nullptr);
        EXPECT_STREQ(status_text, "DISCONNECTED");
    }
}

TEST_F(VoiceFormTest, ExitKeepsItsHelpWithoutTheClockButton) {
    // The temporary stream is destroyed at the end of the statement, which closes the file, so
    // help_open reads it complete.
    std::ofstream(dir / "kova.hlp") << ".topic 28 8 Voice\nCLOCK HELP\n.topic 28 9 Voice\nEXIT HELP\n";
    ASSERT_EQ(help_open((dir / "kova.hlp").c_str()), 1);
    // 0x03FB removes the clock button, which comes before EXIT. EXIT must still show topic 9 and
    // not move up to topic 8, the clock's.
    for (std::int16_t options : {0x03FF, 0x03FB}) {
        SCOPED_TRACE(options);
        fresh_case();
        config.system.system_options = options;
        // The hot key only moves to EXIT; the form stays open until Enter, so F1 can ask for help
        // in between.
        type("x");       // EXIT by its hot key
        key(KEY_F1);
        key(KEY_ESC);    // closes the help
        key(KEY_ENTER);
        EXPECT_TRUE(voice_clock_form().ok());
        EXPECT_TRUE(seen("EXIT HELP"));
        EXPECT_FALSE(seen("CLOCK HELP"));
    }
    help_close();
}

// Setting sends two commands: "100" with month, day and year, then "101" with hour and minute.
// 03/15/96 at 14:05 becomes 100031596 and 1011405. A zero date is refused when the field is left
// or sent, but must not block the PC time or Cancel.
TEST_F(VoiceFormTest, UnitClockForm) {
    struct Case {
        const char* name;
        bool zero_clock;                 // the unit lost its date: it reads 00/00/00
        std::function<void()> keys;      // in the clock form
        std::map<std::string, std::deque<std::string>> script;
        bool window;
        const char* status;              // after the clock form
        // In sending order, with repeated attempts listed. When the date command gets no answer in
        // three attempts, the time command is not sent, so that list holds only the date.
        std::vector<std::string> sent;   // clock commands sent
        bool refused;
    };
    const Case cases[] = {
        {"left without setting", false, [] {}, {}, true, "CONNECTED", {}, false},
        {"set to this time", false,
         [this] {
             click(DATE_COL, DATE_ROW);
             type("031596");
             click(DATE_COL, TIME_ROW);
             type("1405");
             click(CLOCK_BUTTON_COL, THIS_TIME_ROW);
         },
         {}, true, "CONNECTED", {"100031596", "1011405"}, false},
        {"set to PC time", false, [this] { click(CLOCK_BUTTON_COL, PC_TIME_ROW); }, {}, true, "CONNECTED",
         {"100122226", "1011030"}, false},
        {"zero date refused", true,
         [this] {
             key(KEY_TAB);
             click(CLOCK_BUTTON_COL, THIS_TIME_ROW);
         },
         {}, true, "CONNECTED", {}, true},
        {"zero date typed refused", false,
         [this] {
             type("000000");
             key(KEY_TAB);
         },
         {}, true, "CONNECTED", {}, true},
        {"PC time past a zero date", true, [this] { type("p"); key(KEY_ENTER); }, {}, true, "CONNECTED",
         {"100122226", "1011030"}, false},
        {"cancel past a zero date", true, [this] { type("c"); key(KEY_ENTER); }, {}, true, "CONNECTED", {}, false},
        {"this time cannot send a zero date", true,
         [this] {
             // The hot key jumps to the PC time button without passing the date check, and Up then
             // reaches the other button. Pressing it must still refuse the zero date, so leaving
             // the field cannot be the only check.
             type("p");
             key(KEY_UP);
             key(KEY_ENTER);
         },
         {}, true, "CONNECTED", {}, true},
        {"clock not read", false, [] {}, {{"100?", {""}}}, false, "SET FAILED", {}, false},
        {"clock not set", false, [this] { click(CLOCK_BUTTON_COL, PC_TIME_ROW); },
         {{"100122226", {"", "", ""}}}, true, "SET FAILED", {"100122226", "100122226", "100122226"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        scripted = c.script;
        // The PC time for these cases, 22 December 2026 at 10:30, which gives the commands
        // 100122226 and 1011030.
        clk.local = LocalTime{2026, 12, 22, 10, 30, 0, 2};
        if (c.zero_clock) {
            // The zero clock is scripted as the reply to one query of each kind, and the model's
            // own clock is not changed.
            scripted["100?"] = {" 0 0 0\r"};
            scripted["101?"] = {" 0 0\r"};
        } else {
            // Calling answer() directly sets the model's clock without passing through the port,
            // so these two lines do not appear in unit.lines and are not counted as commands of
            // the form.
            ASSERT_EQ(answer("100010525"), "\r");   // the unit's clock: 5 January 25, 08:09
            ASSERT_EQ(answer("1010809"), "\r");
        }
        click(BUTTON_COL, CLOCK_ROW);
        c.keys();
        EXPECT_TRUE(voice_clock_form().ok());
        EXPECT_EQ(seen("SYSTEM DATE & TIME"), c.window);
        if (c.window) {
            EXPECT_TRUE(seen_at(DATE_COL, DATE_ROW, c.zero_clock ? "00/00/00" : "01/05/25"));
            EXPECT_TRUE(seen_at(DATE_COL, TIME_ROW, c.zero_clock ? "00:00:00" : "08:09:00"));
        }
        EXPECT_EQ(last_status(), c.status);
        std::vector<std::string> clock_lines;
        // The queries "100?" and "101?" are four characters long, so the length test leaves only
        // the lines that set the date or time.
        for (const auto& l : unit.lines)
            if (l.size() > 4 && (l.rfind("100", 0) == 0 || l.rfind("101", 0) == 0)) clock_lines.push_back(l);
        EXPECT_EQ(clock_lines, c.sent);
        EXPECT_EQ(seen("Invalid Entry"), c.refused);
        // A clock that cannot be read or set is reported by the status SET FAILED alone, unlike a
        // failed length, which also raises error 6.
        EXPECT_EQ(vui.errors(), 0);
    }
}

} // namespace
} // namespace kova::test
