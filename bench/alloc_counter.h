#pragma once
// Counts heap allocations of the benchmark program (global operator new is replaced in
// alloc_counter.cpp). Allocations straight from malloc are not seen.
#include <cstdint>

std::uint64_t AllocCount();
