// Run-time meters: pick list and the editor of one meter.
#include "config/config_image.h"
#include "editors/editors.h"
#include "editors/io_editors.h"
#include "ui/editor_pattern.h"
#include "ui/pick_list.h"

namespace kova {

namespace {

struct RuntimeWork {
    char name[16];
    HoursMinutes alarm_time;
    HoursMinutes reset_time;
    std::int16_t in_use;
    AlarmWork alarm;
};

const AlarmCodes runtime_codes = {"283", "284", "286", "287", "285", "288", "289"};

void build_fields(FormBuilder& b, RuntimeWork& w) {
    AlarmWork& a = w.alarm;
    b.label(1, 0, "   Input Number:  %d");
    b.next_previous(1, 22, 34);
    b.label(2, 0, "     Input Name:");
    b.field({.row = 2, .col = 18, .kind = FIELD_TEXT, .width = 15, .prompt = "Enter input's name for LCD display",
             .str = w.name, .str_size = sizeof w.name});
    b.label(3, 0, "   Activate I/O:");
    b.choice(3, 18, "ENABLED", "Enable this input to display or play status", "runtime_alarm", 1, &w.in_use);
    b.choice(3, 34, "DISABLED", "Disable this input to display or play status", "runtime_alarm", 0, &w.in_use);
    b.label(4, 0, "  Self Clearing:");
    b.choice(4, 18, "ENABLED", "<SPACE BAR> to enable Self Clearing", "clear_enable", 1, &a.self_clear);
    b.choice(4, 34, "DISABLED", "<SPACE BAR> to disable Self Clearing", "clear_enable", 0, &a.self_clear);
    b.label(5, 0, "   Alarm Report:");
    b.choice(5, 18, "ENABLED", "Enable this input to use the call list", "runtime_enable", 1, &a.alarm_enable);
    b.choice(5, 34, "DISABLED", "Disable this input from accessing the call list", "runtime_enable", 0,
             &a.alarm_enable);
    b.label(6, 0, "     Alarm Time:  Hours:");
    b.field({.row = 6, .col = 24, .kind = FIELD_LONG, .width = 3,
             .prompt = "Elapsed time that generates an alarm - 0 to 999", .range = "(0,999)",
             .i32 = &w.alarm_time.hours});
    b.label(6, 32, "Minutes:");
    b.field({.row = 6, .col = 40, .kind = FIELD_LONG, .width = 2,
             .prompt = "Elapsed time that generates an alarm - 0 to 59", .range = "(0,59)",
             .i32 = &w.alarm_time.minutes});
    b.label(7, 0, "     Reset Time:  Hours:");
    b.field({.row = 7, .col = 24, .kind = FIELD_LONG, .width = 3,
             .prompt = "Reset meter to '0' on elapsed time of - 0 to 999", .range = "(0,999)",
             .i32 = &w.reset_time.hours});
    b.label(7, 32, "Minutes:");
    b.field({.row = 7, .col = 40, .kind = FIELD_LONG, .width = 2,
             .prompt = "Reset meter to '0' on elapsed time of - 0 to 59", .range = "(0,59)",
             .i32 = &w.reset_time.minutes});
    b.label(8, 0, " Normal Message:");
    b.message_row(8, 18, 51, &a.normal_message, "Enter the normal voice message for this I/O - 0 to 99", "(0,99)");
    b.label(9, 0, "  Alarm Message:");
    b.message_row(9, 18, 53, &a.alarm_message, "Enter the alarm voice message for this I/O - 0 to 99", "(0,99)");
    b.call_lists(10, 0, "      Call List:  A:    B:    C:", "      Call List:  A:", a.call_lists,
                 "Select the call list(s) for this alarm - 0 to 10");
    b.label(11, 0, "       Overdial:");
    b.field({.row = 11, .col = 18, .kind = FIELD_PHONE, .width = 16,
             .prompt = "Only used for 'Overdial' or 'Radio DTMF' type calls", .str = a.overdial,
             .str_size = sizeof a.overdial});
    b.label(12, 0, " Paging Text:", WHEN_PAGING);
    b.field({.row = 12, .col = 14, .kind = FIELD_TEXT, .width = 40, .prompt = "Enter text for display pager",
             .str = a.paging_text, .str_size = sizeof a.paging_text},
            WHEN_PAGING);
    b.save_cancel(14, 16, 30);
}

} // namespace

int runtime_meter_editor(int index, int) {
    if (index < 0 || index >= RUNTIME_COUNT) return 0;
    const int n = index + 1;
    const int s = alarm_source(PointKind::Runtime, n);
    RuntimePoint& p = config.runtimes[index];

    RuntimeWork w{};
    copy_text(w.name, p.name, 15);
    load_hours_minutes(w.alarm_time, p.alarm_time);
    load_hours_minutes(w.reset_time, p.reset_time);
    w.in_use = pair_working(p.in_use);
    load_alarm_work(w.alarm, s);

    StoreEntry store[11];
    int k = alarm_head_entries(store, w.alarm, s, runtime_codes);
    store[k++] = {"280", STORE_I16, &p.in_use, &w.in_use, 0};
    store[k++] = {"281", STORE_HHMM, &p.alarm_time, &w.alarm_time, 0};
    store[k++] = {"282", STORE_HHMM, &p.reset_time, &w.reset_time, 0};
    store[k++] = {"295", STORE_TEXT, p.name, w.name, 15};
    k += alarm_tail_entries(store + k, w.alarm, s, runtime_codes);

    FormBuilder b;
    build_fields(b, w);
    EditorSpec spec{"RUN TIME METERS", 22, 5, 55, 16, 47, n, b.items, b.count, store, k};
    return run_item_editor(spec);
}

void edit_runtime_meters() { run_pick_list(PICK_RUNTIMES, runtime_meter_editor); }

} // namespace kova
