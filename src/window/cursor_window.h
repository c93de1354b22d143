// The base of the movie window: a window object that owns two cursors, shows the current
// one whenever the system asks which cursor the window wants, and turns mouse messages
// into mouse events for its subclasses.
#pragma once

#include "platform/afx/afxwin.h"

#include <cstdint>

// Event codes of OnMouseEvent.
constexpr uint32_t MouseMoveEvent = 2;
constexpr uint32_t LeftButtonEvent = 3;

class CursorWindow : public win::CWnd {
public:
    CursorWindow() = default;
    // Releases the alternate cursor, then the primary one.
    ~CursorWindow() override;

    // The window takes ownership of both. Cursors it held before and is not given again
    // are released.
    void SetCursors(win::HCURSOR primary, win::HCURSOR alternate);
    // The primary cursor becomes the current one and is applied.
    void SelectPrimaryCursor();

    // Makes the current cursor the system's mouse cursor, if there is one.
    virtual void ApplyCursor();
    // code MouseMoveEvent (param 0) or LeftButtonEvent (param: the message's button and
    // key flags). The base does nothing.
    virtual void OnMouseEvent(uint32_t code, uint32_t param);

    win::HCURSOR PrimaryCursor() const { return primaryCursor; }
    win::HCURSOR AlternateCursor() const { return alternateCursor; }
    win::HCURSOR CurrentCursor() const { return currentCursor; }

protected:
    // The window's cursor is its own business over every part of it: the request is
    // always reported handled, so the browser's cursor handling never runs over it.
    win::BOOL OnSetCursor(win::CWnd* window, win::UINT hitTest, win::UINT message) override;
    // Both report the event, then pass the message on.
    void OnMouseMove(win::UINT flags, win::POINT point) override;
    void OnLButtonDown(win::UINT flags, win::POINT point) override;

    win::HCURSOR primaryCursor;
    win::HCURSOR alternateCursor;
    win::HCURSOR currentCursor;
    // Set when the object is built; nothing reads it.
    int16_t activeFlag = 1;
};
