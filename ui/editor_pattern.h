#pragma once
// The item editor pattern: an editor is a table of form items (labels and fields bound
// to working copies), a store table (ui/editor_store.h) and its own rules. The pattern
// builds the window, runs it, opens the message selector for message-name items, asks
// "Save changes?" on NEXT / PREVIOUS (forms that have them), validates, stores and
// journals. What differs between forms (gates, button texts, journal indices, store
// steps, pickers, result hooks) is data of the form.
#include <cstdint>
#include <span>

#include "config/config_image.h"
#include "platform/kit/kit.h"
#include "ui/editor_store.h"

namespace kova {

// When a form item is present: tests of the system option bits, the unit's version and
// the form's context (for example the call type of a call setup form). Every test given
// must pass; a gate with no test is always open.
struct FormGate {
    std::uint16_t any_of = 0;     // at least one of these option bits set (0: no test)
    std::uint16_t none_of = 0;    // none of these option bits set
    double above_version = 0;     // system_version strictly above this (0: no test)
    double from_version = 0;      // system_version at least this (0: no test)
    std::uint32_t contexts = 0;   // bit k: present in form context k (0: every context)
};

constexpr std::uint16_t option_bits(std::int16_t bits) { return static_cast<std::uint16_t>(bits); }
constexpr std::uint32_t context_bit(int k) { return k >= 0 && k < 32 ? 1u << k : 0u; }

inline constexpr FormGate GATE_ALWAYS{};
inline constexpr FormGate GATE_CALENDAR{.any_of = option_bits(OPT_CALENDAR)};      // lists B and C, days...
inline constexpr FormGate GATE_NO_CALENDAR{.none_of = option_bits(OPT_CALENDAR)};
inline constexpr FormGate GATE_PAGING{.any_of = option_bits(OPT_TWO_TONE_POCSAG | OPT_TAP)};
inline constexpr FormGate GATE_TWO_TONE_POCSAG{.any_of = option_bits(OPT_TWO_TONE_POCSAG)};
inline constexpr FormGate GATE_TAP{.any_of = option_bits(OPT_TAP)};
inline constexpr FormGate GATE_ABOVE_1_99{.above_version = 1.99};
inline constexpr FormGate GATE_FROM_3_0{.from_version = 3.0};

// Whether a gate is open under the current options and version, in form context `context`.
bool gate_open(const FormGate& gate, int context = 0);
// Whether a gate tests options or the version (an optional item) rather than only the context.
bool gate_is_optional(const FormGate& gate);

// What the pattern does with an item beyond adding it.
enum ItemRole : std::uint8_t {
    ITEM_PLAIN,
    ITEM_NEXT,        // NEXT: result 1 asks "Save changes?" and leaves
    ITEM_PREVIOUS,    // PREVIOUS: result 2, the same
};

// A label (label != nullptr, placed at field.row / field.col) or a field. A label's "%d"
// is replaced by the form's item number only when `numbered` is set; other labels are
// drawn as they are (they may hold user texts). A field's F1 paragraph is its
// field.help_paragraph, else its place among the form's fields with every optional
// field present (fields of other contexts not counted).
struct FormItem {
    FormGate when;
    const char* label = nullptr;
    bool numbered = false;
    ItemRole role = ITEM_PLAIN;
    FieldSpec field;
};

constexpr int FORM_ITEMS_MAX = 128;

// A button's text, prompt and hot key (position in the text). `unchecked` buttons can be
// reached from a field holding an invalid value (the edit of that field is dropped).
struct ButtonText {
    const char* text;
    const char* prompt;
    std::int16_t hot_key;
    bool unchecked = false;
};

inline constexpr ButtonText NEXT_IO{.text = "<NEXT I/O>", .prompt = "Edit next I/O", .hot_key = 1};
inline constexpr ButtonText PREVIOUS_IO{.text = "<PREVIOUS I/O>", .prompt = "Edit previous I/O", .hot_key = 1};
inline constexpr ButtonText SAVE_BUTTON{.text = " <SAVE> ", .prompt = "Save current changes", .hot_key = 2};
inline constexpr ButtonText CANCEL_BUTTON{.text = " <CANCEL> ", .prompt = "Exit without saving changes", .hot_key = 2};

// Collects the form items of one editor in order (items past FORM_ITEMS_MAX are
// dropped). Every adder returns the item's index (for EditorRun), or -1 when full.
struct FormBuilder {
    FormItem items[FORM_ITEMS_MAX];
    int count = 0;

    int label(int row, int col, const char* text, const FormGate& when = GATE_ALWAYS);
    int numbered_label(int row, int col, const char* text, const FormGate& when = GATE_ALWAYS);
    int field(const FieldSpec& f, const FormGate& when = GATE_ALWAYS);
    int button(int row, int col, const ButtonText& b, int value = NO_VALUE, const FormGate& when = GATE_ALWAYS);

    // The common pieces of the item editors.
    void next_previous(int row, int next_col, int previous_col, const ButtonText& next = NEXT_IO,
                       const ButtonText& previous = PREVIOUS_IO);   // fields 0 and 1
    int choice(int row, int col, const char* text, const char* prompt, const char* group, std::int16_t value,
               std::int16_t* working, const FormGate& when = GATE_ALWAYS);
    // A labelled "ENABLED" (1) / "DISABLED" (0) pair of one radio group.
    void enabled_pair(int row, int label_col, const char* label, int enabled_col, int disabled_col,
                      const char* group, const char* enabled_prompt, const char* disabled_prompt,
                      std::int16_t* working, const FormGate& when = GATE_ALWAYS);
    // A message-name item (value 51 or 53) and its display-only number to its right.
    void message_row(int row, int col, int value, std::int16_t* number, const char* number_prompt,
                     const char* range);
    // Call list A, and B and C with bit 0x0004; the label differs with the bit. The fields
    // sit at first_col, + 6 and + 12.
    void call_lists(int row, int label_col, const char* label_abc, const char* label_a,
                    std::int16_t* lists, const char* prompt, int first_col = 20);
    void save_cancel(int row, int save_col, int cancel_col, const ButtonText& save = SAVE_BUTTON,
                     const ButtonText& cancel = CANCEL_BUTTON);
};

// A list area of a form (a scrolled sub-window, Window::add_region): items join the k-th
// region of EditorSpec::regions through field.region = k + 1 (labels too).
struct FormRegion {
    int row, col, width, height;
    int virtual_rows;
    bool scroll_bar;
    int help_chapter;   // 0: the window's
};

class EditorRun;

// Validation run on SAVE: 1 passes; on failure it shows its dialog and returns 0.
using EditorValidate = int (*)(const void* context);

// What a result hook did with a form result.
enum HookAnswer {
    HOOK_PASS = 0,    // not handled: the pattern goes on with the result
    HOOK_RERUN = 1,   // handled: the form runs again
    HOOK_LEAVE = 2,   // the form is left with this result, nothing stored
};
// Sees every form result first (for an editor's own buttons and pickers).
using EditorResultHook = int (*)(EditorRun& run, int result, void* context);

// Declared by name (designated initialisers); what a form leaves out is 0 or null.
struct EditorSpec {
    const char* title = nullptr;
    int col = 0, row = 0, width = 0, height = 0;
    int help_chapter = 0;         // services/help_chapters.h
    int item_number = 0;          // shown in numbered labels, journalled as the first index
    const FormItem* items = nullptr;
    int item_count = 0;
    std::span<const StoreEntry> store = {};   // empty: nothing to store
    EditorValidate validate = nullptr;
    const void* validate_context = nullptr;
    EditorResultHook on_result = nullptr;
    void* result_context = nullptr;
    int context = 0;              // the form's context for context gates
    int rerun_max = 98;           // results 1..rerun_max not from a button run the form again
    std::int16_t journal_index2 = 1;   // second journal index of entries without their own
    const FormRegion* regions = nullptr;
    int region_count = 0;
    // Its values act on the unit at once (voice messages, the clock): nothing it holds
    // waits to be stored, so it never counts as holding unsaved edits.
    bool live = false;
};

// One open editor form, handed to result hooks.
class EditorRun {
public:
    EditorRun(Window& window, const EditorSpec& spec);
    Window& window() { return window_; }
    const EditorSpec& spec() const { return spec_; }
    // The window's field number of an item, -1 when the item is absent or a label.
    int field_of(int item) const;
    // Replaces the text of a label item while the window is open (field numbers stay).
    void set_label(int item, const char* text);
    // Redraws a field item from its bound value; redraw() the whole form.
    void redraw_item(int item);
    void redraw() { window_.redraw(); }
    // Whether SAVE would store something, or a field holds typed text not yet taken.
    // A form without a store table (a picker, a setup form its caller stores from)
    // counts the fields changed since it opened.
    bool holds_unsaved_edits() const;

private:
    friend int run_item_editor(const EditorSpec& spec);
    friend bool open_forms_hold_unsaved_edits();
    void build();
    Window& window_;
    const EditorSpec& spec_;
    std::int16_t place_[FORM_ITEMS_MAX];   // field or text number of each item, -1 absent
    bool steps_ = false;                   // the form has NEXT / PREVIOUS
    EditorRun* outer_ = nullptr;           // the form this one was opened over, if any
};

// Whether any editor form now open (the one in front or one it was opened from) holds
// edits that leaving the program would lose: asked by Ctrl+C's exit questions.
bool open_forms_hold_unsaved_edits();

// Runs the editor until it is left; returns the form result: 1 NEXT, 2 PREVIOUS (forms
// with those buttons), 1000 saved, 1001 CANCEL, -1 Esc, 0, a button result the form
// does not handle, or above rerun_max as the form returned them.
int run_item_editor(const EditorSpec& spec);

// A small window of choices with OK / CANCEL (a picker): the items bind the choices to
// the caller's working values. Returns 1000 after OK (SAVE), else 1001 (CANCEL, Esc,
// and with `once` any other result too); without `once`, results 1..98 (Enter on a
// choice) run the picker again. Nothing is stored.
struct PickerSpec {
    const char* title = nullptr;
    int col = 0, row = 0, width = 0, height = 0;
    int help_chapter = 0;
    const FormItem* items = nullptr;
    int item_count = 0;
    bool once = false;
};
int run_picker(const PickerSpec& picker);

// The common picker of one radio group: choice k stands for index k.
struct PickerChoice {
    int row, col;
    const char* text;
};
struct ChoicePicker {
    PickerSpec window;            // items unused
    const char* heading = nullptr;   // at heading_row / heading_col
    int heading_row = 0, heading_col = 0;
    const PickerChoice* choices = nullptr;
    int choice_count = 0;
    const char* group = nullptr;
    const char* prompt = nullptr;
    int buttons_row = 0, ok_col = 0, cancel_col = 0;
    ButtonText ok = SAVE_BUTTON;
    ButtonText cancel = CANCEL_BUTTON;
};
// Runs the picker with `current` selected (none when outside the choices); returns
// the index selected at OK, or 1001 (also when OK finds nothing selected).
int run_choice_picker(const ChoicePicker& picker, int current);

} // namespace kova
