/*
 * Fills the global configuration image with a repeatable pattern in which most table values are
 * computed from the index of their entry, so that a value landing in a neighbouring entry usually
 * shows. The identity comes first: the caller's version text, the version derived from it and the
 * caller's option bits. The tables follow, and none is left out for a version or option set that
 * lacks it. A call's details are filled according to the type its call list gives it.
 */
#pragma once
// A configuration with every value a settings file carries set to something other than its
// reset value, chosen so that it survives a write and a read unchanged: texts without leading
// blanks, floats with at most the decimals their line shows, every call type in use.
#include <cstdio>
#include <cstring>

#include "config/config_image.h"

namespace kova::test {

inline void fill_rich_config(const char* version, std::int16_t options) {
    reset_config_image();
    // The buffer holds 63 characters and a null, more than the largest max passed below, 40, so
    // copy_text and not snprintf sets the limit.
    auto text = [](char* dst, int max, const char* fmt, int n) {
        char buf[64];
        std::snprintf(buf, sizeof buf, fmt, n);
        copy_text(dst, buf, max);
    };
    SystemSettings& s = config.system;
    copy_text(s.system_type, "M8420", 9);
    copy_text(s.system_name, "NORTH RIVER PUMPS", 20);
    copy_text(s.version_text, version, 9);
    // Takes no argument, so the version text has to be in the image before this call.
    set_version_from_text();
    s.system_options = options;
    s.id_message = 12;
    s.mailbox_length = 30;
    s.remaining_voice_memory = 480;
    s.menu_timeout = 5;
    s.rs232_baud = 3;
    s.printer_enable = 1;

    for (int i = 0; i < HOLIDAY_COUNT; ++i) {
        Holiday& h = config.holidays[i];
        if (i == 6) continue;   // holiday 7 stays empty
        // The first entry gets day 1, month 0 and year 95. From i = 5 the year wraps, (95 + 5) %
        // 100 = 0, to stay within two digits.
        h.tm_mday = static_cast<std::int16_t>(1 + i);
        h.tm_mon = static_cast<std::int16_t>(i % 12);
        h.tm_year = static_cast<std::int16_t>((95 + i) % 100);
    }
    for (int i = 0; i < USER_COUNT - 1; ++i) {   // user 20 stays empty
        UserEntry& u = config.users[i];
        // OPERATOR19, from i = 18, fills the 10 characters exactly.
        text(u.name, 10, i % 2 ? "JO SMITH%d" : "OPERATOR%d", i + 1);
        text(u.password, 4, "%04d", 1000 + 37 * i);
        u.access_level = static_cast<std::int16_t>(1 + i % 4);
    }

    for (int src = 0; src < ALARM_SOURCE_COUNT; ++src) {
        AlarmSettings& a = config.alarms[src];
        a.alarm_enable = static_cast<std::int16_t>(src % 2 == 0);
        a.self_clear = static_cast<std::int16_t>(src % 3 == 0);
        // Both message numbers stay within 1 to 99, and the offset of 40 keeps a source's two
        // apart: source 0 gets 1 and 41.
        a.normal_message = static_cast<std::int16_t>(1 + src % 99);
        a.alarm_message = static_cast<std::int16_t>(1 + (src + 40) % 99);
        a.call_lists[0] = static_cast<std::int16_t>(1 + src % 10);
        a.call_lists[1] = static_cast<std::int16_t>(src % 7);
        a.call_lists[2] = static_cast<std::int16_t>(src % 5 == 0 ? 10 : 0);
        text(config.paging_text[src], 40, "ALARM AT SOURCE %d - CALL OPERATOR NOW", src);
        text(config.overdial[src], 16, "*9,555%04d#", src);
    }
    config.interval = 90;                 // 1:30
    // Minutes counted from the start of Sunday: 2880 + 455 = 3335, which is 55 hours and 35
    // minutes.
    config.start_time = 2 * 24 * 60 + 455;  // Tuesday 7:35, shown as 55:35

    RadioSettings& r = config.radio;
    r.trunked = 1;
    r.voice_prompts = 1;
    r.cor_level = 1;
    r.two_tone_timing = 5;
    r.prekey_delay = 0.7f;
    r.busy_delay = 1.5f;
    copy_text(r.access_code, "4711", 4);
    config.pocsag.pocsag_format = 4;   // 1200 baud, alphanumeric
    config.pocsag.invert = 1;

    PhoneSettings& p = config.phone;
    p.pulse_dial = 1;
    p.detect_ring = 1;
    p.detect_answer = 1;
    p.voice_prompts = 1;
    p.pause_length = 3;
    p.rings_to_answer = 4;
    for (int t = 0; t < TAP_COUNT; ++t) {
        text(config.tap[t].phone_number, 30, "1-800-555-01%02d", t + 1);
        text(config.tap[t].password, 6, "PASS%02d", t + 1);
        // A multiple of 3 plus a remainder: terminal 2 gets 2 * 3 + 2 = 8, the first 12 and the
        // third 14.
        config.tap[t].format = static_cast<std::int16_t>(t == 1 ? 2 * 3 + 2 : 4 * 3 + t);
    }

    for (int i = 0; i < DIGITAL_COUNT; ++i) {
        DigitalPoint& d = config.digital[i];
        text(d.name, 15, "DOOR %d", i + 1);
        d.io_mode = static_cast<std::int16_t>(i % 3);
        d.in_use = static_cast<std::int16_t>(i % 4 != 3);
        d.alarm_delay = 25 + i;
        text(d.alarm_text, 15, "OPEN %d", i + 1);
        text(d.normal_text, 15, "SHUT %d", i + 1);
    }
    for (int i = 0; i < COUNTER_COUNT; ++i) {
        CounterPoint& c = config.counters[i];
        text(c.name, 15, "FLOW METER %d", i + 1);
        c.in_use = 1;
        c.alarm_count = i == 0 ? 65535u : 1000u + static_cast<unsigned>(i);
        c.reset_count = static_cast<unsigned>(i * 10);
    }
    for (int i = 0; i < RUNTIME_COUNT; ++i) {
        RuntimePoint& m = config.runtimes[i];
        text(m.name, 15, "PUMP MOTOR %d", i + 1);
        m.in_use = static_cast<std::int16_t>(i % 2);
        m.alarm_time = 90 + i;
        m.reset_time = 600 * (i + 1);
    }
    for (int i = 0; i < ANALOG_COUNT; ++i) {
        AnalogPoint& a = config.analogs[i];
        text(a.name, 15, "TANK LEVEL %d", i + 1);
        a.in_use = 1;
        a.analog_type = static_cast<std::int16_t>(i % 2);
        // -12.5, 100.25, 50 and 2.125 are exact in binary, so reading their decimal text gives the
        // same float.
        a.low_value = -12.5f;
        a.high_value = 100.25f + static_cast<float>(i);
        a.set_point = 50.0f;
        a.hysteresis = 2.125f;
        a.alarm_level = static_cast<std::int16_t>(i % 2);
        a.alarm_delay = static_cast<std::int16_t>(30 + i);
        copy_text(a.units, i % 2 ? "PSI" : "FEET", 5);
    }

    for (int l = 0; l < CALL_LIST_COUNT; ++l) {
        CallList& cl = config.call_lists[l];
        text(cl.name, 16, "LIST %d NIGHT", l + 1);
        cl.ack_type = static_cast<std::int16_t>(l % 4);
        cl.repeats = static_cast<std::int16_t>(1 + l);
        cl.repeat_pause = static_cast<std::int16_t>(5 + l);
        cl.call_pause = static_cast<std::int16_t>(2 + l);
        // List 1 has no day set. Otherwise 0xBE has bit 0 flipped for odd l: l = 1 gives 0xBF, l =
        // 2 gives 0xBE.
        cl.enabled_days = static_cast<std::int16_t>(l == 0 ? 0 : (0x3E | 0x80) ^ (l & 0x41));
        cl.enabled_time = 27000;    // 7:30
        // Seconds since midnight: 61200 is 17:00, and each list adds a minute, so l = 3 gives
        // 17:03.
        cl.disabled_time = 61200 + 60u * static_cast<unsigned>(l);
        for (int c = 0; c < CALLS_PER_LIST; ++c) {
            CallEntry& e = config.calls[l][c];
            std::memset(&e, 0, sizeof e);
            text(e.name, 16, "CALLEE %d", l * 100 + c + 1);
            // Types 0 to 8 run along each list, shifted by one per list. In list 1, call 1 gets
            // type 0 and so no more than a name, call 8 gets capcode 1234507, and call 9 the text
            // PAGER 8 with service 1 + 8 % 3 = 3.
            const int type = (l + c) % 9;
            cl.call_type[c] = static_cast<std::int16_t>(type);
            if (type >= 1 && type <= 5) {
                e.v.voice.siren = static_cast<std::int16_t>(c % 2);
                e.v.voice.voice_plays = static_cast<std::int16_t>(1 + c % 3);
                if (type == 1 || type == 4) text(e.v.voice.phone_number, 30, "9,1-555-867-%04d", l * 100 + c);
            } else if (type == 6) {
                e.v.two_tone.siren = 1;
                e.v.two_tone.voice_plays = 2;
                e.v.two_tone.tone_a = 10000;
                e.v.two_tone.tone_b = 15005;
            } else if (type == 7) {
                text(e.v.pocsag.capcode, 7, "12345%02d", c);
                e.v.pocsag.function_code = static_cast<std::int16_t>(c % 4 == 0 ? 4 : c % 4);   // 1..4
            } else if (type == 8) {
                text(e.v.tap.tap_pager_id, 15, "PAGER %d", l * 100 + c);
                e.v.tap.tap_service = static_cast<std::int16_t>(1 + c % 3);
            }
        }
    }
    for (int m = 1; m < VOICE_MESSAGE_COUNT; ++m) text(config.voice_messages[m].name, 16, "MESSAGE %d", m);
}

} // namespace kova::test
