// Digital inputs / outputs: pick list and the editor of one point.
#include "config/config_image.h"
#include "editors/editors.h"
#include "editors/io_editors.h"
#include "editors/point_editor.h"
#include "services/help_chapters.h"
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
};

const AlarmCodes DIGITAL_CODES = {
    .alarm_enable = "223", .self_clear = "224", .normal_message = "226", .alarm_message = "227",
    .call_lists = "225", .paging_text = "228", .overdial = "229",
};
// The modes group_working accepts, in the order the form shows them. They have to match the values
// of the three I/O mode choices, and the count of 3 passed with them has to match this table.
const std::int16_t IO_MODES[] = {0, 2, 1};

// The buffer arrives as a plain pointer, so sizeof cannot give its size and 16 is written out. A
// caller must pass a buffer of at least 16 bytes.
void add_lcd_text(FormBuilder& b, int row, const char* label, const char* prompt, char* text) {
    b.label(row, 0, label);
    b.field({.row = static_cast<std::int16_t>(row), .col = 18, .kind = FIELD_TEXT, .width = 15, .prompt = prompt,
             .str = text, .str_size = 16});
}

// Rows 0 to 15 are used, one more at the top than the counter form, since two LCD texts stand
// between the alarm rows and the paging row.
void build_fields(FormBuilder& b, DigitalWork& w, AlarmWork& a) {
    b.numbered_label(0, 0, "   Input Number:  %d");
    b.next_previous(0, 24, 36);
    add_lcd_text(b, 1, "     Input Name:", "Enter input's name for LCD display", w.name);
    b.enabled_pair(2, 0, "   Activate I/O:", 18, 39, "i/o_enable", "Enable this input to display or play status",
                   "Disable this input", &w.in_use);
    add_self_clear_row(b, a, 3, 0, 39);
    b.enabled_pair(4, 0, "   Alarm Report:", 18, 39, "alarm_enable", "Enable call list for this input",
                   "Disable call list for this input", &a.alarm_enable);
    b.label(5, 0, "       I/O Mode:");
    // The three choices share one group and one variable, each with the value it stands for:
    // picking OUTPUT sets io_mode to 2, whatever its place on the form.
    b.choice(5, 18, "NORMALLY OPEN", "Alarm on closure or logic low", "input_type", 0, &w.io_mode);
    b.choice(5, 39, "OUTPUT", "Configure this I/O as an output", "input_type", 2, &w.io_mode);
    b.choice(6, 18, "NORMALLY CLOSED", "Alarm on open or logic high", "input_type", 1, &w.io_mode);
    b.label(7, 0, "    Alarm Delay:");
    b.label(7, 25, " seconds");
    // The value and the range count tenths while the picture shows the decimal point: 60000
    // appears as 6000.0, and 15 is 1.5 seconds.
    b.field({.row = 7, .col = 18, .kind = FIELD_LONG, .text = "#####.#",
             .prompt = "Input debounce or output momentary time - 0.0 to 6000.0", .range = "(0,60000)",
             .is_signed = true, .i32 = &w.alarm_delay});
    add_alarm_rows(b, a,
                   {.label_col = 0, .row = 8, .normal_value = 53, .alarm_value = 51,
                    .normal_number_prompt = "Voice message number", .alarm_number_prompt = "Voice message number",
                    .number_range = nullptr});
    add_lcd_text(b, 12, "    Normal Text:", "Enter normal message text for LCD display", w.normal_text);
    add_lcd_text(b, 13, "     Alarm Text:", "Enter alarm message text for LCD display", w.alarm_text);
    add_paging_row(b, a, 14, 0);
    b.save_cancel(15, 16, 30);
}

} // namespace

// Returns 0 for an index outside the table, without opening a form. The work struct and the editor
// are locals that the form and store entries point into, so the run has to end inside this
// function.
int digital_point_editor(int index, int) {
    if (index < 0 || index >= DIGITAL_COUNT) return 0;
    DigitalPoint& p = config.digital[index];

    DigitalWork w{};
    copy_text(w.name, p.name, 15);
    copy_text(w.normal_text, p.normal_text, 15);
    copy_text(w.alarm_text, p.alarm_text, 15);
    w.alarm_delay = p.alarm_delay;
    w.in_use = pair_working(p.in_use);
    // An unknown stored mode shows NORMALLY OPEN and so counts as changed.
    w.io_mode = group_working(p.io_mode, IO_MODES, 3, 0);

    PointEditor e(PointKind::Digital, index, DIGITAL_CODES);
    // Entries keep the order in which they are added. Each pairs a stored address with a working
    // one, so this order need not follow the form: the alarm text comes before the normal text
    // here.
    e.store("220", STORE_I16, &p.in_use, &w.in_use);
    e.store("221", STORE_I16, &p.io_mode, &w.io_mode);
    e.store("222", STORE_I32, &p.alarm_delay, &w.alarm_delay);
    e.store("235", STORE_TEXT, p.name, w.name, 15);
    e.store("237", STORE_TEXT, p.alarm_text, w.alarm_text, 15);
    e.store("236", STORE_TEXT, p.normal_text, w.normal_text, 15);
    build_fields(e.form, w, e.alarm);
    return e.run({.title = "DIGITAL INPUT / OUTPUTS", .col = 21, .row = 5, .width = 56, .height = 16,
                  .help_chapter = HELP_CHAPTER_DIGITAL});
}

void edit_digital_io() { run_pick_list(PICK_DIGITAL, digital_point_editor); }

} // namespace kova
