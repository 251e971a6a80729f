#pragma once
// The window and form kit. A Window is placed by its interior (column, row, width,
// height) on the 80 x 25 screen, has the standard border with an optional title, a
// help chapter, positioned texts and fields. A form is data: a table of FieldSpec
// records added in order (field numbers count from 0 in that order) and run by one
// engine, Window::run, which returns the form result:
//   -1                     Esc (or input gone)
//   value of the item      button / selectable item with a value (FieldSpec::value)
//   field number + 1       button / item without value; Enter on a choice, check box or
//                          choice list; Enter on the last field when it is a data field
//   anything the key hook passes to end_run()
//
// Example:
//   std::int16_t delay = 5; char name[16] = "";
//   const kova::FieldSpec fields[] = {
//       {.row = 1, .col = 18, .kind = kova::FIELD_TEXT, .width = 15, .prompt = "Enter name",
//        .str = name, .str_size = sizeof name},
//       {.row = 2, .col = 18, .kind = kova::FIELD_INT, .width = 4, .prompt = "1 to 6000",
//        .range = "(1,6000)", .i16 = &delay},
//       {.row = 4, .col = 3, .kind = kova::FIELD_BUTTON, .text = " <SAVE> ", .prompt = "Save",
//        .value = 1000, .hot_key = 2},
//   };
//   kova::Window w({.col = 19, .row = 5, .width = 58, .height = 16, .title = "TITLE", .help_chapter = 38});
//   w.add_fields(fields, 3);
//   int r = w.run();   // 1000 on SAVE, -1 on Esc
//
// Editing rules:
// - Bound values are written when the cursor leaves a field whose check passed (also
//   when Enter ends the run on a data field); Esc writes nothing of the field being
//   edited. Text kinds are always written back when left, cut to the field's width;
//   numbers, dates and times only when something was typed, so an untouched value is
//   never rounded, but it is still checked (an out-of-range stored value must be fixed
//   before the cursor can leave).
// - A failed check beeps, shows "Invalid Entry" in the prompt line until the next key
//   and refuses the move (Tab, arrows, Enter, clicks alike); a move onto an unchecked
//   field (a way out such as CANCEL) drops the failing edit instead.
// - The first printable key in a text or number field replaces the content; an
//   editing key first (Left, Right, Home, End, Del, Backspace, Ins) keeps it. After a
//   refusal the first printable key starts any field afresh (a date or time from its
//   first digit); an editing key first keeps the refused text for mending.
// - A field of n positions holds at most n characters and shows them all: when it is
//   full the cursor stays on its last position and a key with no room is refused with
//   the beep (so is a decimal past a fixed point's or a decimal field's places, and a
//   digit after a date's or time's last). A number, date or time left straight after such
//   a key shows "Invalid Entry": what it holds is not what was typed. Only a text with
//   max_length scrolls, showing the stretch around the cursor.
// - A fixed point ("##.#") is typed in tenths: the last digit typed is the tenths
//   ("123" is 12.3) unless a typed point places the digits ("12." is 12.0). What the
//   field shows while typed is the value it stores.
// - A letter the current field does not take (any letter in digits, numbers, dates
//   and times; one past A-D in tone and phone numbers) is a hot key, as on buttons,
//   items, choices and check boxes. Alt+letter is the hot key from every field,
//   text fields included.
// - F1 shows help topic (chapter, help_paragraph or else field number + 1).
// - Numbers whose text does not fit the field are drawn as '*' in every position.
// - Without a key hook the kit itself handles Esc (-1), Tab / Shift-Tab (no wrap),
//   Up / Down (nearest field), PgUp / PgDn, F1, Enter; Left / Right edit inside a field.
// - Values are drawn left-aligned and padded with blanks to the field's width.
#include <cstdint>

#include "platform/term/keys.h"
#include "platform/term/screen.h"

namespace kova {

enum FieldKind : std::uint8_t {
    FIELD_TEXT,          // str: printable characters
    FIELD_PHONE,         // str: 0-9 A-D a-d * # ( ) - P p; others ignored
    FIELD_DTMF,          // str: 0-9 A-D a-d
    FIELD_DIGITS,        // str: 0-9
    FIELD_INT,           // i16, digits ("-" too when is_signed), range checked
    FIELD_LONG,          // i32; picture text like "####.#" gives tenths, typed as tenths
                         // or placed by a typed "."; is_signed takes "-"
    FIELD_DECIMAL,       // f32 shown "%.3f", "-" first only, "." once; read back as "%lf"
    FIELD_DATE,          // day / month (0-11) / year (0-99), drawn "##/##/##" MM/DD/YY
    FIELD_TIME,          // hour / minute, picture "##:##" (text may give e.g. "##:##:00")
    FIELD_CHOICE,        // i16 flag, "(" mark ")" text; Space / click selects within group
    FIELD_CHECK,         // i16 flag, as choice without a group; Space / click toggles
    FIELD_BUTTON,        // text; Enter / click ends the run
    FIELD_ITEM,          // selectable item: str (read only) padded to width; Enter / click ends
    FIELD_DISPLAY,       // display-only number: i16 in width positions; never takes the cursor
    FIELD_DISPLAY_TEXT,  // display-only text: str padded to width; never takes the cursor
    FIELD_CHOICE_LIST,   // i16 index into the comma-separated `choices`; Space / click next,
                         // a letter the next choice starting with it
};

constexpr int NO_VALUE = -32768;   // FieldSpec::value when the item has no value text

// One field of a form. Unused members stay at their defaults; use designated
// initialisers. Pointers must outlive the window.
struct FieldSpec {
    std::int16_t row = 0;             // inside the window's interior, 0-based
    std::int16_t col = 0;
    FieldKind kind = FIELD_TEXT;
    std::int16_t width = 0;           // positions; 0 = from text / picture / kind
    const char* text = nullptr;       // button / choice / check caption; picture for
                                      // FIELD_LONG ("####.#") and FIELD_TIME
    const char* prompt = nullptr;     // shown in the prompt line while under the cursor
    const char* range = nullptr;      // "(lo,hi)" in the stored unit, limits included
    const char* group = nullptr;      // radio group name (FIELD_CHOICE)
    const char* choices = nullptr;    // FIELD_CHOICE_LIST: "NONE,INQUIRE,..."
    int value = NO_VALUE;             // button / item result. FIELD_CHOICE: when set, the
                                      // choice is selected while *i16 == value and
                                      // selecting it stores value (one variable per group);
                                      // else *i16 is the choice's own 0/1 flag
    std::int16_t hot_key = -1;        // 0-based position in the drawn field text
    bool is_signed = false;           // FIELD_INT / FIELD_LONG accept "-"
    bool skip = false;                // the cursor never stops here (still drawn)

    char* str = nullptr;              // text kinds, item, display text
    int str_size = 0;                 // capacity of str incl. terminator (edit kinds)
    std::int16_t* i16 = nullptr;      // INT, DISPLAY, CHOICE, CHECK, CHOICE_LIST
    std::int32_t* i32 = nullptr;      // LONG
    float* f32 = nullptr;             // DECIMAL
    std::int16_t* day = nullptr;      // DATE: 1-31 (0: empty, drawn 00/00/YY)
    std::int16_t* month = nullptr;    // DATE: 0-11
    std::int16_t* year = nullptr;     // DATE: 0-99
    std::int16_t* hour = nullptr;     // TIME: 0-23
    std::int16_t* minute = nullptr;   // TIME: 0-59
    std::int8_t region = 0;           // 0: the window itself; else an add_region id
    std::int16_t help_paragraph = 0;  // F1 topic paragraph; 0: field number + 1
    bool keep_text = false;           // text kinds: written back only when typed into, so a
                                      // stored text longer than the field passes unchanged
    bool enter_moves = false;         // choice, check box, choice list: Enter moves on as on a
                                      // data field instead of ending the run
    bool unchecked = false;           // moving onto this field (a way out such as CANCEL) skips
                                      // the check of the field being left: an edit that fails
                                      // it is dropped, one that passes is stored
    std::int16_t max_length = 0;      // FIELD_TEXT: characters held when more than width
                                      // (bounded by str_size); the text scrolls within
                                      // the width positions to keep the cursor in view
    bool keep_stored = false;         // DATE: an untouched stored date passes unchecked, so a
                                      // malformed one neither traps the cursor nor is rewritten;
                                      // a typed date is checked as always
};

class Window;

// Called with every key before the kit handles it; returns non-zero when it consumed
// the key. It drives the window through the public operations below (end_run,
// move_next, show_help, ...).
using KeyHook = int (*)(Window& w, int key);

// Called while any window waits for a key. Returns how many milliseconds the kit may
// wait before calling it again: > 0 at most that long (e.g. 50 while the spooler has
// work), <= 0 until the next clock second. The wait never passes the next clock second.
using IdleHook = int (*)();

// Colours of one window (the status line uses 0x71 / 0x31 / 0x17 / 0x37).
struct WindowColours {
    std::uint8_t plain = ATTR_PLAIN;        // background, texts, border
    std::uint8_t field = ATTR_FIELD;
    std::uint8_t cursor = ATTR_CURSOR;
    std::uint8_t hot = ATTR_HOT;
    std::uint8_t hot_cursor = ATTR_HOT_CURSOR;
};

constexpr int MAX_FIELDS = 256;
constexpr int MAX_TEXTS = 128;
constexpr int MAX_TEXT_LEN = 80;
constexpr int MAX_REGIONS = 4;   // the window's own area and up to three list areas

// What a window is, for the key rules that differ between windows.
enum class WindowKind {
    Plain,
    MenuBar,          // Left / Right move between its items
    EndsOnLastTab,    // Tab at its last field ends its run (0x0F09)
};

// A window's place, title and help chapter, for declaring a window by name.
struct WindowFrame {
    int col = 0, row = 0, width = 0, height = 0;
    const char* title = nullptr;   // may be null
    int help_chapter = 0;
};

class Window {
public:
    // Interior at (col, row), width x height; title may be null. The border is drawn
    // around the interior unless set_border(false).
    Window(int col, int row, int width, int height, const char* title = nullptr, int help_chapter = 0);
    explicit Window(const WindowFrame& f) : Window(f.col, f.row, f.width, f.height, f.title, f.help_chapter) {}
    ~Window();   // closes the window if open
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // --- building ---
    int add_text(int row, int col, const char* text, int attr = -1, int region = 0);   // copied; -1 = plain
    void set_text(int n, const char* text);    // replaces text n (copied), also while open
    int add_field(const FieldSpec& spec);      // field number, or -1 when the table is full
    int add_fields(const FieldSpec* specs, int count);   // number of the first, or -1
    void set_border(bool on) { border_ = on; }
    void set_title(const char* title);
    // Content taller than the interior: rows 0..virtual_rows-1, scrolled to keep the
    // cursor visible; with a scroll bar in the column right of the interior (the
    // right border) when scroll_bar is set.
    void set_scroll(int virtual_rows, bool scroll_bar);
    // A list area inside the window (a sub-window without border): interior rows and
    // columns of its own, virtual_rows of content scrolled in height rows, a scroll bar
    // in the column right of it, and its own help chapter (0: the window's). Fields
    // and texts join it through FieldSpec::region / add_text's region. Field numbers,
    // Tab order and the run stay the window's. Returns the region id, or -1.
    int add_region(int row, int col, int width, int height, int virtual_rows, bool scroll_bar, int help_chapter);
    // The help chapter that applies at the cursor: its region's, else the window's.
    int current_help_chapter() const;
    WindowColours colours;
    int help_chapter = 0;
    WindowKind kind = WindowKind::Plain;
    KeyHook key_hook = nullptr;      // installed per window (the shell's standard handler)
    // Called after each key or click the window handled, so that a caller can show what
    // follows from the state the kit left (the field under the cursor, a choice made).
    void (*after_event)(Window&) = nullptr;
    bool hot_key_chooses = false;    // hot key also chooses a button / item (menus)
    void* user = nullptr;            // free for the caller (e.g. the key hook's state)

    // --- fields ---
    int field_count() const { return nfields_; }
    FieldSpec& field(int n);                   // n out of range gives a dummy
    void set_skip(int n, bool skip);
    void redraw_field(int n);                  // reload from the bound value and draw
    void redraw();                             // whole window from the bound values
    // True when leaving field n stored a value different from the one it showed at
    // add_field (or the last clear_changed).
    bool field_changed(int n) const;
    bool any_changed() const;
    void clear_changed();
    // True while the current field holds typed text that is not yet stored in its value.
    bool typing_unstored() const;

    // --- showing and running ---
    void open();     // saves what is under it and draws; shown until close()
    void close();    // restores what was under it
    bool is_open() const { return open_; }
    int run();       // opens if needed, runs until a result; the window stays open

    // --- operations for key hooks and callers ---
    int current_field() const { return cur_; }
    int set_current_field(int n);   // 1 moved (checks the field being left), 0 refused
    void end_run(int result);       // the running run() returns result
    int move_next();                // next field taking the cursor, no wrap; 1 moved
    int move_prev();
    int move_up();                  // nearest field above / below / left / right
    int move_down();
    int move_left();
    int move_right();
    int leave_check();              // checks and stores the current field; 0 = invalid
    bool at_last_field() const;     // no field after the current one takes the cursor
    bool at_first_field() const;
    void show_help();               // help topic (current_help_chapter(), current field's paragraph)
    void show_prompt(const char* text);   // text in the prompt line until the next key
    int interior_col() const { return col_; }
    int interior_row() const { return row_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Impl;
    friend struct Impl;
    void redraw_all_parts();
    struct FieldState;
    struct TextItem {
        std::int16_t row, col;
        int attr;
        int region;
        char text[MAX_TEXT_LEN + 1];
    };
    // A scrolled area: the window's own (0) or a list region, relative to the interior.
    struct View {
        int col = 0, row = 0, width = 0, height = 0;
        int virtual_rows = 0;
        int top = 0;             // first virtual row shown
        bool scroll_bar = false;
        int help_chapter = 0;
    };

    int col_, row_, width_, height_;
    char title_[MAX_TEXT_LEN + 1] = "";
    bool border_ = true;
    bool open_ = false;
    View views_[MAX_REGIONS];
    int nviews_ = 1;
    int cur_ = -1;
    int nfields_ = 0, ntexts_ = 0;
    bool running_ = false;
    bool ended_ = false;
    int result_ = 0;
    bool prompt_override_ = false;
    char prompt_text_[MAX_TEXT_LEN + 1] = "";
    FieldSpec specs_[MAX_FIELDS];
    FieldState* state_;           // MAX_FIELDS entries
    TextItem texts_[MAX_TEXTS];
    Cell* saved_ = nullptr;       // what was under the window
    int saved_col_ = 0, saved_row_ = 0, saved_w_ = 0, saved_h_ = 0;
};

// Adds the items of a menu (or a menu bar) to a window as selectable fields: Enter or
// a click ends the run with `value` (NO_VALUE: field number + 1). Set
// Window::hot_key_chooses for hot keys that choose instead of only moving.
struct MenuItem {
    std::int16_t row, col, width;
    const char* text;
    std::int16_t hot_key;       // position in text, -1 none
    const char* prompt;         // may be null
    int value;                  // NO_VALUE: field number + 1
};
int add_menu_items(Window& w, const MenuItem* items, int count);

// --- kit-wide services ---
// Installs the screen (also set_screen). kit_shutdown clears the hooks.
void kit_init(Screen* s);
void kit_shutdown();
void set_idle_hook(IdleHook hook);      // nullptr: none
IdleHook idle_hook();
// Decides whether the all-zero date 00/00/00 is accepted by date fields (default yes).
void set_empty_date_allowed(bool (*allowed)());
// What Ctrl+C (and Ctrl+\) does: asks whether to end the program and returns 1 when it is
// to end; every window then leaves as if the input had gone (kit_input_closed()).
// Called from within whatever window waits for a key; nullptr: the keys do nothing.
void set_interrupt_hook(int (*hook)());
// Key test without waiting: 0 when no key is waiting, else its code (consumed). A
// terminal control key comes back as Esc, so that the work in progress stops first;
// what the key asks for (suspend, the exit question) follows at the next wait for a key.
int kit_poll_key();
// Waits for a key, calling the idle hook; mouse clicks are passed back as
// KEY_MOUSE_CLICK with *col / *row set when given. Returns -1 when input is gone.
int kit_get_key(int* col = nullptr, int* row = nullptr);
// True once the input has gone away (terminal closed, signal, test script ended);
// modal loops that do not accept Esc must stop when this is set.
bool kit_input_closed();
void kit_flush();                       // shows what was drawn
void kit_beep();
// The sound routine: a short tone (the terminal bell); the arguments are kept for
// callers that pass a pitch and a duration.
void kit_sound(int pitch, int duration);
void kit_redraw_all();                  // repaints the whole terminal from the buffer

} // namespace kova
