/*
 * Keeps two owned cursors and the current one, and routes mouse messages into OnMouseEvent.
 * SetCursors stores the pair but makes neither current; SelectPrimaryCursor or a subclass does
 * that. Cursor requests of the system end in the virtual ApplyCursor.
 */
#include "src/window/cursor_window.h"

CursorWindow::~CursorWindow() {
    if (alternateCursor) {
        win::DestroyCursor(alternateCursor);
    }
    if (primaryCursor) {
        win::DestroyCursor(primaryCursor);
    }
}

void CursorWindow::SetCursors(win::HCURSOR primary, win::HCURSOR alternate) {
    for (win::HCURSOR held : {primaryCursor, alternateCursor}) {
        if (held && held != primary && held != alternate) {
            win::DestroyCursor(held);
        }
    }
    // The current cursor is a borrowed handle and must not outlive the one just destroyed.
    if (currentCursor && currentCursor != primary && currentCursor != alternate) {
        currentCursor = nullptr;
    }
    primaryCursor = primary;
    // One handle given twice is held once, so the destructor does not destroy it twice.
    alternateCursor = primary == alternate ? win::HCURSOR() : alternate;
}

void CursorWindow::SelectPrimaryCursor() {
    currentCursor = primaryCursor;
    ApplyCursor();
}

void CursorWindow::ApplyCursor() {
    if (currentCursor) {
        win::SetCursor(currentCursor);
    }
}

void CursorWindow::OnMouseEvent(uint32_t, uint32_t) {}

win::BOOL CursorWindow::OnSetCursor(win::CWnd*, win::UINT, win::UINT) {
    ApplyCursor();
    return 1;
}

void CursorWindow::OnMouseMove(win::UINT, win::POINT) {
    OnMouseEvent(MouseMoveEvent, 0);
    Default();
}

void CursorWindow::OnLButtonDown(win::UINT flags, win::POINT) {
    OnMouseEvent(LeftButtonEvent, flags);
    Default();
}
