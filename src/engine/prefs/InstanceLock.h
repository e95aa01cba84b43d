#pragma once
// One running game per data directory: two instances writing one store would interleave their
// progress (one commits "CurStage" of its stage, the other "RealCurStage" of its own).
//
// The lock is an exclusive flock(2) on the data directory itself, held for the life of the
// process. The kernel drops it when the process ends however it ends (a crash or a kill leaves
// nothing stale behind), and taking it writes nothing, so it works on a full or read-only disk.
// The descriptor is close-on-exec: a browser or helper the game starts never inherits the lock.
#include <string>

namespace engine {

class InstanceLock {
public:
    enum class Result {
        Held,         // this process holds the lock until it ends (or the object goes)
        Busy,         // another process holds it
        Unavailable,  // the file system cannot lock the directory; `error` says why
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Never waits.
    Result Acquire(const std::string& dir, std::string& error);
    bool IsHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace engine
