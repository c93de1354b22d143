/*
 * Gives the installed handler the first chance to end the program, then falls back to a notice and
 * an immediate exit.
 */
#include "platform/kernel/termination.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace win {
namespace {

AbnormalTerminationHandler& Handler() {
    static AbnormalTerminationHandler handler;
    return handler;
}

} // namespace

AbnormalTerminationHandler SetAbnormalTerminationHandler(AbnormalTerminationHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

void AbnormalTermination() {
    // Runs a copy, so that the handler may install another one meanwhile.
    if (AbnormalTerminationHandler handler = Handler()) {
        handler();
    }
    std::fputs("ABNORMAL PROGRAM TERMINATION\n", stderr);
    // _Exit need not flush streams, so the notice is pushed out first.
    std::fflush(stderr);
    std::_Exit(3);
}

} // namespace win
