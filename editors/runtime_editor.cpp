// Run-time meters: pick list and the editor of one meter.
#include "config/config_image.h"
#include "editors/editors.h"
#include "editors/io_editors.h"
#include "editors/point_editor.h"
#include "services/help_chapters.h"
#include "ui/editor_pattern.h"
#include "ui/pick_list.h"

namespace kova {

namespace {

// Edits one run-time meter on a working copy, so the stored point is not touched while the user
// types. runtime_meter_editor loads the point into a RuntimeWork, registers each stored value with
// its working twin in a PointEditor, has build_fields bind the form's fields to those same working
// members, and then runs the form. The alarm settings take the same path through the editor's own
// AlarmWork. Fields and store entries hold addresses, so everything must be registered and built
// before run() and stay alive until it returns.
struct RuntimeWork {
    char name[16];
    HoursMinutes alarm_time;
    HoursMinutes reset_time;
    std::int16_t in_use;
};

// The codes are distinct from 280, 281, 282 and 295, which runtime_meter_editor gives to the
// point's own values.
const AlarmCodes RUNTIME_CODES = {
    .alarm_enable = "283", .self_clear = "284", .normal_message = "286", .alarm_message = "287",
    .call_lists = "285", .paging_text = "288", .overdial = "289",
};

// "Hours:" and "Minutes:" of one time on one row.
void add_time(FormBuilder& b, int row, const char* label, const char* hours_prompt, const char* minutes_prompt,
              HoursMinutes& t) {
    // Braces reject a narrowing from a non-constant int, so the row is converted once for both
    // fields.
    const auto r = static_cast<std::int16_t>(row);
    b.label(row, 0, label);
    b.field({.row = r, .col = 24, .kind = FIELD_LONG, .width = 3, .prompt = hours_prompt, .range = "(0,999)",
             .i32 = &t.hours});
    b.label(row, 32, "Minutes:");
    // Hours and minutes are checked separately and nothing carries over: 90 minutes has to be
    // entered as 1 and 30.
    b.field({.row = r, .col = 40, .kind = FIELD_LONG, .width = 2, .prompt = minutes_prompt, .range = "(0,59)",
             .i32 = &t.minutes});
}

void build_fields(FormBuilder& b, RuntimeWork& w, AlarmWork& a) {
    b.numbered_label(1, 0, "   Input Number:  %d");
    b.next_previous(1, 22, 34);
    b.label(2, 0, "     Input Name:");
    // The width of 15 leaves the last byte of name[16] for the terminator.
    b.field({.row = 2, .col = 18, .kind = FIELD_TEXT, .width = 15, .prompt = "Enter input's name for LCD display",
             .str = w.name, .str_size = sizeof w.name});
    b.enabled_pair(3, 0, "   Activate I/O:", 18, 34, "runtime_alarm", "Enable this input to display or play status",
                   "Disable this input to display or play status", &w.in_use);
    add_self_clear_row(b, a, 4, 0, 34);
    b.enabled_pair(5, 0, "   Alarm Report:", 18, 34, "runtime_enable", "Enable this input to use the call list",
                   "Disable this input from accessing the call list", &a.alarm_enable);
    add_time(b, 6, "     Alarm Time:  Hours:", "Elapsed time that generates an alarm - 0 to 999",
             "Elapsed time that generates an alarm - 0 to 59", w.alarm_time);
    add_time(b, 7, "     Reset Time:  Hours:", "Reset meter to '0' on elapsed time of - 0 to 999",
             "Reset meter to '0' on elapsed time of - 0 to 59", w.reset_time);
    // The block starts at row 8 and the paging row follows at 12, so it has rows 8 to 11 to
    // itself.
    add_alarm_rows(b, a,
                   {.label_col = 0, .row = 8, .normal_value = 51, .alarm_value = 53,
                    .normal_number_prompt = "Enter the normal voice message for this I/O - 0 to 99",
                    .alarm_number_prompt = "Enter the alarm voice message for this I/O - 0 to 99",
                    .number_range = "(0,99)"});
    add_paging_row(b, a, 12, 0);
    b.save_cancel(14, 16, 30);
}

} // namespace

int runtime_meter_editor(int index, int) {
    // An index outside the table returns 0 before any reference into it is formed.
    if (index < 0 || index >= RUNTIME_COUNT) return 0;
    RuntimePoint& p = config.runtimes[index];

    RuntimeWork w{};
    copy_text(w.name, p.name, 15);
    load_hours_minutes(w.alarm_time, p.alarm_time);
    load_hours_minutes(w.reset_time, p.reset_time);
    w.in_use = pair_working(p.in_use);

    PointEditor e(PointKind::Runtime, index, RUNTIME_CODES);
    e.store("280", STORE_I16, &p.in_use, &w.in_use);
    e.store("281", STORE_HHMM, &p.alarm_time, &w.alarm_time);
    e.store("282", STORE_HHMM, &p.reset_time, &w.reset_time);
    e.store("295", STORE_TEXT, p.name, w.name, 15);
    // The alarm rows bind to e.alarm, so the editor must exist before the form is built.
    build_fields(e.form, w, e.alarm);
    return e.run({.title = "RUN TIME METERS", .col = 22, .row = 5, .width = 55, .height = 16,
                  .help_chapter = HELP_CHAPTER_RUNTIME});
}

void edit_runtime_meters() { run_pick_list(PICK_RUNTIMES, runtime_meter_editor); }

} // namespace kova
