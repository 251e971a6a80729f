#pragma once
// A fresh image of a 3.10 unit with the calendar and digital inputs 1-16, whose digital input
// 1 is in use with its alarm on (alarm source 1) and no call list yet.
#include "config/config_image.h"

namespace kova::test {

inline void image_with_digital_source() {
    reset_config_image();
    copy_text(config.system.version_text, "3.10", 9);
    set_version_from_text();
    config.system.system_options = OPT_CALENDAR | OPT_DIGITAL_1;
    config.digital[0].in_use = 1;
    config.alarms[1].alarm_enable = 1;
}

} // namespace kova::test
