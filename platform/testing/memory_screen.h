#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "platform/term/screen.h"

namespace kova {

// An in-memory screen for tests: scripted events in, cells out.
// When the script is empty, wait_event reports WAIT_CLOSED, so a run that the
// script does not finish ends with -1 instead of hanging.
class MemoryScreen : public Screen {
public:
    std::deque<InputEvent> script;
    int beeps = 0;
    int flushes = 0;
    int waits = 0;                 // calls of wait_event
    int last_timeout_ms = -1;      // timeout of the latest wait_event call
    int colour_count = 16;
    std::int64_t ms = 0;           // the clock flush_soon() reads; tests move it

    void push_key(int key) { script.push_back(InputEvent{key, 0, 0}); }
    // Each character of text as a printable key.
    void push_text(const char* text);
    void push_click(int col, int row) { script.push_back(InputEvent{KEY_MOUSE_CLICK, col, row}); }
    // A wait that times out (lets the idle hook run once more).
    void push_timeout() { script.push_back(InputEvent{KEY_NONE, 0, 0}); }

    // Raw PC characters of a stretch of a row (len < 0: to the end of the row).
    std::string text_at(int col, int row, int len = -1) const;
    std::uint8_t attr_at(int col, int row) const { return at(col, row).attr; }
    // The whole screen as 25 lines of UTF-8, trailing blanks removed.
    std::string dump() const;
    // True when some row holds the text.
    bool contains(const char* text) const;

    void show() override { ++flushes; }
    std::int64_t now_ms() override { return ms; }
    int wait_event(int timeout_ms, InputEvent& ev) override;
    void beep() override { ++beeps; }
    int colours() override { return colour_count; }
};

} // namespace kova
