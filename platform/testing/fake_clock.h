#pragma once
#include <cstdint>

#include "platform/os/clock.h"

namespace kova {

// A clock that moves only when a test says so.
class FakeClock : public Clock {
public:
    std::int64_t now = 1000;
    int ms = 0;   // milliseconds into the current second; moved only by advance_ms
    LocalTime local{2026, 12, 22, 10, 30, 0, 2};
    std::int64_t seconds() override { return now; }
    int ms_to_next_second() override { return 1000 - ms; }
    LocalTime local_time() override { return local; }
    // A sleep of the fake clock moves it on to its next second.
    void sleep_ms(int d) override { if (d > 0) advance(1); }
    // Whole seconds on, to the start of a second.
    void advance(std::int64_t s = 1) {
        now += s;
        ms = 0;
        local.second += static_cast<int>(s);
    }
    // d milliseconds on, stopping at the start of the next second.
    void advance_ms(int d) {
        if (d >= ms_to_next_second()) advance(1);
        else if (d > 0) ms += d;
    }
};

} // namespace kova
