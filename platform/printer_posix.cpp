// The POSIX printer driver: device and file paths opened without blocking, and print
// commands run directly (no shell) with the data on their standard input.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/printer.h"
#include "platform/serial_port.h"

extern char** environ;

namespace kova {

namespace {

constexpr int MAX_WORDS = 32;
constexpr int DEST_MAX = 1024;

struct Destination {
    char text[DEST_MAX] = "";
    bool is_command = false;
    char words[DEST_MAX] = "";      // the command's words, each ended by a NUL
    char* argv[MAX_WORDS + 1] = {};
    int argc = 0;
};

void load_destination(int channel, Destination& d) {
    printer_destination(channel, d.text, sizeof d.text);
    d.is_command = d.text[0] == '|';
    if (!d.is_command) return;
    std::snprintf(d.words, sizeof d.words, "%s", d.text + 1);
    char* p = d.words;
    while (*p && d.argc < MAX_WORDS) {
        while (*p == ' ' || *p == '\t') *p++ = '\0';
        if (!*p) break;
        d.argv[d.argc++] = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    d.argv[d.argc] = nullptr;
}

bool is_executable_file(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && ::access(path, X_OK) == 0;
}

// True when the command word names a program that can be run (directly or on PATH).
bool command_present(const char* word) {
    if (!word || !*word) return false;
    if (std::strchr(word, '/')) return is_executable_file(word);
    const char* path = std::getenv("PATH");
    if (!path || !*path) path = "/usr/bin:/bin";
    while (*path) {
        const char* end = std::strchr(path, ':');
        size_t len = end ? static_cast<size_t>(end - path) : std::strlen(path);
        char full[DEST_MAX];
        if (len == 0)
            std::snprintf(full, sizeof full, "./%s", word);
        else
            std::snprintf(full, sizeof full, "%.*s/%s", static_cast<int>(len), path, word);
        if (is_executable_file(full)) return true;
        if (!end) break;
        path = end + 1;
    }
    return false;
}

// The write end of a FIFO opened by the ready test, kept for the job that follows: closed
// in between, it would hand a reader that reads one stream (a one-shot "cat") its end of
// file before the job came.
struct HeldFifo {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
};
HeldFifo held_fifos[PRINTER_CHANNELS];

void release_fifo(int channel) {
    HeldFifo& h = held_fifos[channel];
    if (h.fd >= 0) ::close(h.fd);
    h = HeldFifo{};
}

bool holds(const HeldFifo& h, const struct stat& st) {
    return h.fd >= 0 && h.dev == st.st_dev && h.ino == st.st_ino;
}

// Ready when someone reads the FIFO; the write end that found out stays open for the job.
bool fifo_ready(int channel, const char* path, const struct stat& st) {
    HeldFifo& h = held_fifos[channel];
    if (holds(h, st)) {
        struct pollfd p{h.fd, POLLOUT, 0};
        if (::poll(&p, 1, 0) >= 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL))) return true;
    }
    release_fifo(channel);
    int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;   // ENXIO: nobody reads it
    struct stat got;
    if (::fstat(fd, &got) != 0 || !S_ISFIFO(got.st_mode)) {
        ::close(fd);
        return false;
    }
    h = HeldFifo{fd, got.st_dev, got.st_ino};
    return true;
}

// A path can take data when it opens for writing without blocking, or when it does not
// exist yet and its directory is writable (it is created on the first print).
bool path_writable(int channel, const char* path) {
    if (!*path) return false;
    struct stat st;
    if (::stat(path, &st) == 0 && S_ISFIFO(st.st_mode)) return fifo_ready(channel, path, st);
    release_fifo(channel);
    int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != ENOENT) return false;
    char dir[DEST_MAX];
    std::snprintf(dir, sizeof dir, "%s", path);
    char* slash = std::strrchr(dir, '/');
    if (!slash) return ::access(".", W_OK) == 0;
    if (slash == dir) slash[1] = '\0'; else *slash = '\0';
    return ::access(dir, W_OK) == 0;
}

// A closed command may still be running; it is reaped later without waiting.
pid_t unreaped[16];
int unreaped_count = 0;

void reap_children() {
    int kept = 0;
    for (int i = 0; i < unreaped_count; ++i) {
        int st;
        if (::waitpid(unreaped[i], &st, WNOHANG) == 0) unreaped[kept++] = unreaped[i];
    }
    unreaped_count = kept;
}

void release_child(pid_t pid) {
    int st;
    if (pid <= 0 || ::waitpid(pid, &st, WNOHANG) != 0) return;
    if (unreaped_count < 16) unreaped[unreaped_count++] = pid;
}

// A write to a pipe or FIFO whose reader has gone must fail, not end the program.
void ignore_broken_pipes() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    if (::sigaction(SIGPIPE, nullptr, &sa) == 0 && sa.sa_handler == SIG_DFL) {
        sa.sa_handler = SIG_IGN;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        ::sigaction(SIGPIPE, &sa, nullptr);
    }
}

class PosixPrinterDevice;
PosixPrinterDevice* open_devices[PRINTER_CHANNELS] = {};

class PosixPrinterDevice : public PrinterDevice {
public:
    PosixPrinterDevice(int channel, int fd, pid_t child) : channel_(channel), fd_(fd), child_(child) {
        open_devices[channel_] = this;
    }
    ~PosixPrinterDevice() override {
        if (open_devices[channel_] == this) open_devices[channel_] = nullptr;
        ::close(fd_);
        release_child(child_);
    }
    int write(const char* data, int n, int* taken) override {
        int done = 0;
        int result = PRINTER_WRITE_OK;
        while (done < n) {
            ssize_t w = ::write(fd_, data + done, static_cast<size_t>(n - done));
            if (w > 0) {
                done += static_cast<int>(w);
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            result = (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ? PRINTER_WRITE_BLOCKED
                                                                          : PRINTER_WRITE_FAILED;
            break;
        }
        if (taken) *taken = done;
        return result;
    }
    // One character, waiting a little for room (a form feed at the end of a job).
    bool put_char(char c) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            int taken = 0;
            int r = write(&c, 1, &taken);
            if (r == PRINTER_WRITE_OK) return true;
            if (r != PRINTER_WRITE_BLOCKED) return false;
            struct pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
        return false;
    }

private:
    int channel_;
    int fd_;
    pid_t child_;
};

std::unique_ptr<PrinterDevice> open_path(int channel, const char* path) {
    struct stat st;
    if (::stat(path, &st) == 0 && S_ISFIFO(st.st_mode) && holds(held_fifos[channel], st)) {
        int fd = held_fifos[channel].fd;
        held_fifos[channel] = HeldFifo{};
        return std::make_unique<PosixPrinterDevice>(channel, fd, 0);
    }
    release_fifo(channel);
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixPrinterDevice>(channel, fd, 0);
}

std::unique_ptr<PrinterDevice> open_command(int channel, Destination& d) {
    if (d.argc == 0 || !command_present(d.argv[0])) return nullptr;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    // The command's messages would write over the screen.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    sigset_t def;
    sigemptyset(&def);
    sigaddset(&def, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &def);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, d.argv[0], &fa, &attr, d.argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return nullptr;
    }
    int fl = ::fcntl(fds[1], F_GETFL);
    ::fcntl(fds[1], F_SETFL, fl | O_NONBLOCK);
    return std::make_unique<PosixPrinterDevice>(channel, fds[1], pid);
}

bool valid(int channel) { return channel >= 0 && channel < PRINTER_CHANNELS; }

class PosixPrinterDriver : public PrinterDriver {
public:
    int status(int printer) override {
        reap_children();
        if (!valid(printer)) return PRINTER_STATUS_NOT_READY;
        Destination d;
        load_destination(printer, d);
        bool ok = d.is_command ? (d.argc > 0 && command_present(d.argv[0])) : path_writable(printer, d.text);
        return ok ? PRINTER_STATUS_READY : PRINTER_STATUS_NOT_READY;
    }
    // A plain device or file has nothing to reset; a FIFO held since the ready test is let go.
    void initialise(int printer) override {
        reap_children();
        if (valid(printer)) release_fifo(printer);
    }
    int print_char(int printer, char c) override {
        if (!valid(printer)) return PRINTER_IO_ERROR | PRINTER_TIMEOUT;
        if (PosixPrinterDevice* dev = open_devices[printer])
            return dev->put_char(c) ? PRINTER_STATUS_READY : PRINTER_IO_ERROR | PRINTER_TIMEOUT;
        Destination d;
        load_destination(printer, d);
        // A print command makes a job of its own for every run; a job of one character
        // would only waste a sheet, and each job ends on a fresh page anyway.
        if (d.is_command) return status(printer);
        auto dev = open_path(printer, d.text);
        if (!dev) return PRINTER_IO_ERROR | PRINTER_TIMEOUT;
        return static_cast<PosixPrinterDevice*>(dev.get())->put_char(c)
                   ? PRINTER_STATUS_READY
                   : PRINTER_IO_ERROR | PRINTER_TIMEOUT;
    }
    std::unique_ptr<PrinterDevice> open(int channel) override {
        reap_children();
        if (!valid(channel)) return nullptr;
        ignore_broken_pipes();
        Destination d;
        load_destination(channel, d);
        return d.is_command ? open_command(channel, d) : open_path(channel, d.text);
    }
};

PosixPrinterDriver posix_driver;
PrinterDriver* current_driver = &posix_driver;

} // namespace

const char* printer_channel_name(int channel) {
    static const char* const names[PRINTER_CHANNELS] = {"LPT1", "LPT2", "LPT3", "COM1",
                                                        "COM2", "COM3", "COM4"};
    return valid(channel) ? names[channel] : "";
}

bool printer_status_ready(int status) {
    return status != 0 && (status & (PRINTER_TIMEOUT | PRINTER_IO_ERROR | PRINTER_OUT_OF_PAPER)) == 0;
}

void printer_destination(int channel, char* buf, int size) {
    if (!buf || size <= 0) return;
    buf[0] = '\0';
    if (!valid(channel)) return;
    if (channel >= 3) {
        char path[DEST_MAX];
        com_device_path(channel - 2, path, sizeof path);
        std::snprintf(buf, static_cast<size_t>(size), "%s", path);
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "KOVA_LPT%d", channel + 1);
    const char* env = std::getenv(name);
    std::snprintf(buf, static_cast<size_t>(size), "%s", env && *env ? env : "|lp");
}

PrinterDriver& printer_driver() { return *current_driver; }
void set_printer_driver(PrinterDriver* d) { current_driver = d ? d : &posix_driver; }

} // namespace kova
