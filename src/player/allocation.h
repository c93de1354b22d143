// Every allocation that decoding and the Animation make passes this gate first, so that a
// test can refuse exactly the n-th one and watch the memory-shortage rules run for real.
// The memory itself always comes from the nothrow forms of new, and is released with the
// ordinary delete that matches it, so objects made here may be destroyed by their owners
// (a cast member deleting its objects, for instance) in the usual way.
#pragma once

#include "src/player/record_storage.h"

#include <cstddef>
#include <new>
#include <utility>

// Returns false to refuse an allocation of that many bytes.
using AllocationGate = bool (*)(std::size_t bytes);

// Installs a gate (null: every allocation is allowed) and returns the previous one.
AllocationGate SetAllocationGate(AllocationGate gate);

namespace allocation_detail {
extern AllocationGate installedGate;
} // namespace allocation_detail

// Whether the installed gate lets an allocation of that size go ahead.
inline bool AllocationAllowed(std::size_t bytes) {
    return !allocation_detail::installedGate || allocation_detail::installedGate(bytes);
}

// One object, or null when the gate refuses or memory is short.
template <class T, class... Args> T* TryNew(Args&&... args) {
    if (!AllocationAllowed(sizeof(T))) {
        return nullptr;
    }
    return new (std::nothrow) T(std::forward<Args>(args)...);
}

// An array of count value-initialised elements, or null; released with delete[].
template <class T> T* TryNewArray(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T) || !AllocationAllowed(count * sizeof(T))) {
        return nullptr;
    }
    return new (std::nothrow) T[count]();
}

// An array of count value-initialised records in record storage, or null; given back with
// ReleaseRecordStorage(array, count * sizeof(T)) once the owner has destroyed the records.
template <class T> T* TryNewRecords(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T) || !AllocationAllowed(count * sizeof(T))) {
        return nullptr;
    }
    void* block = AllocateRecordStorage(count * sizeof(T));
    if (!block) {
        return nullptr;
    }
    T* records = static_cast<T*>(block);
    for (std::size_t i = 0; i < count; ++i) {
        new (records + i) T();
    }
    return records;
}
