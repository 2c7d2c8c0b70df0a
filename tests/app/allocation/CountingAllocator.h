#pragma once

#include <cstddef>

// Counts the heap allocations of the allocation test program. Its global operator new counts every
// allocation of the program's own code and of the standard library; the allocator it hands Bullet
// counts apart the blocks Bullet takes through its own functions (malloc underneath, which operator
// new never sees): the physics world's internal pools and arrays.
namespace testing_support {

std::size_t HeapAllocations();
std::size_t BulletBlocks();

}  // namespace testing_support
