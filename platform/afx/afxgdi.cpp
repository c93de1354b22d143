/*
 * Moves GDI handles in and out of the holder objects. Attach accepts a handle only into an empty
 * holder, so a held one is not overwritten, and the loading and creating methods here go through
 * it. Deletion takes the handle out with Detach before passing it to GDI, so a destructor that
 * runs later finds a null member and does nothing.
 */
#include "platform/afx/afxgdi.h"

#include <utility>

namespace win {

CGdiObject::~CGdiObject() {
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (m_hObject || !object) {
        return 0;
    }
    m_hObject = object;
    return 1;
}

HGDIOBJ CGdiObject::Detach() {
    return std::exchange(m_hObject, HGDIOBJ());
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) {
        return 0;
    }
    // The holder is empty afterwards even when GDI refuses, so the deletion cannot be retried
    // through this object.
    return win::DeleteObject(Detach());
}

BOOL CBitmap::LoadBitmap(UINT id) {
    return Attach(win::LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(static_cast<int>(id))));
}

BOOL CBitmap::LoadBitmap(const char* name) {
    return Attach(win::LoadBitmap(AfxGetInstanceHandle(), name));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* reference, int width, int height) {
    return reference && Attach(win::CreateCompatibleBitmap(reference->GetSafeHdc(), width, height));
}

CDC::~CDC() {
    DeleteDC();
}

BOOL CDC::Attach(HDC dc) {
    if (m_hDC || !dc) {
        return 0;
    }
    m_hDC = dc;
    return 1;
}

HDC CDC::Detach() {
    return std::exchange(m_hDC, HDC());
}

BOOL CDC::CreateCompatibleDC(const CDC* reference) {
    return Attach(win::CreateCompatibleDC(reference ? reference->m_hDC : HDC()));
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) {
        return 0;
    }
    return win::DeleteDC(Detach());
}

POINT CDC::SetWindowOrg(int x, int y) {
    POINT previous;
    win::SetWindowOrgEx(m_hDC, x, y, &previous);
    return previous;
}

POINT CDC::GetWindowOrg() const {
    POINT origin;
    win::GetWindowOrgEx(m_hDC, &origin);
    return origin;
}

} // namespace win
