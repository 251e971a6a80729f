/*
 * Drawing calls change only the in-memory cell grid, and the backend's show() runs only through
 * flush(). A flush records the cells, cursor and time it is showing, and flush_soon() compares the
 * live buffer with that record to decide whether to skip, hold back or show. The text helpers turn
 * UTF-8 into the one-byte characters the cells store, so conversion has to come before put_text(),
 * which copies bytes as they are. One file-wide pointer holds the current screen.
 */
#include "platform/term/screen.h"

#include <ctime>
#include <cstring>

namespace kova {

namespace {

// Code page 437 as Unicode; control positions use their usual glyphs.
const char32_t CP437_TABLE[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

Screen* current_screen = nullptr;

} // namespace

char32_t cp437_to_unicode(std::uint8_t ch) { return CP437_TABLE[ch]; }

// Printable ASCII maps to itself; anything else is a linear search of the table, upper half first
// and then the control glyphs. U+00E9 is found at 0x82, U+2191 at 0x18.
std::uint8_t unicode_to_cp437(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
    for (int i = 0x80; i < 256; ++i)
        if (CP437_TABLE[i] == c) return static_cast<std::uint8_t>(i);
    for (int i = 1; i < 0x20; ++i)
        if (CP437_TABLE[i] == c) return static_cast<std::uint8_t>(i);
    return '?';
}

void utf8_to_cp437(const char* in, char* out, int size) {
    if (size <= 0) return;
    int n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(in ? in : "");
    while (*p && n < size - 1) {
        unsigned char b = *p;
        if (b < 0x80) {
            out[n++] = b < 0x20 || b == 0x7F ? ' ' : static_cast<char>(b);
            ++p;
            continue;
        }
        // The lead byte gives the number of continuation bytes; -1 marks a stray continuation byte
        // or an impossible lead, which becomes a single '?'.
        int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        char32_t c = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        ++p;
        bool ok = extra > 0;
        // A byte that does not continue the sequence is left unconsumed, so the outer loop reads
        // it afresh. The terminator fails this test too, which keeps a truncated sequence from
        // running past the end. For C3 A9, (3 << 6) | 0x29 gives 0xE9.
        for (int i = 0; ok && i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        out[n++] = static_cast<char>(ok ? unicode_to_cp437(c) : '?');
    }
    out[n] = '\0';
}

Screen* screen() { return current_screen; }
// Only the pointer is stored: ownership stays with the caller, and a replaced screen is not
// deleted.
void set_screen(Screen* s) { current_screen = s; }

void Screen::put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
    if (col < 0 || col >= SCREEN_COLS || row < 0 || row >= SCREEN_ROWS) return;
    cells[row][col] = Cell{ch, attr};
}

void Screen::put_text(int col, int row, const char* text, std::uint8_t attr, int width) {
    if (!text) text = "";
    int n = static_cast<int>(std::strlen(text));
    if (width >= 0 && n > width) n = width;
    for (int i = 0; i < n; ++i) put(col + i, row, static_cast<std::uint8_t>(text[i]), attr);
    // With width 5, "Hi" gets three blanks after it. A negative width never enters this loop,
    // because n is at least 0.
    for (int i = n; i < width; ++i) put(col + i, row, ' ', attr);
}

void Screen::fill(int col, int row, int width, int height, std::uint8_t ch, std::uint8_t attr) {
    for (int r = row; r < row + height; ++r)
        for (int c = col; c < col + width; ++c) put(c, r, ch, attr);
}

const Cell& Screen::at(int col, int row) const {
    // Static because the function returns a reference, which must stay valid after the call.
    static const Cell blank{};
    if (col < 0 || col >= SCREEN_COLS || row < 0 || row >= SCREEN_ROWS) return blank;
    return cells[row][col];
}

// The record is taken before show(), and show() is called even if nothing changed.
void Screen::flush() {
    shown_at_ = now_ms();
    shown_once_ = true;
    holding_ = false;
    std::memcpy(last_shown_, cells, sizeof cells);
    last_cursor_col_ = cursor_col;
    last_cursor_row_ = cursor_row;
    last_cursor_visible_ = cursor_visible;
    show();
}

bool Screen::changed_since_shown() const {
    if (!shown_once_) return true;
    // A hidden cursor's position is ignored, so moving it while invisible causes no output.
    if (cursor_visible != last_cursor_visible_ ||
        (cursor_visible && (cursor_col != last_cursor_col_ || cursor_row != last_cursor_row_)))
        return true;
    return std::memcmp(last_shown_, cells, sizeof cells) != 0;
}

void Screen::flush_soon(int interval_ms) {
    if (!changed_since_shown()) {
        // Changes that were undone before being shown leave nothing to hold back.
        holding_ = false;
        return;
    }
    // Nothing is scheduled here: held changes wait for a later call. With an interval of 40, a
    // call 25 ms after the last show holds, and one at 40 ms flushes.
    if (shown_once_ && now_ms() - shown_at_ < interval_ms) {
        holding_ = true;
        return;
    }
    flush();
}

std::int64_t Screen::now_ms() {
    // Only spaces flushes tens of milliseconds apart, and is asked at every step of a
    // transfer: the coarse clock (a few milliseconds fine) costs a fraction of the precise one.
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    // 12 s and 345678901 ns give 12345.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void Screen::set_cursor(int col, int row, bool visible) {
    cursor_col = col;
    cursor_row = row;
    cursor_visible = visible;
}

} // namespace kova
