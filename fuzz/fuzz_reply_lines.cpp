// A device's pieces and a reader's calls on the line buffer every port reads through, against
// a plain model of it: each input byte chooses the next call (and its size), a piece takes
// its bytes from the input. The buffer must hold exactly what came, in order, release a line
// up to its first CR or LF (or a full buffer as it stands), and never hand over more than it
// released or was asked for.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/port/reply_line_buffer.h"

namespace {

constexpr std::size_t capacity = kova::ReplyLineBuffer::capacity;

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kova::ReplyLineBuffer b;
    std::string held;          // what the buffer should hold unread
    std::size_t released = 0;  // how much of it should be readable
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t op = data[i++];
        const std::size_t arg = op / 6;
        switch (op % 6) {
        case 0:     // a piece from the input
        case 1: {   // a long piece without a line end
            std::string piece;
            if (op % 6 == 0) {
                const std::size_t n = std::min(size - i, arg + 1);
                piece.assign(reinterpret_cast<const char*>(data + i), n);
                i += n;
            } else {
                piece.assign(arg * 97, 'x');
            }
            b.space();
            const std::size_t room = static_cast<std::size_t>(b.room());
            check(room <= capacity - held.size());
            check(room >= std::min(capacity - held.size(), capacity / 2));
            const int k = b.append(piece.data(), static_cast<int>(piece.size()));
            check(static_cast<std::size_t>(k) == std::min(piece.size(), room));
            held.append(piece, 0, static_cast<std::size_t>(k));
            break;
        }
        case 2: {
            if (released == 0) {
                const std::size_t end = held.find_first_of("\r\n");
                if (end != std::string::npos)
                    released = end + 1;
                else if (held.size() == capacity)
                    released = capacity;
            }
            check(static_cast<std::size_t>(b.release_line()) == released);
            break;
        }
        case 3:
            released = held.size();
            check(static_cast<std::size_t>(b.release_all()) == released);
            break;
        case 4: {
            char buf[64];
            const std::size_t want = std::min(arg, sizeof buf);
            const int k = b.read(buf, static_cast<int>(want));
            check(static_cast<std::size_t>(k) == std::min(want, released));
            check(held.compare(0, static_cast<std::size_t>(k), buf, static_cast<std::size_t>(k)) == 0);
            held.erase(0, static_cast<std::size_t>(k));
            released -= static_cast<std::size_t>(k);
            break;
        }
        default:
            check(b.clear() == !held.empty());
            held.clear();
            released = 0;
            break;
        }
        check(static_cast<std::size_t>(b.held()) == held.size());
        check(static_cast<std::size_t>(b.readable()) == released);
        check(b.empty() == held.empty());
    }
    return 0;
}
