#pragma once
// Counts the C++ heap allocations made on this thread while a scope is open (the test binary
// replaces the global operator new).
#include <cstddef>

namespace ts::test {

class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    static size_t Total();          // counted so far on this thread, over every scope
};

}  // namespace ts::test
