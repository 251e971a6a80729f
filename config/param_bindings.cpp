// Which field each row of the parameter table works on, and how its family handler
// treats it (gate, command form, read width, heading).
#include <cstddef>
#include <cstring>

#include "config/param_handlers.h"

namespace kova {

namespace {

// Each heading hangs on the first row of its block in kBindings and goes out through fputs, so a
// percent sign in it would be printed as it stands. The text has to bring its own line ends, since
// write_heading adds nothing before or after it.
constexpr const char* H_SYSTEM = "\n\n** SYSTEM PARAMETERS **\n\n";
constexpr const char* H_ALLS_WELL = "\n\n** ALLS WELL ALARM PARAMETERS **\n\n";
constexpr const char* H_PANIC = "\n\n** PANIC ALARM PARAMETERS **\n\n";
constexpr const char* H_POWER_LOSS = "\n\n** POWER LOSS ALARM PARAMETERS **\n\n";
constexpr const char* H_LOW_BATTERY = "\n\n** LOW BATTERY ALARM PARAMETERS **\n\n";
constexpr const char* H_HIGH_TEMP = "\n\n** HIGH TEMP ALARM PARAMETERS **\n\n";
constexpr const char* H_RADIO = "\n\n** RADIO PARAMETERS **\n\n";
// Adjacent literals join into one string at compile time. Row 55 carries it as the legend for the
// values 0 to 7 of its number; it is plain text, and nothing in this table checks a value against
// it.
constexpr const char* H_TWO_TONE =
    "\n\n** TWO TONE TIMING OPTIONS **\n\n"
    "** 0 = (0.4    0    0.4    3.0)\n"
    "** 1 = (0.4    0    0.8    4.0)\n"
    "** 2 = (0.4    0    0.8    8.0)\n"
    "** 3 = (0.5    0    0.5    3.0)\n"
    "** 4 = (1.0    0    1.0    4.0)\n"
    "** 5 = (1.0    0    3.0    6.0)\n"
    "** 6 = (1.0    0    3.0    8.0)\n"
    "** 7 = (1.0   .25   3.0    6.0)\n\n";
constexpr const char* H_PHONE = "\n\n** PHONE PARAMETERS **\n\n";
constexpr const char* H_DIGITAL =
    "\n\n** DIGITAL I/O PARAMETERS **\n\n"
    "** IO MODES: 0 = NORMALLY OPEN\n"
    "**           1 = NORMALLY CLOSED\n"
    "**           2 = OUTPUT\n";
// Ends with one line end, like the digital, run time and analog headings, so no empty line
// separates it from the first point. The headings of the blocks without numbered points end with
// an empty line instead.
constexpr const char* H_COUNTER = "\n\n** COUNTER ALARM PARAMETERS **\n";
constexpr const char* H_RUNTIME = "\n\n** RUNTIME ALARM PARAMETERS **\n";
constexpr const char* H_ANALOG = "\n\n** ANALOG I/O PARAMETERS **\n";

// The rows with this flag (74, 88, 99 and 110) run once per point, so an unconditional heading
// would come out 64 times for the digital inputs. write_heading then asks for the block marker in
// text. A table walk that is given this marker puts it there for the first call of a group and
// empties text after each call, so the heading appears once.
constexpr std::uint8_t MARK = BIND_HEADING_ON_MARKER;

using K = PointKind;
using A = Area;
using G = Gate;

// Byte offsets within one record, cut to the width of RowBinding::offset. The cast drops higher
// bits silently: an offset of 65536 would become 0 and address the wrong field. A bound field
// therefore has to start within the first 65536 bytes of its record, and for rows 15 and 16 that
// record is the whole ConfigImage.
#define SYS(f) static_cast<std::uint16_t>(offsetof(SystemSettings, f))
#define ALM(f) static_cast<std::uint16_t>(offsetof(AlarmSettings, f))
#define RAD(f) static_cast<std::uint16_t>(offsetof(RadioSettings, f))
#define PHN(f) static_cast<std::uint16_t>(offsetof(PhoneSettings, f))
#define DIG(f) static_cast<std::uint16_t>(offsetof(DigitalPoint, f))
#define CNT(f) static_cast<std::uint16_t>(offsetof(CounterPoint, f))
#define RUN(f) static_cast<std::uint16_t>(offsetof(RuntimePoint, f))
#define ANA(f) static_cast<std::uint16_t>(offsetof(AnalogPoint, f))
#define LST(f) static_cast<std::uint16_t>(offsetof(CallList, f))
#define TAPF(f) static_cast<std::uint16_t>(offsetof(TapTerminal, f))

// The five alarm rows every built-in alarm has, and the point alarm rows.
#define ALARM_ENABLE(kind, heading, w) {A::Alarm, kind, ALM(alarm_enable), 0, G::None, 0, w, heading}
// Used by power loss, low battery and high temperature; the all's well and panic blocks have no
// self clear row. The point kinds spell the same binding out with their own gate.
#define SELF_CLEAR(kind) {A::Alarm, kind, ALM(self_clear), 0, G::None, 0, 0, nullptr}
// The 2 limits the read conversion to two characters for the call lists of every kind. For the
// message rows the width is a macro argument instead, and just the panic rows pass 2 there.
#define CALL_LISTS(kind, gate) {A::Alarm, kind, ALM(call_lists), 0, gate, 0, 2, nullptr}
#define NORMAL_MSG(kind, gate, w) {A::Alarm, kind, ALM(normal_message), 0, gate, 0, w, nullptr}
#define ALARM_MSG(kind, gate, w) {A::Alarm, kind, ALM(alarm_message), 0, gate, 0, w, nullptr}
// The offset is 0 because bound_field already lands on the text of the right alarm. The capacity
// of 40 here, and of 16 for overdial, is written by hand and not taken from the size of the
// arrays, so a change on one side does not reach the other.
#define PAGING(kind, gate) {A::Paging, kind, 0, 40, gate, 0, 0, nullptr}
#define OVERDIAL(kind, gate) {A::Overdial, kind, 0, 16, gate, 0, 0, nullptr}
#define POINT(kind, off, gate) {A::Point, kind, off, 0, gate, 0, 0, nullptr}
#define POINT_TEXT(kind, off, cap, gate) {A::Point, kind, off, cap, gate, 0, 0, nullptr}
// The kind is a filler. binding_indexed tests for Area::CallList before it looks at the kind, so
// Panic does not make these rows count as unindexed.
#define LIST(off, gate, flags) {A::CallList, K::Panic, off, 0, gate, flags, 0, nullptr}
// For rows whose handler finds its fields without help from the binding: bound_field gives nullptr
// for them and gate_open lets them through.
#define NONE {A::None, K::Panic, 0, 0, G::None, 0, 0, nullptr}

// Indexed by the same row number as ParamTable, so a row inserted, removed or moved in one table
// needs the same change in the other; the numbers in the comments are not checked. ParamTable
// names the handler and this table tells it where to work, so the field behind the offset must
// have the type that handler expects. Missing entries at the end would still compile: they would
// be zero, which means Area::None, an open gate and no heading.
const RowBinding kBindings[PARAM_ROW_COUNT] = {
    /*   0 */ {A::System, K::Panic, SYS(system_type), 9, G::None, 0, 0, H_SYSTEM},
    /*   1 */ {A::System, K::Panic, SYS(system_name), 20, G::None, 0, 0, nullptr},
    /*   2 */ {A::System, K::Panic, SYS(version_text), 9, G::None, 0, 0, nullptr},
    /*   3 */ {A::System, K::Panic, SYS(system_options), 0, G::None, BIND_NO_COMMAND, 0, nullptr},
    /*   4 */ {A::System, K::Panic, SYS(id_message), 0, G::None,
               BIND_TWO_DIGITS | BIND_LENIENT_READ, 0, nullptr},
    /*   5 */ {A::System, K::Panic, SYS(mailbox_length), 0, G::None, 0, 0, nullptr},
    /*   6 */ {A::System, K::Panic, SYS(remaining_voice_memory), 0, G::None, 0, 0, nullptr},
    /*   7 */ {A::System, K::Panic, SYS(remaining_voice_memory), 0, G::None, BIND_FILE_LINE, 0, nullptr},
    /*   8 */ {A::System, K::Panic, SYS(menu_timeout), 0, G::None, 0, 0, nullptr},
    /*   9 */ {A::System, K::Panic, SYS(rs232_baud), 0, G::None, 0, 0, nullptr},
    /*  10 */ {A::System, K::Panic, SYS(printer_enable), 0, G::Calendar, 0, 0, nullptr},
    /*  11 */ {A::None, K::Panic, 0, 0, G::Calendar, 0, 0, nullptr},
    /*  12 */ NONE,
    /*  13 */ NONE,
    /*  14 */ ALARM_ENABLE(K::AllsWell, H_ALLS_WELL, 0),
    /*  15 */ {A::Image, K::Panic, static_cast<std::uint16_t>(offsetof(ConfigImage, interval)), 0,
               G::None, BIND_UNSIGNED, 0, nullptr},
    /*  16 */ {A::Image, K::Panic, static_cast<std::uint16_t>(offsetof(ConfigImage, start_time)), 0,
               G::Calendar, BIND_UNSIGNED, 0, nullptr},
    /*  17 */ CALL_LISTS(K::AllsWell, G::None),
    /*  18 */ NORMAL_MSG(K::AllsWell, G::None, 0),
    /*  19 */ ALARM_MSG(K::AllsWell, G::None, 0),
    /*  20 */ PAGING(K::AllsWell, G::Paging),
    /*  21 */ OVERDIAL(K::AllsWell, G::None),
    /*  22 */ ALARM_ENABLE(K::Panic, H_PANIC, 1),
    /*  23 */ CALL_LISTS(K::Panic, G::None),
    /*  24 */ NORMAL_MSG(K::Panic, G::None, 2),
    /*  25 */ ALARM_MSG(K::Panic, G::None, 2),
    /*  26 */ PAGING(K::Panic, G::Paging),
    /*  27 */ OVERDIAL(K::Panic, G::None),
    /*  28 */ ALARM_ENABLE(K::PowerLoss, H_POWER_LOSS, 0),
    /*  29 */ SELF_CLEAR(K::PowerLoss),
    /*  30 */ CALL_LISTS(K::PowerLoss, G::None),
    /*  31 */ NORMAL_MSG(K::PowerLoss, G::None, 0),
    /*  32 */ ALARM_MSG(K::PowerLoss, G::None, 0),
    /*  33 */ PAGING(K::PowerLoss, G::Paging),
    /*  34 */ OVERDIAL(K::PowerLoss, G::None),
    /*  35 */ ALARM_ENABLE(K::LowBattery, H_LOW_BATTERY, 0),
    /*  36 */ SELF_CLEAR(K::LowBattery),
    /*  37 */ CALL_LISTS(K::LowBattery, G::None),
    /*  38 */ NORMAL_MSG(K::LowBattery, G::None, 0),
    /*  39 */ ALARM_MSG(K::LowBattery, G::None, 0),
    /*  40 */ PAGING(K::LowBattery, G::Paging),
    /*  41 */ OVERDIAL(K::LowBattery, G::None),
    /*  42 */ ALARM_ENABLE(K::HighTemp, H_HIGH_TEMP, 0),
    /*  43 */ SELF_CLEAR(K::HighTemp),
    /*  44 */ CALL_LISTS(K::HighTemp, G::None),
    /*  45 */ NORMAL_MSG(K::HighTemp, G::None, 0),
    /*  46 */ ALARM_MSG(K::HighTemp, G::None, 0),
    /*  47 */ PAGING(K::HighTemp, G::Paging),
    /*  48 */ OVERDIAL(K::HighTemp, G::None),
    /*  49 */ {A::Radio, K::Panic, RAD(access_code), 4, G::None, 0, 0, H_RADIO},
    /*  50 */ {A::Radio, K::Panic, RAD(voice_prompts), 0, G::None, 0, 0, nullptr},
    /*  51 */ {A::Radio, K::Panic, RAD(trunked), 0, G::None, 0, 0, nullptr},
    /*  52 */ {A::Radio, K::Panic, RAD(cor_level), 0, G::None, 0, 0, nullptr},
    /*  53 */ {A::Radio, K::Panic, RAD(prekey_delay), 0, G::None, 0, 0, nullptr},
    /*  54 */ {A::Radio, K::Panic, RAD(busy_delay), 0, G::None, 0, 0, nullptr},
    /*  55 */ {A::Radio, K::Panic, RAD(two_tone_timing), 0, G::TwoTone, 0, 0, H_TWO_TONE},
    /*  56 */ {A::None, K::Panic, 0, 0, G::TwoTone, 0, 0, nullptr},
    /*  57 */ {A::None, K::Panic, 0, 0, G::TwoTone, 0, 0, nullptr},
    /*  58 */ {A::Pocsag, K::Panic, static_cast<std::uint16_t>(offsetof(PocsagSettings, invert)), 0,
               G::TwoTone, 0, 0, nullptr},
    /*  59 */ {A::Phone, K::Panic, PHN(pulse_dial), 0, G::None, 0, 0, H_PHONE},
    /*  60 */ {A::Phone, K::Panic, PHN(detect_ring), 0, G::Tap, 0, 0, nullptr},
    /*  61 */ {A::Phone, K::Panic, PHN(detect_answer), 0, G::Tap, 0, 0, nullptr},
    /*  62 */ {A::Phone, K::Panic, PHN(pause_length), 0, G::None, 0, 0, nullptr},
    /*  63 */ {A::Phone, K::Panic, PHN(rings_to_answer), 0, G::None, 0, 0, nullptr},
    /*  64 */ {A::Phone, K::Panic, PHN(voice_prompts), 0, G::None, 0, 0, nullptr},
    /*  65 */ {A::None, K::Panic, TAPF(phone_number), 30, G::Tap, 0, 0, nullptr},
    /*  66 */ {A::None, K::Panic, TAPF(password), 6, G::Tap, 0, 0, nullptr},
    /*  67 */ {A::None, K::Panic, 0, 0, G::Tap, 0, 0, nullptr},
    /*  68 */ {A::None, K::Panic, 0, 0, G::Tap, 0, 0, nullptr},
    /*  69 */ {A::None, K::Panic, TAPF(phone_number), 30, G::Tap, 0, 0, nullptr},
    /*  70 */ {A::None, K::Panic, TAPF(password), 6, G::Tap, 0, 0, nullptr},
    /*  71 */ {A::None, K::Panic, 0, 0, G::Tap, 0, 0, nullptr},
    /*  72 */ {A::None, K::Panic, 0, 0, G::Tap, 0, 0, nullptr},
    /*  73 */ {A::None, K::Panic, 0, 0, G::Tap, 0, 0, nullptr},
    /*  74 */ {A::Point, K::Digital, DIG(name), 15, G::Bank, MARK, 0, H_DIGITAL},
    /*  75 */ POINT(K::Digital, DIG(io_mode), G::Bank),
    /*  76 */ {A::Alarm, K::Digital, ALM(alarm_enable), 0, G::Bank, 0, 0, nullptr},
    /*  77 */ {A::Alarm, K::Digital, ALM(self_clear), 0, G::Bank, 0, 0, nullptr},
    /*  78 */ POINT(K::Digital, DIG(in_use), G::Bank),
    /*  79 */ POINT(K::Digital, DIG(alarm_delay), G::Bank),
    /*  80 */ {A::Point, K::Digital, DIG(alarm_delay), 0, G::Bank, BIND_FILE_LINE, 0, nullptr},
    /*  81 */ CALL_LISTS(K::Digital, G::Bank),
    /*  82 */ NORMAL_MSG(K::Digital, G::Bank, 0),
    /*  83 */ ALARM_MSG(K::Digital, G::Bank, 0),
    /*  84 */ PAGING(K::Digital, G::BankPaging),
    /*  85 */ OVERDIAL(K::Digital, G::Bank),
    /*  86 */ POINT_TEXT(K::Digital, DIG(normal_text), 15, G::Bank),
    /*  87 */ POINT_TEXT(K::Digital, DIG(alarm_text), 15, G::Bank),
    /*  88 */ {A::Point, K::Counter, CNT(name), 15, G::None, MARK, 0, H_COUNTER},
    /*  89 */ {A::Alarm, K::Counter, ALM(alarm_enable), 0, G::None, 0, 0, nullptr},
    /*  90 */ {A::Alarm, K::Counter, ALM(self_clear), 0, G::None, 0, 0, nullptr},
    /*  91 */ POINT(K::Counter, CNT(in_use), G::None),
    /*  92 */ POINT(K::Counter, CNT(alarm_count), G::None),
    /*  93 */ POINT(K::Counter, CNT(reset_count), G::None),
    /*  94 */ CALL_LISTS(K::Counter, G::None),
    /*  95 */ NORMAL_MSG(K::Counter, G::None, 0),
    /*  96 */ ALARM_MSG(K::Counter, G::None, 0),
    /*  97 */ PAGING(K::Counter, G::Paging),
    /*  98 */ OVERDIAL(K::Counter, G::None),
    /*  99 */ {A::Point, K::Runtime, RUN(name), 15, G::None, MARK, 0, H_RUNTIME},
    /* 100 */ {A::Alarm, K::Runtime, ALM(alarm_enable), 0, G::None, 0, 0, nullptr},
    /* 101 */ {A::Alarm, K::Runtime, ALM(self_clear), 0, G::None, 0, 0, nullptr},
    /* 102 */ POINT(K::Runtime, RUN(in_use), G::None),
    /* 103 */ POINT(K::Runtime, RUN(alarm_time), G::None),
    /* 104 */ POINT(K::Runtime, RUN(reset_time), G::None),
    /* 105 */ CALL_LISTS(K::Runtime, G::None),
    /* 106 */ NORMAL_MSG(K::Runtime, G::None, 0),
    /* 107 */ ALARM_MSG(K::Runtime, G::None, 0),
    /* 108 */ PAGING(K::Runtime, G::Paging),
    /* 109 */ OVERDIAL(K::Runtime, G::None),
    /* 110 */ {A::Point, K::Analog, ANA(name), 15, G::Bank, MARK, 0, H_ANALOG},
    /* 111 */ POINT(K::Analog, ANA(analog_type), G::Bank),
    /* 112 */ {A::Alarm, K::Analog, ALM(alarm_enable), 0, G::Bank, 0, 0, nullptr},
    /* 113 */ {A::Alarm, K::Analog, ALM(self_clear), 0, G::Bank, 0, 0, nullptr},
    /* 114 */ POINT(K::Analog, ANA(in_use), G::Bank),
    /* 115 */ POINT(K::Analog, ANA(low_value), G::Bank),
    /* 116 */ POINT(K::Analog, ANA(high_value), G::Bank),
    /* 117 */ POINT(K::Analog, ANA(set_point), G::Bank),
    /* 118 */ POINT(K::Analog, ANA(hysteresis), G::Bank),
    /* 119 */ POINT(K::Analog, ANA(alarm_level), G::Bank),
    /* 120 */ POINT(K::Analog, ANA(alarm_delay), G::Bank),
    /* 121 */ POINT_TEXT(K::Analog, ANA(units), 5, G::Bank),
    /* 122 */ CALL_LISTS(K::Analog, G::Bank),
    /* 123 */ NORMAL_MSG(K::Analog, G::Bank, 0),
    /* 124 */ ALARM_MSG(K::Analog, G::Bank, 0),
    /* 125 */ PAGING(K::Analog, G::BankPaging),
    /* 126 */ OVERDIAL(K::Analog, G::Bank),
    /* 127 */ NONE,
    /* 128 */ LIST(LST(ack_type), G::None, 0),
    /* 129 */ LIST(LST(repeats), G::None, 0),
    /* 130 */ LIST(LST(repeat_pause), G::None, 0),
    /* 131 */ LIST(LST(call_pause), G::None, 0),
    /* 132 */ LIST(LST(enabled_days), G::Calendar, 0),
    /* 133 */ LIST(LST(enabled_time), G::Calendar, BIND_UNSIGNED),
    /* 134 */ LIST(LST(disabled_time), G::Calendar, BIND_UNSIGNED),
    /* 135 */ NONE,
    /* 136 */ NONE,
    /* 137 */ NONE,
    /* 138 */ NONE,
    /* 139 */ NONE,
    /* 140 */ {A::None, K::Panic, 0, 0, G::None, BIND_FILE_LINE, 0, nullptr},
    /* 141 */ NONE,
    /* 142 */ NONE,
    /* 143 */ NONE,
    /* 144 */ NONE,
    /* 145 */ NONE,
    /* 146 */ NONE,
    /* 147 */ NONE,
    /* 148 */ NONE,
};

// Has static storage, so the reference row_binding returns for a bad row number stays valid.
const RowBinding kNoBinding = NONE;

// These kinds have several numbered records each. The remaining kinds are built-in alarms with one
// record, for which index1 does not select a point.
bool is_point_kind(PointKind k) {
    return k == PointKind::Digital || k == PointKind::Analog || k == PointKind::Counter ||
           k == PointKind::Runtime;
}

// The upper limit for a 1-based index1. bound_field asks only for kinds that passed is_point_kind,
// so the default of 1 is not reached from there.
int point_count(PointKind k) {
    switch (k) {
    case PointKind::Digital: return DIGITAL_COUNT;
    case PointKind::Analog: return ANALOG_COUNT;
    case PointKind::Counter: return COUNTER_COUNT;
    case PointKind::Runtime: return RUNTIME_COUNT;
    default: return 1;
    }
}

// n counts from 1 and is not checked here: 0 would address the element before the array.
// bound_field has to compare it with point_count first.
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

// Never fails: a negative or too large row gets a binding with no field, an open gate and no
// heading, so callers can use the result without a test. An open gate is therefore no proof that
// the row exists; row_in_table answers that.
const RowBinding& row_binding(std::int16_t row) {
    return row >= 0 && row < PARAM_ROW_COUNT ? kBindings[row] : kNoBinding;
}

bool row_in_table(std::int16_t row) { return row >= 0 && row < PARAM_ROW_COUNT; }

// True when at least one of the bits is set, not when all of them are. With the mask 0x0003,
// options of 0x0006 leave 0x0002 and the answer is true.
bool options_have(std::int16_t bits) { return (config.system.system_options & bits) != 0; }

// The alarm, paging and overdial areas serve built-in alarms and points alike, so for them the
// kind decides. Row 17 (all's well call lists) is not indexed, while row 81 (digital call lists)
// is, although both lie in Area::Alarm.
bool binding_indexed(const RowBinding& b) {
    if (b.area == Area::CallList) return true;
    if (b.area == Area::Alarm || b.area == Area::Paging || b.area == Area::Overdial ||
        b.area == Area::Point)
        return is_point_kind(b.kind);
    return false;
}

// Finds the record first and then adds the byte offset. For row 121 with index1 3 that is
// config.analogs[2] plus the offset of units. The pointer goes straight into the live
// configuration image, so a write through it changes the setting at once, and the caller must use
// it with the field's real type. The gate is not consulted here; gate_open is a separate question.
void* bound_field(const RowBinding& b, int index1) {
    char* base = nullptr;
    if (binding_indexed(b)) {
        int count = b.area == Area::CallList ? CALL_LIST_COUNT : point_count(b.kind);
        // Has to come before the switch, because the cases below subtract 1 from index1 or hand it
        // to alarm_source without another check.
        if (index1 < 1 || index1 > count) return nullptr;
    }
    switch (b.area) {
    // Null even when the binding has an offset: rows 65, 66, 69 and 70 give one relative to a
    // TapTerminal, and this function does not choose the terminal.
    case Area::None: return nullptr;
    case Area::System: base = reinterpret_cast<char*>(&config.system); break;
    case Area::Radio: base = reinterpret_cast<char*>(&config.radio); break;
    case Area::Pocsag: base = reinterpret_cast<char*>(&config.pocsag); break;
    case Area::Phone: base = reinterpret_cast<char*>(&config.phone); break;
    case Area::Image: base = reinterpret_cast<char*>(&config); break;
    // The same alarm_source result indexes alarms, paging_text and overdial, so the three arrays
    // must keep their entries in the same order. For built-in alarms index1 reaches alarm_source
    // without a range check.
    case Area::Alarm: base = reinterpret_cast<char*>(&config.alarms[alarm_source(b.kind, index1)]); break;
    case Area::Paging: base = config.paging_text[alarm_source(b.kind, index1)]; break;
    case Area::Overdial: base = config.overdial[alarm_source(b.kind, index1)]; break;
    case Area::Point: base = static_cast<char*>(point_record(b.kind, index1)); break;
    case Area::CallList: base = reinterpret_cast<char*>(&config.call_lists[index1 - 1]); break;
    }
    // Keeps a null base null; adding the offset first would turn it into a pointer that looks
    // valid.
    return base ? base + b.offset : nullptr;
}

// Decides from the unit's current options whether a row applies. With system_options 0x0002 the
// Tap and Paging gates are open, while TwoTone and Calendar are closed. The bank gates also depend
// on the kind and index1, so one row can be open for some points and closed for others.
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
    // Reached just by a gate value outside the enumeration, which counts as open.
    return true;
}

// The whole text must equal the marker; a marker with anything before or after it does not count,
// and null text is no marker.
bool has_marker(const char* text) { return text && std::strcmp(text, NEW_BLOCK_MARKER) == 0; }

// Has to run before the handler puts anything else into text, or the marker is gone and a flagged
// heading is left out. The result of the write is not reported, so a failure here does not show in
// the handler's return value.
void write_heading(const RowBinding& b, const char* text, std::FILE* out) {
    if (!b.heading || !out) return;
    if ((b.flags & BIND_HEADING_ON_MARKER) && !has_marker(text)) return;
    std::fputs(b.heading, out);
}

} // namespace kova
