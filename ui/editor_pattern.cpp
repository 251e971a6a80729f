/*
 * Turns a table of form items into a window and runs it until the user leaves. FormBuilder fills
 * the table in order; EditorRun::build skips items whose gate is closed and notes in place_ where
 * the others landed. run_item_editor then loops over Window::run, passing a result to the form's
 * hook first, then to message selection, stepping, saving and the rerun rule. The pickers use the
 * same loop with a spec that has no store table. Open runs are chained from innermost_run
 * outwards, so that unsaved edits can be looked for in every open form.
 */
#include "ui/editor_pattern.h"

#include <cstdio>
#include <cstring>

#include "config/config_image.h"
#include "ui/form_keys.h"
#include "ui/message_selector.h"
#include "services/ui_services.h"

namespace kova {

// The text must not be null: a non-null label is what marks an item as a label, and build() would
// add this one as a field instead. Only the pointer is kept, so the text has to live until the
// form is built.
int FormBuilder::label(int row, int col, const char* text, const FormGate& when) {
    if (count >= FORM_ITEMS_MAX) return -1;
    FormItem& it = items[count];
    it = FormItem{};
    it.when = when;
    it.label = text;
    it.field.row = static_cast<std::int16_t>(row);
    it.field.col = static_cast<std::int16_t>(col);
    return count++;
}

int FormBuilder::numbered_label(int row, int col, const char* text, const FormGate& when) {
    const int n = label(row, col, text, when);
    if (n >= 0) items[n].numbered = true;
    return n;
}

int FormBuilder::field(const FieldSpec& f, const FormGate& when) {
    if (count >= FORM_ITEMS_MAX) return -1;
    FormItem& it = items[count];
    it = FormItem{};
    it.when = when;
    it.field = f;
    return count++;
}

// With NO_VALUE the button reports its place among the window's fields plus one, so a field added
// before it, or hidden by its gate, changes its result. A button that may move needs a value of
// its own.
int FormBuilder::button(int row, int col, const ButtonText& b, int value, const FormGate& when) {
    return field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(col),
                  .kind = FIELD_BUTTON, .text = b.text, .prompt = b.prompt, .value = value, .hot_key = b.hot_key,
                  .unchecked = b.unchecked},
                 when);
}

// Must come before any other field. The two buttons carry no value, so they report 1 and 2 only as
// fields 0 and 1, and those are the results the step handling in run_item_editor tests. Labels may
// come earlier, since they are numbered apart from fields.
void FormBuilder::next_previous(int row, int next_col, int previous_col, const ButtonText& next,
                                const ButtonText& previous) {
    const int n = button(row, next_col, next);
    if (n >= 0) items[n].role = ITEM_NEXT;
    const int p = button(row, previous_col, previous);
    if (p >= 0) items[p].role = ITEM_PREVIOUS;
}

int FormBuilder::choice(int row, int col, const char* text, const char* prompt, const char* group,
                        std::int16_t value, std::int16_t* working, const FormGate& when) {
    return field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(col),
                  .kind = FIELD_CHOICE, .text = text, .prompt = prompt, .group = group, .value = value,
                  .i16 = working},
                 when);
}

void FormBuilder::enabled_pair(int row, int label_col, const char* label, int enabled_col, int disabled_col,
                               const char* group, const char* enabled_prompt, const char* disabled_prompt,
                               std::int16_t* working, const FormGate& when) {
    this->label(row, label_col, label, when);
    choice(row, enabled_col, "ENABLED", enabled_prompt, group, 1, working, when);
    choice(row, disabled_col, "DISABLED", disabled_prompt, group, 0, working, when);
}

// The name item and its number must stay neighbours, because choose_message takes the field right
// after the item as the number to change. The number is read here already, to show its current
// name, so it must be set beforehand.
void FormBuilder::message_row(int row, int col, int value, std::int16_t* number,
                              const char* number_prompt, const char* range) {
    field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(col),
           .kind = FIELD_ITEM, .width = 16, .prompt = "Enter to select Message Name", .value = value,
           .str = message_name(*number)});
    field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(col + 18),
           .kind = FIELD_DISPLAY, .width = 2, .prompt = number_prompt, .range = range, .i16 = number});
}

// The two labels share one place but have opposite gates, so exactly one is shown. The array needs
// three elements even when only the first is editable, as the address of each is bound here.
void FormBuilder::call_lists(int row, int label_col, const char* label_abc, const char* label_a,
                             std::int16_t* lists, const char* prompt, int first_col) {
    label(row, label_col, label_abc, GATE_CALENDAR);
    label(row, label_col, label_a, GATE_NO_CALENDAR);
    for (int i = 0; i < 3; ++i) {
        field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(first_col + 6 * i),
               .kind = FIELD_INT, .width = 2, .prompt = prompt, .range = "(0,10)", .i16 = &lists[i]},
              i == 0 ? GATE_ALWAYS : GATE_CALENDAR);
    }
}

void FormBuilder::save_cancel(int row, int save_col, int cancel_col, const ButtonText& save,
                              const ButtonText& cancel) {
    button(row, save_col, save, 1000);
    button(row, cancel_col, cancel, 1001);
}

bool gate_open(const FormGate& g, int context) {
    const auto opts = static_cast<std::uint16_t>(config.system.system_options);
    if (g.any_of && (opts & g.any_of) == 0) return false;
    if (g.none_of && (opts & g.none_of) != 0) return false;
    if (g.above_version > 0 && !(system_version > g.above_version)) return false;
    if (g.from_version > 0 && !(system_version >= g.from_version)) return false;
    // A context outside 0..31 fails any gate that names contexts, which also keeps the shift
    // within the 32 bits. Example: contexts 0x5 is open in contexts 0 and 2 and closed in 1.
    if (g.contexts && (context < 0 || context >= 32 || (g.contexts & (1u << context)) == 0)) return false;
    return true;
}

bool gate_is_optional(const FormGate& g) {
    return g.any_of || g.none_of || g.above_version > 0 || g.from_version > 0;
}

namespace {

// The label text with "%d" replaced by the item number (labels are not format strings).
void expand_label(const char* text, int number, char* out, int size) {
    int o = 0;
    // Output stops at size - 1 characters to leave room for the terminator, so size must be at
    // least 1. "I/O %d" with number 12 gives "I/O 12"; any other percent sign is copied as it
    // stands.
    for (const char* p = text; *p && o < size - 1; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            char digits[12];
            std::snprintf(digits, sizeof digits, "%d", number);
            for (const char* d = digits; *d && o < size - 1; ++d) out[o++] = *d;
            ++p;
            continue;
        }
        out[o++] = *p;
    }
    out[o] = '\0';
}

// Tells a button or item press from Enter on an ordinary field, as both may give small numbers. A
// field without a value answers to its place plus one: field 4 matches result 5.
bool is_button_result(Window& w, int result) {
    for (int k = 0; k < w.field_count(); ++k) {
        const FieldSpec& f = w.field(k);
        if (f.kind != FIELD_BUTTON && f.kind != FIELD_ITEM) continue;
        if ((f.value != NO_VALUE ? f.value : k + 1) == result) return true;
    }
    return false;
}

// Result `value` came from a message-name item: choose the message for its row.
// Returns 1 when the form has such an item.
int choose_message(Window& w, int value) {
    // The loop ends one field early because the number is looked up at k + 1. A 0 return lets the
    // caller go on treating the value as an ordinary result.
    for (int k = 0; k + 1 < w.field_count(); ++k) {
        FieldSpec& item = w.field(k);
        if (item.kind != FIELD_ITEM || item.value != value) continue;
        FieldSpec& number = w.field(k + 1);
        if (number.kind != FIELD_DISPLAY || !number.i16) return 0;
        *number.i16 = select_message(*number.i16);
        item.str = message_name(*number.i16);
        w.redraw_field(k);
        w.redraw_field(k + 1);
        return 1;
    }
    return 0;
}

// The editor forms now open, innermost first through EditorRun::outer_.
EditorRun* innermost_run = nullptr;

// Keeps a form in front of the open forms while it runs.
struct OpenForm {
    // Restoring the saved head is right only if forms close in the reverse order of opening, which
    // holding this object as a local ensures.
    explicit OpenForm(EditorRun* run) : behind(innermost_run) { innermost_run = run; }
    ~OpenForm() { innermost_run = behind; }
    OpenForm(const OpenForm&) = delete;
    OpenForm& operator=(const OpenForm&) = delete;
    EditorRun* behind;
};

// Validation comes first, so a refused form stores and journals nothing; the 0 keeps the form open
// for correction.
int save(const EditorSpec& spec) {
    if (spec.validate && !spec.validate(spec.validate_context)) return 0;
    store_table(spec.store, static_cast<std::int16_t>(spec.item_number), spec.journal_index2);
    return 1;
}

} // namespace

// Window and spec are held by reference and must outlive the run. The -1 entries make field_of
// report an item as absent until build() places it.
EditorRun::EditorRun(Window& window, const EditorSpec& spec) : window_(window), spec_(spec) {
    for (auto& p : place_) p = -1;
}

void EditorRun::build() {
    for (int k = 0; spec_.regions && k < spec_.region_count; ++k) {
        const FormRegion& r = spec_.regions[k];
        window_.add_region(r.row, r.col, r.width, r.height, r.virtual_rows, r.scroll_bar, r.help_chapter);
    }
    int paragraph = 0;
    const int n = spec_.item_count < FORM_ITEMS_MAX ? spec_.item_count : FORM_ITEMS_MAX;
    for (int i = 0; i < n; ++i) {
        const FormItem& it = spec_.items[i];
        // Paragraphs count every field of the form's context, present or not, so that
        // a hidden optional field does not shift the help of the fields after it.
        const bool in_context = gate_open(FormGate{.contexts = it.when.contexts}, spec_.context);
        // Example: of three fields with the second hidden by an option, the third still gets
        // paragraph 3. If the second belongs to another context, the third gets paragraph 2.
        if (!it.label && in_context) ++paragraph;
        if (!gate_open(it.when, spec_.context)) continue;
        if (it.label) {
            char text[MAX_TEXT_LEN + 1];
            // Plain labels go through "%s", so a percent sign in a user's text is drawn and not
            // read as a format. Both ways cut the text at MAX_TEXT_LEN.
            if (it.numbered) expand_label(it.label, spec_.item_number, text, sizeof text);
            else std::snprintf(text, sizeof text, "%s", it.label);
            place_[i] = static_cast<std::int16_t>(window_.add_text(it.field.row, it.field.col, text, -1, it.field.region));
            continue;
        }
        // Works on a copy because the item table is const and may be used for another run.
        FieldSpec f = it.field;
        if (f.help_paragraph == 0) f.help_paragraph = static_cast<std::int16_t>(paragraph);
        place_[i] = static_cast<std::int16_t>(window_.add_field(f));
        // Set only for buttons really present; otherwise results 1 and 2 are handled like those of
        // other fields.
        if (it.role == ITEM_NEXT || it.role == ITEM_PREVIOUS) steps_ = true;
    }
}

// Labels are refused because place_ holds a text number for them, which would address an unrelated
// field.
int EditorRun::field_of(int item) const {
    if (item < 0 || item >= spec_.item_count || item >= FORM_ITEMS_MAX || spec_.items[item].label) return -1;
    return place_[item];
}

void EditorRun::set_label(int item, const char* text) {
    if (item < 0 || item >= spec_.item_count || item >= FORM_ITEMS_MAX || !spec_.items[item].label) return;
    if (place_[item] >= 0) window_.set_text(place_[item], text);
}

void EditorRun::redraw_item(int item) {
    const int f = field_of(item);
    if (f >= 0) window_.redraw_field(f);
}

// Typed text is tested before the store table, since it has not reached the working copies yet and
// a comparison would miss it.
bool EditorRun::holds_unsaved_edits() const {
    if (spec_.live) return false;
    if (window_.typing_unstored()) return true;
    if (!spec_.store.empty()) return store_table_differs(spec_.store) != 0;
    return window_.any_changed();
}

bool open_forms_hold_unsaved_edits() {
    for (const EditorRun* r = innermost_run; r; r = r->outer_)
        if (r->holds_unsaved_edits()) return true;
    return false;
}

int run_item_editor(const EditorSpec& spec) {
    Window w(spec.col, spec.row, spec.width, spec.height, spec.title, spec.help_chapter);
    w.key_hook = form_key_hook();
    EditorRun run(w, spec);
    run.build();
    // Must precede OpenForm, which makes this run the head: taken afterwards, outer_ would point
    // to the run itself and the walk in open_forms_hold_unsaved_edits could go on forever.
    run.outer_ = innermost_run;
    const OpenForm open(&run);

    int result = 0;
    for (;;) {
        result = w.run();
        if (spec.on_result) {
            const int answer = spec.on_result(run, result, spec.result_context);
            if (answer == HOOK_RERUN) continue;
            if (answer == HOOK_LEAVE) break;
        }
        // When no item with a number beside it carries this value, the result falls through to the
        // rules below.
        if ((result == 51 || result == 53) && choose_message(w, result)) continue;
        // Leaves at once if nothing differs or the user declines to save. After a yes, a failed
        // validation runs the form again, so the step is not taken. The caller receives 1 or 2 and
        // opens the neighbouring item itself.
        if (run.steps_ && (result == 1 || result == 2)) {
            if (!store_table_differs(spec.store)) break;
            if (!ui().save_changes_dialog()) break;
            if (save(spec)) break;
            continue;
        }
        if (result == 1000) {
            if (save(spec)) break;
            continue;
        }
        // With rerun_max 98, result 5 from Enter on a plain field reruns the form, while 5 from a
        // button ends it. Results of 0 or below, and those above 98 such as 1001, leave.
        if (result >= 1 && result <= spec.rerun_max && !is_button_result(w, result)) continue;
        break;
    }
    w.close();
    return result;
}

int run_picker(const PickerSpec& p) {
    // A rerun_max of 0 switches the rerun rule off, so with once set, Enter on a plain field ends
    // the picker and is returned as 1001.
    EditorSpec spec{.title = p.title, .col = p.col, .row = p.row, .width = p.width, .height = p.height,
                    .help_chapter = p.help_chapter, .item_number = 1, .items = p.items,
                    .item_count = p.item_count, .rerun_max = p.once ? 0 : 98};
    return run_item_editor(spec) == 1000 ? 1000 : 1001;
}

int run_choice_picker(const ChoicePicker& c, int current) {
    FormBuilder b;
    // The radio choices all write to this local, so the caller's value is untouched until the
    // index is returned. A current of 5 among 3 choices becomes -1, which matches no choice.
    std::int16_t selected = static_cast<std::int16_t>(current >= 0 && current < c.choice_count ? current : -1);
    if (c.heading) b.label(c.heading_row, c.heading_col, c.heading);
    for (int k = 0; k < c.choice_count; ++k)
        b.choice(c.choices[k].row, c.choices[k].col, c.choices[k].text, c.prompt, c.group,
                 static_cast<std::int16_t>(k), &selected);
    b.save_cancel(c.buttons_row, c.ok_col, c.cancel_col, c.ok, c.cancel);
    PickerSpec p = c.window;
    p.items = b.items;
    p.item_count = b.count;
    // Indices and the cancel code share the return value, so a picker must have fewer than 1002
    // choices for 1001 to be unambiguous.
    if (run_picker(p) != 1000 || selected < 0) return 1001;
    return selected;
}

} // namespace kova
