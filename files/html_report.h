#pragma once
// The configuration report people read: the image now in memory as one self-contained HTML
// page (no scripts, no network, styles inline, laid out for printing on A4 and Letter). Its
// heart is the alarm chain: for every alarm source in use, the call lists it starts and whom
// each list calls, when, how and with which message.
// The chain itself is built in files/alarm_chain.h.
#include <string>
#include <string_view>

#include "files/settings_diff.h"

namespace kova {

struct HtmlReportOptions {
    std::string file_name;        // the settings file the image came from, as given
    std::string file_date;        // its date as shown, "" when unknown
    bool with_passwords = false;  // passwords in the clear instead of asterisks
};

// The whole page for the image now in memory.
std::string html_report(const HtmlReportOptions& options);

// Writes the page to path as a whole (the earlier file stays after a failure). 1 written,
// 0 when it cannot be created or written, with the reason in *problem when given.
int write_html_report(const char* path, const HtmlReportOptions& options, std::string* problem = nullptr);

// Text made safe for HTML content and attribute values: & < > " ' as entities, control bytes
// and bytes outside ASCII as '?'.
std::string html_text(std::string_view text);

// The parameter name a report table shows for a settings line.
std::string report_parameter_name(const SettingsLine& line);

// The modification time of a file as "YYYY-MM-DD HH:MM" (local time), "" when unknown.
std::string file_date_text(const char* path);

} // namespace kova
