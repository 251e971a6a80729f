/*
 * Compares an editor's working copies with the values in the configuration image, copies over
 * those that differ and journals them. The load functions turn stored values into their working
 * form, and the join functions turn them back for both comparing and storing, so the two steps
 * agree on what a change is. store_table takes each entry in turn through store_entry_differs,
 * store_entry and add_journal_entry. Groups recurse through their members, and custom entries hand
 * the work to their own steps.
 */
#include "ui/editor_store.h"

#include <cmath>
#include <cstring>

#include "config/config_image.h"
#include "files/journal.h"

namespace kova {

// Division truncates toward zero, so both parts carry the sign of the stored value: 135 gives 2
// and 15, -135 gives -2 and -15. Joining them gives the same number back.
void load_hours_minutes(HoursMinutes& t, std::int32_t stored) {
    t.hours = stored / 60;
    t.minutes = stored - 60 * t.hours;
}

std::int32_t join_hours_minutes(const HoursMinutes& t) {
    // Both parts are range-checked by their fields; widen so stray values cannot overflow.
    std::int64_t v = 60 * static_cast<std::int64_t>(t.hours) + t.minutes;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<std::int32_t>(v);
}

std::int32_t load_tenths(float seconds) {
    // Range-checked before the conversion, which would overflow outside the int32 range.
    const double t = static_cast<double>(seconds) * 10.0;
    if (!std::isfinite(t) || t >= 2147483647.0 || t <= -2147483648.0) return TENTHS_UNSHOWN;
    // Halves round away from zero: 2.25 seconds is 22.5 tenths and gives 23.
    return static_cast<std::int32_t>(std::lround(t));
}

void load_flags(std::int16_t* flags, int count, std::int32_t mask) {
    // Mask 5 with count 4 gives 1, 0, 1, 0. The shift needs count to stay at 32 or below.
    for (int k = 0; k < count; ++k) flags[k] = (mask >> k) & 1;
}

namespace {

// Any non-zero flag sets its bit, and flags past the sixteenth are ignored because the mask has 16
// bits. Flag 15 makes the result negative, which still equals a stored int16 with the same bits.
std::int16_t join_flags(const std::int16_t* flags, int count) {
    int mask = 0;
    for (int k = 0; k < count && k < 16; ++k)
        if (flags[k]) mask |= 1 << k;
    return static_cast<std::int16_t>(mask);
}

// Texts compare by their characters up to the terminator, never past the capacity.
bool text_equal(const char* a, const char* b, int size) {
    return std::strncmp(a, b, static_cast<std::size_t>(size) + 1) == 0;
}

bool float_equal(float a, float b) {
    // A value equal to itself bit for bit (a NaN read from a file) is not a change.
    return a == b || std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// The kind decides how the two untyped pointers are cast, so it must match the real types behind
// them.
int store_entry_differs(const StoreEntry& e) {
    switch (e.kind) {
    case STORE_I16:
        return *static_cast<const std::int16_t*>(e.stored) != *static_cast<const std::int16_t*>(e.working);
    case STORE_I32:
        return *static_cast<const std::int32_t*>(e.stored) != *static_cast<const std::int32_t*>(e.working);
    case STORE_U32:
        return *static_cast<const std::uint32_t*>(e.stored) !=
               static_cast<std::uint32_t>(*static_cast<const std::int32_t*>(e.working));
    case STORE_F32:
        return !float_equal(*static_cast<const float*>(e.stored), *static_cast<const float*>(e.working));
    case STORE_TEXT:
        return !text_equal(static_cast<const char*>(e.stored), static_cast<const char*>(e.working), e.size);
    case STORE_LIST3: {
        const auto* s = static_cast<const std::int16_t*>(e.stored);
        const auto* w = static_cast<const std::int16_t*>(e.working);
        return s[0] != w[0] || s[1] != w[1] || s[2] != w[2];
    }
    case STORE_HHMM:
        return *static_cast<const std::int32_t*>(e.stored) !=
               join_hours_minutes(*static_cast<const HoursMinutes*>(e.working));
    case STORE_TENTHS:
        // The stored seconds are rounded first, so 2.54 against a working 25 is no change and
        // keeps its hundredths.
        return load_tenths(*static_cast<const float*>(e.stored)) != *static_cast<const std::int32_t*>(e.working);
    case STORE_FLAGS:
        return *static_cast<const std::int16_t*>(e.stored) !=
               join_flags(static_cast<const std::int16_t*>(e.working), e.size);
    case STORE_GROUP:
        return e.members ? store_table_differs({e.members, static_cast<std::size_t>(e.size)}) : 0;
    case STORE_CUSTOM:
        return e.steps && e.steps->differs ? e.steps->differs(e) : 0;
    case STORE_NONE:
        return 0;
    }
    return 0;
}

int store_table_differs(std::span<const StoreEntry> table) {
    for (const StoreEntry& e : table)
        if (store_entry_differs(e)) return 1;
    return 0;
}

namespace {

void store_entry(const StoreEntry& e) {
    switch (e.kind) {
    case STORE_I16:
        *static_cast<std::int16_t*>(e.stored) = *static_cast<const std::int16_t*>(e.working);
        break;
    case STORE_I32:
        *static_cast<std::int32_t*>(e.stored) = *static_cast<const std::int32_t*>(e.working);
        break;
    case STORE_U32:
        *static_cast<std::uint32_t*>(e.stored) =
            static_cast<std::uint32_t>(*static_cast<const std::int32_t*>(e.working));
        break;
    case STORE_F32:
        *static_cast<float*>(e.stored) = *static_cast<const float*>(e.working);
        break;
    case STORE_TEXT:
        copy_text(static_cast<char*>(e.stored), static_cast<const char*>(e.working), e.size);
        break;
    case STORE_LIST3:
        std::memcpy(e.stored, e.working, 3 * sizeof(std::int16_t));
        break;
    case STORE_HHMM:
        *static_cast<std::int32_t*>(e.stored) = join_hours_minutes(*static_cast<const HoursMinutes*>(e.working));
        break;
    case STORE_TENTHS: {
        const std::int32_t t = *static_cast<const std::int32_t*>(e.working);
        // The marker stands for no number of seconds, so the stored float is left alone. Otherwise
        // 25 becomes 2.5; dividing by 10.0 rather than 10 keeps the tenths.
        if (t != TENTHS_UNSHOWN) *static_cast<float*>(e.stored) = static_cast<float>(t / 10.0);
        break;
    }
    case STORE_FLAGS:
        *static_cast<std::int16_t*>(e.stored) = join_flags(static_cast<const std::int16_t*>(e.working), e.size);
        break;
    case STORE_GROUP:
        // Once the group is stored, each member is written, changed or not.
        for (int i = 0; e.members && i < e.size; ++i) store_entry(e.members[i]);
        break;
    case STORE_CUSTOM:
        if (e.steps && e.steps->store) e.steps->store(e);
        break;
    case STORE_NONE:
        break;
    }
}

} // namespace

int store_table(std::span<const StoreEntry> table, std::int16_t index1, std::int16_t index2) {
    int stored = 0;
    for (const StoreEntry& e : table) {
        // Taken before storing, since afterwards the two sides would compare equal and the journal
        // test below would miss the change.
        const bool changed = store_entry_differs(e) != 0;
        if (changed) {
            store_entry(e);
            ++stored;
        }
        if (e.journal == JOURNAL_NEVER || (!changed && e.journal != JOURNAL_ALWAYS)) continue;
        // An index of 0 on the entry means the caller's: with 3 passed in, an entry holding 0 is
        // journalled under 3 and one holding 7 under 7.
        const std::int16_t i1 = e.index1 ? e.index1 : index1, i2 = e.index2 ? e.index2 : index2;
        if (e.code) add_journal_entry(e.code, i1, i2);
        if (e.second_code) add_journal_entry(e.second_code, i1, i2);
    }
    return stored;
}

} // namespace kova
