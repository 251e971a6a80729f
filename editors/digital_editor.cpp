// Digital inputs / outputs: pick list and the editor of one point.
#include "config/config_image.h"
#include "editors/editors.h"
#include "editors/io_editors.h"
#include "ui/editor_pattern.h"
#include "ui/pick_list.h"

namespace kova {

namespace {

struct DigitalWork {
    char name[16];
    char normal_text[16];
    char alarm_text[16];
    std::int32_t alarm_delay;   // tenths of a second
    std::int16_t in_use;
    std::int16_t io_mode;       // 0 normally open, 2 output, 1 normally closed
    AlarmWork alarm;
};

const AlarmCodes digital_codes = {"223", "224", "226", "227", "225", "228", "229"};
const std::int16_t io_modes[] = {0, 2, 1};

void build_fields(FormBuilder& b, DigitalWork& w) {
    AlarmWork& a = w.alarm;
    b.label(0, 0, "   Input Number:  %d");
    b.next_previous(0, 24, 36);
    b.label(1, 0, "     Input Name:");
    b.field({.row = 1, .col = 18, .kind = FIELD_TEXT, .width = 15, .prompt = "Enter input's name for LCD display",
             .str = w.name, .str_size = sizeof w.name});
    b.label(2, 0, "   Activate I/O:");
    b.choice(2, 18, "ENABLED", "Enable this input to display or play status", "i/o_enable", 1, &w.in_use);
    b.choice(2, 39, "DISABLED", "Disable this input", "i/o_enable", 0, &w.in_use);
    b.label(3, 0, "  Self Clearing:");
    b.choice(3, 18, "ENABLED", "<SPACE BAR> to enable Self Clearing", "clear_enable", 1, &a.self_clear);
    b.choice(3, 39, "DISABLED", "<SPACE BAR> to disable Self Clearing", "clear_enable", 0, &a.self_clear);
    b.label(4, 0, "   Alarm Report:");
    b.choice(4, 18, "ENABLED", "Enable call list for this input", "alarm_enable", 1, &a.alarm_enable);
    b.choice(4, 39, "DISABLED", "Disable call list for this input", "alarm_enable", 0, &a.alarm_enable);
    b.label(5, 0, "       I/O Mode:");
    b.choice(5, 18, "NORMALLY OPEN", "Alarm on closure or logic low", "input_type", 0, &w.io_mode);
    b.choice(5, 39, "OUTPUT", "Configure this I/O as an output", "input_type", 2, &w.io_mode);
    b.choice(6, 18, "NORMALLY CLOSED", "Alarm on open or logic high", "input_type", 1, &w.io_mode);
    b.label(7, 0, "    Alarm Delay:");
    b.label(7, 25, " seconds");
    b.field({.row = 7, .col = 18, .kind = FIELD_LONG, .text = "#####.#",
             .prompt = "Input debounce or output momentary time - 0.0 to 6000.0", .range = "(0,60000)",
             .is_signed = true, .i32 = &w.alarm_delay});
    b.label(8, 0, " Normal Message:");
    b.message_row(8, 18, 53, &a.normal_message, "Voice message number", nullptr);
    b.label(9, 0, "  Alarm Message:");
    b.message_row(9, 18, 51, &a.alarm_message, "Voice message number", nullptr);
    b.call_lists(10, 0, "      Call List:  A:    B:    C:", "      Call List:  A:", a.call_lists,
                 "Select the call list(s) for this alarm - 0 to 10");
    b.label(11, 0, "       Overdial:");
    b.field({.row = 11, .col = 18, .kind = FIELD_PHONE, .width = 16,
             .prompt = "Only used for 'Overdial' or 'Radio DTMF' type calls", .str = a.overdial,
             .str_size = sizeof a.overdial});
    b.label(12, 0, "    Normal Text:");
    b.field({.row = 12, .col = 18, .kind = FIELD_TEXT, .width = 15,
             .prompt = "Enter normal message text for LCD display", .str = w.normal_text,
             .str_size = sizeof w.normal_text});
    b.label(13, 0, "     Alarm Text:");
    b.field({.row = 13, .col = 18, .kind = FIELD_TEXT, .width = 15,
             .prompt = "Enter alarm message text for LCD display", .str = w.alarm_text,
             .str_size = sizeof w.alarm_text});
    b.label(14, 0, " Paging Text:", WHEN_PAGING);
    b.field({.row = 14, .col = 14, .kind = FIELD_TEXT, .width = 40, .prompt = "Enter text for display pager",
             .str = a.paging_text, .str_size = sizeof a.paging_text},
            WHEN_PAGING);
    b.save_cancel(15, 16, 30);
}

} // namespace

int digital_point_editor(int index, int) {
    if (index < 0 || index >= DIGITAL_COUNT) return 0;
    const int n = index + 1;
    const int s = alarm_source(PointKind::Digital, n);
    DigitalPoint& p = config.digital[index];

    DigitalWork w{};
    copy_text(w.name, p.name, 15);
    copy_text(w.normal_text, p.normal_text, 15);
    copy_text(w.alarm_text, p.alarm_text, 15);
    w.alarm_delay = p.alarm_delay;
    w.in_use = pair_working(p.in_use);
    // An unknown stored mode shows NORMALLY OPEN and so counts as changed.
    w.io_mode = group_working(p.io_mode, io_modes, 3, 0);
    load_alarm_work(w.alarm, s);

    StoreEntry store[13];
    int k = alarm_head_entries(store, w.alarm, s, digital_codes);
    store[k++] = {"220", STORE_I16, &p.in_use, &w.in_use, 0};
    store[k++] = {"221", STORE_I16, &p.io_mode, &w.io_mode, 0};
    store[k++] = {"222", STORE_I32, &p.alarm_delay, &w.alarm_delay, 0};
    store[k++] = {"235", STORE_TEXT, p.name, w.name, 15};
    store[k++] = {"237", STORE_TEXT, p.alarm_text, w.alarm_text, 15};
    store[k++] = {"236", STORE_TEXT, p.normal_text, w.normal_text, 15};
    k += alarm_tail_entries(store + k, w.alarm, s, digital_codes);

    FormBuilder b;
    build_fields(b, w);
    EditorSpec spec{"DIGITAL INPUT / OUTPUTS", 21, 5, 56, 16, 34, n, b.items, b.count, store, k};
    return run_item_editor(spec);
}

void edit_digital_io() { run_pick_list(PICK_DIGITAL, digital_point_editor); }

} // namespace kova
