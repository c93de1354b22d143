#include "src/player/record_storage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Block {
    unsigned char* bytes;
    size_t size;
    unsigned char fill;
};

// Many blocks of many sizes, released and made again in an interleaved order: every block
// keeps its own bytes (no two overlap), is aligned for any record, and its size's released
// blocks are reused before new storage is carved.
TEST(RecordStorage, BlocksOfEverySizeStayApartAlignedAndAreReused) {
    std::vector<Block> live;
    const size_t sizes[] = {1, 6, 16, 17, 48, 72, 96, 255, 256, 257, 4000};
    unsigned char fill = 1;
    auto make = [&](size_t size) {
        auto* bytes = static_cast<unsigned char*>(AllocateRecordStorage(size));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % alignof(std::max_align_t), 0u) << size;
        std::memset(bytes, fill, size);
        live.push_back({bytes, size, fill});
        fill = static_cast<unsigned char>(fill % 250 + 1);
    };
    for (int round = 0; round < 3000; ++round) {
        make(sizes[round % std::size(sizes)]);
    }
    // Every third block goes; the same sizes are asked for again.
    std::vector<unsigned char*> released;
    std::vector<Block> kept;
    for (size_t i = 0; i < live.size(); ++i) {
        if (i % 3 == 0) {
            released.push_back(live[i].bytes);
            ReleaseRecordStorage(live[i].bytes, live[i].size);
        } else {
            kept.push_back(live[i]);
        }
    }
    live = kept;
    const size_t before = live.size();
    make(48);
    make(6);
    // The sizes kept in chunks come back from what was released (sanitizer builds take
    // every block from the ordinary allocator).
    for (size_t i = before; i < live.size() && !record_storage_detail::FromHeap; ++i) {
        EXPECT_NE(std::find(released.begin(), released.end(), live[i].bytes), released.end())
            << live[i].size;
    }
    for (int round = 0; round < 1000; ++round) {
        make(sizes[round % std::size(sizes)]);
    }
    for (const Block& block : live) {
        for (size_t i = 0; i < block.size; ++i) {
            ASSERT_EQ(block.bytes[i], block.fill) << block.size;
        }
    }
    for (const Block& block : live) {
        ReleaseRecordStorage(block.bytes, block.size);
    }
}

// Once every block is back, storage is carved from the first chunk again, so a stream
// played after another needs no new memory.
TEST(RecordStorage, StorageStartsAgainWhenEveryBlockIsBack) {
    if (record_storage_detail::FromHeap) {
        GTEST_SKIP() << "blocks come from the ordinary allocator in this build";
    }
    std::vector<void*> first;
    for (int i = 0; i < 5000; ++i) {
        first.push_back(AllocateRecordStorage(32));
    }
    for (void* block : first) {
        ReleaseRecordStorage(block, 32);
    }
    std::vector<void*> second;
    for (int i = 0; i < 5000; ++i) {
        second.push_back(AllocateRecordStorage(32));
    }
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second);
    for (void* block : second) {
        ReleaseRecordStorage(block, 32);
    }
}

} // namespace
