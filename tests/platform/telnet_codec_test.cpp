// The telnet framing of network serial ports, fed byte streams as a server sends them and
// cut at every place a read may end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/port/telnet_codec.h"
#include "platform/telnet_bytes.h"

namespace kova {
namespace {

using namespace telnet;

using test::bytes;

// Feeds the stream in pieces of the given sizes (the rest in one piece); returns the data.
std::string feed(TelnetCodec& codec, const std::string& stream, const std::vector<int>& cuts,
                 std::string& reply) {
    std::string data;
    std::size_t at = 0;
    // The buffer is exactly as long as the piece, so this relies on receive writing no more data
    // bytes than it is handed. The reply string is shared by all pieces, so the answers pile up in
    // it.
    auto piece = [&](std::size_t n) {
        std::string out(n, '\0');
        int k = codec.receive(reinterpret_cast<const unsigned char*>(stream.data() + at),
                              static_cast<int>(n), out.data(), reply);
        data.append(out, 0, static_cast<std::size_t>(k));
        at += n;
    };
    // A cut that would run past the end is skipped, not shortened, and later ones are still tried:
    // with 5 bytes and cuts 3, 4, 1 the pieces are 3 and 1, and the last byte is left for the
    // rest.
    for (int c : cuts)
        if (at + static_cast<std::size_t>(c) <= stream.size()) piece(static_cast<std::size_t>(c));
    // When the cuts use up the whole stream, receive is called once more with a length of 0 and
    // must then give no data.
    piece(stream.size() - at);
    return data;
}

// One row is a whole conversation on a fresh codec. The bytes that start() produces are not part
// of reply, and com_port is the state after the last byte; it stays at asked when the stream does
// not settle the option.
struct StreamCase {
    const char* what;
    std::string stream;    // what the server sends after the client's start
    std::string data;      // the line's bytes the client gets
    std::string reply;     // what the client answers
    TelnetCodec::ComPort com_port;
};

const std::vector<StreamCase>& stream_cases() {
    static const std::vector<StreamCase> cases = {
        {"plain reply", "12\r", "12\r", "", TelnetCodec::ComPort::asked},
        {"escaped 0xFF in data", bytes({'A', IAC, IAC, 'B', '\r'}), bytes({'A', IAC, 'B', '\r'}), "",
         TelnetCodec::ComPort::asked},
        {"a server's opening: echo refused, the rest agreed once",
         bytes({IAC, WILL, OPT_SGA, IAC, DO, OPT_SGA, IAC, WILL, OPT_ECHO, IAC, DONT, OPT_ECHO, IAC, DO,
                OPT_BINARY, IAC, WILL, OPT_BINARY, IAC, DO, OPT_COM_PORT}),
         "", bytes({IAC, DONT, OPT_ECHO}), TelnetCodec::ComPort::agreed},
        {"COM port option refused", bytes({IAC, DONT, OPT_COM_PORT, 'x'}), "x", "",
         TelnetCodec::ComPort::refused},
        {"an option nobody asked for is refused", bytes({IAC, DO, 24, IAC, WILL, 31}), "",
         bytes({IAC, WONT, 24, IAC, DONT, 31}), TelnetCodec::ComPort::asked},
        {"notifications between data",
         bytes({'4', IAC, SB, OPT_COM_PORT, SERVER_OFFSET + NOTIFY_MODEMSTATE, 0x30, IAC, SE, '2', IAC, SB,
                OPT_COM_PORT, SERVER_OFFSET + NOTIFY_LINESTATE, 0x60, IAC, SE, '\r'}),
         "42\r", "", TelnetCodec::ComPort::asked},
        {"IAC IAC inside a subnegotiation is one byte of it",
         bytes({IAC, SB, OPT_COM_PORT, SERVER_OFFSET + SET_BAUDRATE, 0, 0, IAC, IAC, IAC, IAC, IAC, SE, '\r'}),
         "\r", "", TelnetCodec::ComPort::asked},
        {"NOP and go-ahead vanish", bytes({'a', IAC, NOP, 'b', IAC, 249, '\r'}), "ab\r", "",
         TelnetCodec::ComPort::asked},
        {"another option's text is skipped", bytes({IAC, SB, 24, 1, 'v', 't', IAC, SE, 'k'}), "k", "",
         TelnetCodec::ComPort::asked},
    };
    return cases;
}

// The codec has to carry its parsing state from one receive call to the next, since a cut may fall
// between IAC and its command or inside a subnegotiation. A stream of 5 bytes is run six times:
// whole, byte by byte, and cut after 1, 2, 3 and 4 bytes.
TEST(TelnetCodec, StreamsDecodeTheSameWhereverTheReadsEnd) {
    for (const StreamCase& c : stream_cases()) {
        // Whole, byte by byte, and cut once at every position.
        std::vector<std::vector<int>> cut_sets = {{}, std::vector<int>(c.stream.size(), 1)};
        for (std::size_t k = 1; k < c.stream.size(); ++k) cut_sets.push_back({static_cast<int>(k)});
        for (const auto& cuts : cut_sets) {
            // Agreed options stay in the codec, so a second run on the same one would begin from
            // another state and could answer differently.
            TelnetCodec codec;
            std::string start;
            codec.start(start);
            std::string reply;
            EXPECT_EQ(feed(codec, c.stream, cuts, reply), c.data) << c.what;
            EXPECT_EQ(reply, c.reply) << c.what;
            EXPECT_EQ(codec.com_port(), c.com_port) << c.what;
        }
    }
}

TEST(TelnetCodec, ServerAnswersAndNotificationsAreKept) {
    TelnetCodec codec;
    std::string start, reply;
    codec.start(start);
    // 4800 answered, a modem state and a line state, a purge answer, suspend then resume.
    const std::string stream =
        bytes({IAC, SB, OPT_COM_PORT, SERVER_OFFSET + SET_BAUDRATE, 0, 0, 0x12, 0xC0, IAC, SE,
               IAC, SB, OPT_COM_PORT, SERVER_OFFSET + NOTIFY_MODEMSTATE, 0xB0, IAC, SE,
               IAC, SB, OPT_COM_PORT, SERVER_OFFSET + NOTIFY_LINESTATE, 0x60, IAC, SE,
               IAC, SB, OPT_COM_PORT, SERVER_OFFSET + PURGE_DATA, PURGE_RECEIVED, IAC, SE,
               IAC, SB, OPT_COM_PORT, SERVER_OFFSET + FLOWCONTROL_SUSPEND, IAC, SE});
    // The stream holds nothing but subnegotiations, so no data comes out. In pieces of one byte,
    // every value has to be put together over several calls.
    EXPECT_EQ(feed(codec, stream, std::vector<int>(stream.size(), 1), reply), "");
    // The speed comes as four bytes, highest first: 0x12 * 256 + 0xC0 = 4608 + 192 = 4800.
    EXPECT_EQ(codec.answered_speed(), 4800u);
    EXPECT_EQ(codec.speed_answers(), 1);
    EXPECT_EQ(codec.modem_state(), 0xB0);
    EXPECT_EQ(codec.modem_state_notes(), 1);
    EXPECT_EQ(codec.line_state(), 0x60);
    EXPECT_EQ(codec.purge_answers(), 1);
    EXPECT_TRUE(codec.suspended());
    const std::string resume = bytes({IAC, SB, OPT_COM_PORT, SERVER_OFFSET + FLOWCONTROL_RESUME, IAC, SE});
    feed(codec, resume, {}, reply);
    EXPECT_FALSE(codec.suspended());
    // The reply has gathered over both feeds: none of these server messages may draw an answer.
    EXPECT_EQ(reply, "");
}

TEST(TelnetCodec, NegotiationNeverAnswersItsOwnAnswerAgain) {
    // Agreeing twice, or a server repeating itself, must not start an exchange of replies.
    TelnetCodec codec;
    std::string start, reply;
    codec.start(start);
    feed(codec, bytes({IAC, DO, OPT_BINARY, IAC, WILL, OPT_BINARY, IAC, DO, OPT_BINARY, IAC, WILL, OPT_BINARY}),
         {}, reply);
    // After start() the server's DO and WILL count as answers to the client's own requests, so
    // even the first pair is agreed to in silence.
    EXPECT_EQ(reply, "");
    EXPECT_TRUE(codec.binary_in());
    EXPECT_TRUE(codec.binary_out());
    // The server stops binary: acknowledged once; then CR NUL is a bare CR again.
    feed(codec, bytes({IAC, WONT, OPT_BINARY, IAC, WONT, OPT_BINARY}), {}, reply);
    // Two WONTs give a single DONT, because only the first one changes the state.
    EXPECT_EQ(reply, bytes({IAC, DONT, OPT_BINARY}));
    reply.clear();
    // The cut after two bytes parts the first CR from its NUL, so the codec must remember the CR
    // across calls to drop the NUL. The CR LF at the end passes unchanged.
    EXPECT_EQ(feed(codec, bytes({'1', '\r', 0, '2', '\r', '\n'}), {2}, reply), "1\r2\r\n");
}

TEST(TelnetCodec, SentDataAndCommandsAreEscaped) {
    struct Case {
        bool binary;
        std::string data;
        std::string sent;
    };
    // IAC is doubled in both modes. Without binary, a CR that no LF follows gets a NUL after it,
    // also when it is the last byte given; the third row grows from 7 to 9 bytes this way.
    const std::vector<Case> cases = {
        {true, "\r\r000\r\n", "\r\r000\r\n"},
        {true, bytes({'a', IAC, 'b'}), bytes({'a', IAC, IAC, 'b'})},
        {false, "\r\r000\r\n", bytes({'\r', 0, '\r', 0, '0', '0', '0', '\r', '\n'})},
        {false, bytes({IAC, '\r'}), bytes({IAC, IAC, '\r', 0})},
    };
    for (const Case& c : cases) {
        TelnetCodec codec;
        std::string start, reply;
        codec.start(start);
        // The server's DO alone switches the sending direction to binary; its WILL would concern
        // what it sends itself.
        if (c.binary) feed(codec, bytes({IAC, DO, OPT_BINARY}), {}, reply);
        std::string out;
        codec.send_data(c.data.data(), static_cast<int>(c.data.size()), out);
        EXPECT_EQ(out, c.sent) << c.binary;
    }
    // A speed whose bytes hold 0xFF is escaped inside the command.
    std::string out;
    TelnetCodec::line_settings(0x1FF, 8, 'E', 2, out);
    // 0x1FF is sent as 0, 0, 1, 0xFF, and the 0xFF is doubled: 4 bytes of header, 5 of value and 2
    // of ending make the 11 compared here.
    EXPECT_EQ(out.substr(0, 11), bytes({IAC, SB, OPT_COM_PORT, SET_BAUDRATE, 0, 0, 1, IAC, IAC, IAC, SE}));
    // Even parity goes out as 3, while stop and data bits go out as their own numbers. These
    // searches ask only that each command is present, in any order.
    EXPECT_NE(out.find(bytes({IAC, SB, OPT_COM_PORT, SET_PARITY, 3, IAC, SE})), std::string::npos);
    EXPECT_NE(out.find(bytes({IAC, SB, OPT_COM_PORT, SET_STOPSIZE, 2, IAC, SE})), std::string::npos);
    EXPECT_NE(out.find(bytes({IAC, SB, OPT_COM_PORT, SET_DATASIZE, 8, IAC, SE})), std::string::npos);
}

TEST(TelnetCodec, PlainTelnetRefusesTheComPortOption) {
    TelnetCodec codec(false);
    std::string start, reply;
    codec.start(start);
    EXPECT_EQ(start.find(bytes({IAC, WILL, OPT_COM_PORT})), std::string::npos);
    feed(codec, bytes({IAC, DO, OPT_COM_PORT}), {}, reply);
    EXPECT_EQ(reply, bytes({IAC, WONT, OPT_COM_PORT}));
    // The state stays unasked, not refused: refused is what a codec that did ask reaches when the
    // server sends DONT.
    EXPECT_EQ(codec.com_port(), TelnetCodec::ComPort::unasked);
}

} // namespace
} // namespace kova
