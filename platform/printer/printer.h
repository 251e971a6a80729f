#pragma once
// The printer layer: seven printer channels with the PC numbering (0 LPT1, 1 LPT2,
// 2 LPT3, 3..6 COM1..COM4), a status byte with the printer-service meanings, and
// devices that take data without ever blocking the program.
//
// Where a channel's data goes (PosixPrinterDriver):
//   LPT1..LPT3  KOVA_LPTn when set, else the standard print command "|lp".
//   COM1..COM4  the serial device of that COM port (KOVA_COMn, else /dev/ttySn-1).
// A destination is a device or file path, or "|" followed by a command whose words are
// run directly (no shell), the printed data on its standard input. Each job of a command
// is a run of its own, titled: "lp" gets "-t TITLE" unless its words give a title, and
// every command finds the title in KOVA_PRINT_TITLE. A job on a command is handed over
// only when the command exits with status 0.
#include <cstdint>
#include <memory>
#include <string>

namespace kova {

constexpr int PRINTER_CHANNELS = 7;

// Status byte bits.
constexpr int PRINTER_TIMEOUT = 0x01;
constexpr int PRINTER_IO_ERROR = 0x08;
constexpr int PRINTER_SELECTED = 0x10;
constexpr int PRINTER_OUT_OF_PAPER = 0x20;
constexpr int PRINTER_NOT_BUSY = 0x80;
constexpr int PRINTER_STATUS_READY = PRINTER_NOT_BUSY | PRINTER_SELECTED;   // 0x90
constexpr int PRINTER_STATUS_NOT_READY = 0;

// "LPT1" .. "COM4"; "" outside 0..6.
const char* printer_channel_name(int channel);

// True when a status byte means the printer can print: not 0 and none of time-out,
// I/O error and out of paper.
bool printer_status_ready(int status);

// Outcome of one device write.
constexpr int PRINTER_WRITE_OK = 0;        // every byte taken
constexpr int PRINTER_WRITE_BLOCKED = 1;   // took what it could now; try the rest later
constexpr int PRINTER_WRITE_SHORT = 2;     // stopped early without an error (a device that
                                           // does not take the end-of-file mark 0x1A)
constexpr int PRINTER_WRITE_FAILED = 3;    // error: out of paper, gone, disk full

// Outcome of ending a job.
constexpr int PRINTER_FINISH_DONE = 0;     // every byte reached the destination
constexpr int PRINTER_FINISH_WAIT = 1;     // a print command is still at work: ask again
constexpr int PRINTER_FINISH_FAILED = 2;   // not printed; the reason is given

// An open printer device. Writes never block and never raise a signal.
class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    // Hands up to n bytes to the device; *taken says how many it took.
    virtual int write(const char* data, int n, int* taken) = 0;
    // Ends the job (a print command's input is closed) and says whether it was printed;
    // after FAILED, why holds the reason: the command's last line on standard error, else
    // how it ended. Never waits.
    virtual int finish(char* why, int size) {
        (void)why;
        (void)size;
        return PRINTER_FINISH_DONE;
    }
    // True for a device that makes one job of everything it is given (a print command):
    // it takes one job, and the end of the job's data is not yet the end of the job.
    virtual bool one_job() const { return false; }
    // Takes back what was written but not yet read by the destination (Esc).
    virtual void discard() {}
};

class PrinterDriver {
public:
    virtual ~PrinterDriver() = default;
    // The printer-service functions: 2 read status, 1 initialise, 0 print one character
    // (returns the status after it; PRINTER_IO_ERROR | PRINTER_TIMEOUT when it failed).
    virtual int status(int printer) = 0;
    virtual void initialise(int printer) = 0;
    virtual int print_char(int printer, char c) = 0;
    // Opens the channel's device for writing a job of that title; nullptr when it cannot
    // be opened now.
    virtual std::unique_ptr<PrinterDevice> open(int channel, const char* title) = 0;
    // Where the channel's data goes as things are set up now: a queued job keeps it, so
    // that it is printed only there.
    virtual std::string destination(int channel);
};

// The driver the program uses; tests install a MemoryPrinterDriver.
PrinterDriver& printer_driver();
void set_printer_driver(PrinterDriver* d);   // nullptr restores the POSIX driver

// At exit: every print command still running is ended and waited for. One that has all
// of its job gets grace_ms to finish; then it is asked to stop (SIGTERM), and killed
// when it has not ended term_ms later. A device dropped before its job ended has
// already asked its command to stop.
void end_print_commands(int grace_ms = 2000, int term_ms = 1000);

// The destination text of a channel (KOVA_LPTn / "|lp" / the COM device path) into buf.
void printer_destination(int channel, char* buf, int size);

} // namespace kova
