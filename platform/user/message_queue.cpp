// The thread's message queue. A message is taken in Windows' order: posted messages
// first, then WM_QUIT once PostQuitMessage has been called, then input, then WM_PAINT for
// a window with an update region, and WM_TIMER for a due timer only when nothing else is
// there. Paint and timer messages are produced when asked for rather than queued, so a
// timer never has more than one WM_TIMER waiting.
#include "platform/user/clock.h"
#include "platform/user/rect.h"
#include "platform/user/window_system.h"

#include <algorithm>

namespace win {
namespace detail {
namespace {

// A full queue refuses further posts rather than growing without bound.
constexpr size_t kMaxPosted = 10000;

bool IsMouseMessage(UINT message) {
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

// PostMessage stamps a message when it is posted, while paint, timer and quit messages are stamped
// when they are produced, so their time and cursor position are those of the retrieval.
void Stamp(MSG* message) {
    message->time = GetTickCount();
    message->pt = System().cursorPos;
}

// GetMessageTime, GetMessagePos and GetKeyState answer as of the last message taken.
void RecordRetrieved(const MSG& message) {
    // Retrieve calls this only for messages it removes, so a peek leaves the key state and the
    // last time and position as they were.
    WindowSystem& system = System();
    system.lastMessageTime = message.time;
    system.lastMessagePos = message.pt;
    switch (message.message) {
    case WM_KEYDOWN:
        // The toggle flips only when the key goes from up to down. Down, down, up, down flips it
        // twice, because the second down is a repeat of a key already held.
        if (!system.keyState[message.wParam & 0xFF]) {
            system.keyToggled.flip(message.wParam & 0xFF);
        }
        system.keyState.set(message.wParam & 0xFF);
        break;
    case WM_KEYUP:
        system.keyState.reset(message.wParam & 0xFF);
        break;
    default:
        if (IsMouseMessage(message.message)) {
            // Both buttons are set from the flags in wParam, whichever mouse message it is, so a
            // button-up that was never retrieved is made good by the next mouse move.
            system.keyState[VK_LBUTTON] = (message.wParam & MK_LBUTTON) != 0;
            system.keyState[VK_RBUTTON] = (message.wParam & MK_RBUTTON) != 0;
        }
        break;
    }
}

bool TakePosted(MSG* out, const Retrieval& retrieval) {
    std::deque<QueuedMessage>& posted = System().posted;
    for (auto it = posted.begin(); it != posted.end();) {
        // PostMessage appends with rising sequence numbers, so the first message past the limit
        // ends the scan. If nextSequence is 8 when a modal round starts, the limit is 7, and a
        // message posted during the round gets 8 and waits for the next one.
        if (retrieval.round && it->sequence > retrieval.round->sequenceLimit) {
            break;
        }
        const MSG& message = it->message;
        // A null window marks a message for the thread itself, which stays. Messages whose window
        // is gone are erased as the scan meets them, even on a peek or when the filter would not
        // match them.
        if (message.hwnd && !LookUp(message.hwnd)) {
            it = posted.erase(it);
            continue;
        }
        if (MatchesWindowFilter(retrieval.window, message.hwnd) &&
            InRange(message.message, retrieval.filterMin, retrieval.filterMax)) {
            *out = message;
            // The copy into out has to come before this, since message refers to the very element
            // that erase destroys.
            if (retrieval.remove) {
                posted.erase(it);
            }
            return true;
        }
        ++it;
    }
    return false;
}

// Uses an index and a copy of each message rather than iterators and references, because the
// WM_SETCURSOR sent below runs a window procedure that may change the deque.
bool TakeInput(MSG* out, const Retrieval& retrieval) {
    std::deque<QueuedMessage>& input = System().input;
    for (size_t index = 0; index < input.size();) {
        if (retrieval.round && input[index].sequence > retrieval.round->sequenceLimit) {
            break;
        }
        MSG message = input[index].message;
        // Input that can no longer be delivered is discarded, not held back until the window is
        // enabled again.
        if (!LookUp(message.hwnd) || !IsEnabledChain(message.hwnd)) {
            input.erase(input.begin() + static_cast<ptrdiff_t>(index));
            continue;
        }
        if (!MatchesWindowFilter(retrieval.window, message.hwnd) ||
            !InRange(message.message, retrieval.filterMin, retrieval.filterMax)) {
            ++index;
            continue;
        }
        // A peek returns before any WM_SETCURSOR is sent, so peeking at a mouse message and then
        // removing it sends the cursor message once.
        if (!retrieval.remove) {
            *out = message;
            return true;
        }
        // Erased before the send: a handler that retrieves messages itself would otherwise take
        // this one a second time, and the index could be stale afterwards.
        input.erase(input.begin() + static_cast<ptrdiff_t>(index));
        if (IsMouseMessage(message.message)) {
            SendMessage(message.hwnd, WM_SETCURSOR, message.hwnd.value,
                        MAKELPARAM(HTCLIENT, static_cast<int>(message.message)));
            // The cursor handler may have destroyed or disabled the window.
            if (!LookUp(message.hwnd) || !IsEnabledChain(message.hwnd)) {
                // The message is already out of the queue and is dropped here. The scan starts
                // over because the handler may have moved or removed other entries.
                index = 0;
                continue;
            }
        }
        *out = message;
        return true;
    }
    return false;
}

// Taking the paint does not clear hasUpdate, so a window that never validates its update area is
// offered WM_PAINT again at the next retrieval.
bool TakePaint(MSG* out, const Retrieval& retrieval) {
    if (!InRange(WM_PAINT, retrieval.filterMin, retrieval.filterMax)) {
        return false;
    }
    const HWND handle = FindInPaintOrder([&](HWND candidate, Window& window) {
        if (!window.hasUpdate || !MatchesWindowFilter(retrieval.window, candidate) ||
            !IsShown(candidate)) {
            return false;
        }
        // Within a modal round a window is painted at most once; otherwise a procedure that leaves
        // its update area in place would keep the round from ending.
        if (retrieval.round) {
            const std::vector<HWND>& painted = retrieval.round->painted;
            return std::find(painted.begin(), painted.end(), candidate) == painted.end();
        }
        return true;
    });
    if (!handle) {
        return false;
    }
    if (retrieval.round && retrieval.remove) {
        retrieval.round->painted.push_back(handle);
    }
    *out = MSG{};
    out->hwnd = handle;
    out->message = WM_PAINT;
    Stamp(out);
    return true;
}

bool TakeTimer(MSG* out, const Retrieval& retrieval) {
    if (!InRange(WM_TIMER, retrieval.filterMin, retrieval.filterMax)) {
        return false;
    }
    DWORD now = GetTickCount();
    // Picks the timer that has been due longest; of two due at the same tick, the one earlier in
    // the list wins.
    std::optional<size_t> due = DueTimer(retrieval.window, now, retrieval.round);
    if (!due) {
        return false;
    }
    Timer& timer = System().timers[*due];
    *out = MSG{};
    out->hwnd = timer.window;
    out->message = WM_TIMER;
    out->wParam = timer.id;
    // The procedure travels in lParam, where DispatchMessage looks for it; with zero there, the
    // message goes to the window procedure instead.
    out->lParam = reinterpret_cast<LPARAM>(timer.procedure);
    Stamp(out);
    // A timer due at 1000 with a period of 50, taken at 1180, is next due at 1230, so missed
    // periods shrink to one message. A peek leaves the due time alone and the timer stays due.
    if (retrieval.remove) {
        // The next period counts from the moment this one is taken.
        timer.due = now + timer.elapse;
        // Noted so that a short timer that falls due again while the round is dispatching waits
        // for the next round.
        if (retrieval.round) {
            retrieval.round->timersFired.emplace_back(timer.window, timer.id);
        }
    }
    return true;
}

} // namespace

// Both ends are inclusive, and only 0 with 0 means no filter: a minimum above zero with a maximum
// of 0 matches nothing.
bool InRange(UINT message, UINT filterMin, UINT filterMax) {
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return message >= filterMin && message <= filterMax;
}

bool Retrieve(MSG* message, const Retrieval& retrieval) {
    WindowSystem& system = System();
    MSG found;
    bool ok = TakePosted(&found, retrieval);
    // The window filter plays no part here, only the message range. The modal loop clears
    // allowQuit, so a quit requested while a box is open stays pending for the program's own loop.
    if (!ok && retrieval.allowQuit && system.quitPending &&
        InRange(WM_QUIT, retrieval.filterMin, retrieval.filterMax)) {
        found = MSG{};
        found.message = WM_QUIT;
        found.wParam = static_cast<WPARAM>(system.quitCode);
        Stamp(&found);
        if (retrieval.remove) {
            system.quitPending = false;
        }
        ok = true;
    }
    // The short circuit matters, since the later steps have effects of their own: TakeInput can
    // call a window procedure and TakeTimer starts a new period.
    ok = ok || TakeInput(&found, retrieval) || TakePaint(&found, retrieval) ||
         TakeTimer(&found, retrieval);
    if (!ok) {
        return false;
    }
    if (retrieval.remove) {
        RecordRetrieved(found);
    }
    // The modal loop passes null when it only asks whether something is pending.
    if (message) {
        *message = found;
    }
    return true;
}

void DropMessagesFor(HWND window) {
    for (std::deque<QueuedMessage>* queue : {&System().posted, &System().input}) {
        queue->erase(std::remove_if(queue->begin(), queue->end(),
                                    [&](const QueuedMessage& queued) {
                                        return queued.message.hwnd == window;
                                    }),
                     queue->end());
    }
}

void PollSources() {
    WindowSystem& system = System();
    if (system.display) {
        system.display->Poll();
    }
    // Polling goes over a copy, so a source may add or remove sources meanwhile. The check against
    // the live list skips one removed earlier in the pass, which may already be destroyed; one
    // added waits for the next pass.
    std::vector<MessageSource*> sources = system.sources;
    for (MessageSource* source : sources) {
        if (std::find(system.sources.begin(), system.sources.end(), source) !=
            system.sources.end()) {
            source->Poll();
        }
    }
}

std::optional<DWORD> NextWakeTime(HWND filter, UINT filterMin, UINT filterMax) {
    WindowSystem& system = System();
    const DWORD now = GetTickCount();
    std::optional<DWORD> earliest;
    auto consider = [&](DWORD time) {
        // Times are compared by their distance from now, which holds across the counter's wrap:
        // with now at 0xFFFFFFF0, a time of 0x10 is 32 ticks ahead.
        if (!earliest || TicksUntil(now, time) < TicksUntil(now, *earliest)) {
            earliest = time;
        }
    };
    // A timer that is due but was not taken cannot wake the loop: the filter excludes it.
    if (InRange(WM_TIMER, filterMin, filterMax)) {
        for (const Timer& timer : system.timers) {
            if (TimerMatchesFilter(timer, filter) && TicksUntil(now, timer.due) > 0) {
                consider(timer.due);
            }
        }
    }
    std::vector<MessageSource*> sources = system.sources;
    if (system.display) {
        sources.push_back(system.display);
    }
    for (MessageSource* source : sources) {
        // Times not after now are ignored, since they would give a wait of zero and make the
        // caller spin.
        if (std::optional<DWORD> due = source->NextDueTime(); due && TicksUntil(now, *due) > 0) {
            consider(*due);
        }
    }
    return earliest;
}

} // namespace detail

using namespace detail;

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window is allowed and posts to the thread; a handle that no longer names a window
    // fails, as does a full queue.
    if (window && !LookUp(window)) {
        return 0;
    }
    WindowSystem& system = System();
    if (system.posted.size() >= kMaxPosted) {
        return 0;
    }
    QueuedMessage queued;
    queued.message.hwnd = window;
    queued.message.message = message;
    queued.message.wParam = wParam;
    queued.message.lParam = lParam;
    Stamp(&queued.message);
    queued.sequence = system.nextSequence++;
    system.posted.push_back(queued);
    return 1;
}

void PostQuitMessage(int exitCode) {
    // This is a flag and not a queued message, so two calls before retrieval give a single WM_QUIT
    // carrying the later code.
    System().quitPending = true;
    System().quitCode = exitCode;
}

BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    PollSources();
    Retrieval retrieval;
    retrieval.window = window;
    retrieval.filterMin = filterMin;
    retrieval.filterMax = filterMax;
    retrieval.remove = (remove & PM_REMOVE) != 0;
    // Never waits, and returns nonzero for WM_QUIT as for other messages, so a peeking loop has to
    // test for it, unlike one built on GetMessage.
    return Retrieve(message, retrieval);
}

// When nothing is there GetMessage waits for the next timer or message source. On the
// virtual clock that means moving the clock to the next one at once. When nothing could
// ever arrive (no timer, no source with something scheduled, no display that can still
// deliver input), the thread could only wait for ever: GetMessage then returns FALSE with
// WM_QUIT, as if PostQuitMessage(0) had been called, so that loops end instead of hanging.
BOOL GetMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax) {
    Retrieval retrieval;
    retrieval.window = window;
    retrieval.filterMin = filterMin;
    retrieval.filterMax = filterMax;
    MSG found;
    for (;;) {
        // Sources are polled on every turn, so that whatever fell due during the last wait is in
        // the queue before it is searched.
        PollSources();
        if (Retrieve(&found, retrieval)) {
            break;
        }
        Clock& clock = CurrentClock();
        std::optional<DWORD> next = NextWakeTime(window, filterMin, filterMax);
        const DWORD now = clock.Now();
        const int32_t until = next ? std::max<int32_t>(TicksUntil(now, *next), 0) : 0;
        if (clock.IsVirtual()) {
            if (!next) {
                found = MSG{};
                found.message = WM_QUIT;
                break;
            }
            // With the clock at 1000 and the next event at 1016, this moves it by 16. The minimum
            // of one tick guarantees progress even if the event came due in between.
            clock.Advance(static_cast<DWORD>(std::max<int32_t>(until, 1)));
            continue;
        }
        DisplayBackend* display = System().display;
        if (display && display->WaitForInput(next ? static_cast<DWORD>(until) : INFINITE)) {
            continue;
        }
        if (!next) {
            found = MSG{};
            found.message = WM_QUIT;
            break;
        }
        clock.Advance(static_cast<DWORD>(until));
    }
    if (message) {
        *message = found;
    }
    return found.message != WM_QUIT;
}

BOOL TranslateMessage(const MSG* message) {
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_KEYUP)) {
        return 0;
    }
    if (message->message == WM_KEYDOWN) {
        // The shift and control states are those left by the last message removed, so this belongs
        // between retrieving a key message and retrieving the next.
        int character = CharacterForKey(static_cast<int>(message->wParam & 0xFF),
                                        GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
        if (character >= 0) {
            // Posted messages are taken before input, so the character arrives ahead of the next
            // keystroke still waiting in the input queue.
            PostMessage(message->hwnd, WM_CHAR, static_cast<WPARAM>(character), message->lParam);
        }
    }
    return 1;
}

LRESULT DispatchMessage(const MSG* message) {
    if (!message) {
        return 0;
    }
    // Handled before the check for a null window, so that timers without a window still reach
    // their procedure. A timer killed after its message was taken is no longer live, and its
    // procedure is not called.
    if (message->message == WM_TIMER && message->lParam) {
        // Only a procedure that a live timer was set with is called: a WM_TIMER posted with
        // any other value is not a call through an arbitrary address.
        if (IsLiveTimerProcedure(message->hwnd, static_cast<UINT>(message->wParam),
                                 message->lParam)) {
            reinterpret_cast<TIMERPROC>(message->lParam)(
                message->hwnd, WM_TIMER, static_cast<UINT>(message->wParam), GetTickCount());
        }
        return 0;
    }
    if (!message->hwnd) {
        return 0;
    }
    return SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

DWORD GetMessageTime() {
    return System().lastMessageTime;
}

DWORD GetMessagePos() {
    const POINT& pos = System().lastMessagePos;
    // The x coordinate fills the low word and y the high word: (10, 20) gives 0x0014000A. Negative
    // coordinates have to be read back as signed 16-bit values.
    return static_cast<DWORD>(MAKELPARAM(pos.x, pos.y));
}

short GetKeyState(int virtualKey) {
    const size_t key = static_cast<size_t>(virtualKey) & 0xFF;
    // The top bit makes the result negative while the key is down, which is why callers test for
    // less than zero; the lowest bit is the toggle. A key both held and toggled gives 0x8001.
    short state = System().keyState[key] ? static_cast<short>(0x8000) : 0;
    return static_cast<short>(state | (System().keyToggled[key] ? 1 : 0));
}

void AddMessageSource(MessageSource* source) {
    std::vector<MessageSource*>& sources = System().sources;
    if (source && std::find(sources.begin(), sources.end(), source) == sources.end()) {
        sources.push_back(source);
    }
}

void RemoveMessageSource(MessageSource* source) {
    std::vector<MessageSource*>& sources = System().sources;
    // Removing a source that is not in the list does nothing.
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

} // namespace win
