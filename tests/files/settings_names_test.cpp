// Parameters by name: which names a file of each version and option set carries, setting
// values through the reader, and the JSON form.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "config/config_image.h"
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

class SettingsNames : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ScopedFakeUi ui;

    void load(const std::string& name) {
        reset_config_image();
        SettingsReadReport report;
        ASSERT_EQ(read_settings_file(fixture(name).c_str(), &report), 1) << report.line_text;
    }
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
    const std::vector<Case> cases = {
        {"rich_3x", "SYSTEM NAME", "NORTH RIVER PUMPS"},
        {"rich_3x", "TAP PHONE NUMBER[3]", "1-800-555-0103"},
        {"rich_3x", "TAP PHONE NUMBER", "<version 3.10 files name it like TAP PHONE NUMBER[1]"},
        {"rich_3x", "TAP PHONE NUMBER[4]", "<index 4 out of range 1 to 3"},
        {"rich_3x", "TAP PAGER ID[1,9]", "3. PAGER 8"},
        {"rich_3x", "PHONE NUMBER[1,1]", "<not written for a call of type 0 (CALL TYPE[1,1])"},
        {"rich_3x", "DIGITAL ALARM DELAY (x 0.1 sec)[5]", "29"},
        {"rich_3x", "DIGITAL ALARM DELAY[5]", "<not written for the values this file holds"},
        {"rich_3x", "IO MODE[65]", "<index 65 out of range 1 to 64"},
        {"rich_3x", "CALL NAME[3,16]", "<index 16 out of range 1 to 15"},
        {"rich_3x", "SYSTEM NAME[1]", "<this file names it like SYSTEM NAME"},
        {"rich_3x", "CALL TYPE[2]", "<this file names it like CALL TYPE[1,1]"},
        {"no_options_3x", "HOLIDAYS", "<wrong number of indices for HOLIDAYS"},
        {"rich_3x", "NO SUCH THING", "<unknown name"},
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
        text = text.substr(0, at) + label + std::string(50 - label.size(), ' ') + c.version + text.substr(end);
        const std::string path = dir.file(std::string("v") + c.version + ".cfg");
        test::write_all(path, text);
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

TEST_F(SettingsNames, SetValuesAreStoredAsOpenFileStoresTheirLines) {
    struct Case {
        const char* assignment;
        const char* name;
        const char* stored;
        bool noted;   // stored otherwise than given
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        load("rich_3x");
        Assignment a;
        std::string why;
        ASSERT_TRUE(split_assignment(c.assignment, a, why)) << why;
        EXPECT_EQ(a.name, c.name);
        const EditResult r = apply_assignments({a});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(value(c.name), c.stored);
        EXPECT_EQ(r.notes.size(), c.noted ? 1u : 0u);
        // Saved and opened again, the value stays: it was stored as the unit will get it.
        const std::string text = written();
        reset_config_image();
        ASSERT_EQ(read_settings_file(dir.file("out.cfg").c_str()), 1);
        EXPECT_EQ(value(c.name), c.stored);
        EXPECT_EQ(written(), text);
    }
}

TEST_F(SettingsNames, ARefusedValueLeavesTheImageAsItWas) {
    struct Case {
        std::vector<std::string> assignments;
        const char* error;
        const char* hidden = nullptr;   // a password the message must not repeat
    };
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
        const std::string before = written();
        std::vector<Assignment> list;
        for (const std::string& text : c.assignments) {
            Assignment a;
            std::string why;
            ASSERT_TRUE(split_assignment(text, a, why)) << why;
            list.push_back(a);
        }
        const EditResult r = apply_assignments(list);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_EQ(written(), before);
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
    EXPECT_EQ(value("PHONE NUMBER[1,2]").rfind("<not written for a call of type 0", 0), 0u);
    EXPECT_EQ(value("CALL NAME[1,2]"), "CALLEE 2");
}

TEST_F(SettingsNames, AssignmentsSplitAfterAKnownName) {
    struct Case {
        const char* text;
        const char* name;   // nullptr: refused
        const char* value;
    };
    const std::vector<Case> cases = {
        {"SYSTEM NAME==X=", "SYSTEM NAME", "=X="},
        {"PAUSE LENGTH P==4", "PAUSE LENGTH P=", "4"},
        {"PRINTER ENABLE (1=ON 0=OFF)=1", "PRINTER ENABLE (1=ON 0=OFF)", "1"},
        {"PHONE NUMBER[3,2]=", "PHONE NUMBER[3,2]", ""},
        {"NO SUCH=1", nullptr, nullptr},
        {"SYSTEM NAME", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Assignment a;
        std::string why;
        ASSERT_EQ(split_assignment(c.text, a, why), c.name != nullptr) << why;
        if (!c.name) continue;
        EXPECT_EQ(a.name, c.name);
        EXPECT_EQ(a.value, c.value);
    }
}

TEST_F(SettingsNames, VarsFilesSkipCommentsAndNameTheirBadLine) {
    const std::string vars = dir.file("site.vars");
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
    EXPECT_EQ(why.rfind(vars + ":2: ", 0), 0u) << why;
    EXPECT_FALSE(read_assignments_file(dir.file("missing").c_str(), list, why));
}

// A valid import with one member replaced by text (JSON) at the parameters' level.
std::string with_parameters(const std::string& params, const std::string& identity =
                                                           R"("type": "M8420", "version": "3.10", "options": 1023)") {
    return R"({"format": "kova-settings 1", "identity": {)" + identity + R"(}, "passwords": "included", "parameters": {)" +
           params + "}}";
}

TEST_F(SettingsNames, HostileJsonIsRefusedWithItsPath) {
    struct Case {
        const char* what;
        std::string json;
        const char* error;
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
    for (const char* piece : {"\"MENU TIMEOUT\": 5,", "\"RADIO PRE-KEY DELAY\": 0.7,", "\"SYSTEM VERSION\": \"3.10\",",
                              "\"RADIO ACCESS CODE\": \"4711\",", "\"LOW VALUE[1]\": -12.5,", "\"USERS[1]\": \"OPERATOR1       ****          1\",",
                              "\"options\": 1023,", "\"passwords\": \"masked\""})
        EXPECT_NE(json.find(piece), std::string::npos) << piece;
    EXPECT_NE(json.find("\"POCSAG PAGER CAPCODE[1,8]\": \"1234507\","), std::string::npos);   // an ID, not a count
    EXPECT_EQ(json.find("PASS01"), std::string::npos);
    EXPECT_NE(export_settings_json(true).find("\"TAP PASSWORD[1]\": \"PASS01\""), std::string::npos);
}

TEST_F(SettingsNames, AFreshConfigurationExportsAndImportsAgain) {
    // Only the identity given: every other value as a fresh image holds it (empty texts in
    // lines that hold numbers elsewhere, such as a capcode), and its export imports again.
    for (const char* identity : {R"("type": "M8420", "version": "3.10", "options": 1023)",
                                 R"("type": "M8420", "version": "1.50", "options": 0)"}) {
        SCOPED_TRACE(identity);
        const JsonImport first = import_settings_json(with_parameters("", identity));
        ASSERT_TRUE(first.ok) << first.error;
        const std::string text = written();
        const std::string json = export_settings_json(true);
        const JsonImport again = import_settings_json(json);
        ASSERT_TRUE(again.ok) << again.error;
        EXPECT_EQ(export_settings_json(true), json);
        EXPECT_EQ(written(), text);
    }
}

} // namespace
} // namespace kova
