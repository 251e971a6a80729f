// The window engine's key handling: editing inside fields, choices, hot keys, Enter
// and mouse clicks.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kit/kit_internal.h"
#include "platform/kit/window_impl.h"

namespace kova {

namespace {

// Groups match by the text of their names, not by pointer, so fields that spell the name in
// separate literals still belong together. A field without a group matches nothing, not even
// itself.
bool same_group(const FieldSpec& a, const FieldSpec& b) {
    return a.kind == FIELD_CHOICE && b.kind == FIELD_CHOICE && a.group && b.group && std::strcmp(a.group, b.group) == 0;
}

} // namespace

// Loads the current field's text into its buffer and sets the cursor and flags for a new edit.
// While an edit is running it returns at once, so entry_key and picture_key can call it on every
// key without losing what was typed.
void Window::Impl::enter_field(Window& w) {
    if (w.cur_ < 0) return;
    const FieldSpec& f = w.specs_[w.cur_];
    FieldState& st = w.state_[w.cur_];
    if (st.editing) return;
    if (!field::is_entry(f.kind) && !field::is_picture(f.kind)) return;
    // The extra byte is for the closing zero. reserve never shrinks, so a buffer grown once stays
    // that size.
    if (field::is_entry(f.kind)) st.buf.reserve(field::capacity(f) + 1);
    field::edit_text(f, st.buf, st.buf.size());
    // A number the field cannot show (drawn as stars) is no text to edit: start empty.
    if (!field::fits(f, st.buf)) st.buf[0] = '\0';
    // The text is cut to the field's capacity, or to the picture's length, and in any case to what
    // the buffer holds with its closing zero.
    int cap = field::is_entry(f.kind) ? field::capacity(f) : static_cast<int>(std::strlen(field::picture(f)));
    if (cap > st.buf.size() - 1) cap = st.buf.size() - 1;
    st.buf[cap] = '\0';
    st.len = static_cast<int>(std::strlen(st.buf));
    st.pos = field::is_entry(f.kind) ? st.len : 0;
    // Starting from -1 also tests position 0: the picture "##/##" gives 0, and "(###)" gives 1.
    if (field::is_picture(f.kind)) st.pos = next_digit(f, -1, 1);
    st.editing = true;
    st.full = st.overflow = false;
    // A picture is typed over from its first digit; an entry field is typed afresh.
    st.fresh = field::is_entry(f.kind);
    st.dirty = false;
}

// Next digit position of a picture from pos in direction dir, or pos when none.
int Window::Impl::next_digit(const FieldSpec& f, int pos, int dir) {
    // In "##/##" a step right from 1 gives 3, past the slash, and a step right from 4 stays at 4.
    // Callers pass -1 or the picture's length to find the first or last digit. From -1 a picture
    // without digits gives 0, so the result is never negative.
    const char* pic = field::picture(f);
    int n = static_cast<int>(std::strlen(pic));
    for (int p = pos + dir; p >= 0 && p < n; p += dir)
        if (pic[p] == '#') return p;
    return pos < 0 ? 0 : pos;
}

// Ends the run with the field's own value or, when it has none, its number counted from one: the
// field at index 2 gives 3.
void Window::Impl::choose(Window& w, int n) {
    const FieldSpec& f = w.specs_[n];
    w.end_run(f.value != NO_VALUE ? f.value : n + 1);
}

// Changes the bound 16-bit variable according to the field's kind: a check is toggled, a list
// steps on, a choice is set. Without a bound variable nothing happens. Whatever shows a changed
// value is redrawn here.
void Window::Impl::select_choice(Window& w, int n) {
    FieldSpec& f = w.specs_[n];
    if (!f.i16) return;
    if (f.kind == FIELD_CHECK) {
        *f.i16 = *f.i16 ? 0 : 1;
        draw_field(w, n);
        return;
    }
    if (f.kind == FIELD_CHOICE_LIST) {
        int count = field::choice_count(f);
        // Steps on and wraps: with three choices 0, 1, 2 become 1, 2, 0. A stored number outside
        // the list also becomes 0.
        if (count > 0) *f.i16 = static_cast<std::int16_t>(*f.i16 >= 0 && *f.i16 < count - 1 ? *f.i16 + 1 : 0);
        draw_field(w, n);
        return;
    }
    // A choice with a value writes that value to its variable. One without a value is a flag set
    // to 1, so the flags of the group's other choices without a value must be cleared here.
    if (f.value != NO_VALUE) {
        *f.i16 = static_cast<std::int16_t>(f.value);
    } else {
        *f.i16 = 1;
        for (int j = 0; j < w.nfields_; ++j) {
            FieldSpec& g = w.specs_[j];
            if (j != n && same_group(f, g) && g.value == NO_VALUE && g.i16) *g.i16 = 0;
        }
    }
    // Choices bound to the same variable are redrawn even when they name no common group, because
    // the new value may change their marks too.
    for (int j = 0; j < w.nfields_; ++j)
        if (j == n || same_group(f, w.specs_[j]) || (w.specs_[j].kind == FIELD_CHOICE && w.specs_[j].i16 == f.i16))
            draw_field(w, j);
}

void Window::Impl::choice_by_letter(Window& w, int n, int ch) {
    FieldSpec& f = w.specs_[n];
    int count = field::choice_count(f);
    if (!f.i16 || count == 0) return;
    // A stored number outside the list counts as no choice, so the search below begins at the
    // first one.
    int start = *f.i16 >= 0 && *f.i16 < count ? *f.i16 : -1;
    for (int i = 1; i <= count; ++i) {
        // The search begins after the current choice and ends on it: with four choices and start 2
        // the order is 3, 0, 1, 2. Pressing one letter repeatedly therefore steps through all
        // choices that begin with it, in either case.
        int k = (start + i + count) % count;
        char t[field::BUF_SIZE];
        field::choice_text(f, k, t, sizeof t);
        if (t[0] && std::tolower(static_cast<unsigned char>(t[0])) == std::tolower(ch)) {
            *f.i16 = static_cast<std::int16_t>(k);
            draw_field(w, n);
            return;
        }
    }
}

// Looks for a field whose marked letter is ch, ignoring case, and moves there. The search begins
// after the current field and comes round to it last, so fields sharing a letter take turns. True
// means that a field was found, not that the cursor moved.
bool Window::Impl::hot_key(Window& w, int ch) {
    if (w.nfields_ == 0) return false;
    int start = w.cur_ < 0 ? -1 : w.cur_;
    for (int i = 1; i <= w.nfields_; ++i) {
        int j = (start + i) % w.nfields_;
        const FieldSpec& f = w.specs_[j];
        if (f.hot_key < 0 || !field::takes_cursor(f)) continue;
        char text[field::BUF_SIZE];
        field::drawn_text(f, text, sizeof text);
        // hot_key is an index into the drawn text, so a text too short to reach it has no letter
        // to compare.
        if (f.hot_key >= static_cast<int>(std::strlen(text))) continue;
        if (std::tolower(static_cast<unsigned char>(text[f.hot_key])) != std::tolower(ch)) continue;
        // When the move fails, the key still counts as used, and the field is not chosen.
        if (!w.set_current_field(j)) return true;
        if (w.hot_key_chooses && (f.kind == FIELD_BUTTON || f.kind == FIELD_ITEM)) choose(w, j);
        return true;
    }
    return false;
}

// Keys typed into an entry field. True when the key was the field's. An edit that
// leaves a number without room in its field is undone.
bool Window::Impl::entry_key(Window& w, int key) {
    const FieldSpec& f = w.specs_[w.cur_];
    FieldState& st = w.state_[w.cur_];
    enter_field(w);
    if (f.kind != FIELD_INT && f.kind != FIELD_LONG) return edit_key(w, key);
    char before[field::BUF_SIZE];
    // The text, cursor and marks are saved together, since edit_key may change them all. put_char
    // tests the fit of what it inserts, while this outer check also covers deletions.
    std::snprintf(before, sizeof before, "%s", st.buf.data());
    const int len = st.len, pos = st.pos;
    const bool fresh = st.fresh, dirty = st.dirty;
    bool mine = edit_key(w, key);
    if (!field::fits(f, st.buf)) {
        std::snprintf(st.buf, static_cast<size_t>(st.buf.size()), "%s", before);
        st.len = len;
        st.pos = pos;
        st.fresh = fresh;
        st.dirty = dirty;
    }
    return mine;
}

// Column of position pos of the text being edited, before any scrolling. The end of a
// text that fills the field stands on its last position.
int Window::Impl::edit_column(const Window& w, int pos) {
    const FieldSpec& f = w.specs_[w.cur_];
    const FieldState& st = w.state_[w.cur_];
    if (field::point_column(f) >= 0) return field::fixed_edit_column(f, st.buf, pos);
    int cap = field::capacity(f);
    // With a capacity of 5, position 5 gives column 4, the same column as position 4. KEY_LEFT in
    // edit_key relies on this to notice the shared place.
    return pos >= cap && cap > 0 ? cap - 1 : pos;
}

// Puts a typed character into the text at the cursor: inserted while there is room (in
// insert mode, or at the end), else over the character under the cursor (in a number only
// a digit takes the place of a digit). At the end of a full field it is refused with the
// beep: what was typed is never pushed out or typed over by what comes after it.
bool Window::Impl::put_char(Window& w, int ch) {
    const FieldSpec& f = w.specs_[w.cur_];
    FieldState& st = w.state_[w.cur_];
    const int cap = field::capacity(f);
    const bool number = f.kind == FIELD_INT || f.kind == FIELD_LONG || f.kind == FIELD_DECIMAL;
    // Each attempt is made on a copy, and take stores it only if it passes both the length and the
    // fit test. A refused character therefore leaves text and cursor unchanged.
    std::string text(st.buf.data(), static_cast<std::size_t>(st.len));
    auto take = [&](const std::string& t, int pos) {
        if (static_cast<int>(t.size()) > cap || !field::fits(f, t.c_str())) return false;
        std::memcpy(st.buf.data(), t.c_str(), t.size() + 1);
        st.len = static_cast<int>(t.size());
        st.pos = pos;
        st.dirty = true;
        st.overflow = false;
        return true;
    };
    const auto at = static_cast<std::size_t>(st.pos);
    if (kit_detail::insert_mode() || st.pos >= st.len) {
        std::string t = text;
        t.insert(at, 1, static_cast<char>(ch));
        if (take(t, st.pos + 1)) return true;
    }
    // This is also reached when an insertion finds no room: in a full text field of three, "abc"
    // with the cursor on b and x typed becomes "axc".
    if (st.pos < st.len && (!number || (std::isdigit(ch) && std::isdigit(static_cast<unsigned char>(text[at]))))) {
        std::string t = text;
        t[at] = static_cast<char>(ch);
        if (take(t, st.pos + 1)) return true;
    }
    kit_beep();
    st.overflow = number;
    return false;
}

// Handles one key in a field that enter_field has already loaded. Cursor and deleting keys clear
// fresh, so the loaded text is kept for editing. The result is false only for a key that neither
// edits nor yields a character; ignored and refused characters still count as the field's.
bool Window::Impl::edit_key(Window& w, int key) {
    const FieldSpec& f = w.specs_[w.cur_];
    FieldState& st = w.state_[w.cur_];
    if (key == KEY_LEFT || key == KEY_RIGHT || key == KEY_HOME || key == KEY_END || key == KEY_INS ||
        key == KEY_DEL || key == KEY_BACKSPACE)
        st.overflow = false;   // the user is mending
    switch (key) {
    case KEY_LEFT:
        // Where the end shares the last position with the last character, one step
        // moves off both.
        if (st.pos > 0) {
            --st.pos;
            // In a full field of five, the first step goes from 5 to 4, which is drawn in the same
            // column, so a second step goes to 3 and the cursor is seen to move.
            if (st.pos > 0 && st.pos == st.len - 1 && edit_column(w, st.pos) == edit_column(w, st.len)) --st.pos;
        }
        st.fresh = false;
        return true;
    case KEY_RIGHT: if (st.pos < st.len) ++st.pos; st.fresh = false; return true;
    case KEY_HOME: st.pos = 0; st.fresh = false; return true;
    case KEY_END: st.pos = st.len; st.fresh = false; return true;
    case KEY_INS: kit_detail::insert_mode() = !kit_detail::insert_mode(); st.fresh = false; return true;
    case KEY_DEL:
        st.fresh = false;
        if (st.pos < st.len) {
            // The count includes the closing zero: with length 5 and position 2, three bytes move,
            // two characters and the zero.
            std::memmove(st.buf + st.pos, st.buf + st.pos + 1, static_cast<size_t>(st.len - st.pos));
            --st.len;
            st.dirty = true;
        }
        return true;
    case KEY_BACKSPACE:
        st.fresh = false;
        if (st.pos > 0) {
            // One byte more than for KEY_DEL, as the character under the cursor moves too. At the
            // end of the text only the closing zero moves.
            std::memmove(st.buf + st.pos - 1, st.buf + st.pos, static_cast<size_t>(st.len - st.pos + 1));
            --st.len;
            --st.pos;
            st.dirty = true;
        }
        return true;
    default: break;
    }
    int ch = key_char(key);
    if (!ch) return false;
    // A fresh field is judged as if it were empty, since the key would replace its content. A
    // character not accepted leaves the old text and the fresh mark alone.
    const char* buf = st.fresh ? "" : st.buf;
    int len = st.fresh ? 0 : st.len, pos = st.fresh ? 0 : st.pos;
    if (!field::accepts(f, buf, len, pos, ch)) return true;   // ignored
    // The old content must go before put_char runs, because that builds on the buffer and cursor
    // as they stand.
    if (st.fresh) {
        st.buf[0] = '\0';
        st.len = st.pos = 0;
        st.fresh = false;
    }
    put_char(w, ch);
    return true;
}

// Edits a picture in place: digits replace digits, the cursor skips the other characters, and the
// text keeps its length. Backspace only moves left, while Del writes a 0 and stays where it is.
bool Window::Impl::picture_key(Window& w, int key) {
    const FieldSpec& f = w.specs_[w.cur_];
    FieldState& st = w.state_[w.cur_];
    enter_field(w);
    // full and overflow last for one key and are put back only when a character is ignored. After
    // a cursor key the last digit can therefore be typed over.
    bool full = st.full;
    st.full = false;
    const bool overflow = st.overflow;
    st.overflow = false;
    switch (key) {
    case KEY_LEFT:
    case KEY_BACKSPACE: st.pos = next_digit(f, st.pos, -1); st.fresh = false; return true;
    case KEY_RIGHT: st.pos = next_digit(f, st.pos, 1); st.fresh = false; return true;
    case KEY_HOME: st.pos = next_digit(f, -1, 1); st.fresh = false; return true;
    case KEY_END:
        st.pos = next_digit(f, static_cast<int>(std::strlen(field::picture(f))), -1);
        st.fresh = false;
        return true;
    case KEY_DEL: st.buf[st.pos] = '0'; st.dirty = true; st.fresh = false; return true;
    default: break;
    }
    int ch = key_char(key);
    if (!ch) return false;
    if (ch < '0' || ch > '9') {
        st.full = full;   // ignored
        st.overflow = overflow;
        return true;
    }
    // enter_field leaves this mark off for a picture. When it is set, the digits become 0 and the
    // separators stay; full is dropped because the cursor is back on the first digit.
    if (st.fresh) {
        // After a refusal the first digit starts the picture afresh.
        for (int p = 0; p < st.len; ++p)
            if (field::picture(f)[p] == '#') st.buf[p] = '0';
        st.pos = next_digit(f, -1, 1);
        st.fresh = false;
        full = false;
    }
    if (full) {
        // Typed over the last digit it would change a digit already typed.
        st.full = true;
        st.overflow = true;
        kit_beep();
        return true;
    }
    if (st.pos < st.len) {
        st.buf[st.pos] = static_cast<char>(ch);
        st.dirty = true;
        const int next = next_digit(f, st.pos, 1);
        // next_digit returns its starting point when no digit follows. In "##:##" a digit typed at
        // 4 leaves the cursor at 4 and sets full, so another digit there beeps instead of
        // replacing it.
        st.full = next == st.pos;
        st.pos = next;
    }
    return true;
}

void Window::Impl::on_enter(Window& w) {
    if (w.cur_ < 0) return;
    const FieldSpec& f = w.specs_[w.cur_];
    switch (f.kind) {
    case FIELD_BUTTON:
    case FIELD_ITEM: choose(w, w.cur_); return;
    case FIELD_CHOICE:
    case FIELD_CHECK:
    case FIELD_CHOICE_LIST:
        // Without enter_moves, Enter on a choice ends the run with the field's number counted from
        // one, and leave_check is not called.
        if (!f.enter_moves) {
            w.end_run(w.cur_ + 1);
            return;
        }
        break;
    default: break;
    }
    // The check comes before both ways out, so a field that fails it neither ends the run nor lets
    // the cursor go on.
    if (!w.leave_check()) return;
    if (w.at_last_field()) w.end_run(w.cur_ + 1);
    else w.move_next();
}

// The order of the tests matters: window keys come first, then Alt with a letter, and only then
// the current field's own keys. The keys before the cur_ test work even when no field is current.
void Window::Impl::default_key(Window& w, int key) {
    switch (key) {
    case KEY_ESC: w.end_run(-1); return;
    case KEY_TAB: w.move_next(); return;
    case KEY_SHIFT_TAB: w.move_prev(); return;
    case KEY_UP: w.move_up(); return;
    case KEY_DOWN: w.move_down(); return;
    case KEY_PGUP:
    case KEY_PGDN: {
        int region = w.cur_ >= 0 ? w.specs_[w.cur_].region : 0;
        int page = view(w, region).height;
        int moved = 0;
        // A page moves the cursor at most height - 1 times, 9 in a view of 10 rows, and stops at
        // the first move that fails. If none succeeded, the view itself scrolls by a full page.
        for (int i = 1; i < page && (key == KEY_PGUP ? w.move_up() : w.move_down()); ++i) ++moved;
        if (!moved) scroll_by(w, region, key == KEY_PGUP ? -page : page);
        return;
    }
    case KEY_F1: w.show_help(); return;
    case KEY_ENTER: on_enter(w); return;
    default: break;
    }
    // Tested before the field sees the key, so hot keys can be reached even from a field that
    // takes letters.
    if (int letter = alt_letter(key)) {
        hot_key(w, letter);
        return;
    }
    if (w.cur_ < 0) return;
    FieldSpec& f = w.specs_[w.cur_];
    int ch = key_char(key);
    // A letter the field does not take (in digits, numbers, dates, times; past A-D in a
    // tone or phone number) is a hot key.
    if (ch && std::isalpha(ch) && (field::is_entry(f.kind) || field::is_picture(f.kind)) && !field::takes(f, ch)) {
        hot_key(w, ch);
        return;
    }
    if (field::is_entry(f.kind)) {
        if (entry_key(w, key)) draw_field(w, w.cur_);
        return;
    }
    if (field::is_picture(f.kind)) {
        if (picture_key(w, key)) draw_field(w, w.cur_);
        return;
    }
    if (ch == ' ' && (f.kind == FIELD_CHOICE || f.kind == FIELD_CHECK || f.kind == FIELD_CHOICE_LIST)) {
        select_choice(w, w.cur_);
        return;
    }
    // In a list a plain letter searches the choices, so a hot key needs Alt there. On the
    // remaining kinds a plain character is itself tried as a hot key.
    if (ch && f.kind == FIELD_CHOICE_LIST) {
        choice_by_letter(w, w.cur_, ch);
        return;
    }
    if (ch) hot_key(w, ch);
}

bool Window::Impl::scroll_bar_click(Window& w, int col, int row) {
    for (int k = 0; k < w.nviews_; ++k) {
        const View& v = w.views_[k];
        int c = w.col_ + v.col + v.width, r0 = w.row_ + v.row;
        if (!v.scroll_bar || col != c || row < r0 || row >= r0 + v.height) continue;
        // In a bar of 10 rows, rows 0 to 4 go up and 5 to 9 go down; rows 0 and 9 are the arrows
        // and move one step, the others a page.
        bool up = row < r0 + v.height / 2;
        bool arrow = row == r0 || row == r0 + v.height - 1;
        // In the region that holds the cursor a click acts like the matching key and moves the
        // cursor. In another region only the view scrolls.
        if (w.cur_ >= 0 && w.specs_[w.cur_].region == k) {
            if (arrow) up ? w.move_up() : w.move_down();
            else default_key(w, up ? KEY_PGUP : KEY_PGDN);
        } else {
            scroll_by(w, k, (up ? -1 : 1) * (arrow ? 1 : v.height));
        }
        return true;
    }
    return false;
}

// Scroll bars are tried first, then the first field drawn under the point. Entry and picture
// fields only receive the cursor; buttons, items and choices also act.
void Window::Impl::click(Window& w, int col, int row) {
    if (scroll_bar_click(w, col, row)) return;
    for (int j = 0; j < w.nfields_; ++j) {
        const FieldSpec& f = w.specs_[j];
        int x, y;
        if (!field_on_screen(w, j, x, y) || row != y || col < x || col >= x + field::width(f)) continue;
        // A field that cannot take the cursor still ends the search, so no later field at the same
        // place gets the click.
        if (!field::takes_cursor(f)) return;
        // If the cursor cannot move to the field, nothing is chosen or changed.
        if (j != w.cur_ && !w.set_current_field(j)) return;
        switch (f.kind) {
        case FIELD_BUTTON:
        case FIELD_ITEM: choose(w, j); break;
        case FIELD_CHOICE:
        case FIELD_CHECK:
        case FIELD_CHOICE_LIST: select_choice(w, j); break;
        default: break;
        }
        return;
    }
}

} // namespace kova
