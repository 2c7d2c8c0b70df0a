#include "support/HeapAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace {

std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> bulletBlocks{0};

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request still returns a unique pointer.
    if (void* block = std::malloc(size > 0 ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}

void* AllocateForBullet(std::size_t size) {
    bulletBlocks.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void FreeForBullet(void* block) {
    std::free(block);
}

// Before any Bullet object exists, so that every block Bullet frees came from the same functions.
[[maybe_unused]] const bool bulletCounted = (btAlignedAllocSetCustom(&AllocateForBullet, &FreeForBullet), true);

}  // namespace

namespace testing_support {

std::size_t HeapAllocations() {
    return allocations.load(std::memory_order_relaxed);
}

std::size_t BulletBlocks() {
    return bulletBlocks.load(std::memory_order_relaxed);
}

}  // namespace testing_support

// The plain and the nothrow forms, so that a block always comes back to the allocator it came from
// (a sanitizer's runtime otherwise serves the forms left out, and frees through these). The aligned
// forms are left to the library, new and delete alike.
void* operator new(std::size_t size) {
    return Allocate(size);
}

void* operator new[](std::size_t size) {
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
