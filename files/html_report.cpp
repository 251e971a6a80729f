/*
 * Builds one self-contained HTML page describing the configuration image and writes it to a file.
 * html_report() first gathers the settings lines, the alarm chain and the coverage of its sources,
 * then calls section writers that append to a Page in reading order. Page has two ways in: raw()
 * for markup and text() for values, which escapes them through html_text(). The tables draw partly
 * on the settings lines and partly straight on the global config, so the configuration must not
 * change while the page is built. write_html_report() builds the whole page in memory before it
 * opens the target.
 */
#include "files/html_report.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "config/config_image.h"
#include "config/param_table.h"
#include "config/value_format.h"
#include "files/alarm_chain.h"
#include "files/coverage.h"
#include "files/replace_file.h"

namespace kova {

namespace {

// The sheet goes into the page itself, so the report needs no second file. The selectors rely on
// class names that the functions below write by hand, such as flag, flagged, ident, list, week and
// gaps; a rename has to be made in both places. The print rules start each section on a new page
// and repeat table headings after a page break.
const char* const STYLE =
    "body{font-family:'DejaVu Sans',Arial,Helvetica,sans-serif;font-size:10pt;color:#111;"
    "margin:1.5em auto;max-width:62em;padding:0 1em;line-height:1.3}"
    "h1{font-size:16pt;margin:0 0 .4em}"
    "h2{font-size:13pt;border-bottom:2px solid #333;padding-bottom:2px;margin:1.6em 0 .5em}"
    "h3{font-size:11pt;margin:1.1em 0 .3em}"
    "table{border-collapse:collapse;width:100%;margin:.3em 0 .9em}"
    "th,td{border:1px solid #999;padding:2px 5px;text-align:left;vertical-align:top;"
    "overflow-wrap:anywhere}"
    "th{background:#e8e8e8;white-space:nowrap}td:first-child{white-space:nowrap}"
    "tr.list th{background:#dbe5f1;white-space:normal}"
    "thead th.n{width:2.2em}thead th.who{width:17%}thead th.how{width:11%}thead th.msg{width:34%}"
    "table.ident{width:auto}table.ident th{width:11em}"
    ".flag{color:#a00000;font-weight:bold}"
    "div.flagged table{border:2px solid #a00000}"
    ".note{color:#444}"
    ".nowrap{white-space:nowrap}"
    "svg.week{display:block;width:100%;height:auto;margin:.3em 0 .2em}"
    "ul.gaps{margin:.2em 0 .9em;padding-left:1.4em}ul.gaps li{color:#a00000}"
    "ul.gapnames{columns:2;column-gap:2em;margin:.3em 0 .9em;padding-left:1.2em}"
    "ul.gapnames li{break-inside:avoid}"
    "@page{margin:14mm 12mm}"
    "@media print{body{margin:0;padding:0;max-width:none;font-size:8.5pt}"
    "section{break-before:page}h2,h3{break-after:avoid}tr{break-inside:avoid}"
    "p.note{break-after:avoid}thead{display:table-header-group}svg.week{break-inside:avoid}"
    "th,tr.list th{-webkit-print-color-adjust:exact;print-color-adjust:exact}"
    "a{color:inherit;text-decoration:none}}";

// The rule the week strips and the gaps follow, in the page's words.
const char* const COVERAGE_LEGEND =
    "Under each alarm source, a strip of its week: for each day from Sunday to Saturday, and for holidays, "
    "when each of its call lists A, B and C is enabled and has a call that is not NONE. A list is enabled on "
    "the days checked in its ENABLED DAYS (on a holiday only Holiday counts), from its ENABLED TIME up to its "
    "DISABLED TIME; a window that ends before it starts runs past midnight into the next day (Saturday's into "
    "Sunday; on the holidays row the day before counts as a holiday too), and one that starts and ends at the "
    "same time is enabled at no time. Without the calendar option a list has no days "
    "or times and is enabled always. A time when no such list is enabled is a gap, hatched: nobody is called "
    "then. This reads the settings; it does not say how the unit chooses among the lists enabled at a time, "
    "which the configuration does not hold.";

// Indexed by the stored call type, so the order must follow the CALL_ constants. Both users
// compare the type with 0 and CALL_TAP before they index, and print the word type and the number
// for anything else.
const char* const CALL_TYPE_NAMES[] = {"NONE",       "PHONE",    "RADIO",  "SPEAKER", "OVERDIAL",
                                       "RADIO DTMF", "TWO TONE", "POCSAG", "TAP"};
const char* const ACK_NAMES[] = {"NO ACKNOWLEDGE", "ALL MUST ACKNOWLEDGE", "FIRST ACKNOWLEDGE STOPS ALARM",
                                 "FIRST ACKNOWLEDGE PAUSES ALARM"};
const char* const DAY_NAMES[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
const char* const ACCESS_NAMES[] = {"NONE", "INQUIRE", "ACKNOWLEDGE", "CONTROL", "FULL SYSTEM"};
const char* const TWO_TONE_TIMINGS[] = {"0.4 0 0.4 3.0", "0.4 0 0.8 4.0", "0.4 0 0.8 8.0", "0.5 0 0.5 3.0",
                                        "1.0 0 1.0 4.0", "1.0 0 3.0 6.0", "1.0 0 3.0 8.0", "1.0 .25 3.0 6.0"};
// Indexed by the format modulo 3, so formats 1 and 4 both read 1200 baud; the other part of the
// format, below 3 or not, is used in message_for().
const char* const POCSAG_SPEEDS[] = {"512 baud", "1200 baud", "2400 baud"};

std::string num(long long v) { return std::to_string(v); }

std::string fixed(double v, int precision) {
    char buf[64];
    return format_fixed(buf, v, precision);
}

// Hours are not folded into days, since the callers print durations and times into the week: 1530
// minutes give 25:30.
std::string hh_mm(long long minutes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", minutes / 60, minutes % 60);
    return buf;
}

std::string clock_time(std::uint32_t seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u:%02u", seconds / 3600, seconds % 3600 / 60);
    return buf;
}

bool has_option(std::int16_t bit) { return (config.system.system_options & bit) != 0; }
// Either option is enough for the paging texts to be shown; with neither, they are left off the
// page even if the image holds some.
bool has_paging_text() { return has_option(OPT_TWO_TONE_POCSAG) || has_option(OPT_TAP); }

// The page under construction; every text from the image goes through text().
struct Page {
    std::string out;
    // Adds the text unchanged. Anything that may come from the image has to go through text() or a
    // helper that uses it, or a < in a name would be read as a tag.
    void raw(std::string_view s) { out += s; }
    void text(std::string_view s) { out += html_text(s); }
    // The content is escaped, the attributes are not. They follow the tag name directly, so a
    // value passed in attrs has to begin with a space, as the class in note() does.
    void element(const char* tag, std::string_view content, const char* attrs = "") {
        out += '<';
        out += tag;
        out += attrs;
        out += '>';
        text(content);
        out += "</";
        out += tag;
        out += '>';
    }
    void cell(std::string_view content) { element("td", content); }
    void head_row(std::initializer_list<const char*> heads) {
        raw("<thead><tr>");
        for (const char* h : heads) element("th", h);
        raw("</tr></thead>\n");
    }
    // Headings with classes that set their columns' widths.
    void head_row(std::initializer_list<std::pair<const char*, const char*>> heads) {
        raw("<thead><tr>");
        for (const auto& [h, cls] : heads) element("th", h, cls);
        raw("</tr></thead>\n");
    }
    void row(std::initializer_list<std::string> cells) {
        raw("<tr>");
        for (const std::string& c : cells) cell(c);
        raw("</tr>\n");
    }
    // A cell of several lines.
    void lines_cell(const std::vector<std::string>& lines) {
        raw("<td>");
        // The break is written raw between lines that are escaped one by one; joined first and
        // escaped afterwards, it would show up as text. An empty vector leaves an empty cell.
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (k) raw("<br>");
            text(lines[k]);
        }
        raw("</td>");
    }
    void note(std::string_view s) { element("p", s, " class=\"note\""); }
};

// Message numbers start at 0 and index the array directly, whereas list numbers start at 1. A
// number outside the array is printed with a remark instead of being looked up.
std::string message_text(int n) {
    if (n < 0 || n >= VOICE_MESSAGE_COUNT) return num(n) + " (no such message)";
    const char* name = config.voice_messages[n].name;
    return name[0] ? num(n) + " " + name : num(n);
}

std::string list_text(int n) {
    if (!list_exists(n)) return num(n) + " (no such list)";
    const char* name = config.call_lists[n - 1].name;
    return name[0] ? num(n) + " " + name : num(n);
}

std::string ack_text(int ack) {
    return ack >= 0 && ack <= 3 ? num(ack) + " " + ACK_NAMES[ack] : num(ack);
}

// Bits 0 to 6 are Sunday to Saturday and bit 7 the holidays. 0x3E gives Mo Tu We Th Fr, not on
// holidays; 0x80 gives no weekday, holidays.
std::string days_text(int days) {
    if ((days & 0x7F) == 0x7F) return (days & 0x80) ? "every day and holidays" : "every day, not on holidays";
    std::string s;
    for (int d = 0; d < 7; ++d)
        if (days & (1 << d)) s += std::string(s.empty() ? "" : " ") + DAY_NAMES[d];
    if (s.empty()) s = "no weekday";
    s += (days & 0x80) ? ", holidays" : ", not on holidays";
    return s;
}

// An end before the start means the window runs into the next day: 61200 and 27000 seconds give
// 17:00 to 07:30 next day. Equal times get a wording of their own, because such a window is open
// at no time.
std::string window_text(const CallList& l) {
    const std::string on = clock_time(l.enabled_time), off = clock_time(l.disabled_time);
    if (l.enabled_time < l.disabled_time) return on + " to " + off;
    if (l.enabled_time > l.disabled_time) return on + " to " + off + " next day";
    return "enabled and disabled at " + on;
}

// When the list works: its days and hours, or always for a unit without the calendar.
std::string when_text(const CallList& l) {
    if (!has_calendar()) return "always (no calendar option)";
    return days_text(l.enabled_days) + "; " + window_text(l);
}

// Below version 2.0 the stored service number is ignored and terminal 1 is named. From 2.0 on the
// number is used, and one outside 1 to TAP_COUNT is reported instead of indexing config.tap.
std::string tap_terminal_text(int service) {
    const int t = system_version < 2.0 ? 1 : service;
    if (t < 1 || t > TAP_COUNT) return "TAP terminal " + num(t) + " (no such terminal)";
    const char* phone = config.tap[t - 1].phone_number;
    return "TAP terminal " + num(t) + (phone[0] ? std::string(" (") + phone + ")" : std::string());
}

// A range test that relies on the order of the constants: the types from CALL_PHONE to
// CALL_TWO_TONE pass, which leaves out NONE, POCSAG and TAP. Plays and siren are read just for the
// types that pass.
bool voice_call(int type) { return type >= CALL_PHONE && type <= CALL_TWO_TONE; }

// Whom or what a call reaches.
std::string destination_text(int type, const CallEntry& c, int source) {
    switch (type) {
    case CALL_PHONE: return c.v.voice.phone_number;
    case CALL_OVERDIAL: {
        std::string s = c.v.voice.phone_number;
        // A negative source means the call is shown without an alarm, as in the call list section.
        // The overdial digits belong to the alarm, so they can be given only in the chain.
        if (source < 0) return s + ", then the alarm's overdial digits";
        const char* digits = config.overdial[source];
        return s + ", then overdial " + (digits[0] ? digits : "(none)");
    }
    case CALL_RADIO: return "radio channel";
    case CALL_SPEAKER: return "local speaker";
    case CALL_RADIO_DTMF: return "radio channel, DTMF";
    case CALL_TWO_TONE:
        // Tones are stored in tenths of a hertz: 3496 reads 349.6.
        return "two-tone " + fixed(c.v.two_tone.tone_a / 10.0, 1) + " / " + fixed(c.v.two_tone.tone_b / 10.0, 1) +
               " Hz";
    case CALL_POCSAG:
        return std::string("capcode ") + c.v.pocsag.capcode + ", function " + num(c.v.pocsag.function_code);
    case CALL_TAP: return std::string("pager ") + c.v.tap.tap_pager_id + " via " + tap_terminal_text(c.v.tap.tap_service);
    default: return "";
    }
}

std::string plays_text(int plays) { return plays == 1 ? "1 play" : num(plays) + " plays"; }

// What the person called gets for an alarm of source.
std::string message_for(int type, const CallEntry& c, int source) {
    // Decides in steps. Voice types name the alarm's message, plays and siren. A pager call
    // without either paging option is just a page, a POCSAG format below 3 is a numeric page and
    // shows no text, and the remaining pager calls show the alarm's paging text or say that there
    // is none.
    if (voice_call(type))
        return "voice " + message_text(config.alarms[source].alarm_message) + ", " +
               plays_text(c.v.voice.voice_plays) + (c.v.voice.siren ? ", siren" : "");
    if (type == CALL_POCSAG || type == CALL_TAP) {
        if (!has_paging_text()) return "page";
        if (type == CALL_POCSAG && has_option(OPT_TWO_TONE_POCSAG) && config.pocsag.pocsag_format < 3)
            return "numeric page";
        const char* text = config.paging_text[source];
        return text[0] ? std::string("paging text \"") + text + "\"" : "page (no paging text)";
    }
    return "";
}

// Both arguments count from 0, so callers pass the list number less one.
int call_type(int list, int call) { return config.call_lists[list].call_type[call]; }

// ----- settings tables from the parameter lines -----

// The lowest row with this label, whatever the version.
int row_of(const char* label) {
    // The labels are compared whole, so the ones written out below must match ParamTable to the
    // letter. A label that is not found gives -1 without a message.
    for (int r = 0; r < PARAM_ROW_COUNT; ++r)
        if (std::strcmp(ParamTable[r].label, label) == 0) return r;
    return -1;
}

// A view of the settings lines whose group row lies between two rows, both included. It keeps a
// reference, so the vector has to outlive it; html_report() holds the vector until the page is
// done. key[0] is the group row, key[1] the entry number from 1 and key[3] the row of the line's
// own label, as the functions below use them.
struct LineRange {
    const std::vector<SettingsLine>& lines;
    int first, last;   // group rows
    template <typename F>
    void each(F f) const {
        for (const SettingsLine& l : lines)
            if (l.key[0] >= first && l.key[0] <= last) f(l);
    }
    // True when the unit has no lines for the group. The tables use this to tell a group that is
    // absent from one whose entries are all unused.
    bool empty() const {
        bool none = true;
        each([&](const SettingsLine&) { none = false; });
        return none;
    }
};

LineRange range(const std::vector<SettingsLine>& lines, const char* first, const char* last) {
    return LineRange{lines, row_of(first), row_of(last)};
}

std::string options_text(std::int16_t options) {
    struct Bit {
        std::int16_t bit;
        const char* name;
    } bits[] = {
        {OPT_TWO_TONE_POCSAG, "two-tone and POCSAG"}, {OPT_TAP, "TAP paging"}, {OPT_CALENDAR, "calendar"},
        {OPT_DIGITAL_1, "digital 1-16"},   {OPT_DIGITAL_2, "digital 17-32"}, {OPT_DIGITAL_3, "digital 33-48"},
        {OPT_DIGITAL_4, "digital 49-64"},  {OPT_ANALOG_1, "analog 1-8"},     {OPT_ANALOG_2, "analog 9-16"},
        {OPT_ANALOG_3, "analog 17-24"},
    };
    std::string s;
    for (const Bit& b : bits)
        if (options & b.bit) s += (s.empty() ? "" : ", ") + std::string(b.name);
    return s.empty() ? "none" : s;
}

// What a few coded values mean, beside the value itself.
std::string meaning_of(const SettingsLine& l) {
    const int row = l.key[3];
    if (row == row_of("SYSTEM OPTIONS")) return options_text(config.system.system_options);
    if (row == row_of("SYSTEM ID MESSAGE")) return "message " + message_text(config.system.id_message);
    if (row == row_of("TWO TONE TIMING")) {
        const int t = config.radio.two_tone_timing;
        return t >= 0 && t <= 7 ? std::string("(") + TWO_TONE_TIMINGS[t] + ")" : "";
    }
    if (row == row_of("POCSAG BAUD RATE")) return POCSAG_SPEEDS[config.pocsag.pocsag_format % 3];
    return "";
}

// A TAP terminal without a phone number is not used: its lines are left out.
bool unused_terminal_line(const SettingsLine& l) {
    // Lines outside the TAP rows are not dropped here. Inside them key[1] is the terminal number,
    // and one that is out of range counts as unused before it could index config.tap.
    const int first = row_of("TAP PHONE NUMBER"), last = row_of("TAP FORMAT");
    if (l.key[0] < first || l.key[0] > last) return false;
    const int t = l.key[1];
    return t < 1 || t > TAP_COUNT || config.tap[t - 1].phone_number[0] == 0;
}

// Goes through the range twice: first to learn whether a row would remain, so that no table with a
// bare heading is written, then to write the rows. A unit with TAP terminals but no phone number
// for them gets None in use; a unit without those lines gets the absent text. The line's value is
// printed only with with_passwords, otherwise its shown form.
void settings_table(Page& p, const LineRange& r, bool with_passwords, const char* absent) {
    bool any = false;
    r.each([&](const SettingsLine& l) { any = any || !unused_terminal_line(l); });
    if (!any) {
        p.note(r.empty() ? absent : "None in use.");
        return;
    }
    p.raw("<table>");
    p.head_row({"Parameter", "Value", "Meaning"});
    r.each([&](const SettingsLine& l) {
        if (unused_terminal_line(l)) return;
        p.row({report_parameter_name(l), with_passwords ? l.value : l.shown, meaning_of(l)});
    });
    p.raw("</table>\n");
}

// A day of the month of 0 marks a free entry. These are left out, and when nothing else remains
// the note depends on whether the range had lines at all.
void holidays_table(Page& p, const LineRange& r) {
    bool any = false;
    r.each([&](const SettingsLine& l) { any = any || config.holidays[l.key[1] - 1].tm_mday != 0; });
    if (!any) {
        p.note(r.empty() ? "Not carried by this unit (no calendar option)." : "No holidays set.");
        return;
    }
    p.raw("<table>");
    p.head_row({"Parameter", "Date (MM/DD/YY)"});
    r.each([&](const SettingsLine& l) {
        if (config.holidays[l.key[1] - 1].tm_mday != 0) p.row({report_parameter_name(l), l.value});
    });
    p.raw("</table>\n");
}

// A user counts as set when the password is not empty, so a name alone does not bring up a row.
// The password is taken from config here rather than from the line, and is replaced by asterisks
// unless with_passwords is set.
void users_table(Page& p, const LineRange& r, bool with_passwords) {
    bool any = false;
    r.each([&](const SettingsLine& l) { any = any || config.users[l.key[1] - 1].password[0] != 0; });
    if (!any) {
        p.note("No users set.");
        return;
    }
    p.raw("<table>");
    p.head_row({"Parameter", "Name", "Password", "Access level"});
    r.each([&](const SettingsLine& l) {
        const UserEntry& u = config.users[l.key[1] - 1];
        if (!u.password[0]) return;
        const std::string password = with_passwords ? u.password : std::string(std::strlen(u.password), '*');
        const int a = u.access_level;
        p.row({report_parameter_name(l), u.name, password,
               a >= 0 && a <= 4 ? num(a) + " " + ACCESS_NAMES[a] : num(a)});
    });
    p.raw("</table>\n");
}

// ----- I/O points -----

struct PointRow {
    int number;
    // Index into config.alarms, paging_text and overdial, from alarm_source().
    int source;
    const char* name;
    std::string kind;
    // The wording differs by kind, so points_table() gets the heading of this column from its
    // caller.
    std::string levels;
    std::string delay;
    bool alarms;   // can raise an alarm at all (not an output)
};

std::vector<std::string> alarm_cell(int source, bool can_alarm) {
    if (!can_alarm) return {"none (output)"};
    return {config.alarms[source].alarm_enable ? "enabled" : "disabled"};
}

// Whether the alarm clears itself when its condition ends.
std::string self_clear_text(int source) { return config.alarms[source].self_clear ? "yes" : "no"; }

std::vector<std::string> messages_cell(int source) {
    const AlarmSettings& a = config.alarms[source];
    return {"alarm: " + message_text(a.alarm_message), "normal: " + message_text(a.normal_message)};
}

// The letter comes from the slot, not from the position in the result: lists 4, 0, 7 give A: 4 and
// C: 7.
std::vector<std::string> lists_cell(int source) {
    std::vector<std::string> v;
    const char* slot = "ABC";
    for (int k = 0; k < 3; ++k) {
        const int n = config.alarms[source].call_lists[k];
        if (n) v.push_back(std::string(1, slot[k]) + ": " + list_text(n));
    }
    if (v.empty()) v.push_back("none");
    return v;
}

std::vector<std::string> paging_cell(int source) {
    std::vector<std::string> v;
    if (has_paging_text() && config.paging_text[source][0])
        v.push_back(std::string("paging: ") + config.paging_text[source]);
    if (config.overdial[source][0]) v.push_back(std::string("overdial: ") + config.overdial[source]);
    return v;
}

// With no rows the heading is left out together with the table. Points in use appear here whether
// or not their alarm is enabled, so this can hold more than the alarm chain.
void points_table(Page& p, const char* title, const std::vector<PointRow>& rows, const char* levels_head) {
    if (rows.empty()) return;
    p.element("h3", title);
    p.raw("<table>");
    p.head_row({"No.", "Name", "Kind", levels_head, "Delay", "Alarm", "Self-clear", "Messages", "Call lists",
                "Paging, overdial"});
    for (const PointRow& r : rows) {
        p.raw("<tr>");
        p.cell(num(r.number));
        p.cell(r.name);
        p.cell(r.kind);
        p.cell(r.levels);
        p.cell(r.delay);
        p.lines_cell(alarm_cell(r.source, r.alarms));
        p.cell(r.alarms ? self_clear_text(r.source) : "-");
        p.lines_cell(messages_cell(r.source));
        p.lines_cell(lists_cell(r.source));
        p.lines_cell(paging_cell(r.source));
        p.raw("</tr>\n");
    }
    p.raw("</table>\n");
}

std::vector<PointRow> digital_rows() {
    std::vector<PointRow> rows;
    const char* const modes[] = {"normally open", "normally closed", "output"};
    for (int n = 1; n <= DIGITAL_COUNT; ++n) {
        const DigitalPoint& d = config.digital[n - 1];
        if (!point_in_use(PointKind::Digital, n)) continue;
        // Outputs are kept in this table, with alarms false, although the chain leaves them out.
        const bool output = d.io_mode == 2;
        const std::string mode = d.io_mode >= 0 && d.io_mode <= 2 ? modes[d.io_mode] : "mode " + num(d.io_mode);
        std::string delay = "-";
        // Stored in tenths of a second, 25 for 2.5 s, and shown from version 3.0 on; older units
        // get the dash.
        if (system_version >= 3.0) delay = fixed(d.alarm_delay / 10.0, 1) + " s";
        rows.push_back({n, alarm_source(PointKind::Digital, n), d.name, mode,
                        std::string("normal \"") + d.normal_text + "\", alarm \"" + d.alarm_text + "\"", delay,
                        !output});
    }
    return rows;
}

std::vector<PointRow> analog_rows() {
    std::vector<PointRow> rows;
    for (int n = 1; n <= ANALOG_COUNT; ++n) {
        const AnalogPoint& a = config.analogs[n - 1];
        if (!point_in_use(PointKind::Analog, n)) continue;
        const std::string units = a.units[0] ? std::string(" ") + a.units : std::string();
        const std::string kind = std::string(a.analog_type ? "4-20 mA" : "0-5 V DC") + ", " +
                                 fixed(a.low_value, 3) + " to " + fixed(a.high_value, 3) + units;
        // A nonzero alarm_level means the alarm is for falling below the set point. The delay
        // added below is in whole seconds, unlike that of the digital points.
        const std::string levels = std::string(a.alarm_level ? "below " : "above ") + fixed(a.set_point, 3) +
                                   units + ", hysteresis " + fixed(a.hysteresis, 3);
        rows.push_back({n, alarm_source(PointKind::Analog, n), a.name, kind, levels, num(a.alarm_delay) + " s",
                        true});
    }
    return rows;
}

std::vector<PointRow> counter_rows() {
    std::vector<PointRow> rows;
    for (int n = 1; n <= COUNTER_COUNT; ++n) {
        const CounterPoint& c = config.counters[n - 1];
        if (!point_in_use(PointKind::Counter, n)) continue;
        // The mask shows the counts as 16 bits without a sign: a stored -25536 would read 40000.
        rows.push_back({n, alarm_source(PointKind::Counter, n), c.name, "pulse counter",
                        "alarm at count " + num(c.alarm_count & 0xFFFF) + ", reset at " +
                            num(c.reset_count & 0xFFFF),
                        "-", true});
    }
    return rows;
}

std::vector<PointRow> runtime_rows() {
    std::vector<PointRow> rows;
    for (int n = 1; n <= RUNTIME_COUNT; ++n) {
        const RuntimePoint& r = config.runtimes[n - 1];
        if (!point_in_use(PointKind::Runtime, n)) continue;
        rows.push_back({n, alarm_source(PointKind::Runtime, n), r.name, "run-time meter",
                        "alarm after " + hh_mm(r.alarm_time) + " h, reset after " + hh_mm(r.reset_time) + " h", "-",
                        true});
    }
    return rows;
}

void builtins_table(Page& p) {
    p.element("h3", "Built-in alarms");
    p.raw("<table>");
    p.head_row({"Alarm", "Alarm", "Self-clear", "Messages", "Call lists", "Paging, overdial"});
    for (const BuiltinAlarm& b : BUILTIN_ALARMS) {
        const AlarmSettings& a = config.alarms[b.source];
        std::vector<std::string> state = {a.alarm_enable ? "enabled" : "disabled"};
        if (b.source == SOURCE_ALLS_WELL) {
            // Interval and start are minutes. 1440 reads every 24:00 h, and a start of 1980 reads
            // from 33:00 h into the week; the start is left out without the calendar option.
            state.push_back("every " + hh_mm(config.interval) + " h");
            if (has_calendar()) state.push_back("from " + hh_mm(config.start_time) + " h into the week");
        }
        p.raw("<tr>");
        p.cell(b.name);
        p.lines_cell(state);
        p.cell(b.self_clear ? self_clear_text(b.source) : "-");
        p.lines_cell(messages_cell(b.source));
        p.lines_cell(lists_cell(b.source));
        p.lines_cell(paging_cell(b.source));
        p.raw("</tr>\n");
    }
    p.raw("</table>\n");
}

// ----- call lists -----

bool list_referenced(int n) {
    // Counts sources in use alone; a list named just by a disabled alarm is not referenced. The
    // chain is built anew on each call, which call_lists_section() limits by asking only about
    // lists without calls.
    for (const ChainSource& s : alarm_chain())
        for (int k = 0; k < 3; ++k)
            if (s.lists[k] == n) return true;
    return false;
}

void call_lists_section(Page& p) {
    std::string unlisted;
    for (int n = 1; n <= CALL_LIST_COUNT; ++n) {
        const CallList& l = config.call_lists[n - 1];
        const ListState state = call_list_state(n);
        // The state is tested first, so a list with calls is shown even when no alarm starts it. A
        // list without calls gets its own heading only if an alarm in use names it; the rest are
        // gathered into one closing note.
        if (state == ListState::NoCalls && !list_referenced(n)) {
            unlisted += (unlisted.empty() ? "" : ", ") + num(n);
            continue;
        }
        p.element("h3", "Call list " + list_text(n), (" id=\"list-" + num(n) + "\"").c_str());
        p.raw("<table class=\"ident\">");
        p.raw("<tr><th>Acknowledge</th>");
        p.cell(ack_text(l.ack_type));
        p.raw("</tr><tr><th>Repeats</th>");
        p.cell(num(l.repeats) + ", " + num(l.repeat_pause) + " min between repeats, " + num(l.call_pause) +
               " s between calls");
        p.raw("</tr><tr><th>Enabled</th>");
        p.cell(when_text(l));
        p.raw("</tr></table>\n");
        if (state == ListState::NoCalls) {
            p.raw("<p class=\"flag\">No calls: this list calls nobody.</p>\n");
            continue;
        }
        if (state == ListState::DisabledAllWeek)
            p.raw("<p class=\"flag\">Enabled on no weekday: this list calls nobody on a working week.</p>\n");
        p.raw("<table>");
        p.head_row({std::pair{"No.", " class=\"n\""}, {"Name", " class=\"who\""}, {"Type", " class=\"how\""},
                    {"Number, pager or capcode", ""}, {"Voice plays", ""}, {"Siren", ""}});
        for (int c = 0; c < CALLS_PER_LIST; ++c) {
            const int type = call_type(n - 1, c);
            if (type == CALL_NONE) continue;
            const CallEntry& e = config.calls[n - 1][c];
            const bool voice = voice_call(type);
            const std::string type_name =
                type >= 0 && type <= CALL_TAP ? CALL_TYPE_NAMES[type] : "type " + num(type);
            // The -1 says that no alarm is known here, so an overdial call is described without
            // its digits.
            p.row({num(c + 1), e.name, type_name, destination_text(type, e, -1),
                   voice ? num(e.v.voice.voice_plays) : "-", voice ? (e.v.voice.siren ? "on" : "off") : "-"});
        }
        p.raw("</table>\n");
    }
    if (!unlisted.empty()) p.note("Lists without calls that no alarm in use starts: " + unlisted + ".");
}

// ----- the alarm chain -----

const char* state_text(ListState s) {
    switch (s) {
    case ListState::NoSuchList: return "no such call list: calls nobody";
    case ListState::NoCalls: return "no calls: calls nobody";
    case ListState::DisabledAllWeek: return "enabled on no weekday: calls nobody on a working week";
    default: return "";
    }
}

// The one place where the anchor is spelt: chain_source() sets it on the heading, and both
// summaries link to it.
std::string source_id(int source) { return "source-" + num(source); }

// ----- the week strip -----

// The strip's geometry in SVG units: one unit is half a minute across.
constexpr int STRIP_LEFT = 72, STRIP_WIDTH = DAY_MINUTES / 2, STRIP_TOP = 16, ROW_HEIGHT = 26, LANE = 8;
// The strip is 720 units wide for 1440 minutes, so a minute takes half a unit. With the left
// margin for the day names and 12 units at the right the view is 804 wide; eight rows of 26 make
// it 226 high.
constexpr int STRIP_VIEW_WIDTH = STRIP_LEFT + STRIP_WIDTH + 12;
constexpr int STRIP_VIEW_HEIGHT = STRIP_TOP + COVERAGE_ROWS * ROW_HEIGHT + 2;
// One shade per list, apart in lightness so that they stay apart in black and white.
const char* const LIST_SHADES[] = {"#1f3f66", "#4a86c5", "#a9c8e8"};
const char* const ROW_NAMES[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
                                 "Holidays"};
const char* const GAP_STRIPE = "#a00000";
const char* const GAP_GROUND = "#f6dcdc";

// Half of n, as SVG writes it.
std::string half(int n) { return num(n / 2) + (n % 2 ? ".5" : ""); }

// Doubles the margin before halving the sum, so half units survive in whole-number arithmetic:
// minute 1020 gives (144 + 1020) / 2 = 582, and minute 451 gives 297.5.
std::string svg_x(int minute) { return half(2 * STRIP_LEFT + minute); }

// The hatching of a gap, under an id of its own on the page.
void gap_pattern(Page& p, const std::string& id) {
    // References by url(#id) are looked up in the whole page, which may hold many strips, so two
    // equal ids would clash. The short strokes at the corners of the tile continue the diagonals
    // of the neighbouring tiles.
    p.raw("<defs><pattern id=\"" + id + "\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
          "<rect width=\"6\" height=\"6\" fill=\"" + GAP_GROUND + "\"/><path d=\"M-1,1 l2,-2 M0,6 l6,-6 M5,7 l2,-2\" "
          "stroke=\"" + GAP_STRIPE + "\" stroke-width=\"1.6\"/></pattern></defs>");
}

// y counts from the top of the row, and to is exclusive. Row 2 with y 8 starts at 16 + 52 + 8 =
// 76.
void strip_rect(Page& p, int row, int from, int to, int y, int height, const std::string& fill) {
    p.raw("<rect x=\"" + svg_x(from) + "\" y=\"" + num(STRIP_TOP + row * ROW_HEIGHT + y) + "\" width=\"" +
          half(to - from) + "\" height=\"" + num(height) + "\" fill=\"" + fill + "\"/>");
}

// Runs of minutes of one row for which want(value) holds: f(from, to).
template <typename Want, typename F>
void each_run(const SourceCoverage& c, int row, Want want, F f) {
    // Runs are half-open and follow the test alone, so a change in other bits does not cut them.
    // runs_of_row() in the coverage code differs here: it splits at a change of idle slots.
    for (int m = 0; m < DAY_MINUTES;) {
        if (!want(c.at(row, m))) {
            ++m;
            continue;
        }
        int end = m + 1;
        while (end < DAY_MINUTES && want(c.at(row, end))) ++end;
        f(m, end);
        m = end;
    }
}

// Seven days and the holidays, 24 hours across: a lane per list A, B, C where it is enabled
// with calls; the gaps hatched across the row.
void week_strip(Page& p, const SourceCoverage& c) {
    // Later shapes cover earlier ones in SVG, which sets the order: white ground, hatching, list
    // lanes, outline, and the dashed lines for 06, 12 and 18 hours last. A lane needs a calling
    // bit and the hatching needs all of them clear, so these two do not overlap.
    const std::string pattern = "gap-" + num(c.chain.source);
    p.raw("<svg class=\"week\" id=\"strip-" + num(c.chain.source) + "\" viewBox=\"0 0 " + num(STRIP_VIEW_WIDTH) +
          " " + num(STRIP_VIEW_HEIGHT) + "\" width=\"" + num(STRIP_VIEW_WIDTH) + "\" height=\"" +
          num(STRIP_VIEW_HEIGHT) + "\" role=\"img\" font-family=\"DejaVu Sans,Arial,sans-serif\" font-size=\"11\">");
    p.raw("<title>");
    p.text(c.chain.title + ": when each call list calls, Sunday to Saturday and on holidays");
    p.raw("</title>");
    gap_pattern(p, pattern);
    for (int h = 0; h <= 24; h += 3)
        p.raw("<text x=\"" + svg_x(h * 60) + "\" y=\"10\" text-anchor=\"middle\">" + (h < 10 ? "0" : "") + num(h) +
              "</text>");
    for (int row = 0; row < COVERAGE_ROWS; ++row) {
        const int y = STRIP_TOP + row * ROW_HEIGHT;
        const std::string box = "<rect x=\"" + num(STRIP_LEFT) + "\" y=\"" + num(y) + "\" width=\"" +
                                num(STRIP_WIDTH) + "\" height=\"" + num(3 * LANE) + "\" ";
        p.raw("<text x=\"0\" y=\"" + num(y + 16) + "\">" + ROW_NAMES[row] + "</text>");
        p.raw(box + "fill=\"#fff\"/>");
        each_run(c, row, [](std::uint8_t v) { return (v & CALLING) == 0; },
                 [&](int from, int to) { strip_rect(p, row, from, to, 0, 3 * LANE, "url(#" + pattern + ")"); });
        for (int k = 0; k < 3; ++k)
            each_run(c, row, [k](std::uint8_t v) { return (v & (1 << k)) != 0; },
                     [&](int from, int to) { strip_rect(p, row, from, to, LANE * k, LANE, LIST_SHADES[k]); });
        p.raw(box + "fill=\"none\" stroke=\"#555\" stroke-width=\"0.6\"/>");
    }
    for (int h = 6; h < 24; h += 6)
        p.raw("<line x1=\"" + svg_x(h * 60) + "\" y1=\"" + num(STRIP_TOP - 2) + "\" x2=\"" + svg_x(h * 60) +
              "\" y2=\"" + num(STRIP_TOP + COVERAGE_ROWS * ROW_HEIGHT - 2) +
              "\" stroke=\"#555\" stroke-width=\"0.6\" stroke-dasharray=\"2 2\"/>");
    p.raw("</svg>\n");
}

// One gap in words, as markup: the texts are the page's own, the dash an entity.
std::string gap_words(const CoverageGap& g) {
    // Meant for raw(), because the dash is an entity that escaping would spoil. That holds as long
    // as the words come from fixed tables and numbers, as they do here, and no name from the image
    // is added.
    std::string s = gap_days_text(g, "&ndash;") + " " + gap_time_text(g, "&ndash;") +
                    (g.idle ? " (" + gap_who_text(g) + " enabled, without calls)" : std::string());
    // Matters for every day and holidays; the other day texts already have a capital. s is not
    // empty, since a gap has at least one day.
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// What the strips show, once above them.
void strip_legend(Page& p) {
    p.raw("<svg class=\"legend\" viewBox=\"0 0 600 16\" width=\"600\" height=\"16\" role=\"img\" "
          "font-family=\"DejaVu Sans,Arial,sans-serif\" font-size=\"10\"><title>Legend of the week strips</title>");
    gap_pattern(p, "gap-legend");
    const char* names[] = {"List A calls (top)", "List B calls (middle)", "List C calls (bottom)"};
    for (int k = 0; k < 3; ++k)
        p.raw("<rect x=\"" + num(k * 140) + "\" y=\"4\" width=\"24\" height=\"8\" fill=\"" + LIST_SHADES[k] +
              "\"/><text x=\"" + num(k * 140 + 30) + "\" y=\"12\">" + names[k] + "</text>");
    p.raw("<rect x=\"420\" y=\"1\" width=\"24\" height=\"14\" fill=\"url(#gap-legend)\"/>"
          "<text x=\"450\" y=\"12\">gap: nobody is called</text></svg>\n");
}

// The strip of a source and its gaps in words under it.
void coverage_block(Page& p, const SourceCoverage& c) {
    week_strip(p, c);
    // Holidays are included, so the note for an empty result can speak of the week and of
    // holidays.
    const std::vector<CoverageGap> gaps = coverage_gaps(c, true);
    if (gaps.empty()) {
        p.note("Someone is called at every time of the week and on holidays.");
        return;
    }
    p.raw("<p class=\"flag\">Nobody is called:</p>\n<ul class=\"gaps\" id=\"gaps-" + num(c.chain.source) + "\">");
    for (const CoverageGap& g : gaps) p.raw("<li>" + gap_words(g) + "</li>");
    p.raw("</ul>\n");
}

// The first page's list of every source with a gap.
void gaps_summary(Page& p, const std::vector<SourceCoverage>& all) {
    p.element("h2", "When nobody is called");
    std::vector<const SourceCoverage*> with_gaps;
    for (const SourceCoverage& c : all)
        if (gap_minutes(c, false) || gap_minutes(c, true)) with_gaps.push_back(&c);
    if (with_gaps.empty()) {
        p.note(all.empty() ? "No alarm source is in use."
                           : "Every alarm source in use calls someone at every time of the week and on holidays.");
        return;
    }
    p.raw("<p class=\"flag\">" + num(static_cast<long long>(with_gaps.size())) + " of " +
          num(static_cast<long long>(all.size())) +
          " alarm sources in use have times when none of their call lists calls anyone (the times are "
          "under each source in the alarm chain):</p>\n");
    p.raw("<ul class=\"gapnames\" id=\"gap-summary\">");
    for (const SourceCoverage* c : with_gaps) {
        // Both are totals in minutes: 990 reads 16:30 h a week. The comma comes in only when both
        // parts are there.
        const int week = gap_minutes(*c, false), holiday = gap_minutes(*c, true);
        p.raw("<li><a href=\"#" + source_id(c->chain.source) + "\">");
        p.text(c->chain.title);
        p.raw("</a>: ");
        std::string hours;
        if (week) hours = hh_mm(week) + " h a week";
        if (holiday) hours += (week ? ", " : "") + hh_mm(holiday) + " h on a holiday";
        p.text(hours);
        p.raw("</li>");
    }
    p.raw("</ul>\n");
}

void chain_source(Page& p, const SourceCoverage& c) {
    const ChainSource& s = c.chain;
    const AlarmSettings& a = config.alarms[s.source];
    p.raw(s.flagged ? "<div class=\"source flagged\">" : "<div class=\"source\">");
    p.element("h3", s.title, (" id=\"" + source_id(s.source) + "\"").c_str());
    if (s.flagged) p.raw("<p class=\"flag\">Calls nobody: its call lists are empty or disabled all week.</p>\n");
    p.note("Alarm message " + message_text(a.alarm_message) + "; normal message " +
           message_text(a.normal_message) + ".");
    coverage_block(p, c);
    p.raw(("<table class=\"chain\" id=\"chain-" + num(s.source) + "\">").c_str());
    p.head_row({std::pair{"No.", " class=\"n\""}, {"Who", " class=\"who\""}, {"How", " class=\"how\""},
                {"Number, pager or capcode", ""}, {"Message", " class=\"msg\""}});
    const char* slot = "ABC";
    // Index into s.states, which has entries for non-zero lists alone. It has to advance before
    // the branch for a repeated list continues, or the later slots would show the wrong state:
    // lists 4, 4, 7 use states 0, 1 and 2.
    std::size_t state_at = 0;
    for (int k = 0; k < 3; ++k) {
        const int n = s.lists[k];
        if (!n) continue;
        const ListState state = s.states[state_at++];
        std::string head = std::string("List ") + slot[k] + ": " + list_text(n);
        // A list named twice gets a heading that refers to the earlier slot and no second set of
        // calls.
        const int same = first_slot_of(s, k);
        if (same >= 0) {
            p.raw("<tr class=\"list\"><th colspan=\"5\">");
            p.text(head + " - the same list as " + std::string(1, slot[same]));
            p.raw("</th></tr>\n");
            continue;
        }
        if (list_exists(n)) {
            const CallList& l = config.call_lists[n - 1];
            head += " - " + when_text(l) + "; " + ack_text(l.ack_type) + "; " + num(l.repeats) + " repeats";
        }
        p.raw("<tr class=\"list\"><th colspan=\"5\">");
        p.text(head);
        if (state != ListState::Calls) {
            p.raw(" <span class=\"flag\">");
            p.text(state_text(state));
            p.raw("</span>");
        }
        p.raw("</th></tr>\n");
        // DisabledAllWeek goes on to the calls, so the reader still sees who is on the list.
        if (state == ListState::NoSuchList || state == ListState::NoCalls) continue;
        // Within this loop c is the call slot and hides the SourceCoverage parameter of the same
        // name.
        for (int c = 0; c < CALLS_PER_LIST; ++c) {
            const int type = call_type(n - 1, c);
            if (type == CALL_NONE) continue;
            const CallEntry& e = config.calls[n - 1][c];
            const std::string type_name =
                type >= 0 && type <= CALL_TAP ? CALL_TYPE_NAMES[type] : "type " + num(type);
            p.raw("<tr class=\"call\">");
            p.cell(num(c + 1));   // the slot, as the call forms number it
            p.cell(e.name);
            p.cell(type_name);
            p.cell(destination_text(type, e, s.source));
            p.cell(message_for(type, e, s.source));
            p.raw("</tr>\n");
        }
    }
    // state_at is still 0 when no slot held a list, which covers an alarm enabled without a
    // destination.
    if (state_at == 0) p.raw("<tr class=\"list\"><th colspan=\"5\"><span class=\"flag\">No call lists.</span></th></tr>\n");
    p.raw("</table></div>\n");
}

// Points and built-ins in use whose alarms are off: named so that a reader sees them.
std::string silent_sources() {
    // Collects what the chain leaves out among things in use. The row builders have already
    // dropped points that are not in use, and an output is named even if its enable flag is 1.
    std::string s;
    auto add = [&](const std::string& t) { s += (s.empty() ? "" : "; ") + t; };
    for (const BuiltinAlarm& b : BUILTIN_ALARMS)
        if (!config.alarms[b.source].alarm_enable) add(b.name);
    for (const PointRow& r : digital_rows())
        if (!config.alarms[r.source].alarm_enable || !r.alarms)
            add("digital " + num(r.number) + " " + r.name + (r.alarms ? "" : " (output)"));
    for (const PointRow& r : analog_rows())
        if (!config.alarms[r.source].alarm_enable) add("analog " + num(r.number) + " " + r.name);
    for (const PointRow& r : counter_rows())
        if (!config.alarms[r.source].alarm_enable) add("counter " + num(r.number) + " " + r.name);
    for (const PointRow& r : runtime_rows())
        if (!config.alarms[r.source].alarm_enable) add("run-time meter " + num(r.number) + " " + r.name);
    return s;
}

void summary_table(Page& p, const std::vector<ChainSource>& chain) {
    p.element("h2", "Alarm sources at a glance");
    if (chain.empty()) {
        p.raw("<p class=\"flag\">No alarm source is in use: the unit calls nobody.</p>\n");
        return;
    }
    p.raw("<table>");
    p.head_row({"Alarm source", "Call lists", "Calls"});
    for (const ChainSource& s : chain) {
        std::vector<std::string> lists;
        int calls = 0;
        std::size_t state_at = 0;
        for (int k = 0; k < 3; ++k) {
            if (!s.lists[k]) continue;
            const ListState state = s.states[state_at++];
            // A repeated list is skipped, so its calls are counted once: lists 3, 3, 5 with 4 and
            // 2 calls give 6. A list enabled on no weekday is named with its state but adds
            // nothing to the count.
            if (first_slot_of(s, k) >= 0) continue;
            lists.push_back(list_text(s.lists[k]) +
                            (state == ListState::Calls ? "" : std::string(" (") + state_text(state) + ")"));
            if (state == ListState::Calls)
                for (int c = 0; c < CALLS_PER_LIST; ++c) calls += call_type(s.lists[k] - 1, c) != CALL_NONE;
        }
        p.raw("<tr><td><a href=\"#");
        p.raw(source_id(s.source));
        p.raw("\">");
        p.text(s.title);
        p.raw("</a></td>");
        p.lines_cell(lists.empty() ? std::vector<std::string>{"none"} : lists);
        if (s.flagged)
            p.raw("<td class=\"flag\">calls nobody</td>");
        else
            p.cell(num(calls));
        p.raw("</tr>\n");
    }
    p.raw("</table>\n");
}

} // namespace

// Page::text() sends its content through here. Quotes are replaced too, so the result also fits
// inside a quoted attribute. Bytes outside the printable ASCII range become question marks one by
// one: a tab gives one, a letter of two bytes gives two.
std::string html_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c < ' ' || c > '~' ? '?' : ch;
        }
    }
    return out;
}

std::string report_parameter_name(const SettingsLine& line) {
    return line.param;
}

// An empty result stands for no path, a file whose time cannot be read or a time that cannot be
// converted; html_report() prints unknown for an empty date.
std::string file_date_text(const char* path) {
    if (!path) return "";
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec) return "";
    // File times run on a clock of their own, whose epoch need not be that of time_t, so they go
    // through to_sys() first.
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    struct tm local;
    if (!localtime_r(&t, &local)) return "";
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return buf;
}

std::string html_report(const HtmlReportOptions& options) {
    // The LineRange views below refer to this vector, so it stays in scope to the end.
    const std::vector<SettingsLine> lines = settings_lines();
    const std::vector<ChainSource> chain = alarm_chain();
    std::vector<SourceCoverage> coverage;
    for (const ChainSource& s : chain) coverage.push_back(source_coverage(s));
    const SystemSettings& sys = config.system;
    Page p;
    p.raw("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>");
    p.text(std::string("Configuration report: ") + (sys.system_name[0] ? sys.system_name : sys.system_type));
    p.raw("</title>\n<style>");
    p.raw(STYLE);
    p.raw("</style>\n</head>\n<body>\n<header>\n");
    p.element("h1", std::string("Configuration report: ") + sys.system_name);
    p.raw("<table class=\"ident\">\n");
    const std::pair<const char*, std::string> ident[] = {
        {"Site name", sys.system_name},
        {"Unit type", sys.system_type},
        {"Firmware version", sys.version_text},
        {"Options", "0x" + [&] {
             char b[8];
             // The cast to unsigned short stops a negative value from being widened: -32768 prints
             // 8000, not FFFF8000, which would not fit the buffer of 8 either.
             std::snprintf(b, sizeof b, "%04X", static_cast<unsigned>(static_cast<unsigned short>(sys.system_options)));
             return std::string(b);
         }() + ": " + options_text(sys.system_options)},
        {"Settings file", options.file_name},
        {"File date", options.file_date.empty() ? "unknown" : options.file_date},
    };
    for (const auto& [head, value] : ident) {
        p.raw("<tr>");
        p.element("th", head);
        p.cell(value);
        p.raw("</tr>\n");
    }
    p.raw("</table>\n");
    p.raw("<nav><p>Contents: <a href=\"#chain\">Alarm chain</a> &middot; <a href=\"#points\">I/O points and "
          "built-in alarms</a> &middot; <a href=\"#lists\">Call lists</a> &middot; <a href=\"#settings\">System "
          "settings</a> &middot; <a href=\"#radio\">Phone, TAP and radio</a></p></nav>\n");
    gaps_summary(p, coverage);
    summary_table(p, chain);
    p.raw("</header>\n");

    p.raw("<section id=\"chain\">\n");
    p.element("h2", "Alarm chain: who is called when an alarm fires");
    p.note("For every alarm source in use, its call lists in the order A, B, C, and each list's calls in the "
           "order the unit makes them.");
    p.note(COVERAGE_LEGEND);
    strip_legend(p);
    for (const SourceCoverage& c : coverage) chain_source(p, c);
    const std::string silent = silent_sources();
    if (!silent.empty()) p.note("Reporting no alarms (alarm disabled, or an output): " + silent + ".");
    p.raw("</section>\n");

    p.raw("<section id=\"points\">\n");
    p.element("h2", "I/O points and built-in alarms");
    p.note("Only points in use are shown.");
    builtins_table(p);
    points_table(p, "Digital inputs and outputs", digital_rows(), "States");
    points_table(p, "Analog inputs", analog_rows(), "Alarm level");
    points_table(p, "Pulse counters", counter_rows(), "Counts");
    points_table(p, "Run-time meters", runtime_rows(), "Times");
    p.raw("</section>\n");

    p.raw("<section id=\"lists\">\n");
    p.element("h2", "Call lists");
    call_lists_section(p);
    p.raw("</section>\n");

    const bool pw = options.with_passwords;
    p.raw("<section id=\"settings\">\n");
    p.element("h2", "System settings");
    // Both labels name group rows of ParamTable and are included. The range takes whatever rows
    // lie between them, so moving rows in the table can move lines to another section.
    settings_table(p, range(lines, "SYSTEM TYPE", "PRINTER ENABLE (1=ON 0=OFF)"), pw, "No system settings.");
    p.element("h3", "Holidays");
    holidays_table(p, range(lines, "HOLIDAYS", "HOLIDAYS"));
    p.element("h3", "Users");
    users_table(p, range(lines, "USERS", "USERS"), pw);
    p.raw("</section>\n");

    p.raw("<section id=\"radio\">\n");
    p.element("h2", "Phone, TAP terminals and radio");
    p.element("h3", "Phone");
    settings_table(p, range(lines, "PHONE TYPE (0=TONE 1=PULSE)", "PHONE VOICE PROMPTS (1=YES 0=NO)"), pw, "");
    p.element("h3", "TAP paging terminals");
    settings_table(p, range(lines, "TAP PHONE NUMBER", "TAP FORMAT"), pw, "Not carried by this unit (no TAP option).");
    p.element("h3", "Radio");
    settings_table(p, range(lines, "RADIO ACCESS CODE", "RADIO BUSY DELAY"), pw, "");
    p.element("h3", "Two-tone");
    settings_table(p, range(lines, "TWO TONE TIMING", "TWO TONE TIMING"), pw,
                   "Not carried by this unit (no two-tone and POCSAG option).");
    p.element("h3", "POCSAG");
    settings_table(p, range(lines, "POCSAG BAUD RATE", "POCSAG DATA INVERT (NORMAL=0 INVERT=1)"), pw,
                   "Not carried by this unit (no two-tone and POCSAG option).");
    p.raw("</section>\n</body>\n</html>\n");
    return p.out;
}

// The page is complete before the file is opened. The steps run from left to right and stop at the
// first failure, so commit() is reached only after open() and write() succeeded. Returns 1 or 0,
// and problem, which may be null, is set on failure alone.
int write_html_report(const char* path, const HtmlReportOptions& options, std::string* problem) {
    const std::string page = html_report(options);
    ReplacementFile file;
    const int ok = file.open(path) && file.write(page.data(), page.size()) && file.commit();
    if (!ok && problem) *problem = file.problem();
    return ok;
}

} // namespace kova
