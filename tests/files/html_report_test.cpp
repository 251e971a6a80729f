// The HTML configuration report: its page for a small fixture byte for byte, what counts as
// in use, the alarm chain's flags, and that no text from a file can add markup. Set
// KOVA_UPDATE_GOLDEN=1 to rewrite the golden page after a deliberate change, then review it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "digital_source.h"
#include "fake_ui.h"
#include "files/alarm_chain.h"
#include "files/html_report.h"
#include "files/settings_file.h"
#include "temp_dir.h"

namespace kova {
namespace {

std::string fixture(const char* name) { return std::string(KOVA_SOURCE_DIR) + "/tests/files/fixtures/" + name; }

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The text of the element that starts at the first match of open (up to its end tag).
std::string element_at(const std::string& html, const std::string& open, const char* end_tag) {
    const std::size_t at = html.find(open);
    if (at == std::string::npos) return "";
    return html.substr(at, html.find(end_tag, at) - at);
}

class HtmlReport : public ::testing::Test {
protected:
    test::ScopedFakeUi ui;
    void load(const char* name) {
        reset_config_image();
        SettingsReadReport report;
        ASSERT_EQ(read_settings_file(fixture(name).c_str(), &report), 1) << report.line_text;
    }
};

TEST_F(HtmlReport, SmallFixtureGivesTheGoldenPage) {
    load("report_small.cfg");
    const std::string html = html_report({"report_small.cfg", "2024-05-06 07:08", false});
    if (std::getenv("KOVA_UPDATE_GOLDEN")) test::write_all(fixture("report_small.html"), html);
    const std::string expected = test::read_all(fixture("report_small.html"));
    ASSERT_FALSE(expected.empty()) << "missing " << fixture("report_small.html");
    EXPECT_EQ(html, expected);
}

TEST_F(HtmlReport, PageIsSelfContainedAndTextsFromTheFileAddNoMarkup) {
    load("report_small.cfg");
    const std::string html = html_report({"a<b>&\"c'.cfg", "", false});
    // Nothing to fetch, nothing to run.
    for (const char* absent : {"<script", "src=", "http:", "https:", "<link", "@import"})
        EXPECT_EQ(html.find(absent), std::string::npos) << absent;
    // The only url() is a reference to a pattern of the page itself.
    for (std::size_t at = html.find("url("); at != std::string::npos; at = html.find("url(", at + 1)) {
        ASSERT_EQ(html.compare(at, 5, "url(#"), 0) << html.substr(at, 40);
        const std::string id = html.substr(at + 5, html.find(')', at) - at - 5);
        EXPECT_NE(html.find("<pattern id=\"" + id + "\""), std::string::npos) << id;
    }
    // The fixture's names carry markup characters: the site name, a list name "<b>DAY</b> CREW",
    // a call "O'Brien & Co", a point "WET WELL <HIGH>". Only the page's own tags remain.
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("<HIGH>"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;DAY&lt;/b&gt; CREW"), std::string::npos);
    EXPECT_NE(html.find("O&#39;Brien &amp; Co"), std::string::npos);
    EXPECT_NE(html.find("A&amp;B &quot;Pumps&quot; &lt;1&gt;"), std::string::npos);
    EXPECT_NE(html.find("<td>a&lt;b&gt;&amp;&quot;c&#39;.cfg</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>unknown</td>"), std::string::npos) << "a file without a date";
}

TEST(HtmlText, EscapesMarkupAndControlBytes) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"PLAIN 12", "PLAIN 12"},
        {"<script>", "&lt;script&gt;"},
        {"a&b", "a&amp;b"},
        {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
        {"&amp;", "&amp;amp;"},
        {"tab\tcr\r\x1b[2J", "tab?cr??[2J"},
        {"\xc3\xa9\xff", "???"},
    };
    for (const auto& c : cases) EXPECT_EQ(html_text(c.in), c.out) << c.in;
}

TEST_F(HtmlReport, PasswordsMaskedUnlessAsked) {
    load("report_small.cfg");   // user 1 password 4321, TAP terminal 1 password SECRET
    const std::string masked = html_report({"f", "", false});
    EXPECT_EQ(masked.find("4321"), std::string::npos);
    EXPECT_EQ(masked.find("SECRET"), std::string::npos);
    EXPECT_NE(masked.find("<td>****</td>"), std::string::npos);
    EXPECT_NE(masked.find("<td>******</td>"), std::string::npos);
    const std::string clear = html_report({"f", "", true});
    EXPECT_NE(clear.find("<td>4321</td>"), std::string::npos);
    EXPECT_NE(clear.find("<td>SECRET</td>"), std::string::npos);
    // The image itself is whole again.
    EXPECT_STREQ(config.users[0].password, "4321");
}

TEST_F(HtmlReport, UnusedPointsEmptyCallsAndEmptyEntriesAreLeftOut) {
    load("report_small.cfg");
    const std::string html = html_report({"f", "", false});
    EXPECT_EQ(html.find("UNUSED DOOR"), std::string::npos);   // digital 3, not in use
    EXPECT_EQ(html.find("EMPTY CALL"), std::string::npos);    // call 2 of list 1, type NONE
    EXPECT_EQ(html.find("HOLIDAYS:  2."), std::string::npos); // an empty holiday
    EXPECT_EQ(html.find("USERS:  2."), std::string::npos);    // a user without password
    EXPECT_EQ(html.find("TAP PASSWORD:  2."), std::string::npos) << "a terminal without a number";
    EXPECT_NE(html.find("QUIET DOOR"), std::string::npos);     // in use, alarm disabled: still a point
    EXPECT_NE(html.find("HORN OUTPUT"), std::string::npos);
}

// The chain of the small fixture, source by source: which are in use and which are flagged.
TEST_F(HtmlReport, ChainHoldsTheSourcesInUseAndFlagsThoseThatCallNobody) {
    load("report_small.cfg");
    struct Expected {
        int source;
        bool flagged;
        std::vector<ListState> states;
    };
    const std::vector<Expected> expected = {
        {SOURCE_PANIC, false, {ListState::Calls}},
        // Digital 2 has its alarm disabled, 3 is not in use, 4 is an output: none of them.
        {1, false, {ListState::Calls, ListState::DisabledAllWeek}},
        {5, true, {ListState::NoSuchList}},                                      // list 11
        {alarm_source(PointKind::Counter, 1), true, {ListState::NoCalls}},
        {alarm_source(PointKind::Runtime, 1), true, {ListState::DisabledAllWeek, ListState::DisabledAllWeek}},
    };
    const std::vector<ChainSource> chain = alarm_chain();
    ASSERT_EQ(chain.size(), expected.size());
    for (std::size_t k = 0; k < chain.size(); ++k) {
        SCOPED_TRACE(chain[k].title);
        EXPECT_EQ(chain[k].source, expected[k].source);
        EXPECT_EQ(chain[k].flagged, expected[k].flagged);
        EXPECT_EQ(chain[k].states, expected[k].states);
    }

    // In the page, the chain of digital 1 names its calls in order with their numbers and
    // the point's own message and texts; the disabled list is marked.
    const std::string html = html_report({"f", "", false});
    const std::string d1 = element_at(html, "<table class=\"chain\" id=\"chain-1\"", "</table>");
    const char* in_order[] = {"List A: 1 &lt;b&gt;DAY&lt;/b&gt; CREW", "O&#39;Brien &amp; Co", "9P555-0101",
                              "voice 2 WATER HIGH, 2 plays, siren", "ON CALL PAGER",
                              "pager 77123 via TAP terminal 1 (555-0100)",
                              "paging text &quot;WET WELL &lt;HIGH&gt; IN ALARM&quot;", "NIGHT OFFICE",
                              "555-0199, then overdial *1#", "List B: 2 WEEKEND ONLY",
                              "enabled on no weekday", "WEEKEND MAN"};
    std::size_t at = 0;
    for (const char* s : in_order) {
        const std::size_t found = d1.find(s, at);
        ASSERT_NE(found, std::string::npos) << s << " after position " << at << " in\n" << d1;
        at = found;
    }
    EXPECT_EQ(count_of(html, "Calls nobody: its call lists are empty or disabled all week."), 3u);
}

// The rules of being in use, one change at a time on an image built in memory.
TEST(HtmlReportChain, InUseAndFlagRules) {
    test::ScopedFakeUi ui;
    struct Case {
        const char* what;
        void (*change)();
        bool in_chain;
        bool flagged;
    };
    const Case cases[] = {
        {"in use, alarm on, a list with calls", [] {}, true, false},
        {"not in use", [] { config.digital[0].in_use = 0; }, false, false},
        {"bank absent", [] { config.system.system_options &= ~OPT_DIGITAL_1; }, false, false},
        {"alarm disabled", [] { config.alarms[1].alarm_enable = 0; }, false, false},
        {"an output", [] { config.digital[0].io_mode = 2; }, false, false},
        {"no list", [] { config.alarms[1].call_lists[0] = 0; }, true, true},
        {"list without calls", [] { config.call_lists[0].call_type[4] = CALL_NONE; }, true, true},
        {"list on holidays only", [] { config.call_lists[0].enabled_days = 0x80; }, true, true},
        {"no calendar: days do not exist",
         [] {
             config.call_lists[0].enabled_days = 0;
             config.system.system_options &= ~OPT_CALENDAR;
         },
         true, false},
        {"list 12 does not exist", [] { config.alarms[1].call_lists[0] = 12; }, true, true},
        {"a second list that calls",
         [] {
             config.call_lists[0].enabled_days = 0;
             config.alarms[1].call_lists[2] = 2;
             config.call_lists[1].call_type[0] = CALL_RADIO;
             config.call_lists[1].enabled_days = 0x02;
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::image_with_digital_source();
        config.alarms[1].call_lists[0] = 1;
        config.call_lists[0].call_type[4] = CALL_PHONE;
        config.call_lists[0].enabled_days = 0x40;   // Saturdays
        c.change();
        const std::vector<ChainSource> chain = alarm_chain();
        ASSERT_EQ(chain.size(), c.in_chain ? 1u : 0u);
        if (c.in_chain) {
            EXPECT_EQ(chain[0].flagged, c.flagged);
        }
        // Whatever is in the chain, the page names exactly those sources.
        EXPECT_EQ(html_report({"f", "", false}).find("id=\"chain-1\"") != std::string::npos, c.in_chain);
    }
}

} // namespace
} // namespace kova

namespace kova {
namespace {

// The week strips and the gaps in words: a source covered all week is not listed on the
// first page, one with a gap is, with its gaps; the strip draws each list in its lane and
// hatches the gaps where the rule puts them.
TEST(HtmlReportCoverage, FirstPageListsTheSourcesWithAGapAndTheStripDrawsThem) {
    test::ScopedFakeUi ui;
    test::image_with_digital_source();
    config.digital[1].in_use = 1;
    config.alarms[2].alarm_enable = 1;
    copy_text(config.digital[0].name, "DAY ONLY", 15);
    copy_text(config.digital[1].name, "ALWAYS", 15);
    // Digital 1: list 1, Mo-Fr 08:00-17:00. Digital 2: lists 2 and 3, round the clock.
    config.alarms[1].call_lists[0] = 1;
    config.call_lists[0] = CallList{};
    config.call_lists[0].enabled_days = 0x3E;
    config.call_lists[0].enabled_time = 8 * 3600;
    config.call_lists[0].disabled_time = 17 * 3600;
    config.call_lists[0].call_type[6] = CALL_PHONE;
    config.alarms[2].call_lists[1] = 2;
    config.alarms[2].call_lists[2] = 3;
    for (int l : {1, 2}) {
        config.call_lists[l].enabled_days = 0xFF;
        config.call_lists[l].call_type[0] = CALL_RADIO;
    }
    config.call_lists[1].enabled_time = 6 * 3600;
    config.call_lists[1].disabled_time = 18 * 3600;
    config.call_lists[2].enabled_time = 17 * 3600;
    config.call_lists[2].disabled_time = 7 * 3600;

    const std::string html = html_report({"f", "", false});
    // 168 hours less five days of nine.
    const std::string summary = element_at(html, "<ul class=\"gapnames\" id=\"gap-summary\"", "</ul>");
    EXPECT_NE(summary.find("Digital input 1: DAY ONLY</a>: 123:00 h a week, 24:00 h on a holiday</li>"),
              std::string::npos)
        << summary;
    EXPECT_EQ(element_at(html, "<ul class=\"gaps\" id=\"gaps-1\"", "</ul>"),
              "<ul class=\"gaps\" id=\"gaps-1\"><li>Sunday, Saturday 00:00&ndash;24:00</li><li>Monday "
              "00:00&ndash;08:00</li><li>Monday&ndash;Thursday 17:00&ndash;08:00 next day</li><li>Friday "
              "17:00&ndash;24:00</li><li>Holidays 00:00&ndash;24:00</li>");
    EXPECT_EQ(summary.find("ALWAYS"), std::string::npos) << "covered all week, not listed";
    EXPECT_NE(html.find("1 of 2 alarm sources in use have times"), std::string::npos);
    EXPECT_EQ(html.find("id=\"gaps-2\""), std::string::npos);
    EXPECT_NE(element_at(html, "<svg class=\"week\" id=\"strip-2\"", "</svg>").size(), 0u);

    // Monday is the second row (y 42): hatched to 08:00 (240 units at half a unit a minute),
    // list A's lane from 08:00 to 17:00, hatched again from 17:00.
    const std::string strip1 = element_at(html, "<svg class=\"week\" id=\"strip-1\"", "</svg>");
    for (const char* rect : {"<rect x=\"72\" y=\"42\" width=\"240\" height=\"24\" fill=\"url(#gap-1)\"/>",
                             "<rect x=\"312\" y=\"42\" width=\"270\" height=\"8\" fill=\"#1f3f66\"/>",
                             "<rect x=\"582\" y=\"42\" width=\"210\" height=\"24\" fill=\"url(#gap-1)\"/>",
                             "<rect x=\"72\" y=\"172\" width=\"720\" height=\"24\" fill=\"url(#gap-1)\"/>"})
        EXPECT_NE(strip1.find(rect), std::string::npos) << rect << "\nin\n" << strip1;
    // Digital 2: list B in the middle lane 06:00-18:00, list C in the bottom lane across midnight.
    const std::string strip2 = element_at(html, "<svg class=\"week\" id=\"strip-2\"", "</svg>");
    EXPECT_EQ(strip2.find("fill=\"url(#gap-2)\""), std::string::npos) << "no gap drawn";
    for (const char* rect : {"<rect x=\"252\" y=\"50\" width=\"360\" height=\"8\" fill=\"#4a86c5\"/>",
                             "<rect x=\"72\" y=\"58\" width=\"210\" height=\"8\" fill=\"#a9c8e8\"/>",
                             "<rect x=\"582\" y=\"58\" width=\"210\" height=\"8\" fill=\"#a9c8e8\"/>"})
        EXPECT_NE(strip2.find(rect), std::string::npos) << rect << "\nin\n" << strip2;

    // Calls are numbered by their slot, as the call forms number them: list 1's only call is 7.
    const std::string chain1 = element_at(html, "<table class=\"chain\" id=\"chain-1\"", "</table>");
    EXPECT_NE(chain1.find("<tr class=\"call\"><td>7</td>"), std::string::npos) << chain1;
}

// The I/O table says of every point that can alarm whether it clears itself.
TEST_F(HtmlReport, IoTableHasASelfClearColumn) {
    load("report_small.cfg");
    config.alarms[5].self_clear = 0;   // digital 5
    const std::string html = html_report({"f", "", false});
    const std::string digital = element_at(html, "<h3>Digital inputs and outputs</h3>", "</table>");
    EXPECT_NE(digital.find("<th>Alarm</th><th>Self-clear</th>"), std::string::npos);
    EXPECT_NE(digital.find("<td>enabled</td><td>yes</td><td>alarm: 2 WATER HIGH"), std::string::npos) << digital;
    EXPECT_NE(digital.find("<td>none (output)</td><td>-</td>"), std::string::npos);
    EXPECT_NE(digital.find("BAD LIST DOOR</td><td>normally open</td><td>normal &quot;SHUT&quot;, alarm "
                           "&quot;OPEN&quot;</td><td>2.5 s</td><td>enabled</td><td>no</td>"),
              std::string::npos)
        << digital;
}

} // namespace
} // namespace kova
