// Where messages come from besides the program itself. Input devices, the display
// backend and the sound service deliver what they have through a message source: the
// queue polls every source before it looks for a message, and asks each when it will next
// have something, so that the loop neither misses an event nor waits past it. On the
// virtual clock that answer is what lets the loop move the clock forward to the event.
#pragma once

#include "platform/windef.h"

#include <optional>

namespace win {

class MessageSource {
public:
    virtual ~MessageSource() = default;
    // Delivers whatever has become due by the current tick count: input through
    // win::input, notifications through PostMessage. Must not block, and must not send
    // messages or call window procedures (it can run inside PeekMessage).
    virtual void Poll() = 0;
    // The tick count at which the source will next have something to deliver of its own
    // accord; nothing when it has nothing scheduled. A time already past counts as
    // nothing once Poll has run.
    virtual std::optional<DWORD> NextDueTime() { return std::nullopt; }
};

// The caller keeps ownership and removes the source before destroying it. Adding a source
// twice has no effect.
void AddMessageSource(MessageSource* source);
void RemoveMessageSource(MessageSource* source);

} // namespace win
