#pragma once
// Which transport opens a port name: one row per scheme, the tty path last (a name without
// a scheme is a device path). A new transport is a file of its own (its SerialPort reading
// through a ReplyLineBuffer, its parse and its open) and a row in transports.cpp, with its
// two functions declared beside the table.
#include <memory>
#include <span>
#include <string>

#include "platform/port/serial_port.h"

namespace kova {

struct Transport {
    const char* scheme;   // how its names begin ("tcp://"); "" for the row that takes any name
    // Whether the name can be opened; false with the reason in why.
    bool (*parse)(const char* name, std::string& why);
    // Never null: check status().
    std::unique_ptr<SerialPort> (*open)(const char* name, char parity, int data_bits, int stop_bits,
                                        unsigned speed);
};

std::span<const Transport> transports();
// The first row whose scheme begins the name.
const Transport& transport_for(const char* name);

} // namespace kova
