#pragma once
// One KOVA per working directory: changes.dat and transfer.log there belong to the program
// that holds the directory's lock, and a second one must not append to, replay or delete
// them. The lock is flock on WORK_LOCK_NAME in the directory, so the kernel gives it back
// however the holder ends; the file holds the holder's process id for the refusal of the
// next one. Tests use MemoryWorkLocks.
#include <string>

namespace kova {

constexpr const char* WORK_LOCK_NAME = "kova.lock";

enum class WorkLockResult {
    Held,          // this process holds the directory until release
    InUse,         // another process holds it
    Unavailable,   // no lock can be taken there (no lock file and none can be made)
};

struct WorkLockState {
    long holder_pid = 0;   // InUse: the holder's process id, 0 when it is not known yet
    std::string why;       // Unavailable: the system's reason
};

class WorkLocks {
public:
    virtual ~WorkLocks() = default;
    // Takes the lock of directory dir for this process (one directory at a time).
    virtual WorkLockResult acquire(const std::string& dir, WorkLockState& state) = 0;
    // Gives back what acquire took; nothing when nothing is held.
    virtual void release() = 0;
};

class FileWorkLocks : public WorkLocks {
public:
    ~FileWorkLocks() override { release(); }
    WorkLockResult acquire(const std::string& dir, WorkLockState& state) override;
    void release() override;

private:
    int fd_ = -1;
    std::string path_;
};

// The in-memory twin: directories other processes hold, and what this one took.
// The locks the program uses; tests may install a MemoryWorkLocks.
WorkLocks& work_locks();
void set_work_locks(WorkLocks* locks);   // nullptr restores the file locks

} // namespace kova
