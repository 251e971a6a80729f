#pragma once
// Key codes as the kit reports them: PC style, scan code << 8 | character.
// Printable keys carry the character in the low byte and 0 in the high byte,
// so a printable test is `key_char(k) != 0`. Every backend maps its input to these.

namespace kova {

constexpr int KEY_ESC = 0x011B;        // same value as KEY_CODE_ESC in services/ui_services.h
constexpr int KEY_TAB = 0x0F09;
constexpr int KEY_SHIFT_TAB = 0x0F00;
constexpr int KEY_ENTER = 0x1C0D;
constexpr int KEY_BACKSPACE = 0x0E08;
constexpr int KEY_SPACE = 0x0020;

constexpr int KEY_F1 = 0x3B00;
constexpr int KEY_F2 = 0x3C00;
constexpr int KEY_F3 = 0x3D00;
constexpr int KEY_F4 = 0x3E00;
constexpr int KEY_F5 = 0x3F00;
constexpr int KEY_F6 = 0x4000;
constexpr int KEY_F7 = 0x4100;
constexpr int KEY_F8 = 0x4200;
constexpr int KEY_F9 = 0x4300;
constexpr int KEY_F10 = 0x4400;

constexpr int KEY_HOME = 0x4700;
constexpr int KEY_UP = 0x4800;
constexpr int KEY_PGUP = 0x4900;
constexpr int KEY_LEFT = 0x4B00;
constexpr int KEY_RIGHT = 0x4D00;
constexpr int KEY_END = 0x4F00;
constexpr int KEY_DOWN = 0x5000;
constexpr int KEY_PGDN = 0x5100;
constexpr int KEY_INS = 0x5200;
constexpr int KEY_DEL = 0x5300;

// The terminal's control keys: Ctrl+C, Ctrl+\ and Ctrl+Z (PC scan code and control
// character). The kit acts on them itself (kit_detail::wait_input); no window sees them.
constexpr int KEY_CTRL_C = 0x2E03;
constexpr int KEY_CTRL_BACKSLASH = 0x2B1C;
constexpr int KEY_CTRL_Z = 0x2C1A;

// Not keys: events the backend reports through the same channel.
constexpr int KEY_MOUSE_CLICK = 0xF001;  // left button; position in InputEvent
constexpr int KEY_NONE = 0;

// Alt+letter: the letter's PC scan code with character 0.
constexpr unsigned char ALT_SCAN[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr int alt_key(char letter) {
    int i = letter >= 'a' && letter <= 'z' ? letter - 'a' : letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
    return i < 0 ? KEY_NONE : ALT_SCAN[i] << 8;
}
// The lower-case letter of an Alt+letter key, or 0.
constexpr int alt_letter(int key) {
    if ((key & 0xFF) != 0) return 0;
    for (int i = 0; i < 26; ++i)
        if (ALT_SCAN[i] == (key >> 8)) return 'a' + i;
    return 0;
}

// The printable character of a key (0x20..0x7E), or 0 for any other key.
constexpr int key_char(int key) {
    return (key >> 8) == 0 && (key & 0xFF) >= 0x20 && (key & 0xFF) <= 0x7E ? (key & 0xFF) : 0;
}

} // namespace kova
