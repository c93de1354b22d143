/*
 * Holds the one gate shared by all allocation helpers; returning the previous gate lets callers
 * restore it.
 */
#include "src/player/allocation.h"

namespace allocation_detail {

AllocationGate installedGate = nullptr;

} // namespace allocation_detail

AllocationGate SetAllocationGate(AllocationGate gate) {
    AllocationGate previous = allocation_detail::installedGate;
    allocation_detail::installedGate = gate;
    return previous;
}
