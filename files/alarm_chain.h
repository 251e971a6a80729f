#pragma once
// The alarm chain: which alarm sources are in use, which call lists each starts, and how
// each list stands. The report draws it; the coverage of the week is built on it.
//
// What counts as in use:
//   - a digital point, analog input, pulse counter or run-time meter whose option bank the
//     unit has and whose IN USE flag is 1; other points are left out of the page;
//   - an alarm source: a point in use whose alarm is enabled (a digital point only when it is
//     an input: an output raises no alarm), or a built-in alarm whose enable flag is 1;
//   - a call: one whose type is not NONE.
// A source is flagged when none of its call lists would call anyone: no list given, or every
// list given has no calls, is not one of the ten lists, or is enabled on none of the seven
// weekdays.
#include <string>
#include <vector>

#include "config/config_image.h"

namespace kova {

// How one call list of an alarm source stands.
enum class ListState {
    Calls,            // enabled on some weekday, with calls
    NoSuchList,       // a number outside 1..10
    NoCalls,          // every call is NONE
    DisabledAllWeek,  // enabled on no weekday (holidays at most)
};

struct ChainSource {
    int source;                 // alarm source number
    std::string title;          // e.g. "Digital input 12: PUMP FAIL" (not escaped)
    int lists[3];               // call lists A, B, C as stored
    std::vector<ListState> states;   // one per non-zero list, in order A, B, C
    bool flagged;               // no list would call anyone
};

// The alarm sources in use in source order (built-ins and points), with their lists' states.
std::vector<ChainSource> alarm_chain();

// The state of call list number n (1..10 valid) in the image.
ListState call_list_state(int n);

// The earlier slot of s that names the same list as slot k, -1 when none does.
int first_slot_of(const ChainSource& s, int k);

bool list_exists(int n);

// Whether list n (1..10) has a call that is not NONE.
bool list_has_calls(int n);

// The unit has the calendar option: list days and times exist only with it.
bool has_calendar();

// A point of kind Digital, Analog, Counter or Runtime, number n (from 1), is in use.
bool point_in_use(PointKind kind, int n);

struct BuiltinAlarm {
    int source;
    const char* name;
    bool self_clear;   // has a self-clear parameter
};
inline constexpr BuiltinAlarm BUILTIN_ALARMS[] = {
    {SOURCE_PANIC, "Panic key", false},
    {SOURCE_POWER_LOSS, "Power loss", true},
    {SOURCE_LOW_BATTERY, "Low battery", true},
    {SOURCE_HIGH_TEMP, "High temperature", true},
    {SOURCE_ALLS_WELL, "Automatic report (all's well)", false},
};

} // namespace kova
