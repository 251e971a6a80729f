#include "platform/port/net_serial_port.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/port/reply_line_buffer.h"
#include "platform/port/telnet_codec.h"

namespace kova {

namespace {

constexpr char RFC2217_SCHEME[] = "rfc2217://";
constexpr char TCP_SCHEME[] = "tcp://";
// Between two looks at the cancel test while a connection is made.
constexpr int CANCEL_LOOK_MS = 100;
// A raw server that refuses a second client says so and closes at once: the first open
// waits this long for such a close before it counts the port as working.
constexpr int RAW_REFUSAL_WAIT_MS = 200;
// A discard takes at most this much of what the socket holds: a server that pours data
// without end is not read dry (it never would be), the next wait meets the rest.
constexpr int DISCARD_LIMIT_BYTES = 64 * 1024;

bool starts_with(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int ms_left(std::int64_t deadline) {
    const std::int64_t left = deadline - now_ms();
    return left < 0 ? 0 : static_cast<int>(left);
}

bool cancel_asked() {
    SerialOpenCancel check = serial_open_cancel();
    return check && check();
}

// One connection to a server: the socket, the telnet state and what was received. Shared
// by the open port and the holds on it.
struct NetSession {
    std::string name;
    bool rfc2217 = false;
    int fd = -1;
    TelnetCodec codec;
    bool attached = false;   // an open port uses it
    bool lost = false;
    // Something may wait in the server's buffer: the next discard purges it there too.
    bool purge_due = true;
    // A line was sent and no line end has been read since: its answer may still come.
    bool awaiting = false;
    std::uint64_t serial = 0;
    ReplyLineBuffer rx;   // received, not yet read
    std::string out;     // bytes waiting to be sent (a purge goes with the next line)
    std::string reply;   // the negotiation's answers

    NetSession(std::string n, bool telnet) : name(std::move(n)), rfc2217(telnet), codec(telnet) {}
    ~NetSession() {
        if (fd >= 0) ::close(fd);
    }
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    bool usable() const { return fd >= 0 && !lost; }

    void drop_received() { rx.clear(); }

    // Sends out (and the negotiation's answers) in full. false when the connection failed.
    bool flush() {
        if (!reply.empty()) {
            out.insert(0, reply);
            reply.clear();
        }
        std::size_t done = 0;
        int stalls = 0;
        while (done < out.size()) {
            ssize_t n = ::send(fd, out.data() + done, out.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                stalls = 0;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{fd, POLLOUT, 0};
                int r = ::poll(&p, 1, 1000);
                if (r < 0 && errno == EINTR) continue;
                if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) break;
                if (r == 0 && ++stalls >= 5) {
                    out.erase(0, done);
                    return false;
                }
                continue;
            }
            break;
        }
        if (done < out.size()) {
            lost = true;
            out.clear();
            return false;
        }
        out.clear();
        return true;
    }

    // One non-blocking read of the socket, decoded into rx. Returns the data bytes taken
    // in, 0 when nothing was waiting; marks the session lost on an end or an error.
    int pump() {
        if (!usable()) return 0;
        char* at = rx.space();
        const int room = rx.room();
        if (room <= 0) return 0;
        unsigned char raw[ReplyLineBuffer::capacity];
        ssize_t n;
        do {
            n = ::recv(fd, rfc2217 ? raw : reinterpret_cast<unsigned char*>(at), static_cast<std::size_t>(room),
                       MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            lost = true;
            return 0;
        }
        if (n < 0) return 0;
        int data = static_cast<int>(n);
        if (rfc2217) {
            data = codec.receive(raw, data, at, reply);
            if (!reply.empty() && !flush()) return 0;
        }
        rx.commit(data);
        return data;
    }

    // Waits up to ms for the socket: 1 something came, 0 nothing, -1 the connection ended,
    // SERIAL_WAIT_INPUT the watched input has something (or a signal came).
    int wait_socket(int ms, const SerialInputWatch* watch = nullptr) {
        pollfd p[3] = {{fd, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        nfds_t n = 1;
        if (watch)
            for (int w : watch->fds)
                if (w >= 0) p[n++].fd = w;
        int r;
        for (;;) {
            r = ::poll(p, n, ms);
            if (r >= 0 || errno != EINTR) break;
            if (watch) return SERIAL_WAIT_INPUT;
        }
        if (r < 0) {
            lost = true;
            return -1;
        }
        if (r == 0) return 0;
        if (p[0].revents) pump();
        for (nfds_t i = 1; i < n; ++i)
            if (p[i].revents) return SERIAL_WAIT_INPUT;
        return lost ? -1 : 1;
    }
};

std::uint64_t next_serial = 1;
// Sessions kept by holds while their port is closed, for the next open of the same name.
std::vector<std::weak_ptr<NetSession>> sessions;

std::shared_ptr<NetSession> held_session(const std::string& name) {
    std::shared_ptr<NetSession> found;
    for (auto it = sessions.begin(); it != sessions.end();) {
        auto s = it->lock();
        if (!s) {
            it = sessions.erase(it);
            continue;
        }
        if (!found && !s->attached && s->name == name) found = s;
        ++it;
    }
    return found;
}

class SessionHold : public SerialDeviceHold {
public:
    explicit SessionHold(std::shared_ptr<NetSession> s) : session_(std::move(s)) {}

private:
    std::shared_ptr<NetSession> session_;
};

// A name lookup on a thread of its own, so that the cancel test and the connection's
// deadline are looked at while the resolver waits on a slow or silent name server. A
// lookup given up goes on by itself and frees what it finds.
struct Lookup {
    std::mutex m;
    std::condition_variable done_cv;
    bool done = false;
    bool abandoned = false;
    int result = EAI_AGAIN;
    int error_number = 0;
    addrinfo* list = nullptr;
};

NetNameLookup name_lookup = nullptr;
int connect_timeout_ms = NET_CONNECT_TIMEOUT_MS;

int look_up(const char* host, const char* port, const addrinfo* hints, addrinfo** list) {
    return name_lookup ? name_lookup(host, port, hints, list) : ::getaddrinfo(host, port, hints, list);
}

// getaddrinfo's result; EAI_CANCELED when the cancel test said so, and EAI_AGAIN with
// timed_out set when the deadline passed first.
int resolve(const std::string& host, const std::string& port, std::int64_t deadline, addrinfo*& list,
            bool& timed_out) {
    timed_out = false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // An address needs no name server: no thread for it.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &list) == 0) return 0;
    list = nullptr;
    hints.ai_flags = 0;
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, port, hints] {
        addrinfo* found = nullptr;
        const int r = look_up(host.c_str(), port.c_str(), &hints, &found);
        const int err = errno;
        std::lock_guard<std::mutex> lock(lookup->m);
        if (lookup->abandoned) {
            if (r == 0) ::freeaddrinfo(found);
            return;
        }
        lookup->result = r;
        lookup->error_number = err;
        lookup->list = r == 0 ? found : nullptr;
        lookup->done = true;
        lookup->done_cv.notify_one();
    }).detach();
    std::unique_lock<std::mutex> lock(lookup->m);
    for (;;) {
        if (lookup->done) break;
        const int left = ms_left(deadline);
        if (left == 0 || cancel_asked()) {
            lookup->abandoned = true;
            if (left == 0) timed_out = true;
            return left == 0 ? EAI_AGAIN : EAI_CANCELED;
        }
        lookup->done_cv.wait_for(lock, std::chrono::milliseconds(left < CANCEL_LOOK_MS ? left : CANCEL_LOOK_MS));
    }
    list = lookup->list;
    errno = lookup->error_number;
    return lookup->result;
}

// Makes the connection within the deadline, address after address. 0 with the socket
// in fd, else the errno of the last failure (ECANCELED when the cancel test said so).
int connect_socket(const addrinfo* list, std::int64_t deadline, int& fd) {
    int err = EHOSTUNREACH;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) {
            err = errno;
            continue;
        }
        int r = ::connect(s, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno != EINPROGRESS) {
            err = errno;
            ::close(s);
            continue;
        }
        while (r != 0) {
            if (cancel_asked()) {
                ::close(s);
                return ECANCELED;
            }
            const int left = ms_left(deadline);
            if (left == 0) {
                ::close(s);
                return ETIMEDOUT;
            }
            pollfd p{s, POLLOUT, 0};
            int pr = ::poll(&p, 1, left < CANCEL_LOOK_MS ? left : CANCEL_LOOK_MS);
            if (pr < 0 && errno != EINTR) {
                err = errno;
                break;
            }
            if (pr <= 0) continue;
            int so = 0;
            socklen_t len = sizeof so;
            if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &so, &len) != 0) so = errno;
            if (so != 0) {
                err = so;
                break;
            }
            r = 0;
        }
        if (r != 0) {
            ::close(s);
            continue;
        }
        // Each exchange is one short line: it must leave at once, not wait for the last ack.
        int one = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        fd = s;
        return 0;
    }
    return err;
}

class NetSerialPort : public SerialPort {
public:
    NetSerialPort() = default;
    ~NetSerialPort() override { close(); }

    void open(const char* name, char parity, int data_bits, int stop_bits, unsigned speed) {
        NetPortName where;
        std::string why;
        if (!parse_net_port_name(name, where, why)) return fail(why.c_str(), EINVAL);
        if (speed == 0 || data_bits < 5 || data_bits > 8 || (stop_bits != 1 && stop_bits != 2))
            return fail("unusable line settings", EINVAL);
        session_ = held_session(name);
        if (session_) {
            // The connection of this name kept by a hold: the same line, settings anew.
            if (!session_->usable()) return fail("connection closed by the server", ECONNRESET);
            session_->attached = true;
            session_->purge_due = true;
            status_ = SERIAL_OK;
            apply_settings(parity, data_bits, stop_bits, speed);
            discard_received();   // also finds a connection the server closed meanwhile
            if (!session_->flush() || !session_->usable()) {
                status_ = SERIAL_CLOSED;
                return fail("connection closed by the server", ECONNRESET);
            }
            return;
        }
        session_ = std::make_shared<NetSession>(name, where.rfc2217);
        session_->attached = true;
        session_->serial = next_serial++;

        // Resolved once: every reopen while the connection is held uses this connection.
        // The lookup and the connection share one deadline.
        const std::int64_t deadline = now_ms() + connect_timeout_ms;
        addrinfo* list = nullptr;
        bool lookup_timed_out = false;
        int g = resolve(where.host, where.port, deadline, list, lookup_timed_out);
        if (g == EAI_CANCELED) return fail("cancelled", ECANCELED);
        if (lookup_timed_out) return fail("name lookup timed out", ETIMEDOUT);
        if (g != 0) {
            const char* reason = g == EAI_NONAME || g == EAI_NODATA ? "host not found"
                                 : g == EAI_AGAIN                  ? "name lookup failed for now"
                                 : g == EAI_SERVICE                ? "no such port"
                                 : g == EAI_SYSTEM                 ? std::strerror(errno)
                                                                   : ::gai_strerror(g);
            return fail(reason, ENOENT);
        }
        int fd = -1;
        int err = connect_socket(list, deadline, fd);
        ::freeaddrinfo(list);
        if (err != 0) {
            if (err == ECANCELED) return fail("cancelled", ECANCELED);
            return fail(err == ETIMEDOUT ? "no answer, timed out" : std::strerror(err), err);
        }
        session_->fd = fd;
        if (!handshake(parity, data_bits, stop_bits, speed, deadline)) return;
        sessions.push_back(session_);
        status_ = SERIAL_OK;
    }

    int status() const override { return status_; }

    void close() override {
        if (session_) {
            session_->attached = false;
            session_->drop_received();
            session_.reset();
        }
        if (status_ == SERIAL_OK) status_ = SERIAL_CLOSED;
    }

    int write_char(char c) override { return write(&c, 1); }

    int write(const char* data, int length) override {
        if (!check()) return 0;
        NetSession& s = *session_;
        if (s.rfc2217)
            s.codec.send_data(data, length, s.out);
        else
            s.out.append(data, static_cast<std::size_t>(length));
        s.awaiting = true;
        if (s.flush()) return 1;
        check();
        return 0;
    }

    int waiting() override {
        if (!check()) return 0;
        NetSession& s = *session_;
        // A line already received behind the last is readable at once; the socket itself
        // is looked at by the next wait, which costs no more than a look here would.
        return s.rx.release_line();
    }

    int read(char* buf, int n) override {
        if (n <= 0 || !session_) return 0;
        NetSession& s = *session_;
        if (s.rx.readable() == 0) waiting();
        const int k = s.rx.read(buf, n);
        if (k > 0 && (buf[k - 1] == '\r' || buf[k - 1] == '\n')) s.awaiting = false;
        return k;
    }

    void clear_transmit() override {
        // What reached the socket cannot be called back; the server's line buffer can be.
        if (check() && com_port_agreed()) TelnetCodec::purge(telnet::PURGE_TRANSMIT, session_->out);
    }

    void discard_received() override {
        if (!check()) return;
        NetSession& s = *session_;
        if (!s.rx.empty() || s.awaiting) s.purge_due = true;
        s.drop_received();
        // What the socket holds now, then the server's buffer. The purge goes out with the
        // next line, and its answer is not waited for. It is sent only when something may
        // be left there (a new setting, a wait that timed out, data nobody read): its answer
        // reaches the client just before the reply, and a server that holds small segments
        // back until the last is acknowledged would then hold the reply for a round trip.
        for (int taken = 0, n; taken < DISCARD_LIMIT_BYTES && (n = s.pump()) > 0; taken += n) {
            s.purge_due = true;
            s.drop_received();
        }
        s.drop_received();
        if (s.purge_due && com_port_agreed()) TelnetCodec::purge(telnet::PURGE_RECEIVED, s.out);
        s.purge_due = false;
        check();
    }

    // What came with the reply behind its line end is held here; the socket and the
    // server are looked at only by a full discard.
    bool discard_held() override {
        if (!check()) return false;
        NetSession& s = *session_;
        const bool held = s.rx.clear();
        if (held) s.purge_due = true;
        return held;
    }

    int wait_readable(int timeout_ms, bool take_unended) override {
        bool quiet = false;
        return wait(timeout_ms, take_unended, nullptr, quiet);
    }

    int wait_readable_or_input(int timeout_ms, bool take_unended, bool& quiet) override {
        return wait(timeout_ms, take_unended, serial_input_watch(), quiet);
    }

    bool device_id(SerialDeviceId& id) const override {
        if (!session_) return false;
        // No file system has number 0: a connection is never taken for a device node.
        id = SerialDeviceId{};
        id.inode = session_->serial;
        return true;
    }

    std::unique_ptr<SerialDeviceHold> hold_device() const override {
        if (!session_) return nullptr;
        return std::make_unique<SessionHold>(session_);
    }

    const char* open_failure() const override { return failure_[0] ? failure_ : nullptr; }

    bool speed_fixed() const override { return session_ && !com_port_agreed(); }

private:
    int wait(int timeout_ms, bool take_unended, const SerialInputWatch* watch, bool& quiet) {
        quiet = false;
        if (!check()) return -1;
        NetSession& s = *session_;
        if (s.rx.release_line() > 0) return 1;
        if (!s.out.empty() && !s.flush()) return check() ? 0 : -1;
        if (watch && watch->pending && watch->pending()) return SERIAL_WAIT_INPUT;
        // Pieces of a line do not wake the caller: like a tty's line input, the wait ends
        // with a whole line, at the time-out, or when the connection ends.
        const std::int64_t deadline = now_ms() + (timeout_ms < 0 ? 0 : timeout_ms);
        for (;;) {
            const int r = s.wait_socket(ms_left(deadline), watch);
            if (r == SERIAL_WAIT_INPUT) return r;   // what came for the port waits in the buffer
            if (r < 0) {
                check();
                return -1;
            }
            if (s.rx.release_line() > 0) {
                quiet = watch != nullptr;
                return 1;
            }
            if (r == 0 || ms_left(deadline) == 0) break;
            // Part of a line, or only the negotiation: acknowledged at once, so that a
            // server holding the rest until then sends it now.
            int one = 1;
            ::setsockopt(s.fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
        }
        if (timeout_ms > 0 && take_unended) s.rx.release_all();
        quiet = watch != nullptr;
        return s.rx.readable() > 0 ? 1 : 0;
    }

    bool com_port_agreed() const {
        return session_ && session_->rfc2217 && session_->codec.com_port() == TelnetCodec::ComPort::agreed;
    }

    // why: the reason only; whoever shows it names the port, and the host with it.
    void fail(const char* why, int err) {
        std::snprintf(failure_, sizeof failure_, "%s", why);
        if (session_) {
            session_->attached = false;
            session_.reset();
        }
        status_ = SERIAL_OPEN_FAILED;
        errno = err;
    }

    // false once the connection is gone: the port is then lost.
    bool check() {
        if (status_ != SERIAL_OK) return false;
        if (session_->usable()) return true;
        status_ = SERIAL_LOST;
        session_->drop_received();
        return false;
    }

    void apply_settings(char parity, int data_bits, int stop_bits, unsigned speed) {
        if (com_port_agreed()) TelnetCodec::line_settings(speed, data_bits, parity, stop_bits, session_->out);
    }

    // The first words with a new server. A server that takes the connection only to close
    // it (the port serves another client) is told from a working one here: a telnet server
    // answers the speed, a raw one stays open.
    bool handshake(char parity, int data_bits, int stop_bits, unsigned speed, std::int64_t deadline) {
        NetSession& s = *session_;
        if (s.rfc2217) {
            s.codec.start(s.out);
            TelnetCodec::line_settings(speed, data_bits, parity, stop_bits, s.out);
        }
        if (!s.out.empty() && !s.flush()) {
            fail("connection lost", ECONNRESET);
            return false;
        }
        const std::int64_t until = s.rfc2217 ? deadline : now_ms() + RAW_REFUSAL_WAIT_MS;
        for (;;) {
            if (s.rfc2217 && (s.codec.speed_answers() > 0 || s.codec.com_port() == TelnetCodec::ComPort::refused))
                break;
            if (cancel_asked()) {
                fail("cancelled", ECANCELED);
                return false;
            }
            const int left = ms_left(until);
            if (left == 0) {
                if (!s.rfc2217) break;
                fail("no telnet answer from the server", ETIMEDOUT);
                return false;
            }
            if (s.wait_socket(left < CANCEL_LOOK_MS ? left : CANCEL_LOOK_MS) < 0) {
                fail("in use by another program", EBUSY);
                return false;
            }
        }
        s.drop_received();   // a banner, or what the line held before
        return true;
    }

    std::shared_ptr<NetSession> session_;
    int status_ = SERIAL_CLOSED;
    char failure_[128] = "";
};

} // namespace

void set_net_name_lookup(NetNameLookup lookup) { name_lookup = lookup; }
void set_net_connect_timeout_ms(int ms) { connect_timeout_ms = ms > 0 ? ms : NET_CONNECT_TIMEOUT_MS; }

bool is_net_port_name(const char* name) {
    return name && (starts_with(name, RFC2217_SCHEME) || starts_with(name, TCP_SCHEME));
}

bool parse_net_port_name(const char* name, NetPortName& out, std::string& why) {
    out = NetPortName{};
    if (!name) name = "";
    std::string rest;
    if (starts_with(name, RFC2217_SCHEME)) {
        out.rfc2217 = true;
        rest = name + std::strlen(RFC2217_SCHEME);
    } else if (starts_with(name, TCP_SCHEME)) {
        rest = name + std::strlen(TCP_SCHEME);
    } else {
        why = "not rfc2217:// or tcp://";
        return false;
    }
    std::size_t colon;
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos || close == 1) {
            why = "an IPv6 address needs its closing bracket";
            return false;
        }
        out.host = rest.substr(1, close - 1);
        colon = close + 1;
        if (colon >= rest.size() || rest[colon] != ':') {
            why = "HOST:PORT expected";
            return false;
        }
    } else {
        colon = rest.find(':');
        if (colon == std::string::npos || colon == 0 || rest.find(':', colon + 1) != std::string::npos) {
            why = rest.find(':', colon == std::string::npos ? 0 : colon + 1) != std::string::npos
                      ? "an IPv6 address goes in brackets"
                      : "HOST:PORT expected";
            return false;
        }
        out.host = rest.substr(0, colon);
    }
    out.port = rest.substr(colon + 1);
    if (out.port.empty() || out.port.size() > 5 ||
        out.port.find_first_not_of("0123456789") != std::string::npos || std::stol(out.port) < 1 ||
        std::stol(out.port) > 65535) {
        why = "the port is a number 1..65535";
        return false;
    }
    for (char c : out.host) {
        if (c == '/' || c == '@' || c == ' ' || c == '?' || c == '#') {
            why = "HOST:PORT expected";
            return false;
        }
    }
    return true;
}

std::unique_ptr<SerialPort> open_net_serial_port(const char* name, char parity, int data_bits,
                                                 int stop_bits, unsigned speed) {
    auto port = std::make_unique<NetSerialPort>();
    port->open(name, parity, data_bits, stop_bits, speed);
    return port;
}

} // namespace kova
