#pragma once
// The in-memory twin of the printer layer: per-channel status, scripted device
// behaviour (refused opens, a full buffer, a failure after some bytes, a device that does
// not take the end-of-file mark, a print command that takes its time to end or fails at
// the end) and everything the devices received.
#include <string>
#include <vector>

#include "platform/printer/printer.h"

namespace kova {

struct MemoryPrinterChannel {
    // Set by the test.
    int status = PRINTER_STATUS_READY;
    bool open_fails = false;
    int take_per_write = -1;     // >= 0: a write takes at most this many bytes, then blocks
    long fail_after = -1;        // >= 0: the device fails once it has taken this many bytes
    bool refuse_ctrl_z = false;  // a write stops before a 0x1A byte, without an error
    bool one_job = false;        // acts as a print command: one device per job
    int finish_waits = 0;        // finish answers WAIT this many times first
    const char* finish_fails = nullptr;   // finish fails with this reason
    int held = 0;                // bytes written but not yet read; discard takes them back
    std::string destination = "memory";   // where the channel prints as things are set up

    // Recorded.
    std::string output;          // every byte the channel took, form feeds included
    int opens = 0;
    int open_now = 0;            // devices open at this moment
    int max_open = 0;
    int initialised = 0;
    int writes = 0;
    std::string chars;           // characters sent through print_char
    std::vector<std::string> titles;   // the title of every open
    int finishes = 0;            // finish calls
    std::string output_at_finish;   // what the channel had taken at the first finish of a job
    int discards = 0;
};

class MemoryPrinterDriver : public PrinterDriver {
public:
    MemoryPrinterChannel channels[PRINTER_CHANNELS];

    int status(int printer) override;
    void initialise(int printer) override;
    int print_char(int printer, char c) override;
    std::unique_ptr<PrinterDevice> open(int channel, const char* title) override;
    std::string destination(int channel) override;
};

// Installs a MemoryPrinterDriver for a scope.
struct ScopedMemoryPrinter {
    MemoryPrinterDriver driver;
    ScopedMemoryPrinter() { set_printer_driver(&driver); }
    ~ScopedMemoryPrinter() { set_printer_driver(nullptr); }
    ScopedMemoryPrinter(const ScopedMemoryPrinter&) = delete;
    ScopedMemoryPrinter& operator=(const ScopedMemoryPrinter&) = delete;
};

} // namespace kova
