/*
 * Replaces the program's global operator new and delete with malloc-based versions that count
 * requests, and hands Bullet a separate counted pair of functions. The two running totals never
 * reset, so a caller reads one before and after a stretch of work and subtracts.
 */
#include "CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace {

// Both counters are constant-initialised, so they are ready for allocations made by static
// initialisers before main.
std::atomic<std::size_t> g_allocations{0};
std::atomic<std::size_t> g_bulletBlocks{0};

void* Allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request asks for one byte, because operator new must return a non-null pointer
    // even for size 0.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* AllocateForBullet(std::size_t size) {
    g_bulletBlocks.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void FreeForBullet(void* block) { std::free(block); }

// Before any Bullet object exists, so that every block Bullet frees came from the same functions.
[[maybe_unused]] const bool bulletCounted = (btAlignedAllocSetCustom(&AllocateForBullet, &FreeForBullet), true);

}  // namespace

namespace testing_support {

std::size_t HeapAllocations() { return g_allocations.load(std::memory_order_relaxed); }

std::size_t BulletBlocks() { return g_bulletBlocks.load(std::memory_order_relaxed); }

}  // namespace testing_support

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow forms count for themselves and return null on failure; a throw out of a noexcept
// function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
// Memory from any operator new above came from malloc, so free is the matching release for each
// form.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
