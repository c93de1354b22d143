/*
 * Makes a page's window, grows it to fit its instances and closes it. The window's user data holds
 * the Page pointer, which is how the static window procedure finds the page a message belongs to.
 * A user's close only sets closeRequested there; Close does the destroying, instances first and
 * their parent window after them.
 */
#include "host/page.h"

#include "host/browser.h"
#include "host/instance.h"

#include <algorithm>

namespace qvn::host {

Page::Page(Browser& browser, const PageOptions& options) : browser(browser) {
    fixedSize = options.size.has_value();
    const win::SIZE size = options.size.value_or(win::SIZE{1, 1});
    window = win::CreateWindow(PageWindowClass, options.title.c_str(), win::WS_VISIBLE,
                               options.position.x, options.position.y, std::max<int>(size.cx, 1),
                               std::max<int>(size.cy, 1), nullptr, nullptr, nullptr, nullptr);
    win::SetWindowLong(window, win::GWL_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
}

Page::~Page() = default;

win::SIZE Page::ClientSize() const {
    win::RECT client;
    win::GetClientRect(window, &client);
    return win::SIZE{client.right, client.bottom};
}

// Only ever grows the page: at 1 x 1, a rectangle ending at 640, 480 makes it 640 x 480, and one
// ending at 1290, 200 then makes it 1290 x 480. The window's current screen position is read first
// so that the resize does not move it.
void Page::GrowToHold(const win::RECT& rect) {
    if (fixedSize) {
        return;
    }
    const win::SIZE size = ClientSize();
    const win::LONG width = std::max(size.cx, rect.right);
    const win::LONG height = std::max(size.cy, rect.bottom);
    if (width != size.cx || height != size.cy) {
        win::RECT screen;
        win::GetWindowRect(window, &screen);
        win::MoveWindow(window, screen.left, screen.top, width, height, 1);
    }
}

void Page::Close() {
    if (closed) {
        return;
    }
    for (Instance* instance : instances) {
        instance->Destroy();
    }
    closed = true;
    win::DestroyWindow(window);
    browser.trace.Record("page", {{"state", "closed"}});
}

win::LRESULT Page::Procedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                             win::LPARAM lParam) {
    if (message == win::WM_CLOSE) {
        // Instances are destroyed by the loop at its outermost level, never from inside a
        // message that the plug-in may be handling further up.
        if (auto* page = reinterpret_cast<Page*>(win::GetWindowLong(window, win::GWL_USERDATA))) {
            page->closeRequested = true;
        }
        return 0;
    }
    return win::DefWindowProc(window, message, wParam, lParam);
}

} // namespace qvn::host
