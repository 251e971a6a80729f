// Call lists: the pick list, the form of one list, and from it the calls of that list.
#include <cstdint>
#include <iterator>

#include "config/config_image.h"
#include "editors/call_editors.h"
#include "editors/editors.h"
#include "services/help_chapters.h"
#include "ui/editor_pattern.h"
#include "ui/pick_list.h"

namespace kova {

namespace {

// A time of day stored in seconds after midnight, edited as hours and minutes. A time
// that was not edited keeps its stored seconds, whatever they hold.
struct TimeOfDay {
    // Two values of 16 bits, because the time field takes a separate pointer for each.
    std::int16_t hour, minute;               // bound to the time field
    std::int16_t shown_hour, shown_minute;   // as loaded
};

// Splits 45296 seconds into 12:34. The 56 seconds left over are not shown, and they survive a SAVE
// only while the time stays unedited.
void load_time(TimeOfDay& t, std::uint32_t seconds) {
    const std::uint32_t hours = seconds / 3600;
    // Two digits are all the field has; beyond them the time must be entered anew.
    t.hour = static_cast<std::int16_t>(hours > 99 ? 99 : hours);
    // Uses the hours before the limit of 99, so the result stays within 0 to 59: 400000 seconds is
    // 111 hours and 6 minutes and shows as 99:06.
    t.minute = static_cast<std::int16_t>((seconds - 3600 * hours) / 60);
    // Copied after the limit is applied, so a time shown as 99 hours does not count as edited by
    // itself.
    t.shown_hour = t.hour;
    t.shown_minute = t.minute;
}

// The result is a whole minute: 12:34 gives 45240.
std::uint32_t joined(const TimeOfDay& t) {
    return 3600u * static_cast<std::uint32_t>(t.hour) + 60u * static_cast<std::uint32_t>(t.minute);
}

// The edit test must come first. Comparing the joined value alone would report a stored 45296 as
// changed to 45240 on an untouched form. A time edited and then set back counts as unedited.
int time_differs(const StoreEntry& e) {
    const auto& t = *static_cast<const TimeOfDay*>(e.working);
    if (t.hour == t.shown_hour && t.minute == t.shown_minute) return 0;
    return *static_cast<const std::uint32_t*>(e.stored) != joined(t);
}

void time_store(const StoreEntry& e) {
    *static_cast<std::uint32_t*>(e.stored) = joined(*static_cast<const TimeOfDay*>(e.working));
}

const StoreSteps TIME_STEPS{time_differs, time_store};

// The working copy of one list. Form fields and store entries both point into it, so it must stay
// in place while the form runs.
struct ListWork {
    int index;   // from 0
    // Sixteen characters and the terminator.
    char name[17];
    std::int16_t ack_type;
    std::int16_t repeats, repeat_pause, call_pause;
    // The position in this array ties a day to its box in the form and to its flag in the stored
    // value, so the order must not change on one side only.
    std::int16_t days[8];   // Su Mo Tu We Th Fr Sa Holiday
    TimeOfDay enabled, disabled;
};

// The modes the form can show. The values must match the four choices built below, which use 0 to
// 3.
constexpr std::int16_t ACK_TYPES[] = {0, 1, 2, 3};
constexpr int FIRST_ACKNOWLEDGE_STOPS = 2;

void build_list_form(FormBuilder& b, ListWork& w) {
    b.numbered_label(1, 1, " Call List Number:  %d");
    b.next_previous(1, 24, 39, {.text = " <NEXT LIST> ", .prompt = "Edit next call list", .hot_key = 2},
                    {.text = " <PREVIOUS LIST> ", .prompt = "Edit previous call list", .hot_key = 2});
    b.label(2, 1, "   Call List Name:");
    b.field({.row = 2, .col = 21, .kind = FIELD_TEXT, .width = 16, .prompt = "Enter the name of this list",
             .str = w.name, .str_size = sizeof w.name});
    b.label(3, 1, " Acknowledge Mode:");
    static const char* const modes[] = {"NO ACKNOWLEDGE", "ALL MUST ACKNOWLEDGE", "FIRST ACKNOWLEDGE STOPS ALARM",
                                        "FIRST ACKNOWLEDGE PAUSES ALARM"};
    // k is both the row offset and the value the choice sets, so the order of the texts fixes what
    // is stored. The choices fill rows 3 to 6, and the repeats follow on row 7.
    for (int k = 0; k < 4; ++k)
        b.choice(3 + k, 21, modes[k], "Space bar to select mode", "ack_mode", static_cast<std::int16_t>(k),
                 &w.ack_type);
    b.label(7, 1, "Call List Repeats:");
    b.field({.row = 7, .col = 21, .kind = FIELD_INT, .width = 2,
             .prompt = "Number of repeats for call list on an alarm - 0 to 15", .range = "(0,15)", .i16 = &w.repeats});
    b.label(8, 1, "  Repeat Interval:");
    b.label(8, 25, "minutes");
    b.field({.row = 8, .col = 21, .kind = FIELD_INT, .width = 3, .prompt = "Pause between tries of call list - 0 to 255",
             .range = "(0,255)", .i16 = &w.repeat_pause});
    b.label(9, 1, "    Call Interval:");
    b.label(9, 26, "seconds");
    b.field({.row = 9, .col = 21, .kind = FIELD_INT, .width = 4,
             .prompt = "Enter pause in seconds betweens calls - 0 to 3600", .range = "(0,3600)",
             .i16 = &w.call_pause});

    b.label(10, 1, "     Enabled Days:", GATE_CALENDAR);
    struct Day {
        int row, col;
        const char* text;
    };
    // Entry k is bound to w.days[k], so this order must match the array in ListWork. Four days go
    // on each of the two rows.
    static const Day days[8] = {{10, 21, "Su"}, {10, 28, "Mo"}, {10, 35, "Tu"}, {10, 42, "We"},
                                {11, 25, "Th"}, {11, 32, "Fr"}, {11, 39, "Sa"}, {11, 46, "Holiday"}};
    for (int k = 0; k < 8; ++k)
        b.field({.row = static_cast<std::int16_t>(days[k].row), .col = static_cast<std::int16_t>(days[k].col),
                 .kind = FIELD_CHECK, .text = days[k].text, .prompt = "Select days of week to enable this list",
                 .i16 = &w.days[k]},
                GATE_CALENDAR);
    b.label(12, 1, "     Enabled Time:", GATE_CALENDAR);
    b.field({.row = 12, .col = 21, .kind = FIELD_TIME, .prompt = "Select the time of day to enable this list",
             .hour = &w.enabled.hour, .minute = &w.enabled.minute},
            GATE_CALENDAR);
    b.label(12, 31, "Disabled Time:", GATE_CALENDAR);
    b.field({.row = 12, .col = 47, .kind = FIELD_TIME, .prompt = "Select the time of day to disable this list",
             .hour = &w.disabled.hour, .minute = &w.disabled.minute},
            GATE_CALENDAR);

    // The form result 21 is what list_form_result waits for; the two numbers must change together.
    b.button(13, 1, {.text = " <Edit List> ", .prompt = "Edit a specific call in the list", .hot_key = 2}, 21);
    b.save_cancel(15, 14, 33);
}

// "<Edit List>": the calls of this list. What the call editor stores there stays stored,
// whatever this form does afterwards.
int list_form_result(EditorRun& run, int result, void* context) {
    // Other results, SAVE and CANCEL among them, go on to the editor's normal handling.
    if (result != 21) return HOOK_PASS;
    // The list index travels as the pick list's context and reaches call_editor as its second
    // argument.
    run_pick_list(PICK_CALLS, call_editor, static_cast<const ListWork*>(context)->index);
    // The list form is drawn again after the pick list, then run again with its unsaved edits
    // still in the working copy.
    run.redraw();
    return HOOK_RERUN;
}

} // namespace

// The second parameter is unused; it gives the function the same shape as call_editor, so that the
// pick list can call either.
int call_list_editor(int index, int) {
    // The index selects the stored list, so a bad one is refused with 0, which is none of the form
    // results.
    if (index < 0 || index >= CALL_LIST_COUNT) return 0;
    CallList& l = config.call_lists[index];
    ListWork w{};
    w.index = index;
    copy_text(w.name, l.name, 16);
    // An unknown stored mode shows FIRST ACKNOWLEDGE STOPS ALARM and so counts as changed.
    w.ack_type = group_working(l.ack_type, ACK_TYPES, 4, FIRST_ACKNOWLEDGE_STOPS);
    w.repeats = l.repeats;
    w.repeat_pause = l.repeat_pause;
    w.call_pause = l.call_pause;
    load_flags(w.days, 8, l.enabled_days);
    load_time(w.enabled, l.enabled_time);
    load_time(w.disabled, l.disabled_time);

    // Days and times exist only on units with the calendar option; without it they are
    // neither shown nor stored.
    const bool calendar = gate_open(GATE_CALENDAR);
    // Exactly enough for a unit with the calendar: five common entries and three for days and
    // times. Another entry needs a larger array.
    StoreEntry store[8];
    int count = 0;
    store[count++] = {.code = "300", .kind = STORE_I16, .stored = &l.ack_type, .working = &w.ack_type};
    store[count++] = {.code = "301", .kind = STORE_I16, .stored = &l.repeats, .working = &w.repeats};
    store[count++] = {.code = "302", .kind = STORE_I16, .stored = &l.repeat_pause, .working = &w.repeat_pause};
    store[count++] = {.code = "303", .kind = STORE_I16, .stored = &l.call_pause, .working = &w.call_pause};
    if (calendar) {
        store[count++] = {.code = "304", .kind = STORE_FLAGS, .stored = &l.enabled_days, .working = w.days,
                          .size = static_cast<int>(std::size(w.days))};
        store[count++] = {.code = "305", .kind = STORE_CUSTOM, .stored = &l.enabled_time, .working = &w.enabled,
                          .steps = &TIME_STEPS};
        store[count++] = {.code = "306", .kind = STORE_CUSTOM, .stored = &l.disabled_time,
                          .working = &w.disabled, .steps = &TIME_STEPS};
    }
    store[count++] = {.code = "320", .kind = STORE_TEXT, .stored = l.name, .working = w.name, .size = 16};

    FormBuilder b;
    build_list_form(b, w);
    // Takes the filled count, not the array size, because only five entries are set without the
    // calendar. The number shown starts from 1, the index from 0.
    EditorSpec spec{.title = "CALL LIST SETUP", .col = 20, .row = 5, .width = 57, .height = 16,
                    .help_chapter = HELP_CHAPTER_CALL_LIST_SETUP, .item_number = index + 1, .items = b.items,
                    .item_count = b.count, .store = {store, static_cast<std::size_t>(count)},
                    .on_result = list_form_result, .result_context = &w};
    return run_item_editor(spec);
}

void edit_call_lists() { run_pick_list(PICK_CALL_LISTS, call_list_editor); }

} // namespace kova
