// The voice message and clock form, its message length dialog and the unit clock form.
// Every exchange is one of link/voice_clock; these forms decide what to show and send.
#include "editors/voice_clock_editor.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "link/unit_link.h"
#include "link/voice_clock.h"
#include "platform/os/clock.h"
#include "services/help_chapters.h"
#include "services/ui_services.h"
#include "ui/editor_pattern.h"
#include "ui/message_selector.h"

namespace kova {

namespace {

// The calendar option bit is also the one that gives the unit a clock the program sets.
constexpr FormGate GATE_CLOCK = GATE_CALENDAR;

// Errors of these forms are shown as errors of reading the unit.
constexpr int ERROR_CODE = MODE_VOICE;

// Form results of the voice and clock form.
enum VoiceResult {
    V_SELECT = 1,
    V_LENGTH = 2,
    V_AVAILABLE = 3,
    V_RECORD = 4,
    V_PLAY = 5,
    V_STOP = 6,
    V_CLOCK = 7,
    V_EXIT = 1000,
};

// Form results of the unit clock form.
constexpr int C_THIS_TIME = 999;
constexpr int C_PC_TIME = 1000;
constexpr int C_CANCEL = 1001;

void show_status(const char* text) {
    set_status_text(text);
    ui().redraw_status_field(2);
}

struct VoiceForm {
    short lengths[VOICE_MESSAGES + 1] = {};
    short memory = 0;              // the unit's free voice memory
    std::int16_t available = 0;    // that less the mailbox
    std::int16_t current = 1;
    char length_text[8] = "";
    char available_text[8] = "";
    bool running = false;          // a record or play was started and not stopped
    std::int64_t run_end = 0;      // the clock second at which it ends on the unit
    // Items of the fields redrawn after an action.
    int name_item = -1, number_item = -1, length_item = -1, available_item = -1;

    void format() {
        std::snprintf(length_text, sizeof length_text, "%3d", lengths[current]);
        std::snprintf(available_text, sizeof available_text, "%3d", available);
    }
};

void build_voice_form(FormBuilder& b, VoiceForm& v) {
    b.label(1, 2, "  Voice Message:");
    v.name_item = b.field({.row = 1, .col = 20, .kind = FIELD_ITEM, .width = 16,
                           .prompt = "<ENTER> to select message", .value = V_SELECT, .str = message_name(v.current)});
    v.number_item = b.field({.row = 1, .col = 38, .kind = FIELD_DISPLAY, .width = 2, .prompt = "Voice message number",
                             .i16 = &v.current});
    b.label(3, 2, " Message Length:");
    v.length_item = b.field({.row = 3, .col = 20, .kind = FIELD_ITEM, .width = 3,
                             .prompt = "<ENTER> to set message length", .value = V_LENGTH, .str = v.length_text});
    b.label(4, 2, "Voice Available:");
    v.available_item = b.field({.row = 4, .col = 20, .kind = FIELD_ITEM, .width = 3,
                                .prompt = "Amount of remaining voice memory", .value = V_AVAILABLE,
                                .str = v.available_text});
    b.label(4, 24, "seconds");
    b.button(7, 2, {.text = "<RECORD MESSAGE>", .prompt = "Record a new message now", .hot_key = 1}, V_RECORD);
    b.button(8, 2, {.text = "<PLAY MESSAGE>", .prompt = "Play the current message now", .hot_key = 1}, V_PLAY);
    b.button(9, 2, {.text = "<STOP PLAY/RECORD>", .prompt = "Stop current operation", .hot_key = 1}, V_STOP);
    b.button(11, 2, {.text = "<SET SYSTEM CLOCK>", .prompt = "Set time and date on Tolvera", .hot_key = 12}, V_CLOCK,
             GATE_CLOCK);
    b.button(13, 17, {.text = " <EXIT> ", .prompt = "Exit Voice/Clock setup", .hot_key = 3}, V_EXIT);
}

// Sets the free memory shown from what the unit reports; negative when the mailbox needs
// more than the unit has left.
void take_memory(VoiceForm& v, int memory) {
    v.memory = static_cast<short>(memory);
    v.available = static_cast<std::int16_t>(memory - config.system.mailbox_length);
    config.system.remaining_voice_memory = v.available;
}

void change_length(EditorRun& run, VoiceForm& v) {
    const int set = message_length_dialog(v.current, v.lengths[v.current], v.available);
    if (set == LENGTH_FAILED) {
        show_status("SET FAILED");
        return;
    }
    // Asked again also after a cancelled dialog: the unit's figure is the one shown.
    const int memory = query_voice_available();
    if (memory == NO_NUMBER) {
        show_status("SET FAILED");
        return;
    }
    v.lengths[v.current] = static_cast<short>(set);
    take_memory(v, memory);
    v.format();
    run.redraw_item(v.length_item);
    run.redraw_item(v.available_item);
}

// The unit's answer to an action that needs the link: 1 reached, else the failure shown.
int reach_unit() {
    const LinkResult r = ensure_link();
    if (r.ok()) return 1;
    // A search given up with Esc is no error; the word says why nothing happened.
    if (r.cancelled()) show_status(result_word(r, "CONNECTED", "ABORTED"));
    else ui().general_error_dialog(ERROR_CODE);
    return 0;
}

void record_play_stop(VoiceForm& v, int action) {
    if (!reach_unit()) return;
    const LinkResult r = action == V_RECORD ? record_message(v.current)
                         : action == V_PLAY ? play_message(v.current)
                                            : stop_message();
    if (!r.ok()) {
        show_status(result_word(r, "CONNECTED"));
        ui().general_error_dialog(ERROR_CODE);
        return;
    }
    v.running = action != V_STOP;
    if (action == V_STOP) {
        // The unit has stopped: nothing is left to count down, whatever the message's length.
        playback_countdown = 0;
        show_status("CONNECTED");
        return;
    }
    v.run_end = clock().seconds() + v.lengths[v.current];
    playback_countdown = v.lengths[v.current];
    show_status(action == V_RECORD ? "RECORD" : "PLAY");
}

// Leaving the form while the unit still records or plays: the technician is done with
// the message, and a unit left recording would go on filling it after the sign-off. The
// unit's time decides, not the status word: any exchange in between (the clock form, a
// length) shows CONNECTED while the unit goes on.
void stop_running(VoiceForm& v) {
    if (v.running && link_session().link_port && clock().seconds() < v.run_end) stop_message();
    playback_countdown = 0;   // nothing runs after the sign-off
}

int voice_result(EditorRun& run, int result, void* context) {
    VoiceForm& v = *static_cast<VoiceForm*>(context);
    switch (result) {
    case V_SELECT: {
        // The length shown belongs to the message, so the selector is the form's own. It
        // opens on the message worked on: the next one is a key away, Enter keeps it.
        const std::int16_t n = select_message(v.current, true);
        if (n >= 1 && n <= VOICE_MESSAGES) v.current = n;
        run.window().field(run.field_of(v.name_item)).str = message_name(v.current);
        v.format();
        run.redraw_item(v.name_item);
        run.redraw_item(v.number_item);
        run.redraw_item(v.length_item);
        return HOOK_RERUN;
    }
    case V_LENGTH: change_length(run, v); return HOOK_RERUN;
    case V_AVAILABLE: return HOOK_RERUN;
    case V_RECORD:
    case V_PLAY:
    case V_STOP: record_play_stop(v, result); return HOOK_RERUN;
    case V_CLOCK: show_status(unit_clock_form() ? "CONNECTED" : "SET FAILED"); return HOOK_RERUN;
    default: return HOOK_LEAVE;   // EXIT, Esc: nothing of the image to store
    }
}

struct ClockWork {
    std::int16_t day, month, year, hour, minute;
};

// SET TO THIS TIME sends what the fields show only when both pass their checks: a way
// out past an invalid date must not become a way to send it.
int clock_result(EditorRun& run, int result, void* context) {
    const int* checked = static_cast<const int*>(context);
    if (result != C_THIS_TIME) return HOOK_LEAVE;
    for (int k = 0; k < 2; ++k) {
        run.window().set_current_field(run.field_of(checked[k]));
        if (!run.window().leave_check()) return HOOK_RERUN;
    }
    return HOOK_LEAVE;
}

} // namespace

LinkResult voice_clock_form() {
    VoiceForm v;
    if (const LinkResult read = read_voice_table(v.lengths, &v.memory); !read.ok()) {
        ui().redraw_status_line();
        close_link_port();
        return read;
    }
    // A mailbox larger than the unit's memory is cut to it; deliberately not journalled,
    // it follows the unit rather than an edit.
    if (v.memory < config.system.mailbox_length) config.system.mailbox_length = v.memory;
    take_memory(v, v.memory);
    v.format();

    FormBuilder b;
    build_voice_form(b, v);
    EditorSpec spec{.title = "VOICE MESSAGES & SYSTEM CLOCK SETUP", .col = 21, .row = 5, .width = 42,
                    .height = 15, .help_chapter = HELP_CHAPTER_VOICE_CLOCK, .items = b.items,
                    .item_count = b.count, .on_result = voice_result, .result_context = &v,
                    .live = true};
    run_item_editor(spec);
    stop_running(v);
    voice_sign_off();
    return LinkResult{};
}

int message_length_dialog(int n, int length, int available) {
    std::int16_t work = static_cast<std::int16_t>(length);
    // Memory already overcommitted gives no room, but never a range that refuses everything.
    int top = length + available;
    if (top < 0) top = 0;
    char range[24];
    std::snprintf(range, sizeof range, "(0,%d)", top);

    FormBuilder b;
    b.label(1, 2, "Enter new Message Length:");
    b.field({.row = 1, .col = 29, .kind = FIELD_INT, .width = 3, .prompt = "Enter new length up to max available",
             .range = range, .i16 = &work});
    b.save_cancel(3, 7, 19, {.text = " <SET> ", .prompt = "Accept new value", .hot_key = 2},
                  {.text = " <CANCEL> ", .prompt = "Exit retaining old value", .hot_key = 2, .unchecked = true});
    if (run_picker({.col = 24, .row = 11, .width = 36, .height = 5, .help_chapter = HELP_CHAPTER_MESSAGE_LENGTH,
                    .items = b.items, .item_count = b.count, .once = true}) != 1000) return length;

    const int set = set_message_length(n, work);
    // Unreachable (the port closed by the failed link check and search): the dialog the
    // exchange leaves to its caller. A refused or misread length has shown its own.
    const LinkSession& link = link_session();
    if (set == LENGTH_FAILED && !link.link_port && !link.link_cancelled) ui().general_error_dialog(ERROR_CODE);
    return set;
}

int unit_clock_form() {
    std::tm t{};
    if (!read_unit_clock(&t).ok()) return 0;
    ClockWork c{static_cast<std::int16_t>(t.tm_mday), static_cast<std::int16_t>(t.tm_mon),
                static_cast<std::int16_t>(t.tm_year % 100), static_cast<std::int16_t>(t.tm_hour),
                static_cast<std::int16_t>(t.tm_min)};
    // A unit that lost its date reads 00/00/00: month -1 from the unit is the empty date.
    if (c.day == 0 && c.year == 0 && c.month == -1) c.month = 0;

    FormBuilder b;
    b.label(0, 3, "SYSTEM DATE & TIME");
    int checked[2];
    b.label(2, 5, "Date:");
    checked[0] = b.field({.row = 2, .col = 11, .kind = FIELD_DATE, .prompt = "Edit system date", .day = &c.day,
             .month = &c.month, .year = &c.year});
    b.label(3, 5, "Time:");
    checked[1] = b.field({.row = 3, .col = 11, .kind = FIELD_TIME, .text = "##:##:00", .prompt = "Edit system time",
             .hour = &c.hour, .minute = &c.minute});
    b.button(5, 2, {.text = " <SET TO THIS TIME> ", .prompt = "Set unit to this time", .hot_key = 2}, C_THIS_TIME);
    // The ways out that send no typed value pass a date that does not check.
    b.button(6, 2, {.text = " <SET TO PC TIME> ", .prompt = "Set unit to PC time", .hot_key = 9, .unchecked = true},
             C_PC_TIME);
    b.button(8, 7, {.text = " <CANCEL> ", .prompt = "Exit without setting", .hot_key = 2, .unchecked = true}, C_CANCEL);
    EditorSpec spec{.col = 43, .row = 11, .width = 24, .height = 10, .help_chapter = HELP_CHAPTER_DATE_TIME,
                    .items = b.items, .item_count = b.count, .on_result = clock_result,
                    .result_context = checked, .live = true};
    const int result = run_item_editor(spec);

    if (result == C_PC_TIME) {
        const LocalTime now = clock().local_time();
        c = {static_cast<std::int16_t>(now.day), static_cast<std::int16_t>(now.month - 1),
             static_cast<std::int16_t>(now.year % 100), static_cast<std::int16_t>(now.hour),
             static_cast<std::int16_t>(now.minute)};
    } else if (result != C_THIS_TIME) {
        return 1;   // CANCEL, Esc: nothing sent
    }
    t.tm_mon = c.month;
    t.tm_mday = c.day;
    t.tm_year = c.year;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    return set_unit_clock(&t).ok();
}

} // namespace kova
