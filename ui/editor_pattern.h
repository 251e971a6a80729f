#pragma once
// The item editor pattern: an editor is a table of form items (labels and fields bound
// to working copies), a store table (ui/editor_store.h) and its own rules. The pattern
// builds the window, runs it, opens the message selector for message-name items, asks
// "Save changes?" on NEXT / PREVIOUS, validates, stores and journals.
#include <cstdint>

#include "config/config_image.h"
#include "platform/kit.h"
#include "ui/editor_store.h"

namespace kova {

// When a form item is added, from the system options bits.
enum FormWhen : std::uint8_t {
    WHEN_ALWAYS,
    WHEN_LISTS_ABC,    // bit 0x0004 set: call lists B and C
    WHEN_LISTS_A,      // bit 0x0004 clear
    WHEN_PAGING,       // bit 0x0001 or 0x0002 set: paging text
};

// A label (label != nullptr, placed at field.row / field.col; "%d" in it is replaced by
// the item number) or a field.
struct FormItem {
    FormWhen when = WHEN_ALWAYS;
    const char* label = nullptr;
    FieldSpec field;
};

constexpr int FORM_ITEMS_MAX = 96;

// Collects the form items of one editor in order (items past FORM_ITEMS_MAX are
// dropped; the largest editor uses about half of it).
struct FormBuilder {
    FormItem items[FORM_ITEMS_MAX];
    int count = 0;

    void label(int row, int col, const char* text, FormWhen when = WHEN_ALWAYS);
    void field(const FieldSpec& f, FormWhen when = WHEN_ALWAYS);

    // The common pieces of the item editors.
    void next_previous(int row, int next_col, int previous_col);   // fields 0 and 1
    void choice(int row, int col, const char* text, const char* prompt, const char* group,
                std::int16_t value, std::int16_t* working);
    // A labelled "ENABLED" (1) / "DISABLED" (0) pair of one radio group.
    void enabled_pair(int row, int label_col, const char* label, int enabled_col, int disabled_col,
                      const char* group, const char* enabled_prompt, const char* disabled_prompt,
                      std::int16_t* working);
    // A message-name item (value 51 or 53) and its display-only number to its right.
    void message_row(int row, int col, int value, std::int16_t* number, const char* number_prompt,
                     const char* range);
    // Call list A, and B and C with bit 0x0004; the label differs with the bit.
    void call_lists(int row, int label_col, const char* label_abc, const char* label_a,
                    std::int16_t* lists, const char* prompt);
    void save_cancel(int row, int save_col, int cancel_col);
};

// Whether an item is added under the current system options.
bool form_item_present(FormWhen when);

// Validation run on SAVE: 1 passes; on failure it shows its dialog and returns 0.
using EditorValidate = int (*)(const void* context);
// Sees every form result first (for an editor's own buttons): 1 when it handled the
// result and the form runs again, 0 to leave the result to the pattern.
using EditorResultHook = int (*)(Window& w, int result, void* context);

struct EditorSpec {
    const char* title;
    int col, row, width, height;
    int help_chapter;
    int item_number;              // shown in "%d" labels, journalled as the first index
    const FormItem* items;
    int item_count;
    const StoreEntry* store;
    int store_count;
    EditorValidate validate = nullptr;
    const void* validate_context = nullptr;
    EditorResultHook on_result = nullptr;
    void* result_context = nullptr;
};

// Runs the editor until it is left; returns the form result: 1 NEXT, 2 PREVIOUS,
// 1000 saved, 1001 CANCEL, -1 Esc, 0 or 99 and above as the form returned them.
int run_item_editor(const EditorSpec& spec);

// --- the alarm block shared by every point editor -----------------------------------
// Working copies of an alarm source's settings, its overdial digits and paging text.
struct AlarmWork {
    std::int16_t alarm_enable;    // pair working value (0/1)
    std::int16_t self_clear;
    std::int16_t normal_message;
    std::int16_t alarm_message;
    std::int16_t call_lists[3];
    char overdial[17];
    char paging_text[41];
};

// The command codes of one point kind's alarm settings.
struct AlarmCodes {
    const char* alarm_enable;
    const char* self_clear;
    const char* normal_message;
    const char* alarm_message;
    const char* call_lists;
    const char* paging_text;
    const char* overdial;
};

void load_alarm_work(AlarmWork& w, int source);

// Where a point editor puts the rows of its alarm block and how they read.
struct AlarmRows {
    int label_col;        // 0 or 1: the labels end in column 15 either way
    int row;              // Normal Message; Alarm Message, Call List and Overdial below it
    int normal_value;     // results of the two message-name items (51 / 53)
    int alarm_value;
    const char* normal_number_prompt;
    const char* alarm_number_prompt;
    const char* number_range;   // of both message numbers; may be null
};

// The Self Clearing row of the alarm block: label at label_col, the pair at 18 and
// disabled_col.
void add_self_clear_row(FormBuilder& b, AlarmWork& a, int row, int label_col, int disabled_col);
// Adds the alarm block's rows to a form: the normal and the alarm message, the call
// lists (B and C with bit 0x0004 only) and the overdial digits.
void add_alarm_rows(FormBuilder& b, AlarmWork& a, const AlarmRows& rows);
// The paging text row (bit 0x0001 or 0x0002 only): label at label_col, field 14 right of it.
void add_paging_row(FormBuilder& b, AlarmWork& a, int row, int label_col,
                    const char* prompt = "Enter text for display pager");

// The window of an item editor.
struct EditorWindow {
    const char* title;
    int col, row, width, height;
    int help_chapter;
};

constexpr int POINT_STORE_MAX = 24;

// One run of a point editor (digital, analog, counter, run-time meter): the working
// copies of the point's alarm source, and a store table that puts the alarm settings
// (enable, self clear, the two messages, the call lists) first, the point's own entries
// in the order added, and the paging text and overdial last.
class PointEditor {
public:
    // Point index from 0 of the given kind.
    PointEditor(PointKind kind, int index, const AlarmCodes& codes);
    PointEditor(const PointEditor&) = delete;
    PointEditor& operator=(const PointEditor&) = delete;

    AlarmWork alarm;
    FormBuilder form;

    // A store entry of the point's own, journalled as (code, number, 1).
    void store(const char* code, StoreKind kind, void* stored, const void* working, int size = 0);
    // Runs the editor on the form built; returns its form result.
    int run(const EditorWindow& window, EditorValidate validate = nullptr, const void* context = nullptr);

private:
    int number_;
    int source_;
    const AlarmCodes& codes_;
    StoreEntry store_[POINT_STORE_MAX];
    int store_count_ = 0;
};

} // namespace kova
