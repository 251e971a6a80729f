// The HTML configuration report: its page for a small fixture byte for byte, what counts as
// in use, the alarm chain's flags, and that no text from a file can add markup. Set
// KOVA_UPDATE_GOLDEN=1 to rewrite the golden page after a deliberate change, then review it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_image.h"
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
    for (const char* absent : {"<script", "src=", "http:", "https:", "url(", "<link", "@import"})
        EXPECT_EQ(html.find(absent), std::string::npos) << absent;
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
        reset_config_image();
        copy_text(config.system.version_text, "3.10", 9);
        set_version_from_text();
        config.system.system_options = OPT_CALENDAR | OPT_DIGITAL_1;
        config.digital[0].in_use = 1;
        config.alarms[1].alarm_enable = 1;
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
