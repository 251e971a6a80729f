/*
 * Turns the byte stream of a telnet connection into the plain characters of a serial line and
 * back, and asks the far end to set up its serial line through the COM port option. Incoming bytes
 * go through receive(), which splits off commands, lets the option handlers answer them and leaves
 * their answers in reply for the caller to send. Outgoing characters go through send_data(), while
 * settings and purges are framed as subnegotiations. Two tables hold the state of every option,
 * one for our side and one for the server's, and decide whether a command gets an answer. Nothing
 * here does any I/O: output is appended to the caller's strings.
 */
#include "platform/port/telnet_codec.h"

namespace kova {

using namespace telnet;

namespace {

void command(unsigned char verb, unsigned char opt, std::string& out) {
    out.push_back(static_cast<char>(IAC));
    out.push_back(static_cast<char>(verb));
    out.push_back(static_cast<char>(opt));
}

} // namespace

// With every option at NO, a server that speaks before start() gets its offers and requests
// answered. The tables have 256 entries, so any option byte indexes them directly.
TelnetCodec::TelnetCodec(bool with_com_port) : with_com_port_(with_com_port) {
    for (int i = 0; i < 256; ++i) us_[i] = him_[i] = NO;
}

bool TelnetCodec::wanted_by_us(unsigned char opt) const {
    return opt == OPT_BINARY || opt == OPT_SGA || (opt == OPT_COM_PORT && with_com_port_);
}

// The COM port option is missing here on purpose: it is accepted only as something the client
// performs, so a server offering it is refused with DONT.
bool TelnetCodec::wanted_from_him(unsigned char opt) const {
    return opt == OPT_BINARY || opt == OPT_SGA;
}

void TelnetCodec::start(std::string& out) {
    // Asked once: an answer that agrees is not answered again, so nothing can loop.
    us_[OPT_BINARY] = us_[OPT_SGA] = WANT_YES;
    him_[OPT_BINARY] = him_[OPT_SGA] = WANT_YES;
    command(WILL, OPT_BINARY, out);
    command(DO, OPT_BINARY, out);
    command(WILL, OPT_SGA, out);
    command(DO, OPT_SGA, out);
    if (with_com_port_) {
        // Stays at asked until a DO or DONT for this option comes through receive().
        us_[OPT_COM_PORT] = WANT_YES;
        com_port_ = ComPort::asked;
        command(WILL, OPT_COM_PORT, out);
    }
}

// The server offers to perform an option.
void TelnetCodec::on_will(unsigned char opt, std::string& reply) {
    // An option left at WANT_YES by start() turns to YES without a reply. An unwanted one stays at
    // NO, so each further offer of it is refused again.
    if (wanted_from_him(opt)) {
        if (him_[opt] == NO) command(DO, opt, reply);   // an offer: agree
        him_[opt] = YES;                                 // or the answer to our DO
    } else if (him_[opt] == NO) {
        command(DONT, opt, reply);   // echo and the rest: the line's bytes come back unchanged
    }
}

void TelnetCodec::on_wont(unsigned char opt, std::string& reply) {
    if (him_[opt] == YES) command(DONT, opt, reply);   // it stops: acknowledge
    him_[opt] = NO;                                     // a refusal of our DO needs no answer
}

// The server asks the client to perform an option.
void TelnetCodec::on_do(unsigned char opt, std::string& reply) {
    if (wanted_by_us(opt)) {
        if (us_[opt] == NO) command(WILL, opt, reply);
        us_[opt] = YES;
        // Reached by the answer to our WILL and by an unprompted DO alike.
        if (opt == OPT_COM_PORT) com_port_ = ComPort::agreed;
    } else if (us_[opt] == NO) {
        command(WONT, opt, reply);
    }
}

void TelnetCodec::on_dont(unsigned char opt, std::string& reply) {
    if (us_[opt] == YES) command(WONT, opt, reply);
    us_[opt] = NO;
    // Covers a refusal of our WILL as well as an option withdrawn after it was agreed.
    if (opt == OPT_COM_PORT && with_com_port_) com_port_ = ComPort::refused;
}

void TelnetCodec::on_subnegotiation() {
    // The first byte is the option and the second the command, so anything shorter carries no
    // command.
    if (sb_len_ < 2 || sb_[0] != OPT_COM_PORT) return;   // other options' texts are not ours
    const unsigned char cmd = sb_[1];
    const unsigned char* v = sb_ + 2;
    const int n = sb_len_ - 2;
    switch (cmd) {
    case SERVER_OFFSET + SET_BAUDRATE:
        if (n >= 4) {
            // Most significant byte first: 0, 0, 37, 128 gives 37 * 256 + 128 = 9600.
            answered_speed_ = (std::uint32_t{v[0]} << 24) | (std::uint32_t{v[1]} << 16) |
                              (std::uint32_t{v[2]} << 8) | v[3];
            // The count tells a fresh answer from an old one even when the speed is the same.
            ++speed_answers_;
        }
        break;
    case SERVER_OFFSET + NOTIFY_LINESTATE:
        if (n >= 1) {
            line_state_ = v[0];
            ++line_state_notes_;
        }
        break;
    case SERVER_OFFSET + NOTIFY_MODEMSTATE:
        if (n >= 1) {
            modem_state_ = v[0];
            ++modem_state_notes_;
        }
        break;
    case SERVER_OFFSET + FLOWCONTROL_SUSPEND: suspended_ = true; break;
    case SERVER_OFFSET + FLOWCONTROL_RESUME: suspended_ = false; break;
    case SERVER_OFFSET + PURGE_DATA: ++purge_answers_; break;
    default: break;   // answers to the other settings, a signature: nothing depends on them
    }
}

// The parse state is kept between calls, so a command may be split anywhere across reads. Each
// input byte yields at most one character, so data needs room for n.
int TelnetCodec::receive(const unsigned char* in, int n, char* data, std::string& reply) {
    int out = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = in[i];
        switch (parse_) {
        case Parse::cr:
            // Set before the fall-through, because the byte after the CR, when not NUL, is handled
            // as ordinary data and may itself be a CR or IAC.
            parse_ = Parse::data;
            if (c == 0) break;   // CR NUL is a bare CR
            [[fallthrough]];
        case Parse::data:
            if (c == IAC) {
                parse_ = Parse::iac;
            } else {
                data[out++] = static_cast<char>(c);
                // In binary mode a NUL after CR is real data and must not be dropped.
                if (c == '\r' && !binary_in()) parse_ = Parse::cr;
            }
            break;
        case Parse::iac:
            switch (c) {
            case IAC:
                data[out++] = static_cast<char>(IAC);
                parse_ = Parse::data;
                break;
            case WILL: parse_ = Parse::will; break;
            case WONT: parse_ = Parse::wont; break;
            case DO: parse_ = Parse::do_; break;
            case DONT: parse_ = Parse::dont; break;
            case SB:
                sb_len_ = 0;
                parse_ = Parse::sb;
                break;
            default: parse_ = Parse::data; break;   // NOP, go-ahead, break and the like
            }
            break;
        case Parse::will: on_will(c, reply); parse_ = Parse::data; break;
        case Parse::wont: on_wont(c, reply); parse_ = Parse::data; break;
        case Parse::do_: on_do(c, reply); parse_ = Parse::data; break;
        case Parse::dont: on_dont(c, reply); parse_ = Parse::data; break;
        case Parse::sb:
            if (c == IAC) {
                parse_ = Parse::sb_iac;
            } else if (sb_len_ < static_cast<int>(sizeof sb_)) {
                sb_[sb_len_++] = c;   // a longer text (a signature) is cut: nothing reads it
            }
            break;
        case Parse::sb_iac:
            if (c == IAC) {
                // A doubled IAC inside the text stands for one value byte of 255 and does not end
                // it.
                if (sb_len_ < static_cast<int>(sizeof sb_)) sb_[sb_len_++] = IAC;
                parse_ = Parse::sb;
            } else {
                // IAC SE ends it; any other command after IAC ends it as well.
                on_subnegotiation();
                parse_ = Parse::data;
            }
            break;
        }
    }
    return out;
}

// An IAC in the data is doubled so that it isn't taken for a command. Outside binary mode a bare
// CR is followed by NUL, while CR LF goes out as it is. Only this call's data is looked at, so a
// CR at its end counts as bare.
void TelnetCodec::send_data(const char* data, int n, std::string& out) const {
    const bool binary = binary_out();
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        out.push_back(static_cast<char>(c));
        if (c == IAC)
            out.push_back(static_cast<char>(IAC));
        else if (c == '\r' && !binary && !(i + 1 < n && data[i + 1] == '\n'))
            out.push_back('\0');
    }
}

void TelnetCodec::com_port_command(unsigned char cmd, const unsigned char* value, int n,
                                   std::string& out) {
    out.push_back(static_cast<char>(IAC));
    out.push_back(static_cast<char>(SB));
    out.push_back(static_cast<char>(OPT_COM_PORT));
    out.push_back(static_cast<char>(cmd));
    // Only the value bytes can need doubling: a 255 among them would otherwise look like the start
    // of the closing IAC SE.
    for (int i = 0; i < n; ++i) {
        out.push_back(static_cast<char>(value[i]));
        if (value[i] == IAC) out.push_back(static_cast<char>(IAC));
    }
    out.push_back(static_cast<char>(IAC));
    out.push_back(static_cast<char>(SE));
}

// Sends five separate commands without waiting for answers; of these, only the speed's answer is
// recorded by on_subnegotiation().
void TelnetCodec::line_settings(unsigned speed, int data_bits, char parity, int stop_bits,
                                std::string& out) {
    // Network byte order whatever the host's: 19200 goes out as 0, 0, 75, 0.
    const unsigned char baud[4] = {static_cast<unsigned char>(speed >> 24),
                                   static_cast<unsigned char>(speed >> 16),
                                   static_cast<unsigned char>(speed >> 8),
                                   static_cast<unsigned char>(speed)};
    com_port_command(SET_BAUDRATE, baud, 4, out);
    const unsigned char size = static_cast<unsigned char>(data_bits);
    com_port_command(SET_DATASIZE, &size, 1, out);
    // Any letter other than O or E, in either case, means no parity.
    unsigned char par = 1;   // none
    if (parity == 'O' || parity == 'o') par = 2;
    if (parity == 'E' || parity == 'e') par = 3;
    com_port_command(SET_PARITY, &par, 1, out);
    const unsigned char stop = stop_bits == 2 ? 2 : 1;
    com_port_command(SET_STOPSIZE, &stop, 1, out);
    const unsigned char no_flow = 1;
    com_port_command(SET_CONTROL, &no_flow, 1, out);
}

// The server's answer shows as a rise in purge_answers_ once receive() has taken it in.
void TelnetCodec::purge(unsigned char what, std::string& out) { com_port_command(PURGE_DATA, &what, 1, out); }

} // namespace kova
