#include "src/player/allocation.h"

namespace {

AllocationGate installedGate = nullptr;

} // namespace

AllocationGate SetAllocationGate(AllocationGate gate) {
    AllocationGate previous = installedGate;
    installedGate = gate;
    return previous;
}

bool AllocationAllowed(std::size_t bytes) {
    return !installedGate || installedGate(bytes);
}
