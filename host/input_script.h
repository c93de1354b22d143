// Scripted user input for headless runs: one event per line, at a time in milliseconds
// since the session started, in the client pixels of an instance's window:
//
//   1200 click            a left click in the middle of the window
//   1250 click 10 20      a left click at (10, 20)
//   1500 move 10 20       the mouse moves to (10, 20)
//   3000 key Escape       a key is pressed and released (Escape, Return, Space, Tab,
//                         Backspace, Left, Right, Up, Down, F1..F12, a letter or a digit)
//   4000 close            the user closes the page
//
// An event may end in "on N" to aim at the N-th instance of the page (1, the first, when
// not given). Blank lines and lines starting with '#' are skipped.
#pragma once

#include "platform/windef.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::host {

struct InputEvent {
    enum class Action { Click, Move, Key, Close };

    win::DWORD time = 0;
    Action action = Action::Click;
    // Click and Move: the point in the window's client area; a click without one aims at
    // the middle.
    std::optional<win::POINT> point;
    // Key: the virtual key, and the name it was given by.
    int virtualKey = 0;
    std::string keyName;
    int instance = 1;
};

struct InputScriptError {
    int line = 0;
    std::string message;
};

struct InputScript {
    std::vector<InputEvent> events; // in the order of their times, ties in file order
    std::optional<InputScriptError> error;
};

InputScript ParseInputScript(std::string_view text);

// The virtual key of a key name, or 0 when the name is not known.
int VirtualKeyNamed(std::string_view name);

} // namespace qvn::host
