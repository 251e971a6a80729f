/*
 * Splits a file into lines, or pieces of long ones, and scans short decimal fields. Characters
 * pass through one buffer that peek refills when used up. Pieces and skipping share the line
 * count, which rises only at a newline.
 */
#include "files/line_reader.h"

namespace kova {

bool LineReader::read_more() {
    if (!file_) return false;
    len_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    pos_ = 0;
    return len_ > 0;
}

int LineReader::peek() {
    if (pos_ == len_ && !read_more()) return EOF;
    return buffer_[pos_];
}

int LineReader::get() {
    int c = peek();
    if (c != EOF) ++pos_;
    return c;
}

bool LineReader::at_end() { return peek() == EOF; }

// buf needs max + 1 bytes, for the closing zero.
int LineReader::read_piece(char* buf, int max, LinePiece& piece) {
    piece.length = 0;
    piece.ends_line = false;
    piece.line_number = line_;
    if (at_end()) {
        buf[0] = '\0';
        return 0;
    }
    int n = 0;
    while (n < max) {
        int c = get();
        if (c == EOF) {
            piece.ends_line = true;
            break;
        }
        // peek may refill the buffer, so a CR LF pair split across two reads still becomes one
        // newline; a lone CR is kept.
        if (c == '\r' && peek() == '\n') c = get();
        buf[n++] = static_cast<char>(c);
        if (c == '\n') {
            piece.ends_line = true;
            ++line_;
            break;
        }
    }
    // A last line of exactly max characters without a newline still counts as ended.
    if (!piece.ends_line && at_end()) piece.ends_line = true;
    buf[n] = '\0';
    piece.length = n;
    return 1;
}

void LineReader::skip_rest_of_line() {
    for (;;) {
        int c = get();
        if (c == EOF) return;
        if (c == '\n') {
            ++line_;
            return;
        }
    }
}

bool scan_decimal2(const char*& p, std::int16_t& value) {
    while (is_scan_space(*p)) ++p;
    // The sign uses up one place: "-12" gives -1 and leaves p at the 2.
    int width = 2;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
        --width;
    }
    int n = 0;
    int digits = 0;
    while (width > 0 && *p >= '0' && *p <= '9') {
        n = n * 10 + (*p - '0');
        ++p;
        --width;
        ++digits;
    }
    if (digits == 0) return false;
    value = static_cast<std::int16_t>(negative ? -n : n);
    return true;
}

} // namespace kova
