#pragma once
#include <cstdint>

// Heap allocations (operator new, every form) made by the calling thread so far: the bench binary replaces
// the global operator new to count them (alloc_bench.cpp). A frame's share is the difference around it.
namespace benchalloc {
std::uint64_t allocations();
}  // namespace benchalloc
