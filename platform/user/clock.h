// Where the tick count comes from. The real clock follows the machine's monotonic time;
// the virtual clock moves only when told to, so that tests and the exporter play any
// animation deterministically and as fast as the machine allows. The message loop moves
// a virtual clock forward to the next timer when it has nothing else to do.
#pragma once

#include "platform/windef.h"

#include <chrono>

namespace win {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds, wrapping at 2^32 like the system's tick count.
    virtual DWORD Now() = 0;
    // A virtual clock can be moved; the real one cannot.
    virtual bool IsVirtual() const { return false; }
    // Moves a virtual clock forward; on the real clock it waits that long.
    virtual void Advance(DWORD milliseconds) = 0;
};

class RealClock final : public Clock {
public:
    DWORD Now() override;
    void Advance(DWORD milliseconds) override;

private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(DWORD start = 0) : now(start) {}
    DWORD Now() override { return now; }
    bool IsVirtual() const override { return true; }
    void Advance(DWORD milliseconds) override { now += milliseconds; }
    void Set(DWORD ticks) { now = ticks; }

private:
    DWORD now;
};

// The clock behind GetTickCount; the real clock until a host or test sets another. The
// caller keeps ownership and must restore the previous clock before destroying its own.
Clock* SetClock(Clock* clock);
Clock& CurrentClock();

DWORD GetTickCount();

} // namespace win
