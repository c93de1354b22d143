// What a host sees of the window system besides its messages: the mouse cursor being
// changed, and window timers starting and stopping. Traces and tests use it; it is not
// part of Windows' interface.
#pragma once

#include "platform/windef.h"

#include <functional>

namespace win {

// The resource number a cursor was loaded by (32512, IDC_ARROW's number, for the built-in
// arrow); 0 for no cursor or a handle that is not a cursor.
int CursorResourceId(HCURSOR cursor);

// Called when SetCursor makes another cursor the current one (also a null cursor); setting
// the cursor that is already current calls nothing. Returns the previous observer; an
// empty function removes it.
using CursorObserver = std::function<void(HCURSOR cursor)>;
CursorObserver SetCursorObserver(CursorObserver observer);

// Called when a window's timer starts (SetTimer succeeded for it; setting a running timer
// again starts it anew) and when it stops (KillTimer succeeded for it, or its window is
// destroyed). Timers without a window are not reported.
enum class TimerChange { Started, Stopped };
using TimerObserver = std::function<void(HWND window, UINT id, TimerChange change)>;
TimerObserver SetTimerObserver(TimerObserver observer);

} // namespace win
