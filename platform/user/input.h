// Mouse and keyboard input as the hardware reports it. Display backends call these when
// the user acts, and tests and scripted runs call them directly. Input is queued the way
// the system queues hardware events: the cursor position changes at once, the target
// window is found by hit-testing when the event arrives, and the window hears of it when
// the program retrieves the message (mouse messages are preceded by WM_SETCURSOR, sent to
// the window under the cursor as the message is taken off the queue).
#pragma once

#include "platform/windef.h"

namespace win::input {

enum class Button { Left, Right };
enum class Transition { Down, Up };

// The mouse moved to a point of the virtual screen. Moves between two retrievals are
// merged into one WM_MOUSEMOVE, as on Windows.
void MouseMove(POINT screenPoint);
// A button went down or up at a point of the screen (the cursor moves there first).
void MouseButton(Button button, Transition transition, POINT screenPoint);
// A key went down or up; it goes to the focus window, or the topmost visible top-level
// window when no window has the focus. Holding a key down is a run of Down transitions.
void Key(int virtualKey, Transition transition);
// The user asked to close a top-level window (its close box): posts WM_CLOSE.
void Close(HWND topLevel);

// How many input events are waiting to be retrieved. Beyond a limit new events are
// dropped, as a full hardware queue drops them.
size_t PendingInputCount();

} // namespace win::input
