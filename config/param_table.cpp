/*
 * Holds the table of all parameters, one row for each command code or file label, and the code
 * that walks it, looks rows up and prints their labels. A walk starts in walk_table, where a
 * Walker turns the three counts of each row into nested loops over index1 and index2. For every
 * row it reaches, it calls the caller's step or, without one, the row's own handler through
 * call_row_handler, and it stops at the first result other than 1. The lookups and the start of
 * each group hold rows back by comparing min_version with the global system_version, which must
 * therefore be set beforehand. The order of the rows is part of the logic, since groups are
 * recognised by neighbouring rows with matching counts.
 */
#include "config/param_table.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "config/config_image.h"
#include "config/param_handlers.h"

namespace kova {

// clang-format off
const ParamRow ParamTable[PARAM_ROW_COUNT] = {
    /*   0 */ {"002", "SYSTEM TYPE", 1, 1, 1, 1.0f, h_system_type},
    /*   1 */ {"119", "SYSTEM NAME", 1, 1, 1, 1.0f, h_text},
    /*   2 */ {"003", "SYSTEM VERSION", 1, 1, 1, 1.0f, h_version},
    /*   3 */ {"004", "SYSTEM OPTIONS", 1, 1, 1, 1.0f, h_integer},
    /*   4 */ {"106", "SYSTEM ID MESSAGE", 1, 1, 1, 1.0f, h_message},
    /*   5 */ {"107", "MAIL BOX LENGTH", 1, 1, 1, 1.0f, h_integer},
    /*   6 */ {"215", "TOTAL VOICE MEMORY", 1, 1, 1, 1.0f, h_read_only_int},
    /*   7 */ {"215", "REMAINING VOICE MEMORY", 1, 1, 1, 1.0f, h_read_only_int},
    /*   8 */ {"108", "MENU TIMEOUT", 1, 1, 1, 1.0f, h_integer},
    /*   9 */ {"110", "RS232 BAUD RATE", 1, 1, 1, 1.0f, h_rs232_speed},
    /*  10 */ {"102", "PRINTER ENABLE (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer},
    /*  11 */ {"104", "HOLIDAYS", 20, 1, 1, 1.0f, h_holiday},
    /*  12 */ {"118", "", 20, 1, 1, 1.0f, h_user_name},
    /*  13 */ {"105", "USERS", 20, 1, 1, 1.0f, h_user},
    /*  14 */ {"120", "ALLS WELL ENABLE (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer},
    /*  15 */ {"121", "ALLS WELL INTERVAL", 1, 1, 1, 1.0f, h_hours_minutes},
    /*  16 */ {"122", "ALLS WELL START TIME", 1, 1, 1, 1.0f, h_hours_minutes},
    /*  17 */ {"123", "ALLS WELL CALL LISTS", 1, 1, 1, 1.0f, h_call_lists},
    /*  18 */ {"124", "ALLS WELL VOICE MSG NUMBER", 1, 1, 1, 1.0f, h_message},
    /*  19 */ {"125", "ALLS WELL VOICE MSG ALARM NUMBER", 1, 1, 1, 1.0f, h_message},
    /*  20 */ {"126", "ALLS WELL PAGING TEXT", 1, 1, 1, 1.0f, h_text},
    /*  21 */ {"127", "ALLS WELL OVERDIAL", 1, 1, 1, 1.0f, h_text},
    /*  22 */ {"130", "PANIC ENABLE (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer},
    /*  23 */ {"131", "PANIC CALL LISTS", 1, 1, 1, 1.0f, h_call_lists},
    /*  24 */ {"132", "PANIC VOICE MSG NUMBER", 1, 1, 1, 1.0f, h_message},
    /*  25 */ {"133", "PANIC VOICE MSG ALARM NUMBER", 1, 1, 1, 1.0f, h_message},
    /*  26 */ {"134", "PANIC PAGING TEXT", 1, 1, 1, 1.0f, h_text},
    /*  27 */ {"135", "PANIC OVERDIAL", 1, 1, 1, 1.0f, h_text},
    /*  28 */ {"140", "POWER LOSS ENABLE (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer},
    /*  29 */ {"141", "POWER LOSS SELF CLEAR (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer},
    /*  30 */ {"142", "POWER LOSS CALL LISTS", 1, 1, 1, 1.0f, h_call_lists},
    /*  31 */ {"143", "POWER LOSS VOICE MSG NUMBER", 1, 1, 1, 1.0f, h_message},
    /*  32 */ {"144", "POWER LOSS VOICE MSG ALARM NUMBER", 1, 1, 1, 1.0f, h_message},
    /*  33 */ {"145", "POWER LOSS PAGING TEXT", 1, 1, 1, 1.0f, h_text},
    /*  34 */ {"146", "POWER LOSS OVERDIAL", 1, 1, 1, 1.0f, h_text},
    /*  35 */ {"150", "LOW BATTERY ENABLE (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer},
    /*  36 */ {"151", "LOW BATTERY SELF CLEAR (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer},
    /*  37 */ {"152", "LOW BATTERY CALL LISTS", 1, 1, 1, 1.0f, h_call_lists},
    /*  38 */ {"153", "LOW BATTERY VOICE MSG NUMBER", 1, 1, 1, 1.0f, h_message},
    /*  39 */ {"154", "LOW BATTERY VOICE MSG ALARM NUMBER", 1, 1, 1, 1.0f, h_message},
    /*  40 */ {"155", "LOW BATTERY PAGING TEXT", 1, 1, 1, 1.0f, h_text},
    /*  41 */ {"156", "LOW BATTERY OVERDIAL", 1, 1, 1, 1.0f, h_text},
    /*  42 */ {"160", "HIGH TEMP ENABLE (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer},
    /*  43 */ {"161", "HIGH TEMP SELF CLEAR (1=ON 0=OFF)", 1, 1, 1, 1.0f, h_integer},
    /*  44 */ {"162", "HIGH TEMP CALL LISTS", 1, 1, 1, 1.0f, h_call_lists},
    /*  45 */ {"163", "HIGH TEMP VOICE MSG NUMBER", 1, 1, 1, 1.0f, h_message},
    /*  46 */ {"164", "HIGH TEMP VOICE MSG ALARM NUMBER", 1, 1, 1, 1.0f, h_message},
    /*  47 */ {"165", "HIGH TEMP PAGING TEXT", 1, 1, 1, 1.0f, h_text},
    /*  48 */ {"166", "HIGH TEMP OVERDIAL", 1, 1, 1, 1.0f, h_text},
    /*  49 */ {"190", "RADIO ACCESS CODE", 1, 1, 1, 1.0f, h_text},
    /*  50 */ {"198", "RADIO VOICE PROMPTS (1=YES 0=NO)", 1, 1, 1, 1.0f, h_integer},
    /*  51 */ {"191", "RADIO TYPE (1=TRUNKED 0=CONVENTIONAL)", 1, 1, 1, 1.0f, h_integer},
    /*  52 */ {"193", "RADIO COR LEVEL (1=HIGH 0=LOW)", 1, 1, 1, 1.0f, h_integer},
    /*  53 */ {"192", "RADIO PRE-KEY DELAY", 1, 1, 1, 1.0f, h_tenths},
    /*  54 */ {"194", "RADIO BUSY DELAY", 1, 1, 1, 1.0f, h_tenths},
    /*  55 */ {"195", "TWO TONE TIMING", 1, 1, 1, 1.0f, h_integer},
    /*  56 */ {"196", "POCSAG BAUD RATE", 1, 1, 1, 1.0f, h_pocsag_speed},
    /*  57 */ {"", "POCSAG TYPE (ALPHA=1 NUMERIC=0)", 1, 1, 1, 0.0f, h_pocsag_type},
    /*  58 */ {"197", "POCSAG DATA INVERT (NORMAL=0 INVERT=1)", 1, 1, 1, 1.0f, h_integer},
    /*  59 */ {"170", "PHONE TYPE (0=TONE 1=PULSE)", 1, 1, 1, 1.0f, h_integer},
    /*  60 */ {"171", "DETECT RING (1=YES 0=NO)", 1, 1, 1, 1.0f, h_integer},
    /*  61 */ {"172", "DETECT ANSWER (1=YES 0=NO)", 1, 1, 1, 1.0f, h_integer},
    /*  62 */ {"173", "PAUSE LENGTH P=", 1, 1, 1, 1.0f, h_integer},
    /*  63 */ {"174", "RINGS TO ANSWER", 1, 1, 1, 1.0f, h_integer},
    /*  64 */ {"179", "PHONE VOICE PROMPTS (1=YES 0=NO)", 1, 1, 1, 1.0f, h_integer},
    /*  65 */ {"175", "TAP PHONE NUMBER", 1, 1, 1, 1.0f, h_tap_text},
    /*  66 */ {"176", "TAP PASSWORD", 1, 1, 1, 1.0f, h_tap_text},
    /*  67 */ {"177", "", 1, 1, 1, 1.0f, h_tap_parity},
    /*  68 */ {"178", "", 1, 1, 1, 1.0f, h_tap_baud},
    /*  69 */ {"175", "TAP PHONE NUMBER", 3, 1, 1, 2.0f, h_tap_text},
    /*  70 */ {"176", "TAP PASSWORD", 1, 3, 1, 2.0f, h_tap_text},
    /*  71 */ {"177", "", 1, 3, 1, 2.0f, h_tap_parity},
    /*  72 */ {"178", "", 1, 3, 1, 2.0f, h_tap_baud},
    /*  73 */ {"", "TAP FORMAT", 1, 3, 1, 2.0f, h_tap_format},
    /*  74 */ {"235", "DIGITAL INPUT", 64, 1, 1, 1.0f, h_point_name},
    /*  75 */ {"221", "IO MODE", 1, 64, 1, 1.0f, h_integer},
    /*  76 */ {"223", "DIGITAL ALARM (0=DISABLED 1=ENABLED)", 1, 64, 1, 1.0f, h_integer},
    /*  77 */ {"224", "DIGITAL SELF CLEAR (0=DISABLED 1=ENABLED)", 1, 64, 1, 1.0f, h_integer},
    /*  78 */ {"220", "DIGITAL IO IN USE (0=NO 1=YES)", 1, 64, 1, 1.0f, h_integer},
    /*  79 */ {"222", "DIGITAL ALARM DELAY", 1, 64, 1, 1.0f, h_delay},
    /*  80 */ {"222", "DIGITAL ALARM DELAY (x 0.1 sec)", 1, 64, 1, 1.0f, h_delay},
    /*  81 */ {"225", "DIGITAL CALL LISTS", 1, 64, 1, 1.0f, h_call_lists},
    /*  82 */ {"226", "DIGITAL NORMAL MESSAGE", 1, 64, 1, 1.0f, h_message},
    /*  83 */ {"227", "DIGITAL ALARM MESSAGE", 1, 64, 1, 1.0f, h_message},
    /*  84 */ {"228", "DIGITAL PAGING TEXT", 1, 64, 1, 1.0f, h_text},
    /*  85 */ {"229", "DIGITAL OVERDIAL", 1, 64, 1, 1.0f, h_text},
    /*  86 */ {"236", "DIGITAL NORMAL TEXT", 1, 64, 1, 1.0f, h_text},
    /*  87 */ {"237", "DIGITAL ALARM TEXT", 1, 64, 1, 1.0f, h_text},
    /*  88 */ {"275", "COUNTER INPUT", 16, 1, 1, 1.0f, h_point_name},
    /*  89 */ {"263", "COUNTER ALARM (0=DISABLED 1=ENABLED)", 1, 16, 1, 1.0f, h_integer},
    /*  90 */ {"264", "COUNTER SELF CLEAR (0=DISABLED 1=ENABLED)", 1, 16, 1, 1.0f, h_integer},
    /*  91 */ {"260", "COUNTER IN USE (0=NO 1=YES)", 1, 16, 1, 1.0f, h_integer},
    /*  92 */ {"261", "ALARM COUNT", 1, 16, 1, 1.0f, h_count},
    /*  93 */ {"262", "RESET COUNT", 1, 16, 1, 1.0f, h_count},
    /*  94 */ {"265", "COUNTER CALL LISTS", 1, 16, 1, 1.0f, h_call_lists},
    /*  95 */ {"266", "COUNTER NORMAL MESSAGE", 1, 16, 1, 1.0f, h_message},
    /*  96 */ {"267", "COUNTER ALARM MESSAGE", 1, 16, 1, 1.0f, h_message},
    /*  97 */ {"268", "COUNTER PAGING TEXT", 1, 16, 1, 1.0f, h_text},
    /*  98 */ {"269", "COUNTER OVERDIAL", 1, 16, 1, 1.0f, h_text},
    /*  99 */ {"295", "RUNTIME INPUT", 16, 1, 1, 1.0f, h_point_name},
    /* 100 */ {"283", "RUNTIME ALARM (0=DISABLED 1=ENABLED)", 1, 16, 1, 1.0f, h_integer},
    /* 101 */ {"284", "RUNTIME SELF CLEAR (0=DISABLED 1=ENABLED)", 1, 16, 1, 1.0f, h_integer},
    /* 102 */ {"280", "RUNTIME IN USE (0=NO 1=YES)", 1, 16, 1, 1.0f, h_integer},
    /* 103 */ {"281", "ALARM TIME", 1, 16, 1, 1.0f, h_hours_minutes},
    /* 104 */ {"282", "RESET TIME", 1, 16, 1, 1.0f, h_hours_minutes},
    /* 105 */ {"285", "RUNTIME CALL LISTS", 1, 16, 1, 1.0f, h_call_lists},
    /* 106 */ {"286", "RUNTIME NORMAL MESSAGE", 1, 16, 1, 1.0f, h_message},
    /* 107 */ {"287", "RUNTIME ALARM MESSAGE", 1, 16, 1, 1.0f, h_message},
    /* 108 */ {"288", "RUNTIME PAGING TEXT", 1, 16, 1, 1.0f, h_text},
    /* 109 */ {"289", "RUNTIME OVERDIAL", 1, 16, 1, 1.0f, h_text},
    /* 110 */ {"258", "ANALOG INPUT", 24, 1, 1, 1.0f, h_point_name},
    /* 111 */ {"241", "ANALOG TYPE (0=0-5VDC 1=4-20mA)", 1, 24, 1, 1.0f, h_integer},
    /* 112 */ {"248", "ANALOG ALARM (0=DISABLED 1=ENABLED)", 1, 24, 1, 1.0f, h_integer},
    /* 113 */ {"249", "ANALOG SELF CLEAR (0=DISABLED 1=ENABLED)", 1, 24, 1, 1.0f, h_integer},
    /* 114 */ {"240", "ANALOG IN USE (0=NO 1=YES)", 1, 24, 1, 1.0f, h_integer},
    /* 115 */ {"242", "LOW VALUE", 1, 24, 1, 1.0f, h_float},
    /* 116 */ {"243", "HIGH VALUE", 1, 24, 1, 1.0f, h_float},
    /* 117 */ {"244", "SET POINT", 1, 24, 1, 1.0f, h_float},
    /* 118 */ {"245", "HYSTERESIS", 1, 24, 1, 1.0f, h_float},
    /* 119 */ {"246", "ALARM LEVEL (1=LOW 0=HIGH)", 1, 24, 1, 1.0f, h_integer},
    /* 120 */ {"247", "ALARM DELAY", 1, 24, 1, 1.0f, h_integer},
    /* 121 */ {"259", "ENGINEERING UNITS", 1, 24, 1, 1.0f, h_units},
    /* 122 */ {"250", "ANALOG CALL LISTS", 1, 24, 1, 1.0f, h_call_lists},
    /* 123 */ {"251", "ANALOG NORMAL MESSAGE", 1, 24, 1, 1.0f, h_message},
    /* 124 */ {"252", "ANALOG ALARM MESSAGE", 1, 24, 1, 1.0f, h_message},
    /* 125 */ {"253", "ANALOG PAGING TEXT", 1, 24, 1, 1.0f, h_text},
    /* 126 */ {"254", "ANALOG OVERDIAL", 1, 24, 1, 1.0f, h_text},
    /* 127 */ {"320", "CALL LIST NAME", 10, 1, 1, 1.0f, h_call_list_name},
    /* 128 */ {"300", "ACKNOWLEDGE TYPE", 1, 10, 1, 1.0f, h_integer},
    /* 129 */ {"301", "REPEATS OF CALL LIST", 1, 10, 1, 1.0f, h_integer},
    /* 130 */ {"302", "PAUSE BETWEEN REPEATS", 1, 10, 1, 1.0f, h_integer},
    /* 131 */ {"303", "PAUSE BETWEEN CALLS", 1, 10, 1, 1.0f, h_integer},
    /* 132 */ {"304", "ENABLED DAYS", 1, 10, 1, 1.0f, h_day_set},
    /* 133 */ {"305", "ENABLED TIME", 1, 10, 1, 1.0f, h_time_of_day},
    /* 134 */ {"306", "DISABLED TIME", 1, 10, 1, 1.0f, h_time_of_day},
    /* 135 */ {"321", "", 1, 15, 1, 1.0f, h_call_name_unit},
    /* 136 */ {"310", "", 1, 1, 15, 1.0f, h_call_record},
    /* 137 */ {"", "CALL NAME", 1, 15, 1, 0.0f, h_call_name_file},
    /* 138 */ {"", "CALL TYPE", 1, 1, 15, 0.0f, h_call_type},
    /* 139 */ {"", "VOICE REPEATS", 1, 1, 15, 0.0f, h_voice_plays},
    /* 140 */ {"", "VOICE PLAYS", 1, 1, 15, 0.0f, h_voice_plays},
    /* 141 */ {"", "SIREN (1=ON 0=OFF)", 1, 1, 15, 0.0f, h_siren},
    /* 142 */ {"", "PHONE NUMBER", 1, 1, 15, 0.0f, h_phone_number},
    /* 143 */ {"", "TWO TONE FREQUENCIES A&B", 1, 1, 15, 0.0f, h_two_tone},
    /* 144 */ {"", "POCSAG PAGER CAPCODE", 1, 1, 15, 0.0f, h_capcode},
    /* 145 */ {"", "POCSAG PAGER FUNCTION CODE", 1, 1, 15, 0.0f, h_function_code},
    /* 146 */ {"", "TAP PAGER ID", 1, 1, 15, 0.0f, h_tap_pager_id},
    /* 147 */ {"219", "VOICE MESSAGE", 99, 1, 1, 1.0f, h_voice_message},
    /* 148 */ {"", "END CMD LIST", 1, 1, 1, 1.0f, h_end_list},
};
// clang-format on

namespace {

// One table serves two walks. Rows without a label, such as 135 and 136, are passed over in a
// label walk, and rows without a code, such as 137 to 146, in a code walk. Version is not
// considered here.
bool passes(WalkFilter filter, int row) {
    const ParamRow& r = ParamTable[row];
    return filter == WalkFilter::Label ? r.label[0] != '\0' : r.code[0] != '\0';
}

// The next row after row that passes the filter; never beyond the END CMD LIST row.
int next_passing(WalkFilter filter, int row) {
    // Steps before it tests, so the row passed in is never returned. It must lie below the END CMD
    // LIST row; starting from that row would run past it.
    do {
        ++row;
    } while (row < END_CMD_LIST_ROW && !passes(filter, row));
    return row;
}

// State of one walk, living on the stack of walk_table. It keeps a reference to the step, which
// has to outlive the walk. index2 keeps its last value after an inner block: from the second call
// list on, the outer rows are called with 15, so just the rows of an inner block may rely on it.
struct Walker {
    WalkFilter filter;
    const char* marker;
    std::FILE* out;
    const WalkStep& step;
    char text[PARAM_TEXT_SIZE];
    std::int16_t index2 = 1;

    // Leaves the marker in text for the next call only, as call empties the buffer afterwards. A
    // null marker gives an empty text.
    void put_marker() { copy_text(text, marker ? marker : "", PARAM_TEXT_SIZE - 1); }

    // The single place where a row is carried out. All calls share the one text buffer, so a step
    // that needs what a handler left there must take it before it returns.
    int call(int row, int index1, bool first, bool group_start) {
        WalkCall c{text, static_cast<std::int16_t>(index1), index2,
                   static_cast<std::int16_t>(row), first, group_start};
        int result = step ? step(c)
                          : call_row_handler(text, c.index1, c.index2, c.row, out);
        // Without this the next row would see the marker again, or the previous row's text as its
        // own input.
        text[0] = '\0';
        return result;
    }

    // Handles one group per turn of the outer loop. Row 127 has count1 10; rows 128 to 134 have
    // count2 10 and belong to it, and the rows with count3 15 form an inner block run 15 times for
    // each list. A code walk makes 8 + 15 * 2 = 38 calls per list, 380 in all; a label walk makes
    // 8 + 15 * 10 = 158 per list.
    int run() {
        int p = 0;
        for (;;) {
            // Only the head of a group is tested against system_version. Its members are called
            // without a test, and if the head is skipped they are tried here one by one as heads
            // of their own. They should therefore carry the head's version, as rows 69 to 73 do
            // with 2.0, so that they come and go together.
            while (p < END_CMD_LIST_ROW &&
                   (!passes(filter, p) || ParamTable[p].min_version > system_version))
                ++p;
            if (p >= END_CMD_LIST_ROW) return 1;
            put_marker();
            bool first = true;
            // Every pass over i1 ends on the same row, the first one after the group. count1 must
            // be at least 1: with 0 the loop below would not run, stop would remain p and the walk
            // would never end.
            int stop = p;
            const int count1 = ParamTable[p].count1;
            for (int i1 = 1; i1 <= count1; ++i1) {
                int r = p;
                for (;;) {
                    // In the outer rows first and group_start are set together. The first call of
                    // an inner block has first alone, which lets a step tell a new block inside a
                    // group from a new group.
                    int res = call(r, i1, first, first && r == p);
                    first = false;
                    if (res != 1) return res;
                    r = next_passing(filter, r);
                    if (r >= END_CMD_LIST_ROW) break;
                    // A count2 equal to the head's count1 marks a member of the group, which is
                    // called with the same index1. After row 74 with 64 points this takes in rows
                    // 75 to 87; row 88 has count2 1 and ends the group.
                    if (count1 > 1 && ParamTable[r].count2 == count1) continue;
                    const int count2 = ParamTable[r].count2;
                    // A count2 above 1 that differs from count1 opens an inner block. Each group
                    // can have one such block, at its end, because the pass over the group is left
                    // right after it.
                    if (count2 > 1) {
                        // Put again for each index1, so each call list announces its calls as a
                        // new block.
                        put_marker();
                        bool inner_first = true;
                        int q = r;
                        for (int i2 = 1; i2 <= count2; ++i2) {
                            index2 = static_cast<std::int16_t>(i2);
                            q = r;
                            for (;;) {
                                int res2 = call(q, i1, inner_first, false);
                                inner_first = false;
                                if (res2 != 1) return res2;
                                q = next_passing(filter, q);
                                // Rows whose count3 equals the block's count2 share index2 with
                                // its first row. In a label walk rows 138 to 146 follow 137 this
                                // way, and row 147 with count3 1 ends the block.
                                if (q >= END_CMD_LIST_ROW || ParamTable[q].count3 != count2) break;
                            }
                        }
                        // The group's end lies behind the inner block; without this the next turn
                        // of the outer loop would run the block's rows again as a group.
                        r = q;
                    }
                    break;
                }
                stop = r;
            }
            p = stop;
        }
    }
};

// The lookups test each row on its own, unlike a walk, which tests the head of a group.
bool version_allows(int row) { return ParamTable[row].min_version <= system_version; }

} // namespace

// Returns 1 when the walk reached the END CMD LIST row, otherwise the result that stopped it. The
// file is used only when step is empty; a step that writes has to know its own file.
int walk_table(WalkFilter filter, const char* marker, std::FILE* out, const WalkStep& step) {
    Walker w{filter, marker, out, step, {}};
    return w.run();
}

// The indexes and the file are passed on unchecked, so each handler has to judge them itself. The
// END CMD LIST row is accepted here, although a walk stops before calling it.
std::int16_t call_row_handler(char* text, std::int16_t index1, std::int16_t index2,
                              std::int16_t row, std::FILE* out) {
    if (row < 0 || row >= PARAM_ROW_COUNT || !text) return 0;
    return ParamTable[row].handler(text, index1, index2, row, out);
}

// Compares exactly, so blanks after the label prevent a match. Empty text is turned away first,
// since it would otherwise match the first row without a label, row 12. Where two rows share a
// label the lower one wins: TAP PHONE NUMBER gives row 65 and not 69. Not found is reported as the
// END CMD LIST row, which is a valid index, so callers must compare with it before using the row.
std::int16_t find_row_by_label(const char* text) {
    if (!text || !*text) return END_CMD_LIST_ROW;
    for (int r = 0; r < END_CMD_LIST_ROW; ++r)
        if (version_allows(r) && std::strcmp(ParamTable[r].label, text) == 0)
            return static_cast<std::int16_t>(r);
    return END_CMD_LIST_ROW;
}

// Works like the label search, with the same answer for no match. Code 222 stands in rows 79 and
// 80 and gives 79. The codes are compared as text, so 2 does not find 002.
std::int16_t find_row_by_code(const char* text) {
    if (!text || !*text) return END_CMD_LIST_ROW;
    for (int r = 0; r < END_CMD_LIST_ROW; ++r)
        if (version_allows(r) && std::strcmp(ParamTable[r].code, text) == 0)
            return static_cast<std::int16_t>(r);
    return END_CMD_LIST_ROW;
}

// Leading zeros vanish, so 002 gives 2. The result 0 covers both a row without a code and a row
// outside the table.
int row_code_number(std::int16_t row) {
    if (row < 0 || row >= PARAM_ROW_COUNT) return 0;
    return std::atoi(ParamTable[row].code);
}

namespace {
// Completes a label written by fprintf and passes its error on. A label of 50 or more characters
// gets no blank at all, so the value follows it directly.
int pad_label(std::FILE* out, int written) {
    if (written < 0) return written;
    if (written >= 50) return written;
    static const char blanks[] = "                                                  ";
    // 50 blanks and the terminator. With written 0 the fwrite below takes all 50, so a shorter
    // string would be read past its end.
    static_assert(sizeof blanks == 51);
    const std::size_t pad = static_cast<std::size_t>(50 - written);
    if (std::fwrite(blanks, 1, pad, out) != pad) return -1;
    return 50;
}

// The label of a line, "%s:" or "%s:  %d.", padded to 50 columns, put together by hand in
// one write: every line of a settings file and of the transfer log starts with one. Returns
// the characters written, negative on an error.
int put_label(std::FILE* out, const char* label, bool indexed, int index) {
    char text[128];
    const std::size_t length = std::strlen(label);
    // The 20 spare characters cover the colon, two blanks, up to 11 characters for an int such as
    // -2147483648 and the dot, 15 in all. Labels of up to 108 characters therefore fit the buffer.
    if (length + 20 > sizeof text) {   // longer than any label: the general form
        return pad_label(out, indexed ? std::fprintf(out, "%s:  %d.", label, index)
                                      : std::fprintf(out, "%s:", label));
    }
    std::memcpy(text, label, length);
    char* end = text + length;
    *end++ = ':';
    if (indexed) {
        *end++ = ' ';
        *end++ = ' ';
        end = std::to_chars(end, text + sizeof text - 1, index).ptr;   // room kept for the dot
        *end++ = '.';
    }
    while (end < text + 50) *end++ = ' ';
    // The buffer has no terminator, so the length comes from the pointers. IO MODE with index 3
    // takes 7 + 1 + 2 + 1 + 1 = 12 characters, and 38 blanks bring it to 50.
    const std::size_t n = static_cast<std::size_t>(end - text);
    return std::fwrite(text, 1, n, out) == n ? static_cast<int>(n) : -1;
}
} // namespace

// An index of 0 or below leaves the number out, which suits rows that exist once. A missing file
// or a bad row gives -1, the same as a failed write.
int print_label(std::FILE* out, std::int16_t row, int index) {
    if (!out || row < 0 || row >= PARAM_ROW_COUNT) return -1;
    return put_label(out, ParamTable[row].label, index > 0, index);
}

int print_label_indexed(std::FILE* out, std::int16_t row, int index) {
    if (!out || row < 0 || row >= PARAM_ROW_COUNT) return -1;
    return put_label(out, ParamTable[row].label, true, index);
}

// Works in place: drops leading white space, then cuts at max characters or at the first character
// outside printable ASCII, so a line end or an inner tab ends the text. Two blanks, 12 and a line
// end become 12. Trailing blanks stay, and a max of 0 or below empties the text.
char* trim_text(char* text, int max) {
    if (!text) return text;
    if (max < 0) max = 0;
    std::size_t lead = 0;
    while (text[lead] == ' ' || text[lead] == '\t' || text[lead] == '\n' ||
           text[lead] == '\v' || text[lead] == '\f' || text[lead] == '\r')
        ++lead;
    // The ranges overlap, which rules out memcpy; the extra 1 moves the terminator along.
    if (lead > 0) std::memmove(text, text + lead, std::strlen(text + lead) + 1);
    int i = 0;
    while (i < max && text[i] >= ' ' && text[i] <= '~') ++i;
    // The loop stops at the terminator too, so this never writes beyond the end of the given
    // string, even when max is larger than its buffer.
    text[i] = '\0';
    return text;
}

} // namespace kova
