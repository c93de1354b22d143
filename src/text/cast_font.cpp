#include "src/text/cast_font.h"

#include "src/diag/report.h"

#include <new>

namespace {

// A style flag as the font's description holds it, in a byte: the value given (a text
// cast gives its style bit, 2 for italic and 4 for underline), or 1 for a set flag too
// wide for the byte, which would otherwise turn into no flag at all.
win::BYTE FlagByte(int flag) {
    if (flag > 0 && flag <= 0xFF) {
        return static_cast<win::BYTE>(flag);
    }
    return flag != 0 ? 1 : 0;
}

} // namespace

CastFont::~CastFont() {
    if (handle) {
        win::DeleteObject(handle);
    }
}

std::unique_ptr<CastFont> CreateCastFont(const char* faceName, int16_t pointSize, int bold,
                                         int italic, int underline) {
    std::unique_ptr<CastFont> font(new (std::nothrow) CastFont());
    if (!font) {
        return nullptr;
    }
    font->handle = win::CreateFont(-(pointSize + 2), 0, 0, 0, bold ? win::FW_BOLD : win::FW_NORMAL,
                                   FlagByte(italic), FlagByte(underline), 0, win::DEFAULT_CHARSET,
                                   win::OUT_TT_PRECIS, win::CLIP_DEFAULT_PRECIS,
                                   win::DEFAULT_QUALITY, win::FF_ROMAN, faceName);
    if (!font->handle) {
        ReportFatal("Can't create font : %s, size : %d", faceName ? faceName : "", pointSize);
    }
    return font;
}
