#pragma once
// The in-memory twin of the work-directory locks: other holders and unusable directories
// are set by the test.
#include <map>
#include <string>

#include "platform/os/work_lock.h"

namespace kova {

class MemoryWorkLocks : public WorkLocks {
public:
    std::map<std::string, long> others;   // directory -> holder pid (0 unknown)
    std::map<std::string, std::string> unavailable;   // directory -> reason
    std::string held;                     // the directory this process holds, "" none
    int releases = 0;

    WorkLockResult acquire(const std::string& dir, WorkLockState& state) override;
    void release() override;
};

} // namespace kova
