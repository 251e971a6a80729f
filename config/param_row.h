#pragma once
// What one row of the parameter table is: its names, its counts, its handler, the field it
// binds and what a value of it may be. The rows themselves are in config/param_rows.h.
#include <cstdint>
#include <cstdio>

#include "config/config_image.h"

namespace kova {

// text: in MODE_READ_FILE the value after the colon (newline included); in MODE_WRITE_FILE
// the block marker or ""; in MODE_READ_UNIT the reply without CR/LF; in MODE_WRITE_UNIT the
// output (the command text is built here and sent). text must hold PARAM_TEXT_SIZE chars.
// out: the open stream in MODE_WRITE_FILE, otherwise nullptr. Returns 1 success, 0 failure.
using ParamHandler = std::int16_t (*)(char* text, std::int16_t index1, std::int16_t index2,
                                      std::int16_t row, std::FILE* out);

// Where a row's field lives.
enum class Area : std::uint8_t {
    None,      // the handler knows its fields itself
    System,    // config.system
    Radio,     // config.radio
    Pocsag,    // config.pocsag
    Phone,     // config.phone
    Image,     // config itself (the automatic-report interval and start time)
    Alarm,     // config.alarms[alarm source of kind, index1]
    Paging,    // config.paging_text[...]
    Overdial,  // config.overdial[...]
    Point,     // point index1 of kind (digital, counter, run time, analog)
    CallList,  // config.call_lists[index1 - 1]
};

// system_options gates.
enum class Gate : std::uint8_t {
    None,
    TwoTone,     // 0x0001
    Tap,         // 0x0002
    Calendar,    // 0x0004
    Paging,      // 0x0001 or 0x0002
    Bank,        // option bank of point index1
    BankPaging,  // both of the above
};

enum : std::uint8_t {
    BIND_NO_COMMAND = 0x01,        // read only on the unit: nothing is sent
    BIND_HEADING_ON_MARKER = 0x02, // heading only with the block marker (else every time)
    BIND_FILE_LINE = 0x04,         // of two rows sharing a field, the one written to files
    BIND_TWO_DIGITS = 0x08,        // message number sent in two digits without an index
    BIND_LENIENT_READ = 0x10,      // file read without a number stores 0 and succeeds
    BIND_UNSIGNED = 0x20,          // 32-bit field is unsigned
};

struct RowBinding {
    Area area;
    PointKind kind;
    std::uint16_t offset;   // of the field within the located record
    std::int16_t cap;       // text capacity
    Gate gate;
    std::uint8_t flags;
    std::int8_t read_width; // width of the read conversion, 0 = none
    const char* heading;    // written before the line in MODE_WRITE_FILE
};

// What a value of the row may be, in the form a settings file writes it.
enum class ParamKind : std::uint8_t {
    None,      // no value of its own (a composite unit record, the end of the table)
    Number,    // min..max; `parts` numbers on one line, up to `places` decimals; `length`
               // digits exactly when not 0
    Text,      // at most `length` characters
    Date,      // MM/DD/YY, 00/00/00 for none
    Time,      // H:MM, hours 0..max
    Choice,    // a number min..max, or one of `words` ('|' between them)
    Flags,     // any of `words`, each at most once, blanks between
    Password,  // a text of at most `length` characters, masked when shown
    User,      // name (`length` characters), password (min digits), access level 0..max
    PagerId,   // "N. ID": the service min..max and at most `length` characters (the ID
               // alone in files before version 2.0)
};

struct ValueSpec {
    ParamKind kind = ParamKind::None;
    double min = 0.0;
    double max = 0.0;
    std::int16_t length = 0;
    std::uint8_t parts = 1;
    std::uint8_t places = 0;
    const char* words = nullptr;
};

struct ParamRow {
    const char* code;      // three digits, "" for settings-file-only rows
    const char* label;     // "" for unit-only rows
    std::int16_t count1;
    std::int16_t count2;
    std::int16_t count3;
    float min_version;
    ParamHandler handler;
    RowBinding bind;
    ValueSpec value;
    bool secret;           // a password: masked unless asked for
};

} // namespace kova
