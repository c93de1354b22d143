/*
 * Checks that debug strings reach the observer set at the time, in order, and are dropped when
 * there is none. The observer is shared by the whole process, so the tests put it back or clear
 * it.
 */
#include "platform/kernel/debug_output.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(DebugOutput, ReachesTheObserverInOrderAndNothingWithoutOne) {
    win::OutputDebugString("before anyone listens");
    std::vector<std::string> heard;
    win::DebugOutputObserver previous =
        win::SetDebugOutputObserver([&](const char* text) { heard.emplace_back(text); });
    win::OutputDebugString("frame 1");
    // A null string must be dropped before the observer, which builds a std::string from its
    // argument.
    win::OutputDebugString(nullptr);
    win::OutputDebugString("frame 2\n");
    win::SetDebugOutputObserver(previous);
    win::OutputDebugString("after");
    EXPECT_EQ(heard, (std::vector<std::string>{"frame 1", "frame 2\n"}));
}

TEST(DebugOutput, AnObserverMayReplaceItselfWhileItRuns) {
    int calls = 0;
    // The observer is replaced during its own call, so the sender must not depend on the stored
    // one afterwards.
    win::SetDebugOutputObserver([&](const char*) {
        ++calls;
        win::SetDebugOutputObserver(nullptr);
    });
    win::OutputDebugString("once");
    win::OutputDebugString("twice");
    EXPECT_EQ(calls, 1);
}

} // namespace
