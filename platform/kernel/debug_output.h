// The system's debug output: a program writes lines of text that a debugger, when one
// listens, shows as they come. With no observer the text goes nowhere, as on Windows
// when no debugger runs.
#pragma once

#include <functional>

namespace win {

void OutputDebugString(const char* text);

// Not part of Windows' interface: the observer a host installs to see the debug output.
// Returns the previous one; an empty function removes it. The text is only valid during
// the call.
using DebugOutputObserver = std::function<void(const char* text)>;
DebugOutputObserver SetDebugOutputObserver(DebugOutputObserver observer);

} // namespace win
