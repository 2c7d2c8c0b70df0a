#pragma once

#include <cstddef>

namespace testing_support {

// The heap allocations made through the global operator new since the test program started (all
// threads): a test reads it before and after the code it checks. The test program's own operator
// new counts them.
std::size_t HeapAllocations();

// The blocks Bullet has taken through its own allocation functions (malloc underneath, which
// operator new never sees): the physics world's internal pools and arrays, counted apart.
std::size_t BulletBlocks();

}  // namespace testing_support
