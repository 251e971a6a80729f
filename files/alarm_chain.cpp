/*
 * Works out from the configuration image which alarm sources are live and whether the call lists
 * they name would reach anyone. alarm_chain() walks the built-in alarms, then the four kinds of
 * points, and copies the three list slots of those that are enabled. call_list_state() judges a
 * list by its number, calls and days, and its answers decide the flagged mark. Nothing is cached:
 * the functions read the global config afresh, so a chain is a snapshot that goes stale when the
 * settings change.
 */
#include "files/alarm_chain.h"

namespace kova {

namespace {

std::string point_title(const char* kind, int n, const char* name) {
    return std::string(kind) + " " + std::to_string(n) + (name[0] ? std::string(": ") + name : std::string());
}

bool enabled(int source) { return config.alarms[source].alarm_enable != 0; }

} // namespace

bool has_calendar() { return (config.system.system_options & OPT_CALENDAR) != 0; }

bool list_exists(int n) { return n >= 1 && n <= CALL_LIST_COUNT; }

bool list_has_calls(int n) {
    if (!list_exists(n)) return false;
    for (int c = 0; c < CALLS_PER_LIST; ++c)
        if (config.call_lists[n - 1].call_type[c] != CALL_NONE) return true;
    return false;
}

bool point_in_use(PointKind kind, int n) {
    switch (kind) {
    case PointKind::Digital: return option_bank_present(kind, n) && config.digital[n - 1].in_use == 1;
    case PointKind::Analog: return option_bank_present(kind, n) && config.analogs[n - 1].in_use == 1;
    case PointKind::Counter: return config.counters[n - 1].in_use == 1;
    case PointKind::Runtime: return config.runtimes[n - 1].in_use == 1;
    default: return false;
    }
}

// The number is checked first because the later tests index call_lists with n - 1. The mask 0x7F
// drops the holidays bit, so enabled_days 0x80 gives DisabledAllWeek.
ListState call_list_state(int n) {
    if (!list_exists(n)) return ListState::NoSuchList;
    if (!list_has_calls(n)) return ListState::NoCalls;
    if (has_calendar() && (config.call_lists[n - 1].enabled_days & 0x7F) == 0) return ListState::DisabledAllWeek;
    return ListState::Calls;
}

// Lists 3, 5, 3 give 0 for k = 2 and -1 for k = 1. Two empty slots match as well, so callers skip
// zeros first.
int first_slot_of(const ChainSource& s, int k) {
    for (int j = 0; j < k; ++j)
        if (s.lists[j] == s.lists[k]) return j;
    return -1;
}

std::vector<ChainSource> alarm_chain() {
    std::vector<ChainSource> chain;
    auto add = [&](int source, std::string title) {
        ChainSource s{source, std::move(title), {}, {}, true};
        for (int k = 0; k < 3; ++k) {
            s.lists[k] = config.alarms[source].call_lists[k];
            if (!s.lists[k]) continue;
            // Empty slots add no state, so lists 4, 0, 7 give two states and states[1] belongs to
            // slot C.
            s.states.push_back(call_list_state(s.lists[k]));
            if (s.states.back() == ListState::Calls) s.flagged = false;
        }
        chain.push_back(std::move(s));
    };
    for (const BuiltinAlarm& b : BUILTIN_ALARMS)
        if (b.source != SOURCE_ALLS_WELL && enabled(b.source)) add(b.source, b.name);
    struct Kind {
        PointKind kind;
        int count;
        const char* title;
    };
    const Kind kinds[] = {{PointKind::Digital, DIGITAL_COUNT, "Digital input"},
                          {PointKind::Analog, ANALOG_COUNT, "Analog input"},
                          {PointKind::Counter, COUNTER_COUNT, "Pulse counter"},
                          {PointKind::Runtime, RUNTIME_COUNT, "Run-time meter"}};
    for (const Kind& k : kinds)
        for (int n = 1; n <= k.count; ++n) {
            if (!point_in_use(k.kind, n)) continue;
            const int source = alarm_source(k.kind, n);
            // An output raises no alarm.
            if (k.kind == PointKind::Digital && config.digital[n - 1].io_mode == 2) continue;
            if (!enabled(source)) continue;
            const char* name = k.kind == PointKind::Digital   ? config.digital[n - 1].name
                               : k.kind == PointKind::Analog  ? config.analogs[n - 1].name
                               : k.kind == PointKind::Counter ? config.counters[n - 1].name
                                                              : config.runtimes[n - 1].name;
            add(source, point_title(k.title, n, name));
        }
    // Held back from the first loop so that it ends the chain; index 4 must stay its place in
    // BUILTIN_ALARMS.
    if (enabled(SOURCE_ALLS_WELL)) add(SOURCE_ALLS_WELL, BUILTIN_ALARMS[4].name);
    return chain;
}

} // namespace kova
