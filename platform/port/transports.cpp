/*
 * Picks the transport for a port name by matching its beginning against a fixed table, then opens
 * the port through the matched row.
 */
#include "platform/port/transports.h"

#include <cstring>

#include "platform/port/net_serial_port.h"

namespace kova {

namespace {

bool parse_net(const char* name, std::string& why) {
    NetPortName parts;
    return parse_net_port_name(name, parts, why);
}

bool parse_tty(const char* name, std::string& why) {
    if (name && *name) return true;
    why = "no device named";
    return false;
}

const Transport TRANSPORTS[] = {
    {.scheme = "rfc2217://", .parse = parse_net, .open = open_net_serial_port},
    {.scheme = "tcp://", .parse = parse_net, .open = open_net_serial_port},
    {.scheme = "", .parse = parse_tty, .open = open_tty_port},
};

} // namespace

std::span<const Transport> transports() { return TRANSPORTS; }

const Transport& transport_for(const char* name) {
    // strncmp must not get null; "" matches only the tty row.
    if (!name) name = "";
    for (const Transport& t : TRANSPORTS)
        if (std::strncmp(name, t.scheme, std::strlen(t.scheme)) == 0) return t;
    return TRANSPORTS[std::size(TRANSPORTS) - 1];
}

std::unique_ptr<SerialPort> open_serial_device(const char* path, char parity, int data_bits,
                                               int stop_bits, unsigned speed) {
    // The path goes on unchanged, scheme included, and parse is not called first.
    return transport_for(path).open(path, parity, data_bits, stop_bits, speed);
}

} // namespace kova
