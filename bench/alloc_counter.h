#pragma once
// Counts heap allocations of the benchmark program (global operator new is replaced in
// alloc_counter.cpp). Allocations straight from malloc are not seen.
#include <cstdint>

std::uint64_t AllocCount();
// While on, every allocation on this thread also writes its call stack to stderr (module
// offsets: resolve them with addr2line -f -C -e <program>), to find what a frame allocates.
void SetAllocTrace(bool on);
