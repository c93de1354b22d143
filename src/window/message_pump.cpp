/*
 * Drains the thread's waiting messages and stops early at an Escape character.
 */
#include "src/window/message_pump.h"

#include "platform/windows.h"

int16_t PumpMessages() {
    win::MSG message;
    for (int taken = 0; taken < PumpLimit; ++taken) {
        if (!win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
            return 0;
        }
        if (message.message == win::WM_QUIT) {
            win::PostQuitMessage(static_cast<int>(message.wParam));
            return 0;
        }
        win::TranslateMessage(&message);
        win::DispatchMessage(&message);
        // TranslateMessage posts the character as a message of its own, so Escape is seen in a
        // later pass than its key press.
        if (message.message == win::WM_CHAR && message.wParam == EscapeCharacter) {
            return 1;
        }
    }
    return 0;
}
