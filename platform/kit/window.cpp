// The window engine: building, drawing, scrolling, cursor movement and the run loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kit/help.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_internal.h"
#include "platform/kit/window_impl.h"

namespace kova {

namespace {

// Handed out by Window::field for a number outside the table. It is reset to defaults on each such
// call, so a write through it does not carry over to the next one; all windows share it.
FieldSpec dummy_spec;

} // namespace

// A region id outside 1 to nviews_ - 1 falls back to view 0, the window's own area, so callers can
// pass a field's region without checking it.
const Window::View& Window::Impl::view(const Window& w, int region) {
    return w.views_[region > 0 && region < w.nviews_ ? region : 0];
}

Window::View& Window::Impl::view(Window& w, int region) {
    return w.views_[region > 0 && region < w.nviews_ ? region : 0];
}

// Screen position of (vrow, vcol) of a region; false when scrolled out of view.
bool Window::Impl::to_screen(const Window& w, int region, int vrow, int vcol, int& x, int& y) {
    // With top 5 and height 4 the view shows rows 5 to 8. Row 6 of a region at row 2 in a window
    // at row 10 lands on screen row 10 + 2 + 6 - 5 = 13.
    const View& v = view(w, region);
    // Tests the starting column alone; what runs past the right edge is cut by the drawing code
    // through its own room count. On false, x and y stay unset.
    if (vrow < v.top || vrow >= v.top + v.height || vcol < 0 || vcol >= v.width) return false;
    x = w.col_ + v.col + vcol;
    y = w.row_ + v.row + vrow - v.top;
    return true;
}

bool Window::Impl::field_on_screen(const Window& w, int n, int& x, int& y) {
    const FieldSpec& f = w.specs_[n];
    return to_screen(w, f.region, f.row, f.col, x, y);
}

void Window::Impl::draw_frame(Window& w) {
    Screen* s = screen();
    if (!s) return;
    std::uint8_t a = w.colours.plain;
    // The fill wipes the whole interior, so texts and fields have to be drawn after the frame.
    s->fill(w.col_, w.row_, w.width_, w.height_, ' ', a);
    if (!w.border_) return;
    int l = w.col_ - 1, r = w.col_ + w.width_, t = w.row_ - 1, b = w.row_ + w.height_;
    s->put(l, t, CH_BOX_TL, a);
    s->put(r, t, CH_BOX_TR, a);
    s->put(l, b, CH_BOX_BL, a);
    s->put(r, b, CH_BOX_BR, a);
    for (int c = w.col_; c < r; ++c) {
        s->put(c, t, CH_BOX_H, a);
        s->put(c, b, CH_BOX_H, a);
    }
    for (int rr = w.row_; rr < b; ++rr) {
        s->put(l, rr, CH_BOX_V, a);
        s->put(r, rr, CH_BOX_V, a);
    }
    int n = static_cast<int>(std::strlen(w.title_));
    if (n > 0) {
        // A title wider than the interior is cut to it, which keeps the corners intact. A
        // 5-character title in width 58 starts (58 - 5) / 2 = 26 columns in.
        if (n > w.width_) n = w.width_;
        s->put_text(w.col_ + (w.width_ - n) / 2, t, w.title_, a, n);
    }
}

void Window::Impl::draw_scroll_bars(Window& w) {
    Screen* s = screen();
    if (!s) return;
    std::uint8_t a = w.colours.plain;
    for (int k = 0; k < w.nviews_; ++k) {
        const View& v = w.views_[k];
        // A bar needs two arrows and at least one track cell between them, hence three rows.
        if (!v.scroll_bar || v.height < 3) continue;
        // For the window's own view this column is the right border, so the bars have to be drawn
        // after the frame or it would overwrite them.
        int c = w.col_ + v.col + v.width, r0 = w.row_ + v.row;
        s->put(c, r0, CH_ARROW_UP, a);
        s->put(c, r0 + v.height - 1, CH_ARROW_DOWN, a);
        int track = v.height - 2;
        for (int i = 0; i < track; ++i) s->put(c, r0 + 1 + i, CH_SCROLL_TRACK, a);
        int span = v.virtual_rows - v.height;
        // Adding span / 2 rounds to the nearest track cell. With 30 rows in a height of 10, track
        // is 8 and span 20: top 0 gives cell 0, top 10 gives 80 / 20 = 4, and top 20 gives 150 /
        // 20 = 7, the last cell. Content that fits has span 0 and keeps the thumb at the top.
        int thumb = span > 0 ? (v.top * (track - 1) + span / 2) / span : 0;
        s->put(c, r0 + 1 + thumb, CH_SCROLL_THUMB, a);
    }
}

void Window::Impl::draw_prompt(Window& w) {
    Screen* s = screen();
    // The prompt line is the bottom border row, so a window without a border shows no prompts.
    if (!s || !w.border_ || !w.open_) return;
    int b = w.row_ + w.height_;
    std::uint8_t a = w.colours.plain;
    // Restoring the border line first erases the rest of a longer prompt shown before.
    for (int c = w.col_; c < w.col_ + w.width_; ++c) s->put(c, b, CH_BOX_H, a);
    const char* text = nullptr;
    // A text set by show_prompt wins over the field's own prompt until run() clears the flag at
    // the next event.
    if (w.prompt_override_) text = w.prompt_text_;
    else if (w.cur_ >= 0) text = w.specs_[w.cur_].prompt;
    if (text && *text) s->put_text(w.col_, b, text, a, static_cast<int>(std::strlen(text)) > w.width_ ? w.width_ : -1);
}

void Window::Impl::draw_texts(Window& w) {
    Screen* s = screen();
    if (!s) return;
    for (int i = 0; i < w.ntexts_; ++i) {
        const TextItem& t = w.texts_[i];
        int x, y;
        if (!to_screen(w, t.region, t.row, t.col, x, y)) continue;
        int room = view(w, t.region).width - t.col;
        int n = static_cast<int>(std::strlen(t.text));
        s->put_text(x, y, t.text, static_cast<std::uint8_t>(t.attr >= 0 ? t.attr : w.colours.plain),
                    n > room ? room : -1);
    }
}

// A text longer than its field shows the stretch around the cursor; the cursor may stand
// after the last character.
void Window::Impl::keep_cursor_in_view(FieldState& st, int column, int width) {
    // In a field 10 wide, column 12 gives scroll 3, which puts the cursor on the tenth position.
    // Moving back left of the stretch makes the cursor's column the first one shown.
    if (column < st.scroll) st.scroll = column;
    if (column >= st.scroll + width) st.scroll = column - width + 1;
    if (st.scroll > st.len) st.scroll = st.len;
    if (st.scroll < 0) st.scroll = 0;
}

void Window::Impl::draw_field(Window& w, int n) {
    Screen* s = screen();
    // A closed window, a bad number and, just below, a field scrolled out of view are skipped
    // quietly, so callers can ask for any field, even old number -1.
    if (!s || !w.open_ || n < 0 || n >= w.nfields_) return;
    const FieldSpec& f = w.specs_[n];
    int x, y;
    if (!field_on_screen(w, n, x, y)) return;
    int room = view(w, f.region).width - f.col;
    FieldState& st = w.state_[n];
    int width = field::width(f);
    char text[field::BUF_SIZE];
    if (n == w.cur_ && st.editing && field::point_column(f) >= 0) {
        // A fixed point builds its display from the typed digits, with the point in place, and is
        // not scrolled.
        field::fixed_edit_text(f, st.buf, text, sizeof text);
    } else if (n == w.cur_ && st.editing) {
        // The scroll must be settled before the next line cuts its stretch from the buffer.
        keep_cursor_in_view(st, edit_column(w, st.pos), width);
        // The format both pads and cuts, giving exactly width characters, so old characters in the
        // field are overwritten.
        std::snprintf(text, sizeof text, "%-*.*s", width, width, st.buf.data() + st.scroll);
    } else {
        // Outside an edit the text is made from the field's spec and the typing buffer is ignored;
        // clearing editing is therefore enough to bring the bound value back on screen.
        field::drawn_text(f, text, sizeof text);
    }
    bool under = n == w.cur_;
    std::uint8_t a = under ? w.colours.cursor : w.colours.field;
    std::uint8_t h = under ? w.colours.hot_cursor : w.colours.hot;
    for (int i = 0; i < width && i < room; ++i) {
        // A hot_key of -1 matches no position, so nothing is highlighted.
        s->put(x + i, y, static_cast<std::uint8_t>(text[i]), i == f.hot_key ? h : a);
    }
}

void Window::Impl::place_cursor(Window& w) {
    Screen* s = screen();
    if (!s || !w.open_) return;
    int x, y;
    // scroll_by can move the current field out of view; the cursor is then hidden instead of
    // landing on another row.
    if (w.cur_ < 0 || !field_on_screen(w, w.cur_, x, y)) {
        s->set_cursor(0, 0, false);
        return;
    }
    const FieldSpec& f = w.specs_[w.cur_];
    FieldState& st = w.state_[w.cur_];
    bool edit = field::is_entry(f.kind) || field::is_picture(f.kind);
    int width = field::width(f);
    int pos = 0;
    if (st.editing && field::is_entry(f.kind)) {
        int column = edit_column(w, st.pos);
        keep_cursor_in_view(st, column, width);
        // draw_field does not scroll a fixed point, so its column counts from the field's start;
        // other entries subtract the scroll.
        pos = field::point_column(f) >= 0 ? column : column - st.scroll;
    } else if (st.editing) {
        pos = st.pos;
    }
    // After the last character of a full field the position equals the width. In a field of 4
    // holding 4 digits, 4 becomes 3 and the cursor stays inside.
    if (pos >= width) pos = width - 1;
    if (pos < 0) pos = 0;
    s->set_cursor(x + pos, y, edit);
}

// Scrolls so that the current field is shown; true when the view moved.
// Whether a content row of a region shows anything: a field or a text.
bool Window::Impl::row_used(const Window& w, int region, int row) {
    // Walks both whole tables; follow_cursor calls it for at most height - 1 rows on each side.
    for (int i = 0; i < w.nfields_; ++i)
        if (w.specs_[i].region == region && w.specs_[i].row == row) return true;
    for (int i = 0; i < w.ntexts_; ++i)
        if (w.texts_[i].region == region && w.texts_[i].row == row) return true;
    return false;
}

// Scrolls as little as shows the current field, except that rows showing nothing (the
// free rows of a list with a missing stretch) are not brought into view on its side: the
// view then starts, or ends, at the field.
bool Window::Impl::follow_cursor(Window& w) {
    // Changes only the view's top. The caller must redraw when this returns true, since every row
    // of the region has then shifted.
    if (w.cur_ < 0) return false;
    const FieldSpec& f = w.specs_[w.cur_];
    View& v = view(w, f.region);
    if (v.virtual_rows <= v.height) return false;
    int old = v.top;
    if (f.row < v.top) {
        // Looks for the last used row within one view height from the field. With height 5 and the
        // field on row 10, used rows up to 14 give top 10; if 12 is the last used one, top is 8
        // and the free rows 13 and 14 stay out.
        int last = f.row;
        for (int r = f.row + 1; r < f.row + v.height && r < v.virtual_rows; ++r)
            if (row_used(w, f.region, r)) last = r;
        v.top = last - v.height + 1;
        if (v.top < 0) v.top = 0;
        if (v.top > f.row) v.top = f.row;
    }
    if (f.row >= v.top + v.height) {
        // The mirror case. With height 5 and the field on row 20, used rows back to 16 give top
        // 16; if 18 is the first used one, the view starts there, unless the end of the content
        // pulls it back.
        int first = f.row;
        for (int r = f.row - 1; r > f.row - v.height && r >= 0; --r)
            if (row_used(w, f.region, r)) first = r;
        v.top = first;
        if (v.top > v.virtual_rows - v.height) v.top = v.virtual_rows - v.height;
        // The field has the last word: one placed at or beyond virtual_rows would otherwise be
        // pushed out of view by the limit above.
        if (v.top < f.row - v.height + 1) v.top = f.row - v.height + 1;
    }
    return old != v.top;
}

void Window::Impl::scroll_by(Window& w, int region, int rows) {
    View& v = view(w, region);
    int span = v.virtual_rows - v.height;
    if (span <= 0) return;
    // Moves the view without moving the cursor, held to 0 up to span: 30 rows in a height of 10
    // allow tops 0 to 20.
    int t = v.top + rows;
    if (t < 0) t = 0;
    if (t > span) t = span;
    if (t != v.top) {
        v.top = t;
        w.redraw_all_parts();
    }
}

// Row and column distance from the current field to field j in direction dir along
// rows (vertical) or columns; false when j is not a candidate. Within one region
// the distance counts in its content rows; across regions on the screen.
bool Window::Impl::distance(const Window& w, int j, bool vertical, int dir, int& along, int& across) {
    const FieldSpec& c = w.specs_[w.cur_];
    const FieldSpec& f = w.specs_[j];
    int cr = c.row, cc = c.col, fr = f.row, fc = f.col;
    if (f.region != c.region) {
        // Content rows of different regions cannot be compared, so both places are replaced by
        // screen positions. A field scrolled out of view has none and is no candidate.
        if (!field_on_screen(w, w.cur_, cc, cr) || !field_on_screen(w, j, fc, fr)) return false;
    }
    if (vertical) {
        // Multiplying by dir makes the distance positive in the wanted direction, so one test
        // serves up and down.
        along = (fr - cr) * dir;
        across = std::abs(fc - cc);
        return along > 0;
    }
    along = (fc - cc) * dir;
    across = 0;
    // Sideways moves stay on the same row, while vertical ones accept any column.
    return fr == cr && along > 0;
}

int Window::Impl::nearest(const Window& w, bool vertical, int dir) {
    if (w.cur_ < 0) return -1;
    int best = -1, best_along = 0, best_across = 0;
    for (int j = 0; j < w.nfields_; ++j) {
        if (j == w.cur_ || !field::takes_cursor(w.specs_[j])) continue;
        int along, across;
        if (!distance(w, j, vertical, dir, along, across)) continue;
        // The nearest row wins and columns only break ties; a full tie keeps the lower field
        // number. Going down from row 5, column 10, a field at row 6, column 40 beats one at row
        // 7, column 10.
        if (best < 0 || along < best_along || (along == best_along && across < best_across)) {
            best = j;
            best_along = along;
            best_across = across;
        }
    }
    // Still -1 when there is no candidate, which move_to turns into "not moved".
    return best;
}

// Moves the cursor to field n, checking the field being left. 1 moved.
int Window::Impl::move_to(Window& w, int n) {
    if (n < 0 || n >= w.nfields_) return 0;
    // Staying put counts as moved and does not check or store the field.
    if (n == w.cur_) return 1;
    if (w.specs_[n].unchecked) {
        // Stores quietly if the edit passes; otherwise the edit is discarded without beep or
        // message, so bad input cannot block the way out.
        if (!store_current(w, false)) drop_edit(w);
    } else if (!w.leave_check()) {
        return 0;
    }
    int old = w.cur_;
    // Changed only after the old field is dealt with, because storing and dropping both act on
    // cur_, and before drawing, because draw_field picks the cursor colours by it.
    w.cur_ = n;
    w.state_[n].editing = false;
    if (follow_cursor(w)) {
        w.redraw_all_parts();
    } else {
        draw_field(w, old);
        draw_field(w, n);
        draw_prompt(w);
    }
    return 1;
}


Window::Window(int col, int row, int width, int height, const char* title, int chapter)
    : col_(col), row_(row), width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height),
      state_(new FieldState[MAX_FIELDS]) {
    // View 0 covers the interior. Its help chapter stays 0, so current_help_chapter falls through
    // to the window's.
    views_[0].width = width_;
    views_[0].height = height_;
    views_[0].virtual_rows = height_;
    help_chapter = chapter;
    set_title(title);
}

Window::~Window() {
    close();
    delete[] state_;
}

void Window::set_title(const char* title) {
    std::snprintf(title_, sizeof title_, "%s", title ? title : "");
    if (open_) redraw_all_parts();
}

void Window::set_scroll(int virtual_rows, bool scroll_bar) {
    // Never below the height, so the scrolling span cannot be negative.
    views_[0].virtual_rows = virtual_rows > height_ ? virtual_rows : height_;
    // In a window without a border, set this before open(), which decides there whether to save
    // the extra column under the bar.
    views_[0].scroll_bar = scroll_bar;
}

int Window::add_region(int row, int col, int width, int height, int virtual_rows, bool scroll_bar, int chapter) {
    // Regions have to be added before the fields and texts that use them; add_field and add_text
    // put an id not yet known into region 0.
    if (nviews_ >= MAX_REGIONS || width < 1 || height < 1) return -1;
    View& v = views_[nviews_];
    v.col = col;
    v.row = row;
    v.width = width;
    v.height = height;
    v.virtual_rows = virtual_rows > height ? virtual_rows : height;
    v.top = 0;
    v.scroll_bar = scroll_bar;
    v.help_chapter = chapter;
    return nviews_++;
}

int Window::current_help_chapter() const {
    if (cur_ >= 0) {
        const View& v = Impl::view(*this, specs_[cur_].region);
        if (v.help_chapter) return v.help_chapter;
    }
    return help_chapter;
}

int Window::add_text(int row, int col, const char* text, int attr, int region) {
    if (ntexts_ >= MAX_TEXTS) return -1;
    TextItem& t = texts_[ntexts_];
    t.row = static_cast<std::int16_t>(row);
    t.col = static_cast<std::int16_t>(col);
    t.attr = attr;
    t.region = region > 0 && region < nviews_ ? region : 0;
    std::snprintf(t.text, sizeof t.text, "%s", text ? text : "");
    if (open_) redraw_all_parts();
    return ntexts_++;
}

void Window::set_text(int n, const char* text) {
    if (n < 0 || n >= ntexts_) return;
    std::snprintf(texts_[n].text, sizeof texts_[n].text, "%s", text ? text : "");
    if (open_) redraw_all_parts();
}

int Window::add_field(const FieldSpec& spec) {
    if (nfields_ >= MAX_FIELDS) return -1;
    // The number is taken before drawing because draw_field ignores fields at or beyond nfields_.
    int n = nfields_++;
    specs_[n] = spec;
    if (specs_[n].region < 0 || specs_[n].region >= nviews_) specs_[n].region = 0;
    state_[n] = FieldState{};
    // The starting value kept here is what field_changed compares with later.
    field::snapshot(specs_[n], state_[n].original, sizeof state_[n].original);
    if (open_) Impl::draw_field(*this, n);
    return n;
}

int Window::add_fields(const FieldSpec* specs, int count) {
    int first = -1;
    for (int i = 0; i < count; ++i) {
        int n = add_field(specs[i]);
        // When the table fills up, the records added before this one stay in the window although
        // the result is -1. A count of 0 also gives -1.
        if (n < 0) return -1;
        if (first < 0) first = n;
    }
    return first;
}

FieldSpec& Window::field(int n) {
    if (n < 0 || n >= nfields_) {
        dummy_spec = FieldSpec{};
        return dummy_spec;
    }
    return specs_[n];
}

void Window::set_skip(int n, bool skip) {
    if (n < 0 || n >= nfields_) return;
    specs_[n].skip = skip;
    if (skip && n == cur_) {
        // The cursor may not rest on a skipped field, so it tries forward, then back. It stays if
        // the current value fails its check or no other field takes it.
        if (!move_next()) move_prev();
    }
    Impl::draw_field(*this, n);
}

void Window::redraw_field(int n) {
    if (n < 0 || n >= nfields_) return;
    state_[n].editing = false;
    Impl::draw_field(*this, n);
    if (n == cur_) Impl::place_cursor(*this);
}

void Window::redraw_all_parts() {
    if (!open_) return;
    // The order matters: the frame wipes the interior, bars and prompt go over its border, and
    // fields come last so that they cover texts in the same cells.
    Impl::draw_frame(*this);
    Impl::draw_scroll_bars(*this);
    Impl::draw_prompt(*this);
    Impl::draw_texts(*this);
    for (int i = 0; i < nfields_; ++i) Impl::draw_field(*this, i);
}

void Window::redraw() {
    for (int i = 0; i < nfields_; ++i) state_[i].editing = false;
    redraw_all_parts();
}

bool Window::field_changed(int n) const {
    if (n < 0 || n >= nfields_) return false;
    char now[field::BUF_SIZE];
    field::snapshot(specs_[n], now, sizeof now);
    // Compares values as text, so one changed and then set back counts as unchanged.
    return std::strcmp(now, state_[n].original) != 0;
}

bool Window::any_changed() const {
    for (int i = 0; i < nfields_; ++i)
        if (field_changed(i)) return true;
    return false;
}

bool Window::typing_unstored() const {
    if (cur_ < 0 || cur_ >= nfields_) return false;
    return state_[cur_].editing && state_[cur_].dirty;
}

void Window::clear_changed() {
    for (int i = 0; i < nfields_; ++i) field::snapshot(specs_[i], state_[i].original, sizeof state_[i].original);
}

void Window::open() {
    if (open_) return;
    Screen* s = screen();
    int b = border_ ? 1 : 0;
    saved_col_ = col_ - b;
    saved_row_ = row_ - b;
    // A bordered window of 58 x 16 saves 60 x 18 cells. Without a border, the window's own scroll
    // bar lies one column outside the interior and needs that column saved too.
    saved_w_ = width_ + 2 * b + (views_[0].scroll_bar && !border_ ? 1 : 0);
    saved_h_ = height_ + 2 * b;
    saved_ = new Cell[static_cast<size_t>(saved_w_) * static_cast<size_t>(saved_h_)];
    for (int r = 0; r < saved_h_; ++r)
        for (int c = 0; c < saved_w_; ++c)
            saved_[r * saved_w_ + c] = s ? s->at(saved_col_ + c, saved_row_ + r) : Cell{};
    // Set after saving and before drawing: the drawing methods do nothing while the window is
    // closed.
    open_ = true;
    Impl::follow_cursor(*this);
    redraw_all_parts();
    if (s) s->flush();
}

void Window::close() {
    if (!open_) return;
    Screen* s = screen();
    if (s) {
        // Puts back the cells as they were at open(), so overlapping windows must close in reverse
        // order or an older picture covers a newer one.
        for (int r = 0; r < saved_h_; ++r)
            for (int c = 0; c < saved_w_; ++c) {
                const Cell& cell = saved_[r * saved_w_ + c];
                s->put(saved_col_ + c, saved_row_ + r, cell.ch, cell.attr);
            }
        s->set_cursor(0, 0, false);
        s->flush();
    }
    delete[] saved_;
    saved_ = nullptr;
    open_ = false;
}

int Window::run() {
    if (!open_) open();
    // A current field that still takes the cursor is kept, so set_current_field before run(), or a
    // second run, starts there. Otherwise the first field that takes it is chosen; with none, cur_
    // stays -1 and keys are still handled.
    if (cur_ < 0 || cur_ >= nfields_ || !field::takes_cursor(specs_[cur_])) {
        cur_ = -1;
        for (int i = 0; i < nfields_; ++i)
            if (field::takes_cursor(specs_[i])) {
                cur_ = i;
                break;
            }
    }
    if (cur_ >= 0) state_[cur_].editing = false;
    Impl::follow_cursor(*this);
    redraw_all_parts();
    running_ = true;
    ended_ = false;
    result_ = 0;
    while (!ended_) {
        // Repeated for each event because the handlers may have moved, scrolled or edited.
        Impl::place_cursor(*this);
        InputEvent ev;
        if (kit_detail::wait_input(ev) != WAIT_EVENT) {
            // The same result as Esc; kit_input_closed() tells the two apart.
            result_ = -1;
            break;
        }
        if (prompt_override_) {
            // Cleared before the key is handled, so a message that this key causes stays until the
            // next one.
            prompt_override_ = false;
            Impl::draw_prompt(*this);
        }
        // Clicks do not pass through key_hook. Other keys reach default_key only when there is no
        // hook or it returns 0.
        if (ev.key == KEY_MOUSE_CLICK) Impl::click(*this, ev.col, ev.row);
        else if (!key_hook || !key_hook(*this, ev.key)) Impl::default_key(*this, ev.key);
        if (after_event && !ended_) after_event(*this);
    }
    running_ = false;
    if (Screen* s = screen()) {
        s->set_cursor(0, 0, false);
        s->flush();
    }
    return result_;
}

int Window::set_current_field(int n) {
    if (n < 0 || n >= nfields_ || !field::takes_cursor(specs_[n])) return 0;
    // Before the window is shown the cursor is simply placed; the field left behind is neither
    // checked nor stored.
    if (!open_ && !running_) {
        cur_ = n;
        state_[n].editing = false;
        return 1;
    }
    // No field is being left, so there is nothing to check.
    if (cur_ < 0) {
        cur_ = n;
        if (Impl::follow_cursor(*this)) redraw_all_parts();
        else Impl::draw_field(*this, n);
        Impl::draw_prompt(*this);
        return 1;
    }
    return Impl::move_to(*this, n);
}

void Window::end_run(int result) {
    // Only marks the end: the handler that called this finishes first, then the loop stops. A call
    // made before run() has no effect, since run() resets both members.
    result_ = result;
    ended_ = true;
}

int Window::move_next() {
    // Only the first field that takes the cursor is tried; if the current value fails its check,
    // the move ends there. From cur_ -1 the search starts at field 0.
    for (int j = cur_ + 1; j < nfields_; ++j)
        if (field::takes_cursor(specs_[j])) return Impl::move_to(*this, j);
    return 0;
}

int Window::move_prev() {
    for (int j = cur_ - 1; j >= 0; --j)
        if (field::takes_cursor(specs_[j])) return Impl::move_to(*this, j);
    return 0;
}

int Window::move_up() { return Impl::move_to(*this, Impl::nearest(*this, true, -1)); }
int Window::move_down() { return Impl::move_to(*this, Impl::nearest(*this, true, 1)); }
int Window::move_left() { return Impl::move_to(*this, Impl::nearest(*this, false, -1)); }
int Window::move_right() { return Impl::move_to(*this, Impl::nearest(*this, false, 1)); }

int Window::leave_check() { return Impl::store_current(*this, true); }

void Window::Impl::drop_edit(Window& w) {
    if (w.cur_ < 0) return;
    FieldState& st = w.state_[w.cur_];
    // The buffer is left alone; with editing off, the redraw shows the bound value again.
    st.editing = false;
    st.dirty = false;
    draw_field(w, w.cur_);
}

int Window::Impl::store_current(Window& w, bool report) {
    if (w.cur_ < 0) return 1;
    const FieldSpec& f = w.specs_[w.cur_];
    FieldState& st = w.state_[w.cur_];
    bool empty_ok = kit_detail::empty_date_ok();
    // A kind that matches none of the branches below can be left without a check.
    int ok = 1;
    // Text kinds are settled before the overflow test below, so a key refused for lack of room
    // does not block leaving them.
    bool text_kind = f.kind == FIELD_TEXT || f.kind == FIELD_PHONE || f.kind == FIELD_DTMF || f.kind == FIELD_DIGITS;
    if (text_kind && f.keep_text && !(st.editing && st.dirty)) {
        ok = 1;   // untouched: the stored text stays whole
    } else if (text_kind) {
        // Storing always: a longer stored text is cut to what the field shows.
        char shown[field::BUF_SIZE];
        // A text that was not edited goes through its displayed form, which is how it gets cut to
        // the field.
        if (!st.editing) field::format(f, shown, sizeof shown);
        ok = field::store(f, st.editing ? st.buf : shown, empty_ok);
    } else if (f.kind == FIELD_DATE && f.keep_stored && !(st.editing && st.dirty)) {
        ok = 1;   // untouched: the stored date stays as it is
    } else if (st.editing && st.overflow) {
        ok = 0;   // a key was refused for want of room: what is shown is not what was typed
    } else if (field::is_entry(f.kind) || field::is_picture(f.kind)) {
        // An untouched number keeps its exact value (no rounding through its text).
        ok = st.editing && st.dirty ? field::store(f, st.buf, empty_ok) : field::check_bound(f, empty_ok);
    }
    if (!ok) {
        // What is typed next replaces the refused text in every kind of field; an
        // editing key keeps it for mending.
        if (field::is_picture(f.kind)) enter_field(w);
        st.fresh = true;
        // move_to passes false for a way out, where a refused edit is dropped and no message is
        // wanted.
        if (report) {
            kit_beep();
            w.show_prompt("Invalid Entry");
        }
        return 0;
    }
    // Ending the edit makes the redraw show the stored value in its normal form instead of the
    // typed characters.
    st.editing = false;
    st.dirty = false;
    draw_field(w, w.cur_);
    return 1;
}

bool Window::at_last_field() const {
    // With no current field the whole table is searched, so the result is true only if no field
    // takes the cursor.
    for (int j = cur_ + 1; j < nfields_; ++j)
        if (field::takes_cursor(specs_[j])) return false;
    return true;
}

bool Window::at_first_field() const {
    for (int j = cur_ - 1; j >= 0; --j)
        if (field::takes_cursor(specs_[j])) return false;
    return true;
}

void Window::show_help() {
    // Field 3 without a paragraph of its own asks for paragraph 4; with no current field the
    // result is 0.
    int paragraph = cur_ >= 0 && specs_[cur_].help_paragraph > 0 ? specs_[cur_].help_paragraph : cur_ + 1;
    help_show(current_help_chapter(), paragraph);
    if (Screen* s = screen()) s->flush();
}

void Window::show_prompt(const char* text) {
    // The text is copied, so the caller's buffer need not outlive the call. A null or empty text
    // leaves the plain border line in place of the field's prompt.
    std::snprintf(prompt_text_, sizeof prompt_text_, "%s", text ? text : "");
    prompt_override_ = true;
    Impl::draw_prompt(*this);
}

} // namespace kova
