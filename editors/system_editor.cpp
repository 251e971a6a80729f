// System settings: the system settings form, the RS-232 speed picker, the holiday
// schedule and the user table.
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "config/config_image.h"
#include "editors/editors.h"
#include "editors/system_editors.h"
#include "services/help_chapters.h"
#include "ui/editor_pattern.h"

namespace kova {

namespace {

// Results of the system settings form's own items.
constexpr int RESULT_SPEED = 6;
// The form's own results run from 6 to 13, clear of 1000 and 1001, which SAVE and CANCEL give.
constexpr int RESULT_HOLIDAYS = 7;
constexpr int RESULT_USERS = 8;
constexpr int RESULT_FIRST_ALARM = 9;   // 9..13: the five built-in alarms in BuiltinAlarm order

constexpr int MAILBOX_MAX = 999;   // what the three-digit field can show

// --- system settings -------------------------------------------------------------------

struct SystemWork {
    // Twenty characters and a terminator, matching the size of 20 used both to load and to store
    // the name.
    char name[21];
    // baud is an index into the speed table, not a speed.
    std::int16_t logging, id_message, mailbox, menu_timeout, baud;
    // The text of the chosen speed: six positions and a terminator fit. The field points at this
    // buffer, so a new choice is shown by rewriting it.
    char speed[8];
    // Range and prompt depend on the mailbox limit, so they are formatted at run time; the form
    // keeps pointers to them, and they live here to last as long as it does.
    char mailbox_range[16];
    char mailbox_prompt[64];
    // Item indexes filled in by build_system_form, which system_result uses to find the fields
    // again.
    int speed_item = -1, holidays_button = -1;
};

// The mailbox limit: remaining voice memory plus the current length, within what the
// field can hold. A length the unit already has stays acceptable, so inconsistent
// memory figures cannot trap the cursor in the field or force a change on the way past.
int mailbox_limit(std::int16_t remaining, std::int16_t mailbox) {
    // With 100 seconds remaining and a length of 60 the limit is 160. With -50 remaining and a
    // length of 30 the sum is -20, and the present length lifts it to 30. With 980 and 60 the sum
    // of 1040 is cut to 999. The lift applies just to lengths the field can show, so a stored 1200
    // still gets a limit of at most 999.
    std::int64_t m = static_cast<std::int64_t>(remaining) + mailbox;
    if (mailbox >= 0 && mailbox <= MAILBOX_MAX && m < mailbox) m = mailbox;
    if (m < 0) m = 0;
    if (m > MAILBOX_MAX) m = MAILBOX_MAX;
    return static_cast<int>(m);
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative.
std::int16_t clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

// The mailbox length takes its seconds from the remaining voice memory (not journalled).
const StoreSteps MAILBOX_STEPS = {
    [](const StoreEntry& e) {
        // The first step is the test for a change: 1 when the lengths differ, 0 when there is
        // nothing to store.
        return *static_cast<const std::int16_t*>(e.stored) != *static_cast<const std::int16_t*>(e.working) ? 1 : 0;
    },
    [](const StoreEntry& e) {
        auto& stored = *static_cast<std::int16_t*>(e.stored);
        const std::int16_t working = *static_cast<const std::int16_t*>(e.working);
        std::int16_t& remaining = config.system.remaining_voice_memory;
        // The difference must be taken before stored is overwritten, or it would be zero. With 100
        // remaining, going from 30 to 50 seconds leaves 80, and going from 30 to 10 gives back 20
        // and leaves 120.
        remaining = clamp16(static_cast<std::int64_t>(remaining) - (working - stored));
        stored = working;
    },
};

// Opens the window that belongs to a result and asks for the form to run again, so the user comes
// back to it with the working values intact. Results it does not know, SAVE and CANCEL among them,
// are passed on to the editor.
int system_result(EditorRun& run, int result, void* context) {
    auto& w = *static_cast<SystemWork*>(context);
    // The speed item is built behind a gate; without a field for it there is nothing to redraw,
    // and the result is not acted on.
    if (result == RESULT_SPEED && run.field_of(w.speed_item) >= 0) {
        const int chosen = rs232_speed_picker(w.baud);
        // The picker answers 1001 for no change, which fails this range test and keeps the present
        // index. The choice stays in the working copy until this form is saved.
        if (chosen >= 0 && chosen < RS232_SPEED_COUNT) w.baud = static_cast<std::int16_t>(chosen);
        std::snprintf(w.speed, sizeof w.speed, "%s", rs232_speed_text(w.baud));
        run.redraw_item(w.speed_item);
        return HOOK_RERUN;
    }
    if (result == RESULT_HOLIDAYS && run.field_of(w.holidays_button) >= 0) {
        holiday_form();
        return HOOK_RERUN;
    }
    if (result == RESULT_USERS) {
        user_form();
        return HOOK_RERUN;
    }
    if (result >= RESULT_FIRST_ALARM && result <= RESULT_FIRST_ALARM + BUILTIN_HIGH_TEMP) {
        // The subtraction turns results 9 to 13 into enumerators 0 to 4; 11, for example, gives
        // BUILTIN_LOW_BATTERY.
        builtin_alarm_form(static_cast<BuiltinAlarm>(result - RESULT_FIRST_ALARM));
        return HOOK_RERUN;
    }
    return HOOK_PASS;
}

// Lays out the form and binds its fields to w, which therefore has to outlive the run. A label and
// the fields beside it carry the same gate, so a row appears or disappears as a whole.
void build_system_form(FormBuilder& b, SystemWork& w) {
    b.label(0, 0, "         Site Name:");
    // A stored name longer than the field is kept whole unless it is typed into.
    b.field({.row = 0, .col = 21, .kind = FIELD_TEXT, .width = 16, .prompt = "Enter name for this system",
             .str = w.name, .str_size = sizeof w.name, .keep_text = true});
    b.label(1, 0, "           Logging:", GATE_CALENDAR);
    // Both choices share one group name and one target, so they act as a pair that writes 1 or 0
    // to w.logging.
    b.choice(1, 21, "ENABLED", "Enable logging to printer", "logging_enable", 1, &w.logging, GATE_CALENDAR);
    b.choice(1, 37, "DISABLED", "Disable logging to printer", "logging_enable", 0, &w.logging, GATE_CALENDAR);
    b.label(2, 0, " System ID Message:");
    b.message_row(2, 21, 51, &w.id_message, "System ID voice message number - 0 to 99", "(0,99)");
    b.label(3, 0, "   Mail Box Length:");
    b.field({.row = 3, .col = 21, .kind = FIELD_INT, .width = 3, .prompt = w.mailbox_prompt,
             .range = w.mailbox_range, .i16 = &w.mailbox});
    b.label(3, 26, "seconds");
    b.label(4, 0, "      Menu Timeout:");
    b.field({.row = 4, .col = 21, .kind = FIELD_INT, .width = 3, .prompt = "Minutes before menu times out - 1 to 255",
             .range = "(1,255)", .i16 = &w.menu_timeout});
    b.label(4, 26, "minutes");
    b.label(5, 0, "         Baud Rate:", GATE_FROM_3_0);
    // The field does not edit the speed itself: Enter returns RESULT_SPEED, and system_result
    // opens the picker and rewrites w.speed.
    w.speed_item = b.field({.row = 5, .col = 21, .kind = FIELD_ITEM, .width = 6,
                            .prompt = "<ENTER> to select baud rate", .value = RESULT_SPEED, .str = w.speed},
                           GATE_FROM_3_0);
    b.label(5, 29, "baud", GATE_FROM_3_0);
    // The item index is kept because this button is gated, and system_result checks that it has a
    // field before opening the holidays.
    w.holidays_button = b.button(7, 1,
                                 {.text = " <Holidays>               ", .prompt = "Configure dates for holidays",
                                  .hot_key = 2},
                                 RESULT_HOLIDAYS, GATE_CALENDAR);
    b.button(8, 1,
             {.text = " <System Users>           ", .prompt = "Configure passwords and access levels", .hot_key = 9},
             RESULT_USERS);
    // The order must follow BuiltinAlarm, since the position in this table becomes the form
    // result. Each hot_key is the position of a capital letter counted from zero: 8 is the K of
    // the panic key text and 7 the T of the high temperature text, which keeps the five letters
    // different.
    static const ButtonText alarms[] = {
        {.text = " <All's Well Alarm>       ", .prompt = "Configure All's Well report", .hot_key = 2},
        {.text = " <Panic Key Alarm>        ", .prompt = "Configure Panic Key functions", .hot_key = 8},
        {.text = " <Low Battery Alarm>      ", .prompt = "Configure Low Battery Alarm", .hot_key = 2},
        {.text = " <Power Loss Alarm>       ", .prompt = "Configure Power Loss Alarm", .hot_key = 2},
        {.text = " <High Temperature Alarm> ", .prompt = "Configure High Temperature Alarm", .hot_key = 7},
    };
    // Alarm k sits on row 9 + k and returns 9 + k, so the last one, k = 4, has row 13 and result
    // 13.
    for (int k = 0; k <= BUILTIN_HIGH_TEMP; ++k) b.button(9 + k, 1, alarms[k], RESULT_FIRST_ALARM + k);
    b.save_cancel(15, 12, 34);
}

// --- holidays ----------------------------------------------------------------------------

struct HolidayWork {
    // The values are copied from and to the stored tm_mday, tm_mon and tm_year without conversion,
    // so the date field works on them in their stored form.
    std::int16_t day, month, year;
};

// --- users -------------------------------------------------------------------------------

struct UserWork {
    // Each text has one byte more than the 10 or 4 characters loaded and stored.
    char name[11];
    char password[5];
    std::int16_t level;
};

// The user list's fields all share the list's help: paragraph 1 is the list as a whole.
constexpr std::int16_t USER_NAME_HELP = 2, USER_PASSWORD_HELP = 3, USER_LEVEL_HELP = 4;
constexpr std::int16_t USER_SAVE_HELP = 5, USER_CANCEL_HELP = 6;

// Numbers are padded to two positions so that they line up. A number outside 1 to 20 gives an
// empty text, so a longer list would need more entries here.
const char* number_text(int n) {
    static const char* const numbers[] = {" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10",
                                          "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};
    return n >= 1 && n <= 20 ? numbers[n - 1] : "";
}

} // namespace

// Each index has its own static buffer, so a returned text stays valid and is not overwritten by a
// call for another speed. A speed of 1200 gives two spaces and the four digits.
const char* rs232_speed_text(int index) {
    static char texts[RS232_SPEED_COUNT][8];
    if (index < 0 || index >= RS232_SPEED_COUNT) return "";
    std::snprintf(texts[index], sizeof texts[index], "%6u", static_cast<unsigned>(RS232_SPEED_TABLE[index]));
    return texts[index];
}

int rs232_speed_picker(int current) {
    // The position in this list is the speed index, so it must keep the order of
    // RS232_SPEED_TABLE. The count comes from RS232_SPEED_COUNT, and a change to the table has to
    // be made here too.
    static constexpr PickerChoice speeds[] = {
        {1, 6, " 1200 "}, {2, 6, " 2400 "}, {3, 6, " 4800 "}, {4, 6, " 9600 "}, {5, 6, " 19200"}};
    const ChoicePicker picker{.window = {.title = "RS232 BAUD RATE", .col = 50, .row = 8, .width = 21, .height = 9,
                              .help_chapter = HELP_CHAPTER_RS232_SPEED, .once = true},
                              .choices = speeds, .choice_count = RS232_SPEED_COUNT, .group = "baud_rate",
                              .prompt = "<SPACE BAR> to select", .buttons_row = 7, .ok_col = 2, .cancel_col = 9,
                              .ok = {.text = " <OK> ", .prompt = "Save changes", .hot_key = 2},
                              .cancel = {.text = " <CANCEL> ", .prompt = "Exit without changes", .hot_key = 2}};
    return run_choice_picker(picker, current);
}

// Copies the holidays into working dates and builds one field and one store entry for each. The
// entries point into members and w, so these arrays belong to the function and last through
// run_item_editor.
void holiday_form() {
    HolidayWork w[HOLIDAY_COUNT];
    FormBuilder b;
    StoreEntry members[HOLIDAY_COUNT][3];
    StoreEntry store[HOLIDAY_COUNT];
    for (int k = 0; k < HOLIDAY_COUNT; ++k) {
        Holiday& h = config.holidays[k];
        w[k] = {h.tm_mday, h.tm_mon, h.tm_year};
        // Ten holidays to a column: number 3 is at row 3, column 6, and number 13 at row 3, column
        // 23. The date field starts three columns after its number.
        const int n = k + 1, row = n <= 10 ? n : n - 10, col = n <= 10 ? 6 : 23;
        b.label(row, col, number_text(n));
        b.field({.row = static_cast<std::int16_t>(row), .col = static_cast<std::int16_t>(col + 3), .kind = FIELD_DATE,
                 .prompt = "Enter Month, Day, & Year [MM/DD/YY]", .day = &w[k].day, .month = &w[k].month,
                 .year = &w[k].year, .keep_stored = true});
        members[k][0] = {.kind = STORE_I16, .stored = &h.tm_mon, .working = &w[k].month};
        members[k][1] = {.kind = STORE_I16, .stored = &h.tm_mday, .working = &w[k].day};
        members[k][2] = {.kind = STORE_I16, .stored = &h.tm_year, .working = &w[k].year};
        // Month, day and year form one group under a single code, so a holiday is handled as one
        // entry. index1 counts from 1, so config.holidays[0] is stored as number 1.
        store[k] = {.code = "104", .kind = STORE_GROUP, .size = static_cast<int>(std::size(members[k])),
                    .index1 = static_cast<std::int16_t>(n), .members = members[k]};
    }
    b.save_cancel(12, 9, 23);
    EditorSpec spec{.title = "HOLIDAY SCHEDULE", .col = 28, .row = 6, .width = 42, .height = 14,
                    .help_chapter = HELP_CHAPTER_HOLIDAYS, .item_number = 1, .items = b.items,
                    .item_count = b.count, .store = store};
    spec.rerun_max = 0;   // runs once
    run_item_editor(spec);
}

// Builds a scrolling list of users above a fixed row of buttons. Fields in a region take rows
// relative to it, so user k is simply on row k, while the heading has no region and is placed in
// the window.
void user_form() {
    UserWork w[USER_COUNT];
    FormBuilder b;
    StoreEntry members[USER_COUNT][2];
    // Two entries for each user: user k takes 2k and 2k + 1, so k = 3 fills entries 6 and 7, both
    // with index1 4.
    StoreEntry store[2 * USER_COUNT];
    b.label(1, 10, "USER NAME   PASSWORD  ACCESS LEVEL");
    for (int k = 0; k < USER_COUNT; ++k) {
        UserEntry& u = config.users[k];
        copy_text(w[k].name, u.name, 10);
        copy_text(w[k].password, u.password, 4);
        w[k].level = u.access_level;
        const auto row = static_cast<std::int16_t>(k);
        // label() takes no region, so it is set on the item afterwards to make the number scroll
        // with its row; a negative index means there is no item to set.
        if (const int n = b.label(row, 0, number_text(k + 1)); n >= 0) b.items[n].field.region = 1;
        b.field({.row = row, .col = 4, .kind = FIELD_TEXT, .width = 10, .prompt = "Enter users name",
                 .str = w[k].name, .str_size = sizeof w[k].name, .region = 1, .help_paragraph = USER_NAME_HELP});
        b.field({.row = row, .col = 18, .kind = FIELD_DIGITS, .width = 4, .prompt = "Enter Password, numeric only",
                 .str = w[k].password, .str_size = sizeof w[k].password, .region = 1,
                 .help_paragraph = USER_PASSWORD_HELP});
        // The level is kept as a number, so the order of these names decides what a stored level
        // means.
        b.field({.row = row, .col = 26, .kind = FIELD_CHOICE_LIST, .width = 12,
                 .prompt = " <Space Bar> to select Access Level",
                 .choices = "NONE,INQUIRE,ACKNOWLEDGE,CONTROL,FULL SYSTEM", .i16 = &w[k].level, .region = 1,
                 .help_paragraph = USER_LEVEL_HELP, .enter_moves = true});
        const auto n = static_cast<std::int16_t>(k + 1);
        // Password and access level are stored together under one code; the name has an entry and
        // a code of its own.
        members[k][0] = {.kind = STORE_TEXT, .stored = u.password, .working = w[k].password, .size = 4};
        members[k][1] = {.kind = STORE_I16, .stored = &u.access_level, .working = &w[k].level};
        store[2 * k] = {.code = "105", .kind = STORE_GROUP, .size = static_cast<int>(std::size(members[k])),
                        .index1 = n, .members = members[k]};
        store[2 * k + 1] = {.code = "118", .kind = STORE_TEXT, .stored = u.name, .working = w[k].name,
                            .size = 10, .index1 = n};
    }
    // The window has no help chapter of its own; the buttons sit in a row that shares
    // the list's, so F1 on them explains them too.
    const int save = b.button(0, 12, SAVE_BUTTON, 1000), cancel = b.button(0, 29, CANCEL_BUTTON, 1001);
    // button() takes no region or help paragraph either, so both are set on the finished items.
    b.items[save].field.region = 2;
    b.items[save].field.help_paragraph = USER_SAVE_HELP;
    b.items[cancel].field.region = 2;
    b.items[cancel].field.help_paragraph = USER_CANCEL_HELP;
    static const FormRegion regions[] = {
        {.row = 2, .col = 5, .width = 40, .height = 10, .virtual_rows = USER_COUNT, .scroll_bar = true,
         .help_chapter = HELP_CHAPTER_USERS},
        {.row = 15, .col = 0, .width = 52, .height = 1, .virtual_rows = 1, .scroll_bar = false,
         .help_chapter = HELP_CHAPTER_USERS},
    };
    EditorSpec spec{.title = "USER PASSWORDS AND ACCESS LEVELS", .col = 23, .row = 5, .width = 52, .height = 16,
                    .item_number = 1, .items = b.items, .item_count = b.count, .store = store,
                    .regions = regions, .region_count = 2};
    spec.rerun_max = 0;   // runs once
    run_item_editor(spec);
}

// Fills the working copy, formats the texts the fields point to, builds the form and runs it with
// system_result as its hook. SAVE works through the store list, while the windows opened on the
// way save for themselves.
void system_settings_form() {
    const SystemSettings& s = config.system;
    SystemWork w{};
    copy_text(w.name, s.system_name, 20);
    w.logging = pair_working(s.printer_enable);
    w.id_message = s.id_message;
    w.mailbox = s.mailbox_length;
    w.menu_timeout = s.menu_timeout;
    w.baud = s.rs232_baud;
    std::snprintf(w.speed, sizeof w.speed, "%s", rs232_speed_text(w.baud));
    // The limit is fixed when the form opens.
    const int limit = mailbox_limit(s.remaining_voice_memory, s.mailbox_length);
    // With 120 seconds remaining and a stored length of 30, the range reads (0,150) and the prompt
    // names the same limit.
    std::snprintf(w.mailbox_range, sizeof w.mailbox_range, "(0,%d)", limit);
    std::snprintf(w.mailbox_prompt, sizeof w.mailbox_prompt, "Time in seconds for mail box messages - 0 to %d", limit);

    FormBuilder b;
    build_system_form(b, w);
    // The same settings as s, but writable, because the store entries need addresses they can
    // change.
    SystemSettings& c = config.system;
    // The mailbox length is the one custom entry: saving it must also adjust the remaining voice
    // memory, which MAILBOX_STEPS does.
    const StoreEntry store[] = {
        {.code = "119", .kind = STORE_TEXT, .stored = c.system_name, .working = w.name, .size = 20},
        {.code = "102", .kind = STORE_I16, .stored = &c.printer_enable, .working = &w.logging},
        {.code = "106", .kind = STORE_I16, .stored = &c.id_message, .working = &w.id_message},
        {.code = "107", .kind = STORE_CUSTOM, .stored = &c.mailbox_length, .working = &w.mailbox,
         .steps = &MAILBOX_STEPS},
        {.code = "108", .kind = STORE_I16, .stored = &c.menu_timeout, .working = &w.menu_timeout},
        {.code = "110", .kind = STORE_I16, .stored = &c.rs232_baud, .working = &w.baud},
    };
    // The hook receives w as its context, so a speed picked there reaches the same baud value that
    // the store list saves.
    EditorSpec spec{.title = "SYSTEM SETTINGS", .col = 21, .row = 5, .width = 56, .height = 16,
                    .help_chapter = HELP_CHAPTER_SYSTEM, .item_number = 1, .items = b.items,
                    .item_count = b.count, .store = store, .on_result = system_result, .result_context = &w};
    run_item_editor(spec);
}

void edit_system_settings() { system_settings_form(); }

} // namespace kova
