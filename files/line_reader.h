#pragma once
// Buffered reading of text lines in bounded pieces, for the settings file and the journal.
// CR LF and LF both end a line and come back as a single "\n"; a lone CR is an ordinary
// character. Bytes are passed through as they are, NULs included.
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace kova {

struct LinePiece {
    int length = 0;         // characters stored, without the terminator
    bool ends_line = false; // the piece ended with a line end or at the end of the file
    long line_number = 0;   // 1-based number of the line the piece belongs to
};

class LineReader {
public:
    LineReader() = default;
    explicit LineReader(std::FILE* file) : file_(file) {}
    // Starts reading another file from its current position.
    void attach(std::FILE* file) { file_ = file; pos_ = len_ = 0; line_ = 1; }

    // Reads at most max characters into buf (a char[max + 1]), stopping after a line end.
    // Returns 0 when nothing was left to read.
    int read_piece(char* buf, int max, LinePiece& piece);
    // Drops what is left of the current line, line end included.
    void skip_rest_of_line();
    bool at_end();

private:
    int get();
    int peek();
    bool read_more();

    std::FILE* file_ = nullptr;
    unsigned char buffer_[8192];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    long line_ = 1;
};

// White space as scanf skips it.
inline bool is_scan_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// "%2d" at p: white space, then at most two characters of optional sign and digits.
// Advances p past what was taken; false (value unchanged) when no digit was found.
bool scan_decimal2(const char*& p, std::int16_t& value);

} // namespace kova
