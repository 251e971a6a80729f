#pragma once
// Telnet framing of a network serial port: 0xFF data bytes escaped both ways, the option
// negotiation answered without loops, and the COM port control option (setting the remote
// line's speed, data bits, parity and stop bits, purging its buffers, its notifications).
// Pure byte work, no descriptors: the network port feeds it what it receives and sends
// what it asks for, and the tests feed it tables of byte streams.
#include <cstdint>
#include <string>

namespace kova {

namespace telnet {
constexpr unsigned char SE = 240;
constexpr unsigned char NOP = 241;
constexpr unsigned char SB = 250;
constexpr unsigned char WILL = 251;
constexpr unsigned char WONT = 252;
constexpr unsigned char DO = 253;
constexpr unsigned char DONT = 254;
constexpr unsigned char IAC = 255;

constexpr unsigned char OPT_BINARY = 0;
constexpr unsigned char OPT_ECHO = 1;
constexpr unsigned char OPT_SGA = 3;
constexpr unsigned char OPT_COM_PORT = 44;

// Commands of the COM port option, client to server; the server answers with the same
// number plus SERVER_OFFSET.
constexpr unsigned char SET_BAUDRATE = 1;
constexpr unsigned char SET_DATASIZE = 2;
constexpr unsigned char SET_PARITY = 3;
constexpr unsigned char SET_STOPSIZE = 4;
constexpr unsigned char SET_CONTROL = 5;
constexpr unsigned char NOTIFY_LINESTATE = 6;
constexpr unsigned char NOTIFY_MODEMSTATE = 7;
constexpr unsigned char FLOWCONTROL_SUSPEND = 8;
constexpr unsigned char FLOWCONTROL_RESUME = 9;
constexpr unsigned char PURGE_DATA = 12;
constexpr unsigned char SERVER_OFFSET = 100;

// PURGE_DATA values: what the server received from the line, what it has yet to send on it.
constexpr unsigned char PURGE_RECEIVED = 1;
constexpr unsigned char PURGE_TRANSMIT = 2;
} // namespace telnet

class TelnetCodec {
public:
    enum class ComPort { unasked, asked, agreed, refused };

    // with_com_port: the client asks for the COM port option (an rfc2217 port); a plain
    // telnet framing refuses it when the server offers it.
    explicit TelnetCodec(bool with_com_port = true);

    // What the client says first: binary both ways, no go-ahead, and the COM port option.
    void start(std::string& out);

    // Decodes n received bytes: the data bytes go to data (room for n), what the
    // negotiation answers is appended to reply. Sequences may be split anywhere between two
    // calls. Returns the number of data bytes.
    int receive(const unsigned char* in, int n, char* data, std::string& reply);

    // Appends the data, escaped (and CR followed by NUL while the server has not agreed to
    // binary input), to out.
    void send_data(const char* data, int n, std::string& out) const;

    // Appends one COM port command with its value bytes.
    static void com_port_command(unsigned char command, const unsigned char* value, int n,
                                 std::string& out);
    // The line settings as commands: speed, data bits, parity ('N', 'E', 'O'), stop bits,
    // and no flow control.
    static void line_settings(unsigned speed, int data_bits, char parity, int stop_bits,
                              std::string& out);
    static void purge(unsigned char what, std::string& out);

    ComPort com_port() const { return com_port_; }
    // What the server's answers and notifications said, for the port and the tests.
    std::uint32_t answered_speed() const { return answered_speed_; }
    int speed_answers() const { return speed_answers_; }
    int purge_answers() const { return purge_answers_; }
    int line_state_notes() const { return line_state_notes_; }
    int modem_state_notes() const { return modem_state_notes_; }
    unsigned char line_state() const { return line_state_; }
    unsigned char modem_state() const { return modem_state_; }
    // The server asked the client to hold its data (flow control suspend) and not yet resumed.
    bool suspended() const { return suspended_; }
    bool binary_in() const { return him_[telnet::OPT_BINARY] == YES; }
    bool binary_out() const { return us_[telnet::OPT_BINARY] == YES; }

private:
    enum State : unsigned char { NO, YES, WANT_YES };
    enum class Parse { data, cr, iac, will, wont, do_, dont, sb, sb_iac };

    bool wanted_by_us(unsigned char opt) const;
    bool wanted_from_him(unsigned char opt) const;
    void on_will(unsigned char opt, std::string& reply);
    void on_wont(unsigned char opt, std::string& reply);
    void on_do(unsigned char opt, std::string& reply);
    void on_dont(unsigned char opt, std::string& reply);
    void on_subnegotiation();

    bool with_com_port_;
    Parse parse_ = Parse::data;
    State us_[256];    // options the client performs
    State him_[256];   // options the server performs
    ComPort com_port_ = ComPort::unasked;
    unsigned char sb_[64];
    int sb_len_ = 0;
    std::uint32_t answered_speed_ = 0;
    int speed_answers_ = 0;
    int purge_answers_ = 0;
    int line_state_notes_ = 0;
    int modem_state_notes_ = 0;
    unsigned char line_state_ = 0;
    unsigned char modem_state_ = 0;
    bool suspended_ = false;
};

} // namespace kova
