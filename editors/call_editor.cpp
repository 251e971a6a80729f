// The calls of one call list: the call form (name and type) and the setup form of each
// type. A setup form edits the working call record only; nothing reaches the image
// before the call form's SAVE.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "config/config_image.h"
#include "editors/call_editors.h"
#include "services/help_chapters.h"
#include "services/ui_services.h"
#include "ui/editor_pattern.h"

namespace kova {

namespace {

constexpr int TYPE_COUNT = 9;
constexpr long CAPCODE_MAX = 2097151;   // 2^21 - 1: the largest POCSAG address

// The variant values of one call type; each type uses only its own parts.
struct CallSlot {
    std::int16_t siren;
    std::int16_t voice_plays;
    char phone_number[31];
    std::int32_t tone_a;   // tenths of a hertz
    std::int32_t tone_b;
    char capcode[8];
    std::int16_t function_code;
    char tap_pager_id[16];
    std::int16_t tap_service;
};

enum SlotPart : unsigned {
    PART_VOICE = 1,    // siren, voice plays
    PART_NUMBER = 2,   // phone number
    PART_TONES = 4,
    PART_POCSAG = 8,   // capcode, function code
    PART_TAP = 16,     // pager id, service
};

struct CallTypeInfo {
    const char* choice;
    std::int16_t hot_key;   // in the drawn choice "( )TEXT"
    int row, col;
    FormGate gate;
    const char* setup_title;
    unsigned parts;
};

const CallTypeInfo CALL_TYPES[TYPE_COUNT] = {
    {.choice = "NONE", .hot_key = 4, .row = 4, .col = 19, .gate = GATE_ALWAYS,
     .setup_title = "NO CALL SETUP", .parts = 0},
    {.choice = "PHONE", .hot_key = 4, .row = 4, .col = 34, .gate = GATE_ALWAYS,
     .setup_title = "PHONE CALL SETUP", .parts = PART_VOICE | PART_NUMBER},
    {.choice = "RADIO", .hot_key = 3, .row = 5, .col = 19, .gate = GATE_ALWAYS,
     .setup_title = "RADIO CALL SETUP", .parts = PART_VOICE},
    {.choice = "SPEAKER", .hot_key = 3, .row = 5, .col = 34, .gate = GATE_ALWAYS,
     .setup_title = "SPEAKER CALL SETUP", .parts = PART_VOICE},
    {.choice = "OVERDIAL", .hot_key = 4, .row = 6, .col = 19, .gate = GATE_ALWAYS,
     .setup_title = "OVERDIAL CALL SETUP", .parts = PART_VOICE | PART_NUMBER},
    {.choice = "RADIO DTMF", .hot_key = 9, .row = 6, .col = 34, .gate = GATE_ALWAYS,
     .setup_title = "RADIO DTMF CALL SETUP", .parts = PART_VOICE},
    {.choice = "TWOTONE", .hot_key = 4, .row = 7, .col = 19, .gate = GATE_TWO_TONE_POCSAG,
     .setup_title = "TWO TONE PAGE CALL SETUP", .parts = PART_VOICE | PART_TONES},
    {.choice = "POCSAG", .hot_key = 8, .row = 7, .col = 34, .gate = GATE_TWO_TONE_POCSAG,
     .setup_title = "POCSAG PAGE CALL SETUP", .parts = PART_POCSAG},
    {.choice = "TAP", .hot_key = 3, .row = 8, .col = 19, .gate = GATE_TAP,
     .setup_title = "TAP / IXO CALL SETUP", .parts = PART_TAP},
};

bool known_type(int t) { return t >= 0 && t < TYPE_COUNT; }
unsigned parts_of(int t) { return known_type(t) ? CALL_TYPES[t].parts : 0; }

void load_slot(CallSlot& s, const CallEntry& c, int type) {
    s = CallSlot{};
    const unsigned p = parts_of(type);
    if (p & PART_TONES) {
        s.siren = c.v.two_tone.siren;
        s.voice_plays = c.v.two_tone.voice_plays;
        s.tone_a = c.v.two_tone.tone_a;
        s.tone_b = c.v.two_tone.tone_b;
    } else if (p & PART_VOICE) {
        s.siren = c.v.voice.siren;
        s.voice_plays = c.v.voice.voice_plays;
    }
    if (p & PART_NUMBER) copy_text(s.phone_number, c.v.voice.phone_number, 30);
    if (p & PART_POCSAG) {
        copy_text(s.capcode, c.v.pocsag.capcode, 7);
        s.function_code = c.v.pocsag.function_code;
    }
    if (p & PART_TAP) {
        copy_text(s.tap_pager_id, c.v.tap.tap_pager_id, 15);
        s.tap_service = c.v.tap.tap_service;
    }
}

// The variants share one area: what the type does not use is left zero.
void store_slot(CallEntry& c, const CallSlot& s, int type) {
    std::memset(&c.v, 0, sizeof c.v);
    const unsigned p = parts_of(type);
    if (p & PART_TONES) {
        c.v.two_tone.siren = s.siren;
        c.v.two_tone.voice_plays = s.voice_plays;
        c.v.two_tone.tone_a = s.tone_a;
        c.v.two_tone.tone_b = s.tone_b;
    } else if (p & PART_VOICE) {
        c.v.voice.siren = s.siren;
        c.v.voice.voice_plays = s.voice_plays;
    }
    if (p & PART_NUMBER) copy_text(c.v.voice.phone_number, s.phone_number, 30);
    if (p & PART_POCSAG) {
        copy_text(c.v.pocsag.capcode, s.capcode, 7);
        c.v.pocsag.function_code = s.function_code;
    }
    if (p & PART_TAP) {
        copy_text(c.v.tap.tap_pager_id, s.tap_pager_id, 15);
        c.v.tap.tap_service = s.tap_service;
    }
}

bool slots_equal(const CallSlot& a, const CallSlot& b, unsigned p) {
    if ((p & PART_VOICE) && (a.siren != b.siren || a.voice_plays != b.voice_plays)) return false;
    if ((p & PART_NUMBER) && std::strcmp(a.phone_number, b.phone_number) != 0) return false;
    if ((p & PART_TONES) && (a.tone_a != b.tone_a || a.tone_b != b.tone_b)) return false;
    if ((p & PART_POCSAG) && (std::strcmp(a.capcode, b.capcode) != 0 || a.function_code != b.function_code))
        return false;
    if ((p & PART_TAP) && (std::strcmp(a.tap_pager_id, b.tap_pager_id) != 0 || a.tap_service != b.tap_service))
        return false;
    return true;
}

// A type's defaults: those SAVE stores for a new type whose setup form did not run, or
// those its setup form starts from; they differ only in the POCSAG capcode.
void set_defaults(CallSlot& s, int type, bool for_setup) {
    s = CallSlot{};
    const unsigned p = parts_of(type);
    if (p & PART_TONES) s.tone_a = s.tone_b = 3000;
    if (p & PART_POCSAG) {
        if (!for_setup) copy_text(s.capcode, "0000009", 7);
        s.function_code = 1;
    }
    if (p & PART_TAP) s.tap_service = 1;
}

// One call form run. Each type has a working slot of its own, so going to another
// type and back keeps what the first one held.
struct CallWork {
    std::int16_t list, call;     // from 1
    std::int16_t stored_type;
    std::int16_t type;           // the selected type, the one working value of the choices
    char name[17];
    CallSlot slot[TYPE_COUNT];
    bool opened[TYPE_COUNT];     // the setup form of the type ran during this run
};

// What SAVE puts into the variant of the selected type: the values set up for it, or
// the save defaults of a new type whose setup form did not run.
CallSlot values_to_store(const CallWork& w) {
    CallSlot s = known_type(w.type) ? w.slot[w.type] : CallSlot{};
    if (w.type != w.stored_type && known_type(w.type) && !w.opened[w.type]) set_defaults(s, w.type, false);
    return s;
}

int call_differs(const StoreEntry& e) {
    const auto& w = *static_cast<const CallWork*>(e.working);
    if (w.type != w.stored_type) return 1;
    if (!known_type(w.type)) return 0;   // an unknown type stays as it is, values and all
    CallSlot stored;
    load_slot(stored, *static_cast<const CallEntry*>(e.stored), w.type);
    return slots_equal(stored, w.slot[w.type], parts_of(w.type)) ? 0 : 1;
}

void call_store(const StoreEntry& e) {
    const auto& w = *static_cast<const CallWork*>(e.working);
    config.call_lists[w.list - 1].call_type[w.call - 1] = w.type;
    store_slot(*static_cast<CallEntry*>(e.stored), values_to_store(w), w.type);
}

const StoreSteps CALL_STEPS{call_differs, call_store};

void show_capcode_error() { ui().general_error_dialog(8); }

// A POCSAG call that pages nobody is never stored.
int validate_call(const void* context) {
    const auto& w = *static_cast<const CallWork*>(context);
    if (w.type != CALL_POCSAG || pocsag_capcode_valid(values_to_store(w).capcode)) return 1;
    show_capcode_error();
    return 0;
}

// --- the setup form: one table, its rows gated by the call type (the form's context) ---

constexpr std::uint32_t types_bits(std::initializer_list<int> ts) {
    std::uint32_t bits = 0;
    for (int t : ts) bits |= context_bit(t);
    return bits;
}

constexpr FormGate VOICE_ROWS{.contexts = types_bits({1, 2, 3, 4, 5, 6})};
constexpr FormGate PHONE_ROW{.contexts = context_bit(CALL_PHONE)};
constexpr FormGate OVERDIAL_ROW{.contexts = context_bit(CALL_OVERDIAL)};
constexpr FormGate NUMBER_LABEL{.contexts = types_bits({CALL_PHONE, CALL_OVERDIAL})};
constexpr FormGate TONE_ROWS{.contexts = context_bit(CALL_TWO_TONE)};
constexpr FormGate POCSAG_ROWS{.contexts = context_bit(CALL_POCSAG)};
constexpr FormGate TAP_ROWS{.contexts = context_bit(CALL_TAP)};
constexpr FormGate TAP_SERVICE{.above_version = 1.99, .contexts = context_bit(CALL_TAP)};

// The setup forms share the help chapter of the call form; their paragraphs follow the
// call form's fifteen.
enum SetupHelp : std::int16_t {
    HELP_PLAYS = 16, HELP_SIREN_ON, HELP_SIREN_OFF, HELP_PHONE, HELP_OVERDIAL, HELP_TONE_A, HELP_TONE_B,
    HELP_CAPCODE, HELP_BEEP, HELP_SERVICE, HELP_PAGER, HELP_SETUP_SAVE, HELP_SETUP_CANCEL,
};

const char* capcode_prompt() {
    static char text[48];
    if (!text[0]) std::snprintf(text, sizeof text, "Enter pager capcode - 0000009 to %07ld", CAPCODE_MAX);
    return text;
}

void with_help(FormBuilder& b, int item, std::int16_t paragraph) {
    if (item >= 0) b.items[item].field.help_paragraph = paragraph;
}

void build_setup_form(FormBuilder& b, CallSlot& s, const char* name_label) {
    b.numbered_label(1, 1, "      Call Number:  %d");
    b.label(2, 1, name_label);

    b.label(4, 1, "      Voice Plays:", VOICE_ROWS);
    b.field({.row = 4, .col = 21, .kind = FIELD_INT, .width = 2,
             .prompt = "Number of plays of the voice message - 0 to 15", .range = "(0,15)", .i16 = &s.voice_plays,
             .help_paragraph = HELP_PLAYS},
            VOICE_ROWS);
    b.label(5, 1, "            Siren:", VOICE_ROWS);
    with_help(b, b.choice(5, 21, "ENABLED", "<Space Bar> to enable siren", "call_enable", 1, &s.siren, VOICE_ROWS),
              HELP_SIREN_ON);
    with_help(b, b.choice(5, 35, "DISABLED", "<Space Bar> to disable siren", "call_enable", 0, &s.siren, VOICE_ROWS),
              HELP_SIREN_OFF);

    b.label(6, 1, "     Phone Number:", NUMBER_LABEL);
    b.field({.row = 6, .col = 21, .kind = FIELD_PHONE, .width = 30, .prompt = "Enter phone number, 'p' for a pause",
             .str = s.phone_number, .str_size = sizeof s.phone_number, .help_paragraph = HELP_PHONE},
            PHONE_ROW);
    b.field({.row = 6, .col = 21, .kind = FIELD_PHONE, .width = 30,
             .prompt = "Phone number for overdial messages, 'p' for a pause", .str = s.phone_number,
             .str_size = sizeof s.phone_number, .help_paragraph = HELP_OVERDIAL},
            OVERDIAL_ROW);

    b.label(6, 1, "         Two Tone:  A:", TONE_ROWS);
    b.label(6, 34, " B:", TONE_ROWS);
    b.field({.row = 6, .col = 24, .kind = FIELD_LONG, .text = "####.#", .prompt = "Enter first tone - 250.0 to 3500.0",
             .range = "(2500,35000)", .i32 = &s.tone_a, .help_paragraph = HELP_TONE_A},
            TONE_ROWS);
    b.field({.row = 6, .col = 38, .kind = FIELD_LONG, .text = "####.#", .prompt = "Enter second tone - 250.0 to 3500.0",
             .range = "(2500,35000)", .i32 = &s.tone_b, .help_paragraph = HELP_TONE_B},
            TONE_ROWS);

    b.label(4, 1, "POCSAG Pager Code:", POCSAG_ROWS);
    b.field({.row = 4, .col = 21, .kind = FIELD_DIGITS, .width = 7, .prompt = capcode_prompt(), .str = s.capcode,
             .str_size = sizeof s.capcode, .help_paragraph = HELP_CAPCODE},
            POCSAG_ROWS);
    b.label(5, 1, " POCSAG Beep Code:", POCSAG_ROWS);
    b.field({.row = 5, .col = 21, .kind = FIELD_INT, .width = 1, .prompt = "Enter pager beep code - 1 to 4",
             .range = "(1,4)", .i16 = &s.function_code, .help_paragraph = HELP_BEEP},
            POCSAG_ROWS);

    b.label(4, 1, "   Paging Service:", TAP_SERVICE);
    b.field({.row = 4, .col = 21, .kind = FIELD_INT, .width = 1, .prompt = "Enter pager service 1 to 3",
             .range = "(1,3)", .i16 = &s.tap_service, .help_paragraph = HELP_SERVICE},
            TAP_SERVICE);
    b.label(5, 1, "       Pager Code:", TAP_ROWS);
    b.field({.row = 5, .col = 21, .kind = FIELD_DIGITS, .width = 15, .prompt = "Enter pager code digits",
             .str = s.tap_pager_id, .str_size = sizeof s.tap_pager_id, .help_paragraph = HELP_PAGER},
            TAP_ROWS);

    const int first_button = b.count;
    b.save_cancel(8, 13, 30);
    with_help(b, first_button, HELP_SETUP_SAVE);
    with_help(b, first_button + 1, HELP_SETUP_CANCEL);
}

struct SetupRun {
    CallSlot form;   // the form's values; the working call record gets them on SAVE
    int type;
};

int validate_setup(const void* context) {
    const auto& r = *static_cast<const SetupRun*>(context);
    if (r.type != CALL_POCSAG || pocsag_capcode_valid(r.form.capcode)) return 1;
    show_capcode_error();
    return 0;
}

// The setup form of type t. A type new to this run starts from its setup defaults,
// which stay even when the form is then cancelled.
void run_call_setup(CallWork& w, int t, bool new_type) {
    if (new_type) set_defaults(w.slot[t], t, true);
    SetupRun r{w.slot[t], t};
    r.form.siren = pair_working(r.form.siren);
    char name_label[48];
    std::snprintf(name_label, sizeof name_label, "        Call Name:  %s", w.name);
    FormBuilder b;
    build_setup_form(b, r.form, name_label);
    EditorSpec spec{.title = CALL_TYPES[t].setup_title, .col = 22, .row = 11, .width = 53, .height = 10,
                    .help_chapter = HELP_CHAPTER_CALL_TYPE, .item_number = w.call, .items = b.items,
                    .item_count = b.count, .validate = validate_setup, .validate_context = &r,
                    .context = t};
    if (run_item_editor(spec) == 1000) w.slot[t] = r.form;
}

// --- the call form ---------------------------------------------------------------------

int call_form_result(EditorRun& run, int result, void* context) {
    if (result != 999) return HOOK_PASS;
    auto& w = *static_cast<CallWork*>(context);
    if (!known_type(w.type)) return HOOK_RERUN;   // no type selected
    const int t = w.type;
    const bool new_type = t != w.stored_type && !w.opened[t];
    w.opened[t] = true;
    run_call_setup(w, t, new_type);
    run.redraw();
    return HOOK_RERUN;
}

void build_call_form(FormBuilder& b, CallWork& w) {
    b.numbered_label(1, 0, "     Call Number:  %d");
    b.next_previous(1, 23, 38, {.text = " <NEXT CALL> ", .prompt = "Edit next call", .hot_key = 2},
                    {.text = " <PREVIOUS CALL> ", .prompt = "Edit previous call", .hot_key = 2});
    b.label(2, 0, "       Call Name:");
    b.field({.row = 2, .col = 19, .kind = FIELD_TEXT, .width = 16, .prompt = "Enter call name", .str = w.name,
             .str_size = sizeof w.name});
    b.label(4, 0, "       Call Type:");
    for (int t = 0; t < TYPE_COUNT; ++t) {
        const CallTypeInfo& c = CALL_TYPES[t];
        const int item = b.choice(c.row, c.col, c.choice, "Select the type of call", "call_type",
                                  static_cast<std::int16_t>(t), &w.type, c.gate);
        if (item >= 0) b.items[item].field.hot_key = c.hot_key;
    }
    b.button(10, 4, {.text = " <Edit Call> ", .prompt = "Accept type and edit call", .hot_key = 2}, 999);
    // SAVE and CANCEL share the hot key A: typing it goes to the next of the two.
    b.save_cancel(14, 16, 30, {.text = " <SAVE> ", .prompt = "Exit to call list menu", .hot_key = 3},
                  {.text = " <CANCEL> ", .prompt = "Exit to call list menu", .hot_key = 3});
}

} // namespace

bool pocsag_capcode_valid(const char* capcode) {
    if (!capcode) return false;
    long value = 0;
    int n = 0;
    for (; capcode[n] != '\0' && n < 8; ++n) {
        if (capcode[n] < '0' || capcode[n] > '9') return false;
        value = value * 10 + (capcode[n] - '0');
    }
    return n == 7 && value >= 9 && value <= CAPCODE_MAX;
}

int call_editor(int index, int list) {
    if (index < 0 || index >= CALLS_PER_LIST || list < 0 || list >= CALL_LIST_COUNT) return 0;
    CallEntry& c = config.calls[list][index];
    CallWork w{};
    w.list = static_cast<std::int16_t>(list + 1);
    w.call = static_cast<std::int16_t>(index + 1);
    w.stored_type = w.type = config.call_lists[list].call_type[index];
    copy_text(w.name, c.name, 16);
    if (known_type(w.type)) load_slot(w.slot[w.type], c, w.type);

    // The call record is journalled on every SAVE, except for a type the unit cannot be
    // sent: that one only once the user has replaced it.
    const StoreJournal record = known_type(w.stored_type) ? JOURNAL_ALWAYS : JOURNAL_CHANGED;
    const StoreEntry store[] = {
        {.code = "310", .kind = STORE_CUSTOM, .stored = &c, .working = &w, .index1 = w.list, .index2 = w.call,
         .journal = record, .steps = &CALL_STEPS},
        {.code = "321", .kind = STORE_TEXT, .stored = c.name, .working = w.name, .size = 16, .index1 = w.list,
         .index2 = w.call},
    };
    FormBuilder b;
    build_call_form(b, w);
    EditorSpec spec{.title = "INDIVIDUAL CALL TYPE", .col = 20, .row = 5, .width = 57, .height = 16,
                    .help_chapter = HELP_CHAPTER_CALL_TYPE, .item_number = w.call, .items = b.items,
                    .item_count = b.count, .store = store, .validate = validate_call, .validate_context = &w,
                    .on_result = call_form_result, .result_context = &w, .rerun_max = 998};
    return run_item_editor(spec);
}

} // namespace kova
