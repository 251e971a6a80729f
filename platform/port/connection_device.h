#pragma once
// The device one connection to the unit works on. The link closes and reopens its port at
// every speed of its scan and between phases, and every open must find the device of the
// first: by then the same name may lead to another process's pseudo-terminal or to another
// adapter, and a unit found there is not the one the connection began with.
//   - The first open whose port tells its device (SerialPort::device_id) claims that device,
//     with a hold on it when the port gives one (SerialPort::hold_device): while it is held
//     the device's number is not given to another device, no other program gets it between
//     two opens, and a network port keeps its connection.
//   - A later open is accepted only on the claimed device; another device fails it.
//   - A port that cannot tell its device is accepted as it is and claims nothing; a port
//     that tells its device but cannot be held claims the identity alone.
//   - release() ends the claim and the hold (at disconnect); the next open claims anew.
#include <memory>

#include "platform/port/serial_port.h"

namespace kova {

class ConnectionDevice {
public:
    enum class Admission {
        claimed,        // the first open: its device is the connection's now
        same_device,    // a later open on the claimed device
        untold,         // the port cannot tell its device: accepted, nothing claimed
        other_device,   // another device than the claimed one: the open must fail
    };

    // Checks an open port against the connection's device, claiming it on the first open.
    Admission admit(const SerialPort& port);
    static bool accepted(Admission a) { return a != Admission::other_device; }

    void release();

    bool claimed() const { return claimed_; }
    bool held() const { return hold_ != nullptr; }

private:
    bool claimed_ = false;
    SerialDeviceId id_;
    std::unique_ptr<SerialDeviceHold> hold_;
};

} // namespace kova
