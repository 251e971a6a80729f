#include "config/param_table.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "config/config_image.h"
#include "config/param_handlers.h"

namespace kova {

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
