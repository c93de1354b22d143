/*
 * Interprets a line-based drawing language by making GDI calls on an off-screen bitmap, then
 * copies the pixels out. RunScript reads the lines, splits each into tokens and hands it to a
 * Session, which owns the surface and the pen, brush and font made for it. The size command must
 * come first, since the others draw on the surface it creates. Any error is thrown as a
 * ScriptError from wherever it is noticed and caught in RunScript, which adds the line number; the
 * Session's destructor then releases the selected objects and the surface.
 */
#include "tools/gdiscript/script.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

namespace gdiscript {
namespace {

using namespace win;

// Longest side of a surface in pixels. At four bytes a pixel, the largest image takes 4096 * 4096
// * 4 bytes, or 64 MiB.
constexpr int MaxSide = 4096;

// Carries the bare message; the code that throws it does not know the line number.
struct ScriptError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& message) {
    throw ScriptError{message};
}

// One script line, both split and raw. Token 0 is the command, so token i is also argument i in
// the messages. The raw text is kept because face names and drawn text may contain blanks that
// splitting would lose.
struct Line {
    std::vector<std::string> tokens;
    std::string text;

    // Everything after the first n tokens: with trim, without surrounding blanks; without,
    // minus only the one blank that separates it.
    std::string Rest(size_t n, bool trim) const {
        // Walks the raw text past n words and the blanks before each. For "text 0 0 9 9 left 0 0 0
        // hi" and n = 9 it stops right after the third colour number; untrimmed, one of the two
        // blanks is dropped and " hi" is returned.
        size_t i = 0;
        for (size_t k = 0; k < n; ++k) {
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
                ++i;
            }
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) {
                ++i;
            }
        }
        if (trim) {
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
                ++i;
            }
            size_t end = text.size();
            while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
                --end;
            }
            return text.substr(i, end - i);
        }
        // At the end of the text there is no separator to skip, and the result is empty.
        if (i < text.size()) {
            ++i;
        }
        return text.substr(i);
    }

    int Number(size_t i) const {
        if (i >= tokens.size()) {
            Fail("missing argument " + std::to_string(i));
        }
        const char* begin = tokens[i].c_str();
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise reject a good number.
        errno = 0;
        long long value = std::strtoll(begin, &end, 10);
        // The first test catches a token without digits, such as "x"; the second catches
        // leftovers, as in "12x".
        if (end == begin || *end) {
            Fail("not a number: " + tokens[i]);
        }
        // Two limits: ERANGE for what does not fit a long long, and the int range for the rest.
        // 99999999999 converts without ERANGE and is refused by the second.
        if (errno == ERANGE || value < INT_MIN || value > INT_MAX) {
            Fail("number out of range: " + tokens[i]);
        }
        return static_cast<int>(value);
    }

    unsigned HexByte(size_t i) const {
        if (i >= tokens.size()) {
            Fail("missing argument " + std::to_string(i));
        }
        const char* begin = tokens[i].c_str();
        char* end = nullptr;
        unsigned long value = std::strtoul(begin, &end, 16);
        // No errno check is needed here: on overflow strtoul returns its largest value, which is
        // above 255 like any other oversized number. "1FF" is 511 and fails the same way.
        if (end == begin || *end || value > 255) {
            Fail("not a hex byte: " + tokens[i]);
        }
        return static_cast<unsigned>(value);
    }

    // Takes three decimal tokens in the order red, green, blue, starting at token i.
    COLORREF Colour(size_t i) const { return RGB(Number(i), Number(i + 1), Number(i + 2)); }

    std::vector<POINT> Points(size_t from) const {
        // Uses up all remaining tokens, so points can only come last on a line. The size test goes
        // first because the unsigned subtraction would wrap if there were fewer tokens than from.
        // "polygon 1 2 3" leaves three numbers and fails.
        if (tokens.size() <= from || (tokens.size() - from) % 2 != 0) {
            Fail("need x y pairs");
        }
        std::vector<POINT> points;
        for (size_t i = from; i < tokens.size(); i += 2) {
            points.push_back(POINT{Number(i), Number(i + 1)});
        }
        return points;
    }
};

Line Split(const std::string& text) {
    Line line;
    line.text = text;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        line.tokens.push_back(word);
    }
    return line;
}

// "\r" stands for carriage return and line feed, "\\" for one backslash.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both escapes consume two characters at once. That is why a doubled backslash followed by
        // r gives a backslash and an r, not a line break. A backslash before anything else, or at
        // the end, is kept.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'r') {
            out += "\r\n";
            ++i;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A colour bitmap selected into a memory device context compatible with the screen.
struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previousBitmap;
    int width = 0;
    int height = 0;

    bool Create(int w, int h) {
        if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide) {
            return false;
        }
        // The bitmap is modelled on the screen because a new memory context holds a monochrome
        // bitmap, and one compatible with it would be monochrome too.
        HDC screen = gdi::CreateScreenDC();
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        DeleteDC(screen);
        // A failure may leave one of the two handles set; Destroy tests each separately and can
        // clean up after it.
        if (!dc || !bitmap) {
            return false;
        }
        // Kept so that Destroy can put it back: a bitmap should not be deleted while it is
        // selected into a context.
        previousBitmap = SelectObject(dc, bitmap);
        width = w;
        height = h;
        return true;
    }

    void Destroy() {
        // The order matters: deselect the bitmap, delete it, then delete the context. Clearing the
        // handles afterwards makes a second call do nothing.
        if (dc && previousBitmap) {
            SelectObject(dc, previousBitmap);
        }
        if (bitmap) {
            DeleteObject(bitmap);
        }
        if (dc) {
            DeleteDC(dc);
        }
        dc = nullptr;
        bitmap = nullptr;
        previousBitmap = nullptr;
    }
};

// A monochrome bitmap from rows in the pattern-sheet convention (1 bits black), as a
// 1-bit resource with colour table white, black would give it.
HBITMAP MakeMonoBitmap(const uint8_t* rows) {
    uint8_t bits[16] = {};
    for (int y = 0; y < 8; ++y) {
        // Each row of a CreateBitmap source is padded to two bytes, so row y goes to byte y * 2
        // and the byte after it stays 0. The bits are inverted: AA becomes 55.
        bits[y * 2] = static_cast<uint8_t>(~rows[y]);
    }
    return CreateBitmap(8, 8, 1, 1, bits);
}

HBRUSH PatternBrushFromMono(HBITMAP mono, COLORREF fore, COLORREF back) {
    // Turns the monochrome sheet into a colour cell first, because a monochrome pattern brush
    // would take its colours from the context at the time of painting, and the text command
    // changes the text colour there.
    HDC sheetDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSheet = SelectObject(sheetDc, mono);
    HDC cellDc = CreateCompatibleDC(nullptr);
    HDC screen = gdi::CreateScreenDC();
    HBITMAP cell = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ oldCell = SelectObject(cellDc, cell);
    // When a monochrome source is copied to a colour bitmap, 0 bits take the text colour and 1
    // bits the background colour. After the inversion in MakeMonoBitmap, the script's 1 bits
    // therefore come out in fore.
    SetTextColor(cellDc, fore);
    SetBkColor(cellDc, back);
    BitBlt(cellDc, 0, 0, 8, 8, sheetDc, 0, 0, SRCCOPY);
    // Both bitmaps leave their contexts before the brush is made from the cell. The brush keeps
    // its own pattern, so the cell can be deleted afterwards; the sheet remains the caller's.
    SelectObject(cellDc, oldCell);
    SelectObject(sheetDc, oldSheet);
    HBRUSH brush = CreatePatternBrush(cell);
    DeleteObject(cell);
    DeleteDC(screen);
    DeleteDC(cellDc);
    DeleteDC(sheetDc);
    return brush;
}

// Holds the drawing state between commands. The own handles are objects made for the script and
// must be deleted; the first handles are what the context held before the script's first selection
// and are only put back.
class Session {
public:
    ~Session() {
        // The original objects go back in first, so that the script's pen, brush and font are no
        // longer selected when they are deleted. The surface goes last because these steps still
        // use its context.
        if (surface.dc) {
            if (firstPen) {
                SelectObject(surface.dc, firstPen);
            }
            if (firstBrush) {
                SelectObject(surface.dc, firstBrush);
            }
            if (firstFont) {
                SelectObject(surface.dc, firstFont);
            }
        }
        if (ownPen) {
            DeleteObject(ownPen);
        }
        if (ownBrush) {
            DeleteObject(ownBrush);
        }
        if (ownFont) {
            DeleteObject(ownFont);
        }
        surface.Destroy();
    }

    void Command(const Line& line);
    Image Pixels() const;
    // A surface is the sign that a size command succeeded.
    bool Started() const { return surface.dc != nullptr; }

private:
    void SelectPen(HGDIOBJ pen, bool own);
    void SelectBrush(HGDIOBJ brush, bool own);

    Surface surface;
    HGDIOBJ ownPen;
    HGDIOBJ ownBrush;
    HGDIOBJ ownFont;
    HGDIOBJ firstPen;
    HGDIOBJ firstBrush;
    HGDIOBJ firstFont;
};

// Takes ownership of the pen if own is set; stock pens are passed with false and never deleted
// here.
void Session::SelectPen(HGDIOBJ pen, bool own) {
    if (!pen) {
        Fail("cannot create the pen");
    }
    // The new pen is selected before the old one is deleted, so the deleted pen is no longer in
    // use. After "pen solid" and then "pen null", firstPen still holds the original, the solid pen
    // is gone and ownPen is null.
    HGDIOBJ old = SelectObject(surface.dc, pen);
    if (!firstPen) {
        firstPen = old;
    }
    if (ownPen) {
        DeleteObject(ownPen);
    }
    ownPen = own ? pen : nullptr;
}

void Session::SelectBrush(HGDIOBJ brush, bool own) {
    if (!brush) {
        Fail("cannot create the brush");
    }
    // Follows the same order as SelectPen. The selected brush is also the one that fillrgn and
    // framergn fetch from the context.
    HGDIOBJ old = SelectObject(surface.dc, brush);
    if (!firstBrush) {
        firstBrush = old;
    }
    if (ownBrush) {
        DeleteObject(ownBrush);
    }
    ownBrush = own ? brush : nullptr;
}

void Session::Command(const Line& line) {
    // Needs at least one token, which RunScript ensures by skipping blank lines.
    const std::string& command = line.tokens[0];
    if (command == "size") {
        if (surface.dc) {
            Fail("size given twice");
        }
        if (!surface.Create(line.Number(1), line.Number(2))) {
            Fail("cannot create a surface of that size");
        }
        RECT all{0, 0, surface.width, surface.height};
        FillRect(surface.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
        return;
    }
    if (!surface.dc) {
        Fail("the first command must be size");
    }
    HDC dc = surface.dc;
    // Left empty if there is no second token, so a lone "pen" or "brush" ends in the message that
    // lists the choices.
    const std::string kind = line.tokens.size() > 1 ? line.tokens[1] : std::string();
    if (command == "clear") {
        POINT origin;
        // FillRect works in logical coordinates, so the origin is set to 0,0 for the fill and then
        // restored. With an origin of 10,10 the fill would land ten pixels up and to the left,
        // missing a strip at the right and bottom.
        SetWindowOrgEx(dc, 0, 0, &origin);
        RECT all{0, 0, surface.width, surface.height};
        HBRUSH brush = CreateSolidBrush(line.Colour(1));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
    } else if (command == "pen") {
        if (kind == "null") {
            SelectPen(GetStockObject(NULL_PEN), false);
        } else if (kind == "solid" || kind == "insideframe") {
            SelectPen(CreatePen(kind == "solid" ? PS_SOLID : PS_INSIDEFRAME, line.Number(2),
                                line.Colour(3)),
                      true);
        } else {
            Fail("pen style must be solid|insideframe|null");
        }
    } else if (command == "brush") {
        if (kind == "null") {
            SelectBrush(GetStockObject(NULL_BRUSH), false);
        } else if (kind == "solid") {
            SelectBrush(CreateSolidBrush(line.Colour(2)), true);
        } else if (kind == "pattern") {
            uint8_t rows[8];
            for (size_t i = 0; i < 8; ++i) {
                rows[i] = static_cast<uint8_t>(line.HexByte(2 + i));
            }
            // Rows and colours are all read before any object is created, so a bad number throws
            // with nothing to release.
            COLORREF fore = line.Colour(10);
            COLORREF back = line.Colour(13);
            HBITMAP mono = MakeMonoBitmap(rows);
            HBRUSH brush = PatternBrushFromMono(mono, fore, back);
            DeleteObject(mono);
            SelectBrush(brush, true);
        } else {
            Fail("brush kind must be solid|null|pattern");
        }
    } else if (command == "rect") {
        Rectangle(dc, line.Number(1), line.Number(2), line.Number(3), line.Number(4));
    } else if (command == "ellipse") {
        Ellipse(dc, line.Number(1), line.Number(2), line.Number(3), line.Number(4));
    } else if (command == "roundrect") {
        RoundRect(dc, line.Number(1), line.Number(2), line.Number(3), line.Number(4),
                  line.Number(5), line.Number(6));
    } else if (command == "arc") {
        Arc(dc, line.Number(1), line.Number(2), line.Number(3), line.Number(4), line.Number(5),
            line.Number(6), line.Number(7), line.Number(8));
    } else if (command == "polygon" || command == "polyline") {
        std::vector<POINT> points = line.Points(1);
        if (command == "polygon") {
            Polygon(dc, points.data(), static_cast<int>(points.size()));
        } else {
            Polyline(dc, points.data(), static_cast<int>(points.size()));
        }
    } else if (command == "line") {
        MoveToEx(dc, line.Number(1), line.Number(2), nullptr);
        LineTo(dc, line.Number(3), line.Number(4));
    } else if (command == "fillrgn" || command == "framergn") {
        bool frame = command == "framergn";
        // framergn has the frame's width and height as arguments 1 and 2, so its points start at
        // 3; those of fillrgn start at 1.
        std::vector<POINT> points = line.Points(frame ? 3 : 1);
        HRGN region = CreatePolygonRgn(points.data(), static_cast<int>(points.size()), ALTERNATE);
        if (!region) {
            Fail("cannot create the region");
        }
        // Borrowed from the context, not created here, so only the region is deleted below.
        HBRUSH current = HBRUSH(GetCurrentObject(dc, OBJ_BRUSH));
        if (frame) {
            FrameRgn(dc, region, current, line.Number(1), line.Number(2));
        } else {
            FillRgn(dc, region, current);
        }
        DeleteObject(region);
    } else if (command == "fillrect") {
        RECT rect{line.Number(1), line.Number(2), line.Number(3), line.Number(4)};
        HBRUSH brush = CreateSolidBrush(line.Colour(5));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    } else if (command == "origin") {
        SetWindowOrgEx(dc, line.Number(1), line.Number(2), nullptr);
    } else if (command == "stretch") {
        // Arguments 1 to 4 are the source's x, y, width and height, 5 to 8 the destination's. All
        // are read before the copy exists.
        int args[8];
        for (size_t i = 0; i < 8; ++i) {
            args[i] = line.Number(1 + i);
        }
        // The source is a copy of the surface in device pixels; the destination is the
        // surface in logical coordinates.
        Surface copy;
        if (!copy.Create(surface.width, surface.height)) {
            Fail("cannot create the copy");
        }
        // With the origin at 0,0 the copy starts at the surface's first pixel. It is restored
        // before StretchBlt so that the destination follows the script's origin. Reading from a
        // copy also keeps overlapping areas from affecting each other.
        POINT origin;
        GetWindowOrgEx(dc, &origin);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        BitBlt(copy.dc, 0, 0, surface.width, surface.height, dc, 0, 0, SRCCOPY);
        SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
        StretchBlt(dc, args[4], args[5], args[6], args[7], copy.dc, args[0], args[1], args[2],
                   args[3], SRCCOPY);
        copy.Destroy();
    } else if (command == "font") {
        // The face is the rest of the line, so it may contain blanks: "font -16 700 0 0 Times New
        // Roman" gives height -16, weight 700, no italics, no underline and the full three-word
        // name.
        std::string face = line.Rest(5, true);
        HFONT font = CreateFont(line.Number(1), 0, 0, 0, line.Number(2), line.Number(3) != 0,
                                line.Number(4) != 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, face.c_str());
        if (!font) {
            Fail("CreateFont failed for " + face);
        }
        // Same exchange as in SelectPen: select, remember the first font, then delete the previous
        // one of the script.
        HGDIOBJ old = SelectObject(dc, font);
        if (!firstFont) {
            firstFont = old;
        }
        if (ownFont) {
            DeleteObject(ownFont);
        }
        ownFont = font;
    } else if (command == "text") {
        RECT rect{line.Number(1), line.Number(2), line.Number(3), line.Number(4)};
        // DT_NOPREFIX draws an ampersand as it is instead of underlining the next character.
        UINT format = DT_WORDBREAK | DT_NOPREFIX;
        const std::string align = line.tokens.size() > 5 ? line.tokens[5] : std::string();
        if (align == "center") {
            format |= DT_CENTER;
        } else if (align == "right") {
            format |= DT_RIGHT;
        } else if (align != "left") {
            Fail("align must be left|center|right");
        }
        COLORREF colour = line.Colour(6);
        // Nine tokens come before the text: the command, four for the rectangle, the alignment and
        // three for the colour. Further leading blanks belong to the text and are drawn.
        std::string text = Unescape(line.Rest(9, false));
        // Leaves the pixels between the glyphs as they were, instead of filling them with the
        // background colour.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, colour);
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    } else {
        Fail("unknown command: " + command);
    }
}

Image Session::Pixels() const {
    Image image;
    gdi::PixelView view;
    // If the bitmap gives no view of its pixels, the image is returned as constructed.
    if (!gdi::GetBitmapPixels(surface.bitmap, &view)) {
        return image;
    }
    image.width = view.width;
    image.height = view.height;
    image.pixels.resize(static_cast<size_t>(view.width) * view.height);
    // Copied row by row because the bitmap's stride may differ from its width, while the image
    // holds its rows without gaps.
    for (int y = 0; y < view.height; ++y) {
        std::memcpy(image.pixels.data() + static_cast<size_t>(y) * view.width,
                    view.pixels + static_cast<size_t>(y) * view.stride,
                    static_cast<size_t>(view.width) * sizeof(uint32_t));
    }
    return image;
}

} // namespace

ScriptResult RunScript(std::istream& script) {
    ScriptResult result;
    // Lives on the stack, so its destructor frees the GDI objects on every return, including the
    // one after an error.
    Session session;
    int lineNumber = 0;
    std::string text;
    try {
        while (std::getline(script, text)) {
            // Blank and comment lines are counted too, so the number in a message matches the
            // script as an editor shows it.
            ++lineNumber;
            // getline removes the line feed but leaves the carriage return of a CRLF ending.
            while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
                text.pop_back();
            }
            Line line = Split(text);
            if (line.tokens.empty() || line.tokens[0][0] == '#') {
                continue;
            }
            session.Command(line);
        }
    } catch (const ScriptError& error) {
        result.error = "line " + std::to_string(lineNumber) + ": " + error.message;
        return result;
    }
    // Any other command without a surface throws, as does a failed size, so this point is reached
    // without one only if the script held nothing but blank lines and comments.
    if (!session.Started()) {
        result.error = "empty script: no size command";
        return result;
    }
    // The pixels are copied out while the session still owns the bitmap.
    result.image = session.Pixels();
    result.ok = true;
    return result;
}

} // namespace gdiscript
