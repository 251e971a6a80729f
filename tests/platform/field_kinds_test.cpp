// Field kinds: what each takes, how it checks and what it stores.
#include <cstring>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/kit/field_value.h"
#include "platform/testing/memory_screen.h"

namespace kova::test {
namespace {

// Types keys into the fields of a window on a memory screen and checks what is shown, what reaches
// the caller's variables and which moves are refused. The large table drives one parameterised
// test: make() binds a field to a Values, keys_of() turns a string into keys, and an idle hook
// records the screen at each wait for a key, so the state before leaving the field can be checked
// after run() has returned. The smaller tests build their own windows for stored values, prompts,
// choices and dates. The hooks take no arguments, so they reach the screen and window through
// globals that a test must set first.
struct Values {
    char text[21] = "";
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    float f32 = 0;
    std::int16_t day = 0, month = 0, year = 0, hour = 0, minute = 0;
};

// Several kinds share one field type: K_INT and K_INT2 are both FIELD_INT, and the three long ones
// are FIELD_LONG. They differ in width, range, sign or picture, which decides whether a bad entry
// is stopped by the range check or by the field being full.
enum Kind {
    K_TEXT, K_PHONE, K_DTMF, K_DIGITS, K_INT, K_INT2, K_TENTHS, K_LONG_TENTHS, K_SLONG, K_DECIMAL, K_DATE, K_TIME
};

// The spec keeps pointers into v, so v must outlive the window that gets the spec. Each kind is
// given all the pointers, and stored() reads back the member that belongs to the kind. The widest
// text kind has 16 positions, which with the terminator fits the 21 bytes of text.
FieldSpec make(Kind k, Values& v) {
    FieldSpec f;
    f.row = 0;
    f.col = 2;
    switch (k) {
    case K_TEXT: f.kind = FIELD_TEXT; f.width = 10; break;
    case K_PHONE: f.kind = FIELD_PHONE; f.width = 16; break;
    case K_DTMF: f.kind = FIELD_DTMF; f.width = 16; break;
    case K_DIGITS: f.kind = FIELD_DIGITS; f.width = 4; break;
    // Three positions for a limit of 99 leave room to type 100, so the entry fits and only the
    // range check can refuse it.
    case K_INT: f.kind = FIELD_INT; f.width = 3; f.range = "(0,99)"; break;
    // Two positions are full after two digits. 16 fits but is out of range, while in 109 the third
    // digit has no place at all.
    case K_INT2: f.kind = FIELD_INT; f.width = 2; f.range = "(0,15)"; break;
    // The range counts in stored units, which are tenths: (0,255) allows 0.0 to 25.5. Typing 123
    // shows 12.3 and stores 123, and 256 shows 25.6 and is refused.
    case K_TENTHS: f.kind = FIELD_LONG; f.text = "##.#"; f.range = "(0,255)"; break;
    // Again in tenths, so the limits are 250.0 and 3500.0. "3500" shows 350.0, but "3500." shows
    // 3500.0 and stores 35000, because the typed point ends the whole part.
    case K_LONG_TENTHS: f.kind = FIELD_LONG; f.text = "####.#"; f.range = "(2500,35000)"; break;
    // The minus takes one of the six positions, so -123456 stops at -12345 with its last digit
    // refused. No range is set here.
    case K_SLONG: f.kind = FIELD_LONG; f.width = 6; f.is_signed = true; break;
    case K_DECIMAL: f.kind = FIELD_DECIMAL; f.width = 12; f.range = "(-1000000,1000000)"; break;
    case K_DATE: f.kind = FIELD_DATE; break;
    case K_TIME: f.kind = FIELD_TIME; break;
    }
    f.str = v.text;
    f.str_size = sizeof v.text;
    f.i16 = &v.i16;
    f.i32 = &v.i32;
    f.f32 = &v.f32;
    f.day = &v.day;
    f.month = &v.month;
    f.year = &v.year;
    f.hour = &v.hour;
    f.minute = &v.minute;
    return f;
}

// Gives the variables of any kind as one string, so the table can hold every expected value as
// text. Decimals are printed with three places, the most the field takes, which also keeps float
// rounding out of the comparison.
std::string stored(Kind k, const Values& v) {
    char b[64];
    switch (k) {
    case K_TEXT: case K_PHONE: case K_DTMF: case K_DIGITS: return v.text;
    case K_INT: case K_INT2: std::snprintf(b, sizeof b, "%d", v.i16); return b;
    case K_TENTHS: case K_LONG_TENTHS: case K_SLONG: std::snprintf(b, sizeof b, "%d", static_cast<int>(v.i32)); return b;
    case K_DECIMAL: std::snprintf(b, sizeof b, "%.3f", v.f32); return b;
    // The month is stored from 0: 02/29/96 gives d29 m1 y96. An empty date gives d0 m0 y0, so the
    // day has to tell it from a date in January, whose month is 0 too.
    case K_DATE: std::snprintf(b, sizeof b, "d%d m%d y%d", v.day, v.month, v.year); return b;
    case K_TIME: std::snprintf(b, sizeof b, "%02d:%02d", v.hour, v.minute); return b;
    }
    // Each kind returns inside the switch, so this is reached only by a value outside the enum.
    return "";
}

// Keys of a case: printable characters as typed, and \t Tab, \b Backspace, \x01 Home,
// \x05 End, \x02 Left, \x0f Alt+O (the OK button's hot key).
std::vector<int> keys_of(const char* typed) {
    std::vector<int> keys;
    for (const char* p = typed; *p; ++p) {
        switch (*p) {
        case '\t': keys.push_back(KEY_TAB); break;
        case '\b': keys.push_back(KEY_BACKSPACE); break;
        case '\x01': keys.push_back(KEY_HOME); break;
        case '\x05': keys.push_back(KEY_END); break;
        case '\x02': keys.push_back(KEY_LEFT); break;
        case '\x0f': keys.push_back(alt_key('o')); break;
        // The cast keeps a character above 127 from becoming a negative key code where char is
        // signed.
        default: keys.push_back(static_cast<unsigned char>(*p)); break;
        }
    }
    return keys;
}

// Columns inside the field start at 0, so -1 cannot be mistaken for one.
constexpr int ON_OK = -1;   // `cursor` of a case whose keys moved the cursor to the OK button

// A row without beeps expects none while its keys are typed. The beep of the final Tab is not part
// of this number, as the test presses that key itself after the typed ones.
struct Case {
    const char* name;
    Kind kind;
    const char* typed;    // keys, see keys_of; a Tab among them is a move that may be refused
    const char* shown;    // the field's positions after the keys
    int cursor;           // cursor column inside the field after the keys, or ON_OK
    bool valid;           // Tab and Enter then reach OK
    const char* expect;   // stored value when valid
    int beeps = 0;        // heard while the keys were typed (a key refused, a move refused)
};

// A digit refused by a full number, date or time field also blocks leaving, even if what is shown
// is valid: 12345 shows 12:34, yet Tab is refused until an editing key such as Left accepts it.
// Text and digit fields beep but can still be left. Where a digit follows a hex escape the string
// is split, as in "\x01" "15", because the escape would otherwise take the digits too.
const Case CASES[] = {
    {"text", K_TEXT, "Pump 3", "Pump 3    ", 6, true, "Pump 3"},
    {"text full: keys past it beep, nothing typed over", K_TEXT, "ABCDEFGHIJKLMN", "ABCDEFGHIJ", 9, true, "ABCDEFGHIJ", 4},
    {"text full: backspace takes the last typed", K_TEXT, "ABCDEFGHIJ\b", "ABCDEFGHI ", 9, true, "ABCDEFGHI"},
    {"text takes letters, alt is the hot key", K_TEXT, "go\x0f", "go        ", ON_OK, true, "go"},
    {"phone filters", K_PHONE, "9,(555)x-12P#*aE", "9(555)-12P#*a   ", 13, true, "9(555)-12P#*a"},
    {"phone letter it does not take is a hot key", K_PHONE, "9po", "9p              ", ON_OK, true, "9p"},
    {"dtmf filters", K_DTMF, "12*#abcdEF", "12abcd          ", 6, true, "12abcd"},
    {"dtmf letter past D is a hot key", K_DTMF, "12do", "12d             ", ON_OK, true, "12d"},
    {"digits filter, full field beeps at the next", K_DIGITS, "1a2b3c45", "1234", 3, true, "1234", 1},
    {"digits letter is a hot key", K_DIGITS, "12o", "12  ", ON_OK, true, "12"},
    {"int in range", K_INT, "42", "42 ", 2, true, "42"},
    {"int upper limit", K_INT, "99", "99 ", 2, true, "99"},
    {"int above range", K_INT, "100", "100", 2, false, ""},
    {"int refuses minus", K_INT, "-5", "5  ", 1, true, "5"},
    {"int retyped after refusal", K_INT, "100\t50", "50 ", 2, true, "50", 1},
    {"int letter is a hot key", K_INT, "42o", "42 ", ON_OK, true, "42"},
    {"int full shows both digits", K_INT2, "16", "16", 1, false, ""},
    {"int full: a third digit is refused, and so is leaving", K_INT2, "109", "10", 1, false, "", 1},
    {"int full: backspace after the refused digit mends", K_INT2, "109\b", "1 ", 1, true, "1", 1},
    {"int full: an editing key after it keeps what is shown", K_INT2, "109\x02", "10", 0, true, "10", 1},
    {"int full: backspace takes the last", K_INT2, "16\b", "1 ", 1, true, "1"},
    {"int refused, home then typed over", K_INT2, "16\t\x01" "15", "15", 1, true, "15", 1},
    {"int refused, typed afresh", K_INT2, "16\t9", "9 ", 1, true, "9", 1},
    {"tenths: last digit typed is the tenths", K_TENTHS, "123", "12.3", 3, true, "123"},
    {"tenths: two digits", K_TENTHS, "12", " 1.2", 3, true, "12"},
    {"tenths: leading zero", K_TENTHS, "015", " 1.5", 3, true, "15"},
    {"tenths: above range refused", K_TENTHS, "256", "25.6", 3, false, ""},
    {"tenths: a digit past the whole positions is refused", K_TENTHS, "2567", "25.6", 3, false, "", 1},
    {"tenths: 1000 is not 10.0", K_TENTHS, "1000", "10.0", 3, false, "", 1},
    {"tenths: 1234 is not 12.4", K_TENTHS, "1234", "12.3", 3, false, "", 1},
    {"tenths: 2.57 is not 2.7", K_TENTHS, "2.57", " 2.5", 3, false, "", 1},
    {"tenths: refused digit, backspace mends", K_TENTHS, "1000\b", " 1.0", 3, true, "10", 1},
    {"tenths: refused digit, retyped", K_TENTHS, "1000\t99", " 9.9", 3, true, "99", 2},
    {"tenths: typed point after the whole part", K_TENTHS, "12.", "12.0", 3, true, "120"},
    {"tenths: typed point before the tenths", K_TENTHS, "2.5", " 2.5", 3, true, "25"},
    {"tenths: backspace after the point", K_TENTHS, "12.5\b", "12.0", 3, true, "120"},
    {"tenths retyped after refusal", K_TENTHS, "256\t123", "12.3", 3, true, "123", 1},
    {"tenths refused, backspace mends", K_TENTHS, "256\t\b", " 2.5", 3, true, "25", 1},
    {"tenths letter is a hot key", K_TENTHS, "12o", " 1.2", ON_OK, true, "12"},
    {"long tenths", K_LONG_TENTHS, "250.5", " 250.5", 5, true, "2505"},
    {"long tenths digits only", K_LONG_TENTHS, "3500", " 350.0", 5, true, "3500"},
    {"long tenths whole", K_LONG_TENTHS, "3500.", "3500.0", 5, true, "35000"},
    {"long tenths above range", K_LONG_TENTHS, "35001", "3500.1", 5, false, ""},
    {"long tenths low", K_LONG_TENTHS, "249.9", " 249.9", 5, false, ""},
    {"long tenths second decimal is refused", K_LONG_TENTHS, "300.25", " 300.2", 5, false, "", 1},
    {"long tenths digit past the whole positions", K_LONG_TENTHS, "350000", "3500.0", 5, false, "", 1},
    {"signed long", K_SLONG, "-1234", "-1234 ", 5, true, "-1234"},
    {"signed long full: the next digit is refused", K_SLONG, "-123456", "-12345", 5, false, "", 1},
    {"decimal", K_DECIMAL, "-12.5", "-12.5       ", 5, true, "-12.500"},
    {"decimal minus only first", K_DECIMAL, "1-2", "12          ", 2, true, "12.000"},
    {"decimal one point", K_DECIMAL, "1.2.3", "1.23        ", 4, true, "1.230"},
    {"decimal lone point", K_DECIMAL, ".", ".           ", 1, false, ""},
    {"decimal lone minus", K_DECIMAL, "-", "-           ", 1, false, ""},
    {"decimal above range", K_DECIMAL, "1000000.5", "1000000.5   ", 9, false, ""},
    {"decimal: a fourth place is refused", K_DECIMAL, "2.5675", "2.567       ", 5, false, "", 1},
    {"decimal: three places", K_DECIMAL, "2.567", "2.567       ", 5, true, "2.567"},
    {"decimal full: the next digit is refused", K_DECIMAL, "0000000000123", "000000000012", 11, false, "", 1},
    {"decimal letter is a hot key", K_DECIMAL, "1.5o", "1.500       ", ON_OK, true, "1.500"},
    {"date leap 96", K_DATE, "022996", "02/29/96", 7, true, "d29 m1 y96"},
    {"date leap 00", K_DATE, "022900", "02/29/00", 7, true, "d29 m1 y0"},
    {"date not leap 97", K_DATE, "022997", "02/29/97", 7, false, ""},
    {"date april 31", K_DATE, "043101", "04/31/01", 7, false, ""},
    {"date month 13", K_DATE, "130101", "13/01/01", 7, false, ""},
    {"date dec 31", K_DATE, "123199", "12/31/99", 7, true, "d31 m11 y99"},
    {"date empty", K_DATE, "000000", "00/00/00", 7, true, "d0 m0 y0"},
    {"date day 0", K_DATE, "050099", "05/00/99", 7, false, ""},
    {"date letters of no hot key ignored", K_DATE, "0x7y0z499", "07/04/99", 7, true, "d4 m6 y99"},
    {"date retyped after refusal", K_DATE, "1340\t070496", "07/04/96", 7, true, "d4 m6 y96", 1},
    {"date: a seventh digit is refused", K_DATE, "0704967", "07/04/96", 7, false, "", 1},
    {"date: after moving to the last digit it is typed over", K_DATE, "070496\x05" "7", "07/04/97", 7, true,
     "d4 m6 y97"},
    {"date letter is a hot key", K_DATE, "0704o", "07/04/00", ON_OK, true, "d4 m6 y0"},
    {"time", K_TIME, "2359", "23:59", 4, true, "23:59"},
    {"time hour 24", K_TIME, "2400", "24:00", 4, false, ""},
    {"time minute 60", K_TIME, "1260", "12:60", 4, false, ""},
    {"time retyped after refusal", K_TIME, "2460\t1700", "17:00", 4, true, "17:00", 1},
    {"time refused, end and left mend in place", K_TIME, "1260\t\x05\x02" "50", "12:50", 4, true, "12:50", 1},
    {"time: a fifth digit is refused", K_TIME, "12345", "12:34", 4, false, "", 1},
    {"time: left after the refused digit keeps what is shown", K_TIME, "12345\x02\x05", "12:34", 4, true,
     "12:34", 1},
    {"time letter is a hot key", K_TIME, "08o", "08:00", ON_OK, true, "08:00"},
};

// The field (at 12, 5), the cursor's column in it and the current field at each wait.
struct Seen {
    std::string text;
    int cursor;
    int field;
    int beeps;
};
// These are globals because the hook has no parameters. They outlive a test, so each case clears
// the list and sets the screen, window and width before it installs the hook.
std::vector<Seen> kinds_seen;
MemoryScreen* kinds_screen = nullptr;
Window* kinds_window = nullptr;
int kinds_width = 0;
int record_kinds() {
    // The window stands at column 10 and make() puts the field at column 2, so the field begins at
    // screen column 12, row 5. Taking 12 off the screen's cursor column gives the position inside
    // the field.
    kinds_seen.push_back({kinds_screen->text_at(12, 5, kinds_width), kinds_screen->cursor_col - 12,
                          kinds_window->current_field(), kinds_screen->beeps});
    return 0;
}

class FieldKinds : public KitTest, public ::testing::WithParamInterface<Case> {};

// Types the case's keys, then Tab and Enter to leave the field and press OK. The state after the
// typed keys comes from the recorded waits, since by the time run() returns Tab and Enter have
// changed the screen. A valid case must return OK's value and store the entry, and a refused one
// must leave the variables as they were.
TEST_P(FieldKinds, TypedKeysShowAndStoreOrAreRefused) {
    const Case& c = GetParam();
    Values v;
    Window w(10, 5, 40, 5, "T", 0);
    const FieldSpec spec = make(c.kind, v);
    w.add_field(spec);
    // The hot key is a position in the text counted from 0: in " <OK> " the space is 0, "<" is 1
    // and "O" is 2.
    FieldSpec button{.row = 2, .col = 2, .kind = FIELD_BUTTON, .text = " <OK> ", .value = 1000, .hot_key = 2};
    w.add_field(button);
    kinds_seen.clear();
    kinds_screen = &scr;
    kinds_window = &w;
    kinds_width = field::width(spec);
    set_idle_hook(record_kinds);
    // This copy is taken before any key is handled, so a refused entry can be compared with the
    // untouched values.
    Values before = v;
    const std::vector<int> keys = keys_of(c.typed);
    for (int k : keys) scr.push_key(k);
    scr.push_key(KEY_TAB);
    scr.push_key(KEY_ENTER);
    int r = w.run();
    // Stops the test before the next line would read past the end, in case run() ended before all
    // the typed keys were used.
    ASSERT_GT(kinds_seen.size(), keys.size());
    // The hook runs before each key is taken, so entry 0 is the state before the first key and
    // entry n the state after n keys. For "42" that is entry 2, seen while waiting for Tab.
    const Seen& after_keys = kinds_seen[keys.size()];
    EXPECT_EQ(after_keys.text, c.shown);
    // Field 0 is the one under test and field 1 the button, in the order they were added.
    EXPECT_EQ(after_keys.field, c.cursor == ON_OK ? 1 : 0);
    EXPECT_EQ(after_keys.beeps, c.beeps);
    // On the button the cursor's column says nothing about the field, so it is not compared.
    if (c.cursor != ON_OK) {
        EXPECT_EQ(after_keys.cursor, c.cursor);
    }
    if (c.valid) {
        EXPECT_EQ(r, 1000);
        EXPECT_EQ(stored(c.kind, v), c.expect);
        // A number shows after leaving what it showed while typed (a decimal adds its places).
        if (c.kind != K_DECIMAL) {
            EXPECT_EQ(scr.text_at(12, 5, kinds_width), c.shown);
        }
    } else {
        // Tab refused: the cursor stayed, Enter re-checked and the script ran dry.
        EXPECT_EQ(r, -1);
        EXPECT_EQ(w.current_field(), 0);
        EXPECT_EQ(stored(c.kind, v), stored(c.kind, before));
        // This count covers the whole run, with the refused Tab in it, so it is at least 1 even
        // where the typed keys made no beep.
        EXPECT_GE(scr.beeps, 1);
        EXPECT_NE(prompt_line(w).find("Invalid Entry"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(All, FieldKinds, ::testing::ValuesIn(CASES),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores here, so
                             // other characters become underscores. Names must still differ after
                             // that, or the suite will not register.
                             std::string n = info.param.name;
                             for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(KitTest, EmptyDateFollowsTheInstalledRule) {
    // Being static, allowed can be read by a lambda that captures nothing, so one installed rule
    // follows the value the loop sets.
    static bool allowed = true;
    set_empty_date_allowed([] { return allowed; });
    for (bool a : {true, false}) {
        allowed = a;
        Values v;
        // The starting date is May 5, 1990, with the month counted from 0. A refused empty date
        // must leave this day at 5, and an accepted one sets it to 0.
        v.day = 5; v.month = 4; v.year = 90;
        Window w(10, 5, 40, 5);
        w.add_field(make(K_DATE, v));
        w.add_field(FieldSpec{.row = 2, .col = 2, .kind = FIELD_BUTTON, .text = "OK", .value = 7});
        type("000000", KEY_TAB);
        scr.push_key(KEY_ENTER);
        EXPECT_EQ(w.run(), a ? 7 : -1);
        EXPECT_EQ(v.day, a ? 0 : 5);
    }
}

// The first key in a field decides what happens to the old content. "X" replaces all of OLDNAME,
// but Backspace edits it: 42 becomes 4, and the 7 typed next makes 47.
TEST_F(KitTest, FirstPrintableKeyReplacesEditingKeyKeeps) {
    char name[11] = "OLDNAME";
    std::int16_t n = 42;
    Window w(10, 5, 40, 5);
    w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_TEXT, .width = 10, .str = name, .str_size = sizeof name});
    w.add_field(FieldSpec{.row = 1, .col = 0, .kind = FIELD_INT, .width = 5, .i16 = &n});
    w.add_field(FieldSpec{.row = 2, .col = 0, .kind = FIELD_BUTTON, .text = "OK", .value = 1});
    type("X", KEY_TAB);                 // replaces the whole name
    scr.push_key(KEY_BACKSPACE);        // keeps "42", removes the 2
    type("7", KEY_TAB);
    scr.push_key(KEY_ENTER);
    EXPECT_EQ(w.run(), 1);
    EXPECT_STREQ(name, "X");
    EXPECT_EQ(n, 47);
}

// The buffer holds 20 characters but the field has only 16 positions. Passing through without
// typing still stores the cut text, and the field counts as changed.
TEST_F(KitTest, TextFieldCutsLongerStoredTextWhenLeft) {
    char site[21] = "ABCDEFGHIJKLMNOPQRST";
    Window w(10, 5, 40, 5);
    w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_TEXT, .width = 16, .str = site, .str_size = sizeof site});
    w.add_field(FieldSpec{.row = 2, .col = 0, .kind = FIELD_BUTTON, .text = "OK", .value = 1});
    w.open();
    // Reading 17 columns takes in the one after the field, which must be blank and not show the
    // "Q".
    EXPECT_EQ(scr.text_at(10, 5, 17), "ABCDEFGHIJKLMNOP ");
    scr.push_key(KEY_TAB);
    scr.push_key(KEY_ENTER);
    EXPECT_EQ(w.run(), 1);
    EXPECT_STREQ(site, "ABCDEFGHIJKLMNOP");
    EXPECT_TRUE(w.field_changed(0));
}

TEST_F(KitTest, UntouchedNumbersKeepTheirExactValue) {
    float f = 1.23456f;
    Window w(10, 5, 40, 5);
    w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_DECIMAL, .width = 12, .f32 = &f});
    w.add_field(FieldSpec{.row = 2, .col = 0, .kind = FIELD_BUTTON, .text = "OK", .value = 1});
    w.open();
    EXPECT_EQ(scr.text_at(10, 5, 6), "1.235 ");
    scr.push_key(KEY_TAB);
    scr.push_key(KEY_ENTER);
    EXPECT_EQ(w.run(), 1);
    // The field shows 1.235, so writing the shown text back would lose digits. The exact
    // comparison proves that leaving an untouched number does not write to it.
    EXPECT_EQ(f, 1.23456f);
    EXPECT_FALSE(w.any_changed());
}

// The stored 0 lies below the lower limit of 1, so the check also applies to a value nobody typed.
// The first Down is refused with the only beep, then 30 is in range and the second Down goes
// through.
TEST_F(KitTest, OutOfRangeStoredValueCannotBePassedUntilFixed) {
    std::int16_t delay = 0;
    Window w(10, 5, 40, 5);
    w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_INT, .width = 4, .range = "(1,6000)", .i16 = &delay});
    w.add_field(FieldSpec{.row = 2, .col = 0, .kind = FIELD_BUTTON, .text = "OK", .value = 1});
    scr.push_key(KEY_DOWN);   // refused
    type("30", KEY_DOWN);
    scr.push_key(KEY_ENTER);
    EXPECT_EQ(w.run(), 1);
    EXPECT_EQ(delay, 30);
    EXPECT_EQ(scr.beeps, 1);
}

// The prompt line as each wait for a key saw it.
std::vector<std::string> prompts_seen;
MemoryScreen* watched = nullptr;
int record_prompt() {
    // The window starts at row 5 and is 5 high, and the prompt is read from row 10, where its
    // bottom edge is drawn.
    prompts_seen.push_back(watched->text_at(10, 10, 20));
    return 0;
}

TEST_F(KitTest, InvalidEntryShowsUntilNextKeyThenThePrompt) {
    std::int16_t n = 5;
    Window w(10, 5, 40, 5);
    w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_INT, .width = 3, .prompt = "Number 0 to 99",
                          .range = "(0,99)", .i16 = &n});
    w.add_field(FieldSpec{.row = 2, .col = 0, .kind = FIELD_BUTTON, .text = "OK", .value = 1});
    watched = &scr;
    prompts_seen.clear();
    set_idle_hook(record_prompt);
    type("100", KEY_TAB);
    scr.push_key(KEY_BACKSPACE);
    scr.push_key(KEY_TAB);
    scr.push_key(KEY_ENTER);
    EXPECT_EQ(w.run(), 1);
    EXPECT_EQ(n, 10);
    // Seven keys make seven waits. Entry 3 is the wait for the first Tab, entry 4 follows its
    // refusal, and entry 5 follows the Backspace that turns 100 into 10 and brings the prompt
    // back.
    ASSERT_EQ(prompts_seen.size(), 7u);
    EXPECT_EQ(prompts_seen[3].substr(0, 14), "Number 0 to 99");
    // "Invalid Entry" has 13 characters and the prompt 14, so the last position would still show a
    // "9" if the old prompt had not been cleared.
    EXPECT_EQ(prompts_seen[4].substr(0, 14), "Invalid Entry\xC4");
    EXPECT_EQ(prompts_seen[5].substr(0, 14), "Number 0 to 99");
    EXPECT_EQ(scr.beeps, 1);
}

// ENABLED and DISABLED each have their own variable, and choosing one sets it to 1 and the other
// in its group to 0. The three level choices share one variable, which receives the value of the
// chosen one.
TEST_F(KitTest, ChoiceGroupsAndCheckBoxes) {
    std::int16_t en = 1, dis = 0, other = 1, check = 0, level = 2;
    Window w(10, 5, 50, 6);
    w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_CHOICE, .text = "ENABLED", .group = "g", .i16 = &en});
    w.add_field(FieldSpec{.row = 0, .col = 15, .kind = FIELD_CHOICE, .text = "DISABLED", .group = "g", .i16 = &dis});
    w.add_field(FieldSpec{.row = 1, .col = 0, .kind = FIELD_CHOICE, .text = "OTHER", .group = "h", .i16 = &other});
    w.add_field(FieldSpec{.row = 2, .col = 0, .kind = FIELD_CHECK, .text = "CHECK", .i16 = &check});
    // Value mode: three choices share one variable.
    for (int k = 0; k < 3; ++k)
        w.add_field(FieldSpec{.row = 3, .col = static_cast<std::int16_t>(k * 10), .kind = FIELD_CHOICE, .text = "L",
                              .group = "lvl", .value = k, .i16 = &level});
    w.open();
    // The mark stands one column right of the field's start: 10 + 0 + 1 is 11 for ENABLED, and 10
    // + 15 + 1 is 26 for DISABLED.
    EXPECT_EQ(scr.at(11, 5).ch, CH_CHECK);
    EXPECT_EQ(scr.at(26, 5).ch, ' ');
    scr.push_key(KEY_TAB);
    scr.push_key(KEY_SPACE);     // DISABLED
    scr.push_key(KEY_TAB);
    scr.push_key(KEY_TAB);
    scr.push_key(KEY_SPACE);     // check on
    scr.push_click(21, 8);       // second level choice (col 10 + 11)
    scr.push_key(KEY_ENTER);     // Enter on a choice: field number + 1
    // The clicked choice is the sixth field added, so its number is 5 and Enter returns 6.
    EXPECT_EQ(w.run(), 6);
    EXPECT_EQ(en, 0);
    EXPECT_EQ(dis, 1);
    EXPECT_EQ(other, 1);         // another group is untouched
    EXPECT_EQ(check, 1);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(scr.at(11, 5).ch, ' ');
    EXPECT_EQ(scr.at(26, 5).ch, CH_CHECK);
}

// Each run() ends when its keys are used up, and the index is already stored by then although the
// field was never left. The window stays open between the runs, so each one goes on from the last
// choice.
TEST_F(KitTest, ChoiceListCyclesAndJumpsByLetter) {
    std::int16_t access = 0;
    Window w(10, 5, 40, 5);
    w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_CHOICE_LIST, .width = 12,
                          .choices = "NONE,INQUIRE,ACKNOWLEDGE,CONTROL,FULL SYSTEM", .i16 = &access});
    w.open();
    EXPECT_EQ(scr.text_at(10, 5, 12), "NONE        ");
    scr.push_key(KEY_SPACE);
    w.run();
    EXPECT_EQ(access, 1);
    type("f");
    w.run();
    EXPECT_EQ(access, 4);
    EXPECT_EQ(scr.text_at(10, 5, 12), "FULL SYSTEM ");
    scr.push_key(KEY_SPACE);     // wraps to the first
    scr.push_click(12, 5);
    w.run();
    // From FULL SYSTEM at 4, Space wraps to 0 and the click moves on to 1.
    EXPECT_EQ(access, 1);
    // A stored index outside the list shows blank and never reads past it.
    access = 9;
    w.redraw_field(0);
    EXPECT_EQ(scr.text_at(10, 5, 12), "            ");
    scr.push_key(KEY_SPACE);
    w.run();
    // From an index outside the list, Space starts again at the first choice.
    EXPECT_EQ(access, 0);
}

TEST(FieldValue, RangeParsingAndCalendar) {
    double lo = 0, hi = 0;
    EXPECT_EQ(field::parse_range("(0,99)", lo, hi), 1);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 99);
    EXPECT_EQ(field::parse_range("(-1000000,1000000)", lo, hi), 1);
    EXPECT_EQ(lo, -1000000);
    // Without the comma the text is not a range, and the result is 0.
    EXPECT_EQ(field::parse_range("(1 6000)", lo, hi), 0);
    EXPECT_EQ(field::parse_range("", lo, hi), 0);
    // The arguments are month, day and year, with the month counted from 1 here, unlike the stored
    // month. Year 0 is a leap year and year 1 is not, and month 11 has no day 31.
    EXPECT_TRUE(field::valid_date(2, 29, 0));
    EXPECT_FALSE(field::valid_date(2, 29, 1));
    EXPECT_FALSE(field::valid_date(0, 1, 1));
    EXPECT_FALSE(field::valid_date(11, 31, 20));
}

// Nothing is typed: open() alone must turn the stored values into text. The stored month 6 shows
// as 07, 2505 tenths as 250.5 filled to six positions from the left, and the 00 in the time's
// picture is shown as it stands.
TEST_F(KitTest, DisplayOfStoredValues) {
    std::int16_t day = 4, month = 6, year = 96, h = 7, m = 5, msg = 7;
    std::int32_t tenths = 2505;
    Window w(0, 0, 70, 3, nullptr, 0);
    w.set_border(false);
    w.add_field(FieldSpec{.row = 0, .col = 0, .kind = FIELD_DATE, .day = &day, .month = &month, .year = &year});
    w.add_field(FieldSpec{.row = 0, .col = 10, .kind = FIELD_TIME, .hour = &h, .minute = &m});
    w.add_field(FieldSpec{.row = 0, .col = 20, .kind = FIELD_TIME, .text = "##:##:00", .hour = &h, .minute = &m});
    w.add_field(FieldSpec{.row = 0, .col = 30, .kind = FIELD_LONG, .text = "####.#", .i32 = &tenths});
    w.add_field(FieldSpec{.row = 0, .col = 40, .kind = FIELD_DISPLAY, .width = 2, .i16 = &msg});
    w.open();
    EXPECT_EQ(scr.text_at(0, 0, 8), "07/04/96");
    EXPECT_EQ(scr.text_at(10, 0, 5), "07:05");
    EXPECT_EQ(scr.text_at(20, 0, 8), "07:05:00");
    EXPECT_EQ(scr.text_at(30, 0, 6), " 250.5");
    EXPECT_EQ(scr.text_at(40, 0, 2), "7 ");
}

} // namespace
} // namespace kova::test
