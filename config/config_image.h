#pragma once
// The one in-memory configuration of one Model 8420 unit, and the flags that describe
// the image as a whole. Plain records and fixed-size tables: every other subsystem reads
// and writes these directly. A text(N) member is char[N + 1] and never holds more than N
// characters.
#include <cstdint>

namespace kova {

// Capacities.
constexpr int HOLIDAY_COUNT = 20;
constexpr int USER_COUNT = 20;
constexpr int ALARM_SOURCE_COUNT = 125;
constexpr int TAP_COUNT = 3;
constexpr int DIGITAL_COUNT = 64;
constexpr int COUNTER_COUNT = 16;
constexpr int RUNTIME_COUNT = 16;
constexpr int ANALOG_COUNT = 24;
constexpr int CALL_LIST_COUNT = 10;
constexpr int CALLS_PER_LIST = 15;
constexpr int VOICE_MESSAGE_COUNT = 100;

// Alarm source numbers of the built-in conditions.
constexpr int SOURCE_PANIC = 0;
constexpr int SOURCE_LOW_BATTERY = 121;
constexpr int SOURCE_POWER_LOSS = 122;
constexpr int SOURCE_HIGH_TEMP = 123;
constexpr int SOURCE_ALLS_WELL = 124;

// system_options bits.
constexpr std::int16_t OPT_TWO_TONE_POCSAG = 0x0001;
constexpr std::int16_t OPT_TAP = 0x0002;
constexpr std::int16_t OPT_CALENDAR = 0x0004;   // printer, holidays, report start, list days/times
constexpr std::int16_t OPT_DIGITAL_1 = 0x0008;  // digital 1-16
constexpr std::int16_t OPT_DIGITAL_2 = 0x0010;  // digital 17-32
constexpr std::int16_t OPT_DIGITAL_3 = 0x0020;  // digital 33-48
constexpr std::int16_t OPT_DIGITAL_4 = 0x0040;  // digital 49-64
constexpr std::int16_t OPT_ANALOG_1 = 0x0080;   // analog 1-8
constexpr std::int16_t OPT_ANALOG_2 = 0x0100;   // analog 9-16
constexpr std::int16_t OPT_ANALOG_3 = 0x0200;   // analog 17-24

// Link speeds in bits per second; rs232_baud is an index into this table.
constexpr int RS232_SPEED_COUNT = 5;
inline constexpr std::uint16_t RS232_SPEED_TABLE[RS232_SPEED_COUNT] = {1200, 2400, 4800, 9600, 19200};

enum CallType : std::int16_t {
    CALL_NONE = 0, CALL_PHONE = 1, CALL_RADIO = 2, CALL_SPEAKER = 3, CALL_OVERDIAL = 4,
    CALL_RADIO_DTMF = 5, CALL_TWO_TONE = 6, CALL_POCSAG = 7, CALL_TAP = 8
};

enum class PointKind { Panic, Digital, Analog, Counter, Runtime, LowBattery, PowerLoss, HighTemp, AllsWell };

struct AlarmSettings {
    std::int16_t alarm_enable;
    std::int16_t self_clear;
    std::int16_t alarm_message;
    std::int16_t normal_message;
    std::int16_t call_lists[3];
};

struct SystemSettings {
    char system_type[10];
    char system_name[21];
    char version_text[10];
    std::int16_t system_options;
    std::int16_t id_message;
    std::int16_t mailbox_length;
    std::int16_t remaining_voice_memory;
    std::int16_t menu_timeout;
    std::int16_t rs232_baud;
    std::int16_t printer_enable;
};

// The standard library's tm layout as nine shorts; only day, month and year are used.
struct Holiday {
    std::int16_t tm_sec;
    std::int16_t tm_min;
    std::int16_t tm_hour;
    std::int16_t tm_mday;   // 0 marks an empty holiday
    std::int16_t tm_mon;    // month less one
    std::int16_t tm_year;   // two-digit year as entered
    std::int16_t tm_wday;
    std::int16_t tm_yday;
    std::int16_t tm_isdst;
};

struct UserEntry {
    char password[5];
    std::int16_t access_level;
    char name[11];
};

struct RadioSettings {
    std::int16_t trunked;
    std::int16_t voice_prompts;
    std::int16_t cor_level;
    std::int16_t two_tone_timing;
    float busy_delay;
    float prekey_delay;
    char access_code[5];
};

struct PocsagSettings {
    std::int16_t pocsag_format;
    std::int16_t invert;
};

struct PhoneSettings {
    std::int16_t pulse_dial;
    std::int16_t detect_ring;
    std::int16_t detect_answer;
    std::int16_t voice_prompts;
    std::int16_t pause_length;
    std::int16_t rings_to_answer;
};

struct TapTerminal {
    char phone_number[31];
    char password[7];
    std::int16_t format;   // baud index * 3 + parity index
};

struct DigitalPoint {
    std::int16_t io_mode;      // 0 normally open, 1 normally closed, 2 output
    std::int16_t in_use;
    std::int32_t alarm_delay;  // tenths of a second
    char name[16];
    char alarm_text[16];
    char normal_text[16];
};

struct CounterPoint {
    std::int16_t in_use;
    std::uint32_t alarm_count;   // only the low 16 bits carry the value
    std::uint32_t reset_count;
    char name[16];
};

struct RuntimePoint {
    std::int16_t in_use;
    std::int32_t alarm_time;   // minutes
    std::int32_t reset_time;
    char name[16];
};

struct AnalogPoint {
    std::int16_t in_use;
    std::int16_t analog_type;
    float low_value;
    float high_value;
    float set_point;
    float hysteresis;
    std::int16_t alarm_level;
    std::int16_t alarm_delay;
    char name[16];
    char units[6];
};

struct CallList {
    std::int16_t ack_type;
    std::int16_t repeats;
    std::int16_t repeat_pause;
    std::int16_t call_pause;
    std::int16_t enabled_days;
    std::int16_t call_type[CALLS_PER_LIST];
    std::uint32_t enabled_time;    // seconds after midnight
    std::uint32_t disabled_time;
    char name[17];
};

// A call: a name and a variant part chosen by the call's type. The variants share one
// storage area, as on the unit; after a type change they hold nothing meaningful until set.
struct CallEntry {
    char name[17];
    union {
        struct {                 // types 1..6
            std::int16_t siren;
            std::int16_t voice_plays;
            char phone_number[31];   // types 1 and 4
        } voice;
        struct {                 // type 6
            std::int16_t siren;
            std::int16_t voice_plays;
            std::int32_t tone_a;     // tenths of a hertz
            std::int32_t tone_b;
        } two_tone;
        struct {                 // type 7
            char capcode[8];
            std::int16_t function_code;
        } pocsag;
        struct {                 // type 8
            char tap_pager_id[16];
            std::int16_t tap_service;
        } tap;
    } v;
};

struct VoiceMessage {
    char name[17];
};

struct ConfigImage {
    SystemSettings system;
    Holiday holidays[HOLIDAY_COUNT];
    UserEntry users[USER_COUNT];
    AlarmSettings alarms[ALARM_SOURCE_COUNT];
    char paging_text[ALARM_SOURCE_COUNT][41];
    char overdial[ALARM_SOURCE_COUNT][17];
    std::uint32_t interval;     // automatic report, minutes
    std::uint32_t start_time;   // automatic report, minutes within the week
    RadioSettings radio;
    PocsagSettings pocsag;
    PhoneSettings phone;
    TapTerminal tap[TAP_COUNT];
    DigitalPoint digital[DIGITAL_COUNT];
    CounterPoint counters[COUNTER_COUNT];
    RuntimePoint runtimes[RUNTIME_COUNT];
    AnalogPoint analogs[ANALOG_COUNT];
    CallList call_lists[CALL_LIST_COUNT];
    CallEntry calls[CALL_LIST_COUNT][CALLS_PER_LIST];
    VoiceMessage voice_messages[VOICE_MESSAGE_COUNT];
};

// Tables are 0-based in memory; the numbers users, files and the unit speak are 1-based
// (holiday n is holidays[n - 1]), except alarm sources and voice messages, which are
// indexed by their own numbers.
extern ConfigImage config;

extern double system_version;
extern double previous_version;
extern std::int16_t no_data_loaded;
extern std::int16_t changes_pending;

void reset_config_image();
// Sets system_version from config.system.version_text.
// The leading decimal number of a version text (white space, optional sign, digits with an
// optional point); false, with value 0, when the text does not start with one.
bool leading_version_number(const char* text, double& value);
void set_version_from_text();
int alarm_source(PointKind kind, int n);
bool option_bank_present(PointKind kind, int n);

// Copies at most max characters of src into dst (a char[max + 1]) and terminates it.
void copy_text(char* dst, const char* src, int max);

} // namespace kova
