#pragma once
// The window engine's private parts, shared by its drawing / movement half
// (window.cpp) and its key handling half (window_keys.cpp).
#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/kit/field_value.h"
#include "platform/kit/kit.h"

namespace kova {

// The text of a field being edited: room for the usual field in place, on the heap for a
// field that holds more than that (a long file name).
class EditText {
public:
    void reserve(int size) {
        if (size <= size_) return;
        std::unique_ptr<char[]> bigger(new char[static_cast<std::size_t>(size)]());
        std::memcpy(bigger.get(), data(), static_cast<std::size_t>(size_));
        big_ = std::move(bigger);
        size_ = size;
    }
    int size() const { return size_; }
    char* data() { return big_ ? big_.get() : small_; }
    const char* data() const { return big_ ? big_.get() : small_; }
    operator char*() { return data(); }
    operator const char*() const { return data(); }

private:
    char small_[field::BUF_SIZE] = "";
    std::unique_ptr<char[]> big_;
    int size_ = field::BUF_SIZE;
};

struct Window::FieldState {
    EditText buf;
    int scroll = 0;         // first character shown of a text longer than the field
    int len = 0;
    int pos = 0;
    bool editing = false;   // buf holds the text being edited
    bool fresh = false;     // the first printable key replaces the content
    bool dirty = false;     // typed into since the field was entered
    bool full = false;      // a picture's last digit was just typed: the next has no place
    bool overflow = false;  // the latest key of a number, date or time was refused for want
                            // of room: left so, the field would keep a value not typed
    char original[field::BUF_SIZE] = "";
};

struct Window::Impl {
    static const View& view(const Window& w, int region);
    static View& view(Window& w, int region);
    // Screen position of (vrow, vcol) of a region; false when scrolled out of view.
    static bool to_screen(const Window& w, int region, int vrow, int vcol, int& x, int& y);
    static bool field_on_screen(const Window& w, int n, int& x, int& y);
    static void draw_frame(Window& w);
    static void draw_scroll_bars(Window& w);
    static void draw_prompt(Window& w);
    static void draw_texts(Window& w);
    static void draw_field(Window& w, int n);
    // Scrolls a text longer than its field so that the cursor's column is shown.
    static void keep_cursor_in_view(FieldState& st, int column, int width);
    static void place_cursor(Window& w);
    // Scrolls so that the current field is shown; true when the view moved.
    static bool follow_cursor(Window& w);
    static bool row_used(const Window& w, int region, int row);
    static void scroll_by(Window& w, int region, int rows);
    static void enter_field(Window& w);
    // Next digit position of a picture from pos in direction dir, or pos when none.
    static int next_digit(const FieldSpec& f, int pos, int dir);
    // Row and column distance from the current field to field j in direction dir along
    // rows (vertical) or columns; false when j is not a candidate. Within one region
    // the distance counts in its content rows; across regions on the screen.
    static bool distance(const Window& w, int j, bool vertical, int dir, int& along, int& across);
    static int nearest(const Window& w, bool vertical, int dir);
    static void choose(Window& w, int n);
    static void select_choice(Window& w, int n);
    static void choice_by_letter(Window& w, int n, int ch);
    static bool hot_key(Window& w, int ch);
    // Keys typed into an entry field. True when the key was the field's.
    static bool entry_key(Window& w, int key);
    static bool edit_key(Window& w, int key);
    static int edit_column(const Window& w, int pos);
    static bool put_char(Window& w, int ch);
    static bool picture_key(Window& w, int key);
    static void on_enter(Window& w);
    static void default_key(Window& w, int key);
    static bool scroll_bar_click(Window& w, int col, int row);
    static void click(Window& w, int col, int row);
    // Moves the cursor to field n, checking the field being left. 1 moved.
    static int move_to(Window& w, int n);
    // Checks and stores the current field; report: beep and "Invalid Entry" on failure.
    static int store_current(Window& w, bool report);
    // Forgets the edit of the current field: it shows its bound value again.
    static void drop_edit(Window& w);
};

} // namespace kova
