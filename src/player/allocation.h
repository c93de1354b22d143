// Every allocation that decoding and the Animation make passes this gate first, so that a
// test can refuse exactly the n-th one and watch the memory-shortage rules run for real.
// The memory itself always comes from the nothrow forms of new, and is released with the
// ordinary delete that matches it, so objects made here may be destroyed by their owners
// (a cast member deleting its objects, for instance) in the usual way.
#pragma once

#include "src/player/record_storage.h"

#include <cstddef>
#include <cstdint>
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

// One object, the one make() returns, or null when the gate refuses or memory is short.
// make runs only once the memory is there, so what it reads to build the object need not
// be held while the memory is asked for.
template <class T, class Make> T* TryMake(Make&& make) {
    if (!AllocationAllowed(sizeof(T))) {
        return nullptr;
    }
    return new (std::nothrow) T(make());
}

// An array of count value-initialised elements, or null; released with delete[].
template <class T> T* TryNewArray(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T) || !AllocationAllowed(count * sizeof(T))) {
        return nullptr;
    }
    return new (std::nothrow) T[count]();
}

// A buffer of count bytes with nothing set, for one filled at once, or null; released with
// delete[].
inline uint8_t* TryNewBuffer(std::size_t count) {
    if (!AllocationAllowed(count)) {
        return nullptr;
    }
    return new (std::nothrow) uint8_t[count];
}

// Storage for count records in record storage, none of them made yet, or null; the caller
// makes every record before any is read, and gives the storage back with
// ReleaseRecordStorage(array, count * sizeof(T)) once the records are destroyed.
template <class T> T* TryNewRecordStorage(std::size_t count) {
    static_assert(alignof(T) <= record_storage_detail::Alignment);
    if (count > static_cast<std::size_t>(-1) / sizeof(T) || !AllocationAllowed(count * sizeof(T))) {
        return nullptr;
    }
    return static_cast<T*>(AllocateRecordStorage(count * sizeof(T)));
}

// An array of count value-initialised records in record storage, or null; given back as
// TryNewRecordStorage's.
template <class T> T* TryNewRecords(std::size_t count) {
    T* records = TryNewRecordStorage<T>(count);
    if (records) {
        for (std::size_t i = 0; i < count; ++i) {
            new (records + i) T();
        }
    }
    return records;
}
