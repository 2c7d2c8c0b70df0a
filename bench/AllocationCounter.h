#pragma once

#include <cstddef>

// Counts the heap allocations of the benchmark program: every benchmark may read how many
// allocations a section of code made. The global operator new of this program counts them, and so
// does the allocator this program hands Bullet, which allocates through its own functions (malloc
// underneath) that operator new never sees.
namespace bench {

std::size_t AllocationCount();
std::size_t BulletBlockCount();

}  // namespace bench
