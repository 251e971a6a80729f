#include "ui/editor_pattern.h"

#include <cstdio>
#include <cstring>

#include "config/config_image.h"
#include "ui/form_keys.h"
#include "ui/message_selector.h"
#include "services/ui_services.h"

namespace kova {

void FormBuilder::label(int row, int col, const char* text, FormWhen when) {
    if (count >= FORM_ITEMS_MAX) return;
    FormItem& it = items[count++];
    it.when = when;
    it.label = text;
    it.field = FieldSpec{};
    it.field.row = static_cast<std::int16_t>(row);
    it.field.col = static_cast<std::int16_t>(col);
}

void FormBuilder::field(const FieldSpec& f, FormWhen when) {
    if (count >= FORM_ITEMS_MAX) return;
    FormItem& it = items[count++];
    it.when = when;
    it.label = nullptr;
    it.field = f;
}

void FormBuilder::next_previous(int row, int next_col, int previous_col) {
    field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(next_col),
           .kind = FIELD_BUTTON, .text = "<NEXT I/O>", .prompt = "Edit next I/O", .hot_key = 1});
    field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(previous_col),
           .kind = FIELD_BUTTON, .text = "<PREVIOUS I/O>", .prompt = "Edit previous I/O", .hot_key = 1});
}

void FormBuilder::choice(int row, int col, const char* text, const char* prompt, const char* group,
                         std::int16_t value, std::int16_t* working) {
    field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(col),
           .kind = FIELD_CHOICE, .text = text, .prompt = prompt, .group = group, .value = value,
           .i16 = working});
}

void FormBuilder::enabled_pair(int row, int label_col, const char* label, int enabled_col, int disabled_col,
                               const char* group, const char* enabled_prompt, const char* disabled_prompt,
                               std::int16_t* working) {
    this->label(row, label_col, label);
    choice(row, enabled_col, "ENABLED", enabled_prompt, group, 1, working);
    choice(row, disabled_col, "DISABLED", disabled_prompt, group, 0, working);
}

void FormBuilder::message_row(int row, int col, int value, std::int16_t* number,
                              const char* number_prompt, const char* range) {
    field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(col),
           .kind = FIELD_ITEM, .width = 16, .prompt = "Enter to select Message Name", .value = value,
           .str = message_name(*number)});
    field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(col + 18),
           .kind = FIELD_DISPLAY, .width = 2, .prompt = number_prompt, .range = range, .i16 = number});
}

void FormBuilder::call_lists(int row, int label_col, const char* label_abc, const char* label_a,
                             std::int16_t* lists, const char* prompt) {
    label(row, label_col, label_abc, WHEN_LISTS_ABC);
    label(row, label_col, label_a, WHEN_LISTS_A);
    for (int i = 0; i < 3; ++i) {
        field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(20 + 6 * i),
               .kind = FIELD_INT, .width = 2, .prompt = prompt, .range = "(0,10)", .i16 = &lists[i]},
              i == 0 ? WHEN_ALWAYS : WHEN_LISTS_ABC);
    }
}

void FormBuilder::save_cancel(int row, int save_col, int cancel_col) {
    field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(save_col),
           .kind = FIELD_BUTTON, .text = " <SAVE> ", .prompt = "Save current changes", .value = 1000,
           .hot_key = 2});
    field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(cancel_col),
           .kind = FIELD_BUTTON, .text = " <CANCEL> ", .prompt = "Exit without saving changes",
           .value = 1001, .hot_key = 2});
}

bool form_item_present(FormWhen when) {
    const int opts = static_cast<std::uint16_t>(config.system.system_options);
    switch (when) {
    case WHEN_ALWAYS: return true;
    case WHEN_LISTS_ABC: return (opts & OPT_CALENDAR) != 0;
    case WHEN_LISTS_A: return (opts & OPT_CALENDAR) == 0;
    case WHEN_PAGING: return (opts & (OPT_TWO_TONE_POCSAG | OPT_TAP)) != 0;
    }
    return false;
}

namespace {

// The label text with "%d" replaced by the item number (labels are not format strings).
void expand_label(const char* text, int number, char* out, int size) {
    int o = 0;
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

void build_form(Window& w, const EditorSpec& spec) {
    for (int i = 0; i < spec.item_count; ++i) {
        const FormItem& it = spec.items[i];
        if (!form_item_present(it.when)) continue;
        if (it.label) {
            char text[MAX_TEXT_LEN + 1];
            expand_label(it.label, spec.item_number, text, sizeof text);
            w.add_text(it.field.row, it.field.col, text);
        } else {
            w.add_field(it.field);
        }
    }
}

// Result `value` came from a message-name item: choose the message for its row.
// Returns 1 when the form has such an item.
int choose_message(Window& w, int value) {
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

int save(const EditorSpec& spec) {
    if (spec.validate && !spec.validate(spec.validate_context)) return 0;
    store_table(spec.store, spec.store_count, static_cast<std::int16_t>(spec.item_number), 1);
    return 1;
}

} // namespace

int run_item_editor(const EditorSpec& spec) {
    Window w(spec.col, spec.row, spec.width, spec.height, spec.title, spec.help_chapter);
    w.key_hook = form_key_hook();
    build_form(w, spec);

    int result = 0;
    for (;;) {
        result = w.run();
        if (spec.on_result && spec.on_result(w, result, spec.result_context)) continue;
        if ((result == 51 || result == 53) && choose_message(w, result)) continue;
        if (result == 1 || result == 2) {
            if (!store_table_differs(spec.store, spec.store_count)) break;
            if (!ui().save_changes_dialog()) break;
            if (save(spec)) break;
            continue;
        }
        if (result == 1000) {
            if (save(spec)) break;
            continue;
        }
        if (result >= 3 && result <= 98) continue;
        break;
    }
    w.close();
    return result;
}

void load_alarm_work(AlarmWork& w, int source) {
    const AlarmSettings& a = config.alarms[source];
    w.alarm_enable = pair_working(a.alarm_enable);
    w.self_clear = pair_working(a.self_clear);
    w.normal_message = a.normal_message;
    w.alarm_message = a.alarm_message;
    for (int i = 0; i < 3; ++i) w.call_lists[i] = a.call_lists[i];
    copy_text(w.overdial, config.overdial[source], 16);
    copy_text(w.paging_text, config.paging_text[source], 40);
}

namespace {

// The labels of the alarm block as they read at column 0; at column 1 they lose their
// first blank, so that they end in column 15 either way.
const char* aligned(const char* text, int label_col) { return text + label_col; }

} // namespace

void add_self_clear_row(FormBuilder& b, AlarmWork& a, int row, int label_col, int disabled_col) {
    b.enabled_pair(row, label_col, aligned("  Self Clearing:", label_col), 18, disabled_col, "clear_enable",
                   "<SPACE BAR> to enable Self Clearing", "<SPACE BAR> to disable Self Clearing", &a.self_clear);
}

void add_alarm_rows(FormBuilder& b, AlarmWork& a, const AlarmRows& r) {
    const int c = r.label_col;
    b.label(r.row, c, aligned(" Normal Message:", c));
    b.message_row(r.row, 18, r.normal_value, &a.normal_message, r.normal_number_prompt, r.number_range);
    b.label(r.row + 1, c, aligned("  Alarm Message:", c));
    b.message_row(r.row + 1, 18, r.alarm_value, &a.alarm_message, r.alarm_number_prompt, r.number_range);
    b.call_lists(r.row + 2, c, aligned("      Call List:  A:    B:    C:", c), aligned("      Call List:  A:", c),
                 a.call_lists, "Select the call list(s) for this alarm - 0 to 10");
    b.label(r.row + 3, c, aligned("       Overdial:", c));
    b.field({.row = static_cast<std::int16_t>(r.row + 3), .col = 18, .kind = FIELD_PHONE, .width = 16,
             .prompt = "Only used for 'Overdial' or 'Radio DTMF' type calls", .str = a.overdial,
             .str_size = sizeof a.overdial});
}

void add_paging_row(FormBuilder& b, AlarmWork& a, int row, int label_col, const char* prompt) {
    b.label(row, label_col, " Paging Text:", WHEN_PAGING);
    b.field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(label_col + 14),
             .kind = FIELD_TEXT, .width = 40, .prompt = prompt, .str = a.paging_text,
             .str_size = sizeof a.paging_text},
            WHEN_PAGING);
}

PointEditor::PointEditor(PointKind kind, int index, const AlarmCodes& codes)
    : alarm{}, number_(index + 1), source_(alarm_source(kind, index + 1)), codes_(codes) {
    load_alarm_work(alarm, source_);
    AlarmSettings& a = config.alarms[source_];
    store(codes.alarm_enable, STORE_I16, &a.alarm_enable, &alarm.alarm_enable);
    store(codes.self_clear, STORE_I16, &a.self_clear, &alarm.self_clear);
    store(codes.normal_message, STORE_I16, &a.normal_message, &alarm.normal_message);
    store(codes.alarm_message, STORE_I16, &a.alarm_message, &alarm.alarm_message);
    store(codes.call_lists, STORE_LIST3, a.call_lists, alarm.call_lists);
}

void PointEditor::store(const char* code, StoreKind kind, void* stored, const void* working, int size) {
    // The tail entries need two places; an overlong table is a fault of the editor.
    if (store_count_ >= POINT_STORE_MAX - 2) return;
    store_[store_count_++] = {code, kind, stored, working, size};
}

int PointEditor::run(const EditorWindow& window, EditorValidate validate, const void* context) {
    StoreEntry table[POINT_STORE_MAX];
    int count = 0;
    for (int i = 0; i < store_count_; ++i) table[count++] = store_[i];
    table[count++] = {codes_.paging_text, STORE_TEXT, config.paging_text[source_], alarm.paging_text, 40};
    table[count++] = {codes_.overdial, STORE_TEXT, config.overdial[source_], alarm.overdial, 16};
    EditorSpec spec{window.title, window.col, window.row, window.width, window.height, window.help_chapter,
                    number_, form.items, form.count, table, count, validate, context};
    return run_item_editor(spec);
}

} // namespace kova
