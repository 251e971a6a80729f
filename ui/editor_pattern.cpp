#include "ui/editor_pattern.h"

#include <cstdio>
#include <cstring>

#include "config/config_image.h"
#include "ui/form_keys.h"
#include "ui/message_selector.h"
#include "ui/ui_services.h"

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

int alarm_head_entries(StoreEntry* out, AlarmWork& w, int source, const AlarmCodes& codes) {
    AlarmSettings& a = config.alarms[source];
    out[0] = {codes.alarm_enable, STORE_I16, &a.alarm_enable, &w.alarm_enable, 0};
    out[1] = {codes.self_clear, STORE_I16, &a.self_clear, &w.self_clear, 0};
    out[2] = {codes.normal_message, STORE_I16, &a.normal_message, &w.normal_message, 0};
    out[3] = {codes.alarm_message, STORE_I16, &a.alarm_message, &w.alarm_message, 0};
    out[4] = {codes.call_lists, STORE_LIST3, a.call_lists, w.call_lists, 0};
    return 5;
}

int alarm_tail_entries(StoreEntry* out, AlarmWork& w, int source, const AlarmCodes& codes) {
    out[0] = {codes.paging_text, STORE_TEXT, config.paging_text[source], w.paging_text, 40};
    out[1] = {codes.overdial, STORE_TEXT, config.overdial[source], w.overdial, 16};
    return 2;
}

} // namespace kova
