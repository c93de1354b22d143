// Storage for the many small records a stream is decoded into: frames and their
// placements, cast members and their objects. A typical stream makes tens of thousands of
// them per megabyte, each of a few dozen bytes, so they come from blocks carved out of
// large chunks, one free list per size, instead of one general allocation each. Freed
// blocks are reused for records of their size; when no record is left at all (the
// animations have ended), the chunks are reused from their start. Chunks are kept for the
// life of the process, as the most the records ever needed at one time.
//
// The allocation gate (allocation.h) still sees every record: the classes below only
// change where the memory of an allowed allocation comes from. Blocks larger than the
// largest size, and every block in builds with the address sanitizer (so that it keeps
// finding overruns, uses after release and leaks), come from the ordinary allocator.
//
// Single-threaded, as the plug-in is: every record is made and released on its thread.
#pragma once

#include <cstddef>
#include <new>

namespace record_storage_detail {

// Sizes are rounded up to a multiple of the alignment; blocks up to LargestBlock bytes
// come from the chunks.
constexpr std::size_t Alignment = alignof(std::max_align_t);
constexpr std::size_t LargestBlock = 256;
constexpr std::size_t SizeClasses = LargestBlock / Alignment;

struct FreeBlock {
    FreeBlock* next;
};

struct Chunk;

struct Storage {
    FreeBlock* freeBlocks[SizeClasses] = {};
    // Every chunk ever made, in the order they are carved.
    Chunk* firstChunk = nullptr;
    Chunk* currentChunk = nullptr;
    // What is left of the current chunk.
    unsigned char* carveAt = nullptr;
    unsigned char* carveEnd = nullptr;
    std::size_t liveBlocks = 0;
};

extern Storage storage;

inline std::size_t ClassOf(std::size_t bytes) {
    return bytes == 0 ? 0 : (bytes - 1) / Alignment;
}

// Takes a block of the class from a new chunk, or the next chunk kept; null when memory is
// short.
void* CarveFromNextChunk(std::size_t sizeClass) noexcept;
// Every record has been released: the chunks are free again from the first on.
void StartAgain() noexcept;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool FromHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool FromHeap = true;
#else
constexpr bool FromHeap = false;
#endif
#else
constexpr bool FromHeap = false;
#endif

} // namespace record_storage_detail

// A block of at least bytes bytes, aligned for any record; null when memory is short.
inline void* AllocateRecordStorage(std::size_t bytes) noexcept {
    using namespace record_storage_detail;
    if (FromHeap || bytes > LargestBlock) {
        return ::operator new(bytes, std::nothrow);
    }
    const std::size_t sizeClass = ClassOf(bytes);
    void* block = storage.freeBlocks[sizeClass];
    if (block) {
        storage.freeBlocks[sizeClass] = storage.freeBlocks[sizeClass]->next;
    } else {
        const std::size_t rounded = (sizeClass + 1) * Alignment;
        if (static_cast<std::size_t>(storage.carveEnd - storage.carveAt) >= rounded) {
            block = storage.carveAt;
            storage.carveAt += rounded;
        } else {
            block = CarveFromNextChunk(sizeClass);
            if (!block) {
                return nullptr;
            }
        }
    }
    ++storage.liveBlocks;
    return block;
}

// Gives back a block of AllocateRecordStorage with the size it was asked for.
inline void ReleaseRecordStorage(void* block, std::size_t bytes) noexcept {
    using namespace record_storage_detail;
    if (!block) {
        return;
    }
    if (FromHeap || bytes > LargestBlock) {
        ::operator delete(block);
        return;
    }
    if (--storage.liveBlocks == 0) {
        StartAgain();
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    const std::size_t sizeClass = ClassOf(bytes);
    freed->next = storage.freeBlocks[sizeClass];
    storage.freeBlocks[sizeClass] = freed;
}

// A base that makes a class's objects (and its derived classes', through the virtual
// destructor's sized release) live in record storage.
class InRecordStorage {
public:
    static void* operator new(std::size_t bytes) {
        void* block = AllocateRecordStorage(bytes);
        if (!block) {
            throw std::bad_alloc();
        }
        return block;
    }
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
        return AllocateRecordStorage(bytes);
    }
    static void operator delete(void* block, std::size_t bytes) noexcept {
        ReleaseRecordStorage(block, bytes);
    }
    static void operator delete(void* block, std::size_t bytes, const std::nothrow_t&) noexcept {
        ReleaseRecordStorage(block, bytes);
    }
};
