// Analog inputs: pick list and the editor of one input.
#include "config/config_image.h"
#include "editors/editors.h"
#include "editors/io_editors.h"
#include "ui/editor_pattern.h"
#include "ui/pick_list.h"
#include "ui/ui_services.h"

namespace kova {

namespace {

struct AnalogWork {
    char name[16];
    char units[6];
    float low_value, high_value, set_point, hysteresis;
    std::int16_t alarm_delay;
    std::int16_t in_use, analog_type, alarm_level;
    AlarmWork alarm;
};

const AlarmCodes analog_codes = {"248", "249", "251", "252", "250", "253", "254"};

const char* const SETPOINT_PROMPT = "Enter alarm setpoint value: (-1000000,1000000)";
const char* const HYSTERESIS_PROMPT = "Enter alarm hysteresis value: (-1000000,1000000)";
const char* const DECIMAL_RANGE = "(-1000000,1000000)";

void build_fields(FormBuilder& b, AnalogWork& w) {
    AlarmWork& a = w.alarm;
    b.label(0, 1, "  Input Number:  %d");
    b.next_previous(0, 25, 37);
    b.label(1, 1, "    Input Name:");
    b.field({.row = 1, .col = 18, .kind = FIELD_TEXT, .width = 15, .prompt = "Enter the name of this input",
             .str = w.name, .str_size = sizeof w.name});
    b.label(2, 1, "Activate Input:");
    b.choice(2, 18, "ENABLED", "Enable this input to display or play status", "analog_alarm", 1, &w.in_use);
    b.choice(2, 35, "DISABLED", "Disable this input", "analog_alarm", 0, &w.in_use);
    b.label(3, 1, " Self Clearing:");
    b.choice(3, 18, "ENABLED", "<SPACE BAR> to enable Self Clearing", "clear_enable", 1, &a.self_clear);
    b.choice(3, 35, "DISABLED", "<SPACE BAR> to disable Self Clearing", "clear_enable", 0, &a.self_clear);
    b.label(4, 1, "  Alarm Report:");
    b.choice(4, 18, "ENABLED", "Enable this input to use the call list", "analog_enable", 1, &a.alarm_enable);
    b.choice(4, 35, "DISABLED", "Disable this input from accessing the call list", "analog_enable", 0,
             &a.alarm_enable);
    b.label(5, 1, "   Analog Type:");
    b.choice(5, 18, "0-5 VOLT", "Space or click to select voltage or current", "analog_type", 0, &w.analog_type);
    b.choice(5, 35, "4-20 MILLIAMP", "Space or click to select voltage or current", "analog_type", 1,
             &w.analog_type);
    b.label(6, 1, "     Low Value:");
    b.field({.row = 6, .col = 18, .kind = FIELD_DECIMAL, .width = 12,
             .prompt = "Enter units value at 0VDC or 4mA: (-1000000,1000000)", .range = DECIMAL_RANGE,
             .f32 = &w.low_value});
    b.label(6, 29, "     Setpoint:");
    b.field({.row = 6, .col = 45, .kind = FIELD_DECIMAL, .width = 12, .prompt = SETPOINT_PROMPT,
             .range = DECIMAL_RANGE, .f32 = &w.set_point});
    b.label(7, 1, "    High Value:");
    b.field({.row = 7, .col = 18, .kind = FIELD_DECIMAL, .width = 12,
             .prompt = "Enter units value at 5VDC or 20mA: (-1000000,1000000)", .range = DECIMAL_RANGE,
             .f32 = &w.high_value});
    b.label(7, 29, "   Hysteresis:");
    b.field({.row = 7, .col = 45, .kind = FIELD_DECIMAL, .width = 11, .prompt = HYSTERESIS_PROMPT,
             .range = DECIMAL_RANGE, .f32 = &w.hysteresis});
    b.label(8, 1, "   Input Units:");
    b.field({.row = 8, .col = 18, .kind = FIELD_TEXT, .width = 5,
             .prompt = "Enter the units of measure for this input", .str = w.units, .str_size = sizeof w.units});
    b.label(8, 29, "  Alarm Delay:");
    b.field({.row = 8, .col = 45, .kind = FIELD_INT, .width = 4,
             .prompt = "Seconds input must be active to send alarm - 1 to 6000", .range = "(1,6000)",
             .i16 = &w.alarm_delay});
    b.label(8, 50, "seconds");
    b.label(9, 1, "   Alarm Level:");
    b.choice(9, 18, "HIGH", "Use space bar to select alarm on Over or Under setpoint", "alarm_hiorlow", 0,
             &w.alarm_level);
    b.choice(9, 35, "LOW", "Use space bar to select alarm on Over or Under setpoint", "alarm_hiorlow", 1,
             &w.alarm_level);
    b.label(10, 1, "Normal Message:");
    b.message_row(10, 18, 51, &a.normal_message, "Enter normal voice message number - 0 to 99", "(0,99)");
    b.label(11, 1, " Alarm Message:");
    b.message_row(11, 18, 53, &a.alarm_message, "Enter the alarm voice message number - 0 to 99", "(0,99)");
    b.call_lists(12, 1, "     Call List:  A:    B:    C:", "     Call List:  A:", a.call_lists,
                 "Select the call list(s) for this alarm - 0 to 10");
    b.label(13, 1, "      Overdial:");
    b.field({.row = 13, .col = 18, .kind = FIELD_PHONE, .width = 16,
             .prompt = "Only used for 'Overdial' or 'Radio DTMF' type calls", .str = a.overdial,
             .str_size = sizeof a.overdial});
    b.label(14, 1, " Paging Text:", WHEN_PAGING);
    b.field({.row = 14, .col = 15, .kind = FIELD_TEXT, .width = 40,
             .prompt = "Enter the text message to be sent to a display pager", .str = a.paging_text,
             .str_size = sizeof a.paging_text},
            WHEN_PAGING);
    b.save_cancel(15, 17, 32);
}

int validate(const void* context) {
    const AnalogWork& w = *static_cast<const AnalogWork*>(context);
    const int code = analog_scaling_error(w.low_value, w.high_value, w.set_point, w.hysteresis, w.alarm_level);
    if (code == 0) return 1;
    ui().general_error_dialog(code);
    return 0;
}

} // namespace

int analog_scaling_error(float low, float high, float set_point, float hysteresis, std::int16_t level) {
    const double l = low, h = high, p = set_point, y = hysteresis;
    if (l > h) return 10;
    if (p < l || p > h) return 9;
    if (level == 0 && y > p - l) return 9;
    if (level != 0 && y > h - p) return 9;
    return 0;
}

int analog_input_editor(int index, int) {
    if (index < 0 || index >= ANALOG_COUNT) return 0;
    const int n = index + 1;
    const int s = alarm_source(PointKind::Analog, n);
    AnalogPoint& p = config.analogs[index];

    AnalogWork w{};
    copy_text(w.name, p.name, 15);
    copy_text(w.units, p.units, 5);
    w.low_value = p.low_value;
    w.high_value = p.high_value;
    w.set_point = p.set_point;
    w.hysteresis = p.hysteresis;
    w.alarm_delay = p.alarm_delay;
    w.in_use = pair_working(p.in_use);
    w.analog_type = pair_working(p.analog_type);
    w.alarm_level = pair_working(p.alarm_level);
    load_alarm_work(w.alarm, s);

    StoreEntry store[17];
    int k = alarm_head_entries(store, w.alarm, s, analog_codes);
    store[k++] = {"240", STORE_I16, &p.in_use, &w.in_use, 0};
    store[k++] = {"241", STORE_I16, &p.analog_type, &w.analog_type, 0};
    store[k++] = {"242", STORE_F32, &p.low_value, &w.low_value, 0};
    store[k++] = {"243", STORE_F32, &p.high_value, &w.high_value, 0};
    store[k++] = {"244", STORE_F32, &p.set_point, &w.set_point, 0};
    store[k++] = {"245", STORE_F32, &p.hysteresis, &w.hysteresis, 0};
    store[k++] = {"246", STORE_I16, &p.alarm_level, &w.alarm_level, 0};
    store[k++] = {"247", STORE_I16, &p.alarm_delay, &w.alarm_delay, 0};
    store[k++] = {"258", STORE_TEXT, p.name, w.name, 15};
    store[k++] = {"259", STORE_TEXT, p.units, w.units, 5};
    k += alarm_tail_entries(store + k, w.alarm, s, analog_codes);

    FormBuilder b;
    build_fields(b, w);
    EditorSpec spec{"ANALOG INPUTS", 19, 5, 58, 16, 38, n, b.items, b.count, store, k, validate, &w};
    return run_item_editor(spec);
}

void edit_analog_inputs() { run_pick_list(PICK_ANALOG, analog_input_editor); }

} // namespace kova
