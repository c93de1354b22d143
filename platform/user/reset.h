// Returning the window system to its state at start: for a host that plays several
// animations one after another in one process, and for tests.
#pragma once

namespace win {

// Destroys every window (their procedures hear WM_DESTROY and WM_NCDESTROY as usual),
// kills every timer, empties the queue and the quit flag, forgets the mouse position, the
// keys held and the focus, sets no cursor and forgets every cursor loaded from a module.
// The built-in arrow, classes and the display backend stay.
void ResetWindowSystem();

} // namespace win
