// A full Read from Unit of a 3.x unit with every option, over a pseudo-terminal against
// kova-unitsim. Run by hand in a Release build configured with -DKOVA_BENCH=ON
// -DKOVA_TESTS=OFF (optimised across the libraries, as the installed programs are), from the
// build directory (or with KOVA_UNITSIM naming the simulator):  ./link_bench
//
// Counters:
//   exchanges      lines the program sent during the read
//   connect_s      the connection (probes and the fixed pauses between them)
//   transfer_s     the read after the connection: identity, every row, sign-off
//   per_exchange_us  transfer_s / exchanges (goal with no delay: under 1000)
//   wire_s         characters moved both ways x 10 / 19200 (the wire-time limit; with
//                  --bit-time the simulator paces both directions)
//   wire_ratio     transfer_s / wire_s (goal with --bit-time: within 1.05)
//   reply_wire_s   characters received x 10 / 19200 (the reply side of wire_s)
//   char_gap_us    time between two characters of a reply as they arrived (521 at 19200)
//   turnaround_us  the program's own time per exchange: from the CR of a reply to its
//                  next line (parse, log entry, next request)
//   cpu_pct        the program's CPU time / wall time during the read (goal: under 1 at
//                  --bit-time)
//   terminal_bytes (...OnTerminal) what the program wrote to its terminal during the whole
//                  read, connection included (goal: under 10 KB)
//
// BM_ExchangeVsLeastClient alternates a Read from Unit on the terminal with a least client
// that replays the same lines on the same simulator (write, wait, read: canonical input,
// CR as the line end) and reports the medians of both and their ratio (goal: within 1.15),
// and the median of the ratios of each pair of runs. KOVA_BENCH_RUNS sets the number of
// pairs (7).
//
// BM_Network* put a real ser2net (telnet with the COM port option, and raw TCP) in front of
// the simulator and alternate the same read over the pty, over rfc2217:// and tcp://, and
// over rfc2217:// through a proxy that delays every piece by KOVA_BENCH_DELAY_MS (20) each
// way: per_exchange_us of each, the proxy's read against its floor (exchanges x the round
// trip + the pty's time per exchange, goal within 1.05), and the CPU per exchange of the
// read beside a least client over the same line (for the network, a raw TCP socket: one
// poll and one read per reply). BM_NetworkCpuBitTime19200 does the CPU part at the real
// pace of the line, and ...OnTerminal the same with the program's screen open, its keys
// tested as in kova. CPU is the benchmark thread's own (the terminal's reader and the
// proxy run on threads of their own). KOVA_BENCH_RUNS sets the rounds (3). KOVA_BENCH_CPU=N
// keeps the benchmark's thread (the program's read and the least client alike) on CPU N once
// the simulator and the servers have started elsewhere, so that a move to another core does
// not decide a figure; the terminal's reader, which stands for the terminal emulator, runs
// on the other CPUs.
//
// System calls per exchange, by hand:
//   strace -c -o calls.txt ./link_bench --benchmark_filter=NoDelayOnTerminal
// and divide the counts by the exchanges counter (the terminal reader thread is not traced).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <thread>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <termios.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "link/transfer_log.h"
#include "link/transfers.h"
#include "link/unit_link.h"
#include "platform/port/serial_port.h"
#include "bench/bench_terminal.h"
#include "tests/app/ser2net_process.h"
#include "tests/files/rich_config.h"
#include "files/settings_file.h"

extern char** environ;

namespace {

// Counts what crosses the port, on top of the real driver.
struct Counts {
    long written = 0, read = 0, lines = 0;
    double turnaround = 0;   // seconds from a reply's CR to the program's next line
    long turns = 0;
    double cr_at = 0;        // when the last CR arrived, 0 when the program has answered
    double last_read = 0;    // when the last character of the current reply arrived
    double gaps = 0;         // time between characters of one reply, as received
    long gap_count = 0;
    std::string sent;        // every byte written since the last open
};
Counts counts;
// The timing of replies and turnarounds costs clock reads per character: the CPU benchmarks
// turn it off, so that what they count is the program's own work.
bool count_timing = true;
double now();
double cpu_seconds();
double last_open = 0;       // when the port was last opened: the connection is done after it
double last_open_cpu = 0;   // the thread's CPU then

class CountingPort : public kova::SerialPort {
public:
    explicit CountingPort(std::unique_ptr<kova::SerialPort> p) : p_(std::move(p)) {}
    int status() const override { return p_->status(); }
    void close() override { p_->close(); }
    int write_char(char c) override { return write(&c, 1); }
    int write(const char* d, int n) override {
        if (count_timing && counts.cr_at > 0) {
            counts.turnaround += now() - counts.cr_at;
            ++counts.turns;
            counts.cr_at = 0;
        }
        counts.written += n;
        counts.sent.append(d, static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) counts.lines += d[i] == '\n';
        return p_->write(d, n);
    }
    int waiting() override { return p_->waiting(); }
    int read(char* b, int n) override {
        int k = p_->read(b, n);
        counts.read += k;
        if (k > 0 && count_timing) {
            double t = now();
            if (counts.last_read > 0) {
                counts.gaps += t - counts.last_read;
                ++counts.gap_count;
            }
            counts.last_read = b[k - 1] == '\r' ? 0 : t;
        }
        if (count_timing)
            for (int i = 0; i < k; ++i)
                if (b[i] == '\r') counts.cr_at = now();
        return k;
    }
    void clear_transmit() override { p_->clear_transmit(); }
    void discard_received() override { p_->discard_received(); }
    int wait_readable(int ms, bool take) override { return p_->wait_readable(ms, take); }
    int wait_readable_or_input(int ms, bool take, bool& quiet) override {
        return p_->wait_readable_or_input(ms, take, quiet);
    }
    bool device_id(kova::SerialDeviceId& id) const override { return p_->device_id(id); }
    std::unique_ptr<kova::SerialDeviceHold> hold_device() const override { return p_->hold_device(); }
    const char* open_failure() const override { return p_->open_failure(); }
    bool speed_fixed() const override { return p_->speed_fixed(); }

private:
    std::unique_ptr<kova::SerialPort> p_;
};

class CountingDriver : public kova::SerialDriver {
public:
    std::unique_ptr<kova::SerialPort> open(int com, char parity, int bits, int stop,
                                           unsigned speed) override {
        last_open = now();
        last_open_cpu = cpu_seconds();
        counts = Counts{};   // count the transfer only, not the connection's probes
        return std::make_unique<CountingPort>(real_.open(com, parity, bits, stop, speed));
    }

private:
    kova::PosixSerialDriver real_;
};
CountingDriver counting_driver;

class Sim {
public:
    explicit Sim(std::vector<std::string> args) {
        const char* env = std::getenv("KOVA_UNITSIM");
        std::string path = env ? env : "./kova-unitsim";
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        args.insert(args.begin(), path);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        std::string line;
        while (pid_ > 0 && (line.empty() || line.back() != '\n')) {
            pollfd p{out[0], POLLIN, 0};
            char c;
            if (poll(&p, 1, 5000) <= 0 || ::read(out[0], &c, 1) != 1) break;
            line.push_back(c);
        }
        close(out[0]);
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            setenv("KOVA_COM1", line.c_str(), 1);
            ok_ = true;
        }
    }
    ~Sim() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int st;
            waitpid(pid_, &st, 0);
        }
    }
    bool ok() const { return ok_; }

private:
    pid_t pid_ = -1;
    bool ok_ = false;
};

// The CPU of the calling thread: the program's read and the least client both run on the
// benchmark's thread; the reader that stands for the terminal runs on one of its own.
double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// KOVA_BENCH_CPU=N: this thread, and the threads it starts from now on, run on CPU N only
// (the terminal's reader moves itself off it).
void pin_to_bench_cpu() {
    const int cpu = kova::bench::bench_cpu();
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct ReadFigures {
    bool ok = false;
    double wall = 0, transfer = 0, cpu = 0;
    double transfer_cpu = 0;   // from the last open: the exchanges alone, as the least client's
    long terminal_bytes = 0;
    Counts counts;
};

// One Read from Unit of the rich configuration against a running simulator.
ReadFigures read_once(kova::bench::BenchTerminal* term) {
    ReadFigures f;
    kova::reset_link_state();
    kova::test::fill_rich_config("3.10", 0x03FF);
    kova::config.system.rs232_baud = 4;
    kova::HandlerMode = kova::MODE_READ_UNIT;
    counts = Counts{};
    long bytes0 = term ? term->settle() : 0;
    double t0 = now();
    double cpu0 = cpu_seconds();
    f.ok = kova::read_from_unit().ok();
    if (term) kova::kit_flush();
    f.wall = now() - t0;
    const double cpu1 = cpu_seconds();
    f.cpu = cpu1 - cpu0;
    f.transfer_cpu = cpu1 - last_open_cpu;
    kova::HandlerMode = kova::MODE_IDLE;
    // The connection ends with the last open of the port (at the connection speed);
    // what follows is the identity, the table and the sign-off.
    f.transfer = now() - last_open;
    if (term) f.terminal_bytes = term->settle() - bytes0;
    f.counts = counts;
    return f;
}

void report(benchmark::State& state, const ReadFigures& f) {
    const Counts& c = f.counts;
    double connect = f.wall - f.transfer;
    double wire = (c.written + c.read) * 10.0 / 19200.0;
    state.counters["exchanges"] = static_cast<double>(c.lines);
    state.counters["connect_s"] = connect;
    state.counters["transfer_s"] = f.transfer;
    state.counters["per_exchange_us"] = f.transfer / static_cast<double>(c.lines) * 1e6;
    state.counters["wire_s"] = wire;
    state.counters["wire_ratio"] = f.transfer / wire;
    // The simulator paces only what it sends; this is the limit it can reach.
    state.counters["reply_wire_s"] = c.read * 10.0 / 19200.0;
    state.counters["char_gap_us"] = c.gap_count ? c.gaps / static_cast<double>(c.gap_count) * 1e6 : 0;
    state.counters["turnaround_us"] = c.turns ? c.turnaround / static_cast<double>(c.turns) * 1e6 : 0;
    state.counters["cpu_pct"] = f.cpu / f.wall * 100.0;
    state.counters["cpu_per_exchange_us"] = f.cpu / static_cast<double>(c.lines) * 1e6;
    state.counters["transfer_cpu_per_exchange_us"] = f.transfer_cpu / static_cast<double>(c.lines) * 1e6;
}

struct BenchFiles {
    std::string rich = "link_bench_rich.cfg";
    BenchFiles() {
        kova::test::fill_rich_config("3.10", 0x03FF);
        kova::config.system.rs232_baud = 4;   // the unit answers at 19200
        kova::write_settings_file(rich.c_str());
        kova::set_serial_driver(&counting_driver);
        kova::set_transfer_log_path("link_bench_transfer.log");
    }
    ~BenchFiles() {
        kova::set_serial_driver(nullptr);
        kova::set_transfer_log_path(nullptr);
        std::remove(rich.c_str());
        std::remove("link_bench_transfer.log");
        std::remove("changes.dat");
    }
};

// The simulator on the rich configuration at the speed given (19200) with the extra options;
// null, and the benchmark told why, when it did not start.
std::unique_ptr<Sim> start_rich_sim(benchmark::State& state, const BenchFiles& files,
                                    const std::vector<std::string>& extra, const char* speed = "19200") {
    std::vector<std::string> args = {"--load", files.rich, "--speed", speed};
    args.insert(args.end(), extra.begin(), extra.end());
    auto sim = std::make_unique<Sim>(args);
    if (sim->ok()) return sim;
    state.SkipWithError("kova-unitsim did not start");
    return nullptr;
}

void run_read(benchmark::State& state, const std::vector<std::string>& sim_args, bool on_terminal,
              const char* speed = "19200") {
    BenchFiles files;
    auto sim = start_rich_sim(state, files, sim_args, speed);
    if (!sim) return;
    std::unique_ptr<kova::bench::BenchTerminal> term;
    if (on_terminal) term = std::make_unique<kova::bench::BenchTerminal>();
    for (auto _ : state) {
        ReadFigures f = read_once(term.get());
        if (!f.ok) state.SkipWithError("read failed");
        report(state, f);
        if (term) state.counters["terminal_bytes"] = static_cast<double>(f.terminal_bytes);
    }
}

// The least client: the same lines, each written, waited for and read as one line, on the
// pty (canonical input) or, with a port number, on a raw TCP connection to it.
double least_client(const std::string& sent, long* lines_out, int tcp_port = 0) {
    int fd = tcp_port ? kova::test::connect_loopback(tcp_port) : ::open(std::getenv("KOVA_COM1"), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    if (!tcp_port) {
    termios t{};
    t.c_cflag = CREAD | CLOCAL | CS8;
    t.c_lflag = ICANON;
    for (auto& c : t.c_cc) c = _POSIX_VDISABLE;
    t.c_cc[VEOL] = '\r';
    cfsetispeed(&t, B19200);
    cfsetospeed(&t, B19200);
    tcsetattr(fd, TCSANOW, &t);
    tcflush(fd, TCIOFLUSH);
    }
    std::vector<std::string> lines;
    for (size_t b = 0, e; (e = sent.find('\n', b)) != std::string::npos; b = e + 1)
        lines.push_back(sent.substr(b, e - b + 1));
    double t0 = now();
    char buf[512];
    for (const std::string& line : lines) {
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) break;
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0 || buf[n - 1] == '\r') break;
        }
    }
    double took = now() - t0;
    ::close(fd);
    *lines_out = static_cast<long>(lines.size());
    return took;
}

// Of an even count, the mean of the middle two: the upper one alone would lean every
// figure of an even number of runs (the default of four) towards its slower half.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void BM_ExchangeVsLeastClient(benchmark::State& state) {
    BenchFiles files;
    Sim sim({"--load", files.rich, "--speed", "19200"});
    if (!sim.ok()) {
        state.SkipWithError("kova-unitsim did not start");
        return;
    }
    kova::bench::BenchTerminal term;
    const char* runs_env = std::getenv("KOVA_BENCH_RUNS");
    const int runs = runs_env && std::atoi(runs_env) > 0 ? std::atoi(runs_env) : 7;
    for (auto _ : state) {
        std::vector<double> program, least, pairs;
        for (int run = 0; run < runs; ++run) {
            ReadFigures f = read_once(&term);
            if (!f.ok) {
                state.SkipWithError("read failed");
                return;
            }
            program.push_back(f.transfer / static_cast<double>(f.counts.lines) * 1e6);
            long lines = 0;
            double took = least_client(f.counts.sent, &lines);
            if (took < 0 || lines == 0) {
                state.SkipWithError("least client failed");
                return;
            }
            least.push_back(took / static_cast<double>(lines) * 1e6);
            pairs.push_back(program.back() / least.back());
        }
        state.counters["program_us"] = median(program);
        state.counters["least_client_us"] = median(least);
        state.counters["ratio"] = median(program) / median(least);
        // Each run against the least client run right after it, which met the same load.
        state.counters["pair_ratio"] = median(pairs);
        // The quickest run of each, less sensitive to a loaded machine.
        state.counters["program_min_us"] = *std::min_element(program.begin(), program.end());
        state.counters["least_client_min_us"] = *std::min_element(least.begin(), least.end());
    }
}
BENCHMARK(BM_ExchangeVsLeastClient)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ReadFromUnitNoDelay(benchmark::State& state) { run_read(state, {}, false); }
BENCHMARK(BM_ReadFromUnitNoDelay)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ReadFromUnitNoDelayOnTerminal(benchmark::State& state) { run_read(state, {}, true); }
BENCHMARK(BM_ReadFromUnitNoDelayOnTerminal)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ReadFromUnitBitTime19200(benchmark::State& state) { run_read(state, {"--bit-time"}, false); }
BENCHMARK(BM_ReadFromUnitBitTime19200)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ReadFromUnitBitTime19200OnTerminal(benchmark::State& state) {
    run_read(state, {"--bit-time"}, true);
}
BENCHMARK(BM_ReadFromUnitBitTime19200OnTerminal)->Iterations(1)->Unit(benchmark::kSecond);

// The terminal output of a whole read at each line speed, the pace of a real line: the busy
// indicator flips for as long as the read takes (goal: terminal_bytes under 10 KB at 1200).
void BM_ReadFromUnitOnTerminalAtSpeed(benchmark::State& state) {
    const std::string speed = std::to_string(state.range(0));
    run_read(state, {"--bit-time"}, true, speed.c_str());
}
BENCHMARK(BM_ReadFromUnitOnTerminalAtSpeed)
    ->Arg(9600)->Arg(4800)->Arg(2400)->Arg(1200)->Iterations(1)->Unit(benchmark::kSecond);

// A slow unit: 5 ms before each character it sends.
void BM_ReadFromUnitSlowUnit(benchmark::State& state) { run_read(state, {"--char-delay-us", "5000"}, false); }
BENCHMARK(BM_ReadFromUnitSlowUnit)->Iterations(1)->Unit(benchmark::kSecond);

// Forwards one connection at a time between a loopback port and the server's, every piece
// held back by delay_ms in each direction.
class DelayProxy {
public:
    DelayProxy(int upstream, int delay_ms) : upstream_(upstream), delay_(delay_ms / 1000.0) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        port_ = kova::test::free_loopback_port();
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port_));
        int one = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 4) != 0) port_ = 0;
        thread_ = std::thread([this] { run(); });
    }
    ~DelayProxy() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    struct Piece {
        double due;
        std::string bytes;
    };
    void run() {
        while (!stop_) {
            pollfd l{listener_, POLLIN, 0};
            if (poll(&l, 1, 100) <= 0) continue;
            int a = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            int b = kova::test::connect_loopback(upstream_);
            if (a >= 0 && b >= 0) relay(a, b);
            if (a >= 0) ::close(a);
            if (b >= 0) ::close(b);
        }
    }
    void relay(int a, int b) {
        int one = 1;
        setsockopt(a, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        setsockopt(b, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::deque<Piece> to_b, to_a;
        while (!stop_) {
            double next = 1e18;
            if (!to_b.empty()) next = std::min(next, to_b.front().due);
            if (!to_a.empty()) next = std::min(next, to_a.front().due);
            int ms = next > 1e17 ? 100 : std::max(0, static_cast<int>((next - now()) * 1000.0 + 0.999));
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            poll(p, 2, std::min(ms, 100));
            char buf[4096];
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t n = recv(p[i].fd, buf, sizeof buf, 0);
                if (n <= 0) return;   // either end closed: the connection ends
                (i == 0 ? to_b : to_a).push_back({now() + delay_, std::string(buf, static_cast<size_t>(n))});
            }
            for (auto* q : {&to_b, &to_a}) {
                const int fd = q == &to_b ? b : a;
                while (!q->empty() && q->front().due <= now()) {
                    send(fd, q->front().bytes.data(), q->front().bytes.size(), MSG_NOSIGNAL);
                    q->pop_front();
                }
            }
        }
    }

    int upstream_;
    double delay_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Transport {
    const char* name;
    std::string port;   // what KOVA_COM1 names
    int least_tcp;      // the least client's raw TCP port, 0 for the pty
    std::vector<double> per_exchange, cpu, transfer_cpu, least_cpu;
    std::vector<double> pair_ratio;   // each read's CPU against the least client's right after it
};

// Alternates reads over each transport, and the least client's replay after each.
void network_runs(benchmark::State& state, const std::vector<std::string>& sim_args, bool with_proxy,
                  bool on_terminal = false) {
    if (kova::test::ser2net_program().empty()) {
        state.SkipWithError("ser2net is not installed");
        return;
    }
    BenchFiles files;
    auto sim = start_rich_sim(state, files, sim_args);
    if (!sim) return;
    count_timing = false;
    const std::string pty = std::getenv("KOVA_COM1");
    std::filesystem::create_directories("link_bench_rfc2217");
    std::filesystem::create_directories("link_bench_raw");
    kova::test::Ser2net telnet, raw;
    if (!telnet.start("link_bench_rfc2217", pty, true) || !raw.start("link_bench_raw", pty, false)) {
        state.SkipWithError("ser2net did not start");
        return;
    }
    const char* delay_env = std::getenv("KOVA_BENCH_DELAY_MS");
    const int delay_ms = delay_env && std::atoi(delay_env) > 0 ? std::atoi(delay_env) : 20;
    std::unique_ptr<DelayProxy> proxy;
    if (with_proxy) proxy = std::make_unique<DelayProxy>(telnet.port(), delay_ms);
    std::vector<Transport> transports = {
        {"pty", pty, 0, {}, {}, {}, {}, {}},
        {"rfc2217", telnet.url("rfc2217://"), raw.port(), {}, {}, {}, {}, {}},
        {"tcp", raw.url("tcp://"), raw.port(), {}, {}, {}, {}, {}},
    };
    if (proxy) transports.push_back({"proxy", "rfc2217://127.0.0.1:" + std::to_string(proxy->port()), 0, {}, {}, {}, {}, {}});
    const char* runs_env = std::getenv("KOVA_BENCH_RUNS");
    const int runs = runs_env && std::atoi(runs_env) > 0 ? std::atoi(runs_env) : 3;
    pin_to_bench_cpu();
    std::unique_ptr<kova::bench::BenchTerminal> term;
    if (on_terminal) term = std::make_unique<kova::bench::BenchTerminal>();
    long exchanges = 0;
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run) {
            for (Transport& t : transports) {
                setenv("KOVA_COM1", t.port.c_str(), 1);
                ReadFigures f = read_once(term.get());
                if (!f.ok) {
                    state.SkipWithError((std::string("read failed over ") + t.name).c_str());
                    return;
                }
                exchanges = f.counts.lines;
                t.per_exchange.push_back(f.transfer / static_cast<double>(f.counts.lines) * 1e6);
                t.cpu.push_back(f.cpu / static_cast<double>(f.counts.lines) * 1e6);
                t.transfer_cpu.push_back(f.transfer_cpu / static_cast<double>(f.counts.lines) * 1e6);
                if (std::string(t.name) == "proxy") continue;
                setenv("KOVA_COM1", pty.c_str(), 1);
                long lines = 0;
                const double cpu0 = cpu_seconds();
                const double took = least_client(f.counts.sent, &lines, t.least_tcp);
                if (took < 0 || lines == 0) {
                    state.SkipWithError("least client failed");
                    return;
                }
                t.least_cpu.push_back((cpu_seconds() - cpu0) / static_cast<double>(lines) * 1e6);
                t.pair_ratio.push_back(t.cpu.back() / t.least_cpu.back());
                std::fprintf(stderr, "run %d %s: CPU per exchange %.1f us, least client %.1f us\n", run + 1,
                             t.name, t.cpu.back(), t.least_cpu.back());
            }
        }
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
    for (const Transport& t : transports) {
        const std::string n = t.name;
        state.counters[n + "_us"] = median(t.per_exchange);
        state.counters[n + "_cpu_us"] = median(t.cpu);
        state.counters[n + "_xfer_cpu_us"] = median(t.transfer_cpu);
        if (!t.least_cpu.empty()) {
            state.counters[n + "_least_cpu_us"] = median(t.least_cpu);
            state.counters[n + "_cpu_ratio"] = median(t.cpu) / median(t.least_cpu);
            state.counters[n + "_xfer_cpu_ratio"] = median(t.transfer_cpu) / median(t.least_cpu);
            state.counters[n + "_pair_cpu_ratio"] = median(t.pair_ratio);
        }
    }
    if (proxy) {
        const double floor = 2.0 * delay_ms * 1000.0 + median(transports[0].per_exchange);
        state.counters["proxy_floor_us"] = floor;
        state.counters["proxy_ratio"] = median(transports.back().per_exchange) / floor;
    }
}

void BM_NetworkNoDelay(benchmark::State& state) { network_runs(state, {}, true); }
BENCHMARK(BM_NetworkNoDelay)->Iterations(1)->Unit(benchmark::kSecond);

void BM_NetworkCpuBitTime19200(benchmark::State& state) { network_runs(state, {"--bit-time"}, false); }
BENCHMARK(BM_NetworkCpuBitTime19200)->Iterations(1)->Unit(benchmark::kSecond);

// The same on the program's terminal, as a technician runs it: the key test of every
// exchange counts.
void BM_NetworkCpuBitTime19200OnTerminal(benchmark::State& state) {
    network_runs(state, {"--bit-time"}, false, true);
}
BENCHMARK(BM_NetworkCpuBitTime19200OnTerminal)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
