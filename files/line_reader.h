#pragma once
// Buffered reading of text lines in bounded pieces, for the settings file and the journal.
// CR LF and LF both end a line and come back as a single "\n"; a lone CR is an ordinary
// character. Bytes are passed through as they are, NULs included.
#include <cstddef>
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

} // namespace kova
