#pragma once
// The 80 x 25 text screen: a cell buffer (PC character + attribute byte) that the kit
// draws into, and a backend that shows it and delivers keys and mouse clicks.
// Backends: NcursesScreen (platform/term/ncurses_screen.cpp) for the terminal, MemoryScreen
// (platform/testing/memory_screen.h) for tests. Nothing outside platform/ sees the terminal library.
#include <cstdint>
#include <string>

#include "platform/term/keys.h"

namespace kova {

constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_ROWS = 25;

// PC text attributes: background << 4 | foreground, colours 0 black, 1 blue, 2 green,
// 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, +8 bright (foreground).
constexpr std::uint8_t ATTR_PLAIN = 0x0F;       // window background and plain text
constexpr std::uint8_t ATTR_FIELD = 0x1F;       // ordinary field
constexpr std::uint8_t ATTR_CURSOR = 0x71;      // field under the cursor
constexpr std::uint8_t ATTR_HOT = 0x1E;         // hot-key letter of a field
constexpr std::uint8_t ATTR_HOT_CURSOR = 0x70;  // hot-key letter while under the cursor

// Characters of the PC character set that the kit draws.
constexpr std::uint8_t CH_CHECK = 0xFB;
constexpr std::uint8_t CH_BOX_TL = 0xDA, CH_BOX_TR = 0xBF, CH_BOX_BL = 0xC0, CH_BOX_BR = 0xD9;
constexpr std::uint8_t CH_BOX_H = 0xC4, CH_BOX_V = 0xB3;
constexpr std::uint8_t CH_SCROLL_TRACK = 0xB0, CH_SCROLL_THUMB = 0xDB;
constexpr std::uint8_t CH_ARROW_UP = 0x1E, CH_ARROW_DOWN = 0x1F;

// Unicode code point of a PC (code page 437) character.
char32_t cp437_to_unicode(std::uint8_t ch);
// The PC character for a Unicode code point, or '?' when the set has none.
std::uint8_t unicode_to_cp437(char32_t c);
// Converts UTF-8 text to PC characters (tabs and control characters become blanks,
// malformed sequences '?'), writing at most size - 1 characters and a terminator.
void utf8_to_cp437(const char* in, char* out, int size);

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = ATTR_PLAIN;
};

// One input event: a key code (platform/term/keys.h) or KEY_MOUSE_CLICK with a screen position.
struct InputEvent {
    int key = KEY_NONE;
    int col = 0;
    int row = 0;
};

// Result of Screen::wait_event.
constexpr int WAIT_EVENT = 1;     // an event was stored
constexpr int WAIT_TIMEOUT = 0;   // nothing arrived within the timeout
constexpr int WAIT_CLOSED = -1;   // input is gone (terminal closed, script ended, signal)

// Output that changes with every step of a long operation (the busy indicator) reaches the
// terminal at most once per this many milliseconds: faster than a person notices.
constexpr int SCREEN_SOON_MS = 40;

class Screen {
public:
    virtual ~Screen() = default;

    // --- cell buffer (drawing never touches the terminal until flush) ---
    Cell cells[SCREEN_ROWS][SCREEN_COLS];
    void put(int col, int row, std::uint8_t ch, std::uint8_t attr);   // clipped to the screen
    // Writes text from (col, row); with width >= 0 pads with blanks / cuts to width.
    void put_text(int col, int row, const char* text, std::uint8_t attr, int width = -1);
    void fill(int col, int row, int width, int height, std::uint8_t ch, std::uint8_t attr);
    const Cell& at(int col, int row) const;  // out-of-range positions give a blank cell

    // Hardware cursor: shown at (col, row) when visible.
    void set_cursor(int col, int row, bool visible);
    int cursor_col = 0, cursor_row = 0;
    bool cursor_visible = false;

    // Shows the buffer now. Cheap when nothing changed.
    void flush();
    // Shows the buffer unless it was shown less than interval_ms ago or nothing changed
    // since. What is held back shows with the next flush(), a flush_soon() after the
    // interval, or the kit's next wait for a key (which flushes first). Sampling only
    // changes keeps a regular flip, such as the busy indicator's, visibly flipping.
    void flush_soon(int interval_ms = SCREEN_SOON_MS);
    // True while drawn changes are held back by flush_soon().
    bool holding() const { return holding_; }

    // --- backend ---
    // Puts the buffer on the display (called by flush()).
    virtual void show() = 0;
    // Repaints the whole display from the buffer (after something else wrote on it).
    virtual void redraw_all() { flush(); }
    // A millisecond clock for flush_soon(); only differences matter.
    virtual std::int64_t now_ms();
    // Waits at most timeout_ms (0: just test) for one event. Never spins.
    virtual int wait_event(int timeout_ms, InputEvent& ev) = 0;
    // The terminal bell.
    virtual void beep() = 0;
    // Number of colours the display offers (2 or fewer: monochrome).
    virtual int colours() = 0;
    // Gives the terminal back and stops the program as the shell's job control expects
    // (Ctrl+Z); returns once continued, with the screen drawn again.
    virtual void suspend() { ++suspends; }
    int suspends = 0;
    // Selects the monochrome attribute mapping (true) or the colour mapping.
    virtual void set_monochrome(bool mono) { monochrome = mono; }
    bool monochrome = false;

private:
    bool changed_since_shown() const;

    Cell last_shown_[SCREEN_ROWS][SCREEN_COLS];
    int last_cursor_col_ = 0, last_cursor_row_ = 0;
    bool last_cursor_visible_ = false;
    std::int64_t shown_at_ = 0;
    bool shown_once_ = false;
    bool holding_ = false;
};

// The screen every window draws on. Null until a backend is installed.
Screen* screen();
void set_screen(Screen* s);

// Opens the terminal backend (ncursesw). Returns nullptr when the terminal cannot be
// set up. close_terminal_screen restores the terminal; safe to call twice.
Screen* open_terminal_screen();
void close_terminal_screen();

} // namespace kova
