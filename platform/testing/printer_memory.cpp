/*
 * Records what print code sends to each channel and answers with the results a test has set. Each
 * open hands out a device that works on a reference to its channel's record, so output and counts
 * carry on from job to job, and the driver must outlive the devices it opened.
 */
#include "platform/testing/printer_memory.h"

#include <cstdio>

namespace kova {

namespace {

bool valid(int channel) { return channel >= 0 && channel < PRINTER_CHANNELS; }

class MemoryPrinterDevice : public PrinterDevice {
public:
    explicit MemoryPrinterDevice(MemoryPrinterChannel& ch) : ch_(ch) {
        if (++ch_.open_now > ch_.max_open) ch_.max_open = ch_.open_now;
    }
    ~MemoryPrinterDevice() override { --ch_.open_now; }

    // Three limits shorten the write in turn, and the last one that cuts it decides the result.
    // With n 10, a 0x1A at index 6, take_per_write 4 and fail_after 3 on an empty output, want
    // goes to 6, 4 and 3 and the result is PRINTER_WRITE_FAILED. The bytes that fit are recorded
    // in every case.
    int write(const char* data, int n, int* taken) override {
        ++ch_.writes;
        int want = n;
        int result = PRINTER_WRITE_OK;
        if (ch_.refuse_ctrl_z) {
            for (int i = 0; i < want; ++i)
                if (data[i] == 0x1A) {
                    want = i;
                    result = PRINTER_WRITE_SHORT;
                    break;
                }
        }
        if (ch_.take_per_write >= 0 && want > ch_.take_per_write) {
            want = ch_.take_per_write;
            result = PRINTER_WRITE_BLOCKED;
        }
        if (ch_.fail_after >= 0) {
            // The limit counts the channel's whole output, so earlier jobs and print_char use up
            // room too.
            long room = ch_.fail_after - static_cast<long>(ch_.output.size());
            if (room < 0) room = 0;
            if (want > room) {
                want = static_cast<int>(room);
                result = PRINTER_WRITE_FAILED;
            }
        }
        ch_.output.append(data, static_cast<size_t>(want));
        if (taken) *taken = want;
        return result;
    }

    int finish(char* why, int size) override {
        // finish may be called again after a WAIT; the first call on a device takes the snapshot.
        if (!finished_) ch_.output_at_finish = ch_.output;
        finished_ = true;
        ++ch_.finishes;
        if (ch_.finish_waits > 0) {
            --ch_.finish_waits;
            return PRINTER_FINISH_WAIT;
        }
        if (!ch_.finish_fails) return PRINTER_FINISH_DONE;
        std::snprintf(why, static_cast<size_t>(size), "%s", ch_.finish_fails);
        return PRINTER_FINISH_FAILED;
    }
    bool one_job() const override { return ch_.one_job; }
    void discard() override {
        ++ch_.discards;
        // Limited to what output has: with held 5 and 3 bytes of output, all 3 go.
        const size_t held = static_cast<size_t>(ch_.held) < ch_.output.size() ? static_cast<size_t>(ch_.held) : ch_.output.size();
        ch_.output.resize(ch_.output.size() - held);
        ch_.held = 0;
    }

private:
    MemoryPrinterChannel& ch_;
    bool finished_ = false;
};

} // namespace

int MemoryPrinterDriver::status(int printer) {
    return valid(printer) ? channels[printer].status : PRINTER_STATUS_NOT_READY;
}

void MemoryPrinterDriver::initialise(int printer) {
    if (valid(printer)) ++channels[printer].initialised;
}

int MemoryPrinterDriver::print_char(int printer, char c) {
    if (!valid(printer)) return PRINTER_IO_ERROR | PRINTER_TIMEOUT;
    channels[printer].chars.push_back(c);
    channels[printer].output.push_back(c);
    return channels[printer].status;
}

std::unique_ptr<PrinterDevice> MemoryPrinterDriver::open(int channel, const char* title) {
    // A refused open is counted neither in opens nor in titles.
    if (!valid(channel) || channels[channel].open_fails) return nullptr;
    ++channels[channel].opens;
    channels[channel].titles.emplace_back(title ? title : "");
    return std::make_unique<MemoryPrinterDevice>(channels[channel]);
}

std::string MemoryPrinterDriver::destination(int channel) {
    return valid(channel) ? channels[channel].destination : std::string();
}

} // namespace kova
