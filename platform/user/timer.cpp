// Timers. A window's timers are known by the window and the id the program chose; a
// timer without a window gets an id of the system's. Timers do not queue messages: the
// queue asks for a due timer when it has nothing else (message_queue.cpp).
#include "platform/user/clock.h"
#include "platform/user/window_system.h"

#include <algorithm>
#include <utility>

namespace win {
namespace detail {
namespace {

// Beyond this the program has lost track of its timers; Windows 3.1 allowed far fewer.
constexpr size_t kMaxTimers = 1024;
// Periods are kept below half the tick counter's range so that due times compare
// correctly across its wrap; a period of 0 would make a timer due for ever.
constexpr UINT kMinElapse = 1;
constexpr UINT kMaxElapse = 0x7FFFFFFF;

std::vector<Timer>::iterator Find(HWND window, UINT id) {
    std::vector<Timer>& timers = System().timers;
    return std::find_if(timers.begin(), timers.end(), [&](const Timer& timer) {
        return timer.window == window && timer.id == id;
    });
}

bool FiredInRound(const Timer& timer, const Round* round) {
    if (!round) {
        return false;
    }
    const auto key = std::make_pair(timer.window, timer.id);
    return std::find(round->timersFired.begin(), round->timersFired.end(), key) !=
           round->timersFired.end();
}

} // namespace

void KillTimersOf(HWND window) {
    std::vector<Timer>& timers = System().timers;
    std::vector<UINT> stopped;
    for (const Timer& timer : timers) {
        if (timer.window == window) {
            stopped.push_back(timer.id);
        }
    }
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& timer) { return timer.window == window; }),
                 timers.end());
    for (UINT id : stopped) {
        NotifyTimer(window, id, TimerChange::Stopped);
    }
}

void NotifyTimer(HWND window, UINT id, TimerChange change) {
    if (!window) {
        return;
    }
    // A copy, so that an observer that replaces itself while it runs stays alive.
    if (TimerObserver observer = System().timerObserver) {
        observer(window, id, change);
    }
}

bool TimerMatchesFilter(const Timer& timer, HWND filter) {
    return !filter || (timer.window && MatchesWindowFilter(filter, timer.window));
}

std::optional<size_t> DueTimer(HWND filter, DWORD now, const Round* round) {
    const std::vector<Timer>& timers = System().timers;
    std::optional<size_t> earliest;
    for (size_t index = 0; index < timers.size(); ++index) {
        const Timer& timer = timers[index];
        if (TicksUntil(timer.due, now) < 0 || !TimerMatchesFilter(timer, filter) ||
            FiredInRound(timer, round)) {
            continue;
        }
        if (!earliest || TicksUntil(timer.due, timers[*earliest].due) > 0) {
            earliest = index;
        }
    }
    return earliest;
}

bool IsLiveTimerProcedure(HWND window, UINT id, LPARAM procedure) {
    auto it = Find(window, id);
    return it != System().timers.end() && reinterpret_cast<LPARAM>(it->procedure) == procedure;
}

} // namespace detail

using namespace detail;

UINT SetTimer(HWND window, UINT id, UINT elapse, TIMERPROC procedure) {
    WindowSystem& system = System();
    if (window) {
        Window* found = LookUp(window);
        // The id is what SetTimer returns for a window's timer, and 0 means failure.
        if (!found || found->destroying || id == 0) {
            return 0;
        }
    }
    elapse = std::clamp(elapse, kMinElapse, kMaxElapse);
    const DWORD due = GetTickCount() + elapse;
    if (window) {
        auto existing = Find(window, id);
        if (existing != system.timers.end()) {
            existing->elapse = elapse;
            existing->procedure = procedure;
            existing->due = due;
            NotifyTimer(window, id, TimerChange::Started);
            return id;
        }
    } else {
        do {
            id = system.nextThreadTimerId++;
        } while (id == 0 || Find(nullptr, id) != system.timers.end());
    }
    if (system.timers.size() >= kMaxTimers) {
        return 0;
    }
    system.timers.push_back(Timer{window, id, elapse, procedure, due});
    NotifyTimer(window, id, TimerChange::Started);
    return id;
}

BOOL KillTimer(HWND window, UINT id) {
    auto it = Find(window, id);
    if (it == System().timers.end()) {
        return 0;
    }
    System().timers.erase(it);
    NotifyTimer(window, id, TimerChange::Stopped);
    return 1;
}

TimerObserver SetTimerObserver(TimerObserver observer) {
    return std::exchange(System().timerObserver, std::move(observer));
}

} // namespace win
