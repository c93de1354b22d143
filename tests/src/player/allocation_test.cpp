/*
 * Checks how FailingAllocation counts the requests of TryNew and TryNewArray and refuses a chosen
 * one, which then returns null. The gate acts only while its object is in scope.
 */
#include "src/player/allocation.h"
#include "tests/src/player/failing_allocation.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct Counted {
    explicit Counted(int value) : value(value) {}
    int value;
};

TEST(AllocationGate, RefusesExactlyTheChosenAllocation) {
    FailingAllocation gate(2);
    std::unique_ptr<Counted> first(TryNew<Counted>(1));
    std::unique_ptr<Counted> second(TryNew<Counted>(2));
    std::unique_ptr<int[]> third(TryNewArray<int>(4));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third[3], 0);
    // The refused request counts too, and the one after it is granted again.
    EXPECT_EQ(gate.Count(), 3);
    EXPECT_EQ(gate.Refused(), 1);
}

TEST(AllocationGate, ArraysTooLargeForTheAddressSpaceAreRefusedWithoutAsking) {
    FailingAllocation gate;
    // A quarter of the largest size_t times 8 bytes is about twice what size_t can hold, so the
    // request fails before it reaches the gate.
    EXPECT_EQ(TryNewArray<int64_t>(static_cast<std::size_t>(-1) / 4), nullptr);
    EXPECT_EQ(gate.Count(), 0);
}

TEST(AllocationGate, GateIsRemovedWithItsScope) {
    {
        FailingAllocation gate(1);
        EXPECT_EQ(TryNew<Counted>(1), nullptr);
    }
    std::unique_ptr<Counted> after(TryNew<Counted>(3));
    EXPECT_NE(after, nullptr);
}

} // namespace
