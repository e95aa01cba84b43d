/*
 * Sums time by phase and bytes by kind in one mutex-guarded registry, and computes the age of the
 * process. Open scopes of a thread are linked through t_current; a closing scope reports its whole
 * duration to the one around it and books only its own share with Add. Scopes must close in
 * reverse order of opening, on the thread that opened them.
 */
#include "engine/platform/StartupTimings.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace engine::timings {
namespace {

// Background scene preparation times its work on a worker thread: the sums are shared.
struct Registry {
    std::mutex mutex;
    // Names are stored as pointers, not copied, so callers must pass strings that live as long as
    // the process, such as literals.
    std::vector<Phase> phases;
    std::vector<std::pair<const char*, long long>> bytes;
};
Registry& Get() {
    static Registry r;
    return r;
}
// One chain per thread: a worker's scope is not subtracted from a scope open on another thread.
thread_local Scope* t_current = nullptr;

}  // namespace

void Add(const char* phase, std::chrono::steady_clock::duration spent) {
    const double s = std::chrono::duration<double>(spent).count();
    std::lock_guard<std::mutex> lock(Get().mutex);
    // Names are compared by text, so equal literals at different addresses share an entry.
    for (Phase& p : Get().phases)
        if (std::strcmp(p.name, phase) == 0) {
            p.seconds += s;
            ++p.count;
            return;
        }
    Get().phases.push_back({phase, s, 1});
}

std::vector<Phase> Phases() {
    std::lock_guard<std::mutex> lock(Get().mutex);
    return Get().phases;
}

Scope::Scope(const char* phase) : phase_(phase), start_(std::chrono::steady_clock::now()), outer_(t_current) {
    t_current = this;
}

Scope::~Scope() {
    const auto spent = std::chrono::steady_clock::now() - start_;
    t_current = outer_;
    if (outer_) outer_->inner_ += spent;
    // An outer scope of 10 ms around an inner one of 4 ms books 6 ms, and the inner one books 4
    // ms.
    Add(phase_, spent - inner_);
}

void CountBytes(const char* kind, long long bytes) {
    std::lock_guard<std::mutex> lock(Get().mutex);
    for (auto& [k, n] : Get().bytes)
        if (std::strcmp(k, kind) == 0) {
            n += bytes;
            return;
        }
    Get().bytes.emplace_back(kind, bytes);
}

std::vector<std::pair<const char*, long long>> Bytes() {
    std::lock_guard<std::mutex> lock(Get().mutex);
    return Get().bytes;
}

double SinceProcessStart() {
    // Field 22 of /proc/self/stat: start time in clock ticks after boot; /proc/uptime: now.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return -1;
    // Skipping the bracket and the space after it makes the first word field 3, where the loop
    // starts counting.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) startTicks = std::strtoull(field.c_str(), nullptr, 10);
    timespec boot{};
    if (startTicks == 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return -1;
    const double now = double(boot.tv_sec) + double(boot.tv_nsec) * 1e-9;
    // With 100 ticks per second, a start at tick 5000 is 50 s after boot; at 52.5 s the result is
    // 2.5.
    return now - double(startTicks) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace engine::timings
