#pragma once
// The PC clock: whole seconds for link time-outs and the status-line clock, and the
// local date and time. Tests use FakeClock and advance it by hand.
#include <cstdint>

namespace kova {

struct LocalTime {
    int year = 0;    // four digits
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0; // 0 = Sunday
};

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary epoch; only changes of this value matter.
    virtual std::int64_t seconds() = 0;
    // Milliseconds until seconds() next changes (1..1000); used as a poll() timeout.
    virtual int ms_to_next_second() = 0;
    // seconds() as a cheaper clock sees it, which may change a few milliseconds later: for
    // what is asked at every exchange and only needs to notice a new second soon after.
    virtual std::int64_t seconds_soon() { return seconds(); }
    virtual LocalTime local_time() = 0;
    // Sleeps about ms milliseconds (used where nothing else can be waited on).
    virtual void sleep_ms(int ms);
};

class SystemClock : public Clock {
public:
    std::int64_t seconds() override;
    int ms_to_next_second() override;
    std::int64_t seconds_soon() override;
    LocalTime local_time() override;
};

// The clock the program uses; tests may point it at a FakeClock.
Clock& clock();
void set_clock(Clock* c); // nullptr restores the system clock

} // namespace kova
