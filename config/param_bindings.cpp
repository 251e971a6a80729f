// Finding the field a row binds, and its gate and heading.
#include <cstddef>
#include <cstring>

#include "config/param_handlers.h"

namespace kova {

namespace {

// Stands in for a row number outside the table: it binds no field, has an open gate and no
// heading. The kind is filler.
const RowBinding NO_BINDING{.area = Area::None, .kind = PointKind::Panic, .offset = 0, .cap = 0, .gate = Gate::None,
                             .flags = 0, .read_width = 0, .heading = nullptr};

// These kinds have numbered records; the others, such as Panic, exist once.
bool is_point_kind(PointKind k) {
    return k == PointKind::Digital || k == PointKind::Analog || k == PointKind::Counter ||
           k == PointKind::Runtime;
}

int point_count(PointKind k) {
    switch (k) {
    case PointKind::Digital: return DIGITAL_COUNT;
    case PointKind::Analog: return ANALOG_COUNT;
    case PointKind::Counter: return COUNTER_COUNT;
    case PointKind::Runtime: return RUNTIME_COUNT;
    default: return 1;
    }
}

// Does no range check on n, which counts from 1; bound_field checks it first.
void* point_record(PointKind k, int n) {
    switch (k) {
    case PointKind::Digital: return &config.digital[n - 1];
    case PointKind::Analog: return &config.analogs[n - 1];
    case PointKind::Counter: return &config.counters[n - 1];
    case PointKind::Runtime: return &config.runtimes[n - 1];
    default: return nullptr;
    }
}

} // namespace

// Both branches are lasting objects, so the reference stays valid after the call.
const RowBinding& row_binding(std::int16_t row) {
    return row >= 0 && row < PARAM_ROW_COUNT ? ParamTable[row].bind : NO_BINDING;
}

bool row_in_table(std::int16_t row) { return row >= 0 && row < PARAM_ROW_COUNT; }

// True when at least one of the bits is set, not all of them; the paging gates rely on this.
bool options_have(std::int16_t bits) { return (config.system.system_options & bits) != 0; }

// An alarm row of kind Panic has no index, one of kind Digital has.
bool binding_indexed(const RowBinding& b) {
    if (b.area == Area::CallList) return true;
    if (b.area == Area::Alarm || b.area == Area::Paging || b.area == Area::Overdial ||
        b.area == Area::Point)
        return is_point_kind(b.kind);
    return false;
}

// Finds the record first, then adds the field's offset: digital point 5 starts at
// config.digital[4]. The caller must know the field's type.
void* bound_field(const RowBinding& b, int index1) {
    char* base = nullptr;
    // Must precede the switch, whose array accesses are unchecked. Without an indexed binding
    // index1 is not tested.
    if (binding_indexed(b)) {
        int count = b.area == Area::CallList ? CALL_LIST_COUNT : point_count(b.kind);
        if (index1 < 1 || index1 > count) return nullptr;
    }
    switch (b.area) {
    case Area::None: return nullptr;
    case Area::System: base = reinterpret_cast<char*>(&config.system); break;
    case Area::Radio: base = reinterpret_cast<char*>(&config.radio); break;
    case Area::Pocsag: base = reinterpret_cast<char*>(&config.pocsag); break;
    case Area::Phone: base = reinterpret_cast<char*>(&config.phone); break;
    case Area::Image: base = reinterpret_cast<char*>(&config); break;
    case Area::Alarm: base = reinterpret_cast<char*>(&config.alarms[alarm_source(b.kind, index1)]); break;
    case Area::Paging: base = config.paging_text[alarm_source(b.kind, index1)]; break;
    case Area::Overdial: base = config.overdial[alarm_source(b.kind, index1)]; break;
    case Area::Point: base = static_cast<char*>(point_record(b.kind, index1)); break;
    case Area::CallList: base = reinterpret_cast<char*>(&config.call_lists[index1 - 1]); break;
    }
    // A Point binding of a kind without records ends here with a null base.
    return base ? base + b.offset : nullptr;
}

// index1 matters to the two bank gates alone; the others look at the system options.
bool gate_open(const RowBinding& b, int index1) {
    switch (b.gate) {
    case Gate::None: return true;
    case Gate::TwoTone: return options_have(OPT_TWO_TONE_POCSAG);
    case Gate::Tap: return options_have(OPT_TAP);
    case Gate::Calendar: return options_have(OPT_CALENDAR);
    case Gate::Paging: return options_have(OPT_TWO_TONE_POCSAG | OPT_TAP);
    case Gate::Bank: return option_bank_present(b.kind, index1);
    case Gate::BankPaging:
        return option_bank_present(b.kind, index1) && options_have(OPT_TWO_TONE_POCSAG | OPT_TAP);
    }
    return true;
}

// The whole text must equal the marker, and null counts as no marker.
bool has_marker(const char* text) { return text && std::strcmp(text, NEW_BLOCK_MARKER) == 0; }

// With the flag, a 64-point block gets its heading where the marker is passed, not before each
// point.
void write_heading(const RowBinding& b, const char* text, std::FILE* out) {
    if (!b.heading || !out) return;
    if ((b.flags & BIND_HEADING_ON_MARKER) && !has_marker(text)) return;
    std::fputs(b.heading, out);
}

} // namespace kova
