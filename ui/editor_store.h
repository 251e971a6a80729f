#pragma once
// The store table of an item editor: which working copy goes into which stored value,
// and the command code journalled after it. SAVE walks the table in order, stores each
// value whose working copy differs and appends its journal entry right after it.
#include <cstdint>
#include <span>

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

// A float number of seconds as whole tenths for a "##.#" field. A value that no int32
// of tenths holds (NaN, infinite, beyond the int32 range) gives TENTHS_UNSHOWN, which
// its field draws as out of range; the stored value is then kept unless it is edited.
constexpr std::int32_t TENTHS_UNSHOWN = INT32_MAX;
std::int32_t load_tenths(float seconds);

// Eight (or `count`) check box flags from the bits of a mask, bit k for flag k.
void load_flags(std::int16_t* flags, int count, std::int32_t mask);

enum StoreKind : std::int16_t {
    STORE_I16,     // int16 <- int16
    STORE_I32,     // int32 <- int32
    STORE_U32,     // uint32 <- int32 working copy
    STORE_F32,     // float <- float
    STORE_TEXT,    // char[size + 1] <- char[size + 1]
    STORE_LIST3,   // int16[3] <- int16[3], stored whole
    STORE_HHMM,    // int32 minutes <- HoursMinutes
    STORE_TENTHS,  // float seconds <- int32 tenths (load_tenths)
    STORE_FLAGS,   // int16 mask <- int16 flags[size], bit k from flag k, the other bits 0
    STORE_GROUP,   // members[size] stored together when any differs, one journal entry
    STORE_CUSTOM,  // the entry's own steps decide and store
    STORE_NONE,    // nothing to store: a journal entry of its own (JOURNAL_ALWAYS)
};

// When an entry is journalled.
enum StoreJournal : std::uint8_t {
    JOURNAL_CHANGED,   // after storing a changed value
    JOURNAL_ALWAYS,    // on every SAVE, changed or not (stored only when changed)
    JOURNAL_NEVER,     // stored when changed, never journalled
};

struct StoreEntry;

// The steps of a STORE_CUSTOM entry; both get the entry (its stored, working and size
// are the entry's own to interpret).
struct StoreSteps {
    int (*differs)(const StoreEntry& e);   // 1 when the working copy differs
    void (*store)(const StoreEntry& e);    // stores the working copy
};

// Declared by name; what an entry leaves out is 0 or null.
struct StoreEntry {
    const char* code = nullptr;     // journalled command code
    StoreKind kind = STORE_I16;
    void* stored = nullptr;         // the value in the configuration image
    const void* working = nullptr;  // the editor's working copy
    int size = 0;                   // STORE_TEXT: the text's capacity; STORE_FLAGS, STORE_GROUP: count
    std::int16_t index1 = 0;             // journal indices of this entry; 0: the form's
    std::int16_t index2 = 0;
    const char* second_code = nullptr;   // journalled right after code, same indices
    StoreJournal journal = JOURNAL_CHANGED;
    const StoreSteps* steps = nullptr;   // STORE_CUSTOM
    const StoreEntry* members = nullptr; // STORE_GROUP: their own codes are not used
};

// 1 when the working copy of e differs from its stored value.
int store_entry_differs(const StoreEntry& e);
// 1 when any entry of the table differs.
int store_table_differs(std::span<const StoreEntry> table);
// Stores every differing entry in table order, each followed by its journal entries
// (code, index1, index2), the entry's own indices where it has them. Returns the
// number of entries stored.
int store_table(std::span<const StoreEntry> table, std::int16_t index1, std::int16_t index2);

} // namespace kova
