/*
 * Connects windows to the terminal: it waits for or polls keys, runs the program's hooks and keeps
 * the input state they share. Blocking reads go through one wait loop, which flushes the screen,
 * runs the idle hook and handles control keys. A poll only notes a control key, leaving the next
 * wait to act on it. Initialise with a screen before reading keys; without one, waits report
 * closed input and polls report no key.
 */
#include "platform/kit/kit.h"

#include "platform/os/clock.h"
#include "platform/kit/kit_internal.h"

namespace kova {

namespace {

IdleHook current_idle = nullptr;
bool (*empty_date_rule)() = nullptr;
int (*interrupt_hook)() = nullptr;
bool input_closed = false;
// Cleared only by kit_init, so every later wait or poll reports closed input.
bool exit_chosen = false;      // the interrupt hook said end: input stays closed
int deferred_control_key = 0;  // a control key met by a key test, acted on at the next wait
bool insert_flag = true;

bool is_control_key(int key) { return key == KEY_CTRL_C || key == KEY_CTRL_BACKSLASH || key == KEY_CTRL_Z; }

// Acts on a terminal control key while a window waits for a key.
void control_key(Screen* s, int key) {
    if (key == KEY_CTRL_Z) {
        s->suspend();
        return;
    }
    // The hook may open a window that waits for keys and so leads back here.
    static bool asking = false;   // a second Ctrl+C while the question is up does nothing
    if (!interrupt_hook || asking) return;
    asking = true;
    const bool end = interrupt_hook() != 0;
    asking = false;
    // Set after the hook returns, so that its own windows can still read the answer.
    if (end) exit_chosen = true;
}

// How long the next wait may last: up to the next clock second, shorter when the
// idle hook asks for it.
int wait_budget() {
    // The result stays within 1 to 1000 ms. With 400 ms left in the second, a hook asking for 50
    // gives 50, one asking for 700 gives 400, and 0 or less changes nothing.
    int ms = clock().ms_to_next_second();
    if (ms < 1 || ms > 1000) ms = 1000;
    if (current_idle) {
        int want = current_idle();
        if (want > 0 && want < ms) ms = want;
    }
    return ms;
}

} // namespace

namespace kit_detail {

// Returns only for a real event or closed input; a timeout just starts another round, which calls
// the idle hook again.
int wait_input(InputEvent& ev) {
    Screen* s = screen();
    if (!s) {
        input_closed = true;
        return WAIT_CLOSED;
    }
    for (;;) {
        if (deferred_control_key) {
            const int key = deferred_control_key;
            // Cleared before acting, because the hook may poll keys and defer a new one that must
            // not be wiped afterwards.
            deferred_control_key = 0;
            control_key(s, key);
        }
        // Checked after the deferred key, so a choice to end takes effect before another wait
        // begins.
        if (exit_chosen) {
            input_closed = true;
            return WAIT_CLOSED;
        }
        int ms = wait_budget();
        s->flush();
        int r = s->wait_event(ms, ev);
        if (r == WAIT_CLOSED) {
            input_closed = true;
            return WAIT_CLOSED;
        }
        input_closed = false;
        if (r == WAIT_EVENT && is_control_key(ev.key)) {
            deferred_control_key = ev.key;
            continue;
        }
        if (r == WAIT_EVENT && ev.key != KEY_NONE) return WAIT_EVENT;
    }
}

// Without a rule set, empty dates are allowed.
bool empty_date_ok() { return empty_date_rule ? empty_date_rule() : true; }
bool& insert_mode() { return insert_flag; }

} // namespace kit_detail

// Hooks are left alone here, so they may be set before or after this call.
void kit_init(Screen* s) {
    set_screen(s);
    input_closed = false;
    exit_chosen = false;
    deferred_control_key = 0;
}

void kit_shutdown() {
    current_idle = nullptr;
    interrupt_hook = nullptr;
    empty_date_rule = nullptr;
    set_screen(nullptr);
}

void set_idle_hook(IdleHook hook) { current_idle = hook; }
void set_interrupt_hook(int (*hook)()) { interrupt_hook = hook; }
IdleHook idle_hook() { return current_idle; }
void set_empty_date_allowed(bool (*allowed)()) { empty_date_rule = allowed; }

// Returns 0 at once when no key is waiting. Mouse clicks met on the way are consumed and dropped.
int kit_poll_key() {
    Screen* s = screen();
    if (!s) return 0;
    InputEvent ev;
    if (exit_chosen) {
        input_closed = true;
        return 0;
    }
    for (;;) {
        int r = s->wait_event(0, ev);
        if (r == WAIT_CLOSED) {
            input_closed = true;
            return 0;
        }
        if (r != WAIT_EVENT) return 0;
        if (is_control_key(ev.key)) {
            deferred_control_key = ev.key;
            // The caller sees Esc and can stop its work, while the control key itself waits for
            // the next blocking read.
            return KEY_ESC;
        }
        if (ev.key != KEY_MOUSE_CLICK && ev.key != KEY_NONE) return ev.key;
    }
}

// Returns -1 once input is closed. Mouse clicks are returned too, with their position in col and
// row, either of which may be null.
int kit_get_key(int* col, int* row) {
    InputEvent ev;
    if (kit_detail::wait_input(ev) != WAIT_EVENT) return -1;
    if (col) *col = ev.col;
    if (row) *row = ev.row;
    return ev.key;
}

bool kit_input_closed() { return input_closed; }

void kit_flush() {
    if (Screen* s = screen()) s->flush();
}

void kit_beep() {
    if (Screen* s = screen()) s->beep();
}

void kit_sound(int pitch, int duration) {
    (void)pitch;
    (void)duration;
    kit_beep();
}

void kit_redraw_all() {
    if (Screen* s = screen()) s->redraw_all();
}

// Returns the index of the first button added, or -1 when count is 0 or a field is refused;
// buttons added before the refusal stay in the window.
int add_menu_items(Window& w, const MenuItem* items, int count) {
    int first = -1;
    for (int i = 0; i < count; ++i) {
        FieldSpec f;
        f.row = items[i].row;
        f.col = items[i].col;
        f.kind = FIELD_BUTTON;
        f.width = items[i].width;
        f.text = items[i].text;
        f.hot_key = items[i].hot_key;
        f.prompt = items[i].prompt;
        f.value = items[i].value;
        int n = w.add_field(f);
        if (n < 0) return -1;
        if (first < 0) first = n;
    }
    return first;
}

} // namespace kova
