// Installs an allocation gate for one test: it counts every allocation of decoding and of
// the Animation, and refuses exactly the n-th one (counting from 1; 0 refuses none).
#pragma once

#include "src/player/allocation.h"

#include <cstddef>

class FailingAllocation {
public:
    explicit FailingAllocation(int refuseAt = 0) {
        count = 0;
        refused = 0;
        target = refuseAt;
        previous = SetAllocationGate(&Gate);
    }
    ~FailingAllocation() { SetAllocationGate(previous); }
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Allocations asked for so far, the refused one included.
    int Count() const { return count; }
    int Refused() const { return refused; }

private:
    static bool Gate(std::size_t) {
        ++count;
        if (count == target) {
            ++refused;
            return false;
        }
        return true;
    }

    static inline int count = 0;
    static inline int refused = 0;
    static inline int target = 0;
    AllocationGate previous;
};
