// Analog inputs: pick list and the editor of one input.
#include "config/config_image.h"
#include "editors/editors.h"
#include "editors/io_editors.h"
#include "editors/point_editor.h"
#include "services/help_chapters.h"
#include "ui/editor_pattern.h"
#include "ui/pick_list.h"
#include "services/ui_services.h"

namespace kova {

namespace {

// Working copies of one input, edited by the form while the stored point stays as it was. The text
// buffers have one character more than the lengths 15 and 5 used for the fields, the copies and
// the store entries.
struct AnalogWork {
    char name[16];
    char units[6];
    float low_value, high_value, set_point, hysteresis;
    std::int16_t alarm_delay;
    std::int16_t in_use, analog_type, alarm_level;
};

// self_clear is set, so alarm_store_head would give five entries for these codes, matching the
// Self Clearing row that build_fields adds.
const AlarmCodes ANALOG_CODES = {
    .alarm_enable = "248", .self_clear = "249", .normal_message = "251", .alarm_message = "252",
    .call_lists = "250", .paging_text = "253", .overdial = "254",
};

// The prompts below spell out the same limits, so a change here has to be made there too.
const char* const DECIMAL_RANGE = "(-1000000,1000000)";

void add_decimal(FormBuilder& b, int row, int col, int width, const char* prompt, float* value) {
    b.field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(col), .kind = FIELD_DECIMAL,
             .width = static_cast<std::int16_t>(width), .prompt = prompt, .range = DECIMAL_RANGE, .f32 = value});
}

// Binds the form's rows to w and a by address; both must outlive the form. Rows are counted from 0
// to 15, which fills the editor's height of 16.
void build_fields(FormBuilder& b, AnalogWork& w, AlarmWork& a) {
    b.numbered_label(0, 1, "  Input Number:  %d");
    b.next_previous(0, 25, 37);
    b.label(1, 1, "    Input Name:");
    b.field({.row = 1, .col = 18, .kind = FIELD_TEXT, .width = 15, .prompt = "Enter the name of this input",
             .str = w.name, .str_size = sizeof w.name});
    b.enabled_pair(2, 1, "Activate Input:", 18, 35, "analog_alarm", "Enable this input to display or play status",
                   "Disable this input", &w.in_use);
    add_self_clear_row(b, a, 3, 1, 35);
    b.enabled_pair(4, 1, "  Alarm Report:", 18, 35, "analog_enable", "Enable this input to use the call list",
                   "Disable this input from accessing the call list", &a.alarm_enable);
    b.label(5, 1, "   Analog Type:");
    // The two choices share one variable: picking the first stores 0 and the second 1. The alarm
    // level in row 9 works the same way.
    b.choice(5, 18, "0-5 VOLT", "Space or click to select voltage or current", "analog_type", 0, &w.analog_type);
    b.choice(5, 35, "4-20 MILLIAMP", "Space or click to select voltage or current", "analog_type", 1,
             &w.analog_type);
    b.label(6, 1, "     Low Value:");
    // Low and high value give the scale in the user's units: the reading at the bottom of the
    // signal (0 V or 4 mA) and at its top (5 V or 20 mA). Setpoint and hysteresis are in these
    // units too.
    add_decimal(b, 6, 18, 12, "Enter units value at 0VDC or 4mA: (-1000000,1000000)", &w.low_value);
    b.label(6, 29, "     Setpoint:");
    add_decimal(b, 6, 45, 12, "Enter alarm setpoint value: (-1000000,1000000)", &w.set_point);
    b.label(7, 1, "    High Value:");
    add_decimal(b, 7, 18, 12, "Enter units value at 5VDC or 20mA: (-1000000,1000000)", &w.high_value);
    b.label(7, 29, "   Hysteresis:");
    add_decimal(b, 7, 45, 11, "Enter alarm hysteresis value: (-1000000,1000000)", &w.hysteresis);
    b.label(8, 1, "   Input Units:");
    b.field({.row = 8, .col = 18, .kind = FIELD_TEXT, .width = 5,
             .prompt = "Enter the units of measure for this input", .str = w.units, .str_size = sizeof w.units});
    b.label(8, 29, "  Alarm Delay:");
    // The limits of the delay are given to the field alone; validate does not look at it.
    b.field({.row = 8, .col = 45, .kind = FIELD_INT, .width = 4,
             .prompt = "Seconds input must be active to send alarm - 1 to 6000", .range = "(1,6000)",
             .i16 = &w.alarm_delay});
    b.label(8, 50, "seconds");
    b.label(9, 1, "   Alarm Level:");
    b.choice(9, 18, "HIGH", "Use space bar to select alarm on Over or Under setpoint", "alarm_hiorlow", 0,
             &w.alarm_level);
    b.choice(9, 35, "LOW", "Use space bar to select alarm on Over or Under setpoint", "alarm_hiorlow", 1,
             &w.alarm_level);
    // The block takes four rows from 10: normal and alarm message, call lists, overdial. The
    // paging text and the buttons follow at 14 and 15, so a row added to the block would run into
    // them.
    add_alarm_rows(b, a,
                   {.label_col = 1, .row = 10, .normal_value = 51, .alarm_value = 53,
                    .normal_number_prompt = "Enter normal voice message number - 0 to 99",
                    .alarm_number_prompt = "Enter the alarm voice message number - 0 to 99",
                    .number_range = "(0,99)"});
    add_paging_row(b, a, 14, 1, "Enter the text message to be sent to a display pager");
    b.save_cancel(15, 17, 32);
}

// context is the AnalogWork handed to e.run. Returns 1 to accept the values; otherwise it shows
// the error dialog for the code and returns 0.
int validate(const void* context) {
    const AnalogWork& w = *static_cast<const AnalogWork*>(context);
    const int code = analog_scaling_error(w.low_value, w.high_value, w.set_point, w.hysteresis, w.alarm_level);
    if (code == 0) return 1;
    ui().general_error_dialog(code);
    return 0;
}

} // namespace

// Returns 10 when the scale is reversed, 9 when the setpoint or the hysteresis does not fit it,
// and 0 when the values agree. The order matters: the later tests assume low is not above high.
int analog_scaling_error(float low, float high, float set_point, float hysteresis, std::int16_t level) {
    // Widened to double so that the differences below are not rounded to float precision before
    // they are compared.
    const double l = low, h = high, p = set_point, y = hysteresis;
    if (l > h) return 10;
    if (p < l || p > h) return 9;
    // For a HIGH alarm (level 0) the hysteresis reaches down from the setpoint and must stay on
    // the scale. With 0 to 100 and a setpoint of 80 it may be up to 80, and 90 gives 9.
    if (level == 0 && y > p - l) return 9;
    // For a LOW alarm it reaches up instead: with the same scale and setpoint up to 20 fits, and
    // 30 gives 9.
    if (level != 0 && y > h - p) return 9;
    return 0;
}

// Loads the working copies, lists what is to be stored, builds the form and runs it. An index
// outside the table gives 0 without opening a form.
int analog_input_editor(int index, int) {
    if (index < 0 || index >= ANALOG_COUNT) return 0;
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

    // The editor brings its own form and alarm working copies, which build_fields uses, so it has
    // to exist before that call.
    PointEditor e(PointKind::Analog, index, ANALOG_CODES);
    // Each entry ties a command code to the stored value and its working copy. The kind must match
    // the type of both, as the entry is given bare pointers.
    e.store("240", STORE_I16, &p.in_use, &w.in_use);
    e.store("241", STORE_I16, &p.analog_type, &w.analog_type);
    e.store("242", STORE_F32, &p.low_value, &w.low_value);
    e.store("243", STORE_F32, &p.high_value, &w.high_value);
    e.store("244", STORE_F32, &p.set_point, &w.set_point);
    e.store("245", STORE_F32, &p.hysteresis, &w.hysteresis);
    e.store("246", STORE_I16, &p.alarm_level, &w.alarm_level);
    e.store("247", STORE_I16, &p.alarm_delay, &w.alarm_delay);
    e.store("258", STORE_TEXT, p.name, w.name, 15);
    e.store("259", STORE_TEXT, p.units, w.units, 5);
    build_fields(e.form, w, e.alarm);
    // w is passed as the context for validate, which casts it back to AnalogWork; another type
    // here would compile and be misread.
    return e.run({.title = "ANALOG INPUTS", .col = 19, .row = 5, .width = 58, .height = 16,
                  .help_chapter = HELP_CHAPTER_ANALOG}, validate, &w);
}

void edit_analog_inputs() { run_pick_list(PICK_ANALOG, analog_input_editor); }

} // namespace kova
