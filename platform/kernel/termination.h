// The run time's abnormal-termination path. On the original platform it showed the
// notice "ABNORMAL PROGRAM TERMINATION" and ended the task; here the host decides what
// ending means (a command-line player exits, a test catches it, a web page stops one
// player).
#pragma once

#include <functional>

namespace win {

// The handler must not return: it ends the process, or leaves by throwing where the host
// has arranged to catch it. When no handler is set, or a handler returns, the default
// prints "ABNORMAL PROGRAM TERMINATION" on stderr and exits with status 3.
using AbnormalTerminationHandler = std::function<void()>;

// Installs a handler and returns the previous one.
AbnormalTerminationHandler SetAbnormalTerminationHandler(AbnormalTerminationHandler handler);

[[noreturn]] void AbnormalTermination();

} // namespace win
