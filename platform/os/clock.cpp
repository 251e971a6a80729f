/*
 * Reads the system's real-time clock for seconds, the wait to the next second and the local date,
 * and keeps the program-wide clock pointer, which starts at the system clock.
 */
#include "platform/os/clock.h"

#include <cerrno>
#include <ctime>

namespace kova {

std::int64_t SystemClock::seconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

std::int64_t SystemClock::seconds_soon() {
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME_COARSE, &ts) != 0) clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

int SystemClock::ms_to_next_second() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Parts of a millisecond are rounded in favour of a longer wait: 0.5 ms into a second gives
    // 1000, and 999.9 ms gives 1.
    int ms = 1000 - static_cast<int>(ts.tv_nsec / 1000000);
    return ms < 1 ? 1 : (ms > 1000 ? 1000 : ms);
}

LocalTime SystemClock::local_time() {
    // The same clock as seconds(): time() may lag it by a few milliseconds at a second change.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::time_t t = ts.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

void Clock::sleep_ms(int ms) {
    if (ms <= 0) return;
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    // nanosleep writes the time left back into ts, so an interrupted sleep continues with the
    // remainder only.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

namespace {
SystemClock system_clock;
Clock* current = &system_clock;
}

Clock& clock() { return *current; }
void set_clock(Clock* c) { current = c ? c : &system_clock; }

} // namespace kova
