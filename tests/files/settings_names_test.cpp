// Parameters by name: which names a file of each version and option set carries, setting
// values through the reader, and the JSON form.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "config/value_check.h"
#include "fake_ui.h"
#include "files/settings_diff.h"
#include "files/settings_edit.h"
#include "files/settings_file.h"
#include "files/settings_json.h"
#include "files/settings_names.h"
#include "temp_dir.h"

namespace kova {
namespace {

std::string fixture(const std::string& name) {
    return std::string(KOVA_SOURCE_DIR) + "/tests/files/fixtures/" + name + ".cfg";
}

// Gives a test its own temporary directory and fake UI. The configuration image is a global that
// outlives a test, so a test has to load, import or reset before it looks at values.
class SettingsNames : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ScopedFakeUi ui;

    // Resets first, so that settings the file lacks hold their reset values and not those of the
    // file loaded before. A failed ASSERT returns from this helper alone; the calling test goes
    // on, marked as failed.
    void load(const std::string& name) {
        reset_config_image();
        SettingsReadReport report;
        ASSERT_EQ(read_settings_file(fixture(name).c_str(), &report), 1) << report.line_text;
    }
    // Gives the value of the named line, or the reason there is no such line between angle
    // brackets, so that one string can stand for either outcome in the tables of cases. For IO
    // MODE[65] the result starts with "<index 65 out of range 1 to 64".
    std::string value(const std::string& name) {
        const std::vector<SettingsLine> lines = settings_lines();
        const SettingsLine* l = find_parameter(lines, name);
        if (l) return l->value;
        std::string reason = "<";
        reason += missing_parameter_reason(lines, name);
        return reason + ">";
    }
    std::string written() {
        const std::string out = dir.file("out.cfg");
        EXPECT_EQ(write_settings_file(out.c_str()), 1);
        return test::read_all(out);
    }
};

TEST_F(SettingsNames, EachFileCarriesTheNamesOfItsVersionAndOptions) {
    struct Case {
        const char* file;
        const char* name;
        const char* value_or_reason;   // the value, or "<" and a piece of the reason
    };
    // The values expected of the rich files agree with fill_rich_config: DIGITAL ALARM DELAY[5] is
    // 25 + 4 = 29, and call 9 of list 1 has type 8, service 3 and the text PAGER 8. From 2.0 on
    // the service is part of the pager line, "3. PAGER 8"; the 1.50 file has the text alone.
    const std::vector<Case> cases = {
        {"rich_3x", "SYSTEM NAME", "NORTH RIVER PUMPS"},
        {"rich_3x", "TAP PHONE NUMBER[3]", "1-800-555-0103"},
        {"rich_3x", "TAP PHONE NUMBER", "<version 3.10 files name it like TAP PHONE NUMBER[1]"},
        {"rich_3x", "TAP PHONE NUMBER[4]", "<index 4 out of range 1 to 3"},
        {"rich_3x", "TAP PAGER ID[1,9]", "3. PAGER 8"},
        {"rich_3x", "PHONE NUMBER[1,1]", "<not written for a call of type 0 (CALL TYPE[1,1])"},
        {"rich_3x", "DIGITAL ALARM DELAY (x 0.1 sec)[5]", "29"},
        // Its short name is the other row's label: that row, which shares the field, is never
        // written, so the name is the written line's.
        {"rich_3x", "DIGITAL ALARM DELAY[5]", "29"},
        {"rich_2x", "DIGITAL ALARM DELAY[5]", "<not written for the values this file holds"},
        {"rich_3x", "IO MODE[65]", "<index 65 out of range 1 to 64"},
        {"rich_3x", "CALL NAME[3,16]", "<index 16 out of range 1 to 15"},
        {"rich_3x", "SYSTEM NAME[1]", "<this file names it like SYSTEM NAME"},
        {"rich_3x", "CALL TYPE[2]", "<this file names it like CALL TYPE[1,1]"},
        {"no_options_3x", "HOLIDAYS", "<wrong number of indices for HOLIDAYS"},
        {"rich_3x", "NO SUCH THING", "<unknown name (kova-file names FILE lists them)"},
        // An unknown name is answered with the closest names, with the indices given.
        {"rich_3x", "DIGTAL ALARM[2]", "<unknown name; did you mean DIGITAL ALARM[2]?"},
        {"rich_3x", "digital alarm enable[2]", "<did you mean DIGITAL ALARM[2]?"},
        {"rich_3x", "PRINTER ENABLED", "<did you mean PRINTER ENABLE?"},
        {"rich_3x", "PHONE NUMBR[3,2]", "<did you mean PHONE NUMBER[3,2]?"},
        {"rich_3x", "DIGITAL", "<did you mean DIGITAL INPUT[1] or DIGITAL ALARM[1]?"},
        {"rich_3x", "TAP PASWORD", "<did you mean TAP PASSWORD[1]?"},   // as this file names it
        {"rich_1x", "TAP PASWORD[1]", "<did you mean TAP PASSWORD?"},
        {"rich_3x", "IO MODE[5", "<not a parameter name"},
        // One terminal before 2.0, and its lines without an index.
        {"rich_1x", "TAP PASSWORD", "PASS01"},
        {"rich_1x", "TAP PASSWORD[1]", "<only in files of version 2.0 and later (this file: 1.50)"},
        {"rich_1x", "TAP PAGER ID[1,9]", "PAGER 8"},
        {"rich_2x", "TAP FORMAT[2]", "2400 e/7/1"},
        // Without the calendar option no holidays and no call list days.
        {"no_options_3x", "ENABLED DAYS[1]", "<needs system option 0x0004 (this file: 0x0000)"},
        {"no_options_3x", "HOLIDAYS[1]", "<needs system option 0x0004"},
        {"no_options_3x", "TAP PASSWORD[1]", "<needs system option 0x0002"},
        {"no_options_3x", "ENABLED TIME[1]", "<needs system option 0x0004"},
        {"no_options_3x", "REPEATS OF CALL LIST[1]", "1"},
        {"rich_3x", "ENABLED DAYS[1]", ""},
        {"partial_banks_3x", "IO MODE[1]", "<the option bank of item 1 is absent"},
        {"partial_banks_3x", "IO MODE[17]", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.name);
        load(c.file);
        const std::string got = value(c.name);
        // The marker itself is skipped and the rest may stand anywhere in the result, so a row
        // needs to quote just the telling piece of a reason. An expected empty string has no
        // marker and is compared as a value, as for ENABLED DAYS[1], where list 1 has no day set.
        if (c.value_or_reason[0] == '<')
            EXPECT_NE(got.find(c.value_or_reason + 1), std::string::npos) << got;
        else
            EXPECT_EQ(got, c.value_or_reason);
    }
}

// The three TAP terminals begin at 2.00 exactly: a 1.99 file still has the one terminal,
// its lines without an index.
TEST_F(SettingsNames, TheThreeTapTerminalsBeginAtVersionTwo) {
    struct Case {
        const char* file;      // the fixture whose version line is changed
        const char* version;
        const char* name;
        const char* value_or_reason;
    };
    // The lines of a file have to fit its version, so 1.99 is tried on the fixture with one
    // terminal and 2.00 on one that has three. The same name, TAP PASSWORD[1], is then refused on
    // one side of the boundary and found on the other.
    const std::vector<Case> cases = {
        {"rich_1x", "1.99", "TAP PASSWORD", "PASS01"},
        {"rich_1x", "1.99", "TAP PHONE NUMBER", "1-800-555-0101"},
        {"rich_1x", "1.99", "TAP PASSWORD[1]", "<only in files of version 2.0 and later (this file: 1.99)"},
        {"rich_1x", "1.99", "TAP PAGER ID[1,9]", "PAGER 8"},
        {"rich_2x", "2.00", "TAP PASSWORD[1]", "PASS01"},
        {"rich_2x", "2.00", "TAP PHONE NUMBER[3]", "1-800-555-0103"},
        {"rich_2x", "2.00", "TAP FORMAT[2]", "2400 e/7/1"},
        {"rich_2x", "2.00", "TAP PASSWORD", "<version 2.00 files name it like TAP PASSWORD[1]"},
        {"rich_2x", "2.00", "TAP PAGER ID[1,9]", "3. PAGER 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.name);
        std::string text = test::read_all(fixture(c.file));
        const std::string label = "SYSTEM VERSION:";
        const std::size_t at = text.find(label);
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = text.find("\r\n", at);
        // Rebuilds the version line with its value at column 50, counted from 0: the label takes
        // 15 characters, so 35 blanks follow it. The tail starts at the old line end, which keeps
        // the CR LF and the lines after it.
        text = text.substr(0, at) + label + std::string(50 - label.size(), ' ') + c.version + text.substr(end);
        const std::string path = dir.file(std::string("v") + c.version + ".cfg");
        test::write_all(path, text);
        // load() takes fixtures by name, so the changed file is reset and read here in the same
        // order.
        reset_config_image();
        SettingsReadReport report;
        ASSERT_EQ(read_settings_file(path.c_str(), &report), 1) << report.line_text;
        const std::string got = value(c.name);
        if (c.value_or_reason[0] == '<')
            EXPECT_NE(got.find(c.value_or_reason + 1), std::string::npos) << got;
        else
            EXPECT_EQ(got, c.value_or_reason);
    }
}

// Scripts address a line by its param, so two lines sharing one would make a setting ambiguous.
// insert() returns false in second for a name already seen, and the message then shows which one
// it was.
TEST_F(SettingsNames, EveryLineHasANameOfItsOwnThatReadsBack) {
    for (const char* file : {"rich_1x", "rich_2x", "rich_3x", "no_options_3x", "partial_banks_3x"}) {
        SCOPED_TRACE(file);
        load(file);
        std::set<std::string> seen;
        for (const SettingsLine& l : settings_lines()) {
            EXPECT_TRUE(seen.insert(l.param).second) << l.param;
            EXPECT_TRUE(is_known_name(l.param)) << l.param;
            EXPECT_EQ(l.name, l.param);
        }
    }
}

// Typed names: the short name is the one printed; the full label, any case and any runs of
// blanks name the same line.
TEST_F(SettingsNames, NamesAreTakenInTheFormsPeopleType) {
    struct Case {
        const char* typed;
        const char* name;   // "" for no name
    };
    // What may vary is the case, the number of blanks, leading zeros in an index and whether the
    // legend is there. A legend that is given has to be the row's whole legend, and a blank
    // between words cannot be dropped, so PRINTERENABLE names nothing.
    const std::vector<Case> cases = {
        {"DIGITAL ALARM[2]", "DIGITAL ALARM[2]"},
        {"DIGITAL ALARM (0=DISABLED 1=ENABLED)[2]", "DIGITAL ALARM[2]"},
        {"digital alarm[2]", "DIGITAL ALARM[2]"},
        {"  Digital \t Alarm  [ 2 ] ", "DIGITAL ALARM[2]"},
        {"digital  alarm (0=disabled   1=enabled) [2]", "DIGITAL ALARM[2]"},
        {"PRINTER ENABLE", "PRINTER ENABLE"},
        {"PRINTER ENABLE (1=ON 0=OFF)", "PRINTER ENABLE"},
        {"printer enable", "PRINTER ENABLE"},
        {"analog type (0=0-5vdc 1=4-20ma)[3]", "ANALOG TYPE[3]"},
        {"DIGITAL ALARM DELAY (x 0.1 sec)[5]", "DIGITAL ALARM DELAY[5]"},
        {"IO MODE[05]", "IO MODE[5]"},
        {"phone number[1, 2]", "PHONE NUMBER[1,2]"},
        {"pause length p=", "PAUSE LENGTH P="},
        {"PRINTER ENABLE (1=ON)", ""},   // not the row's legend
        {"PRINTERENABLE", ""},
        {"DIGITAL ALARM[2", ""},
        {"DIGITAL ALARM[2,]", ""},
        {"", ""},
    };
    load("rich_3x");
    // Taken once for the whole table, since the lookups in the loop do not change the image.
    const std::vector<SettingsLine> lines = settings_lines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(canonical_name(c.typed), c.name);
        // The two functions have to agree: a name is known exactly when it has a canonical form.
        EXPECT_EQ(is_known_name(c.typed), c.name[0] != '\0');
        // The lookup below must find a line, which holds just for the names that are known.
        if (c.name[0] == '\0') continue;
        const SettingsLine* l = find_parameter(lines, c.typed);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->param, c.name);
    }
    // set takes them as well; two forms of one name are one name, the later value counting.
    const EditResult r = apply_assignments({{"digital alarm (0=disabled 1=enabled) [2]", "0", ""},
                                            {"printer enable", "0", ""},
                                            {"PRINTER ENABLE (1=ON 0=OFF)", "1", ""}});
    // The second and third assignments reach the same line by different forms, first with 0 and
    // then with 1, so 1 has to remain.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(value("DIGITAL ALARM[2]"), "0");
    EXPECT_EQ(value("PRINTER ENABLE"), "1");
    const EditResult bad = apply_assignments({{"menu timeout", "soon", ""}});
    // The message uses the canonical name, MENU TIMEOUT, although the assignment was typed in
    // lower case.
    EXPECT_NE(bad.error.find("MENU TIMEOUT=soon: "), std::string::npos) << bad.error;
}

// Makes an image with just an identity and one call type for every call in every list. 0x03FF sets
// the ten lowest option bits, so that lines depending on any of them are present. The version text
// goes in before set_version_from_text(), which works from the image.
void use_identity(const char* version, std::int16_t call_type) {
    reset_config_image();
    copy_text(config.system.system_type, "M8420", sizeof config.system.system_type - 1);
    copy_text(config.system.version_text, version, sizeof config.system.version_text - 1);
    set_version_from_text();
    previous_version = system_version;
    config.system.system_options = 0x03FF;
    for (CallList& list : config.call_lists)
        for (std::int16_t& t : list.call_type) t = call_type;
}

// Two rows whose labels differ only by the legend would print one name for two lines.
TEST_F(SettingsNames, ShortNamesAreUniqueInEveryVersionAndTheFullLabelNamesTheSameLine) {
    // The list has versions on both sides of the steps to 2.00 and 3.00, because the set of lines
    // and the form of their names depend on the version.
    for (const char* version : {"1.00", "1.50", "1.99", "2.00", "2.10", "2.99", "3.00", "3.10"}) {
        SCOPED_TRACE(version);
        std::vector<std::string> all;
        std::string why;
        ASSERT_TRUE(all_parameter_names(version, all, why)) << why;
        const std::set<std::string> every(all.begin(), all.end());
        // The set drops repeats, so equal sizes mean that no name occurs twice in the list.
        EXPECT_EQ(every.size(), all.size());
        // Which lines a call has depends on its type, and use_identity() gives all calls the same
        // one. Nine passes are needed to see the lines of types 0 to 8.
        for (std::int16_t type = 0; type <= 8; ++type) {
            SCOPED_TRACE(type);
            use_identity(version, type);
            std::vector<std::string> text;
            // text receives the lines of the file, and text_line in an entry is the index of its
            // line there.
            const std::vector<SettingsLine> lines = settings_lines(&text, false);
            ASSERT_FALSE(lines.empty());
            std::set<std::string> seen;
            for (const SettingsLine& l : lines) {
                EXPECT_TRUE(seen.insert(l.param).second) << l.param;
                // Checks one direction: a name found in a file must be in the version's list. The
                // list may hold more, since one image shows the lines of a single call type.
                EXPECT_EQ(every.count(l.param), 1u) << l.param;
                // A legend opens with a parenthesis, so its absence shows that the printed name is
                // the short one.
                EXPECT_EQ(l.param.find('('), std::string::npos) << l.param;
                // The label as the line shows it, legend and all, with the name's indices.
                const std::string& line = text[l.text_line];
                // Joins the label up to the first colon with the indices of the short name, for
                // example "DIGITAL ALARM (0=DISABLED 1=ENABLED)" and "[2]". A name without indices
                // gives npos from find(), and substr() would throw on that; min() turns it into
                // the size, which yields an empty tail.
                const std::string full = line.substr(0, line.find(':')) + l.param.substr(std::min(l.param.find('['), l.param.size()));
                EXPECT_EQ(canonical_name(full), l.param) << full;
            }
        }
    }
    std::vector<std::string> all;
    std::string why;
    // A number below the lowest version and a text that is no version are both refused, the first
    // with its reason in why.
    EXPECT_FALSE(all_parameter_names("0.9", all, why));
    EXPECT_NE(why.find("below 1.0"), std::string::npos) << why;
    EXPECT_FALSE(all_parameter_names("V3", all, why));
}

TEST_F(SettingsNames, SetValuesAreStoredAsOpenFileStoresTheirLines) {
    // name is the part split_assignment() must return, exactly as typed, and stored is what the
    // line shows after the assignment.
    struct Case {
        const char* assignment;
        const char* name;
        const char* stored;
        bool noted;   // stored otherwise than given
    };
    // A change of notation is not noted: 0.7 shown as 0.70, +007 as 7, or the columns of a USERS
    // line. Putting the days "Sa Su" in the order "Su Sa" is noted. Texts and numbers at the limit
    // of their field, such as 20 characters or 65535, have to pass unchanged.
    const std::vector<Case> cases = {
        {"SYSTEM NAME=SITE 7", "SYSTEM NAME", "SITE 7", false},
        {"SYSTEM NAME=ABCDEFGHIJKLMNOPQRST", "SYSTEM NAME", "ABCDEFGHIJKLMNOPQRST", false},   // all 20
        {"MENU TIMEOUT=12", "MENU TIMEOUT", "12", false},
        {"MENU TIMEOUT=255", "MENU TIMEOUT", "255", false},
        {"MENU TIMEOUT=+007", "MENU TIMEOUT", "7", false},
        {"ALARM COUNT[2]=65535", "ALARM COUNT[2]", "65535", false},
        {"ALLS WELL INTERVAL=2:45", "ALLS WELL INTERVAL", "2:45", false},
        {"ENABLED TIME[4]=6:05", "ENABLED TIME[4]", "6:05", false},
        {"HOLIDAYS[3]=12/31/99", "HOLIDAYS[3]", "12/31/99", false},
        {"ENABLED DAYS[2]=Sa Su", "ENABLED DAYS[2]", "Su Sa", true},
        {"RADIO PRE-KEY DELAY=0.7", "RADIO PRE-KEY DELAY", "0.70", false},
        {"LOW VALUE[3]=-3.25", "LOW VALUE[3]", "-3.250", false},
        {"IO MODE[5]=2", "IO MODE[5]", "2", false},
        {"POCSAG BAUD RATE=2", "POCSAG BAUD RATE", "2", false},
        {"USERS[2]=NEWUSER 4321 3", "USERS[2]", "NEWUSER       4321          3", false},
        {"ALLS WELL CALL LISTS=1 2 3", "ALLS WELL CALL LISTS", "1  2  3", false},
        {"TAP PAGER ID[1,9]=1. PAGER 77", "TAP PAGER ID[1,9]", "1. PAGER 77", false},
        {"CALL LIST NAME[3]=WEEKEND", "CALL LIST NAME[3]", "WEEKEND", false},
        {"PAUSE LENGTH P==4", "PAUSE LENGTH P=", "4", false},
        {"PRINTER ENABLE (1=ON 0=OFF)=0", "PRINTER ENABLE (1=ON 0=OFF)", "0", false},
        {"PRINTER ENABLE=0", "PRINTER ENABLE", "0", false},
        // A text keeps its trailing blanks, as Open File keeps them.
        {"CALL LIST NAME[2]=195 ", "CALL LIST NAME[2]", "195 ", false},
        {"SYSTEM NAME=A  B  ", "SYSTEM NAME", "A  B  ", false},
        {"SYSTEM NAME=   ", "SYSTEM NAME", "", false},   // leading blanks are the layout's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        // Loaded again for each row, so that a value set by one row cannot help or hinder the
        // next.
        load("rich_3x");
        Assignment a;
        std::string why;
        ASSERT_TRUE(split_assignment(c.assignment, a, why)) << why;
        EXPECT_EQ(a.name, c.name);
        const EditResult r = apply_assignments({a});
        ASSERT_TRUE(r.ok) << r.error;
        // The name goes in as typed, legend included, because find_parameter() takes that form
        // too.
        EXPECT_EQ(value(c.name), c.stored);
        EXPECT_EQ(r.notes.size(), c.noted ? 1u : 0u);
        // Saved and opened again, the value stays: it was stored as the unit will get it.
        const std::string text = written();
        reset_config_image();
        ASSERT_EQ(read_settings_file(dir.file("out.cfg").c_str()), 1);
        EXPECT_EQ(value(c.name), c.stored);
        // text still holds the bytes of the first save, although this call overwrites out.cfg.
        // Equality shows that saving, opening and saving again settles at once and that no other
        // line moved.
        EXPECT_EQ(written(), text);
    }
}

TEST_F(SettingsNames, ARefusedValueLeavesTheImageAsItWas) {
    // error is a piece of the expected message. hidden stays null for rows in which no password is
    // involved.
    struct Case {
        std::vector<std::string> assignments;
        const char* error;
        const char* hidden = nullptr;   // a password the message must not repeat
    };
    // The first row puts a good assignment before a bad one: SYSTEM NAME=OK must not remain in the
    // image when HOLIDAYS[3] is refused. The other rows cover a wrong form, values cut or clamped
    // on reading, a broken identity, a line end inside a value, and names that this file does not
    // carry.
    const std::vector<Case> cases = {
        {{"SYSTEM NAME=OK", "HOLIDAYS[3]=never"}, "HOLIDAYS[3]=never: must be a date MM/DD/YY"},
        {{"MENU TIMEOUT=abc"}, "MENU TIMEOUT=abc: must be a whole number 1..255"},
        // Values Open File would store otherwise than given (cut, or at the limit of the field).
        {{"SYSTEM NAME=ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, "SYSTEM NAME=ABCDEFGHIJKLMNOPQRSTUVWXYZ: longer than 20 characters"},
        {{"MENU TIMEOUT=99999"}, "MENU TIMEOUT=99999: outside 1..255"},
        {{"MENU TIMEOUT=-99999"}, "MENU TIMEOUT=-99999: outside 1..255"},
        {{"ALARM COUNT[2]=70000"}, "ALARM COUNT[2]=70000: outside 0..65535"},
        {{"SYSTEM VERSION=0.5"}, "(system version 0.5 is below 1.0)"},
        {{"SYSTEM TYPE="}, "(no system type)"},
        {{"SYSTEM NAME=" + std::string(60, 'x')}, "longer than 20 characters"},
        {{"SYSTEM NAME=A\nSYSTEM VERSION: 1.0"}, "a value cannot hold a line end"},
        {{"PHONE NUMBER[1,1]=5551234"}, "PHONE NUMBER[1,1]: not written for a call of type 0"},
        {{"TAP PASSWORD=X"}, "version 3.10 files name it like TAP PASSWORD[1]"},
        // Read after the type that has no phone, the number's line is refused as Open File
        // refuses it.
        {{"PHONE NUMBER[1,2]=5551234", "CALL TYPE[1,2]=0"}, "PHONE NUMBER[1,2]: \"5551234\" refused"},
        // A password is not repeated in a message.
        {{"USERS[2]=JO 1234 x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x"},
         "USERS[2]=****", "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        load("rich_3x");
        // The written file covers the settings the file carries in one comparison, so a change to
        // a line that no assignment named is noticed as well.
        const std::string before = written();
        std::vector<Assignment> list;
        for (const std::string& text : c.assignments) {
            Assignment a;
            std::string why;
            // The names in this table are known ones and must split without trouble, so that the
            // refusal below comes from apply_assignments().
            ASSERT_TRUE(split_assignment(text, a, why)) << why;
            list.push_back(a);
        }
        const EditResult r = apply_assignments(list);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // Assignments are all or nothing: a refusal leaves none of the list behind, not even those
        // placed before the bad one.
        EXPECT_EQ(written(), before);
        // The test for null has to come first, since std::string::find() must not be given a null
        // pointer.
        if (c.hidden) {
            EXPECT_EQ(r.error.find(c.hidden), std::string::npos) << r.error;
        }
    }
}

TEST_F(SettingsNames, ANameAValueBringsInMayFollowIt) {
    load("rich_3x");
    // Call 1 of list 1 has no phone; given one, its number can be set in the same run, and a
    // later value of a name replaces an earlier one.
    const EditResult r = apply_assignments({{"PHONE NUMBER[1,1]", "5550001", ""},
                                            {"CALL TYPE[1,1]", "1", ""},
                                            {"PHONE NUMBER[1,1]", "5550002", ""}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(value("CALL TYPE[1,1]"), "1");
    EXPECT_EQ(value("PHONE NUMBER[1,1]"), "5550002");
    // A type with fewer lines takes the others away, unread.
    const EditResult none = apply_assignments({{"CALL TYPE[1,2]", "0", ""}});
    ASSERT_TRUE(none.ok) << none.error;
    // rfind() with position 0 finds the text only at the start, so the reason must begin with it;
    // the "<" is the bracket value() adds. Call 2 had type 1 and with it a phone number until this
    // assignment.
    EXPECT_EQ(value("PHONE NUMBER[1,2]").rfind("<not written for a call of type 0", 0), 0u);
    // The name line does not depend on the type, so it outlives the change.
    EXPECT_EQ(value("CALL NAME[1,2]"), "CALLEE 2");
}

TEST_F(SettingsNames, AssignmentsSplitAfterAKnownName) {
    struct Case {
        const char* text;
        const char* name;   // nullptr: refused
        const char* value;
    };
    // The name itself may contain "=", so the split cannot be at the first one. In "PAUSE LENGTH
    // P==4" the first belongs to the name, while "PAUSE LENGTH P=4" is refused because no name
    // comes before its "=". Blanks around the sign are kept: "Digital Alarm [2] = 0" gives a name
    // ending in a blank and the value " 0".
    const std::vector<Case> cases = {
        {"SYSTEM NAME==X=", "SYSTEM NAME", "=X="},
        {"PAUSE LENGTH P==4", "PAUSE LENGTH P=", "4"},
        {"PRINTER ENABLE (1=ON 0=OFF)=1", "PRINTER ENABLE (1=ON 0=OFF)", "1"},
        {"printer enable=1", "printer enable", "1"},
        {"Digital Alarm [2] = 0", "Digital Alarm [2] ", " 0"},
        {"PHONE NUMBER[3,2]=", "PHONE NUMBER[3,2]", ""},
        {"PAUSE LENGTH P=4", nullptr, nullptr},
        {"NO SUCH=1", nullptr, nullptr},
        {"SYSTEM NAME", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Assignment a;
        std::string why;
        // A refused row must return false; where a row has a name, why explains an unexpected
        // refusal.
        ASSERT_EQ(split_assignment(c.text, a, why), c.name != nullptr) << why;
        if (!c.name) continue;
        EXPECT_EQ(a.name, c.name);
        EXPECT_EQ(a.value, c.value);
    }
}

TEST_F(SettingsNames, VarsFilesSkipCommentsAndNameTheirBadLine) {
    const std::string vars = dir.file("site.vars");
    // Mixes CR LF and LF line ends, an empty line, indented lines and a comment behind a tab. The
    // CR must not end up in a value, so NORTH 7 is expected without it.
    test::write_all(vars, "# north site\r\n\r\n  SYSTEM NAME=NORTH 7\r\n\t# radio\nRADIO ACCESS CODE=0815\n");
    std::vector<Assignment> list;
    std::string why;
    ASSERT_TRUE(read_assignments_file(vars.c_str(), list, why)) << why;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "SYSTEM NAME");
    EXPECT_EQ(list[0].value, "NORTH 7");
    EXPECT_EQ(list[1].where, vars + ":5");
    test::write_all(vars, "SYSTEM NAME=A\nSYSTEM NAM=B\n");
    list.clear();
    EXPECT_FALSE(read_assignments_file(vars.c_str(), list, why));
    // A match at position 0 means the message opens with the file and the number of the bad line,
    // here the second.
    EXPECT_EQ(why.rfind(vars + ":2: ", 0), 0u) << why;
    EXPECT_NE(why.find("is no NAME=VALUE with a known name; did you mean SYSTEM NAME?"), std::string::npos) << why;
    EXPECT_FALSE(read_assignments_file(dir.file("missing").c_str(), list, why));
}

// A valid import with one member replaced by text (JSON) at the parameters' level.
std::string with_parameters(const std::string& params, const std::string& identity =
                                                           R"("type": "M8420", "version": "3.10", "options": 1023)") {
    // params and identity go in as they are, without escaping. That lets a case supply a repeated
    // key, a raw byte or a value of the wrong type, and an empty params gives an object without
    // members.
    return R"({"format": "kova-settings 1", "identity": {)" + identity + R"(}, "passwords": "included", "parameters": {)" +
           params + "}}";
}

TEST_F(SettingsNames, HostileJsonIsRefusedWithItsPath) {
    struct Case {
        const char* what;
        std::string json;
        const char* error;
    };
    // Columns count from 1. For the invalid UTF-8, the text before the parameters takes 137
    // characters and the key, colon and opening "A 17 more, so byte 0xFF stands at column 155; a
    // change to with_parameters() or its default identity moves that number. The integer cases go
    // up to the largest unsigned 64-bit value, which gets a range message, and beyond it, where
    // the wording differs. The deep case must end at the nesting limit and not run through 100000
    // levels.
    const std::vector<Case> cases = {
        {"not JSON", "{\"format\": ", "$.format: the text ends before the JSON does"},
        {"not JSON inside", "{\"format\": \"kova-settings 1\",\n  \"identity\": {\"type\": x}}",
         "$.identity.type: not JSON at line 2, column 24: unexpected 'x'"},
        {"an array", "[]", "$: expected an object, found an array"},
        {"unknown top key", R"({"format": "kova-settings 1", "extra": 1})", "$.extra: unknown key"},
        {"no identity", R"({"format": "kova-settings 1", "passwords": "included", "parameters": {}})", "$.identity"},
        {"text for a number", with_parameters(R"("MENU TIMEOUT": "5")"),
         "$.parameters[\"MENU TIMEOUT\"]: expected a number, found a string"},
        {"number for a text", with_parameters(R"("SYSTEM NAME": 5)"), "expected a string, found a number"},
        {"bool", with_parameters(R"("IO MODE[5]": true)"), "$.parameters[\"IO MODE[5]\"]: expected a number, found true"},
        {"object", with_parameters(R"("SYSTEM NAME": {})"), "expected a string, found an object"},
        {"null", with_parameters(R"("SYSTEM NAME": null)"), "found null"},
        {"unknown name", with_parameters(R"("NO SUCH": 1)"), "$.parameters[\"NO SUCH\"]: unknown name"},
        {"a slip in a name", with_parameters(R"("MENU TIMOUT": 1)"),
         "$.parameters[\"MENU TIMOUT\"]: unknown name; did you mean MENU TIMEOUT?"},
        {"one name under two keys", with_parameters(R"("MENU TIMEOUT": 1, "menu  timeout": 2)"),
         "$.parameters[\"menu  timeout\"]: the same parameter as $.parameters[\"MENU TIMEOUT\"]"},
        {"identity disagreeing under another form", with_parameters(R"("system version": "2.10")"),
         "$.parameters[\"system version\"]: differs from $.identity.version"},
        {"not carried", with_parameters(R"("TAP PASSWORD": "X")"), "name it like TAP PASSWORD[1]"},
        {"refused by the reader", with_parameters(R"("HOLIDAYS[2]": "never")"), "HOLIDAYS[2]\"]: HOLIDAYS[2]=never: must be a date"},
        {"outside its range", with_parameters(R"("MENU TIMEOUT": -1)"), "$.parameters[\"MENU TIMEOUT\"]: MENU TIMEOUT=-1: outside 1..255"},
        {"huge integer", with_parameters(R"("MENU TIMEOUT": 18446744073709551615)"), "is out of range"},
        {"beyond 64 bits", with_parameters(R"("MENU TIMEOUT": 123456789012345678901234567890)"), "no plain decimal form"},
        {"overflowing", with_parameters(R"("LOW VALUE[1]": 1e999)"), "$.parameters[\"LOW VALUE[1]\"]: a number too large for JSON"},
        {"negative 64-bit", with_parameters(R"("MENU TIMEOUT": -9223372036854775807)"), "is out of range"},
        {"twice", with_parameters(R"("MENU TIMEOUT": 1, "MENU TIMEOUT": 2)"), "$.parameters[\"MENU TIMEOUT\"]: given twice"},
        {"deep", std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 8 levels"},
        {"invalid UTF-8", with_parameters("\"SYSTEM NAME\": \"A\xff\xfe\""), "$.parameters[\"SYSTEM NAME\"]: not JSON at line 1, column 155: unexpected byte 0xFF"},
        {"a line end in a value", with_parameters(R"("SYSTEM NAME": "A\r\nSYSTEM VERSION: 1.0")"), "cannot hold a line end"},
        {"version no unit has", with_parameters("", R"("type": "M8420", "version": "V3", "options": 0)"),
         "$.identity.version: \"V3\" refused"},
        {"identity disagreeing", with_parameters(R"("SYSTEM VERSION": "2.10")"), "differs from $.identity.version"},
        {"masked passwords",
         R"({"format": "kova-settings 1", "identity": {"type": "M8420", "version": "3.10", "options": 1023},
             "passwords": "masked", "parameters": {"USERS[1]": "A **** 1"}})",
         "$.passwords: this export's passwords are masked"},
        {"masked passwords under a lower-case key",
         R"({"format": "kova-settings 1", "identity": {"type": "M8420", "version": "3.10", "options": 1023},
             "passwords": "masked", "parameters": {"tap password[1]": "******"}})",
         "$.passwords: this export's passwords are masked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a complete configuration, so that the error depends on the JSON alone and
        // not on what the case before left in the image.
        load("rich_3x");
        const JsonImport r = import_settings_json(c.json);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // The message is safe to show: no control bytes or bytes outside ASCII.
        EXPECT_EQ(printable_text(r.error), r.error);
    }
}

TEST_F(SettingsNames, JsonNumbersAreNumbersAndTextsStrings) {
    load("rich_3x");
    const std::string json = export_settings_json(false);
    // The comma behind a number makes the piece match the whole number: "5," does not match 50.
    // Numbers appear in short form, 0.7 where the file shows 0.70, while the version and the
    // access code stay strings although they look like numbers.
    for (const char* piece : {"\"MENU TIMEOUT\": 5,", "\"RADIO PRE-KEY DELAY\": 0.7,", "\"SYSTEM VERSION\": \"3.10\",",
                              "\"RADIO ACCESS CODE\": \"4711\",", "\"LOW VALUE[1]\": -12.5,", "\"USERS[1]\": \"OPERATOR1       ****          1\",",
                              "\"options\": 1023,", "\"passwords\": \"masked\""})
        EXPECT_NE(json.find(piece), std::string::npos) << piece;
    // Call 8 of list 1 has type (0 + 7) % 9 = 7 in fill_rich_config, and its capcode is 12345
    // followed by 07.
    EXPECT_NE(json.find("\"POCSAG PAGER CAPCODE[1,8]\": \"1234507\","), std::string::npos);   // an ID, not a count
    // The same password must be missing from the masked export and present in the one that
    // includes passwords; either check alone could pass with the argument ignored.
    EXPECT_EQ(json.find("PASS01"), std::string::npos);
    EXPECT_NE(export_settings_json(true).find("\"TAP PASSWORD[1]\": \"PASS01\""), std::string::npos);
}

TEST_F(SettingsNames, ImportTakesKeysInEveryNameForm) {
    // The raw string needs its own delimiter j because the text contains a parenthesis followed by
    // a quote, after 0=OFF, which would end a plain raw string there.
    const JsonImport r = import_settings_json(
        with_parameters(R"j("PRINTER ENABLE (1=ON 0=OFF)": 1, "digital alarm[2]": 1, "Call List Name [3]": "X ")j"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(value("PRINTER ENABLE"), "1");
    EXPECT_EQ(value("DIGITAL ALARM[2]"), "1");
    EXPECT_EQ(value("CALL LIST NAME[3]"), "X ");
    // Whatever form a key had on the way in, it comes out as the short name in capitals, and the
    // trailing blank of "X " is still there.
    const std::string json = export_settings_json(false);
    EXPECT_NE(json.find("\"PRINTER ENABLE\": 1,"), std::string::npos);
    EXPECT_NE(json.find("\"DIGITAL ALARM[2]\": 1,"), std::string::npos);
    EXPECT_NE(json.find("\"CALL LIST NAME[3]\": \"X \","), std::string::npos);
    EXPECT_EQ(json.find("(1=ON 0=OFF)"), std::string::npos);
}

// Random settings files: each value of a fixture replaced by a random one of its kind, texts
// of any printable characters with trailing blanks; a line Open File refuses gets the
// fixture's value back. The image is the file as read.
class RandomSettings {
public:
    // The same seed gives the same files again with the same standard library, so a failure can be
    // repeated from the seed in its trace.
    explicit RandomSettings(unsigned seed) : random_(seed) {}

    // Reads the fixture, replaces its values line by line, then reads the result until it is
    // accepted. On success the image holds the randomised file. An ASSERT that fails here ends
    // only fill(), so the caller has to look at HasFatalFailure().
    void fill(const std::string& path) {
        reset_config_image();
        ASSERT_EQ(read_settings_file(path.c_str()), 1);
        std::vector<std::string> original;
        // original stays untouched as the source of lines to fall back on; text is the copy that
        // gets the random values.
        const std::vector<SettingsLine> lines = settings_lines(&original, false);
        std::vector<std::string> text = original;
        for (const SettingsLine& l : lines) {
            ParsedName p;
            std::string why;
            ASSERT_TRUE(parse_parameter_name(l.param, p, why));
            // These decide which lines follow: the fixture's lines would not fit another.
            if (p.label == "SYSTEM TYPE" || p.label == "SYSTEM VERSION" || p.label == "SYSTEM OPTIONS" ||
                p.label == "CALL TYPE")
                continue;
            // Only values the scripting tools take: import refuses the others.
            const std::string v = random_value(l);
            // line_with_value() puts the value into the existing line. A value with a problem is
            // dropped, which leaves the fixture's line in place.
            if (value_problem(l.row, v).empty()) text[l.text_line] = line_with_value(l, text[l.text_line], v);
        }
        // A failed read names one line, which is put back before the next attempt. As a line can
        // be put back just once, the rounds are bounded by the number of changed lines; the limit
        // of 5000 ends the loop should that not hold.
        for (int attempt = 0;; ++attempt) {
            ASSERT_LT(attempt, 5000);
            std::string whole;
            for (const std::string& t : text) whole += t + "\n";
            // A refused read may have stored the lines before the bad one, so the next attempt
            // starts from a reset image.
            reset_config_image();
            SettingsReadReport report;
            if (read_settings_text(whole, &report) == 1) return;
            // line_number counts from 1. For 0 this subtraction would wrap to a huge index, which
            // is why the check on the next line stands before the first use of n.
            const std::size_t n = static_cast<std::size_t>(report.line_number - 1);
            ASSERT_GT(report.line_number, 0) << report.problem;
            // A line already put back and refused again could not be improved, and the loop would
            // repeat the same text.
            ASSERT_NE(text[n], original[n]) << "the fixture's own line is refused: " << text[n];
            text[n] = original[n];
        }
    }

private:
    std::mt19937 random_;

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // Six numbers in ten lie within 0 to 12, where many fields accept them; the rest span -40000
    // to 70000, past both ends of a 16-bit integer. A line whose value shows a point gets a
    // fraction too, so -3 and 7 give -3.7.
    std::string random_value(const SettingsLine& l) {
        if (value_kind(l.row) == ValueKind::Number) {
            const int n = between(0, 9) < 6 ? between(0, 12) : between(-40000, 70000);
            if (l.value.find('.') == std::string::npos) return std::to_string(n);
            return std::to_string(n) + "." + std::to_string(between(0, 999));
        }
        std::string v;
        // Up to three characters longer than the present value, so that some texts may exceed
        // their field. The characters run from blank to tilde, the printable ASCII range.
        const int length = between(0, static_cast<int>(l.value.size()) + 3);
        for (int k = 0; k < length; ++k) v += static_cast<char>(between(' ', '~'));
        // One text in three gets one to three blanks at its end, the case the round trip below
        // insists on having.
        if (between(0, 2) == 0) v.append(static_cast<std::size_t>(between(1, 3)), ' ');
        return v;
    }
};

// export --with-passwords | import gives every file back byte for byte.
TEST_F(SettingsNames, RandomFilesOfEveryVersionComeBackFromTheirExportByteForByte) {
    for (const char* file : {"rich_1x", "rich_2x", "rich_3x", "no_options_3x", "partial_banks_3x"}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(file) + " seed " + std::to_string(seed));
            RandomSettings random(seed);
            random.fill(fixture(file));
            // A fatal failure inside fill() returns to this point and not out of the test, so the
            // test has to stop itself before using a half-made image.
            if (HasFatalFailure()) return;
            const std::string text = written();
            int trailing = 0;
            for (const SettingsLine& l : settings_lines())
                trailing += !l.value.empty() && l.value.back() == ' ';
            // Without this check the test would still pass if the random values happened to have
            // no trailing blanks.
            EXPECT_GT(trailing, 0);   // the values the round trip has to keep whole
            const std::string json = export_settings_json(true);
            const JsonImport r = import_settings_json(json);
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(written(), text);
            // Compares the JSON as well as the file, so a value that changes its form on the way
            // through import shows in either.
            EXPECT_EQ(export_settings_json(true), json);
        }
    }
}

TEST_F(SettingsNames, AFreshConfigurationExportsAndImportsAgain) {
    // Only the identity given: every other value as a fresh image holds it (empty texts in
    // lines that hold numbers elsewhere, such as a capcode), and its export imports again.
    for (const char* identity : {R"("type": "M8420", "version": "3.10", "options": 1023)",
                                 R"("type": "M8420", "version": "1.50", "options": 0)"}) {
        SCOPED_TRACE(identity);
        // An empty parameters object is accepted: the identity alone decides which lines there
        // are. The second identity, 1.50 with options 0, has the single terminal and none of the
        // lines that need an option.
        const JsonImport first = import_settings_json(with_parameters("", identity));
        ASSERT_TRUE(first.ok) << first.error;
        const std::string text = written();
        const std::string json = export_settings_json(true);
        const JsonImport again = import_settings_json(json);
        ASSERT_TRUE(again.ok) << again.error;
        EXPECT_EQ(export_settings_json(true), json);
        // The export of a fresh image has to be complete enough to give the same file again,
        // including the values that are empty.
        EXPECT_EQ(written(), text);
    }
}

} // namespace
} // namespace kova
