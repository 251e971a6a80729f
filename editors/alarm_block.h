#pragma once
// The alarm block shared by every point editor and the built-in alarm forms: the working
// copies of an alarm source's settings, the rows that edit them and their store entries.
#include <cstdint>

#include "config/config_image.h"
#include "ui/editor_pattern.h"

namespace kova {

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
    const char* self_clear = nullptr;   // null: no Self Clearing row
    const char* normal_message;
    const char* alarm_message;
    const char* call_lists;
    const char* paging_text;
    const char* overdial;
};

void load_alarm_work(AlarmWork& w, int source);

// The label texts of the alarm block's rows, drawn as they are at AlarmRows::label_col.
struct AlarmLabels {
    const char* normal_message;
    const char* alarm_message;
    const char* call_lists_abc;   // with bit 0x0004
    const char* call_lists_a;     // without it
    const char* overdial;
};

// Where a form puts the rows of its alarm block and how they read.
struct AlarmRows {
    int label_col;        // 0 or 1: the point labels end in column 15 either way
    int row;              // the first message row; the other one right below it
    int normal_value;     // results of the two message-name items (51 / 53)
    int alarm_value;
    const char* normal_number_prompt;
    const char* alarm_number_prompt;
    const char* number_range;   // of both message numbers; may be null
    int field_col = 18;         // message items and overdial; call lists from field_col + 2
    bool alarm_first = false;   // the alarm message row above the normal one
    int lists_row = 0;          // call lists, overdial below them; 0: right below the messages
    const char* call_list_prompt = nullptr;   // null: the point editors' prompt
    const AlarmLabels* labels = nullptr;      // null: the point editors' labels
};

// The Self Clearing row of the alarm block: label at label_col, the pair at enabled_col
// and disabled_col; label null: the point editors' label.
void add_self_clear_row(FormBuilder& b, AlarmWork& a, int row, int label_col, int disabled_col,
                        int enabled_col = 18, const char* label = nullptr);
// Adds the alarm block's rows to a form: the normal and the alarm message, the call
// lists (B and C with bit 0x0004 only) and the overdial digits.
void add_alarm_rows(FormBuilder& b, AlarmWork& a, const AlarmRows& rows);
// The same in two parts, for forms with rows of their own between the messages and
// the call lists: the two message rows, then the call lists and the overdial digits.
void add_alarm_messages(FormBuilder& b, AlarmWork& a, const AlarmRows& rows);
void add_alarm_lists(FormBuilder& b, AlarmWork& a, const AlarmRows& rows);

// The store entries of an alarm block, journalled as (code, form's item number, 1):
// the head is enable, self clear (when codes.self_clear is set), the two messages
// (normal first unless alarm_first) and the call lists; the tail is the paging text
// and the overdial. Each writes at most ALARM_STORE_HEAD / _TAIL entries into out and
// returns how many.
constexpr int ALARM_STORE_HEAD = 5;
constexpr int ALARM_STORE_TAIL = 2;
int alarm_store_head(StoreEntry* out, const AlarmCodes& codes, int source, AlarmWork& a, bool alarm_first = false);
int alarm_store_tail(StoreEntry* out, const AlarmCodes& codes, int source, AlarmWork& a);
// The paging text row (bit 0x0001 or 0x0002 only): label at label_col, the field at
// field_col (default 14 right of the label).
void add_paging_row(FormBuilder& b, AlarmWork& a, int row, int label_col,
                    const char* prompt = "Enter text for display pager", const char* label = " Paging Text:",
                    int field_col = -1);

} // namespace kova
