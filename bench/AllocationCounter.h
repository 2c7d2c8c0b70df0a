#pragma once

#include <cstddef>

// Counts the heap allocations of the benchmark program: every benchmark may read how many
// allocations a section of code made. The global operator new of this program counts them.
namespace bench {

std::size_t AllocationCount();

}  // namespace bench
