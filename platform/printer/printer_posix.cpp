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

#include <string>
#include <vector>

#include "platform/printer/printer.h"
#include "platform/port/serial_port.h"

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

// Commands whose device has gone but which may still be running; reaped later without
// waiting, and at exit by end_print_commands.
std::vector<pid_t> unreaped;

void reap_children() {
    std::vector<pid_t> kept;
    for (pid_t pid : unreaped) {
        int st;
        if (::waitpid(pid, &st, WNOHANG) == 0) kept.push_back(pid);
    }
    unreaped.swap(kept);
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


// Hands up to n bytes to a non-blocking descriptor.
int write_some(int fd, const char* data, int n, int* taken) {
    int done = 0;
    int result = PRINTER_WRITE_OK;
    while (done < n) {
        ssize_t w = ::write(fd, data + done, static_cast<size_t>(n - done));
        if (w > 0) {
            done += static_cast<int>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        result = (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ? PRINTER_WRITE_BLOCKED : PRINTER_WRITE_FAILED;
        break;
    }
    if (taken) *taken = done;
    return result;
}

// One character, waiting a little for room (a form feed at the end of a job).
bool put_char_on(PrinterDevice& d, int fd, char c) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        int taken = 0;
        int r = d.write(&c, 1, &taken);
        if (r == PRINTER_WRITE_OK) return true;
        if (r != PRINTER_WRITE_BLOCKED) return false;
        struct pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
    return false;
}

// A device the channel has open; print_char sends its form feed through it.
class OpenDevice : public PrinterDevice {
public:
    explicit OpenDevice(int channel);
    ~OpenDevice() override;
    virtual bool put_char(char c) = 0;

protected:
    int channel_;
};

OpenDevice* open_devices[PRINTER_CHANNELS] = {};

OpenDevice::OpenDevice(int channel) : channel_(channel) { open_devices[channel_] = this; }
OpenDevice::~OpenDevice() {
    if (open_devices[channel_] == this) open_devices[channel_] = nullptr;
}

class PosixPrinterDevice : public OpenDevice {
public:
    PosixPrinterDevice(int channel, int fd) : OpenDevice(channel), fd_(fd) {}
    ~PosixPrinterDevice() override { ::close(fd_); }
    int write(const char* data, int n, int* taken) override { return write_some(fd_, data, n, taken); }
    bool put_char(char c) override { return put_char_on(*this, fd_, c); }

private:
    int fd_;
};

// A print command's run: its input (a pipe of one page, so that little is in flight), the
// read end of that pipe kept to take back what it has not read yet, and its standard error,
// whose last line is the reason when it fails.
class CommandDevice : public OpenDevice {
public:
    CommandDevice(int channel, int in, int back, int err, pid_t child)
        : OpenDevice(channel), in_(in), back_(back), err_(err), child_(child) {}
    ~CommandDevice() override {
        // A job dropped before its end must not be printed cut short.
        if (!input_closed_ && !reaped_) ::kill(-child_, SIGTERM);
        close_input();
        if (err_ >= 0) ::close(err_);
        if (!reaped_) unreaped.push_back(child_);
    }
    int write(const char* data, int n, int* taken) override {
        if (taken) *taken = 0;
        collect_messages();
        // The pipe's read end is held here, so a command that has gone shows only as ended.
        if (input_closed_ || reap()) {
            failed_write_ = true;
            return PRINTER_WRITE_FAILED;
        }
        int r = write_some(in_, data, n, taken);
        if (r == PRINTER_WRITE_FAILED) failed_write_ = true;
        return r;
    }
    int finish(char* why, int size) override {
        close_input();
        collect_messages();
        if (!reap()) return PRINTER_FINISH_WAIT;
        drain_messages();
        if (!failed_write_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0) return PRINTER_FINISH_DONE;
        describe(why, size);
        return PRINTER_FINISH_FAILED;
    }
    bool one_job() const override { return true; }
    void discard() override {
        if (back_ < 0) return;
        char buf[4096];
        while (::read(back_, buf, sizeof buf) > 0) {
        }
    }
    bool put_char(char c) override { return in_ >= 0 && put_char_on(*this, in_, c); }

private:
    bool reap() {
        if (reaped_) return true;
        int st = 0;
        pid_t r = ::waitpid(child_, &st, WNOHANG);
        if (r == child_ || (r < 0 && errno == ECHILD)) {
            reaped_ = true;
            status_ = r == child_ ? st : 0;
        }
        return reaped_;
    }
    void close_input() {
        if (in_ >= 0) ::close(in_);
        if (back_ >= 0) ::close(back_);
        in_ = back_ = -1;
        input_closed_ = true;
    }
    // Keeps the last non-empty line the command wrote on its standard error.
    void take(const char* p, ssize_t n) {
        for (ssize_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            if (c == '\n') {
                keep_line();
            } else if (line_.size() < 200) {
                line_.push_back(c == '\t' ? ' ' : c < 0x20 || c >= 0x7F ? '?' : static_cast<char>(c));
            }
        }
    }
    void keep_line() {
        while (!line_.empty() && (line_.back() == ' ' || line_.back() == '?')) line_.pop_back();
        if (!line_.empty()) last_line_ = line_;
        line_.clear();
    }
    void collect_messages() {
        if (err_ < 0) return;
        char buf[1024];
        for (;;) {
            ssize_t n = ::read(err_, buf, sizeof buf);
            if (n > 0) {
                take(buf, n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) {   // every writer has gone
                ::close(err_);
                err_ = -1;
            }
            return;
        }
    }
    void drain_messages() {
        collect_messages();
        keep_line();
    }
    void describe(char* why, int size) {
        if (!why || size <= 0) return;
        const size_t room = static_cast<size_t>(size);
        if (WIFSIGNALED(status_)) {
            const int sig = WTERMSIG(status_);
            const char* name = strsignal(sig);
            std::snprintf(why, room, "ended by signal %d (%s)", sig, name ? name : "unknown");
        } else if (!last_line_.empty()) {
            std::snprintf(why, room, "%s", last_line_.c_str());
        } else if (WIFEXITED(status_) && WEXITSTATUS(status_) != 0) {
            std::snprintf(why, room, "exited with status %d", WEXITSTATUS(status_));
        } else {
            std::snprintf(why, room, "ended before it took the whole job");
        }
    }

    int in_, back_, err_;
    pid_t child_;
    bool input_closed_ = false;
    bool reaped_ = false;
    bool failed_write_ = false;
    int status_ = 0;
    std::string line_, last_line_;
};

std::unique_ptr<PrinterDevice> open_path(int channel, const char* path) {
    struct stat st;
    if (::stat(path, &st) == 0 && S_ISFIFO(st.st_mode) && holds(held_fifos[channel], st)) {
        int fd = held_fifos[channel].fd;
        held_fifos[channel] = HeldFifo{};
        return std::make_unique<PosixPrinterDevice>(channel, fd);
    }
    release_fifo(channel);
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixPrinterDevice>(channel, fd);
}

constexpr const char* TITLE_VARIABLE = "KOVA_PRINT_TITLE";

// The standard print command takes the job's title as an option, unless the user's words
// already give one.
bool adds_title_option(const Destination& d) {
    const char* base = std::strrchr(d.argv[0], '/');
    base = base ? base + 1 : d.argv[0];
    if (std::strcmp(base, "lp") != 0) return false;
    for (int i = 1; i < d.argc; ++i)
        if (std::strncmp(d.argv[i], "-t", 2) == 0) return false;
    return true;
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::unique_ptr<PrinterDevice> open_command(int channel, Destination& d, const char* title) {
    if (d.argc == 0 || !command_present(d.argv[0])) return nullptr;
    const std::string job_title = title && *title ? title : "KOVA print job";
    std::vector<char*> argv(d.argv, d.argv + d.argc);
    std::string t_option = "-t";
    if (adds_title_option(d)) {
        argv.push_back(t_option.data());
        argv.push_back(const_cast<char*>(job_title.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    const size_t prefix = std::strlen(TITLE_VARIABLE) + 1;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, TITLE_VARIABLE, prefix - 1) != 0 || (*e)[prefix - 1] != '=') env_text.emplace_back(*e);
    env_text.push_back(std::string(TITLE_VARIABLE) + "=" + job_title);
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);

    int in[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return nullptr;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return nullptr;
    }
    // One page in the pipe: what a cancel may still leave the command to read is small.
    ::fcntl(in[1], F_SETPIPE_SZ, 4096);
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    // The command's output would write over the screen; its messages are kept for the reason.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    sigset_t def;
    sigemptyset(&def);
    sigaddset(&def, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &def);
    // A group of its own: stopping the command stops what it started (a script's
    // programs), and the terminal's signals are the program's to pass on.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &fa, &attr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(err[1]);
    if (rc != 0) {
        ::close(in[0]);
        ::close(in[1]);
        ::close(err[0]);
        return nullptr;
    }
    // The read end kept here is opened anew: non-blocking is a property of an open file,
    // and the command's own input must stay blocking.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", in[0]);
    const int back = ::open(self, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ::close(in[0]);
    set_nonblocking(in[1]);
    set_nonblocking(err[0]);
    return std::make_unique<CommandDevice>(channel, in[1], back, err[0], pid);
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
        if (OpenDevice* dev = open_devices[printer])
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
    std::unique_ptr<PrinterDevice> open(int channel, const char* title) override {
        reap_children();
        if (!valid(channel)) return nullptr;
        ignore_broken_pipes();
        Destination d;
        load_destination(channel, d);
        return d.is_command ? open_command(channel, d, title) : open_path(channel, d.text);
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

void end_print_commands(int grace_ms, int term_ms) {
    reap_children();
    const int step_ms = 20;
    auto wait_all = [](int ms) {
        for (int waited = 0; !unreaped.empty() && waited < ms; waited += step_ms) {
            ::poll(nullptr, 0, step_ms);
            reap_children();
        }
    };
    wait_all(grace_ms);
    for (pid_t pid : unreaped) ::kill(-pid, SIGTERM);
    wait_all(term_ms);
    for (pid_t pid : unreaped) {
        ::kill(-pid, SIGKILL);
        int st;
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
    }
    unreaped.clear();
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

std::string PrinterDriver::destination(int channel) {
    char buf[DEST_MAX];
    printer_destination(channel, buf, sizeof buf);
    return buf;
}

PrinterDriver& printer_driver() { return *current_driver; }
void set_printer_driver(PrinterDriver* d) { current_driver = d ? d : &posix_driver; }

} // namespace kova
