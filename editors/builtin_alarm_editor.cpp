// The forms of the unit's own alarms (automatic report, panic key, low battery, power
// loss, high temperature): one layout over the alarm block, the members' differences
// as data.
#include <cstdint>

#include "config/config_image.h"
#include "editors/alarm_block.h"
#include "editors/system_editors.h"
#include "services/help_chapters.h"
#include "ui/editor_pattern.h"

namespace kova {

namespace {

// One member of the family.
struct AlarmMember {
    const char* title;
    // Column and width are the same in every member, and row + height is 21 in each (9 + 12, 11 +
    // 10, 10 + 11), so a taller form starts higher and its bottom edge stays in place.
    int col, row, width, height;
    int help_chapter;
    int source;
    // A member without a self_clear code gets no Self Clearing row, because the form tests that
    // code before it adds the row.
    AlarmCodes codes;
    const char* interval_code = nullptr;   // null: no report times
    // Read only when interval_code is set, so a member gives both codes or neither.
    const char* start_code = nullptr;
    int label_col;                   // labels; the choices, items and overdial at field_col
    // Twenty columns right of label_col in every member (0 and 20, or 1 and 21), which leaves room
    // for the 18-character labels.
    int field_col;
    const char* enable_label;
    int disabled_col;
    const char* enable_group;
    const char* enable_prompt;
    const char* disable_prompt;
    // Row 2 for the panic key and row 3 for the others, whose row 2 holds the Self Clearing or the
    // Interval line.
    int message_row;                 // the first message row
    bool alarm_first;                // the alarm message on the first message row (51)
    const char* alarm_label;
    const char* normal_label;
    const char* alarm_number_prompt;
    const char* normal_number_prompt;
    const char* call_list_prompt;
    // The lower rows move together: paging_row is lists_row + 2, buttons_row is paging_row + 2 and
    // the height is buttons_row + 2. The panic key has 4, 6, 8 and height 10.
    int lists_row;
    int paging_row, paging_label_col;
    const char* paging_label;
    int buttons_row, save_col, cancel_col;
};

// These labels are padded to 18 characters, so their colons line up when they start in the same
// column. A new label for the same column needs the same length.
constexpr const char* AUTOMATIC_ALARM = "  Automatic Alarm:";
constexpr const char* ALARM_MESSAGE = "    Alarm Message:";
constexpr const char* NORMAL_MESSAGE = "   Normal Message:";
// All's Well, the one member with report times, lays out its other rows round these two: its
// messages start on row 3 and its lists are on row 6.
constexpr int INTERVAL_ROW = 2, REFERENCE_ROW = 5;   // rows of the automatic report's times

// Indexed directly by the BuiltinAlarm value, so the entries must stay in the order of that enum.
// The codes do not follow this order: low battery (150) comes before power loss (140).
const AlarmMember MEMBERS[] = {
    {.title = "ALL'S WELL ALARM", .col = 21, .row = 9, .width = 56, .height = 12,
     .help_chapter = HELP_CHAPTER_ALLS_WELL, .source = SOURCE_ALLS_WELL,
     .codes = {.alarm_enable = "120", .normal_message = "124", .alarm_message = "125",
               .call_lists = "123", .paging_text = "126", .overdial = "127"},
     .interval_code = "121", .start_code = "122",
     .label_col = 1, .field_col = 21, .enable_label = " Automatic Report:", .disabled_col = 33,
     .enable_group = "allswell_enable",
     .enable_prompt = "<SPACE BAR> to enable All's Well report",
     .disable_prompt = "<SPACE BAR> to disable All's Well report",
     .message_row = 3, .alarm_first = false, .alarm_label = ALARM_MESSAGE, .normal_label = "Alls Well Message:",
     .alarm_number_prompt = "Number of the All's Well alarm message - 0 to 99",
     .normal_number_prompt = "Number of the All's Well voice message - 0 to 99",
     .call_list_prompt = "Select the call list(s) for the All's Well - 0 to 10",
     .lists_row = 6, .paging_row = 8, .paging_label_col = 1, .paging_label = "Paging Text:",
     .buttons_row = 10, .save_col = 13, .cancel_col = 31},
    {.title = "PANIC KEY ALARM", .col = 21, .row = 11, .width = 56, .height = 10,
     .help_chapter = HELP_CHAPTER_PANIC_KEY, .source = SOURCE_PANIC,
     .codes = {.alarm_enable = "130", .normal_message = "132", .alarm_message = "133",
               .call_lists = "131", .paging_text = "134", .overdial = "135"},
     .label_col = 0, .field_col = 20, .enable_label = AUTOMATIC_ALARM, .disabled_col = 34,
     .enable_group = "panic_enabled",
     .enable_prompt = "<SPACE BAR> to enable Panic Key Alarm",
     .disable_prompt = "<SPACE BAR> to disable Panic Key Alarm",
     .message_row = 2, .alarm_first = true, .alarm_label = "    Panic Message:", .normal_label = NORMAL_MESSAGE,
     .alarm_number_prompt = "Number of the Panic Key alarm voice message - 0 to 99",
     .normal_number_prompt = "Number of the Panic Key reset voice message - 0 to 99",
     .call_list_prompt = "Select the call list(s) for the Panic Key - 0 to 10",
     .lists_row = 4, .paging_row = 6, .paging_label_col = 0, .paging_label = " Paging Text:",
     .buttons_row = 8, .save_col = 14, .cancel_col = 36},
    {.title = "LOW BATTERY ALARM", .col = 21, .row = 10, .width = 56, .height = 11,
     .help_chapter = HELP_CHAPTER_LOW_BATTERY, .source = SOURCE_LOW_BATTERY,
     .codes = {.alarm_enable = "150", .self_clear = "151", .normal_message = "153", .alarm_message = "154",
               .call_lists = "152", .paging_text = "155", .overdial = "156"},
     .label_col = 0, .field_col = 20, .enable_label = AUTOMATIC_ALARM, .disabled_col = 34,
     .enable_group = "panic_enable",
     .enable_prompt = "<SPACE BAR> to enable Low Battery Alarm",
     .disable_prompt = "<SPACE BAR> to disable Low Battery Alarm",
     .message_row = 3, .alarm_first = true, .alarm_label = ALARM_MESSAGE, .normal_label = NORMAL_MESSAGE,
     .alarm_number_prompt = "Number of the Low Battery voice message - 0 to 99",
     .normal_number_prompt = "Number of the Battery normal voice message - 0 to 99",
     .call_list_prompt = "Select a call list for the Battery Alarm - 0 to 10",
     .lists_row = 5, .paging_row = 7, .paging_label_col = 0, .paging_label = " Paging Text:",
     .buttons_row = 9, .save_col = 12, .cancel_col = 34},
    {.title = "POWER LOSS ALARM", .col = 21, .row = 10, .width = 56, .height = 11,
     .help_chapter = HELP_CHAPTER_POWER_LOSS, .source = SOURCE_POWER_LOSS,
     .codes = {.alarm_enable = "140", .self_clear = "141", .normal_message = "143", .alarm_message = "144",
               .call_lists = "142", .paging_text = "145", .overdial = "146"},
     .label_col = 0, .field_col = 20, .enable_label = AUTOMATIC_ALARM, .disabled_col = 34,
     .enable_group = "power_enable",
     .enable_prompt = "<SPACE BAR> to enable Power Loss Alarm",
     .disable_prompt = "<SPACE BAR> to disable Power Loss Alarm",
     .message_row = 3, .alarm_first = true, .alarm_label = ALARM_MESSAGE, .normal_label = NORMAL_MESSAGE,
     .alarm_number_prompt = "Number of the Power Loss voice message - 0 to 99",
     .normal_number_prompt = "Number of the Power OK voice message - 0 to 99",
     .call_list_prompt = "Select the call list(s) for the Power Alarm - 0 to 10",
     .lists_row = 5, .paging_row = 7, .paging_label_col = 0, .paging_label = " Paging Text:",
     .buttons_row = 9, .save_col = 12, .cancel_col = 34},
    {.title = "HIGH TEMPERATURE ALARM", .col = 21, .row = 10, .width = 56, .height = 11,
     .help_chapter = HELP_CHAPTER_HIGH_TEMPERATURE, .source = SOURCE_HIGH_TEMP,
     .codes = {.alarm_enable = "160", .self_clear = "161", .normal_message = "163", .alarm_message = "164",
               .call_lists = "162", .paging_text = "165", .overdial = "166"},
     .label_col = 1, .field_col = 21, .enable_label = AUTOMATIC_ALARM, .disabled_col = 35,
     .enable_group = "hightemp_enable",
     .enable_prompt = "<SPACE BAR> to enable High Temperature Alarm",
     .disable_prompt = "<SPACE BAR> to disable High Temperature Alarm",
     .message_row = 3, .alarm_first = true, .alarm_label = ALARM_MESSAGE, .normal_label = NORMAL_MESSAGE,
     .alarm_number_prompt = "Number of the High Temp voice message - 0 to 99",
     .normal_number_prompt = "Number of the Temp OK voice message - 0 to 99",
     .call_list_prompt = "Select a call list for the High Temp Alarm - 0 to 10",
     .lists_row = 5, .paging_row = 7, .paging_label_col = 1, .paging_label = "Paging Text:",
     .buttons_row = 9, .save_col = 12, .cancel_col = 34},
};

// A time of the automatic report, stored in minutes. It is joined back only when its
// hours or minutes were edited, so that an unchanged SAVE never rewrites a stored value;
// the interval's 168 hours then ignore the minutes (a full week).
struct ReportTime {
    // The form fields write straight into this copy.
    HoursMinutes shown;
    // The values as first split, kept only to tell whether the user changed something.
    HoursMinutes loaded;
    // Set for the interval, whose hours go up to 168. The reference time stops at 167 hours, so
    // its latest value is 167 * 60 + 59 = 10079 minutes and needs no cap.
    bool week_cap;
};

// Splits the stored minutes, for example 1530 into 25 hours and 30 minutes. Both copies start
// equal, so a freshly loaded time counts as unedited.
void load_report_time(ReportTime& t, std::uint32_t stored, bool week_cap) {
    t.loaded = {static_cast<std::int32_t>(stored / 60), static_cast<std::int32_t>(stored % 60)};
    t.shown = t.loaded;
    t.week_cap = week_cap;
}

constexpr std::int32_t WEEK_HOURS = 168;

// Turns the shown hours and minutes back into minutes. With the cap, 168 hours and 30 minutes
// gives 10080, not 10110. The sum is made in 64 bits and then clamped to the range of the stored
// type, so it cannot wrap.
std::uint32_t joined(const ReportTime& t) {
    if (t.week_cap && t.shown.hours == WEEK_HOURS) return WEEK_HOURS * 60;
    const std::int64_t v = 60 * static_cast<std::int64_t>(t.shown.hours) + t.shown.minutes;
    return v < 0 ? 0 : v > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(v);
}

// The first step tells whether the time must be stored, the second writes it. Both get the
// ReportTime through the entry's untyped working pointer, so an entry using these steps must point
// there and at a 32-bit stored value.
const StoreSteps REPORT_TIME_STEPS = {
    [](const StoreEntry& e) {
        const auto& t = *static_cast<const ReportTime*>(e.working);
        // Without this test a stored 10110 would count as changed on an untouched form, since it
        // is shown as 168:30 but joins to 10080. An edit that joins to the stored value, such as
        // 168:00 to 168:30, does not count either.
        const bool edited = t.shown.hours != t.loaded.hours || t.shown.minutes != t.loaded.minutes;
        return edited && joined(t) != *static_cast<const std::uint32_t*>(e.stored) ? 1 : 0;
    },
    [](const StoreEntry& e) { *static_cast<std::uint32_t*>(e.stored) = joined(*static_cast<const ReportTime*>(e.working)); },
};

// Adds one line of hours and minutes whose fields point into t, so t must outlive the form run.
// One gate covers the labels and the fields, so the line appears or disappears as a whole.
void add_report_time(FormBuilder& b, int row, const char* label, const char* hours_range, const char* hours_prompt,
                     const char* minutes_prompt, ReportTime& t, const FormGate& when) {
    // Brace initialisation rejects a narrowing conversion from int, so the row is cast once here
    // for both fields.
    const auto r = static_cast<std::int16_t>(row);
    b.label(row, 1, label, when);
    b.field({.row = r, .col = 29, .kind = FIELD_LONG, .width = 3, .prompt = hours_prompt, .range = hours_range,
             .i32 = &t.shown.hours},
            when);
    b.label(row, 35, "Minutes:", when);
    b.field({.row = r, .col = 43, .kind = FIELD_LONG, .width = 2, .prompt = minutes_prompt, .range = "(0,59)",
             .i32 = &t.shown.minutes},
            when);
}

} // namespace

int builtin_alarm_form(BuiltinAlarm which) {
    // Both ends are checked because the value is about to index the table; a value outside the
    // family returns 0 and opens no form.
    if (which < BUILTIN_ALLS_WELL || which > BUILTIN_HIGH_TEMP) return 0;
    const AlarmMember& m = MEMBERS[which];
    // The interval code alone decides on both time rows and both of their store entries.
    const bool report = m.interval_code != nullptr;

    AlarmWork a{};
    load_alarm_work(a, m.source);
    ReportTime interval{}, start{};
    // Loaded for every member, though only one with report times shows or stores them.
    load_report_time(interval, config.interval, true);
    load_report_time(start, config.start_time, false);

    // The items keep pointers into the working values above, so those must stay in place until the
    // editor returns.
    FormBuilder b;
    b.enabled_pair(1, m.label_col, m.enable_label, m.field_col, m.disabled_col, m.enable_group, m.enable_prompt,
                   m.disable_prompt, &a.alarm_enable);
    // In the three members that have this row, field_col + 14 equals their disabled_col (34, 34
    // and 35), so its columns match those of the enable pair.
    if (m.codes.self_clear)
        add_self_clear_row(b, a, 2, m.label_col, m.field_col + 14, m.field_col, "    Self Clearing:");
    if (report)
        add_report_time(b, INTERVAL_ROW, "         Interval:  Hours:", "(0,168)",
                        "Interval between All's Well reports - 0 to 168 hours",
                        "Interval between All's Well reports - 0 to 59 minutes", interval, GATE_ALWAYS);
    const AlarmLabels labels{.normal_message = m.normal_label, .alarm_message = m.alarm_label,
                             .call_lists_abc = "        Call List:  A:    B:    C:",
                             .call_lists_a = "        Call List:  A:", .overdial = "         Overdial:"};
    // The message row shown first gets the value 51 and the second 53, so the two values swap with
    // alarm_first: All's Well has 51 on the normal message, the other members on the alarm
    // message.
    const AlarmRows rows{.label_col = m.label_col, .row = m.message_row, .normal_value = m.alarm_first ? 53 : 51,
                         .alarm_value = m.alarm_first ? 51 : 53, .normal_number_prompt = m.normal_number_prompt,
                         .alarm_number_prompt = m.alarm_number_prompt, .number_range = "(0,99)",
                         .field_col = m.field_col, .alarm_first = m.alarm_first, .lists_row = m.lists_row,
                         .call_list_prompt = m.call_list_prompt, .labels = &labels};
    add_alarm_messages(b, a, rows);
    // Added between the messages and the lists, so that the items follow the rows of the form from
    // top to bottom.
    if (report)
        add_report_time(b, REFERENCE_ROW, "   Reference Time:  Hours:", "(0,167)",
                        "Enter time of week for All's Well - 0 to 167", "Enter time of week for All's Well - 0 to 59",
                        start, GATE_CALENDAR);
    add_alarm_lists(b, a, rows);
    add_paging_row(b, a, m.paging_row, m.paging_label_col, "Enter text message to be sent to pagers", m.paging_label,
                   14);
    b.save_cancel(m.buttons_row, m.save_col, m.cancel_col);

    // Room for the head, the two report times and the tail. A further entry between head and tail
    // needs this size raised as well.
    StoreEntry store[ALARM_STORE_HEAD + 2 + ALARM_STORE_TAIL];
    // Every member stores the alarm message before the normal one, whichever row shows it first.
    int n = alarm_store_head(store, m.codes, m.source, a, true);
    // These entries go between head and tail, and n counts the ones filled so far.
    if (report) {
        store[n++] = {.code = m.interval_code, .kind = STORE_CUSTOM, .stored = &config.interval,
                      .working = &interval, .steps = &REPORT_TIME_STEPS};
        // Needs no calendar test: where the gate hides the fields, the shown time still equals the
        // loaded one and the differs step returns 0.
        store[n++] = {.code = m.start_code, .kind = STORE_CUSTOM, .stored = &config.start_time,
                      .working = &start, .steps = &REPORT_TIME_STEPS};
    }
    // The tail is written from the first free entry on, and its count is added so that n covers
    // the whole list.
    n += alarm_store_tail(store + n, m.codes, m.source, a);

    // The spec refers to the local items and store entries, so the editor has to run before this
    // function returns. Only the n filled entries are passed on, as the array has unused room in
    // members without report times.
    const EditorSpec spec{.title = m.title, .col = m.col, .row = m.row, .width = m.width, .height = m.height,
                          .help_chapter = m.help_chapter, .item_number = 1, .items = b.items,
                          .item_count = b.count, .store = {store, static_cast<std::size_t>(n)}};
    return run_item_editor(spec);
}

} // namespace kova
