#pragma once
// The serial-port layer: a COM port opened with parity, data bits, stop bits and speed,
// giving a port whose status is 0 when the open succeeded. The link only ever sees this
// interface; the POSIX driver backs it with a tty, tests with FakeSerialPort.
//
// Received characters are handed over a line at a time: the unit answers every exchange
// with one line ended by CR, and the program need not wake for each character of it. A
// line ends at CR or LF (both are kept in the data). Characters of a line not yet ended
// become readable when a wait for input that asks for them times out, so a reply without
// its CR is seen by the time-out that gives up on it. Every port keeps these rules by
// reading through a ReplyLineBuffer (platform/port/reply_line_buffer.h); the port decides
// only how much its device hands over at a time (a tty's line input one line per read, a
// network connection whatever came).
#include <cstdint>
#include <memory>

namespace kova {

// Port status values.
constexpr int SERIAL_OK = 0;
constexpr int SERIAL_OPEN_FAILED = 1;   // no such device, not a tty, busy, bad speed (errno tells)
constexpr int SERIAL_LOST = 2;          // the device went away (adapter pulled, hang-up)
constexpr int SERIAL_CLOSED = 3;

// What tells one device from another: the node's file system, inode and device numbers
// and the time the node was made. A pseudo-terminal number, and its inode, are given to
// the next one opened after it closes, and an adapter plugged in again gets a new node, so
// the numbers alone do not tell a reopened device from a new one.
struct SerialDeviceId {
    std::uint64_t file_system = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    std::int64_t made_ns = 0;
    bool operator==(const SerialDeviceId&) const = default;
};

// Keeps a device from being given out again while it is held (SerialPort::hold_device).
class SerialDeviceHold {
public:
    virtual ~SerialDeviceHold() = default;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // 0 while the port is open and working.
    virtual int status() const = 0;
    virtual void close() = 0;
    // 1 when every character was handed to the device, 0 otherwise.
    virtual int write_char(char c) = 0;
    virtual int write(const char* data, int length) = 0;
    // Characters that can be read now (0 on a closed or lost port): the rest of the line
    // being read, else the next whole line. Right after the port ran dry this may report 0
    // until wait_readable() looks at the device again.
    virtual int waiting() = 0;
    // Reads up to n characters into buf; returns how many were read.
    virtual int read(char* buf, int n) = 0;
    // Drops what was written but not yet sent.
    virtual void clear_transmit() = 0;
    // Drops everything received and not yet read, a line not yet ended included.
    virtual void discard_received() = 0;
    // Drops what the port has taken from the device and holds unread, without asking the
    // device; true when there was something. For the time right after a reply was read to
    // its line end: the device holds nothing the unit was asked for, and a port that holds
    // nothing in memory returns false.
    virtual bool discard_held() { return false; }
    // Waits until a character can be read or timeout_ms passes: 1 readable, 0 timeout,
    // -1 the port is closed or lost (returns at once). With take_unended, a wait of more
    // than 0 ms that times out makes the characters of an unended line readable (1 when
    // there are any). Taking them costs the device two mode changes, so callers ask for it
    // only where a time-out is counted, not on every short look between two key tests.
    virtual int wait_readable(int timeout_ms, bool take_unended) = 0;
    // As wait_readable, watching the input named by set_serial_input_watch as well: returns
    // SERIAL_WAIT_INPUT at once when that input has something (a key, a resize, a stop
    // signal), so that the caller tests the keys only then. quiet tells that the watched
    // input was looked at when the wait ended and held nothing: a key test right after it
    // would find nothing either. Ports that cannot watch wait as wait_readable does and
    // leave quiet false.
    virtual int wait_readable_or_input(int timeout_ms, bool take_unended, bool& quiet) {
        quiet = false;
        return wait_readable(timeout_ms, take_unended);
    }
    // The open device's identity; false when it cannot be told. With hold_device it is
    // what a connection claims at its first open (ConnectionDevice, connection_device.h).
    virtual bool device_id(SerialDeviceId& id) const {
        (void)id;
        return false;
    }
    // A hold on the open device that outlives the port: while it is held the device's
    // number (a pseudo-terminal's, an adapter's) is not given to another device, and the
    // port's lock against other programs stays taken (a POSIX port locks its device and
    // puts it in exclusive mode). Opens of the same name in this program meanwhile open
    // this very device. It changes no setting. Null when the device cannot be held.
    virtual std::unique_ptr<SerialDeviceHold> hold_device() const { return nullptr; }
    // Why the open failed in words of its own (a network port's host and the system's
    // reason); null when errno tells it.
    virtual const char* open_failure() const { return nullptr; }
    // True when the speed and framing are fixed at the far end (a raw network port): an
    // open at another speed changes nothing.
    virtual bool speed_fixed() const { return false; }
};

// What a wait for a reply watches beside the port: the terminal's descriptors, and a test
// of input already taken in where no descriptor shows it (keys the screen library read
// ahead, a stop signal noted). Installed by the terminal screen while it is open.
struct SerialInputWatch {
    int fds[2] = {-1, -1};
    bool (*pending)() = nullptr;
};
constexpr int SERIAL_WAIT_INPUT = 2;
void set_serial_input_watch(const SerialInputWatch* watch);   // null: nothing is watched
const SerialInputWatch* serial_input_watch();

// Asked about ten times a second while an open waits on something slow (a network
// connection): true gives the open up. Null, the default, lets nothing cancel it.
using SerialOpenCancel = bool (*)();
void set_serial_open_cancel(SerialOpenCancel check);
SerialOpenCancel serial_open_cancel();

// Drops what the port has received (the port's discard_received).
void discard_input(SerialPort& port);

// Why an open failed, from the errno the open left: the system's words, or "in use by
// another program" for a device another program holds (EBUSY).
const char* serial_open_reason(int err);

class SerialDriver {
public:
    virtual ~SerialDriver() = default;
    // COM port 1..4 (anything else is COM1), parity 'N', 'E' or 'O', 5..8 data bits,
    // 1 or 2 stop bits. Never returns null: check status(); a failed open leaves errno
    // (EBUSY: another program holds the device).
    virtual std::unique_ptr<SerialPort> open(int com, char parity, int data_bits, int stop_bits,
                                             unsigned speed) = 0;
};

// The POSIX driver: COMn is the device or network port named by KOVA_COMn, else
// /dev/ttyS(n-1).
class PosixSerialDriver : public SerialDriver {
public:
    std::unique_ptr<SerialPort> open(int com, char parity, int data_bits, int stop_bits,
                                     unsigned speed) override;
};

// Opens a port by name with the transport its scheme names (platform/port/transports.h):
// rfc2217://HOST:PORT and tcp://HOST:PORT a network port, anything else a tty path. The
// driver and tests use it.
std::unique_ptr<SerialPort> open_serial_device(const char* path, char parity, int data_bits,
                                               int stop_bits, unsigned speed);
// The tty transport: a device path.
std::unique_ptr<SerialPort> open_tty_port(const char* path, char parity, int data_bits, int stop_bits,
                                          unsigned speed);

// The device path for a COM port number, written into buf (size at least 16).
void com_device_path(int com, char* buf, int size);

// The driver the program uses; tests may install a fake one.
SerialDriver& serial_driver();
void set_serial_driver(SerialDriver* d);   // nullptr restores the POSIX driver

} // namespace kova
