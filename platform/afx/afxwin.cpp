/*
 * Routes window messages to C++ objects. SubclassWindow enters the object in the permanent map and
 * installs AfxWndProc, which looks the object up by handle and calls its WindowProc; that picks a
 * handler, and the default handlers pass the message on to the kept previous procedure or the
 * system's. WM_NCDESTROY ends the binding. The maps, the current message, the module handle and
 * the application pointer are shared by the whole module without locking.
 */
#include "platform/afx/afxwin.h"

#include <map>
#include <memory>
#include <string>

namespace win {
namespace {

// The message being handled, for Default(). Saved and restored around each call of a
// window object, so a handler that sends messages finds its own again afterwards.
struct CurrentMessage {
    HWND window;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
CurrentMessage currentMessage;

// The maps outlive every window object, including those with static storage that are
// destroyed while the program exits.
std::map<uint32_t, CWnd*>& PermanentMap() {
    static auto& map = *new std::map<uint32_t, CWnd*>;
    return map;
}

// Owns the wrappers FromHandle makes. One lives until a later FromHandle finds its window gone or
// Attach binds a real object to that window.
std::map<uint32_t, std::unique_ptr<CWnd>>& TemporaryMap() {
    static auto& map = *new std::map<uint32_t, std::unique_ptr<CWnd>>;
    return map;
}

HINSTANCE instanceHandle;
CWinApp* application = nullptr;

// The words are signed, as a point can lie left of or above the origin: 0x000AFFFB gives x = -5, y
// = 10.
POINT PointFrom(LPARAM lParam) {
    const DWORD packed = static_cast<DWORD>(lParam);
    return POINT{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))};
}

} // namespace

LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (!object) {
        return win::DefWindowProc(window, message, wParam, lParam);
    }
    const CurrentMessage saved = currentMessage;
    currentMessage = CurrentMessage{window, message, wParam, lParam};
    // The object may be deleted by the handler; nothing touches it afterwards.
    LRESULT result = object->WindowProc(message, wParam, lParam);
    currentMessage = saved;
    return result;
}

// Temporary objects stop at the first test because they never bound their window. The derived part
// is already destroyed here, so messages sent while the window goes reach CWnd's own handlers.
CWnd::~CWnd() {
    if (!permanent || !m_hWnd) {
        return;
    }
    if (ownsWindow && IsWindow(m_hWnd)) {
        // WM_NCDESTROY unbinds the object, as long as the window still routes to it.
        win::DestroyWindow(m_hWnd);
    }
    // Tested again because handling WM_NCDESTROY during the call above clears m_hWnd.
    if (m_hWnd) {
        if (subclassed && IsWindow(m_hWnd)) {
            UnsubclassWindow();
        } else {
            Detach();
        }
    }
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
    auto it = PermanentMap().find(window.value);
    return it == PermanentMap().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND window) {
    if (CWnd* object = FromHandlePermanent(window)) {
        return object;
    }
    if (!IsWindow(window)) {
        return nullptr;
    }
    auto& temporaries = TemporaryMap();
    // Drops wrappers of windows that no longer exist; this lookup is the only place where they are
    // swept.
    for (auto it = temporaries.begin(); it != temporaries.end();) {
        it = IsWindow(HWND(it->first)) ? std::next(it) : temporaries.erase(it);
    }
    std::unique_ptr<CWnd>& temporary = temporaries[window.value];
    if (!temporary) {
        temporary = std::make_unique<CWnd>();
        // Set directly rather than through Attach, so permanent stays false and the wrapper's
        // destructor leaves the window alone.
        temporary->m_hWnd = window;
    }
    return temporary.get();
}

BOOL CWnd::Attach(HWND window) {
    if (m_hWnd || !IsWindow(window) || FromHandlePermanent(window)) {
        return 0;
    }
    PermanentMap()[window.value] = this;
    // Destroys the temporary wrapper, so pointers FromHandle gave out earlier for this window end
    // here.
    TemporaryMap().erase(window.value);
    m_hWnd = window;
    permanent = true;
    return 1;
}

HWND CWnd::Detach() {
    HWND window = m_hWnd;
    if (permanent) {
        auto it = PermanentMap().find(window.value);
        if (it != PermanentMap().end() && it->second == this) {
            PermanentMap().erase(it);
        }
    }
    m_hWnd = nullptr;
    permanent = false;
    ownsWindow = false;
    subclassed = false;
    return window;
}

WNDPROC* CWnd::GetSuperWndProcAddr() {
    return &superProcedure;
}

BOOL CWnd::SubclassWindow(HWND window) {
    // Binding comes first, so that AfxWndProc finds the object as soon as it is installed.
    if (!Attach(window)) {
        return 0;
    }
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLong(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    WNDPROC* slot = GetSuperWndProcAddr();
    // A slot shared by a class keeps the procedure of the first window subclassed. AfxWndProc
    // itself is not stored, since passing messages on to it would lead back to this object without
    // end.
    if (slot && !*slot && previous != &AfxWndProc) {
        *slot = previous;
    }
    subclassed = true;
    return 1;
}

HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd || !subclassed) {
        return nullptr;
    }
    WNDPROC* slot = GetSuperWndProcAddr();
    // The procedure is put back only while AfxWndProc is still the installed one; if other code
    // has subclassed the window since, its procedure stays.
    if (slot && *slot &&
        GetWindowLong(m_hWnd, GWL_WNDPROC) == reinterpret_cast<LONG_PTR>(&AfxWndProc)) {
        SetWindowLong(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(*slot));
    }
    // An object's own slot belongs to the window it subclassed; a shared slot is the
    // class's to keep.
    if (slot == &superProcedure) {
        superProcedure = nullptr;
    }
    return Detach();
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id) {
    if (m_hWnd) {
        return 0;
    }
    // The rectangle's edges become a size: left 10, right 110 gives width 100. The window is
    // subclassed only after this call returns, so the object's handlers do not see the messages
    // sent during creation.
    HWND window =
        CreateWindowEx(0, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, HMENU(id),
                       AfxGetInstanceHandle(), nullptr);
    if (!window) {
        return 0;
    }
    if (!SubclassWindow(window)) {
        win::DestroyWindow(window);
        return 0;
    }
    ownsWindow = true;
    return 1;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) {
        return 0;
    }
    BOOL result = win::DestroyWindow(m_hWnd);
    // A window whose procedure no longer routes here did not unbind the object itself.
    if (m_hWnd && !IsWindow(m_hWnd)) {
        Detach();
    }
    return result;
}

// The void handlers cannot return a result, so their messages answer 0 whatever the previous
// procedure returned.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_TIMER:
        OnTimer(static_cast<UINT>(wParam));
        return 0;
    case WM_SETCURSOR:
        // wParam is the window under the cursor, possibly a child without an object, hence
        // FromHandle; lParam packs the hit-test code low and the mouse message high.
        return OnSetCursor(FromHandle(HWND(static_cast<uint32_t>(wParam))),
                           LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), PointFrom(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), PointFrom(lParam));
        return 0;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)),
               HIWORD(static_cast<DWORD>(lParam)));
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_NCDESTROY:
        OnNcDestroy();
        return 0;
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may have unbound the object already; the message still goes to the window it came
    // for.
    HWND window = m_hWnd ? m_hWnd : currentMessage.window;
    WNDPROC* slot = GetSuperWndProcAddr();
    WNDPROC previous = slot ? *slot : nullptr;
    if (previous && previous != &AfxWndProc) {
        return CallWindowProc(previous, window, message, wParam, lParam);
    }
    return win::DefWindowProc(window, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    // Uses the message as it arrived, so changes a handler makes to its own arguments have no
    // effect here.
    return DefWindowProc(currentMessage.message, currentMessage.wParam, currentMessage.lParam);
}

void CWnd::OnPaint() {
    Default();
}
void CWnd::OnTimer(UINT) {
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return Default() != 0;
}
void CWnd::OnMouseMove(UINT, POINT) {
    Default();
}
void CWnd::OnLButtonDown(UINT, POINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnDestroy() {
    Default();
}

void CWnd::OnNcDestroy() {
    // Must run before unbinding, which clears the handle and may clear the slot that leads to the
    // previous procedure.
    Default();
    HWND window = m_hWnd;
    if (subclassed && IsWindow(window)) {
        UnsubclassWindow();
    } else {
        Detach();
    }
    PostNcDestroy();
}

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) {
    // The first application object made stays the registered one; later ones do not replace it.
    if (!application) {
        application = this;
    }
}

CWinApp::~CWinApp() {
    if (application == this) {
        application = nullptr;
    }
}

CWinApp* AfxGetApp() {
    return application;
}

HINSTANCE AfxGetInstanceHandle() {
    return instanceHandle;
}

void AfxSetInstanceHandle(HINSTANCE module) {
    instanceHandle = module;
}

int AfxMessageBox(const char* text, UINT type, UINT) {
    std::string caption;
    if (application && application->m_pszAppName) {
        caption = application->m_pszAppName;
    } else {
        char fileName[260] = {};
        GetModuleFileName(AfxGetInstanceHandle(), fileName, sizeof fileName);
        caption = fileName;
        // The folder goes first, so a dot in its name is not taken for the extension:
        // "C:\my.dir\viewer.dll" becomes "viewer.dll", then "viewer". The colon covers
        // "C:viewer.dll".
        const size_t folder = caption.find_last_of("\\/:");
        if (folder != std::string::npos) {
            caption.erase(0, folder + 1);
        }
        const size_t extension = caption.rfind('.');
        if (extension != std::string::npos) {
            caption.erase(extension);
        }
    }
    return MessageBox(nullptr, text, caption.c_str(), type);
}

} // namespace win
