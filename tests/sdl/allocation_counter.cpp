/*
 * Replaces the global operator new and delete with malloc and free, counting a thread's
 * allocations while that thread has at least one AllocationCount open; the open count is a depth,
 * so scopes nest.
 */
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int g_open = 0;
thread_local size_t g_count = 0;

void* Allocate(std::size_t n) {
    if (g_open > 0) ++g_count;
    // malloc(0) may return null, which would be taken for exhausted memory.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace ts::test {
AllocationCount::AllocationCount() { ++g_open; }
AllocationCount::~AllocationCount() { --g_open; }
size_t AllocationCount::Total() { return g_count; }
}  // namespace ts::test
