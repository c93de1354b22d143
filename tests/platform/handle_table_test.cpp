/*
 * Checks a table that hands out 32-bit numbers for the objects it owns. A number finds its object
 * until it is removed and finds nothing afterwards, even once other objects have come and gone.
 * Each test builds its own table, so no state passes between them.
 */
#include "platform/handle_table.h"

#include <gtest/gtest.h>

namespace {

struct Thing {
    int number;
};

TEST(HandleTable, GivesDistinctNonZeroHandlesAndFindsThem) {
    win::HandleTable<Thing> table;
    uint32_t a = table.Insert(std::make_unique<Thing>(Thing{1}));
    uint32_t b = table.Insert(std::make_unique<Thing>(Thing{2}));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(table.Find(a)->number, 1);
    EXPECT_EQ(table.Find(b)->number, 2);
    EXPECT_EQ(table.LiveCount(), 2u);
}

TEST(HandleTable, RefusesStaleZeroAndForeignNumbers) {
    win::HandleTable<Thing> table;
    uint32_t a = table.Insert(std::make_unique<Thing>(Thing{1}));
    EXPECT_EQ(table.Find(0), nullptr);
    // Only one number has been given out, so a + 1000 must give null, not a neighbouring entry.
    EXPECT_EQ(table.Find(a + 1000), nullptr);
    EXPECT_EQ(table.Find(0xFFFFFFFFu), nullptr);
    ASSERT_NE(table.Remove(a), nullptr);
    EXPECT_EQ(table.Find(a), nullptr);
    EXPECT_EQ(table.Remove(a), nullptr);
    EXPECT_EQ(table.LiveCount(), 0u);
}

TEST(HandleTable, ReusedSlotDoesNotRevivePreviousHandle) {
    win::HandleTable<Thing> table;
    std::vector<uint32_t> removed;
    // Two hundred rounds of insert and remove give freed places the chance to be used again. Every
    // old number is kept and tried while a new entry is live.
    for (int i = 0; i < 200; ++i) {
        uint32_t h = table.Insert(std::make_unique<Thing>(Thing{i}));
        removed.push_back(h);
        table.Remove(h);
    }
    uint32_t fresh = table.Insert(std::make_unique<Thing>(Thing{-1}));
    for (uint32_t old : removed) {
        EXPECT_EQ(table.Find(old), nullptr) << old;
    }
    EXPECT_EQ(table.Find(fresh)->number, -1);
}

} // namespace
