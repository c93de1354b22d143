// Input as the hardware reports it, and the character a key makes.
#include "platform/user/input.h"

#include "platform/user/clock.h"
#include "platform/user/window_system.h"

namespace win {
namespace detail {
namespace {

// Like a full hardware queue, a full input queue drops what comes.
constexpr size_t kMaxInput = 1024;

// Buttons and keys share one set, indexed by virtual-key code. The flags describe the moment the
// event arrives, so callers must update keysDown first.
WPARAM KeyAndButtonFlags() {
    const std::bitset<256>& down = System().keysDown;
    WPARAM flags = 0;
    flags |= down[VK_LBUTTON] ? MK_LBUTTON : 0;
    flags |= down[VK_RBUTTON] ? MK_RBUTTON : 0;
    flags |= down[VK_SHIFT] ? MK_SHIFT : 0;
    flags |= down[VK_CONTROL] ? MK_CONTROL : 0;
    return flags;
}

// Stamps the event with the time and cursor position of its arrival. When the queue is full only
// the message is lost: the callers have already changed the cursor position or key state, and no
// sequence number is used up.
void Queue(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowSystem& system = System();
    if (system.input.size() >= kMaxInput) {
        return;
    }
    QueuedMessage queued;
    queued.message.hwnd = target;
    queued.message.message = message;
    queued.message.wParam = wParam;
    queued.message.lParam = lParam;
    queued.message.time = GetTickCount();
    queued.message.pt = system.cursorPos;
    queued.sequence = system.nextSequence++;
    system.input.push_back(queued);
}

void QueueMouse(UINT message) {
    WindowSystem& system = System();
    // With no window under the cursor nothing is queued.
    HWND target = HitTestForInput(system.cursorPos);
    if (!target) {
        return;
    }
    POINT client = system.cursorPos;
    ScreenToClient(target, &client);
    const WPARAM flags = KeyAndButtonFlags();
    const LPARAM position = MAKELPARAM(client.x, client.y);
    // Only the newest queued event can absorb a move, so a move never passes a click. Moves to
    // (10,10) and (12,11) leave one message at the second point, which keeps its place and
    // sequence number; a change of window or flags starts a new one.
    if (message == WM_MOUSEMOVE && !system.input.empty()) {
        MSG& last = system.input.back().message;
        if (last.message == WM_MOUSEMOVE && last.hwnd == target && last.wParam == flags) {
            last.lParam = position;
            last.pt = system.cursorPos;
            last.time = GetTickCount();
            return;
        }
    }
    Queue(target, message, flags, position);
}

HWND KeyTarget() {
    WindowSystem& system = System();
    // The lookup passes over a focus handle whose window is gone. The fallback relies on topLevels
    // running from the top of the z-order down.
    if (LookUp(system.focus)) {
        return system.focus;
    }
    for (HWND topLevel : system.topLevels) {
        if (IsShown(topLevel)) {
            return topLevel;
        }
    }
    return nullptr;
}

} // namespace

// Returns -1 for a key that makes no character. Control matters only for letters, where it wins
// over shift: Ctrl+A gives 1 and Ctrl+Z gives 26, while Ctrl+5 is still '5'.
int CharacterForKey(int virtualKey, bool shift, bool control) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (control) {
            return virtualKey - 'A' + 1;
        }
        return shift ? virtualKey : virtualKey - 'A' + 'a';
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        // The string is indexed by digit, starting at 0: shift with 2 gives '@'.
        return shift ? ")!@#$%^&*("[virtualKey - '0'] : virtualKey;
    }
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        return '0' + (virtualKey - VK_NUMPAD0);
    }
    struct Punctuation {
        int key;
        char plain;
        char shifted;
    };
    // The United States layout, the one the original system shipped with.
    static constexpr Punctuation kKeys[] = {
        {VK_SPACE, ' ', ' '},     {VK_RETURN, '\r', '\r'},  {VK_ESCAPE, 27, 27},
        {VK_BACK, '\b', '\b'},    {VK_TAB, '\t', '\t'},     {VK_MULTIPLY, '*', '*'},
        {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},  {VK_DECIMAL, '.', '.'},
        {VK_DIVIDE, '/', '/'},    {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},
        {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'},
        {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
        {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
    };
    for (const Punctuation& entry : kKeys) {
        if (entry.key == virtualKey) {
            return shift ? entry.shifted : entry.plain;
        }
    }
    return -1;
}

} // namespace detail

namespace input {

using namespace detail;

void MouseMove(POINT screenPoint) {
    // Set before queueing, because the hit test and the message both read it.
    System().cursorPos = screenPoint;
    QueueMouse(WM_MOUSEMOVE);
}

void MouseButton(Button button, Transition transition, POINT screenPoint) {
    WindowSystem& system = System();
    if (!(system.cursorPos == screenPoint)) {
        MouseMove(screenPoint);
    }
    const bool down = transition == Transition::Down;
    const size_t key = button == Button::Left ? VK_LBUTTON : VK_RBUTTON;
    // Set before the message is built, so a press carries its own button's flag and a release does
    // not.
    system.keysDown[key] = down;
    if (button == Button::Left) {
        QueueMouse(down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
    } else {
        QueueMouse(down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
    }
}

void Key(int virtualKey, Transition transition) {
    WindowSystem& system = System();
    // The mask keeps the index inside the 256-entry set.
    const size_t key = static_cast<size_t>(virtualKey) & 0xFF;
    const bool wasDown = system.keysDown[key];
    const bool down = transition == Transition::Down;
    // Recorded before the target is looked for, so a release with no window to hear it still
    // clears the key.
    system.keysDown[key] = down;
    HWND target = KeyTarget();
    if (!target) {
        return;
    }
    // Repeat count 1; bit 30 the key's previous state, bit 31 set for a release.
    DWORD flags = 1;
    // A first press gives 0x00000001, a repeat 0x40000001 and a release 0xC0000001.
    flags |= (wasDown || !down) ? 0x40000000u : 0;
    flags |= down ? 0 : 0x80000000u;
    Queue(target, down ? WM_KEYDOWN : WM_KEYUP, key,
          static_cast<LPARAM>(static_cast<int32_t>(flags)));
}

void Close(HWND topLevel) {
    Window* window = LookUp(topLevel);
    // Child windows and handles of windows that are gone are ignored.
    if (window && !IsChildStyle(*window)) {
        PostMessage(topLevel, WM_CLOSE, 0, 0);
    }
}

size_t PendingInputCount() {
    // Merged moves count as one event.
    return System().input.size();
}

} // namespace input
} // namespace win
