// The loop a modal message box runs while it is open: it dispatches the thread's messages
// as the system's own modal loop did, so timers, paints and posted notifications of the
// program go on while the box waits for the user.
#include "platform/user/clock.h"
#include "platform/user/window_system.h"

#include <algorithm>

namespace win {
namespace detail {
namespace {

// Rounds in a row that dispatch something without the virtual clock moving, after which
// the clock is moved on by a millisecond: a window that posts to itself on every message
// would otherwise hold a virtual-clock RunFor for ever.
constexpr int kRoundsBeforeForcedTick = 1000;

class MessageQueueModalLoop final : public ModalLoop {
public:
    int DispatchPending() override {
        Round round;
        return DispatchRound(round);
    }

    void RunFor(DWORD milliseconds) override {
        Clock& clock = CurrentClock();
        const DWORD deadline = clock.Now() + std::min<DWORD>(milliseconds, 0x7FFFFFFF);
        int busyRounds = 0;
        for (;;) {
            const DWORD before = clock.Now();
            Round round;
            const int dispatched = DispatchRound(round);
            const DWORD now = clock.Now();
            const int32_t remaining = TicksUntil(now, deadline);
            if (remaining <= 0) {
                return;
            }
            if (dispatched > 0 && StillPending(round)) {
                // More arrived while dispatching; take it before time moves on.
                busyRounds = now == before ? busyRounds + 1 : 0;
                if (!clock.IsVirtual() || busyRounds < kRoundsBeforeForcedTick) {
                    continue;
                }
                busyRounds = 0;
                clock.Advance(1);
                continue;
            }
            busyRounds = 0;
            std::optional<DWORD> next = NextWakeTime(nullptr, 0, 0);
            int32_t wait = remaining;
            if (next) {
                wait = std::clamp<int32_t>(TicksUntil(now, *next), 0, remaining);
            }
            if (clock.IsVirtual()) {
                clock.Advance(static_cast<DWORD>(std::max<int32_t>(wait, 1)));
                continue;
            }
            DisplayBackend* display = System().display;
            if (wait > 0 && !(display && display->WaitForInput(static_cast<DWORD>(wait)))) {
                clock.Advance(static_cast<DWORD>(wait));
            }
        }
    }

private:
    static int DispatchRound(Round& round) {
        PollSources();
        round.sequenceLimit = System().nextSequence - 1;
        Retrieval retrieval;
        retrieval.allowQuit = false;
        retrieval.round = &round;
        int dispatched = 0;
        MSG message;
        while (Retrieve(&message, retrieval)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
            ++dispatched;
        }
        return dispatched;
    }

    // Whether the round left something that it did not take: messages posted during it,
    // a paint of a window it did not paint, a timer that fell due and did not fire.
    static bool StillPending(Round& round) {
        round.sequenceLimit = UINT64_MAX;
        Retrieval retrieval;
        retrieval.remove = false;
        retrieval.allowQuit = false;
        retrieval.round = &round;
        return Retrieve(nullptr, retrieval);
    }
};

} // namespace

ModalLoop& QueueModalLoop() {
    static MessageQueueModalLoop loop;
    return loop;
}

} // namespace detail
} // namespace win
