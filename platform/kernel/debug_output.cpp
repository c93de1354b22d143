#include "platform/kernel/debug_output.h"

#include <utility>

namespace win {
namespace {

DebugOutputObserver& Observer() {
    static DebugOutputObserver observer;
    return observer;
}

} // namespace

void OutputDebugString(const char* text) {
    if (!text) {
        return;
    }
    // A copy, so that an observer that replaces itself while it runs stays alive.
    if (DebugOutputObserver observer = Observer()) {
        observer(text);
    }
}

DebugOutputObserver SetDebugOutputObserver(DebugOutputObserver observer) {
    return std::exchange(Observer(), std::move(observer));
}

} // namespace win
