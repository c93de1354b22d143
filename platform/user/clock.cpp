#include "platform/user/clock.h"

#include <thread>
#include <utility>

namespace win {
namespace {

Clock*& Installed() {
    static Clock* clock = nullptr;
    return clock;
}

} // namespace

DWORD RealClock::Now() {
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Start the count past zero: the player treats a frame time of 0 as "no frame yet".
    return static_cast<DWORD>(
        1 + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void RealClock::Advance(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

Clock* SetClock(Clock* clock) {
    return std::exchange(Installed(), clock);
}

Clock& CurrentClock() {
    if (Clock* clock = Installed()) {
        return *clock;
    }
    static RealClock real;
    return real;
}

DWORD GetTickCount() {
    return CurrentClock().Now();
}

} // namespace win
