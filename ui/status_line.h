#pragma once
// The status line at the foot of the screen (date, time, status word, COM port, unit type
// and version), the busy indicator, and the idle hook that keeps the clock running.
namespace kova {

enum StatusField {
    STATUS_DATE = 0,
    STATUS_TIME = 1,
    STATUS_WORD = 2,
    STATUS_COM_PORT = 3,
    STATUS_DEVICE = 4,
    STATUS_VERSION = 5,
};

// Creates the status line (status text "IDLE") and draws it; it stays until closed.
void status_line_create(int com_port);
void status_line_close();
bool status_line_is_open();
// Reloads one field from its value (the status word from status_text) and draws it.
void status_line_redraw_field(int field);
void status_line_redraw();

// Called by the kit while it waits for a key: once a second it shows the date and time
// and the status word (with the PLAY / RECORD countdown); on every call it gives the
// spooler one step. Returns how long the kit may wait before calling again.
int shell_idle_hook();
// Forgets the last second shown, so that the next call updates the line (tests, start-up).
void idle_hook_reset();

// Milliseconds the kit may wait while the spooler has work.
constexpr int SPOOLER_POLL_MS = 50;

// The busy indicator is advanced with every exchange, and a Read from Unit has thousands;
// it flips, and the terminal shows it, at most every BUSY_FLIP_MS. Each flip shown costs about 42 bytes
// on the terminal (two cursor moves, the colours, two characters, the colour reset): once
// a second still shows the program at work, and keeps a whole read at 1200 bit/s (nearly
// three minutes) under 10 KB of terminal output, over a slow remote line too.
constexpr int BUSY_FLIP_MS = 1000;

void busy_open();
void busy_advance(unsigned counter);
void busy_text(const char* text);
void busy_close();
bool busy_is_open();

} // namespace kova
