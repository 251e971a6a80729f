#pragma once
// The store table of an item editor: which working copy goes into which stored value,
// and the command code journalled after it. SAVE walks the table in order, stores each
// value whose working copy differs and appends one journal entry right after it.
#include <cstdint>

namespace kova {

// Choices bind to one working value per group (each choice stands for its own value).
// A yes/no pair selects its 1-choice for any non-zero stored value, so a stored value
// other than 0 or 1 counts as changed and is stored as 1.
inline std::int16_t pair_working(std::int16_t stored) { return stored != 0 ? 1 : 0; }

// A group of choices standing for `values`: the stored value when it is one of them,
// else `fallback`.
inline std::int16_t group_working(std::int16_t stored, const std::int16_t* values, int count,
                                  std::int16_t fallback) {
    for (int i = 0; i < count; ++i)
        if (values[i] == stored) return stored;
    return fallback;
}

// Hours and minutes of a time stored in minutes.
struct HoursMinutes {
    std::int32_t hours;
    std::int32_t minutes;
};
void load_hours_minutes(HoursMinutes& t, std::int32_t stored);
std::int32_t join_hours_minutes(const HoursMinutes& t);

enum StoreKind : std::int16_t {
    STORE_I16,     // int16 <- int16
    STORE_I32,     // int32 <- int32
    STORE_U32,     // uint32 <- int32 working copy
    STORE_F32,     // float <- float
    STORE_TEXT,    // char[size + 1] <- char[size + 1]
    STORE_LIST3,   // int16[3] <- int16[3], stored whole
    STORE_HHMM,    // int32 minutes <- HoursMinutes
};

struct StoreEntry {
    const char* code;     // journalled command code
    StoreKind kind;
    void* stored;         // the value in the configuration image
    const void* working;  // the editor's working copy
    int size;             // STORE_TEXT: the text's capacity
};

// 1 when the working copy of e differs from its stored value.
int store_entry_differs(const StoreEntry& e);
// 1 when any entry of the table differs.
int store_table_differs(const StoreEntry* table, int count);
// Stores every differing entry in table order, each followed by the journal entry
// (code, index1, index2). Returns the number of entries stored.
int store_table(const StoreEntry* table, int count, std::int16_t index1, std::int16_t index2);

} // namespace kova
