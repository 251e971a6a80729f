// Telephone settings: the phone settings form, the TAP paging parameters form and the
// TAP format picker.
#include "config/config_image.h"
#include "editors/editors.h"
#include "editors/settings_editors.h"
#include "services/help_chapters.h"
#include "ui/editor_pattern.h"

namespace kova {

namespace {

// Indexed by format / 3, and the parity texts by format % 3. Texts within a table have equal
// width, so one replaces another completely; five characters from column 22 end before the parity
// label at 28.
const char* const SPEED_TEXTS[] = {" 300 ", " 1200", " 2400", " 4800", " 9600"};
const char* const PARITY_TEXTS[] = {" N/8/1", " O/7/1", " E/7/1"};

constexpr int FORMAT_MAX = 17;   // speed index 5 (no speed text) with the three parities
// A button's result is its field number plus one. The two dial choices, the two prompt choices,
// the pause and the rings are fields 0 to 5, so the button is field 6 and gives 7. A field added
// before it changes this number.
constexpr int RESULT_TAP_PAGING = 7;
constexpr int PICKER_FIRST_PARAGRAPH = 16;   // after the 15 fields of the TAP form

// Keeps 0 to 17 and turns other values into 0, which is 300 baud with N/8/1. The text functions
// and the picker rely on this before they divide.
int normal_format(int format) { return format < 0 || format > FORMAT_MAX ? 0 : format; }

// --- phone settings ----------------------------------------------------------------

struct PhoneWork {
    std::int16_t pulse, prompts, pause, rings;
    int tap_button = -1;   // item of " <TAP Paging> "
};

// Result hook of the phone form. It acts when the result is 7 and the button really is field 6;
// with the button hidden by its gate the second test fails and the result passes on.
int phone_result(EditorRun& run, int result, void* context) {
    auto& w = *static_cast<PhoneWork*>(context);
    if (result != RESULT_TAP_PAGING || run.field_of(w.tap_button) != result - 1) return HOOK_PASS;
    tap_paging_form();
    // The telephone block is copied again: the numbers edited before are dropped, the
    // choices keep their edits.
    w.pause = config.phone.pause_length;
    w.rings = config.phone.rings_to_answer;
    // The TAP form was drawn over the same corner of the screen and is taller than this one, so
    // the phone form has to be drawn afresh.
    run.redraw();
    return HOOK_RERUN;
}

// --- TAP paging parameters -----------------------------------------------------------

struct TapWork {
    // Working copies of the TAP form, with room for 30 phone characters and 6 password characters
    // plus terminators. The button and label members hold item numbers of the form, which differ
    // from field numbers because labels are items too; field_of translates.
    std::int16_t detect_ring, detect_answer;
    char phone[TAP_COUNT][31];
    char password[TAP_COUNT][7];
    std::int16_t format[TAP_COUNT];
    int format_button[TAP_COUNT] = {-1, -1, -1};
    int speed_label[TAP_COUNT] = {-1, -1, -1};
    int parity_label[TAP_COUNT] = {-1, -1, -1};
};

// Finds the terminal whose FORMAT button ended the form, lets the picker change its working format
// and reruns the form. The new format reaches the configuration through the store table, not here.
int tap_result(EditorRun& run, int result, void* context) {
    auto& w = *static_cast<TapWork*>(context);
    for (int t = 0; t < TAP_COUNT; ++t) {
        // A hidden terminal's button has no field (-1), which a result of 0 must not match.
        const int field = run.field_of(w.format_button[t]);
        if (field < 0 || field != result - 1) continue;
        w.format[t] = static_cast<std::int16_t>(tap_format_picker(w.format[t]));
        // The labels were given fixed texts when the form was built and do not follow w.format, so
        // they are set by hand. After a cancelled picker this writes the texts of the unchanged
        // format.
        run.set_label(w.speed_label[t], tap_speed_text(w.format[t]));
        run.set_label(w.parity_label[t], tap_parity_text(w.format[t]));
        return HOOK_RERUN;
    }
    return HOOK_PASS;
}

void build_tap_form(FormBuilder& b, TapWork& w) {
    b.enabled_pair(1, 0, "     Dialtone Detect:", 23, 38, "progress_enable", "Listen for dial tone", "Dial immediately",
                   &w.detect_ring);
    b.enabled_pair(2, 0, "       Answer Detect:", 23, 38, "answer_enable", "Listen for answer",
                   "Deliver message after dialing is complete", &w.detect_answer);
    static const char* const system_labels[] = {" System 1 Phone #:", " System 2 Phone #:", " System 3 Phone #:"};
    for (int t = 0; t < TAP_COUNT; ++t) {
        // Three rows for each terminal: they start at 4, 7 and 10, so the last FORMAT button is on
        // row 12 and the SAVE row at 14 stays free.
        const int row = 4 + 3 * t;
        // The first terminal is shown in every case, the others behind the gate. tap_paging_form
        // tests the same gate when it loads the formats, so the two conditions must change
        // together.
        const FormGate& when = t == 0 ? GATE_ALWAYS : GATE_ABOVE_1_99;
        const auto r = static_cast<std::int16_t>(row);
        b.label(row, 3, system_labels[t], when);
        b.field({.row = r, .col = 23, .kind = FIELD_PHONE, .width = 30,
                 .prompt = "Enter Phone number of paging service, 'p' for a pause", .str = w.phone[t],
                 .str_size = sizeof w.phone[t]},
                when);
        b.label(row + 1, 3, "         Password:", when);
        b.field({.row = static_cast<std::int16_t>(row + 1), .col = 23, .kind = FIELD_TEXT, .width = 6,
                 .prompt = "Enter password required by paging service, if any", .str = w.password[t],
                 .str_size = sizeof w.password[t]},
                when);
        w.format_button[t] = b.button(
            row + 2, 10, {.text = "< FORMAT >:", .prompt = "Paging service setup", .hot_key = 2}, NO_VALUE, when);
        w.speed_label[t] = b.label(row + 2, 22, tap_speed_text(w.format[t]), when);
        w.parity_label[t] = b.label(row + 2, 28, tap_parity_text(w.format[t]), when);
    }
    b.save_cancel(14, 12, 34);
}

} // namespace

// Format 7 gives speed 7 / 3 = 2, " 2400", and parity 7 % 3 = 1, " O/7/1". Formats 15 to 17 give
// speed 5, which has no entry in the table, hence the empty text.
const char* tap_speed_text(int format) {
    const int speed = normal_format(format) / 3;
    return speed < 5 ? SPEED_TEXTS[speed] : "";
}

// The remainder is taken after normal_format, since a negative format would otherwise give a
// negative index.
const char* tap_parity_text(int format) { return PARITY_TEXTS[normal_format(format) % 3]; }

// Splits the format into speed and parity, lets the user pick both and returns the combined
// number. It stores nothing itself; the caller decides what to do with the result.
int tap_format_picker(int format) {
    format = normal_format(format);
    // One working speed and parity: a shown choice replaces the speed of a format of
    // 15 to 17, which has no choice of its own.
    std::int16_t speed = static_cast<std::int16_t>(format / 3), parity = static_cast<std::int16_t>(format % 3);
    static const char* const speeds[] = {"300 ", "1200", "2400", "4800", "9600"};
    static const char* const parities[] = {"N/8/1", "O/7/1", "E/7/1"};
    FormBuilder b;
    b.label(1, 2, "Baudrate  Parity");
    for (int k = 0; k < 5; ++k)
        b.choice(3 + k, 2, speeds[k], "<SPACEBAR> to select", "modem_baud", static_cast<std::int16_t>(k), &speed);
    for (int k = 0; k < 3; ++k)
        b.choice(3 + k, 12, parities[k], "<SPACEBAR> to select", "modem_parity", static_cast<std::int16_t>(k),
                 &parity);
    // Added before the help paragraphs are numbered, so that the buttons are numbered as well.
    // Labels are skipped in that count: the five speeds get 16 to 20 and the parities 21 to 23.
    b.save_cancel(9, 1, 11);
    // The picker shares its help chapter with the TAP form: its paragraphs follow the form's.
    for (int i = 0, p = PICKER_FIRST_PARAGRAPH; i < b.count; ++i)
        if (!b.items[i].label) b.items[i].field.help_paragraph = static_cast<std::int16_t>(p++);
    // A result other than 1000 drops the picks and returns the format as made valid on entry, so
    // an unknown 99 comes back as 0 even then.
    if (run_picker({.title = "TAP FORMAT", .col = 45, .row = 9, .width = 22, .height = 11,
                    .help_chapter = HELP_CHAPTER_TAP_PAGING, .items = b.items, .item_count = b.count}) != 1000)
        return format;
    // The reverse of the split above: 4800 with E/7/1 is 3 * 3 + 2 = 11. If no speed was picked
    // for a format of 15 to 17, speed is still 5 and the result stays in that range.
    return 3 * speed + parity;
}

// Loads working copies, builds the form and runs it with its own store table. Called from the hook
// of the phone form, it is saved or cancelled separately from that form.
void tap_paging_form() {
    TapWork w{};
    w.detect_ring = pair_working(config.phone.detect_ring);
    w.detect_answer = pair_working(config.phone.detect_answer);
    const bool all_shown = gate_open(GATE_ABOVE_1_99);
    for (int t = 0; t < TAP_COUNT; ++t) {
        const TapTerminal& s = config.tap[t];
        copy_text(w.phone[t], s.phone_number, 30);
        copy_text(w.password[t], s.password, 6);
        // Formats are made valid only where the form shows them: a hidden terminal is
        // neither changed nor journalled.
        w.format[t] = t == 0 || all_shown ? static_cast<std::int16_t>(normal_format(s.format)) : s.format;
    }
    FormBuilder b;
    build_tap_form(b, w);

    // n counts the entries filled in, and the spec passes just those n entries on, so unused room
    // at the end of the array is not read.
    StoreEntry store[2 + 4 * TAP_COUNT];
    int n = 0;
    store[n++] = {.code = "171", .kind = STORE_I16, .stored = &config.phone.detect_ring,
                  .working = &w.detect_ring};
    store[n++] = {.code = "172", .kind = STORE_I16, .stored = &config.phone.detect_answer,
                  .working = &w.detect_answer};
    // One loop for each kind of setting, so the table lists the phone numbers first, then the
    // passwords, then the formats. index1 is the terminal number counted from 1.
    for (int t = 0; t < TAP_COUNT; ++t)
        store[n++] = {.code = "175", .kind = STORE_TEXT, .stored = config.tap[t].phone_number,
                      .working = w.phone[t], .size = 30, .index1 = static_cast<std::int16_t>(t + 1)};
    for (int t = 0; t < TAP_COUNT; ++t)
        store[n++] = {.code = "176", .kind = STORE_TEXT, .stored = config.tap[t].password,
                      .working = w.password[t], .size = 6, .index1 = static_cast<std::int16_t>(t + 1)};
    for (int t = 0; t < TAP_COUNT; ++t)
        store[n++] = {.code = "177", .kind = STORE_I16, .stored = &config.tap[t].format, .working = &w.format[t],
                      .index1 = static_cast<std::int16_t>(t + 1), .second_code = "178"};

    // The spec points to the items, the store table and w, all locals of this function, which
    // therefore have to live until run_item_editor returns.
    EditorSpec spec{.title = "TAP PAGING PARAMETERS", .col = 21, .row = 5, .width = 56, .height = 16,
                    .help_chapter = HELP_CHAPTER_TAP_PAGING, .item_number = 1, .items = b.items,
                    .item_count = b.count, .store = {store, static_cast<std::size_t>(n)},
                    .on_result = tap_result, .result_context = &w};
    run_item_editor(spec);
}

// The work struct is also the hook's context: phone_result needs tap_button from it, and reloads
// the pause and the rings in it after the TAP form.
void phone_settings_form() {
    PhoneWork w{};
    w.pulse = pair_working(config.phone.pulse_dial);
    w.prompts = pair_working(config.phone.voice_prompts);
    w.pause = config.phone.pause_length;
    w.rings = config.phone.rings_to_answer;

    FormBuilder b;
    b.label(1, 0, "          Phone Type:");
    b.choice(1, 23, "TONE", "Tone or Pulse Dialing", "dial_type", 0, &w.pulse);
    b.choice(1, 38, "PULSE", "Tone or Pulse Dialing", "dial_type", 1, &w.pulse);
    b.enabled_pair(2, 0, "       Voice Prompts:", 23, 38, "prompts_enable", "Give caller voice prompting",
                   "No voice prompts to caller", &w.prompts);
    b.label(3, 0, "          Pause Time:");
    b.field({.row = 3, .col = 23, .kind = FIELD_INT, .width = 2,
             .prompt = "'P' in the phone number is a pause of 1 to 20 seconds", .range = "(1,20)", .i16 = &w.pause});
    b.label(3, 26, "seconds");
    b.label(4, 0, " Rings before Answer:");
    b.field({.row = 4, .col = 23, .kind = FIELD_INT, .width = 2,
             .prompt = "Enter number of rings to wait before answering - 1 to 20", .range = "(1,20)",
             .i16 = &w.rings});
    // Its place among the fields is fixed by RESULT_TAP_PAGING. The item number is kept so that
    // the hook can check that the button is shown.
    w.tap_button = b.button(6, 1, {.text = " <TAP Paging> ", .prompt = "Paging service setup", .hot_key = 2}, NO_VALUE,
                            GATE_TAP);
    b.save_cancel(8, 12, 34);

    // The TAP settings have no entry here, as their own form stores them.
    const StoreEntry store[] = {
        {.code = "170", .kind = STORE_I16, .stored = &config.phone.pulse_dial, .working = &w.pulse},
        {.code = "179", .kind = STORE_I16, .stored = &config.phone.voice_prompts, .working = &w.prompts},
        {.code = "173", .kind = STORE_I16, .stored = &config.phone.pause_length, .working = &w.pause},
        {.code = "174", .kind = STORE_I16, .stored = &config.phone.rings_to_answer, .working = &w.rings},
    };
    EditorSpec spec{.title = "PHONE SETTINGS", .col = 21, .row = 5, .width = 56, .height = 10,
                    .help_chapter = HELP_CHAPTER_PHONE, .item_number = 1, .items = b.items,
                    .item_count = b.count, .store = store, .on_result = phone_result, .result_context = &w};
    run_item_editor(spec);
}

void edit_phone_settings() { phone_settings_form(); }

} // namespace kova
