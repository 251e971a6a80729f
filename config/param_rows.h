/*
 * Builds the constant array that drives the row handlers: a row's position is the row number they
 * receive, and row_binding uses it to fetch the binding. The short macros fill the two nested
 * records, RowBinding and ValueSpec, by position, so a change of field order in those structs must
 * be carried through all of them. Binding and value description are written separately, and
 * nothing here checks that they agree on capacity or range. A code can occur more than once, as
 * 175 to 178 do with minimum versions 1.0 and 2.0. The macros are undefined at the end because
 * their names are common words.
 */
#pragma once
// The parameter table: one record per row, everything about the row in one place (its
// names and counts, the handler of its value family, the field it binds and what a value
// of it may be). Counts and indices are taken from here (config/param_table.h); nothing
// else lists the rows.
#include <cstddef>
#include <cstdint>

#include "config/config_image.h"
#include "config/param_handlers.h"
#include "config/param_row.h"

namespace kova {

namespace param_rows {

// A heading is put out by write_heading just before the line of the row that binds it, so it
// belongs to the first row of its block; a new row placed above SYSTEM TYPE would land above the
// heading. The newlines are part of the text because fputs adds none: two set the block apart from
// the one before, two leave a blank line under the title.
inline constexpr const char* H_SYSTEM = "\n\n** SYSTEM PARAMETERS **\n\n";
// The headings of the built-in alarms reach their rows through ALARM_ENABLE, as the enable row
// opens each of these blocks.
inline constexpr const char* H_ALLS_WELL = "\n\n** ALLS WELL ALARM PARAMETERS **\n\n";
inline constexpr const char* H_PANIC = "\n\n** PANIC ALARM PARAMETERS **\n\n";
// Bound to row 140. The self clear row that follows in this block has a null heading, so the title
// is not repeated.
inline constexpr const char* H_POWER_LOSS = "\n\n** POWER LOSS ALARM PARAMETERS **\n\n";
inline constexpr const char* H_LOW_BATTERY = "\n\n** LOW BATTERY ALARM PARAMETERS **\n\n";
inline constexpr const char* H_HIGH_TEMP = "\n\n** HIGH TEMP ALARM PARAMETERS **\n\n";
// Bound to the access code row, which comes first in the radio block although its code, 190, is
// followed by 198 and 191: file order is table order, not code order.
inline constexpr const char* H_RADIO = "\n\n** RADIO PARAMETERS **\n\n";
// Bound to row 195 in the middle of the radio block, so the legend stands directly above the value
// it explains. Its eight lines match the range PICK(0, 7) of that row; a choice added or removed
// there has to be changed here as well. The adjacent literals join into one string, which is why
// each line carries its own newline.
inline constexpr const char* H_TWO_TONE =
    "\n\n** TWO TONE TIMING OPTIONS **\n\n"
    "** 0 = (0.4    0    0.4    3.0)\n"
    "** 1 = (0.4    0    0.8    4.0)\n"
    "** 2 = (0.4    0    0.8    8.0)\n"
    "** 3 = (0.5    0    0.5    3.0)\n"
    "** 4 = (1.0    0    1.0    4.0)\n"
    "** 5 = (1.0    0    3.0    6.0)\n"
    "** 6 = (1.0    0    3.0    8.0)\n"
    "** 7 = (1.0   .25   3.0    6.0)\n\n";
// Bound to PHONE TYPE, the first phone row, which has no gate, while the two detection rows after
// it depend on the TAP option.
inline constexpr const char* H_PHONE = "\n\n** PHONE PARAMETERS **\n\n";
// The legend explains the IO MODE row, whose range is PICK(0, 2), yet it is bound to DIGITAL INPUT
// because that row begins the block. It ends in a single newline, unlike the system and alarm
// titles.
inline constexpr const char* H_DIGITAL =
    "\n\n** DIGITAL I/O PARAMETERS **\n\n"
    "** IO MODES: 0 = NORMALLY OPEN\n"
    "**           1 = NORMALLY CLOSED\n"
    "**           2 = OUTPUT\n";
// Bound with MARK to the COUNTER INPUT row, which repeats for 16 counters; the flag keeps the
// title from being written before each of them.
inline constexpr const char* H_COUNTER = "\n\n** COUNTER ALARM PARAMETERS **\n";
inline constexpr const char* H_RUNTIME = "\n\n** RUNTIME ALARM PARAMETERS **\n";
// Written on the marker as well, for the 24 analog inputs, whose row also has the bank gate.
inline constexpr const char* H_ANALOG = "\n\n** ANALOG I/O PARAMETERS **\n";

// The words are the speeds as a settings file shows them, whereas the configuration holds an
// index. h_rs232_speed looks the number up in RS232_SPEED_TABLE, so a speed added here needs an
// entry there too; otherwise reading it would leave the old index in place.
inline constexpr const char* RS232_SPEEDS = "1200|2400|4800|9600|19200";
// Five speeds with three parity forms each make 15 words, grouped by speed in the order n, o, e.
// Counting from 0, "1200 e/7/1" is word 5, that is 1 * 3 + 2. The unit has no such combined value:
// rows 177 and 178 carry parity (0 to 2) and speed (0 to 4) apart. The words contain blanks, so
// the bar is what separates them, and the one that ends the first literal keeps the joined strings
// from running two words together.
inline constexpr const char* TAP_FORMATS =
    "300 n/8/1|300 o/7/1|300 e/7/1|1200 n/8/1|1200 o/7/1|1200 e/7/1|2400 n/8/1|2400 o/7/1|"
    "2400 e/7/1|4800 n/8/1|4800 o/7/1|4800 e/7/1|9600 n/8/1|9600 o/7/1|9600 e/7/1";
// Eight words, the seven days and Holiday. The ENABLED DAYS row uses them as flags, so a value may
// name several, such as "Mo Tu Holiday", where a choice would allow one.
inline constexpr const char* DAY_WORDS = "Su|Mo|Tu|We|Th|Fr|Sa|Holiday";

// A short name for the table, used by the name rows of the four point kinds, which open their
// blocks and repeat for each point.
inline constexpr std::uint8_t MARK = BIND_HEADING_ON_MARKER;

using K = PointKind;
using A = Area;
using G = Gate;

// The offset counts from the start of config.system, so it is right just with A::System; with
// another area the row would compile and bind an unrelated address. The cast fits it to the 16
// bits of RowBinding::offset and would silently drop higher bits, so a record must stay below
// 65536 bytes.
#define SYS(f) static_cast<std::uint16_t>(offsetof(SystemSettings, f))
// Counts from the start of one alarm record, not of the array. bound_field chooses the record from
// the kind and index1, so the same offset serves built-in alarms and points alike.
#define ALM(f) static_cast<std::uint16_t>(offsetof(AlarmSettings, f))
// Goes with A::Radio, which has a single record and ignores index1.
#define RAD(f) static_cast<std::uint16_t>(offsetof(RadioSettings, f))
// Goes with A::Phone, likewise a single record.
#define PHN(f) static_cast<std::uint16_t>(offsetof(PhoneSettings, f))
// Counts within one digital point and must be paired with K::Digital, because the kind selects the
// array. For point 5 bound_field takes config.digital[4] and adds this offset.
#define DIG(f) static_cast<std::uint16_t>(offsetof(DigitalPoint, f))
// Goes with K::Counter in a Point binding; the alarm settings of a counter are bound through ALM
// instead.
#define CNT(f) static_cast<std::uint16_t>(offsetof(CounterPoint, f))
// Goes with K::Runtime. The two time fields bound this way are served by h_hours_minutes, the
// in-use field by h_integer.
#define RUN(f) static_cast<std::uint16_t>(offsetof(RuntimePoint, f))
// Goes with K::Analog. The handler fixes the type read at the offset: h_float for the four
// measuring values, h_integer for the type, level and delay.
#define ANA(f) static_cast<std::uint16_t>(offsetof(AnalogPoint, f))
// Goes with A::CallList, where index1 alone selects the record: list 1 is config.call_lists[0].
#define LST(f) static_cast<std::uint16_t>(offsetof(CallList, f))
// The rows that use this have A::None, for which bound_field returns null. The handler therefore
// has to find the terminal itself and can take just the offset and the capacity from the binding.
#define TAPF(f) static_cast<std::uint16_t>(offsetof(TapTerminal, f))
// The five alarm rows every built-in alarm has, and the point alarm rows.
#define ALARM_ENABLE(kind, heading, w) {A::Alarm, kind, ALM(alarm_enable), 0, G::None, 0, w, heading}
// Used by the power loss, low battery and high temperature alarms. The point kinds write this
// binding out in full, and for digital and analog points the gate differs too: it is the bank
// gate.
#define SELF_CLEAR(kind) {A::Alarm, kind, ALM(self_clear), 0, G::None, 0, 0, nullptr}
// The read width is fixed at 2, enough for a list number of two digits such as 10. Digital and
// analog points pass the bank gate, the others none.
#define CALL_LISTS(kind, gate) {A::Alarm, kind, ALM(call_lists), 0, gate, 0, 2, nullptr}
// w is the width of the read conversion: the panic rows pass 2, the other alarms 0 for no limit.
#define NORMAL_MSG(kind, gate, w) {A::Alarm, kind, ALM(normal_message), 0, gate, 0, w, nullptr}
// Differs from NORMAL_MSG in the offset alone, so both messages of an alarm lie in the same record
// and share its gate.
#define ALARM_MSG(kind, gate, w) {A::Alarm, kind, ALM(alarm_message), 0, gate, 0, w, nullptr}
// The offset is 0 because the located entry of config.paging_text is itself the field. The
// capacity of 40 has to match the TXT(40) of the paging rows. The gate asks for the two-tone or
// the TAP option, and for digital and analog points for the option bank as well.
#define PAGING(kind, gate) {A::Paging, kind, 0, 40, gate, 0, 0, nullptr}
// Like PAGING, the located entry is the field, here with 16 characters to match TXT(16). It does
// not depend on a paging option, so the gate is none or the bank.
#define OVERDIAL(kind, gate) {A::Overdial, kind, 0, 16, gate, 0, 0, nullptr}
// For fields that are not text, hence capacity 0. A row that needs a flag, such as the delay line
// written to files, spells its binding out because the flags are fixed at 0 here.
#define POINT(kind, off, gate) {A::Point, kind, off, 0, gate, 0, 0, nullptr}
// The capacity must equal the length in the row's TXT: 15 for the digital texts, 5 for the
// engineering units.
#define POINT_TEXT(kind, off, cap, gate) {A::Point, kind, off, cap, gate, 0, 0, nullptr}
// The kind is filler, since binding_indexed accepts a call list before it looks at the kind. The
// flags are a parameter because the enabled and disabled times are unsigned fields.
#define LIST(off, gate, flags) {A::CallList, K::Panic, off, 0, gate, flags, 0, nullptr}
// For handlers that find their records themselves, as h_user does with config.users. There is no
// heading either, so h_user writes its own. The kind is filler, as in NO_BINDING.
#define NONE {A::None, K::Panic, 0, 0, G::None, 0, 0, nullptr}

// Both limits are included, so NUM(0, 99) takes 0 and 99. The members left out keep their
// defaults: one number on the line, no decimals and no fixed digit count.
#define NUM(lo, hi) ValueSpec{ParamKind::Number, lo, hi}
// The 0 and 1 in the middle are the digit count and the number of parts, which must be given to
// reach places. DEC(0, 25.5, 2) admits 12.75 but not 25.75, which is above the maximum.
#define DEC(lo, hi, places) ValueSpec{ParamKind::Number, lo, hi, 0, 1, places}
// Three list numbers on one line, each from 0 to CALL_LIST_COUNT, so the upper limit follows when
// the number of lists changes.
#define LISTS ValueSpec{ParamKind::Number, 0, CALL_LIST_COUNT, 0, 3}
// Two numbers on one line with at most one decimal each; "1000.5 750" fits, while 200 is below the
// minimum.
#define TONES ValueSpec{ParamKind::Number, 250, 3500, 0, 2, 1}
// The length of 7 asks for exactly seven digits, so the smallest value is written with its leading
// zeros as 0000009.
#define CAPCODE ValueSpec{ParamKind::Number, 9, 2097151, 7}
// The two zeros fill min and max, which a text does not use, so that n lands in length. Where the
// row binds a text capacity, n has to agree with it.
#define TXT(n) ValueSpec{ParamKind::Text, 0, 0, n}
// Laid out like TXT, but the kind has the text masked when shown. Its rows also set the secret
// member to true, which is a separate setting.
#define PWD(n) ValueSpec{ParamKind::Password, 0, 0, n}
// The words stay null, so the choice is the number 0 or 1 itself; the meaning of the two is in the
// row's label.
#define ONOFF ValueSpec{ParamKind::Choice, 0, 1}
// A numeric choice with both ends included: PICK(0, 2) offers three values. Where a heading lists
// them, the two must be kept in step.
#define PICK(lo, hi) ValueSpec{ParamKind::Choice, lo, hi}
// All the members before words have to be spelled out to reach it. The zero limits carry no range
// here, as the words define the choice. The text is kept by pointer and so must be a lasting
// string like the constants above.
#define WORDS(w) ValueSpec{ParamKind::Choice, 0, 0, 0, 1, 0, w}
// The same layout as WORDS, but with the Flags kind several of the words may stand on one line,
// each at most once.
#define DAYS ValueSpec{ParamKind::Flags, 0, 0, 0, 1, 0, DAY_WORDS}
// Needs no limits, since the form MM/DD/YY is part of the kind, with 00/00/00 for an empty date.
#define DATE ValueSpec{ParamKind::Date}
// The limit counts whole hours and is included, so TIME(23) goes up to 23:59 while TIME(999) suits
// a running time.
#define TIME(hours) ValueSpec{ParamKind::Time, 0, hours}
// The two fours mean different things: min is the number of password digits, max the highest
// access level. The 10 is the name length. They agree with h_user, which stores 4 password
// characters and 10 of the name.
#define USER ValueSpec{ParamKind::User, 4, 4, 10}
// The limits apply to the service number in front and the 15 to the ID after it, as in "2. 12345".
// The service limit follows TAP_COUNT.
#define PAGER_ID ValueSpec{ParamKind::PagerId, 1, TAP_COUNT, 15}
// All defaults, so the kind is None. Used by the call record row, a composite on the unit whose
// parts have file rows of their own, and by the end row.
#define NO_VALUE ValueSpec{}

// clang-format off
inline constexpr ParamRow ParamTable[] = {
    {"002", "SYSTEM TYPE", 1, 1, 1, 1.0f, h_system_type,
     {A::System, K::Panic, SYS(system_type), 9, G::None, 0, 0, H_SYSTEM},
     TXT(9), false},
    {"119", "SYSTEM NAME", 1, 1, 1, 1.0f, h_text,
     {A::System, K::Panic, SYS(system_name), 20, G::None, 0, 0, nullptr},
     TXT(20), false},
    {"003", "SYSTEM VERSION", 1, 1, 1, 1.0f, h_version,
     {A::System, K::Panic, SYS(version_text), 9, G::None, 0, 0, nullptr},
     TXT(9), false},
    {"004", "SYSTEM OPTIONS", 1, 1, 1, 1.0f, h_integer,
     {A::System, K::Panic, SYS(system_options), 0, G::None, BIND_NO_COMMAND, 0, nullptr},
     NUM(-32768, 65535), false},
    {"106", "SYSTEM ID MESSAGE", 1, 1, 1, 1.0f, h_message,
     {A::System, K::Panic, SYS(id_message), 0, G::None, BIND_TWO_DIGITS | BIND_LENIENT_READ, 0, nullptr},
     NUM(0, 99), false},
    {"107", "MAIL BOX LENGTH", 1, 1, 1, 1.0f, h_integer,
     {A::System, K::Panic, SYS(mailbox_length), 0, G::None, 0, 0, nullptr},
     NUM(0, 999), false},
    {"215", "TOTAL VOICE MEMORY", 1, 1, 1, 1.0f, h_read_only_int,
     {A::System, K::Panic, SYS(remaining_voice_memory), 0, G::None, 0, 0, nullptr},
     NUM(0, 32767), false},
    {"215", "REMAINING VOICE MEMORY", 1, 1, 1, 1.0f, h_read_only_int,
     {A::System, K::Panic, SYS(remaining_voice_memory), 0, G::None, BIND_FILE_LINE, 0, nullptr},
     NUM(0, 32767), false},
    {"108", "MENU TIMEOUT", 1, 1, 1, 1.0f, h_integer,
     {A::System, K::Panic, SYS(menu_timeout), 0, G::None, 0, 0, nullptr},
     NUM(1, 255), false},
    {"110", "RS232 BAUD RATE", 1, 1, 1, 1.0f, h_rs232_speed,
     {A::System, K::Panic, SYS(rs232_baud), 0, G::None, 0, 0, nullptr},
     WORDS(RS232_SPEEDS), false},
    {"102", "PRINTER ENABLE (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer,
     {A::System, K::Panic, SYS(printer_enable), 0, G::Calendar, 0, 0, nullptr},
     ONOFF, false},
    {"104", "HOLIDAYS", 20, 1, 1, 1.0f, h_holiday,
     {A::None, K::Panic, 0, 0, G::Calendar, 0, 0, nullptr},
     DATE, false},
    {"118", "", 20, 1, 1, 1.0f, h_user_name,
     NONE,
     TXT(10), false},
    {"105", "USERS", 20, 1, 1, 1.0f, h_user,
     NONE,
     USER, true},
    {"120", "ALLS WELL ENABLE (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer,
     ALARM_ENABLE(K::AllsWell, H_ALLS_WELL, 0),
     ONOFF, false},
    {"121", "ALLS WELL INTERVAL", 1, 1, 1, 1.0f, h_hours_minutes,
     {A::Image, K::Panic, static_cast<std::uint16_t>(offsetof(ConfigImage, interval)), 0, G::None, BIND_UNSIGNED, 0, nullptr},
     TIME(168), false},
    {"122", "ALLS WELL START TIME", 1, 1, 1, 1.0f, h_hours_minutes,
     {A::Image, K::Panic, static_cast<std::uint16_t>(offsetof(ConfigImage, start_time)), 0, G::Calendar, BIND_UNSIGNED, 0, nullptr},
     TIME(167), false},
    {"123", "ALLS WELL CALL LISTS", 1, 1, 1, 1.0f, h_call_lists,
     CALL_LISTS(K::AllsWell, G::None),
     LISTS, false},
    {"124", "ALLS WELL VOICE MSG NUMBER", 1, 1, 1, 1.0f, h_message,
     NORMAL_MSG(K::AllsWell, G::None, 0),
     NUM(0, 99), false},
    {"125", "ALLS WELL VOICE MSG ALARM NUMBER", 1, 1, 1, 1.0f, h_message,
     ALARM_MSG(K::AllsWell, G::None, 0),
     NUM(0, 99), false},
    {"126", "ALLS WELL PAGING TEXT", 1, 1, 1, 1.0f, h_text,
     PAGING(K::AllsWell, G::Paging),
     TXT(40), false},
    {"127", "ALLS WELL OVERDIAL", 1, 1, 1, 1.0f, h_text,
     OVERDIAL(K::AllsWell, G::None),
     TXT(16), false},
    {"130", "PANIC ENABLE (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer,
     ALARM_ENABLE(K::Panic, H_PANIC, 1),
     ONOFF, false},
    {"131", "PANIC CALL LISTS", 1, 1, 1, 1.0f, h_call_lists,
     CALL_LISTS(K::Panic, G::None),
     LISTS, false},
    {"132", "PANIC VOICE MSG NUMBER", 1, 1, 1, 1.0f, h_message,
     NORMAL_MSG(K::Panic, G::None, 2),
     NUM(0, 99), false},
    {"133", "PANIC VOICE MSG ALARM NUMBER", 1, 1, 1, 1.0f, h_message,
     ALARM_MSG(K::Panic, G::None, 2),
     NUM(0, 99), false},
    {"134", "PANIC PAGING TEXT", 1, 1, 1, 1.0f, h_text,
     PAGING(K::Panic, G::Paging),
     TXT(40), false},
    {"135", "PANIC OVERDIAL", 1, 1, 1, 1.0f, h_text,
     OVERDIAL(K::Panic, G::None),
     TXT(16), false},
    {"140", "POWER LOSS ENABLE (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer,
     ALARM_ENABLE(K::PowerLoss, H_POWER_LOSS, 0),
     ONOFF, false},
    {"141", "POWER LOSS SELF CLEAR (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer,
     SELF_CLEAR(K::PowerLoss),
     ONOFF, false},
    {"142", "POWER LOSS CALL LISTS", 1, 1, 1, 1.0f, h_call_lists,
     CALL_LISTS(K::PowerLoss, G::None),
     LISTS, false},
    {"143", "POWER LOSS VOICE MSG NUMBER", 1, 1, 1, 1.0f, h_message,
     NORMAL_MSG(K::PowerLoss, G::None, 0),
     NUM(0, 99), false},
    {"144", "POWER LOSS VOICE MSG ALARM NUMBER", 1, 1, 1, 1.0f, h_message,
     ALARM_MSG(K::PowerLoss, G::None, 0),
     NUM(0, 99), false},
    {"145", "POWER LOSS PAGING TEXT", 1, 1, 1, 1.0f, h_text,
     PAGING(K::PowerLoss, G::Paging),
     TXT(40), false},
    {"146", "POWER LOSS OVERDIAL", 1, 1, 1, 1.0f, h_text,
     OVERDIAL(K::PowerLoss, G::None),
     TXT(16), false},
    {"150", "LOW BATTERY ENABLE (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer,
     ALARM_ENABLE(K::LowBattery, H_LOW_BATTERY, 0),
     ONOFF, false},
    {"151", "LOW BATTERY SELF CLEAR (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer,
     SELF_CLEAR(K::LowBattery),
     ONOFF, false},
    {"152", "LOW BATTERY CALL LISTS", 1, 1, 1, 1.0f, h_call_lists,
     CALL_LISTS(K::LowBattery, G::None),
     LISTS, false},
    {"153", "LOW BATTERY VOICE MSG NUMBER", 1, 1, 1, 1.0f, h_message,
     NORMAL_MSG(K::LowBattery, G::None, 0),
     NUM(0, 99), false},
    {"154", "LOW BATTERY VOICE MSG ALARM NUMBER", 1, 1, 1, 1.0f, h_message,
     ALARM_MSG(K::LowBattery, G::None, 0),
     NUM(0, 99), false},
    {"155", "LOW BATTERY PAGING TEXT", 1, 1, 1, 1.0f, h_text,
     PAGING(K::LowBattery, G::Paging),
     TXT(40), false},
    {"156", "LOW BATTERY OVERDIAL", 1, 1, 1, 1.0f, h_text,
     OVERDIAL(K::LowBattery, G::None),
     TXT(16), false},
    {"160", "HIGH TEMP ENABLE (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer,
     ALARM_ENABLE(K::HighTemp, H_HIGH_TEMP, 0),
     ONOFF, false},
    {"161", "HIGH TEMP SELF CLEAR (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer,
     SELF_CLEAR(K::HighTemp),
     ONOFF, false},
    {"162", "HIGH TEMP CALL LISTS", 1, 1, 1, 1.0f, h_call_lists,
     CALL_LISTS(K::HighTemp, G::None),
     LISTS, false},
    {"163", "HIGH TEMP VOICE MSG NUMBER", 1, 1, 1, 1.0f, h_message,
     NORMAL_MSG(K::HighTemp, G::None, 0),
     NUM(0, 99), false},
    {"164", "HIGH TEMP VOICE MSG ALARM NUMBER", 1, 1, 1, 1.0f, h_message,
     ALARM_MSG(K::HighTemp, G::None, 0),
     NUM(0, 99), false},
    {"165", "HIGH TEMP PAGING TEXT", 1, 1, 1, 1.0f, h_text,
     PAGING(K::HighTemp, G::Paging),
     TXT(40), false},
    {"166", "HIGH TEMP OVERDIAL", 1, 1, 1, 1.0f, h_text,
     OVERDIAL(K::HighTemp, G::None),
     TXT(16), false},
    {"190", "RADIO ACCESS CODE", 1, 1, 1, 1.0f, h_text,
     {A::Radio, K::Panic, RAD(access_code), 4, G::None, 0, 0, H_RADIO},
     TXT(4), false},
    {"198", "RADIO VOICE PROMPTS (1=YES 0=NO)", 1, 1, 1, 1.0f, h_integer,
     {A::Radio, K::Panic, RAD(voice_prompts), 0, G::None, 0, 0, nullptr},
     ONOFF, false},
    {"191", "RADIO TYPE (1=TRUNKED 0=CONVENTIONAL)", 1, 1, 1, 1.0f, h_integer,
     {A::Radio, K::Panic, RAD(trunked), 0, G::None, 0, 0, nullptr},
     ONOFF, false},
    {"193", "RADIO COR LEVEL (1=HIGH 0=LOW)", 1, 1, 1, 1.0f, h_integer,
     {A::Radio, K::Panic, RAD(cor_level), 0, G::None, 0, 0, nullptr},
     ONOFF, false},
    {"192", "RADIO PRE-KEY DELAY", 1, 1, 1, 1.0f, h_tenths,
     {A::Radio, K::Panic, RAD(prekey_delay), 0, G::None, 0, 0, nullptr},
     DEC(0, 25.5, 2), false},
    {"194", "RADIO BUSY DELAY", 1, 1, 1, 1.0f, h_tenths,
     {A::Radio, K::Panic, RAD(busy_delay), 0, G::None, 0, 0, nullptr},
     DEC(0, 25.5, 2), false},
    {"195", "TWO TONE TIMING", 1, 1, 1, 1.0f, h_integer,
     {A::Radio, K::Panic, RAD(two_tone_timing), 0, G::TwoTone, 0, 0, H_TWO_TONE},
     PICK(0, 7), false},
    {"196", "POCSAG BAUD RATE", 1, 1, 1, 1.0f, h_pocsag_speed,
     {A::None, K::Panic, 0, 0, G::TwoTone, 0, 0, nullptr},
     PICK(0, 2), false},
    {"", "POCSAG TYPE (ALPHA=1 NUMERIC=0)", 1, 1, 1, 0.0f, h_pocsag_type,
     {A::None, K::Panic, 0, 0, G::TwoTone, 0, 0, nullptr},
     ONOFF, false},
    {"197", "POCSAG DATA INVERT (NORMAL=0 INVERT=1)", 1, 1, 1, 1.0f, h_integer,
     {A::Pocsag, K::Panic, static_cast<std::uint16_t>(offsetof(PocsagSettings, invert)), 0, G::TwoTone, 0, 0, nullptr},
     ONOFF, false},
    {"170", "PHONE TYPE (0=TONE 1=PULSE)", 1, 1, 1, 1.0f, h_integer,
     {A::Phone, K::Panic, PHN(pulse_dial), 0, G::None, 0, 0, H_PHONE},
     ONOFF, false},
    {"171", "DETECT RING (1=YES 0=NO)", 1, 1, 1, 1.0f, h_integer,
     {A::Phone, K::Panic, PHN(detect_ring), 0, G::Tap, 0, 0, nullptr},
     ONOFF, false},
    {"172", "DETECT ANSWER (1=YES 0=NO)", 1, 1, 1, 1.0f, h_integer,
     {A::Phone, K::Panic, PHN(detect_answer), 0, G::Tap, 0, 0, nullptr},
     ONOFF, false},
    {"173", "PAUSE LENGTH P=", 1, 1, 1, 1.0f, h_integer,
     {A::Phone, K::Panic, PHN(pause_length), 0, G::None, 0, 0, nullptr},
     NUM(1, 20), false},
    {"174", "RINGS TO ANSWER", 1, 1, 1, 1.0f, h_integer,
     {A::Phone, K::Panic, PHN(rings_to_answer), 0, G::None, 0, 0, nullptr},
     NUM(1, 20), false},
    {"179", "PHONE VOICE PROMPTS (1=YES 0=NO)", 1, 1, 1, 1.0f, h_integer,
     {A::Phone, K::Panic, PHN(voice_prompts), 0, G::None, 0, 0, nullptr},
     ONOFF, false},
    {"175", "TAP PHONE NUMBER", 1, 1, 1, 1.0f, h_tap_text,
     {A::None, K::Panic, TAPF(phone_number), 30, G::Tap, 0, 0, nullptr},
     TXT(30), false},
    {"176", "TAP PASSWORD", 1, 1, 1, 1.0f, h_tap_text,
     {A::None, K::Panic, TAPF(password), 6, G::Tap, 0, 0, nullptr},
     PWD(6), true},
    {"177", "", 1, 1, 1, 1.0f, h_tap_parity,
     {A::None, K::Panic, 0, 0, G::Tap, 0, 0, nullptr},
     PICK(0, 2), false},
    {"178", "", 1, 1, 1, 1.0f, h_tap_baud,
     {A::None, K::Panic, 0, 0, G::Tap, 0, 0, nullptr},
     PICK(0, 4), false},
    {"175", "TAP PHONE NUMBER", 3, 1, 1, 2.0f, h_tap_text,
     {A::None, K::Panic, TAPF(phone_number), 30, G::Tap, 0, 0, nullptr},
     TXT(30), false},
    {"176", "TAP PASSWORD", 1, 3, 1, 2.0f, h_tap_text,
     {A::None, K::Panic, TAPF(password), 6, G::Tap, 0, 0, nullptr},
     PWD(6), true},
    {"177", "", 1, 3, 1, 2.0f, h_tap_parity,
     {A::None, K::Panic, 0, 0, G::Tap, 0, 0, nullptr},
     PICK(0, 2), false},
    {"178", "", 1, 3, 1, 2.0f, h_tap_baud,
     {A::None, K::Panic, 0, 0, G::Tap, 0, 0, nullptr},
     PICK(0, 4), false},
    {"", "TAP FORMAT", 1, 3, 1, 2.0f, h_tap_format,
     {A::None, K::Panic, 0, 0, G::Tap, 0, 0, nullptr},
     WORDS(TAP_FORMATS), false},
    {"235", "DIGITAL INPUT", 64, 1, 1, 1.0f, h_point_name,
     {A::Point, K::Digital, DIG(name), 15, G::Bank, MARK, 0, H_DIGITAL},
     TXT(15), false},
    {"221", "IO MODE", 1, 64, 1, 1.0f, h_integer,
     POINT(K::Digital, DIG(io_mode), G::Bank),
     PICK(0, 2), false},
    {"223", "DIGITAL ALARM (0=DISABLED 1=ENABLED)", 1, 64, 1, 1.0f, h_integer,
     {A::Alarm, K::Digital, ALM(alarm_enable), 0, G::Bank, 0, 0, nullptr},
     ONOFF, false},
    {"224", "DIGITAL SELF CLEAR (0=DISABLED 1=ENABLED)", 1, 64, 1, 1.0f, h_integer,
     {A::Alarm, K::Digital, ALM(self_clear), 0, G::Bank, 0, 0, nullptr},
     ONOFF, false},
    {"220", "DIGITAL IO IN USE (0=NO 1=YES)", 1, 64, 1, 1.0f, h_integer,
     POINT(K::Digital, DIG(in_use), G::Bank),
     ONOFF, false},
    {"222", "DIGITAL ALARM DELAY", 1, 64, 1, 1.0f, h_delay,
     POINT(K::Digital, DIG(alarm_delay), G::Bank),
     NUM(0, 60000), false},
    {"222", "DIGITAL ALARM DELAY (x 0.1 sec)", 1, 64, 1, 1.0f, h_delay,
     {A::Point, K::Digital, DIG(alarm_delay), 0, G::Bank, BIND_FILE_LINE, 0, nullptr},
     NUM(0, 60000), false},
    {"225", "DIGITAL CALL LISTS", 1, 64, 1, 1.0f, h_call_lists,
     CALL_LISTS(K::Digital, G::Bank),
     LISTS, false},
    {"226", "DIGITAL NORMAL MESSAGE", 1, 64, 1, 1.0f, h_message,
     NORMAL_MSG(K::Digital, G::Bank, 0),
     NUM(0, 99), false},
    {"227", "DIGITAL ALARM MESSAGE", 1, 64, 1, 1.0f, h_message,
     ALARM_MSG(K::Digital, G::Bank, 0),
     NUM(0, 99), false},
    {"228", "DIGITAL PAGING TEXT", 1, 64, 1, 1.0f, h_text,
     PAGING(K::Digital, G::BankPaging),
     TXT(40), false},
    {"229", "DIGITAL OVERDIAL", 1, 64, 1, 1.0f, h_text,
     OVERDIAL(K::Digital, G::Bank),
     TXT(16), false},
    {"236", "DIGITAL NORMAL TEXT", 1, 64, 1, 1.0f, h_text,
     POINT_TEXT(K::Digital, DIG(normal_text), 15, G::Bank),
     TXT(15), false},
    {"237", "DIGITAL ALARM TEXT", 1, 64, 1, 1.0f, h_text,
     POINT_TEXT(K::Digital, DIG(alarm_text), 15, G::Bank),
     TXT(15), false},
    {"275", "COUNTER INPUT", 16, 1, 1, 1.0f, h_point_name,
     {A::Point, K::Counter, CNT(name), 15, G::None, MARK, 0, H_COUNTER},
     TXT(15), false},
    {"263", "COUNTER ALARM (0=DISABLED 1=ENABLED)", 1, 16, 1, 1.0f, h_integer,
     {A::Alarm, K::Counter, ALM(alarm_enable), 0, G::None, 0, 0, nullptr},
     ONOFF, false},
    {"264", "COUNTER SELF CLEAR (0=DISABLED 1=ENABLED)", 1, 16, 1, 1.0f, h_integer,
     {A::Alarm, K::Counter, ALM(self_clear), 0, G::None, 0, 0, nullptr},
     ONOFF, false},
    {"260", "COUNTER IN USE (0=NO 1=YES)", 1, 16, 1, 1.0f, h_integer,
     POINT(K::Counter, CNT(in_use), G::None),
     ONOFF, false},
    {"261", "ALARM COUNT", 1, 16, 1, 1.0f, h_count,
     POINT(K::Counter, CNT(alarm_count), G::None),
     NUM(0, 65535), false},
    {"262", "RESET COUNT", 1, 16, 1, 1.0f, h_count,
     POINT(K::Counter, CNT(reset_count), G::None),
     NUM(0, 65535), false},
    {"265", "COUNTER CALL LISTS", 1, 16, 1, 1.0f, h_call_lists,
     CALL_LISTS(K::Counter, G::None),
     LISTS, false},
    {"266", "COUNTER NORMAL MESSAGE", 1, 16, 1, 1.0f, h_message,
     NORMAL_MSG(K::Counter, G::None, 0),
     NUM(0, 99), false},
    {"267", "COUNTER ALARM MESSAGE", 1, 16, 1, 1.0f, h_message,
     ALARM_MSG(K::Counter, G::None, 0),
     NUM(0, 99), false},
    {"268", "COUNTER PAGING TEXT", 1, 16, 1, 1.0f, h_text,
     PAGING(K::Counter, G::Paging),
     TXT(40), false},
    {"269", "COUNTER OVERDIAL", 1, 16, 1, 1.0f, h_text,
     OVERDIAL(K::Counter, G::None),
     TXT(16), false},
    {"295", "RUNTIME INPUT", 16, 1, 1, 1.0f, h_point_name,
     {A::Point, K::Runtime, RUN(name), 15, G::None, MARK, 0, H_RUNTIME},
     TXT(15), false},
    {"283", "RUNTIME ALARM (0=DISABLED 1=ENABLED)", 1, 16, 1, 1.0f, h_integer,
     {A::Alarm, K::Runtime, ALM(alarm_enable), 0, G::None, 0, 0, nullptr},
     ONOFF, false},
    {"284", "RUNTIME SELF CLEAR (0=DISABLED 1=ENABLED)", 1, 16, 1, 1.0f, h_integer,
     {A::Alarm, K::Runtime, ALM(self_clear), 0, G::None, 0, 0, nullptr},
     ONOFF, false},
    {"280", "RUNTIME IN USE (0=NO 1=YES)", 1, 16, 1, 1.0f, h_integer,
     POINT(K::Runtime, RUN(in_use), G::None),
     ONOFF, false},
    {"281", "ALARM TIME", 1, 16, 1, 1.0f, h_hours_minutes,
     POINT(K::Runtime, RUN(alarm_time), G::None),
     TIME(999), false},
    {"282", "RESET TIME", 1, 16, 1, 1.0f, h_hours_minutes,
     POINT(K::Runtime, RUN(reset_time), G::None),
     TIME(999), false},
    {"285", "RUNTIME CALL LISTS", 1, 16, 1, 1.0f, h_call_lists,
     CALL_LISTS(K::Runtime, G::None),
     LISTS, false},
    {"286", "RUNTIME NORMAL MESSAGE", 1, 16, 1, 1.0f, h_message,
     NORMAL_MSG(K::Runtime, G::None, 0),
     NUM(0, 99), false},
    {"287", "RUNTIME ALARM MESSAGE", 1, 16, 1, 1.0f, h_message,
     ALARM_MSG(K::Runtime, G::None, 0),
     NUM(0, 99), false},
    {"288", "RUNTIME PAGING TEXT", 1, 16, 1, 1.0f, h_text,
     PAGING(K::Runtime, G::Paging),
     TXT(40), false},
    {"289", "RUNTIME OVERDIAL", 1, 16, 1, 1.0f, h_text,
     OVERDIAL(K::Runtime, G::None),
     TXT(16), false},
    {"258", "ANALOG INPUT", 24, 1, 1, 1.0f, h_point_name,
     {A::Point, K::Analog, ANA(name), 15, G::Bank, MARK, 0, H_ANALOG},
     TXT(15), false},
    {"241", "ANALOG TYPE (0=0-5VDC 1=4-20mA)", 1, 24, 1, 1.0f, h_integer,
     POINT(K::Analog, ANA(analog_type), G::Bank),
     ONOFF, false},
    {"248", "ANALOG ALARM (0=DISABLED 1=ENABLED)", 1, 24, 1, 1.0f, h_integer,
     {A::Alarm, K::Analog, ALM(alarm_enable), 0, G::Bank, 0, 0, nullptr},
     ONOFF, false},
    {"249", "ANALOG SELF CLEAR (0=DISABLED 1=ENABLED)", 1, 24, 1, 1.0f, h_integer,
     {A::Alarm, K::Analog, ALM(self_clear), 0, G::Bank, 0, 0, nullptr},
     ONOFF, false},
    {"240", "ANALOG IN USE (0=NO 1=YES)", 1, 24, 1, 1.0f, h_integer,
     POINT(K::Analog, ANA(in_use), G::Bank),
     ONOFF, false},
    {"242", "LOW VALUE", 1, 24, 1, 1.0f, h_float,
     POINT(K::Analog, ANA(low_value), G::Bank),
     DEC(-1000000, 1000000, 3), false},
    {"243", "HIGH VALUE", 1, 24, 1, 1.0f, h_float,
     POINT(K::Analog, ANA(high_value), G::Bank),
     DEC(-1000000, 1000000, 3), false},
    {"244", "SET POINT", 1, 24, 1, 1.0f, h_float,
     POINT(K::Analog, ANA(set_point), G::Bank),
     DEC(-1000000, 1000000, 3), false},
    {"245", "HYSTERESIS", 1, 24, 1, 1.0f, h_float,
     POINT(K::Analog, ANA(hysteresis), G::Bank),
     DEC(-1000000, 1000000, 3), false},
    {"246", "ALARM LEVEL (1=LOW 0=HIGH)", 1, 24, 1, 1.0f, h_integer,
     POINT(K::Analog, ANA(alarm_level), G::Bank),
     ONOFF, false},
    {"247", "ALARM DELAY", 1, 24, 1, 1.0f, h_integer,
     POINT(K::Analog, ANA(alarm_delay), G::Bank),
     NUM(1, 6000), false},
    {"259", "ENGINEERING UNITS", 1, 24, 1, 1.0f, h_units,
     POINT_TEXT(K::Analog, ANA(units), 5, G::Bank),
     TXT(5), false},
    {"250", "ANALOG CALL LISTS", 1, 24, 1, 1.0f, h_call_lists,
     CALL_LISTS(K::Analog, G::Bank),
     LISTS, false},
    {"251", "ANALOG NORMAL MESSAGE", 1, 24, 1, 1.0f, h_message,
     NORMAL_MSG(K::Analog, G::Bank, 0),
     NUM(0, 99), false},
    {"252", "ANALOG ALARM MESSAGE", 1, 24, 1, 1.0f, h_message,
     ALARM_MSG(K::Analog, G::Bank, 0),
     NUM(0, 99), false},
    {"253", "ANALOG PAGING TEXT", 1, 24, 1, 1.0f, h_text,
     PAGING(K::Analog, G::BankPaging),
     TXT(40), false},
    {"254", "ANALOG OVERDIAL", 1, 24, 1, 1.0f, h_text,
     OVERDIAL(K::Analog, G::Bank),
     TXT(16), false},
    {"320", "CALL LIST NAME", 10, 1, 1, 1.0f, h_call_list_name,
     NONE,
     TXT(16), false},
    {"300", "ACKNOWLEDGE TYPE", 1, 10, 1, 1.0f, h_integer,
     LIST(LST(ack_type), G::None, 0),
     PICK(0, 3), false},
    {"301", "REPEATS OF CALL LIST", 1, 10, 1, 1.0f, h_integer,
     LIST(LST(repeats), G::None, 0),
     NUM(0, 15), false},
    {"302", "PAUSE BETWEEN REPEATS", 1, 10, 1, 1.0f, h_integer,
     LIST(LST(repeat_pause), G::None, 0),
     NUM(0, 255), false},
    {"303", "PAUSE BETWEEN CALLS", 1, 10, 1, 1.0f, h_integer,
     LIST(LST(call_pause), G::None, 0),
     NUM(0, 3600), false},
    {"304", "ENABLED DAYS", 1, 10, 1, 1.0f, h_day_set,
     LIST(LST(enabled_days), G::Calendar, 0),
     DAYS, false},
    {"305", "ENABLED TIME", 1, 10, 1, 1.0f, h_time_of_day,
     LIST(LST(enabled_time), G::Calendar, BIND_UNSIGNED),
     TIME(23), false},
    {"306", "DISABLED TIME", 1, 10, 1, 1.0f, h_time_of_day,
     LIST(LST(disabled_time), G::Calendar, BIND_UNSIGNED),
     TIME(23), false},
    {"321", "", 1, 15, 1, 1.0f, h_call_name_unit,
     NONE,
     TXT(16), false},
    {"310", "", 1, 1, 15, 1.0f, h_call_record,
     NONE,
     NO_VALUE, false},
    {"", "CALL NAME", 1, 15, 1, 0.0f, h_call_name_file,
     NONE,
     TXT(16), false},
    {"", "CALL TYPE", 1, 1, 15, 0.0f, h_call_type,
     NONE,
     PICK(0, 8), false},
    {"", "VOICE REPEATS", 1, 1, 15, 0.0f, h_voice_plays,
     NONE,
     NUM(0, 15), false},
    {"", "VOICE PLAYS", 1, 1, 15, 0.0f, h_voice_plays,
     {A::None, K::Panic, 0, 0, G::None, BIND_FILE_LINE, 0, nullptr},
     NUM(0, 15), false},
    {"", "SIREN (1=ON 0=OFF)", 1, 1, 15, 0.0f, h_siren,
     NONE,
     ONOFF, false},
    {"", "PHONE NUMBER", 1, 1, 15, 0.0f, h_phone_number,
     NONE,
     TXT(30), false},
    {"", "TWO TONE FREQUENCIES A&B", 1, 1, 15, 0.0f, h_two_tone,
     NONE,
     TONES, false},
    {"", "POCSAG PAGER CAPCODE", 1, 1, 15, 0.0f, h_capcode,
     NONE,
     CAPCODE, false},
    {"", "POCSAG PAGER FUNCTION CODE", 1, 1, 15, 0.0f, h_function_code,
     NONE,
     NUM(1, 4), false},
    {"", "TAP PAGER ID", 1, 1, 15, 0.0f, h_tap_pager_id,
     NONE,
     PAGER_ID, false},
    {"219", "VOICE MESSAGE", 99, 1, 1, 1.0f, h_voice_message,
     NONE,
     TXT(16), false},
    {"", "END CMD LIST", 1, 1, 1, 1.0f, h_end_list,
     NONE,
     NO_VALUE, false},
};
// clang-format on

} // namespace param_rows

using param_rows::ParamTable;

#undef SYS
#undef ALM
#undef RAD
#undef PHN
#undef DIG
#undef CNT
#undef RUN
#undef ANA
#undef LST
#undef TAPF
#undef ALARM_ENABLE
#undef SELF_CLEAR
#undef CALL_LISTS
#undef NORMAL_MSG
#undef ALARM_MSG
#undef PAGING
#undef OVERDIAL
#undef POINT
#undef POINT_TEXT
#undef LIST
#undef NONE
#undef NUM
#undef DEC
#undef LISTS
#undef TONES
#undef CAPCODE
#undef TXT
#undef PWD
#undef ONOFF
#undef PICK
#undef WORDS
#undef DAYS
#undef DATE
#undef TIME
#undef USER
#undef PAGER_ID
#undef NO_VALUE

} // namespace kova
