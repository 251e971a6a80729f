/*
 * Supplies the alarm part that point editors and alarm forms have in common. load_alarm_work
 * copies one source's settings into an AlarmWork, the add_ functions bind form rows to those
 * copies, and the alarm_store_ functions pair the copies with their places in config under the
 * command codes. Form fields and store entries keep pointers into the AlarmWork, so it must stay
 * in place for as long as the form and its entries are in use.
 */
#include "editors/alarm_block.h"

namespace kova {

// source indexes three parallel arrays in config: the settings, the overdial digits and the paging
// text. It is not range checked here, so the caller must pass a valid one.
void load_alarm_work(AlarmWork& w, int source) {
    const AlarmSettings& a = config.alarms[source];
    w.alarm_enable = pair_working(a.alarm_enable);
    w.self_clear = pair_working(a.self_clear);
    w.normal_message = a.normal_message;
    w.alarm_message = a.alarm_message;
    for (int i = 0; i < 3; ++i) w.call_lists[i] = a.call_lists[i];
    // The lengths 16 and 40 recur as the field widths and the store sizes below, and the buffers
    // are one longer; change them together.
    copy_text(w.overdial, config.overdial[source], 16);
    copy_text(w.paging_text, config.paging_text[source], 40);
}

namespace {

// The labels of the alarm block as they read at column 0; at column 1 they lose their
// first blank, so that they end in column 15 either way.
const char* aligned(const char* text, int label_col) { return text + label_col; }

} // namespace

// The disabled column comes before the enabled one here, because the latter has a default, while
// enabled_pair takes them the other way round.
void add_self_clear_row(FormBuilder& b, AlarmWork& a, int row, int label_col, int disabled_col, int enabled_col,
                        const char* label) {
    b.enabled_pair(row, label_col, label ? label : aligned("  Self Clearing:", label_col), enabled_col, disabled_col,
                   "clear_enable", "<SPACE BAR> to enable Self Clearing", "<SPACE BAR> to disable Self Clearing",
                   &a.self_clear);
}

namespace {

// Each text is 16 characters up to its first colon, so it ends in column 15 from column 0, and
// from column 1 with one blank dropped. " Normal Message:" has a single blank to lose, so a form
// with its labels further right must bring its own.
AlarmLabels point_labels(int c) {
    return {.normal_message = aligned(" Normal Message:", c), .alarm_message = aligned("  Alarm Message:", c),
            .call_lists_abc = aligned("      Call List:  A:    B:    C:", c),
            .call_lists_a = aligned("      Call List:  A:", c), .overdial = aligned("       Overdial:", c)};
}

} // namespace

void add_alarm_messages(FormBuilder& b, AlarmWork& a, const AlarmRows& r) {
    const AlarmLabels l = r.labels ? *r.labels : point_labels(r.label_col);
    struct Message {
        const char* label;
        int value;
        std::int16_t* number;
        const char* prompt;
    };
    // Label, item result, number and prompt travel together, so swapping the order moves a whole
    // message and its result value still identifies it.
    const Message normal{l.normal_message, r.normal_value, &a.normal_message, r.normal_number_prompt};
    const Message alarm{l.alarm_message, r.alarm_value, &a.alarm_message, r.alarm_number_prompt};
    const Message rows[] = {r.alarm_first ? alarm : normal, r.alarm_first ? normal : alarm};
    for (int k = 0; k < 2; ++k) {
        b.label(r.row + k, r.label_col, rows[k].label);
        b.message_row(r.row + k, r.field_col, rows[k].value, rows[k].number, rows[k].prompt, r.number_range);
    }
}

void add_alarm_lists(FormBuilder& b, AlarmWork& a, const AlarmRows& r) {
    const AlarmLabels l = r.labels ? *r.labels : point_labels(r.label_col);
    // Zero stands for "not given", so the lists cannot be placed in row 0 explicitly. With r.row
    // 10 the messages take 10 and 11, the lists 12 and the overdial 13.
    const int row = r.lists_row ? r.lists_row : r.row + 2;
    b.call_lists(row, r.label_col, l.call_lists_abc, l.call_lists_a, a.call_lists,
                 r.call_list_prompt ? r.call_list_prompt : "Select the call list(s) for this alarm - 0 to 10",
                 r.field_col + 2);
    b.label(row + 1, r.label_col, l.overdial);
    // The casts are required: braces do not allow an int to narrow to 16 bits implicitly.
    b.field({.row = static_cast<std::int16_t>(row + 1), .col = static_cast<std::int16_t>(r.field_col),
             .kind = FIELD_PHONE, .width = 16, .prompt = "Only used for 'Overdial' or 'Radio DTMF' type calls",
             .str = a.overdial, .str_size = sizeof a.overdial});
}

void add_alarm_rows(FormBuilder& b, AlarmWork& a, const AlarmRows& r) {
    add_alarm_messages(b, a, r);
    add_alarm_lists(b, a, r);
}

// Fills out from index 0 and returns the count: 5 entries, or 4 when the codes have no self_clear.
// Pass the same alarm_first as the form's AlarmRows, so that entries and rows agree in order.
int alarm_store_head(StoreEntry* out, const AlarmCodes& codes, int source, AlarmWork& w, bool alarm_first) {
    AlarmSettings& s = config.alarms[source];
    int n = 0;
    out[n++] = {.code = codes.alarm_enable, .kind = STORE_I16, .stored = &s.alarm_enable,
                .working = &w.alarm_enable};
    if (codes.self_clear) out[n++] = {.code = codes.self_clear, .kind = STORE_I16, .stored = &s.self_clear,
                                      .working = &w.self_clear};
    const StoreEntry normal{.code = codes.normal_message, .kind = STORE_I16, .stored = &s.normal_message,
                            .working = &w.normal_message};
    const StoreEntry alarm{.code = codes.alarm_message, .kind = STORE_I16, .stored = &s.alarm_message,
                           .working = &w.alarm_message};
    out[n++] = alarm_first ? alarm : normal;
    out[n++] = alarm_first ? normal : alarm;
    out[n++] = {.code = codes.call_lists, .kind = STORE_LIST3, .stored = s.call_lists, .working = w.call_lists};
    return n;
}

// Both entries are written whether or not the form shows a paging row. The texts live in config's
// own arrays, not in AlarmSettings.
int alarm_store_tail(StoreEntry* out, const AlarmCodes& codes, int source, AlarmWork& w) {
    out[0] = {.code = codes.paging_text, .kind = STORE_TEXT, .stored = config.paging_text[source],
              .working = w.paging_text, .size = 40};
    out[1] = {.code = codes.overdial, .kind = STORE_TEXT, .stored = config.overdial[source],
              .working = w.overdial, .size = 16};
    return 2;
}

// A negative field_col puts the field 14 columns right of the label, so a label in column 1 has
// its field in column 15. Label and field carry the same gate and therefore appear or vanish
// together.
void add_paging_row(FormBuilder& b, AlarmWork& a, int row, int label_col, const char* prompt, const char* label,
                    int field_col) {
    b.label(row, label_col, label, GATE_PAGING);
    b.field({.row = static_cast<std::int16_t>(row),
             .col = static_cast<std::int16_t>(field_col >= 0 ? field_col : label_col + 14), .kind = FIELD_TEXT,
             .width = 40, .prompt = prompt, .str = a.paging_text, .str_size = sizeof a.paging_text},
            GATE_PAGING);
}

} // namespace kova
