#pragma once
// A real ser2net serving one device on a free loopback port, with a configuration of its
// own in a given directory; started and ended by the test (or benchmark) that uses it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>


extern char** environ;

namespace kova::test {

inline std::string ser2net_program() {
    for (const char* p : {"/usr/sbin/ser2net", "/usr/bin/ser2net"})
        if (std::filesystem::exists(p)) return p;
    return std::string();
}

// A port on 127.0.0.1 that was free a moment ago.
inline int free_loopback_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

// A plain TCP connection to 127.0.0.1:port, -1 when refused.
inline int connect_loopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class Ser2net {
public:
    ~Ser2net() { stop(); }

    // Serves device as rfc2217 (telnet with the COM port option) or raw TCP at a fixed
    // 19200 8N1. 1 when it accepts connections.
    int start(const std::string& dir, const std::string& device, bool rfc2217) {
        port_ = free_loopback_port();
        const std::string config = dir + "/ser2net.yaml";
        out_ = dir + "/ser2net.out";
        // sendon: a reply line leaves as soon as its CR has come, not after the pause the
        // server otherwise waits for more characters.
        std::ofstream(config) << ("%YAML 1.1\n---\nconnection: &unit\n  accepter: " +
                              std::string(rfc2217 ? "telnet(rfc2217),tcp," : "tcp,") + "127.0.0.1," +
                              std::to_string(port_) + "\n  connector: serialdev," + device +
                              ",19200n81,local\n  options:\n    kickolduser: false\n    sendon: \"\\r\"\n");
        std::string program = ser2net_program();
        std::string pidfile = dir + "/ser2net.pid";
        std::vector<std::string> args = {program, "-n", "-u", "-c", config, "-P", pidfile};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        const int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            pid_ = -1;
            return 0;
        }
        // Ready once it accepts; the look's own connection is closed before any test starts.
        for (int i = 0; i < 100; ++i) {
            int fd = connect_loopback(port_);
            if (fd >= 0) {
                ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    int port() const { return port_; }
    // What the server printed.
    const std::string& output_path() const { return out_; }
    std::string url(const char* scheme) const { return std::string(scheme) + "127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string out_;
};

} // namespace kova::test
