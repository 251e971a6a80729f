#pragma once
// A MemoryScreen, a FakeClock and the shell's UiServices for one test, with recording
// stand-ins for the operations of the other subsystems and a record of every screen
// that was shown while the program waited for a key.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "files/journal.h"
#include "files/temp_dir.h"
#include "platform/os/clock.h"
#include "platform/kit/help.h"
#include "platform/kit/kit.h"
#include "platform/term/screen.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_screen.h"
#include "ui/form_keys.h"
#include "ui/menus.h"
#include "app/default_actions.h"
#include "ui/shell_ui.h"
#include "ui/standard_keys.h"
#include "ui/startup.h"
#include "ui/status_line.h"

namespace kova::test {

using Rows = std::array<std::string, SCREEN_ROWS>;

// Calls of the stand-in operations, in order.
inline std::vector<std::string> action_log;
inline std::vector<Rows> screens_seen;
inline MemoryScreen* recording_screen = nullptr;
inline int read_unit_result = 1;
// What a stand-in for a link operation returns: 1 went through, 0 the unit did not answer.
inline LinkResult stand_in_result(int ok) { return ok ? LinkResult{} : link_outcome(LinkOutcome::TimedOut); }
inline int voice_result = 1;
inline bool link_was_cancelled = false;
inline int printer_is_ready = 1;
inline int spooler_work = 0;   // steps the stand-in spooler reports work for

inline void record_screen() {
    if (!recording_screen) return;
    Rows r;
    for (int i = 0; i < SCREEN_ROWS; ++i) r[i] = recording_screen->text_at(0, i);
    if (screens_seen.empty() || screens_seen.back() != r) screens_seen.push_back(r);
}

inline int recording_idle() {
    record_screen();
    return 0;
}

inline ShellActions recording_actions() {
    ShellActions a;
    a.read_from_unit = [] {
        action_log.push_back("read_unit");
        return stand_in_result(read_unit_result);
    };
    a.write_to_unit = [] { action_log.push_back("write_unit"); return 1; };
    a.printer_ready = [] { action_log.push_back("printer_ready"); return printer_is_ready; };
    a.print_dialog = [] { action_log.push_back("print_dialog mode " + std::to_string(HandlerMode)); };
    a.voice_clock_form = [] {
        action_log.push_back("voice mode " + std::to_string(HandlerMode));
        if (voice_result) return LinkResult{};
        return link_outcome(link_was_cancelled ? LinkOutcome::Cancelled : LinkOutcome::TimedOut);
    };
    a.edit_digital_io = [] { action_log.push_back("digital"); };
    a.edit_analog_inputs = [] { action_log.push_back("analog"); };
    a.edit_pulse_counters = [] { action_log.push_back("counters"); };
    a.edit_runtime_meters = [] { action_log.push_back("runtimes"); };
    a.spooler_start = [] { action_log.push_back("spooler_start"); };
    a.spooler_step = [] {
        record_screen();
        if (spooler_work > 0) {
            --spooler_work;
            return 1;
        }
        return 0;
    };
    a.spooler_cleanup = [] { action_log.push_back("spooler_cleanup"); };
    return a;
}

class ShellTest : public ::testing::Test {
protected:
    MemoryScreen scr;
    FakeClock fake_clock;

    void SetUp() override {
        kit_init(&scr);
        set_clock(&fake_clock);
        install_shell_hooks();
        action_log.clear();
        screens_seen.clear();
        recording_screen = &scr;
        // The globals outlive a test, so they go back to their defaults here and one test's
        // settings do not reach the next.
        read_unit_result = 1;
        voice_result = 1;
        link_was_cancelled = false;
        printer_is_ready = 1;
        spooler_work = 0;
        shell_actions() = recording_actions();
        shell_state_reset();
        // Installed last, so that no earlier step of the set-up can replace the recorder.
        set_idle_hook(recording_idle);
    }
    void TearDown() override {
        // The status line and the busy display are closed while the kit and its screen are still
        // there.
        status_line_close();
        busy_close();
        recording_screen = nullptr;
        shell_actions() = default_shell_actions();
        set_form_key_hook(nullptr);
        set_ui(nullptr);
        kit_shutdown();
        set_clock(nullptr);
        help_close();
        shell_state_reset();
    }

    // Appends to the script, so several calls, mixed with text(), are read in the order they were
    // made.
    void keys(std::initializer_list<int> ks) {
        for (int k : ks) scr.push_key(k);
    }
    void text(const char* t) { scr.push_text(t); }

    // True when some screen shown while waiting had `text` at (col, row).
    static bool seen_at(int col, int row, const std::string& text) {
        // compare stops at the end of the row, so text that would run past it does not match. A
        // col beyond the row's length throws std::out_of_range.
        for (const Rows& r : screens_seen)
            if (r[row].compare(static_cast<size_t>(col), text.size(), text) == 0) return true;
        return false;
    }
    // The text has to lie within one row; a message spread over two rows needs two lookups.
    static bool seen_anywhere(const std::string& text) {
        for (const Rows& r : screens_seen)
            for (const std::string& line : r)
                if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The screen shown at the first wait that had `text` somewhere.
    static const Rows* screen_with(const std::string& text) {
        // The result points into screens_seen and becomes invalid when the vector grows or is
        // cleared.
        for (const Rows& r : screens_seen)
            for (const std::string& line : r)
                if (line.find(text) != std::string::npos) return &r;
        return nullptr;
    }
    // The whole entry must be equal, so for print_dialog and the voice form the mode number
    // belongs in what.
    bool logged(const std::string& what) const {
        for (const auto& a : action_log)
            if (a == what) return true;
        return false;
    }
};

// A help file whose topic titles name their (chapter, paragraph): "TOPIC c.p".
inline void write_topic_help(const std::string& path, std::initializer_list<std::pair<int, int>> topics) {
    // For the pair (2, 3) this writes ".topic 2 3 TOPIC 2.3" and a line "text", so the title on
    // the screen tells a test which topic was opened.
    std::string s;
    for (auto [c, p] : topics)
        s += ".topic " + std::to_string(c) + " " + std::to_string(p) + " TOPIC " + std::to_string(c) + "." +
             std::to_string(p) + "\ntext\n";
    write_all(path, s);
}

} // namespace kova::test
