/*
 * Answers lock requests from two maps the test fills, with at most one directory held at a time.
 */
#include "platform/testing/memory_work_locks.h"

namespace kova {

WorkLockResult MemoryWorkLocks::acquire(const std::string& dir, WorkLockState& state) {
    // Comes first, so even a refused request gives up the lock held before.
    release();
    state = WorkLockState{};
    if (auto it = others.find(dir); it != others.end()) {
        state.holder_pid = it->second;
        return WorkLockResult::InUse;
    }
    if (auto it = unavailable.find(dir); it != unavailable.end()) {
        state.why = it->second;
        return WorkLockResult::Unavailable;
    }
    held = dir;
    return WorkLockResult::Held;
}

void MemoryWorkLocks::release() {
    if (held.empty()) return;
    held.clear();
    ++releases;
}

} // namespace kova
