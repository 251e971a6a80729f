/*
 * Feeds scripted key and mouse events to code that draws on a screen, and turns the resulting
 * cells back into text a test can compare. Pushes append to the script and each wait takes one
 * event from its front, so events arrive in the order they were pushed.
 */
#include "platform/testing/memory_screen.h"

namespace kova {

namespace {

// Writes one to three bytes, which covers code points up to U+FFFF: U+2500 becomes E2 94 80.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

void MemoryScreen::push_text(const char* text) {
    for (const char* p = text; p && *p; ++p) push_key(static_cast<unsigned char>(*p));
}

std::string MemoryScreen::text_at(int col, int row, int len) const {
    if (len < 0) len = SCREEN_COLS - col;
    std::string s;
    for (int i = 0; i < len; ++i) s += static_cast<char>(at(col + i, row).ch);
    return s;
}

std::string MemoryScreen::dump() const {
    std::string out;
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        std::string line;
        for (int c = 0; c < SCREEN_COLS; ++c) append_utf8(line, cp437_to_unicode(cells[r][c].ch));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        out += '\n';
    }
    return out;
}

bool MemoryScreen::contains(const char* text) const {
    // Rows are searched one by one, so text running over the end of a row is not found.
    for (int r = 0; r < SCREEN_ROWS; ++r)
        if (text_at(0, r).find(text) != std::string::npos) return true;
    return false;
}

int MemoryScreen::wait_event(int timeout_ms, InputEvent& ev) {
    ++waits;
    last_timeout_ms = timeout_ms;
    if (script.empty()) return WAIT_CLOSED;
    ev = script.front();
    script.pop_front();
    return ev.key == KEY_NONE ? WAIT_TIMEOUT : WAIT_EVENT;
}

} // namespace kova
