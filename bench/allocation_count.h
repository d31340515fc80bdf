#pragma once
// Counts the allocations made through operator new in this program, so a
// benchmark can report how many one iteration makes (allocation_count.cpp
// replaces the global operator new for the benchmark binary only).

#include <cstdint>

namespace Bench {

std::uint64_t AllocationsSoFar();

}  // namespace Bench
