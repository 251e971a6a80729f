#pragma once
// Serial ports reached over the network, named like devices:
//   rfc2217://HOST:PORT  telnet with the COM port control option: the speed, data bits,
//                        parity and stop bits of every open reach the remote line, and
//                        discarding input purges the server's buffer as well
//   tcp://HOST:PORT      raw TCP to a line whose settings are fixed on the server
// HOST is a name, an IPv4 address or an IPv6 literal in brackets ("[::1]").
//
// A port behaves as the tty does: received characters are handed over a line at a time,
// an unended line on a wait that times out (both through the ports' ReplyLineBuffer).
// What came behind a reply's line end in the same piece is held by the port, not the
// server: discard_held drops it. The connection is made once per hold: while
// a hold of the port (SerialPort::hold_device) lives, closing the port keeps the
// connection and its resolved address, and the next open of the same name takes them up
// again with the new settings, as the link's speed scan reopens the port at every speed.
#include <memory>
#include <string>

#include "platform/port/serial_port.h"

struct addrinfo;

namespace kova {

struct NetPortName {
    bool rfc2217 = false;
    std::string host;   // brackets of an IPv6 literal removed
    std::string port;
};

// True when the name has a network scheme (whether or not the rest is usable).
bool is_net_port_name(const char* name);
// Splits a network port name; false, with the reason in why, when it cannot be used.
bool parse_net_port_name(const char* name, NetPortName& out, std::string& why);

// Opens a network port; never null: check status(), and open_failure() for why it failed.
std::unique_ptr<SerialPort> open_net_serial_port(const char* name, char parity, int data_bits,
                                                 int stop_bits, unsigned speed);

// The longest a connection (the name lookup, the connect and the server's answer to the
// first settings) may take.
constexpr int NET_CONNECT_TIMEOUT_MS = 5000;

// The name lookup a connection makes (getaddrinfo's form and results) and its time limit;
// tests put a slow lookup and a short limit in their place. Null and 0 restore the system's
// lookup and NET_CONNECT_TIMEOUT_MS.
using NetNameLookup = int (*)(const char* host, const char* port, const struct addrinfo* hints,
                              struct addrinfo** list);
void set_net_name_lookup(NetNameLookup lookup);
void set_net_connect_timeout_ms(int ms);

} // namespace kova
