/*
 * Holds the single configuration image and the version and state flags that go with it, which the
 * row handlers read and write directly. A reset returns the image to its starting state; the
 * version text stored in it is then turned into the number that the handlers compare to choose
 * file and unit formats. That number changes only when set_version_from_text runs after the text
 * has changed, or on a reset.
 */
#include "config/config_image.h"

#include "config/value_format.h"

#include <cstring>

namespace kova {

ConfigImage config;
double system_version = 1.0;
double previous_version = 0.0;
std::int16_t no_data_loaded = 1;
std::int16_t changes_pending = 0;

void copy_text(char* dst, const char* src, int max) {
    int i = 0;
    for (; i < max && src[i] != '\0'; ++i) dst[i] = src[i];
    dst[i] = '\0';
}

// Message 0 gets its name here because no row carries it; previous_version keeps its value across
// a reset.
void reset_config_image() {
    std::memset(&config, 0, sizeof config);
    copy_text(config.voice_messages[0].name, "DEFAULT", 16);
    system_version = 1.0;
    no_data_loaded = 1;
    changes_pending = 0;
}

bool leading_version_number(const char* text, double& value) {
    // The leading decimal number: white space, optional sign, digits with an optional point.
    value = 0.0;
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (*p >= '0' && *p <= '9') { ++p; digits = true; }
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') { ++p; digits = true; }
    }
    // A lone sign or point, as in "+.", has no digit and is refused.
    if (!digits) return false;
    // Only the matched part is converted (no exponent), and without the C locale.
    char buf[32];
    int n = static_cast<int>(p - start);
    if (n > 31) n = 31;
    std::memcpy(buf, start, n);
    buf[n] = '\0';
    double v = 0.0;
    Scan scan(buf);
    if (!scan.real(v)) return false;
    value = v;
    return true;
}

void set_version_from_text() {
    double v = 0.0;
    // Text without a leading number gives 0.0, below every version threshold, whereas a reset
    // gives 1.0.
    system_version = leading_version_number(config.system.version_text, v) ? v : 0.0;
}

// Point numbers are 1-based and n is not range-checked: digital fills 1 to 64, analog 65 to 88,
// counters 89 to 104, run-times 105 to 120. Analog 3 gives 67.
int alarm_source(PointKind kind, int n) {
    switch (kind) {
    case PointKind::Panic: return SOURCE_PANIC;
    case PointKind::Digital: return n;
    case PointKind::Analog: return 64 + n;
    case PointKind::Counter: return 88 + n;
    case PointKind::Runtime: return 104 + n;
    case PointKind::LowBattery: return SOURCE_LOW_BATTERY;
    case PointKind::PowerLoss: return SOURCE_POWER_LOSS;
    case PointKind::HighTemp: return SOURCE_HIGH_TEMP;
    case PointKind::AllsWell: return SOURCE_ALLS_WELL;
    }
    return SOURCE_PANIC;
}

bool option_bank_present(PointKind kind, int n) {
    const int opts = config.system.system_options;
    if (kind == PointKind::Digital) {
        if (n < 1 || n > DIGITAL_COUNT) return false;
        // Each bit covers 16 points: n = 17 shifts by 1, giving OPT_DIGITAL_2.
        return opts & (OPT_DIGITAL_1 << ((n - 1) / 16));
    }
    if (kind == PointKind::Analog) {
        if (n < 1 || n > ANALOG_COUNT) return false;
        return opts & (OPT_ANALOG_1 << ((n - 1) / 8));
    }
    return true;
}

} // namespace kova
