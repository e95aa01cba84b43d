// Replaces the global allocation functions with counting ones built on malloc.
#include "alloc_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Each replaced form of operator new goes through Allocate or AllocateAligned, which adds one to a
// counter shared by all threads, lets Trace print the call stack if the calling thread asked for
// it, and then takes the memory from the C heap. Every operator delete hands its pointer to free.
// Callers measure a stretch of code by subtracting two AllocCount readings.
std::atomic<std::uint64_t> g_allocations{0};
thread_local bool t_trace = false;
thread_local bool t_inTrace = false;  // backtrace() may allocate on its first call

void Trace(std::size_t size) {
    // The second flag stops recursion: an allocation made inside backtrace() comes back here and
    // returns at once, though it is still counted.
    if (!t_trace || t_inTrace) return;
    t_inTrace = true;
    void* frames[24];
    const int n = backtrace(frames, 24);
    char head[64];
    const int len = std::snprintf(head, sizeof head, "allocation of %zu bytes:", size);
    // Raw writes to descriptor 2 avoid stdio, which could allocate a buffer in the middle of a
    // trace.
    if (len > 0) (void)!write(2, head, std::size_t(len));
    (void)!write(2, "\n", 1);
    // Writes straight to the descriptor, where backtrace_symbols would malloc its result. Skipping
    // frames[0] drops the innermost entry, so at most 23 are printed.
    backtrace_symbols_fd(frames + 1, n - 1, 2);
    t_inTrace = false;
}

void* Allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    Trace(size);
    // malloc(0) may return null, which the throwing forms would take for exhausted memory.
    return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    Trace(size);
    std::size_t a = std::max(static_cast<std::size_t>(align), sizeof(void*));
    // Rounds up to a multiple of the alignment: 20 bytes at 16 become 35 / 16 * 16 = 32, and 0
    // bytes become 16.
    std::size_t rounded = (std::max<std::size_t>(size, 1) + a - 1) / a * a;
    return std::aligned_alloc(a, rounded);
}

}  // namespace

std::uint64_t AllocCount() { return g_allocations.load(std::memory_order_relaxed); }
void SetAllocTrace(bool on) { t_trace = on; }

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}

// free accepts blocks from both malloc and aligned_alloc, so the sized and aligned forms can
// ignore their extra arguments.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
