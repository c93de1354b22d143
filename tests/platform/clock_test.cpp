/*
 * Checks that tick counts follow the clock in use: a virtual one that stands still until advanced
 * and wraps at 32 bits, and the real one.
 */
#include "platform/user/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, VirtualClockMovesOnlyWhenAdvancedAndWraps) {
    win::VirtualClock clock(0xFFFFFFF0u);
    win::Clock* previous = win::SetClock(&clock);
    EXPECT_EQ(win::GetTickCount(), 0xFFFFFFF0u);
    EXPECT_EQ(win::GetTickCount(), 0xFFFFFFF0u);
    clock.Advance(0x20);
    EXPECT_EQ(win::GetTickCount(), 0x10u);
    // Differences taken as unsigned 32-bit values stay right across the wrap.
    EXPECT_EQ(static_cast<win::DWORD>(win::GetTickCount() - 0xFFFFFFF0u), 0x20u);
    // The old clock goes back because the other test needs the real one.
    win::SetClock(previous);
}

TEST(Clock, RealClockIsTheDefaultAndNeverZero) {
    EXPECT_FALSE(win::CurrentClock().IsVirtual());
    EXPECT_NE(win::GetTickCount(), 0u);
}

} // namespace
