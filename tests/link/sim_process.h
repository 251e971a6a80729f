#pragma once
// Runs the built kova-unitsim as a child process on a pseudo-terminal and points COM1 at it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kova::test {

inline std::string unitsim_path() { return std::string(KOVA_BINARY_DIR) + "/kova-unitsim"; }
inline bool unitsim_built() { return std::filesystem::exists(unitsim_path()); }

class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts the simulator with args; 1 when it printed its device, which becomes KOVA_COM1.
    // With err_path its standard error (the --verbose log) goes to that file.
    int start(const std::vector<std::string>& args, const std::string& err_path = "") {
        int out[2];
        if (pipe(out) != 0) return 0;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
        if (!err_path.empty())
            posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, err_path.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<std::string> all = {unitsim_path()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            pid_ = -1;
            return 0;
        }
        out_ = out[0];
        std::string line;
        while (line.empty() || line.back() != '\n') {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) return 0;
            char c;
            if (read(out_, &c, 1) != 1) return 0;
            line.push_back(c);
        }
        line.pop_back();
        device_ = line;
        setenv("KOVA_COM1", device_.c_str(), 1);
        return 1;
    }

    // Ends the simulator (it saves its configuration on the way out) and waits for it.
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (out_ >= 0) {
            close(out_);
            out_ = -1;
        }
        unsetenv("KOVA_COM1");
    }

    // Pulls the plug: the pseudo-terminal goes away at once.
    void kill_now() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    const std::string& device() const { return device_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string device_;
};

} // namespace kova::test
