#pragma once
// The configuration report people read: the image now in memory as one self-contained HTML
// page (no scripts, no network, styles inline, laid out for printing on A4 and Letter). Its
// heart is the alarm chain: for every alarm source in use, the call lists it starts and whom
// each list calls, when, how and with which message.
//
// What counts as in use:
//   - a digital point, analog input, pulse counter or run-time meter whose option bank the
//     unit has and whose IN USE flag is 1; other points are left out of the page;
//   - an alarm source: a point in use whose alarm is enabled (a digital point only when it is
//     an input: an output raises no alarm), or a built-in alarm whose enable flag is 1;
//   - a call: one whose type is not NONE.
// A source is flagged when none of its call lists would call anyone: no list given, or every
// list given has no calls, is not one of the ten lists, or is enabled on none of the seven
// weekdays.
#include <string>
#include <string_view>
#include <vector>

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

// How one call list of an alarm source stands.
enum class ListState {
    Calls,            // enabled on some weekday, with calls
    NoSuchList,       // a number outside 1..10
    NoCalls,          // every call is NONE
    DisabledAllWeek,  // enabled on no weekday (holidays at most)
};

struct ChainSource {
    int source;                 // alarm source number
    std::string title;          // e.g. "Digital input 12: PUMP FAIL" (not escaped)
    int lists[3];               // call lists A, B, C as stored
    std::vector<ListState> states;   // one per non-zero list, in order A, B, C
    bool flagged;               // no list would call anyone
};

// The alarm sources in use in source order (built-ins and points), with their lists' states.
std::vector<ChainSource> alarm_chain();

// The state of call list number n (1..10 valid) in the image.
ListState call_list_state(int n);

} // namespace kova
