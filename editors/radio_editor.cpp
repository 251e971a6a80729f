// Radio settings: the radio settings form and the two-tone timing and POCSAG format
// pickers, which store their choice at once.
#include "config/config_image.h"
#include "editors/editors.h"
#include "editors/settings_editors.h"
#include "files/journal.h"
#include "services/help_chapters.h"
#include "ui/editor_pattern.h"

namespace kova {

namespace {

constexpr int TIMING_COUNT = 8;
constexpr int POCSAG_FORMAT_COUNT = 6;

// Indexed by the stored timing number. TIMING_CHOICES lists the same timings in the same order for
// the picker, so the two tables must change together.
const char* const TIMING_TEXTS[TIMING_COUNT] = {
    "0.4 / 0 / 0.4   3.0  ", "0.4 / 0 / 0.8   4.0  ", "0.4 / 0 / 0.8   8.0  ", "0.5 / 0 / 0.5   3.0  ",
    "1.0 / 0 / 1.0   4.0  ", "1.0 / 0 / 3.0   6.0  ", "1.0 / 0 / 3.0   8.0  ", "1.0 / .25 / 3.0   6.0",
};
// Numeric formats come first, then alpha, with the three speeds in the same order: index 4 is 1200
// baud alpha. The texts are padded to 18 characters, which ends them just before the polarity
// label at column 41.
const char* const FORMAT_TEXTS[POCSAG_FORMAT_COUNT] = {
    "512 BAUD-NUMERIC, ", "1200 BAUD-NUMERIC,", "2400 BAUD-NUMERIC,",
    "512 BAUD-ALPHA,   ", "1200 BAUD-ALPHA,  ", "2400 BAUD-ALPHA,  ",
};
// The position in this table is the timing number, because the picker's result is stored as it
// comes. The rows run from 2 to 9, below the heading.
const PickerChoice TIMING_CHOICES[TIMING_COUNT] = {
    {2, 2, "  0.4   0   0.4   3.0"}, {3, 2, "  0.4   0   0.8   4.0"}, {4, 2, "  0.4   0   0.8   8.0"},
    {5, 2, "  0.5   0   0.5   3.0"}, {6, 2, "  1.0   0   1.0   4.0"}, {7, 2, "  1.0   0   3.0   6.0"},
    {8, 2, "  1.0   0   3.0   8.0"}, {9, 2, "  1.0  .25  3.0   6.0"},
};

// Field number plus one, as for the form's other buttons. The ID, prompts, radio type, key delay,
// busy level and busy delay take fields 0 to 8, so this button is field 9 and the POCSAG button
// field 10, giving 11. Fields added before them shift both constants.
constexpr int RESULT_TWO_TONE = 10;
constexpr int RESULT_POCSAG = 11;

// Working copies of the form, with the delays in tenths of a second, plus what radio_result needs
// to follow the pickers: the reference values, and the item numbers of the buttons and labels.
struct RadioWork {
    char access_code[5];
    std::int16_t prompts, trunked, cor_level;
    std::int32_t prekey_tenths, busy_tenths;
    // What the pickers' values were when last journalled.
    std::int16_t timing_ref, format_ref, invert_ref;
    int timing_button = -1, format_button = -1;
    int timing_label = -1, format_label = -1, invert_label = -1;
};

// After a change the normal text is padded to the 13 characters of "DATA INVERTED", so that it
// covers the end of that longer text. On first drawing there is nothing to cover.
const char* invert_text(std::int16_t invert, bool changed) {
    if (invert != 0) return "DATA INVERTED";
    return changed ? "DATA NORMAL  " : "DATA NORMAL";
}

// Journals a picker's stored value once per actual change.
bool journal_change(const char* code, std::int16_t stored, std::int16_t& ref) {
    // ref moves along with the stored value, so opening the picker again without a change adds no
    // second entry. Going back to the first value counts as a new change and is journalled too.
    if (stored == ref) return false;
    add_journal_entry(code, 1, 1);
    ref = stored;
    return true;
}

// Result hook of the radio form. The pickers write to the configuration at once, so their changes
// stay even if the radio form is then cancelled, and they are journalled here because the store
// table has no entries for them.
int radio_result(EditorRun& run, int result, void* context) {
    auto& w = *static_cast<RadioWork*>(context);
    if (result == RESULT_TWO_TONE && run.field_of(w.timing_button) == result - 1) {
        two_tone_timing_picker();
        // Called after a cancelled picker too, because the picker may still have corrected the
        // stored number: a timing of 12 becomes 0 on entry, and that differs from the reference.
        journal_change("195", config.radio.two_tone_timing, w.timing_ref);
        run.set_label(w.timing_label, two_tone_text(config.radio.two_tone_timing));
        return HOOK_RERUN;
    }
    if (result == RESULT_POCSAG && run.field_of(w.format_button) == result - 1) {
        pocsag_format_picker();
        journal_change("196", config.pocsag.pocsag_format, w.format_ref);
        // Format and polarity have separate codes and references, so changing one does not journal
        // the other. The result tells invert_text whether an older label has to be covered.
        const bool inverted = journal_change("197", config.pocsag.invert, w.invert_ref);
        run.set_label(w.format_label, pocsag_format_text(config.pocsag.pocsag_format));
        run.set_label(w.invert_label, invert_text(config.pocsag.invert, inverted));
        return HOOK_RERUN;
    }
    return HOOK_PASS;
}

void add_delay(FormBuilder& b, int row, const char* label, const char* prompt, std::int32_t* tenths) {
    b.label(row, 1, label);
    b.field({.row = static_cast<std::int16_t>(row), .col = 22, .kind = FIELD_LONG, .text = "##.#", .prompt = prompt,
             .range = "(0,255)", .i32 = tenths});
    b.label(row, 27, "seconds");
}

// The order in which fields are added sets their numbers, on which RESULT_TWO_TONE and
// RESULT_POCSAG depend. The labels beside the two buttons read the configuration rather than w,
// since that is where the pickers write.
void build_radio_form(FormBuilder& b, RadioWork& w) {
    b.label(1, 1, "          Radio ID:");
    b.field({.row = 1, .col = 22, .kind = FIELD_DTMF, .width = 4, .prompt = "Enter radio access code 1-4 digits",
             .str = w.access_code, .str_size = sizeof w.access_code});
    b.enabled_pair(2, 1, "     Voice Prompts:", 22, 35, "prompts_enable", "Give caller voice prompting",
                   "No voice prompts to caller", &w.prompts);
    b.label(3, 1, "        Radio Type:");
    b.choice(3, 22, "TRUNKING", "Space bar to select radio type", "radio_type", 1, &w.trunked);
    b.choice(3, 35, "CONVENTIONAL", "Space bar to select radio type", "radio_type", 0, &w.trunked);
    add_delay(b, 4, "         Key Delay:", "Enter time from 0.0 to 25.5 seconds", &w.prekey_tenths);
    b.label(5, 1, "   Channel Busy on:");
    b.choice(5, 22, "LOW", "DO NOT transmit on logic low", "cor_level", 0, &w.cor_level);
    b.choice(5, 35, "HIGH", "DO NOT transmit on logic high", "cor_level", 1, &w.cor_level);
    add_delay(b, 6, "Channel Busy Delay:", "Wait time in seconds after channel clears - 0.0 to 25.5", &w.busy_tenths);
    w.timing_button =
        b.button(8, 2, {.text = "<Two Tone Timing>:", .prompt = "Select timing for Two Tone pages", .hot_key = 1},
                 NO_VALUE, GATE_TWO_TONE_POCSAG);
    w.timing_label = b.label(8, 22, two_tone_text(config.radio.two_tone_timing), GATE_TWO_TONE_POCSAG);
    w.format_button = b.button(9, 4,
                               {.text = "<POCSAG Format>:",
                                .prompt = "Select baud rate, Alpha or Numeric and data polarity", .hot_key = 1},
                               NO_VALUE, GATE_TWO_TONE_POCSAG);
    w.format_label = b.label(9, 22, pocsag_format_text(config.pocsag.pocsag_format), GATE_TWO_TONE_POCSAG);
    w.invert_label = b.label(9, 41, invert_text(config.pocsag.invert, false), GATE_TWO_TONE_POCSAG);
    b.save_cancel(11, 12, 34);
}

} // namespace

// A number outside the table gives an empty text, so an unknown stored timing shows a blank label
// instead of reading past the table.
const char* two_tone_text(int timing) { return timing >= 0 && timing < TIMING_COUNT ? TIMING_TEXTS[timing] : ""; }

const char* pocsag_format_text(int format) {
    return format >= 0 && format < POCSAG_FORMAT_COUNT ? FORMAT_TEXTS[format] : "";
}

// Works directly on the stored timing through a reference. Journalling is left to radio_result,
// which compares the value afterwards.
void two_tone_timing_picker() {
    std::int16_t& timing = config.radio.two_tone_timing;
    if (timing < 0 || timing >= TIMING_COUNT) timing = 0;   // at once, whatever the picker's end
    const ChoicePicker picker{.window = {.title = "TWO TONE TIMING", .col = 44, .row = 7, .width = 28, .height = 13,
                              .help_chapter = HELP_CHAPTER_TWO_TONE_TIMING},
                              .heading = "     1st  Gap  2nd  Group", .heading_row = 1, .heading_col = 2,
                              .choices = TIMING_CHOICES, .choice_count = TIMING_COUNT, .group = "tone_time",
                              .prompt = "<SPACEBAR> to select", .buttons_row = 11, .ok_col = 3, .cancel_col = 15};
    const int chosen = run_choice_picker(picker, timing);
    // 1001 is CANCEL and leaves the timing as it is; another result is taken as the timing number
    // itself.
    if (chosen != 1001) timing = static_cast<std::int16_t>(chosen);
}

void pocsag_format_picker() {
    PocsagSettings& p = config.pocsag;
    // Splits the format into type and speed: 4 gives alpha 1 and speed 4 - 3 = 1, which is 1200
    // baud alpha. An unknown 7 gives speed 4, which is reset to 0, so the picker starts at 512
    // baud alpha.
    std::int16_t alpha = p.pocsag_format > 2 ? 1 : 0;
    std::int16_t speed = static_cast<std::int16_t>(p.pocsag_format - 3 * alpha);
    if (speed < 0 || speed > 2) speed = 0;
    std::int16_t invert = p.invert > 0 ? 1 : 0;
    FormBuilder b;
    const char* const prompt = "<SPACEBAR> to select";
    b.choice(1, 2, " 512 BAUD", prompt, "pocsag_baud", 0, &speed);
    b.choice(2, 2, "1200 BAUD", prompt, "pocsag_baud", 1, &speed);
    b.choice(3, 2, "2400 BAUD", prompt, "pocsag_baud", 2, &speed);
    b.choice(5, 2, "NUMERIC", prompt, "pocsag_alpha", 0, &alpha);
    b.choice(6, 2, "ALPHA TEXT", prompt, "pocsag_alpha", 1, &alpha);
    b.field({.row = 8, .col = 2, .kind = FIELD_CHECK, .text = "INVERT POCSAG DATA", .prompt = prompt, .i16 = &invert});
    b.save_cancel(10, 2, 13);
    // Without a result of 1000 nothing is written, not even the values corrected above, unlike the
    // timing picker, which corrects the stored number on entry.
    if (run_picker({.title = "POCSAG FORMAT", .col = 44, .row = 7, .width = 25, .height = 12,
                    .help_chapter = HELP_CHAPTER_POCSAG_FORMAT, .items = b.items, .item_count = b.count}) != 1000)
        return;
    // Joins the two groups again: alpha at 2400 baud is 3 * 1 + 2 = 5, the last entry of
    // FORMAT_TEXTS.
    p.pocsag_format = static_cast<std::int16_t>(3 * alpha + speed);
    p.invert = invert;
}

void radio_settings_form() {
    const RadioSettings& r = config.radio;
    RadioWork w{};
    copy_text(w.access_code, r.access_code, 4);
    w.prompts = pair_working(r.voice_prompts);
    w.trunked = pair_working(r.trunked);
    w.cor_level = pair_working(r.cor_level);
    w.prekey_tenths = load_tenths(r.prekey_delay);
    w.busy_tenths = load_tenths(r.busy_delay);
    // Taken before the form opens, so that the first use of a picker is compared with the values
    // the user started from.
    w.timing_ref = r.two_tone_timing;
    w.format_ref = config.pocsag.pocsag_format;
    w.invert_ref = config.pocsag.invert;

    FormBuilder b;
    build_radio_form(b, w);
    // The table covers the settings edited in the form itself. The delays are held in tenths and
    // use STORE_TENTHS, the counterpart of load_tenths above.
    const StoreEntry store[] = {
        {.code = "191", .kind = STORE_I16, .stored = &config.radio.trunked, .working = &w.trunked},
        {.code = "193", .kind = STORE_I16, .stored = &config.radio.cor_level, .working = &w.cor_level},
        {.code = "198", .kind = STORE_I16, .stored = &config.radio.voice_prompts, .working = &w.prompts},
        {.code = "194", .kind = STORE_TENTHS, .stored = &config.radio.busy_delay, .working = &w.busy_tenths},
        {.code = "192", .kind = STORE_TENTHS, .stored = &config.radio.prekey_delay, .working = &w.prekey_tenths},
        {.code = "190", .kind = STORE_TEXT, .stored = config.radio.access_code, .working = w.access_code,
         .size = 4},
    };
    // w serves both as the target of the fields and as the hook's context. Like the items and the
    // store table, it is a local that must last until the editor returns.
    EditorSpec spec{.title = "RADIO SETTINGS", .col = 21, .row = 5, .width = 56, .height = 13,
                    .help_chapter = HELP_CHAPTER_RADIO, .item_number = 1, .items = b.items,
                    .item_count = b.count, .store = store, .on_result = radio_result, .result_context = &w};
    run_item_editor(spec);
}

void edit_radio_settings() { radio_settings_form(); }

} // namespace kova
