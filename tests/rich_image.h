#pragma once
// A rich, distinctive configuration for tests of the settings files, the link and the unit
// simulator.
//
//   kova::test::fill_rich_image("3.10", kova::test::ALL_OPTIONS);
//
// resets the image and then fills kova::config so that every field differs from its reset
// value where the field allows it, texts have their full length, and values sit at the
// edges of their ranges (voice messages 0 and 99, call lists 0 and 10, count 65535, delay
// 60000, alarm time 999:59, times 23:59, floats +-1000000 and -12.5, tones 2500 and 35000).
// Every call type 0..8 occurs in every call list, calls whose numbers differ get different
// values, holiday 7 and user 20 are empty, user 3 has a name of two words, the POCSAG calls
// of lists 2 and 3 have an empty and a five-digit capcode.
// The version text sets system_version ("1.50", "2.10", "3.10"; previous_version is set to
// the same value so that a write does not force the RS232 speed); no_data_loaded becomes 0.
// Every text round-trips through a settings file unchanged: printable, no leading or
// trailing blanks, no underscores in user names, and floats with at most three decimals.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "config/config_image.h"

namespace kova::test {

// Every option bit the codec knows.
constexpr std::int16_t ALL_OPTIONS = 0x03FF;

// Fills dst (a char[len + 1]) with exactly len characters: the tag, then a repeating
// pattern of letters and digits that depends on seed.
inline void rich_text(char* dst, int len, const char* tag, int seed) {
    static const char pattern[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    const int tag_len = static_cast<int>(std::strlen(tag));
    int n = 0;
    for (; n < len && n < tag_len; ++n) dst[n] = tag[n];
    for (int i = 0; n < len; ++n, ++i) dst[n] = pattern[(seed * 7 + i) % (sizeof pattern - 1)];
    dst[len] = '\0';
}

// Digits only, exactly len of them.
inline void rich_digits(char* dst, int len, int seed) {
    for (int i = 0; i < len; ++i) dst[i] = static_cast<char>('0' + (seed + i * 3) % 10);
    dst[len] = '\0';
}

inline void fill_rich_calls() {
    for (int l = 0; l < CALL_LIST_COUNT; ++l) {
        for (int c = 0; c < CALLS_PER_LIST; ++c) {
            CallEntry& e = config.calls[l][c];
            const int type = (c + l) % 9;
            config.call_lists[l].call_type[c] = static_cast<std::int16_t>(type);
            char tag[8];
            std::snprintf(tag, sizeof tag, "C%02d%02d ", l + 1, c + 1);
            rich_text(e.name, 16, tag, l * 15 + c);
            switch (type) {
            case CALL_PHONE:
            case CALL_OVERDIAL:
                e.v.voice.siren = static_cast<std::int16_t>(c % 2);
                e.v.voice.voice_plays = static_cast<std::int16_t>(c == 0 ? 15 : c % 16);
                rich_digits(e.v.voice.phone_number, 30, l + c);
                e.v.voice.phone_number[3] = 'P';  // a pause in the dial string
                break;
            case CALL_RADIO:
            case CALL_SPEAKER:
            case CALL_RADIO_DTMF:
                e.v.voice.siren = static_cast<std::int16_t>((c + 1) % 2);
                e.v.voice.voice_plays = static_cast<std::int16_t>(15 - c % 16);
                break;
            case CALL_TWO_TONE:
                e.v.two_tone.siren = 1;
                e.v.two_tone.voice_plays = static_cast<std::int16_t>(1 + c % 15);
                e.v.two_tone.tone_a = l % 2 ? 2500 : 10000 + c;
                e.v.two_tone.tone_b = l % 2 ? 35000 : 15005 + l;
                break;
            case CALL_POCSAG:
                // Short capcodes travel blank-padded: list 2 has an empty one, list 3 five digits.
                rich_digits(e.v.pocsag.capcode, l == 1 ? 0 : l == 2 ? 5 : 7, l * 3 + c);
                e.v.pocsag.function_code = static_cast<std::int16_t>(1 + (l + c) % 4);
                break;
            case CALL_TAP:
                rich_digits(e.v.tap.tap_pager_id, 15, l + 2 * c);
                e.v.tap.tap_service = static_cast<std::int16_t>(1 + (l + c) % 3);
                break;
            default:
                break;
            }
        }
    }
}

inline void fill_rich_image(const char* version_text = "3.10", std::int16_t options = ALL_OPTIONS) {
    reset_config_image();
    SystemSettings& s = config.system;
    copy_text(s.system_type, "M8420PLUS", 9);
    rich_text(s.system_name, 20, "NORTH GATE ", 1);
    copy_text(s.version_text, version_text, 9);
    set_version_from_text();
    previous_version = system_version;
    s.system_options = options;
    s.id_message = 99;
    s.mailbox_length = 120;
    s.remaining_voice_memory = 1234;
    s.menu_timeout = 255;
    s.rs232_baud = 3;
    s.printer_enable = 1;

    for (int i = 0; i < HOLIDAY_COUNT; ++i) {
        Holiday& h = config.holidays[i];
        if (i == 6) continue;  // holiday 7 stays empty
        h.tm_mon = static_cast<std::int16_t>(i % 12);
        h.tm_mday = static_cast<std::int16_t>(i == 0 ? 31 : 1 + (i * 5) % 28);
        h.tm_year = static_cast<std::int16_t>(i == 1 ? 0 : (95 + i) % 100);
    }
    for (int i = 0; i < USER_COUNT - 1; ++i) {
        UserEntry& u = config.users[i];
        if (i == 2) copy_text(u.name, "ANN MILLER", 10);
        else rich_text(u.name, i % 3 ? 10 : 6, "U", i);
        rich_digits(u.password, 4, i);
        u.access_level = static_cast<std::int16_t>(i % 5);
    }

    for (int src = 0; src < ALARM_SOURCE_COUNT; ++src) {
        AlarmSettings& a = config.alarms[src];
        const bool builtin_no_clear = src == SOURCE_PANIC || src == SOURCE_ALLS_WELL;
        a.alarm_enable = static_cast<std::int16_t>(src % 2 == 0 || src >= 121);
        a.self_clear = static_cast<std::int16_t>(builtin_no_clear ? 0 : (src + 1) % 2 || src >= 121);
        a.alarm_message = static_cast<std::int16_t>(src == 5 ? 0 : 1 + (src * 7) % 99);
        a.normal_message = static_cast<std::int16_t>(src == 3 ? 0 : 99 - src % 99);
        a.call_lists[0] = static_cast<std::int16_t>(10);
        a.call_lists[1] = static_cast<std::int16_t>(src % 11);
        a.call_lists[2] = static_cast<std::int16_t>(src % 2 ? 0 : 1 + src % 10);
        char tag[8];
        std::snprintf(tag, sizeof tag, "P%03d ", src);
        rich_text(config.paging_text[src], 40, tag, src);
        rich_digits(config.overdial[src], 16, src);
        config.overdial[src][15] = '#';
    }
    config.interval = 168 * 60 + 59;
    config.start_time = 167 * 60 + 59;

    config.radio.trunked = 1;
    config.radio.voice_prompts = 1;
    config.radio.cor_level = 1;
    config.radio.two_tone_timing = 7;
    config.radio.busy_delay = 25.5f;
    config.radio.prekey_delay = 0.7f;
    copy_text(config.radio.access_code, "12*#", 4);
    config.pocsag.pocsag_format = 5;
    config.pocsag.invert = 1;
    config.phone.pulse_dial = 1;
    config.phone.detect_ring = 1;
    config.phone.detect_answer = 1;
    config.phone.voice_prompts = 1;
    config.phone.pause_length = 20;
    config.phone.rings_to_answer = 20;
    for (int t = 0; t < TAP_COUNT; ++t) {
        rich_digits(config.tap[t].phone_number, 30, 5 + t);
        config.tap[t].phone_number[0] = '9';
        config.tap[t].phone_number[1] = 'P';
        rich_text(config.tap[t].password, 6, "PW", t);
        static const std::int16_t formats[TAP_COUNT] = {14, 8, 1};  // 9600 e, 2400 e, 300 o
        config.tap[t].format = formats[t];
    }

    for (int i = 0; i < DIGITAL_COUNT; ++i) {
        DigitalPoint& d = config.digital[i];
        d.io_mode = static_cast<std::int16_t>(i % 3);
        d.in_use = static_cast<std::int16_t>(i % 4 != 3);
        d.alarm_delay = i == 0 ? 60000 : 25 + i;
        char tag[8];
        std::snprintf(tag, sizeof tag, "DIG%02d ", i + 1);
        rich_text(d.name, 15, tag, i);
        rich_text(d.alarm_text, 15, "ALARM ", i);
        rich_text(d.normal_text, 15, "NORMAL ", i);
    }
    for (int i = 0; i < COUNTER_COUNT; ++i) {
        CounterPoint& c = config.counters[i];
        c.in_use = 1;
        c.alarm_count = i == 0 ? 65535u : 100u + i;
        c.reset_count = i == 0 ? 1u : 65000u + i;
        char tag[8];
        std::snprintf(tag, sizeof tag, "CNT%02d ", i + 1);
        rich_text(c.name, 15, tag, i);
    }
    for (int i = 0; i < RUNTIME_COUNT; ++i) {
        RuntimePoint& r = config.runtimes[i];
        r.in_use = static_cast<std::int16_t>(i % 2);
        r.alarm_time = i == 0 ? 999 * 60 + 59 : 90 + i;
        r.reset_time = i == 0 ? 59 : 600 + i * 61;
        char tag[8];
        std::snprintf(tag, sizeof tag, "RUN%02d ", i + 1);
        rich_text(r.name, 15, tag, i);
    }
    for (int i = 0; i < ANALOG_COUNT; ++i) {
        AnalogPoint& a = config.analogs[i];
        a.in_use = 1;
        a.analog_type = static_cast<std::int16_t>(i % 2);
        a.low_value = i == 0 ? -1000000.0f : -12.5f - i;
        a.high_value = i == 0 ? 1000000.0f : 250.125f + i;
        a.set_point = 12.5f + i;
        a.hysteresis = 0.25f;
        a.alarm_level = static_cast<std::int16_t>((i + 1) % 2);
        a.alarm_delay = static_cast<std::int16_t>(i == 0 ? 6000 : i);
        char tag[8];
        std::snprintf(tag, sizeof tag, "ANA%02d ", i + 1);
        rich_text(a.name, 15, tag, i);
        rich_text(a.units, 5, i % 2 ? "PSI" : "DEGF", i);
    }
    for (int l = 0; l < CALL_LIST_COUNT; ++l) {
        CallList& c = config.call_lists[l];
        c.ack_type = static_cast<std::int16_t>(l % 4);
        c.repeats = static_cast<std::int16_t>(l == 0 ? 15 : l);
        c.repeat_pause = static_cast<std::int16_t>(l == 0 ? 255 : 10 + l);
        c.call_pause = static_cast<std::int16_t>(l == 0 ? 3600 : 30 + l);
        c.enabled_days = static_cast<std::int16_t>(l == 0 ? 0xFF : l == 1 ? 0xBE : 1 << (l % 8));
        c.enabled_time = l == 0 ? 86340u : 7u * 3600 + 30 * 60 + l * 60;
        c.disabled_time = l == 0 ? 0u : 17u * 3600 + l * 60;
        char tag[8];
        std::snprintf(tag, sizeof tag, "LIST%02d ", l + 1);
        rich_text(c.name, 16, tag, l);
    }
    fill_rich_calls();
    for (int m = 1; m < VOICE_MESSAGE_COUNT; ++m) {
        char tag[8];
        std::snprintf(tag, sizeof tag, "MSG%02d ", m);
        rich_text(config.voice_messages[m].name, 16, tag, m);
    }
    no_data_loaded = 0;
}

} // namespace kova::test
