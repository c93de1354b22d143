// Fonts as GDI objects and the text calls. A font object keeps the LOGFONT it was made
// from; the face is chosen and opened when the font is first used for measuring or
// drawing (font_realized.h), fonts with equal descriptions share that work, and only the
// fonts used last stay realized. Text is drawn in the device context's text colour,
// through its window origin, clipped to its target; with the OPAQUE background mode each
// line's cell is first filled with the background colour.
#include "platform/gdi/dc.h"
#include "platform/gdi/draw_text.h"
#include "platform/gdi/font_raster.h"
#include "platform/gdi/font_realized.h"
#include "platform/gdi/recording_calls.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>

namespace win::gdi {

namespace {

class Font final : public GdiObject {
public:
    static constexpr ObjectKind Kind = ObjectKind::Font;
    explicit Font(const LOGFONT& font) : GdiObject(Kind), description(font) {}

    int Describe(int size, void* buffer) const override {
        if (!buffer) {
            return sizeof description;
        }
        const int length = std::clamp<int>(size, 0, sizeof description);
        std::memcpy(buffer, &description, static_cast<size_t>(length));
        return length;
    }

    // Valid until fonts of RecentFonts::Kept other descriptions have been used after it.
    const RealizedFont& Realized() const {
        std::shared_ptr<const RealizedFont> live = realized.lock();
        if (!live) {
            live = RealizedFont::For(description);
            realized = live;
        }
        return RecentFonts::Keep(std::move(live));
    }

private:
    // The realized fonts last used stay realized; others give up their faces and glyphs
    // and are realized again when next used. An animation may hold thousands of fonts,
    // which the old machine's font cache never held at once either.
    class RecentFonts {
    public:
        static constexpr size_t Kept = 64;
        static const RealizedFont& Keep(std::shared_ptr<const RealizedFont> font) {
            static auto* recent = new std::deque<std::shared_ptr<const RealizedFont>>();
            if (recent->empty() || recent->front() != font) {
                auto known = std::find(recent->begin(), recent->end(), font);
                if (known != recent->end()) {
                    recent->erase(known);
                }
                recent->push_front(std::move(font));
                if (recent->size() > Kept) {
                    recent->pop_back();
                }
            }
            return *recent->front();
        }
    };

    const LOGFONT description;
    mutable std::weak_ptr<const RealizedFont> realized;
};

// Paints glyph runs in one colour. Glyph runs are short, a few pixels each, so on colour
// targets each is written directly rather than as a block fill.
class TextInk final : public SpanSink {
public:
    TextInk(const RasterTarget& target, COLORREF colour)
        : target(target), pixel(target.PixelFor(colour)), blockPainter(target, colour) {}

    void FillSpan(int y, int left, int right) override {
        if (target.IsMono()) {
            blockPainter.FillSpan(y, left, right);
            return;
        }
        if (!target.ClipRun(y, left, right)) {
            return;
        }
        uint32_t* row = target.ColourPixel(left, y);
        std::fill(row, row + (right - left), pixel);
    }

private:
    const RasterTarget& target;
    const uint32_t pixel;
    SolidPainter blockPainter;
};

// The device context and its selected font, or nulls.
struct TextContext {
    DeviceContext* dc = nullptr;
    const RealizedFont* font = nullptr;
};

TextContext FindTextContext(HDC hdc) {
    TextContext found;
    found.dc = FindDeviceContext(hdc);
    if (!found.dc) {
        return found;
    }
    if (const Font* font = Find<Font>(found.dc->Font().value)) {
        found.font = &font->Realized();
    }
    return found;
}

// The length of a text given with a count that may ask for its terminator (negative).
int TextLength(const char* text, int count) {
    if (!text) {
        return 0;
    }
    if (count < 0) {
        return static_cast<int>(std::min<size_t>(std::strlen(text), INT32_MAX));
    }
    return count;
}

} // namespace

} // namespace win::gdi

namespace win {

using gdi::FindTextContext;

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outputPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName) {
    LOGFONT font;
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    font.lfItalic = static_cast<BYTE>(italic);
    font.lfUnderline = static_cast<BYTE>(underline);
    font.lfStrikeOut = static_cast<BYTE>(strikeOut);
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outputPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) {
        std::strncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
    }
    return CreateFontIndirect(&font);
}

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) {
        return nullptr;
    }
    LOGFONT description = *font;
    // A face name that fills the array is cut to leave room for its terminator.
    description.lfFaceName[LF_FACESIZE - 1] = '\0';
    return HFONT(gdi::InsertObject(std::make_unique<gdi::Font>(description)));
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    gdi::TextContext context = FindTextContext(dc);
    if (!context.font || !metrics) {
        return 0;
    }
    *metrics = context.font->Metrics();
    return 1;
}

BOOL GetTextExtentPoint(HDC dc, const char* text, int length, SIZE* size) {
    gdi::TextContext context = FindTextContext(dc);
    if (!context.font || !size || length < 0 || (!text && length > 0)) {
        return 0;
    }
    size->cx = context.font->TextWidth(text, length);
    size->cy = context.font->Metrics().tmHeight;
    return 1;
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int length) {
    if (DrawingHeldBack()) {
        return 0;
    }
    gdi::TextContext context = FindTextContext(dc);
    if (!context.font || length < 0 || (!text && length > 0)) {
        return 0;
    }
    POINT device;
    if (!gdi::ToDevice(*context.dc, x, y, &device)) {
        return 0;
    }
    if (gdi::Recording() && length > 0) {
        gdi::recording::Unscripted(*context.dc, "TextOut");
    }
    gdi::RasterTarget target(*context.dc);
    if (!target.IsDrawable() || length == 0) {
        return 1;
    }
    const std::string_view characters(text, static_cast<size_t>(length));
    if (context.dc->backgroundMode == OPAQUE) {
        gdi::SolidPainter background(target, context.dc->backgroundColour);
        const RECT cell = gdi::TextCell(*context.font, device.x, device.y, characters);
        const RECT& clip = target.Clip();
        const LONG left = std::max(cell.left, clip.left);
        const LONG right = std::min(cell.right, clip.right);
        for (LONG row = std::max(cell.top, clip.top);
             row < std::min(cell.bottom, clip.bottom) && left < right; ++row) {
            background.FillSpan(row, left, right);
        }
    }
    gdi::TextInk ink(target, context.dc->textColour);
    gdi::PaintTextRun(*context.font, device.x, device.y, characters, target.Clip(), target.Clip(),
                      ink);
    return 1;
}

int GetTextFace(HDC dc, int size, char* faceName) {
    gdi::TextContext context = FindTextContext(dc);
    if (!context.font) {
        return 0;
    }
    const std::string& name = context.font->FaceName();
    if (!faceName) {
        return static_cast<int>(name.size()) + 1;
    }
    if (size <= 0) {
        return 0;
    }
    const size_t copied = std::min(name.size(), static_cast<size_t>(size) - 1);
    std::memcpy(faceName, name.data(), copied);
    faceName[copied] = '\0';
    return static_cast<int>(copied);
}

int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format) {
    if (DrawingHeldBack()) {
        return 0;
    }
    gdi::TextContext context = FindTextContext(dc);
    if (!context.font || !rect || !text) {
        return 0;
    }
    const int count = gdi::TextLength(text, length);
    if (count == 0) {
        return 0;
    }
    const std::string_view characters(text, static_cast<size_t>(count));
    if (gdi::Recording()) {
        gdi::recording::Text(*context.dc, characters, *rect, format);
    }
    gdi::LaidOutText laid = gdi::LayoutWithFont(*context.font, characters, *rect, format);
    if (format & DT_CALCRECT) {
        *rect = laid.bounds;
        return laid.height;
    }
    gdi::RasterTarget target(*context.dc);
    if (!target.IsDrawable()) {
        return laid.height;
    }
    gdi::TextInk ink(target, context.dc->textColour);
    gdi::SolidPainter background(target, context.dc->backgroundColour);
    gdi::DrawTextTarget where;
    where.windowOrigin = context.dc->windowOrigin;
    where.deviceClip = target.Clip();
    where.ink = &ink;
    where.background = context.dc->backgroundMode == OPAQUE ? &background : nullptr;
    gdi::PaintLaidOutText(*context.font, laid, *rect, format, where);
    return laid.height;
}

} // namespace win
