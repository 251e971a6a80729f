// Pulse counters: pick list and the editor of one counter.
#include "config/config_image.h"
#include "editors/editors.h"
#include "editors/io_editors.h"
#include "editors/point_editor.h"
#include "services/help_chapters.h"
#include "ui/editor_pattern.h"
#include "ui/pick_list.h"

namespace kova {

namespace {

// Working copies bound to the form's fields, so editing leaves the configuration alone; the store
// entries pair them with the stored values. The name holds 15 characters and a terminator.
struct CounterWork {
    char name[16];
    std::int32_t alarm_count;
    std::int32_t reset_count;
    std::int16_t in_use;
};

// PointEditor keeps a reference to this table and reads it again in run(), so it has to outlive
// the editor; a temporary would not do.
const AlarmCodes COUNTER_CODES = {
    .alarm_enable = "263", .self_clear = "264", .normal_message = "266", .alarm_message = "267",
    .call_lists = "265", .paging_text = "268", .overdial = "269",
};

// The range string keeps the count within 0 to 65535, which fits the five columns of the field and
// cannot turn the signed working copy negative.
void add_count(FormBuilder& b, int row, const char* label, const char* prompt, std::int32_t* count) {
    b.label(row, 0, label);
    b.field({.row = static_cast<std::int16_t>(row), .col = 18, .kind = FIELD_LONG, .width = 5, .prompt = prompt,
             .range = "(0,65535)", .i32 = count});
}

// The fields hold the addresses of w and a, so both must stay in place until the form has run. The
// alarm rows start at 8 and the next row used here is 12.
void build_fields(FormBuilder& b, CounterWork& w, AlarmWork& a) {
    b.numbered_label(1, 0, "   Input Number:  %d");
    b.next_previous(1, 24, 36);
    b.label(2, 0, "     Input Name:");
    b.field({.row = 2, .col = 18, .kind = FIELD_TEXT, .width = 15, .prompt = "Enter input's name for LCD display",
             .str = w.name, .str_size = sizeof w.name});
    b.enabled_pair(3, 0, "   Activate I/O:", 18, 34, "i/o_enable", "Enable this input to display or play status",
                   "Disable this input", &w.in_use);
    add_self_clear_row(b, a, 4, 0, 34);
    b.enabled_pair(5, 0, "   Alarm Report:", 18, 34, "alarm_enable", "Enable call list for this input",
                   "Disable call list for this input", &a.alarm_enable);
    // The form takes a reset count of 0 although its prompt names 1 as the least value.
    add_count(b, 6, "    Alarm Count:", "Enter the count which initiates an alarm - 0 to 65535", &w.alarm_count);
    add_count(b, 7, "    Reset Count:", "Reset the count to zero after 1 to 65535 counts", &w.reset_count);
    add_alarm_rows(b, a,
                   {.label_col = 0, .row = 8, .normal_value = 51, .alarm_value = 53,
                    .normal_number_prompt = "Enter the normal voice message number - 0 to 99",
                    .alarm_number_prompt = "Enter the alarm voice message number - 0 to 99",
                    .number_range = "(0,99)"});
    add_paging_row(b, a, 12, 0);
    b.save_cancel(14, 16, 30);
}

} // namespace

// Returns 0 for an index outside the table, without opening a form. Otherwise the result of the
// form goes back to the pick list unchanged.
int pulse_counter_editor(int index, int) {
    if (index < 0 || index >= COUNTER_COUNT) return 0;
    CounterPoint& p = config.counters[index];

    CounterWork w{};
    copy_text(w.name, p.name, 15);
    w.alarm_count = static_cast<std::int32_t>(p.alarm_count);
    w.reset_count = static_cast<std::int32_t>(p.reset_count);
    w.in_use = pair_working(p.in_use);

    // Built before the fields, because its constructor loads the alarm settings that build_fields
    // then binds to the form.
    PointEditor e(PointKind::Counter, index, COUNTER_CODES);
    // Entries and fields must both be in place before run(), which reads them as they stand. The
    // size is given for the text entry, where it limits the name to 15 characters.
    e.store("260", STORE_I16, &p.in_use, &w.in_use);
    e.store("261", STORE_U32, &p.alarm_count, &w.alarm_count);
    e.store("262", STORE_U32, &p.reset_count, &w.reset_count);
    e.store("275", STORE_TEXT, p.name, w.name, 15);
    build_fields(e.form, w, e.alarm);
    return e.run({.title = "PULSE COUNTERS", .col = 22, .row = 5, .width = 55, .height = 16,
                  .help_chapter = HELP_CHAPTER_COUNTER});
}

void edit_pulse_counters() { run_pick_list(PICK_COUNTERS, pulse_counter_editor); }

} // namespace kova
