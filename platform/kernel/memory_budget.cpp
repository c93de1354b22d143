/*
 * Keeps one count of granted bytes for the process and compares each request with what the limit
 * leaves. A grant adds to the count, and the reservation that carries it subtracts the same number
 * when it goes away.
 */
#include "platform/kernel/memory_budget.h"

namespace win {
namespace {

struct Budget {
    std::size_t limit = DefaultMemoryBudget;
    std::size_t inUse = 0;
    MemoryRefusalObserver observer;
};

Budget& TheBudget() {
    // Not deleted, so reservations destroyed while the program exits can still give their bytes
    // back.
    static Budget* budget = new Budget();
    return *budget;
}

void Refuse(std::size_t bytes, const char* what) {
    // A copy, so that an observer may replace itself.
    if (MemoryRefusalObserver observer = TheBudget().observer) {
        observer(bytes, what ? what : "memory");
    }
}

} // namespace

void SetMemoryBudget(std::size_t bytes) {
    TheBudget().limit = bytes;
}

std::size_t MemoryBudget() {
    return TheBudget().limit;
}

std::size_t MemoryInUse() {
    return TheBudget().inUse;
}

MemoryRefusalObserver SetMemoryRefusalObserver(MemoryRefusalObserver observer) {
    return std::exchange(TheBudget().observer, std::move(observer));
}

bool MemoryReservation::Fits(std::size_t bytes) {
    const Budget& budget = TheBudget();
    // Subtracting avoids the wraparound that inUse + bytes could suffer. The first test protects
    // the subtraction: with limit 100 and 120 in use, it would wrap to a huge number.
    return budget.inUse <= budget.limit && bytes <= budget.limit - budget.inUse;
}

MemoryReservation MemoryReservation::Take(std::size_t bytes, const char* what) {
    MemoryReservation reservation;
    if (!Fits(bytes)) {
        Refuse(bytes, what);
        return reservation;
    }
    TheBudget().inUse += bytes;
    reservation.bytes = bytes;
    reservation.held = true;
    return reservation;
}

void MemoryReservation::Release() {
    if (held) {
        TheBudget().inUse -= bytes;
        bytes = 0;
        held = false;
    }
}

} // namespace win
