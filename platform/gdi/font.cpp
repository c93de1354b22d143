// Placeholder: fonts and text are not drawn yet.
#include "platform/gdi/gdi.h"

namespace win {

HFONT CreateFont(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                 const char*) {
    return nullptr;
}
HFONT CreateFontIndirect(const LOGFONT*) {
    return nullptr;
}
BOOL GetTextMetrics(HDC, TEXTMETRIC*) {
    return 0;
}
BOOL GetTextExtentPoint(HDC, const char*, int, SIZE*) {
    return 0;
}
BOOL TextOut(HDC, int, int, const char*, int) {
    return 0;
}
int GetTextFace(HDC, int, char*) {
    return 0;
}
int DrawText(HDC, const char*, int, RECT*, UINT) {
    return 0;
}

} // namespace win
