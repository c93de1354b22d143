// Drawing calls written as reference scripts (recording.h).
#include "platform/gdi/recording.h"

#include "platform/gdi/bitmap.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/recording_calls.h"

#include <cstdio>
#include <optional>
#include <unordered_map>
#include <vector>

namespace win::gdi {
namespace {

// A script longer than this is given up: a program that draws on one bitmap for ever
// without clearing it would otherwise take the machine's memory.
constexpr size_t MaxScriptLength = size_t{16} << 20;

// What a bitmap's script has drawn so far, and the state the script has set up.
struct Log {
    // The bitmap's size when the log was started; Transfer compares a copy's size with it.
    int width = 0;
    int height = 0;
    std::string script;
    // The first reason why the script falls short of the bitmap, empty while there is none.
    // Drawing is still written after a fault, and StartLog clears it.
    std::string fault;
    // The window origin last written. A new log begins at (0, 0), so the script gets no origin
    // command until a call draws with another one.
    POINT origin;
    // The pen, brush and font commands last written; empty when none is.
    std::string pen;
    std::string brush;
    std::string font;
};

// All recording state, held in one instance. Both maps are keyed by GDI handle values, and Forget
// removes a handle's entries when its object is deleted.
struct Recorder {
    bool on = false;
    std::unordered_map<uint32_t, Log> logs;
    // The points of regions made from a polygon in alternate mode; a region made any other
    // way has none.
    std::unordered_map<uint32_t, std::vector<POINT>> regions;
    // Holds its own copy of the script, so later drawing on the bitmap or its deletion does not
    // alter it.
    RecordedCopy lastCopy;
};

// The instance is never destroyed, so a call made while static objects are being torn down still
// finds it.
Recorder& TheRecorder() {
    static Recorder* recorder = new Recorder();
    return *recorder;
}

// The first fault is kept, since later ones often follow from it.
void SetFault(Log& log, const std::string& fault) {
    if (log.fault.empty()) {
        log.fault = fault;
    }
}

void Write(Log& log, const std::string& line) {
    // Using >= leaves room for the line break added below. A line that does not fit is dropped
    // whole, and the fault marks the script as incomplete.
    if (log.script.size() + line.size() >= MaxScriptLength) {
        SetFault(log, "the script grew too long");
        return;
    }
    log.script += line;
    log.script += '\n';
}

// Cuts the result at 127 characters. Texts of open length, such as point lists, face names and
// drawn text, are therefore appended by the callers and not passed through here.
std::string Format(const char* format, auto... values) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// Takes a 0x00RRGGBB pixel, not a COLORREF: 0x00FF8000 gives "255 128 0".
std::string Rgb(uint32_t pixel) {
    return Format("%u %u %u", (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// Decides what is recorded at all: a memory device context with a colour bitmap selected. Windows
// and monochrome bitmaps give null, and the callers then write nothing.
const Bitmap* ColourBitmapOf(const DeviceContext& dc) {
    if (dc.type != DeviceContextKind::Memory) {
        return nullptr;
    }
    const Bitmap* bitmap = Find<Bitmap>(dc.Bitmap().value);
    return bitmap && !bitmap->IsMono() ? bitmap : nullptr;
}

// Starts a bitmap's script over: the surface, filled with one colour.
void StartLog(const Bitmap& bitmap, uint32_t handle, uint32_t pixel) {
    Log& log = TheRecorder().logs[handle];
    // Also drops the fault and the remembered origin, pen, brush and font. The new script has
    // selected none of them yet, so the next call must write them again.
    log = Log{};
    log.width = bitmap.width;
    log.height = bitmap.height;
    Write(log, Format("size %d %d", bitmap.width, bitmap.height));
    Write(log, "clear " + Rgb(pixel));
}

// The script of the bitmap a device context draws on; none for other device contexts.
Log* LogOf(const DeviceContext& dc) {
    const Bitmap* bitmap = ColourBitmapOf(dc);
    if (!bitmap) {
        return nullptr;
    }
    // An existing log is returned unchanged. A new one means that no fill of the whole bitmap has
    // been seen, so what lies under the coming drawing is unknown and the script starts with a
    // fault.
    auto [entry, made] = TheRecorder().logs.try_emplace(dc.Bitmap().value);
    Log& log = entry->second;
    if (made) {
        log.width = bitmap->width;
        log.height = bitmap->height;
        Write(log, Format("size %d %d", bitmap->width, bitmap->height));
        SetFault(log, "drawn on before it was cleared");
    }
    // The pointer stays good when other logs are added, because unordered_map does not move its
    // elements; it ends when this handle is forgotten or recording starts again.
    return &log;
}

// A result of none means that the language has no such pen. A handle without a pen is written like
// the null pen. A solid red pen two wide gives "pen solid 2 255 0 0".
std::optional<std::string> PenCommand(const DeviceContext& dc, const RasterTarget& target) {
    const Pen* pen = Find<Pen>(dc.Pen().value);
    if (!pen || pen->style == PS_NULL) {
        return "pen null";
    }
    if (pen->style != PS_SOLID && pen->style != PS_INSIDEFRAME) {
        return std::nullopt;
    }
    return Format("pen %s %d ", pen->style == PS_SOLID ? "solid" : "insideframe", pen->width) +
           Rgb(target.PixelFor(pen->colour));
}

// Serves both the selected brush and a brush passed to a call, and reports none for a brush that
// the language lacks.
std::optional<std::string> BrushCommand(HBRUSH handle, const RasterTarget& target) {
    const Brush* brush = Find<Brush>(handle.value);
    if (!brush || brush->style == BrushStyle::Null) {
        return "brush null";
    }
    if (brush->style == BrushStyle::Solid) {
        return "brush solid " + Rgb(target.PixelFor(brush->colour));
    }
    // A monochrome pattern takes its colours from the device context when it paints, so it has no
    // fixed pair to write.
    if (brush->style != BrushStyle::Pattern) {
        return std::nullopt;
    }
    // Two colours at most: the set bits of the script's pattern are the pixels that differ
    // from the first one.
    const uint32_t back = brush->pattern[0];
    // Stays empty while every pixel seen equals the first one.
    std::optional<uint32_t> fore;
    std::string rows;
    for (int y = 0; y < 8; ++y) {
        unsigned bits = 0;
        for (int x = 0; x < 8; ++x) {
            uint32_t pixel = brush->pattern[static_cast<size_t>(y * 8 + x)];
            if (pixel == back) {
                continue;
            }
            // A third colour has turned up, which the two-colour command cannot hold.
            if (fore && *fore != pixel) {
                return std::nullopt;
            }
            fore = pixel;
            // The leftmost pixel is the top bit. A row in which pixels 1 and 3 differ gets 0x40
            // and 0x10, written as "50".
            bits |= 0x80u >> x;
        }
        rows += Format("%02X ", bits);
    }
    // A pattern of one colour has all rows 00 and names that colour twice. The pixels are already
    // 0x00RRGGBB, so they do not go through PixelFor.
    return "brush pattern " + rows + Rgb(fore.value_or(back)) + " " + Rgb(back);
}

// Writes what the script must select before a call: the window origin, and the pen and
// brush when asked for. False (and a fault) when one of them cannot be written.
bool Prepare(Log& log, const DeviceContext& dc, bool pen, std::optional<HBRUSH> brush) {
    // Each setting is written just when it differs from the one the script has in force, which
    // keeps long runs of similar calls short.
    if (dc.windowOrigin.x != log.origin.x || dc.windowOrigin.y != log.origin.y) {
        Write(log, Format("origin %d %d", dc.windowOrigin.x, dc.windowOrigin.y));
        log.origin = dc.windowOrigin;
    }
    // Made for its PixelFor, which needs the device context's palette; nothing is painted through
    // it.
    RasterTarget target(dc);
    if (pen) {
        std::optional<std::string> command = PenCommand(dc, target);
        if (!command) {
            SetFault(log, "a pen of another style");
            return false;
        }
        if (*command != log.pen) {
            Write(log, *command);
            log.pen = *command;
        }
    }
    // Without a brush argument the call does not fill, so the script's brush is left alone even
    // when the selected one is unsupported.
    if (brush) {
        std::optional<std::string> command = BrushCommand(*brush, target);
        if (!command) {
            SetFault(log, "a brush of more than two colours or a monochrome brush");
            return false;
        }
        if (*command != log.brush) {
            Write(log, *command);
            log.brush = *command;
        }
    }
    return true;
}

// A space goes before each number, so the list can follow a command directly: (1, 2) and (3, 4)
// give " 1 2 3 4".
std::string PointList(const POINT* points, size_t count) {
    std::string list;
    for (size_t i = 0; i < count; ++i) {
        list += Format(" %d %d", points[i].x, points[i].y);
    }
    return list;
}

// The font command for the selected font; none when the script's CreateFont call cannot
// make that font.
std::optional<std::string> FontCommand(const DeviceContext& dc) {
    const GdiObject* font = FindObject(dc.Font().value, ObjectKind::Font);
    LOGFONT description;
    // Stock fonts are turned away before they are described, and a result of 0 from Describe
    // counts as no font.
    if (!font || font->stock || font->Describe(sizeof description, &description) == 0) {
        return std::nullopt;
    }
    std::string_view face(description.lfFaceName);
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // The command carries height, weight, italic, underline and face name. Every other LOGFONT
    // field must hold the one value tested here, or the script would make a different font. The
    // face name ends the line unquoted, so blanks at its ends are refused.
    bool plain =
        description.lfWidth == 0 && description.lfEscapement == 0 &&
        description.lfOrientation == 0 && description.lfStrikeOut == 0 &&
        description.lfCharSet == DEFAULT_CHARSET && description.lfOutPrecision == OUT_TT_PRECIS &&
        description.lfClipPrecision == CLIP_DEFAULT_PRECIS &&
        description.lfQuality == DEFAULT_QUALITY && description.lfPitchAndFamily == FF_ROMAN &&
        (face.empty() || (!isBlank(face.front()) && !isBlank(face.back())));
    if (!plain) {
        return std::nullopt;
    }
    // Any value but 0 makes a style, as the script's 1 does.
    return Format("font %d %d %d %d ", static_cast<int>(description.lfHeight),
                  static_cast<int>(description.lfWeight), description.lfItalic != 0 ? 1 : 0,
                  description.lfUnderline != 0 ? 1 : 0) +
           std::string(face);
}

// A text as the script writes it: "\r" for a carriage return and line feed, "\\" for a
// backslash; none when it holds another line break or a zero.
std::optional<std::string> EscapedText(std::string_view text) {
    std::string escaped;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The pair is taken as one break and the line feed skipped. A raw break in the script
        // would end the text command early, because commands are separated by line breaks.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            escaped += "\\r";
            ++i;
        } else if (c == '\\') {
            // Doubled so that a backslash followed by r in the text is not read back as a line
            // break.
            escaped += "\\\\";
        } else if (c == '\r' || c == '\n' || c == '\0') {
            return std::nullopt;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

// Callers ask this before they report a call; the functions in the recording namespace do not test
// the flag themselves.
bool Recording() {
    return TheRecorder().on;
}

void StartRecording() {
    Recorder& recorder = TheRecorder();
    // Replaces logs, regions and the last copy together. A polygon region made before this point
    // has no points here, so painting with it leaves a fault.
    recorder = Recorder{};
    recorder.on = true;
}

void StopRecording() {
    // The flag alone changes, so LastRecordedCopy still answers after recording has stopped.
    TheRecorder().on = false;
}

RecordedCopy LastRecordedCopy() {
    return TheRecorder().lastCopy;
}

namespace recording {

void Figure(const DeviceContext& dc, const char* command, std::initializer_list<int> numbers) {
    Log* log = LogOf(dc);
    // An arc does not fill.
    const bool filled = std::string_view(command) != "arc";
    // Without a log there is nothing to write to; when Prepare fails it has already set the fault,
    // so the command is left out.
    if (!log || !Prepare(*log, dc, true, filled ? std::optional(dc.Brush()) : std::nullopt)) {
        return;
    }
    std::string line = command;
    for (int number : numbers) {
        line += Format(" %d", number);
    }
    Write(*log, line);
}

// The count must not be negative, since it is converted to size_t.
void Points(const DeviceContext& dc, const char* command, const POINT* points, int count) {
    Log* log = LogOf(dc);
    const bool filled = std::string_view(command) == "polygon";
    if (!log || !Prepare(*log, dc, true, filled ? std::optional(dc.Brush()) : std::nullopt)) {
        return;
    }
    // The language has no command for the fill mode, so a winding polygon could come out with
    // different holes.
    if (filled && dc.polyFillMode != ALTERNATE) {
        SetFault(*log, "a polygon filled in winding mode");
        return;
    }
    Write(*log, command + PointList(points, static_cast<size_t>(count)));
}

// The start is written out with the end, so the script needs no current position of its own.
void Line(const DeviceContext& dc, POINT from, POINT to) {
    Log* log = LogOf(dc);
    if (!log || !Prepare(*log, dc, true, std::nullopt)) {
        return;
    }
    Write(*log, Format("line %d %d %d %d", from.x, from.y, to.x, to.y));
}

void FillRect(const DeviceContext& dc, const RECT& rect, HBRUSH brush) {
    const Bitmap* bitmap = ColourBitmapOf(dc);
    const Brush* found = Find<Brush>(brush.value);
    if (!bitmap || !found) {
        return;
    }
    if (found->style == BrushStyle::Solid) {
        // The edges may come in either order, and 64-bit arithmetic keeps the origin's subtraction
        // from overflowing. On a bitmap 100 wide with window origin 10, a rectangle from 10 to 110
        // becomes 0 to 100 and covers the width.
        const int64_t left = int64_t{std::min(rect.left, rect.right)} - dc.windowOrigin.x;
        const int64_t top = int64_t{std::min(rect.top, rect.bottom)} - dc.windowOrigin.y;
        const int64_t right = int64_t{std::max(rect.left, rect.right)} - dc.windowOrigin.x;
        const int64_t bottom = int64_t{std::max(rect.top, rect.bottom)} - dc.windowOrigin.y;
        if (left <= 0 && top <= 0 && right >= bitmap->width && bottom >= bitmap->height) {
            // The earlier script and its fault go: every pixel is overwritten, so nothing drawn
            // before can still show.
            StartLog(*bitmap, dc.Bitmap().value, RasterTarget(dc).PixelFor(found->colour));
            return;
        }
    }
    Log* log = LogOf(dc);
    // No brush is prepared, because fillrect carries its own colour and leaves the selected brush
    // in force.
    if (!log || !Prepare(*log, dc, false, std::nullopt)) {
        return;
    }
    if (found->style != BrushStyle::Solid) {
        SetFault(*log, "FillRect with a brush that is not solid");
        return;
    }
    Write(*log, Format("fillrect %d %d %d %d ", rect.left, rect.top, rect.right, rect.bottom) +
                    Rgb(RasterTarget(dc).PixelFor(found->colour)));
}

void PolygonRegion(HRGN region, const POINT* points, int count, int fillMode) {
    if (fillMode == ALTERNATE) {
        // The points are copied, and assign replaces what an earlier region with the same handle
        // value left.
        TheRecorder().regions[region.value].assign(points, points + count);
    }
}

void PaintRegion(const DeviceContext& dc, HRGN region, HBRUSH brush, const SIZE* frame) {
    Log* log = LogOf(dc);
    // Passes the call's own brush, not the selected one. Both go through log.brush, so a polygon
    // drawn afterwards writes its brush again if the two differ.
    if (!log || !Prepare(*log, dc, false, brush)) {
        return;
    }
    const auto& regions = TheRecorder().regions;
    auto found = regions.find(region.value);
    if (found == regions.end()) {
        SetFault(*log, "a region not made from a polygon in alternate mode");
        return;
    }
    const std::string points = PointList(found->second.data(), found->second.size());
    if (frame) {
        Write(*log, Format("framergn %d %d", frame->cx, frame->cy) + points);
    } else {
        Write(*log, "fillrgn" + points);
    }
}

void Text(const DeviceContext& dc, std::string_view text, const RECT& rect, UINT format) {
    Log* log = LogOf(dc);
    // DT_CALCRECT measures without drawing. It is tested before Prepare, so a measuring call
    // leaves no commands behind.
    if (!log || (format & DT_CALCRECT) || !Prepare(*log, dc, false, std::nullopt)) {
        return;
    }
    // What remains must be exactly one alignment. DT_CENTER with DT_VCENTER leaves 5, which
    // matches none of the three and becomes a fault.
    const UINT alignment = format & ~(DT_WORDBREAK | DT_NOPREFIX);
    if ((format & (DT_WORDBREAK | DT_NOPREFIX)) != (DT_WORDBREAK | DT_NOPREFIX) ||
        (alignment != DT_LEFT && alignment != DT_CENTER && alignment != DT_RIGHT)) {
        SetFault(*log, "DrawText with other formats than word breaks without prefixes");
        return;
    }
    if (dc.backgroundMode != TRANSPARENT) {
        SetFault(*log, "DrawText on an opaque background");
        return;
    }
    std::optional<std::string> font = FontCommand(dc);
    std::optional<std::string> escaped = EscapedText(text);
    if (!font || !escaped) {
        // When both the font and the text fail, the font is the reason given.
        SetFault(*log, font ? "a text with a lone line break" : "a font CreateFont cannot name");
        return;
    }
    if (*font != log->font) {
        Write(*log, *font);
        log->font = *font;
    }
    const char* align = alignment == DT_CENTER  ? "center"
                        : alignment == DT_RIGHT ? "right"
                                                : "left";
    // The text comes last on the line, so its spaces need no quoting.
    Write(*log,
          Format("text %d %d %d %d %s ", rect.left, rect.top, rect.right, rect.bottom, align) +
              Rgb(RasterTarget(dc).PixelFor(dc.textColour)) + " " + *escaped);
}

void Transfer(const DeviceContext& destination, int x, int y, int width, int height,
              const DeviceContext& source, int sourceX, int sourceY, int sourceWidth,
              int sourceHeight) {
    // The language has no copy command, so a bitmap that receives one stays faulty until a solid
    // fill covers it.
    if (Log* log = LogOf(destination)) {
        SetFault(*log, "a copy onto the bitmap");
    }
    if (destination.type != DeviceContextKind::Surface || !ColourBitmapOf(source)) {
        return;
    }
    // LogOf cannot give null here, as ColourBitmapOf has just accepted the source. It may start a
    // new log, which then carries the fault for an uncleared bitmap.
    const Log& log = *LogOf(source);
    RecordedCopy& copy = TheRecorder().lastCopy;
    copy = RecordedCopy{true, width, height, log.script, log.fault};
    // The copy must show the whole bitmap, pixel for pixel, wholly inside the window.
    const int64_t left = int64_t{x} - destination.windowOrigin.x + destination.surfaceOrigin.x;
    // Logical to device coordinates by the window origin, then to surface coordinates by the
    // surface origin, the space in which surfaceClip is given.
    const int64_t top = int64_t{y} - destination.windowOrigin.y + destination.surfaceOrigin.y;
    const RECT& clip = destination.surfaceClip;
    // Requires the bitmap's own top left corner and equal sizes on both sides, which also rules
    // out mirrored copies with negative sizes.
    const bool whole = sourceX - source.windowOrigin.x == 0 &&
                       sourceY - source.windowOrigin.y == 0 && sourceWidth == log.width &&
                       sourceHeight == log.height && width == log.width && height == log.height;
    const bool inside = left >= clip.left && top >= clip.top && left + width <= clip.right &&
                        top + height <= clip.bottom;
    // A fault taken over from the bitmap's script is kept in preference to this one.
    if (copy.fault.empty() && !(whole && inside)) {
        copy.fault = "the copy is not of the whole bitmap, unscaled and unclipped";
    }
}

// The call's name itself becomes the fault text.
void Unscripted(const DeviceContext& dc, const char* call) {
    if (Log* log = LogOf(dc)) {
        SetFault(*log, call);
    }
}

// The handle may be a bitmap's or a region's, so both maps are tried; erasing an absent key does
// nothing. A stale entry would attach to a new object given the same handle value.
void Forget(uint32_t handle) {
    Recorder& recorder = TheRecorder();
    recorder.logs.erase(handle);
    recorder.regions.erase(handle);
}

} // namespace recording
} // namespace win::gdi
