#pragma once
// Received characters on their way from a port's device to its reader, a line at a time.
// Every transport feeds it what its device gave and answers waiting(), read() and the
// discards from it, so the rules are the same whatever carries the line:
//   - a line ends at CR or LF, and the end is kept in the data;
//   - only a whole line is readable (release_line); a line that fills the buffer without
//     an end is handed over as it stands, as a tty's line input does;
//   - the characters of a line not yet ended become readable when a wait asking for them
//     times out (release_all);
//   - read() takes from the readable part only; what lies behind it waits its turn.
#include <cstring>

namespace kova {

class ReplyLineBuffer {
public:
    static constexpr int capacity = 4096;

    // Where the device's next characters go: up to room() of them at space(), then
    // commit(n). Makes room first by moving what is unread to the front once the read
    // part takes half of the buffer.
    char* space() {
        if (start_ > 0 && end_ > capacity / 2) compact();
        return data_ + end_;
    }
    int room() const { return capacity - end_; }
    void commit(int n) { end_ += n; }
    // Copies in as much of data as there is room for; returns how much.
    int append(const char* data, int n) {
        space();
        const int k = n < room() ? n : room();
        std::memcpy(data_ + end_, data, static_cast<std::size_t>(k));
        end_ += k;
        return k;
    }

    // Makes the next line readable once it has ended. Returns what is readable.
    int release_line();
    // A wait for the rest of the line timed out: whatever came of it is readable.
    int release_all() {
        released_ = end_ - start_;
        scanned_ = 0;
        return released_;
    }

    int readable() const { return released_; }
    // Everything taken from the device and not yet read, readable or not.
    int held() const { return end_ - start_; }
    bool empty() const { return end_ == start_; }

    // Up to n readable characters into buf; returns how many.
    int read(char* buf, int n) {
        const int k = n < released_ ? (n < 0 ? 0 : n) : released_;
        std::memcpy(buf, data_ + start_, static_cast<std::size_t>(k));
        start_ += k;
        released_ -= k;
        if (start_ == end_) start_ = end_ = 0;
        return k;
    }

    // Drops everything held; true when there was something.
    bool clear() {
        const bool had = end_ > start_;
        start_ = end_ = released_ = scanned_ = 0;
        return had;
    }

private:
    void compact() {
        std::memmove(data_, data_ + start_, static_cast<std::size_t>(end_ - start_));
        end_ -= start_;
        start_ = 0;
    }

    char data_[capacity];
    int start_ = 0;      // [start_, end_) unread
    int end_ = 0;
    int released_ = 0;   // the first released_ of it readable
    int scanned_ = 0;    // data_[start_, start_ + scanned_) holds no line end
};

inline int ReplyLineBuffer::release_line() {
    if (released_ > 0) return released_;
    const int from = start_ + scanned_;
    for (int i = from; i < end_; ++i) {
        if (data_[i] == '\r' || data_[i] == '\n') {
            released_ = i - start_ + 1;
            scanned_ = 0;
            return released_;
        }
    }
    scanned_ = end_ - start_;
    if (start_ == 0 && end_ == capacity) release_all();
    return released_;
}

} // namespace kova
