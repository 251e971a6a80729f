// Pulse counters: pick list and the editor of one counter.
#include "config/config_image.h"
#include "editors/editors.h"
#include "editors/io_editors.h"
#include "ui/editor_pattern.h"
#include "ui/pick_list.h"

namespace kova {

namespace {

struct CounterWork {
    char name[16];
    std::int32_t alarm_count;
    std::int32_t reset_count;
    std::int16_t in_use;
    AlarmWork alarm;
};

const AlarmCodes counter_codes = {"263", "264", "266", "267", "265", "268", "269"};

void build_fields(FormBuilder& b, CounterWork& w) {
    AlarmWork& a = w.alarm;
    b.label(1, 0, "   Input Number:  %d");
    b.next_previous(1, 24, 36);
    b.label(2, 0, "     Input Name:");
    b.field({.row = 2, .col = 18, .kind = FIELD_TEXT, .width = 15, .prompt = "Enter input's name for LCD display",
             .str = w.name, .str_size = sizeof w.name});
    b.label(3, 0, "   Activate I/O:");
    b.choice(3, 18, "ENABLED", "Enable this input to display or play status", "i/o_enable", 1, &w.in_use);
    b.choice(3, 34, "DISABLED", "Disable this input", "i/o_enable", 0, &w.in_use);
    b.label(4, 0, "  Self Clearing:");
    b.choice(4, 18, "ENABLED", "<SPACE BAR> to enable Self Clearing", "clear_enable", 1, &a.self_clear);
    b.choice(4, 34, "DISABLED", "<SPACE BAR> to disable Self Clearing", "clear_enable", 0, &a.self_clear);
    b.label(5, 0, "   Alarm Report:");
    b.choice(5, 18, "ENABLED", "Enable call list for this input", "alarm_enable", 1, &a.alarm_enable);
    b.choice(5, 34, "DISABLED", "Disable call list for this input", "alarm_enable", 0, &a.alarm_enable);
    b.label(6, 0, "    Alarm Count:");
    b.field({.row = 6, .col = 18, .kind = FIELD_LONG, .width = 5,
             .prompt = "Enter the count which initiates an alarm - 0 to 65535", .range = "(0,65535)",
             .i32 = &w.alarm_count});
    b.label(7, 0, "    Reset Count:");
    b.field({.row = 7, .col = 18, .kind = FIELD_LONG, .width = 5,
             .prompt = "Reset the count to zero after 1 to 65535 counts", .range = "(0,65535)",
             .i32 = &w.reset_count});
    b.label(8, 0, " Normal Message:");
    b.message_row(8, 18, 51, &a.normal_message, "Enter the normal voice message number - 0 to 99", "(0,99)");
    b.label(9, 0, "  Alarm Message:");
    b.message_row(9, 18, 53, &a.alarm_message, "Enter the alarm voice message number - 0 to 99", "(0,99)");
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

int pulse_counter_editor(int index, int) {
    if (index < 0 || index >= COUNTER_COUNT) return 0;
    const int n = index + 1;
    const int s = alarm_source(PointKind::Counter, n);
    CounterPoint& p = config.counters[index];

    CounterWork w{};
    copy_text(w.name, p.name, 15);
    w.alarm_count = static_cast<std::int32_t>(p.alarm_count);
    w.reset_count = static_cast<std::int32_t>(p.reset_count);
    w.in_use = pair_working(p.in_use);
    load_alarm_work(w.alarm, s);

    StoreEntry store[11];
    int k = alarm_head_entries(store, w.alarm, s, counter_codes);
    store[k++] = {"260", STORE_I16, &p.in_use, &w.in_use, 0};
    store[k++] = {"261", STORE_U32, &p.alarm_count, &w.alarm_count, 0};
    store[k++] = {"262", STORE_U32, &p.reset_count, &w.reset_count, 0};
    store[k++] = {"275", STORE_TEXT, p.name, w.name, 15};
    k += alarm_tail_entries(store + k, w.alarm, s, counter_codes);

    FormBuilder b;
    build_fields(b, w);
    EditorSpec spec{"PULSE COUNTERS", 22, 5, 55, 16, 43, n, b.items, b.count, store, k};
    return run_item_editor(spec);
}

void edit_pulse_counters() { run_pick_list(PICK_COUNTERS, pulse_counter_editor); }

} // namespace kova
