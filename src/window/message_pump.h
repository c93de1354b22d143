// The message pump that the movie window's timer runs after every tick.
#pragma once

#include <cstdint>

// The character code of the Escape key.
constexpr unsigned EscapeCharacter = 27;

// Takes every message of the thread that is waiting now, of any window, translates it
// (key presses become character messages) and dispatches it. Returns 1 as soon as an
// Escape character has been dispatched, 0 once nothing is waiting.
//
// A quit message ends the pump without being dispatched and is posted again, so that the
// thread's own message loop still sees it. At most PumpLimit messages are taken in one
// call: a window that keeps posting to itself, or never validates its update region,
// cannot hold the tick for ever; what is left waits for the next tick.
int16_t PumpMessages();

constexpr int PumpLimit = 4096;
