/*
 * Slow path of the record allocator: it moves carving to the next chunk when the current one lacks
 * room, and rewinds to the first once no record is left.
 */
#include "src/player/record_storage.h"

namespace record_storage_detail {

namespace {

constexpr std::size_t ChunkBytes = std::size_t{64} * 1024;

} // namespace

struct Chunk {
    Chunk* next = nullptr;
    alignas(Alignment) unsigned char bytes[ChunkBytes];
};

Storage storage;

// Whatever was left of the previous chunk stays unused until StartAgain. A failed allocation
// returns before any state changes.
void* CarveFromNextChunk(std::size_t sizeClass) noexcept {
    Chunk* next = storage.currentChunk ? storage.currentChunk->next : storage.firstChunk;
    if (!next) {
        next = new (std::nothrow) Chunk;
        if (!next) {
            return nullptr;
        }
        (storage.currentChunk ? storage.currentChunk->next : storage.firstChunk) = next;
    }
    storage.currentChunk = next;
    const std::size_t rounded = (sizeClass + 1) * Alignment;
    storage.carveAt = next->bytes + rounded;
    storage.carveEnd = next->bytes + ChunkBytes;
    return next->bytes;
}

// The free lists must go too, since their blocks lie in chunks about to be carved again.
void StartAgain() noexcept {
    for (FreeBlock*& list : storage.freeBlocks) {
        list = nullptr;
    }
    storage.currentChunk = nullptr;
    storage.carveAt = nullptr;
    storage.carveEnd = nullptr;
}

} // namespace record_storage_detail
