// A page: a top-level window of the virtual screen holding the windows of its instances.
// The user's close is noted by its window procedure and carried out by the session's loop.
#pragma once

#include "platform/user/user.h"

#include <optional>
#include <string>
#include <vector>

namespace qvn::host {

class Browser;
class Instance;

// The class of the pages' windows.
inline constexpr const char* PageWindowClass = "QvnBrowserPage";

struct PageOptions {
    // The page's client size; by default the page grows to hold its instances.
    std::optional<win::SIZE> size;
    win::POINT position; // on the virtual screen
    std::string title = "qvn";
};

class Page {
public:
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    ~Page();

    win::HWND Window() const { return window; }
    win::SIZE ClientSize() const;
    const std::vector<Instance*>& Instances() const { return instances; }
    bool IsClosed() const { return closed; }
    // What a user's close does, done now: every instance is destroyed, then the window.
    void Close();

private:
    friend class Browser;
    friend class Instance;

    Page(Browser& browser, const PageOptions& options);
    void GrowToHold(const win::RECT& rect);
    static win::LRESULT Procedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                                  win::LPARAM lParam);

    Browser& browser;
    win::HWND window;
    bool fixedSize = false;
    bool closeRequested = false;
    bool closed = false;
    std::vector<Instance*> instances;
};

} // namespace qvn::host
