// The terminal backend: shows the cell buffer with ncursesw and turns terminal input
// into PC key codes. The only file that sees the terminal library.
#include "platform/term/screen.h"
#include "platform/port/serial_port.h"
#include "platform/term/stop_signals.h"
#include "platform/term/terminal_probe.h"

// The terminal library defines macros named like some of our key codes; take our
// values under other names first.
namespace {
constexpr int PC_UP = kova::KEY_UP, PC_DOWN = kova::KEY_DOWN, PC_LEFT = kova::KEY_LEFT,
              PC_RIGHT = kova::KEY_RIGHT, PC_HOME = kova::KEY_HOME, PC_END = kova::KEY_END,
              PC_ENTER = kova::KEY_ENTER, PC_BACKSPACE = kova::KEY_BACKSPACE;
}

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kova {

namespace {

volatile std::sig_atomic_t stop_signal = 0;

// Recorded for the program as well: it ends by the same signal after its clean-up.
extern "C" void on_stop_signal(int sig) {
    stop_signal = sig;
    note_stop_signal(sig);
}

// A resize or a continue after a stop wakes the wait for input through this pipe, so the
// screen follows at once instead of at the next key.
int terminal_event_pipe[2] = {-1, -1};
volatile std::sig_atomic_t resized = 0, continued = 0;

extern "C" void on_terminal_signal(int sig) {
    const int saved = errno;
    if (sig == SIGWINCH) resized = 1;
    else continued = 1;
    if (terminal_event_pipe[1] >= 0) {
        const char c = 0;
        (void)!::write(terminal_event_pipe[1], &c, 1);
    }
    errno = saved;
}

const short PC_TO_CURSES[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class NcursesScreen : public Screen {
public:
    int open_terminal() {
        std::setlocale(LC_ALL, "");
        // newterm, unlike initscr, reports an unknown terminal instead of exiting.
        const char* term = std::getenv("TERM");
        if (!term || !*term) return refuse("TERM is not set", nullptr);
        // Full-screen forms need to place the cursor anywhere.
        switch (probe_terminal_type(term)) {
        case TerminalFit::Unknown: return refuse("the terminal type is not known to this system", term);
        case TerminalFit::NoCursorAddressing: return refuse("the terminal lacks cursor addressing", term);
        case TerminalFit::Usable: break;
        }
        term_ = newterm(term, stdout, stdin);
        if (!term_) return refuse("the terminal type is not known to this system", term);
        set_term(term_);
        // NO_COLOR: the monochrome drawing, as on a display of two colours.
        const char* no_colour = std::getenv("NO_COLOR");
        no_colour_ = no_colour != nullptr && *no_colour != '\0';
        utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        raw();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        set_escdelay(25);
        leaveok(stdscr, FALSE);
        scrollok(stdscr, FALSE);
        // Sequences some terminals send that their terminfo entry lacks.
        define_key("\033[Z", KEY_BTAB);
        define_key("\033[1~", KEY_HOME);
        define_key("\033[4~", KEY_END);
        define_key("\033[H", KEY_HOME);
        define_key("\033[F", KEY_END);
        define_key("\033OH", KEY_HOME);
        define_key("\033OF", KEY_END);
        mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED, nullptr);
        mouseinterval(0);
        setup_colours();
        install_signals();
        install_terminal_signals();
        // A wait for the unit's reply wakes for a key, a resize or a stop as well, so that
        // a transfer tests the keys only when there is something to read. The signal of a
        // resize or a stop ends that poll itself (a poll is never restarted) and one that
        // came before it is seen by input_taken_in; one in between waits for the reply or the
        // wait's cap, a tenth of a second. So the event pipe, a third descriptor in every
        // exchange's poll, is left to the screen's own waits.
        watch_.fds[0] = STDIN_FILENO;
        watch_.pending = &input_taken_in;
        set_serial_input_watch(&watch_);
        force_ = true;
        return 1;
    }

    void close_terminal() {
        curs_set(1);
        endwin();
        delscreen(term_);
        term_ = nullptr;
        if (serial_input_watch() == &watch_) set_serial_input_watch(nullptr);
        restore_signals();
        restore_terminal_signals();
    }

    void suspend() override {
        curs_set(1);
        endwin();
        std::fflush(stdout);
        struct sigaction dfl{}, old{};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGTSTP, &dfl, &old);
        // The whole process group, as the terminal's own Ctrl+Z would: a script that started
        // the program stops with it and the shell gets the terminal back. Here the program
        // stays until the shell's fg (an orphaned group, which no shell could continue, is
        // not stopped at all).
        ::kill(0, SIGTSTP);
        sigaction(SIGTSTP, &old, nullptr);
        continued = 0;
        resume();
    }

    void set_monochrome(bool mono) override {
        if (mono != monochrome) force_ = true;
        monochrome = mono;
    }

    void show() override { draw(false); }
    void redraw_all() override { draw(true); }

    int wait_event(int timeout_ms, InputEvent& ev) override {
        if (closed_ || stop_signal) {
            closed_ = true;
            return WAIT_CLOSED;
        }
        follow_terminal();
        if (too_small_) return wait_while_too_small(timeout_ms);
        // Keys the library may already have read come first. Otherwise one poll() tells
        // whether anything arrived: the key test between two unit exchanges then costs a
        // single system call, and no read follows a poll that found nothing.
        if (library_may_hold_keys_) {
            int r = read_key(0, ev);
            if (r != WAIT_TIMEOUT) return r;
            library_may_hold_keys_ = false;
            if (timeout_ms <= 0) return WAIT_TIMEOUT;   // the library has just looked
        }
        pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_event_pipe[0], POLLIN, 0}};
        int n = poll(p, 2, timeout_ms < 0 ? 0 : timeout_ms);
        if (stop_signal) {
            closed_ = true;
            return WAIT_CLOSED;
        }
        if (n < 0) return errno == EINTR ? WAIT_TIMEOUT : close_input();
        if (n == 0) return WAIT_TIMEOUT;
        if (p[1].revents & POLLIN) {
            drain_event_pipe();
            follow_terminal();
            return WAIT_TIMEOUT;
        }
        if (!(p[0].revents & POLLIN)) return close_input();
        int r = read_key(30, ev);
        if (r == WAIT_TIMEOUT && !library_may_hold_keys_ && ++empty_reads_ > 20)
            return close_input();   // readable but no data: EOF
        return r;
    }

    void beep() override { ::beep(); }
    int colours() override { return has_colors() && !no_colour_ ? COLORS : 2; }

private:
    SCREEN* term_ = nullptr;
    bool utf8_ = false;
    bool force_ = true;
    bool too_small_ = false;
    bool closed_ = false;
    bool library_may_hold_keys_ = false;   // the library read input that may hold more keys
    SerialInputWatch watch_;
    static bool input_taken_in();
    bool cursor_shown_ = false;
    int cursor_shown_col_ = -1, cursor_shown_row_ = -1;
    bool bright_colours_ = false;   // 16 colours: bright foregrounds without bold
    bool no_colour_ = false;
    bool colour_ok_ = false;
    int empty_reads_ = 0;
    Cell shown_[SCREEN_ROWS][SCREEN_COLS];
    struct sigaction old_term_{}, old_hup_{}, old_int_{}, old_quit_{};
    struct sigaction old_winch_{}, old_cont_{};

    int close_input() {
        closed_ = true;
        return WAIT_CLOSED;
    }

    // Why the terminal cannot be used, on standard error, with what to do about it.
    static int refuse(const char* why, const char* term) {
        if (term) std::fprintf(stderr, "kova: TERM=%s: %s.\n", term, why);
        else std::fprintf(stderr, "kova: %s.\n", why);
        // Lines under 80 columns: the advice is read on the terminal that was refused.
        std::fputs("kova: set TERM to the type of the terminal in use (such as xterm-256color,\n"
                   "      screen, tmux-256color or linux); KOVA needs cursor addressing and\n"
                   "      80 x 25 characters.\n",
                   stderr);
        return 0;
    }

    // A new size or a continue: the library learns the size and the screen is drawn anew.
    // Costs no system call when nothing happened, so the key test between two unit
    // exchanges stays a single poll.
    void follow_terminal() {
        if (!resized && !continued) return;
        drain_event_pipe();
        if (continued) {
            continued = 0;
            resume();
        } else if (resized) {
            resized = 0;
            take_terminal_size();
            draw(true);
        }
    }

    void drain_event_pipe() {
        char drain[64];
        while (terminal_event_pipe[0] >= 0 && ::read(terminal_event_pipe[0], drain, sizeof drain) > 0) {
        }
    }

    void take_terminal_size() {
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
            resizeterm(ws.ws_row, ws.ws_col);
    }

    // Back from a stop: the terminal modes of the program, its size, and the whole screen.
    void resume() {
        reset_prog_mode();
        resized = 0;
        take_terminal_size();
        draw(true);
    }

    // While the terminal is too small, keys stay unread in the terminal's own buffer, to be
    // taken once the screen is usable again; only a resize, a hang-up or the time ends the wait.
    int wait_while_too_small(int timeout_ms) {
        pollfd p[2] = {{STDIN_FILENO, 0, 0}, {terminal_event_pipe[0], POLLIN, 0}};
        int n = poll(p, 2, timeout_ms < 0 ? 0 : timeout_ms);
        if (stop_signal) return close_input();
        if (n <= 0) return WAIT_TIMEOUT;
        if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return close_input();
        drain_event_pipe();
        follow_terminal();
        return WAIT_TIMEOUT;
    }

    void install_terminal_signals() {
        if (terminal_event_pipe[0] < 0 && ::pipe2(terminal_event_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            terminal_event_pipe[0] = terminal_event_pipe[1] = -1;
        resized = 0;
        continued = 0;
        struct sigaction sa{};
        sa.sa_handler = on_terminal_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &sa, &old_winch_);
        sigaction(SIGCONT, &sa, &old_cont_);
    }

    void restore_terminal_signals() {
        sigaction(SIGWINCH, &old_winch_, nullptr);
        sigaction(SIGCONT, &old_cont_, nullptr);
    }

    void install_signals() {
        struct sigaction sa{};
        sa.sa_handler = on_stop_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;   // no restart: a blocked poll returns at once
        sigaction(SIGTERM, &sa, &old_term_);
        sigaction(SIGHUP, &sa, &old_hup_);
        sigaction(SIGINT, &sa, &old_int_);
        sigaction(SIGQUIT, &sa, &old_quit_);   // restores the terminal like the others
    }

    void restore_signals() {
        sigaction(SIGTERM, &old_term_, nullptr);
        sigaction(SIGHUP, &old_hup_, nullptr);
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGQUIT, &old_quit_, nullptr);
    }

    void setup_colours() {
        if (!has_colors() || start_color() == ERR || COLORS < 8) {
            monochrome = true;
            return;
        }
        colour_ok_ = true;
        // Every cell is drawn with a colour pair of its own; letting pair 0 be the
        // terminal's own colours spares the colour reset after each update.
        use_default_colors();
        bright_colours_ = COLORS >= 16 && COLOR_PAIRS > 128;
        if (bright_colours_) {
            for (int bg = 0; bg < 8; ++bg)
                for (int fg = 0; fg < 16; ++fg)
                    init_pair(static_cast<short>(bg * 16 + fg + 1),
                              static_cast<short>(PC_TO_CURSES[fg & 7] + (fg & 8)), PC_TO_CURSES[bg]);
        } else {
            for (int bg = 0; bg < 8; ++bg)
                for (int fg = 0; fg < 8; ++fg)
                    init_pair(static_cast<short>(bg * 8 + fg + 1), PC_TO_CURSES[fg], PC_TO_CURSES[bg]);
        }
        monochrome = COLORS <= 2;
    }

    void style(std::uint8_t a, attr_t& attrs, short& pair) const {
        int fg = a & 0x0F, bg = (a >> 4) & 0x07;
        attrs = A_NORMAL;
        pair = 0;
        if (monochrome || !colour_ok_) {
            if (bg == 7) attrs = A_REVERSE | (fg == 0 ? A_UNDERLINE : A_NORMAL);
            else if (bg != 0) attrs = A_UNDERLINE | (fg == 0x0E ? A_BOLD : A_NORMAL);
            else if (fg & 8) attrs = A_BOLD;
            return;
        }
        if (bright_colours_) {
            pair = static_cast<short>(bg * 16 + fg + 1);
        } else {
            pair = static_cast<short>(bg * 8 + (fg & 7) + 1);
            if (fg & 8) attrs = A_BOLD;
        }
    }

    wchar_t glyph(std::uint8_t ch) const {
        if (utf8_) return static_cast<wchar_t>(cp437_to_unicode(ch));
        if (ch >= 0x20 && ch < 0x7F) return ch;
        return ch == CH_CHECK ? L'*' : L' ';
    }

    void put_cell(int row, int col, const Cell& c) {
        attr_t attrs;
        short pair;
        style(c.attr, attrs, pair);
        if (!utf8_) {
            chtype acs = 0;
            switch (c.ch) {
            case CH_BOX_TL: acs = ACS_ULCORNER; break;
            case CH_BOX_TR: acs = ACS_URCORNER; break;
            case CH_BOX_BL: acs = ACS_LLCORNER; break;
            case CH_BOX_BR: acs = ACS_LRCORNER; break;
            case CH_BOX_H: acs = ACS_HLINE; break;
            case CH_BOX_V: acs = ACS_VLINE; break;
            case CH_SCROLL_TRACK: acs = ACS_CKBOARD; break;
            case CH_SCROLL_THUMB: acs = ACS_BLOCK; break;
            case CH_ARROW_UP: acs = ACS_UARROW; break;
            case CH_ARROW_DOWN: acs = ACS_DARROW; break;
            default: break;
            }
            if (acs) {
                mvaddch(row, col, acs | attrs | COLOR_PAIR(pair));
                return;
            }
        }
        wchar_t w[2] = {glyph(c.ch), 0};
        cchar_t cc;
        setcchar(&cc, w, attrs, pair, nullptr);
        mvadd_wch(row, col, &cc);
    }

    void draw(bool full) {
        if (closed_) return;
        if (LINES < SCREEN_ROWS || COLS < SCREEN_COLS) {
            if (!too_small_ || full) {
                too_small_ = true;
                watch_.fds[0] = -1;   // keys wait in the terminal until it is large enough
                erase();
                char msg[100];
                std::snprintf(msg, sizeof msg, "KOVA needs a terminal of 80 x 25; this one is %d x %d.", COLS, LINES);
                mvaddnstr(0, 0, msg, COLS);
                curs_set(0);
                cursor_shown_ = false;
                refresh();
            }
            return;
        }
        if (too_small_) {
            too_small_ = false;
            watch_.fds[0] = STDIN_FILENO;
            full = true;
        }
        if (full || force_) {
            erase();
            force_ = false;
            full = true;
        }
        bool changed = full;
        for (int r = 0; r < SCREEN_ROWS; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c) {
                const Cell& cell = cells[r][c];
                if (!full && cell.ch == shown_[r][c].ch && cell.attr == shown_[r][c].attr) continue;
                put_cell(r, c, cell);
                shown_[r][c] = cell;
                changed = true;
            }
        if (cursor_visible) {
            if (!cursor_shown_ || cursor_col != cursor_shown_col_ || cursor_row != cursor_shown_row_)
                changed = true;
            if (!changed) return;
            leaveok(stdscr, FALSE);
            curs_set(1);
            move(cursor_row, cursor_col);
        } else {
            if (cursor_shown_) changed = true;
            if (!changed) return;
            // A hidden cursor may stay wherever the last change left it: no move to send.
            leaveok(stdscr, TRUE);
            curs_set(0);
        }
        cursor_shown_ = cursor_visible;
        cursor_shown_col_ = cursor_col;
        cursor_shown_row_ = cursor_row;
        if (full) clearok(curscr, TRUE);
        refresh();
    }

    // One key within timeout_ms: WAIT_EVENT, WAIT_TIMEOUT (nothing, or nothing usable).
    int read_key(int timeout_ms, InputEvent& ev) {
        wtimeout(stdscr, timeout_ms);
        wint_t wch = 0;
        int rc = wget_wch(stdscr, &wch);
        if (rc == ERR) return WAIT_TIMEOUT;
        empty_reads_ = 0;
        library_may_hold_keys_ = true;
        int key = rc == KEY_CODE_YES ? function_key(static_cast<int>(wch), ev) : char_key(wch);
        if (too_small_ || key == KEY_NONE) return WAIT_TIMEOUT;
        ev.key = key;
        return WAIT_EVENT;
    }

    int char_key(wint_t c) {
        switch (c) {
        case 27: {
            // Alt+letter arrives as Esc and the letter together.
            wint_t next = 0;
            wtimeout(stdscr, 0);
            int rc = wget_wch(stdscr, &next);
            if (rc == OK && next < 0x80 && std::isalpha(static_cast<int>(next))) return alt_key(static_cast<char>(next));
            if (rc == KEY_CODE_YES) ungetch(static_cast<int>(next));
            else if (rc == OK) unget_wch(next);
            return KEY_ESC;
        }
        case '\t': return KEY_TAB;
        case '\r':
        case '\n': return PC_ENTER;
        case 8:
        case 127: return PC_BACKSPACE;
        case 3: return KEY_CTRL_C;
        case 28: return KEY_CTRL_BACKSLASH;
        case 26: return KEY_CTRL_Z;
        case 12:   // Ctrl-L repaints a screen that something else wrote on
            draw(true);
            return KEY_NONE;
        default: break;
        }
        return c >= 0x20 && c <= 0x7E ? static_cast<int>(c) : KEY_NONE;
    }

    int function_key(int k, InputEvent& ev) {
        if (k >= KEY_F(1) && k <= KEY_F(10)) return KEY_F1 + ((k - KEY_F(1)) << 8);
        switch (k) {
        case KEY_UP: return PC_UP;
        case KEY_DOWN: return PC_DOWN;
        case KEY_LEFT: return PC_LEFT;
        case KEY_RIGHT: return PC_RIGHT;
        case KEY_HOME: return PC_HOME;
        case KEY_END: return PC_END;
        case KEY_PPAGE: return kova::KEY_PGUP;
        case KEY_NPAGE: return kova::KEY_PGDN;
        case KEY_IC: return kova::KEY_INS;
        case KEY_DC: return kova::KEY_DEL;
        case KEY_BTAB: return kova::KEY_SHIFT_TAB;
        case KEY_ENTER: return PC_ENTER;
        case KEY_BACKSPACE: return PC_BACKSPACE;
        case KEY_RESIZE:
            draw(true);
            return KEY_NONE;
        case KEY_MOUSE: {
            MEVENT me;
            if (getmouse(&me) != OK || !(me.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED))) return KEY_NONE;
            ev.col = me.x;
            ev.row = me.y;
            return KEY_MOUSE_CLICK;
        }
        default: return KEY_NONE;
        }
    }
};

NcursesScreen* terminal = nullptr;

// Input no descriptor shows: keys the library read ahead, a signal noted but not yet seen.
bool NcursesScreen::input_taken_in() {
    return terminal && (terminal->library_may_hold_keys_ || terminal->closed_ || stop_signal ||
                        resized || continued);
}

void close_at_exit() { close_terminal_screen(); }

} // namespace

Screen* open_terminal_screen() {
    if (terminal) return terminal;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("kova: standard input and output must be a terminal.\n", stderr);
        return nullptr;
    }
    auto* s = new NcursesScreen;
    if (!s->open_terminal()) {
        delete s;
        return nullptr;
    }
    terminal = s;
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(close_at_exit);
    }
    return terminal;
}

void close_terminal_screen() {
    if (!terminal) return;
    terminal->close_terminal();
    if (screen() == terminal) set_screen(nullptr);
    delete terminal;
    terminal = nullptr;
}

} // namespace kova
