/*
 * Locks a directory through a descriptor of its own and keeps that descriptor in fd_ only on
 * success, so a failed Acquire leaves fd_ at -1 and can be tried again.
 */
#include "engine/prefs/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

InstanceLock::Result InstanceLock::Acquire(const std::string& dir, std::string& error) {
    // A second open of the directory would conflict with our own flock and report Busy; `dir` is
    // not compared here.
    if (fd_ >= 0) return Result::Held;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + dir + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first because close() may overwrite errno, which decides between Busy and
        // Unavailable.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return Result::Busy;
        error = "cannot lock " + dir + ": " + std::strerror(err);
        return Result::Unavailable;
    }
    fd_ = fd;
    return Result::Held;
}

}  // namespace engine
