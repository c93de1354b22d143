#include "src/text/cast_font.h"

#include "src/diag/report.h"

#include <new>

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
                                   italic ? 1 : 0, underline ? 1 : 0, 0, win::DEFAULT_CHARSET,
                                   win::OUT_TT_PRECIS, win::CLIP_DEFAULT_PRECIS,
                                   win::DEFAULT_QUALITY, win::FF_ROMAN, faceName);
    if (!font->handle) {
        ReportFatal("Can't create font : %s, size : %d", faceName ? faceName : "", pointSize);
    }
    return font;
}
