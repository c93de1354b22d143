// The class library's window class, as the plug-in uses it: a C++ object bound to a
// window handle, whose virtual handlers receive the window's messages once the object
// has subclassed the window (replaced its window procedure with the library's own and
// kept the previous one for the messages it does not handle). Also the application
// object, the module handle and the library's message box.
//
// Binding: Attach binds without touching the window procedure; SubclassWindow binds and
// substitutes the procedure; Create makes a new window that the object owns. One object
// per window: a handle can be bound to one object at a time. An object leaves its window
// alone when it is destroyed, unless it created the window: a window it only attached or
// subclassed is given its previous procedure back and let go.
#pragma once

#include "platform/windows.h"

namespace win {

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object bound to the handle; for a window without one, FromHandle gives a
    // temporary object that the library keeps until the window is gone.
    static CWnd* FromHandle(HWND window);
    static CWnd* FromHandlePermanent(HWND window);

    // False for a null or stale handle, a handle already bound to an object, or an object
    // already bound.
    BOOL Attach(HWND window);
    // Unbinds without restoring the procedure; returns the handle.
    HWND Detach();
    // Attaches and substitutes the library's window procedure, keeping the previous one
    // in the slot GetSuperWndProcAddr names when that slot is empty.
    BOOL SubclassWindow(HWND window);
    // Puts the kept procedure back and detaches; returns the handle, or null when the
    // object had not subclassed a window.
    HWND UnsubclassWindow();

    // Creates a window of the class, a child when parent is given (id is its control id),
    // subclassed by this object, which owns it.
    virtual BOOL Create(const char* className, const char* windowName, DWORD style,
                        const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();

    BOOL ShowWindow(int command) { return win::ShowWindow(m_hWnd, command); }
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = 1) {
        return win::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    void Invalidate(BOOL erase = 1) { win::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* rect, BOOL erase = 1) {
        win::InvalidateRect(m_hWnd, rect, erase);
    }
    void ValidateRect(const RECT* rect) { win::ValidateRect(m_hWnd, rect); }
    BOOL GetUpdateRect(RECT* rect, BOOL erase = 0) {
        return win::GetUpdateRect(m_hWnd, rect, erase);
    }
    void UpdateWindow() { win::UpdateWindow(m_hWnd); }
    HDC BeginPaint(PAINTSTRUCT* paint) { return win::BeginPaint(m_hWnd, paint); }
    void EndPaint(const PAINTSTRUCT* paint) { win::EndPaint(m_hWnd, paint); }
    void GetClientRect(RECT* rect) const { win::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT* rect) const { win::GetWindowRect(m_hWnd, rect); }
    UINT SetTimer(UINT id, UINT elapse, TIMERPROC procedure) {
        return win::SetTimer(m_hWnd, id, elapse, procedure);
    }
    BOOL KillTimer(UINT id) { return win::KillTimer(m_hWnd, id); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return win::SendMessage(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return win::PostMessage(m_hWnd, message, wParam, lParam);
    }
    CWnd* GetParent() const { return FromHandle(win::GetParent(m_hWnd)); }

protected:
    // Every message of a subclassed or created window arrives here first. The default
    // calls the handler below for the messages it names and DefWindowProc for the rest.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The processing the window would have had without the object: the kept previous
    // procedure, or the system's default.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // DefWindowProc with the message being handled now.
    LRESULT Default();
    // Where SubclassWindow keeps the previous procedure. The default is a slot of the
    // object's own; a class can name one slot shared by all its objects.
    virtual WNDPROC* GetSuperWndProcAddr();
    // Called after the window is gone and the object unbound.
    virtual void PostNcDestroy() {}

    // Handlers. Each default passes the message on (Default()).
    virtual void OnPaint();
    virtual void OnTimer(UINT id);
    virtual BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    virtual void OnMouseMove(UINT flags, POINT point);
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnChar(UINT character, UINT repeatCount, UINT flags);
    virtual void OnDestroy();
    // Passes the message on, then unbinds the object and calls PostNcDestroy.
    virtual void OnNcDestroy();

private:
    friend LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC superProcedure = nullptr;
    bool permanent = false;
    bool ownsWindow = false;
    bool subclassed = false;
};

// The library's window procedure: routes a window's messages to its object.
LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The application object: one per module, made when the module is loaded.
class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The caption of AfxMessageBox; when null, the module's file name without its folder
    // and extension.
    const char* m_pszAppName = nullptr;
};

CWinApp* AfxGetApp();

// The module the plug-in's code belongs to; its resources are what LoadCursor finds.
HINSTANCE AfxGetInstanceHandle();
void AfxSetInstanceHandle(HINSTANCE module);

// A message box captioned with the application's name, owned by no window.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

} // namespace win
