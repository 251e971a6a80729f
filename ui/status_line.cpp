#include "ui/status_line.h"

#include <cstdio>
#include <cstring>

#include "config/config_image.h"
#include "platform/os/clock.h"
#include "platform/kit/kit.h"
#include "platform/term/screen.h"
#include "ui/shell_actions.h"
#include "services/ui_services.h"

namespace kova {

namespace {

struct StatusLine {
    Window win{WindowFrame{.col = 2, .row = 22, .width = 76, .height = 2}};
    char date[9] = "";
    char time[9] = "";
    char word[15] = "";
    char com[2] = "1";
    char device[12] = "";
    char version[12] = "";
    bool built = false;

    void build() {
        // The window outlives closing, so a second build would add every label and field again.
        if (built) return;
        built = true;
        win.set_border(false);
        win.colours = {0x71, 0x71, 0x31, 0x17, 0x37};
        win.add_text(0, 3, "DATE: ");
        win.add_text(1, 3, "TIME: ");
        win.add_text(0, 50, "STATUS  : ");
        win.add_text(1, 50, "COM PORT: COM");
        win.add_text(0, 28, "DEVICE : ");
        win.add_text(1, 28, "VERSION: ");
        // The order must match the STATUS_ constants, which are passed to redraw_field as field
        // numbers.
        const FieldSpec fields[] = {
            {.row = 0, .col = 9, .kind = FIELD_DISPLAY_TEXT, .width = 8, .str = date},
            {.row = 1, .col = 9, .kind = FIELD_DISPLAY_TEXT, .width = 8, .str = time},
            {.row = 0, .col = 60, .kind = FIELD_DISPLAY_TEXT, .width = 14, .str = word},
            {.row = 1, .col = 63, .kind = FIELD_DISPLAY_TEXT, .width = 1, .str = com},
            {.row = 0, .col = 37, .kind = FIELD_DISPLAY_TEXT, .width = 11, .str = device},
            {.row = 1, .col = 37, .kind = FIELD_DISPLAY_TEXT, .width = 11, .str = version},
        };
        win.add_fields(fields, 6);
    }
};

StatusLine& line() {
    static StatusLine s;
    return s;
}

// The second last drawn; -1 makes the next idle call draw at once.
std::int64_t last_second = -1;

void load_clock(StatusLine& s, const LocalTime& t) {
    // Keeps every part to two digits, so each text is exactly 8 characters: the year 2024 gives
    // 24.
    auto two = [](int v) { return static_cast<unsigned>(v < 0 ? -v : v) % 100u; };
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%02u", two(t.month), two(t.day), two(t.year));
    copy_text(s.date, buf, 8);
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", two(t.hour), two(t.minute), two(t.second));
    copy_text(s.time, buf, 8);
}

void load_field(StatusLine& s, int field) {
    switch (field) {
    case STATUS_DATE:
    case STATUS_TIME: load_clock(s, clock().local_time()); break;
    case STATUS_WORD: copy_text(s.word, status_text, 14); break;
    case STATUS_COM_PORT:
        // The field is one character wide, so a port outside 1 to 9 shows as a question mark.
        s.com[0] = static_cast<char>(com_port >= 1 && com_port <= 9 ? '0' + com_port : '?');
        s.com[1] = '\0';
        break;
    case STATUS_DEVICE: copy_text(s.device, config.system.system_type, 11); break;
    case STATUS_VERSION: copy_text(s.version, config.system.version_text, 11); break;
    default: break;
    }
}

const char* field_text(const StatusLine& s, int field) {
    switch (field) {
    case STATUS_DATE: return s.date;
    case STATUS_TIME: return s.time;
    case STATUS_WORD: return s.word;
    case STATUS_COM_PORT: return s.com;
    case STATUS_DEVICE: return s.device;
    // Every number not listed above gets the version text, so callers check the range first.
    default: return s.version;
    }
}

// Output that changes with every step of an operation reaches the terminal only every so
// often; what is held back shows with the next output or the next wait for a key.
void show_soon(int interval_ms = SCREEN_SOON_MS) {
    if (Screen* sc = screen()) sc->flush_soon(interval_ms);
}

struct Busy {
    Window win{WindowFrame{.col = 27, .row = 10, .width = 21, .height = 3}};
    char text[18] = "";
    bool built = false;
    bool back_slashes = false;    // the flip drawn last
    std::int64_t drawn_at = 0;    // when it was drawn, on the screen's clock
};

// The field is added once the static object exists, because it keeps a pointer to the object's own
// text.
Busy& busy() {
    static Busy b;
    if (!b.built) {
        b.built = true;
        FieldSpec f;
        f.row = 1;
        f.col = 2;
        f.kind = FIELD_DISPLAY_TEXT;
        f.width = 17;
        f.str = b.text;
        b.win.add_field(f);
    }
    return b;
}

} // namespace

void status_line_create(int port) {
    set_status_text("IDLE");
    StatusLine& s = line();
    s.build();
    // Set before the loop below, which reads it for the COM PORT field.
    com_port = port;
    for (int f = STATUS_DATE; f <= STATUS_VERSION; ++f) load_field(s, f);
    if (!s.win.is_open()) s.win.open();
    else s.win.redraw();
    kit_flush();
}

void status_line_close() {
    StatusLine& s = line();
    if (s.win.is_open()) s.win.close();
}

bool status_line_is_open() { return line().win.is_open(); }

void status_line_redraw_field(int field) {
    StatusLine& s = line();
    if (!s.win.is_open() || field < STATUS_DATE || field > STATUS_VERSION) return;
    // Long operations redraw the STATUS field at every step, mostly with the word it
    // already shows: a new text goes to the terminal at once, the same one only soon.
    const char* shown = field_text(s, field);
    // A copy is needed because load_field overwrites the very buffer that shown points at. Its 15
    // characters are enough for the longest field, the 14 of STATUS.
    char before[16];
    copy_text(before, shown, sizeof before - 1);
    load_field(s, field);
    s.win.redraw_field(field);
    if (std::strcmp(before, shown) == 0)
        show_soon();
    else
        kit_flush();
}

void status_line_redraw() {
    StatusLine& s = line();
    if (!s.win.is_open()) return;
    for (int f = STATUS_DATE; f <= STATUS_VERSION; ++f) load_field(s, f);
    s.win.redraw();
    kit_flush();
}

void idle_hook_reset() {
    last_second = -1;
}

int shell_idle_hook() {
    StatusLine& s = line();
    int wait = 0;
    std::int64_t now = clock().seconds();
    // While the line is closed last_second is left alone, so the clock is drawn on the first idle
    // call after it opens.
    if (now != last_second && s.win.is_open()) {
        last_second = now;
        load_clock(s, clock().local_time());
        s.win.redraw_field(STATUS_DATE);
        s.win.redraw_field(STATUS_TIME);
        char shown[24];
        copy_text(shown, status_text, 14);
        if (std::strcmp(status_text, "PLAY") == 0 || std::strcmp(status_text, "RECORD") == 0) {
            // One count passes with each change of the clock's second. From 3, three passes show
            // 3, 2 and 1, and the next finds 0 and sets the status to CONNECTED.
            if (playback_countdown > 0) {
                std::snprintf(shown, sizeof shown, "%s  %d", status_text, playback_countdown);
                --playback_countdown;
            } else {
                set_status_text("CONNECTED");
            }
        }
        copy_text(s.word, shown, 14);
        s.win.redraw_field(STATUS_WORD);
    }
    // The spooler is stepped on every idle call and not just once a second. The hook returns
    // SPOOLER_POLL_MS while work is queued, otherwise 0.
    int (*step)() = shell_actions().spooler_step;
    if (step && step() && (wait == 0 || SPOOLER_POLL_MS < wait)) wait = SPOOLER_POLL_MS;
    return wait;
}

void busy_open() {
    Busy& b = busy();
    copy_text(b.text, " / PLEASE WAIT / ", 17);
    b.back_slashes = false;
    // Counts as a drawing, so the first flip comes no sooner than BUSY_FLIP_MS after opening.
    if (Screen* sc = screen()) b.drawn_at = sc->now_ms();
    if (b.win.is_open()) b.win.redraw();
    else b.win.open();
    kit_flush();
}

namespace {

void set_busy_text(const char* text, int interval_ms) {
    Busy& b = busy();
    copy_text(b.text, text ? text : "", 17);
    // For a closed window the text is only stored; busy_open then replaces it with the waiting
    // text.
    if (!b.win.is_open()) return;
    b.win.redraw_field(0);
    show_soon(interval_ms);
}

} // namespace

void busy_advance(unsigned) {
    // Only the flips the terminal can show are drawn, each the other of the one drawn
    // before: drawing each of a transfer's thousands would cost more than its exchange,
    // and a flip that looked like the last would leave the picture standing still.
    Busy& b = busy();
    if (Screen* sc = screen(); sc && b.win.is_open()) {
        const std::int64_t now = sc->now_ms();
        // A call that comes too early returns before the flip is toggled, so the two pictures keep
        // alternating however many calls are dropped.
        if (now - b.drawn_at < BUSY_FLIP_MS) return;
        b.drawn_at = now;
    }
    b.back_slashes = !b.back_slashes;
    set_busy_text(b.back_slashes ? " \\ PLEASE WAIT \\ " : " / PLEASE WAIT / ", BUSY_FLIP_MS);
}

void busy_text(const char* text) { set_busy_text(text, SCREEN_SOON_MS); }

void busy_close() {
    Busy& b = busy();
    if (b.win.is_open()) b.win.close();
    // Flushes even when the window was not open, so output held back by show_soon appears now.
    kit_flush();
}

bool busy_is_open() { return busy().win.is_open(); }

} // namespace kova
