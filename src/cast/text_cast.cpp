/*
 * The constructor prepares all that drawing needs: the grown layout rectangle, the mapped font and
 * a private copy of the text with its line ends expanded. Draw then only reads these, painting the
 * box first and the text over it.
 */
#include "src/cast/text_cast.h"

#include "src/cast/replace_all.h"
#include "src/imaging/colour_table.h"
#include "src/imaging/offscreen_map.h"
#include "src/text/font_name_map.h"

#include <cstring>
#include <new>

TextCast::TextCast(CastKind kind, const CastFields& fields, uint16_t textColour, uint8_t style,
                   uint16_t pointSize, int16_t alignment, const char* fontName, const char* source)
    : RectCast(kind, fields), textBounds(Bounds()), textColour(textColour), alignment(alignment) {
    // Bounds() itself stays as it was; only the copy used for text layout grows, by penSize on
    // each side.
    win::InflateRect(&textBounds, penSize, penSize);

    char faceName[FaceNameBufferSize];
    int16_t mappedSize = 0;
    MapFontName(fontName ? fontName : "", static_cast<int16_t>(pointSize), faceName, &mappedSize);
    font = CreateCastFont(faceName, mappedSize, style & StyleBold, style & StyleItalic,
                          style & StyleUnderline);

    size_t length = 0;
    // A null source gives length 0, and the cap ends the scan even when no zero was found.
    while (source && length < MaximumTextLength && source[length] != '\0') {
        ++length;
    }
    // Room for every character doubled and the terminating zero, so the expansion of any
    // text of only carriage returns fits.
    size_t capacity = 2 * length + 1;
    text.reset(new (std::nothrow) char[capacity]);
    if (!text) {
        return;
    }
    if (length > 0) {
        std::memcpy(text.get(), source, length);
    }
    text[length] = '\0';
    ReplaceAll(text.get(), capacity, "\r", "\r\n");
    // At most 2 * 32767 = 65534 characters, so the 16-bit length holds even the fully doubled
    // text.
    textLength = static_cast<uint16_t>(std::strlen(text.get()));
}

TextCast::~TextCast() = default;

win::UINT TextCast::FormatForAlignment(int16_t alignment) {
    win::UINT format = win::DT_WORDBREAK | win::DT_NOPREFIX;
    if (alignment == 1) {
        format |= win::DT_CENTER;
    } else if (alignment == -1) {
        format |= win::DT_RIGHT;
    }
    return format;
}

void TextCast::Draw(OffscreenMap& map) const {
    win::HDC dc = map.GetSafeHdc();
    if (!dc) {
        return;
    }
    RectCast::Draw(map);
    if (!text) {
        return;
    }
    win::SetBkMode(dc, win::TRANSPARENT);
    win::COLORREF previousColour = win::SetTextColor(dc, ColourFromIndex(textColour));
    win::HGDIOBJ previousFont;
    // Without a usable font the text is still drawn, in whatever font the device context holds.
    if (font && font->Handle()) {
        previousFont = win::SelectObject(dc, font->Handle());
    }
    // DrawText takes a writable rectangle, so this const method hands it a copy.
    win::RECT layout = textBounds;
    win::DrawText(dc, text.get(), textLength, &layout, FormatForAlignment(alignment));
    win::SetTextColor(dc, previousColour);
    if (previousFont) {
        win::SelectObject(dc, previousFont);
    }
}
