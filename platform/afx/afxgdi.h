// The class library's drawing classes, as thin holders of GDI handles: a CGdiObject
// holds one object and deletes it when it is destroyed unless the handle was taken back
// with Detach; a CDC holds one device context and deletes it likewise. Selection
// functions return the handle of the object they replace (there are no temporary wrapper
// objects).
#pragma once

#include "platform/afx/afxwin.h"

namespace win {

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // False when the object already holds a handle or object is null.
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    // Gives up the handle and deletes its object; FALSE when there was none or GDI refused
    // (an object still selected into a device context).
    BOOL DeleteObject();
    int GetObject(int size, void* buffer) const { return win::GetObject(m_hObject, size, buffer); }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    BOOL CreatePen(int style, int width, COLORREF colour) {
        return Attach(win::CreatePen(style, width, colour));
    }
    operator HPEN() const { return HPEN(m_hObject); }
};

class CBitmap : public CGdiObject {
public:
    // A bitmap resource of the module AfxGetInstanceHandle names.
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(const char* name);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
        return Attach(win::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    BOOL CreateCompatibleBitmap(class CDC* reference, int width, int height);
    int GetBitmap(BITMAP* description) const { return GetObject(sizeof(BITMAP), description); }
    operator HBITMAP() const { return HBITMAP(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour) { return Attach(win::CreateSolidBrush(colour)); }
    BOOL CreatePatternBrush(const CBitmap* bitmap) {
        return bitmap && Attach(win::CreatePatternBrush(*bitmap));
    }
    operator HBRUSH() const { return HBRUSH(m_hObject); }
};

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC dc);
    HDC Detach();
    // A memory device context compatible with reference (the screen when null).
    BOOL CreateCompatibleDC(const CDC* reference);
    BOOL DeleteDC();

    HGDIOBJ SelectObject(HGDIOBJ object) { return win::SelectObject(m_hDC, object); }
    HPEN SelectObject(const CPen* pen) { return HPEN(SelectHeld(pen)); }
    HBRUSH SelectObject(const CBrush* brush) { return HBRUSH(SelectHeld(brush)); }
    HBITMAP SelectObject(const CBitmap* bitmap) { return HBITMAP(SelectHeld(bitmap)); }
    HGDIOBJ SelectStockObject(int which) { return SelectObject(GetStockObject(which)); }
    HPALETTE SelectPalette(HPALETTE palette, BOOL forceBackground) {
        return win::SelectPalette(m_hDC, palette, forceBackground);
    }
    UINT RealizePalette() { return win::RealizePalette(m_hDC); }

    COLORREF SetTextColor(COLORREF colour) { return win::SetTextColor(m_hDC, colour); }
    COLORREF SetBkColor(COLORREF colour) { return win::SetBkColor(m_hDC, colour); }
    int SetBkMode(int mode) { return win::SetBkMode(m_hDC, mode); }
    POINT SetWindowOrg(int x, int y);
    POINT GetWindowOrg() const;

    BOOL BitBlt(int x, int y, int width, int height, const CDC* source, int sourceX, int sourceY,
                DWORD rop) {
        return win::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : HDC(), sourceX,
                           sourceY, rop);
    }
    BOOL StretchBlt(int x, int y, int width, int height, const CDC* source, int sourceX,
                    int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
        return win::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : HDC(), sourceX,
                               sourceY, sourceWidth, sourceHeight, rop);
    }
    void FillRect(const RECT* rect, const CBrush* brush) {
        win::FillRect(m_hDC, rect, brush ? HBRUSH(*brush) : HBRUSH());
    }

private:
    HGDIOBJ SelectHeld(const CGdiObject* object) {
        return object ? win::SelectObject(m_hDC, object->m_hObject) : HGDIOBJ();
    }
};

} // namespace win
