#include "platform/port/connection_device.h"

namespace kova {

ConnectionDevice::Admission ConnectionDevice::admit(const SerialPort& port) {
    SerialDeviceId id;
    if (!port.device_id(id)) return Admission::untold;
    if (!claimed_) {
        claimed_ = true;
        id_ = id;
        hold_ = port.hold_device();
        return Admission::claimed;
    }
    return id == id_ ? Admission::same_device : Admission::other_device;
}

void ConnectionDevice::release() {
    claimed_ = false;
    id_ = SerialDeviceId{};
    hold_.reset();
}

} // namespace kova
