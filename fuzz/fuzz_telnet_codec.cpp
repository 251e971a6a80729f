// What a network serial server sends, as the telnet framing takes it in. The first byte
// chooses where the stream is cut into reads; the rest is the stream. Decoding in pieces
// must give the same data and the same answers as decoding it whole, and never more data
// than came in.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/port/telnet_codec.h"

namespace {

struct Decoded {
    std::string data, reply;
    int speed_answers = 0;
    kova::TelnetCodec::ComPort com_port{};
};

Decoded decode(const std::uint8_t* in, std::size_t n, std::size_t piece) {
    kova::TelnetCodec codec;
    std::string start;
    codec.start(start);
    Decoded d;
    std::string out(n, '\0');
    for (std::size_t at = 0; at < n; at += piece) {
        const std::size_t len = n - at < piece ? n - at : piece;
        const int k = codec.receive(in + at, static_cast<int>(len), out.data(), d.reply);
        if (k < 0 || static_cast<std::size_t>(k) > len) std::abort();
        d.data.append(out, 0, static_cast<std::size_t>(k));
    }
    d.speed_answers = codec.speed_answers();
    d.com_port = codec.com_port();
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = data[0] % 16 + 1;
    const Decoded whole = decode(data + 1, size - 1, size);
    const Decoded cut = decode(data + 1, size - 1, piece);
    if (whole.data != cut.data || whole.reply != cut.reply || whole.speed_answers != cut.speed_answers ||
        whole.com_port != cut.com_port)
        std::abort();
    return 0;
}
