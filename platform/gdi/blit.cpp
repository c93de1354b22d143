// Transfers between device contexts: BitBlt and StretchBlt with SRCCOPY.
//
// Each axis of a transfer is a run of pixels from a start coordinate in the direction of
// its extent's sign (a negative extent runs leftward or upward from the start, so it
// covers start + extent + 1 to start); where the signs of source and destination differ
// the image is mirrored. Destination pixel d of a run of D takes source pixel
// (2dS + S - 1) / (2D) when the source run S is not longer; when it is longer, the source
// pixels s with (2sD + D - 1) / (2S) = d are merged into it by the stretch mode:
// BLACKONWHITE keeps the AND of their values, WHITEONBLACK the OR, COLORONCOLOR the first.
// A destination pixel whose source pixels are not all inside the source is left alone.
//
// Formats: monochrome to colour paints 0 (black) bits in the destination's text colour
// and 1 bits in its background colour; colour to monochrome gives 1 (white) where the
// pixel equals the source's background colour and 0 elsewhere.
#include "platform/gdi/dc.h"
#include "platform/gdi/recording_calls.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace win::gdi {
namespace {

// Extents are limited like coordinates, so that the products of the mapping fit in 64 bits.
bool ExtentInRange(int extent) {
    return extent >= -MaxDeviceCoordinate && extent <= MaxDeviceCoordinate;
}

struct AxisRun {
    int64_t start = 0; // device coordinate of index 0
    int64_t step = 1;  // +1 or -1
    int64_t length = 0;
    int64_t CoordinateOf(int64_t index) const { return start + step * index; }
};

AxisRun MakeRun(int64_t start, int extent) {
    return AxisRun{start, extent < 0 ? -1 : 1, std::abs(int64_t{extent})};
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}

// For one destination pixel: the source coordinates it takes, first and count, or none.
struct SourceSpan {
    int64_t first = 0; // source index of the first pixel
    int64_t count = 0;
};

SourceSpan SourceFor(int64_t d, int64_t source, int64_t destination) {
    if (source <= destination) {
        return SourceSpan{FloorDiv(2 * d * source + source - 1, 2 * destination), 1};
    }
    int64_t first =
        std::max<int64_t>(CeilDiv(2 * d * source - destination + 1, 2 * destination), 0);
    int64_t end =
        std::min<int64_t>(CeilDiv(2 * (d + 1) * source - destination + 1, 2 * destination), source);
    if (destination == 1) {
        // A run shrunk to one pixel leaves out its last source pixel, as the reference
        // GDI does.
        end = source - 1;
    }
    return SourceSpan{first, std::max<int64_t>(end - first, 0)};
}

// The destination indices of a run that land inside [low, high).
void VisibleIndices(const AxisRun& run, int64_t low, int64_t high, int64_t* first, int64_t* end) {
    int64_t a;
    int64_t b;
    if (run.step > 0) {
        a = low - run.start;
        b = high - run.start;
    } else {
        a = run.start - high + 1;
        b = run.start - low + 1;
    }
    *first = std::max<int64_t>(a, 0);
    *end = std::min<int64_t>(b, run.length);
}

// Per visible destination index of one axis: the source device coordinates to merge, in
// the order of the source run, or an empty list when some fall outside [low, high).
struct AxisMap {
    int64_t firstIndex = 0;
    std::vector<int64_t> sourceFirst;
    std::vector<int32_t> sourceCount; // 0: leave the destination pixel alone
    int64_t sourceStep = 1;
    bool oneEach = true; // no count above 1
};

AxisMap MapAxis(const AxisRun& destination, const AxisRun& source, int64_t destinationLow,
                int64_t destinationHigh, int64_t sourceLow, int64_t sourceHigh) {
    AxisMap map;
    int64_t first;
    int64_t end;
    VisibleIndices(destination, destinationLow, destinationHigh, &first, &end);
    map.firstIndex = first;
    map.sourceStep = source.step;
    map.sourceFirst.reserve(static_cast<size_t>(std::max<int64_t>(end - first, 0)));
    map.sourceCount.reserve(static_cast<size_t>(std::max<int64_t>(end - first, 0)));
    for (int64_t d = first; d < end; ++d) {
        SourceSpan span = SourceFor(d, source.length, destination.length);
        int64_t a = source.CoordinateOf(span.first);
        int64_t b = source.CoordinateOf(span.first + span.count - 1);
        bool inside = span.count > 0 && std::min(a, b) >= sourceLow && std::max(a, b) < sourceHigh;
        map.sourceFirst.push_back(a);
        map.sourceCount.push_back(inside ? static_cast<int32_t>(span.count) : 0);
        map.oneEach = map.oneEach && map.sourceCount.back() <= 1;
    }
    return map;
}

// Reads source pixels and turns them into destination pixel values.
class SourceReader {
public:
    SourceReader(const RasterTarget& sourceTarget, const RasterTarget& destinationTarget,
                 const std::vector<uint32_t>* snapshot, int snapshotOffsetX, int snapshotOffsetY,
                 int snapshotStride)
        : source(sourceTarget), copy(snapshot), copyX(snapshotOffsetX), copyY(snapshotOffsetY),
          copyStride(snapshotStride) {
        sourceMono = source.IsMono();
        destinationMono = destinationTarget.IsMono();
        foreground = destinationTarget.PixelFor(destinationTarget.Context().textColour);
        background = destinationTarget.PixelFor(destinationTarget.Context().backgroundColour);
        sourceBackground = source.PixelFor(source.Context().backgroundColour);
    }

    // x and y lie inside the source's clip.
    uint32_t Read(int64_t x, int64_t y) const {
        uint32_t value;
        if (copy) {
            value = (*copy)[static_cast<size_t>((y + copyY) * copyStride + x + copyX)];
        } else {
            value = source.PixelAt(static_cast<int>(x), static_cast<int>(y));
        }
        if (sourceMono == destinationMono) {
            return value;
        }
        if (sourceMono) {
            return FromMono(value);
        }
        return value == sourceBackground ? 1 : 0;
    }

    // The colour pixel a monochrome source pixel becomes.
    uint32_t FromMono(uint32_t value) const { return value ? background : foreground; }

private:
    const RasterTarget& source;
    const std::vector<uint32_t>* copy;
    int copyX;
    int copyY;
    int copyStride;
    bool sourceMono = false;
    bool destinationMono = false;
    uint32_t foreground = 0;
    uint32_t background = 0;
    uint32_t sourceBackground = 0;
};

// The device coordinates [low, high) of a run of one axis.
void RunExtent(const AxisRun& run, int64_t* low, int64_t* high) {
    if (run.step > 0) {
        *low = run.start;
        *high = run.start + run.length;
    } else {
        *low = run.start - run.length + 1;
        *high = run.start + 1;
    }
}

// Copies count pixels over those at to where they differ. Returns the columns [first, end)
// written, in blocks of a few dozen pixels: the same pixels from the start and from the end
// are passed over. first == end when nothing differs.
std::pair<size_t, size_t> CopyChanged(uint32_t* to, const uint32_t* from, size_t count) {
    constexpr size_t Block = 64;
    size_t first = 0;
    while (first < count) {
        const size_t n = std::min(Block, count - first);
        if (std::memcmp(to + first, from + first, n * sizeof(uint32_t)) != 0) {
            break;
        }
        first += n;
    }
    if (first == count) {
        return {count, count};
    }
    size_t end = count;
    while (end - first > Block &&
           std::memcmp(to + end - Block, from + end - Block, Block * sizeof(uint32_t)) == 0) {
        end -= Block;
    }
    std::memcpy(to + first, from + first, (end - first) * sizeof(uint32_t));
    return {first, end};
}

// A transfer of one size and direction on both axes between two bitmaps: every destination
// pixel takes the source pixel at one offset from it, so the rectangle that the runs and
// both clips allow is copied row by row.
void CopyOneToOne(const RasterTarget& target, const RasterTarget& source,
                  const SourceReader& reader, const AxisRun& destinationX,
                  const AxisRun& destinationY, const AxisRun& sourceX, const AxisRun& sourceY) {
    const int64_t offsetX = sourceX.start - destinationX.start;
    const int64_t offsetY = sourceY.start - destinationY.start;
    const RECT& clip = target.Clip();
    const RECT& sourceClip = source.Clip();
    int64_t left;
    int64_t right;
    int64_t top;
    int64_t bottom;
    RunExtent(destinationX, &left, &right);
    RunExtent(destinationY, &top, &bottom);
    left = std::max({left, int64_t{clip.left}, int64_t{sourceClip.left} - offsetX});
    right = std::min({right, int64_t{clip.right}, int64_t{sourceClip.right} - offsetX});
    top = std::max({top, int64_t{clip.top}, int64_t{sourceClip.top} - offsetY});
    bottom = std::min({bottom, int64_t{clip.bottom}, int64_t{sourceClip.bottom} - offsetY});
    if (left >= right || top >= bottom) {
        return;
    }
    for (int64_t y = top; y < bottom; ++y) {
        const auto row = static_cast<int>(y);
        const auto sourceRow = static_cast<int>(y + offsetY);
        if (target.IsMono()) {
            for (int64_t x = left; x < right; ++x) {
                target.SetPixelAt(static_cast<int>(x), row, reader.Read(x + offsetX, sourceRow));
            }
            continue;
        }
        uint32_t* out = target.ColourPixel(static_cast<int>(left), row);
        if (!source.IsMono()) {
            const uint32_t* from = source.ColourPixel(static_cast<int>(left + offsetX), sourceRow);
            const auto length = static_cast<size_t>(right - left);
            if (target.IsSurface()) {
                // What a window shows: only the part of the row that differs is written,
                // and noted as changed, so that an unchanged frame shows nothing anew.
                const auto [first, end] = CopyChanged(out, from, length);
                if (first < end) {
                    target.MarkChanged(RECT{static_cast<LONG>(left + first), row,
                                            static_cast<LONG>(left + end), row + 1});
                }
                continue;
            }
            // Rows that follow each other in memory in both bitmaps, whole rows of both,
            // go out as one copy.
            size_t count = length;
            while (y + 1 < bottom &&
                   target.ColourPixel(static_cast<int>(left), static_cast<int>(y + 1)) ==
                       out + count &&
                   source.ColourPixel(static_cast<int>(left + offsetX),
                                      static_cast<int>(y + 1 + offsetY)) == from + count) {
                count += length;
                ++y;
            }
            std::memcpy(out, from, count * sizeof(uint32_t));
            continue;
        }
        // Monochrome to colour, as a pattern cell or a glyph is made: the bits of the row
        // one by one, each in the text or the background colour.
        const uint8_t* bits = source.MonoRow(sourceRow);
        for (int64_t x = left; x < right; ++x, ++out) {
            const int column = source.BitmapColumn(static_cast<int>(x + offsetX));
            *out = reader.FromMono((bits[column >> 3] >> (7 - (column & 7))) & 1);
        }
    }
}

uint32_t Merge(int mode, uint32_t a, uint32_t b) {
    switch (mode) {
    case WHITEONBLACK:
        return a | b;
    case COLORONCOLOR:
        return a;
    default:
        return a & b;
    }
}

BOOL Transfer(HDC destinationDc, int x, int y, int width, int height, HDC sourceDc, int sourceX,
              int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
    DeviceContext* destination = FindDeviceContext(destinationDc);
    DeviceContext* sourceContext = FindDeviceContext(sourceDc);
    if (!destination || !sourceContext || rop != SRCCOPY || !ExtentInRange(width) ||
        !ExtentInRange(height) || !ExtentInRange(sourceWidth) || !ExtentInRange(sourceHeight)) {
        return 0;
    }
    if (Recording()) {
        recording::Transfer(*destination, x, y, width, height, *sourceContext, sourceX, sourceY,
                            sourceWidth, sourceHeight);
    }
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) {
        return 1;
    }
    AxisRun destinationX = MakeRun(int64_t{x} - destination->windowOrigin.x, width);
    AxisRun destinationY = MakeRun(int64_t{y} - destination->windowOrigin.y, height);
    AxisRun sourceRunX = MakeRun(int64_t{sourceX} - sourceContext->windowOrigin.x, sourceWidth);
    AxisRun sourceRunY = MakeRun(int64_t{sourceY} - sourceContext->windowOrigin.y, sourceHeight);
    bool sameBitmap = false;
    {
        const DeviceContext& a = *destination;
        const DeviceContext& b = *sourceContext;
        HBITMAP aBitmap = a.type == DeviceContextKind::Surface ? a.surface : a.Bitmap();
        HBITMAP bBitmap = b.type == DeviceContextKind::Surface ? b.surface : b.Bitmap();
        sameBitmap = aBitmap == bBitmap;
    }
    const bool oneToOne = !sameBitmap && destinationX.length == sourceRunX.length &&
                          destinationX.step == sourceRunX.step &&
                          destinationY.length == sourceRunY.length &&
                          destinationY.step == sourceRunY.step;
    // A copy of colour pixels one to one notes what it changes itself.
    const bool reported = oneToOne && destination->Format() == BitmapFormat::Colour &&
                          sourceContext->Format() == BitmapFormat::Colour;
    RasterTarget target(*destination,
                        reported ? RasterTarget::Writes::Reported : RasterTarget::Writes::Anywhere);
    RasterTarget source(*sourceContext, RasterTarget::Writes::Reported);
    if (!target.IsDrawable() || !source.IsDrawable()) {
        return 1;
    }
    const RECT& clip = target.Clip();
    const RECT& sourceClip = source.Clip();
    if (oneToOne) {
        SourceReader reader(source, target, nullptr, 0, 0, 0);
        CopyOneToOne(target, source, reader, destinationX, destinationY, sourceRunX, sourceRunY);
        return 1;
    }
    try {
        AxisMap columns = MapAxis(destinationX, sourceRunX, clip.left, clip.right, sourceClip.left,
                                  sourceClip.right);
        AxisMap rows = MapAxis(destinationY, sourceRunY, clip.top, clip.bottom, sourceClip.top,
                               sourceClip.bottom);
        if (columns.sourceCount.empty() || rows.sourceCount.empty()) {
            return 1;
        }
        // A transfer within one bitmap reads from a copy of the source rectangle, so that
        // no pixel is read after it has been written.
        std::vector<uint32_t> snapshot;
        int snapshotX = 0;
        int snapshotY = 0;
        int snapshotStride = 0;
        if (sameBitmap) {
            snapshotStride = sourceClip.right - sourceClip.left;
            snapshot.resize(static_cast<size_t>(snapshotStride) *
                            static_cast<size_t>(sourceClip.bottom - sourceClip.top));
            for (int row = sourceClip.top; row < sourceClip.bottom; ++row) {
                for (int column = sourceClip.left; column < sourceClip.right; ++column) {
                    snapshot[static_cast<size_t>((row - sourceClip.top) * snapshotStride + column -
                                                 sourceClip.left)] = source.PixelAt(column, row);
                }
            }
            snapshotX = -sourceClip.left;
            snapshotY = -sourceClip.top;
        }
        SourceReader reader(source, target, sameBitmap ? &snapshot : nullptr, snapshotX, snapshotY,
                            snapshotStride);
        bool plainCopy = !sameBitmap && !target.IsMono() && !source.IsMono() &&
                         destinationX.step == sourceRunX.step &&
                         destinationX.length == sourceRunX.length;
        // Same size and direction across: the runs of a row whose source pixels are all
        // inside are copied whole.
        struct CopyRun {
            int destinationX;
            int sourceX;
            size_t length;
        };
        std::vector<CopyRun> copyRuns;
        if (plainCopy) {
            size_t c = 0;
            while (c < columns.sourceCount.size()) {
                if (columns.sourceCount[c] == 0) {
                    ++c;
                    continue;
                }
                size_t runEnd = c;
                while (runEnd < columns.sourceCount.size() && columns.sourceCount[runEnd] != 0) {
                    ++runEnd;
                }
                int64_t a = destinationX.CoordinateOf(columns.firstIndex + static_cast<int64_t>(c));
                int64_t b = destinationX.CoordinateOf(columns.firstIndex +
                                                      static_cast<int64_t>(runEnd) - 1);
                int64_t sourceLow =
                    std::min(columns.sourceFirst[c], columns.sourceFirst[runEnd - 1]);
                copyRuns.push_back(CopyRun{static_cast<int>(std::min(a, b)),
                                           static_cast<int>(sourceLow), runEnd - c});
                c = runEnd;
            }
        }
        int mode = destination->stretchMode;
        for (size_t r = 0; r < rows.sourceCount.size(); ++r) {
            if (rows.sourceCount[r] == 0) {
                continue;
            }
            int64_t deviceY = destinationY.CoordinateOf(rows.firstIndex + static_cast<int64_t>(r));
            if (plainCopy && rows.sourceCount[r] == 1 && copyRuns.size() == 1) {
                // One run a row: rows that follow each other in memory in both bitmaps go
                // out as one copy.
                const CopyRun& run = copyRuns.front();
                uint32_t* to = target.ColourPixel(run.destinationX, static_cast<int>(deviceY));
                const uint32_t* from =
                    source.ColourPixel(run.sourceX, static_cast<int>(rows.sourceFirst[r]));
                size_t count = run.length;
                size_t next = r + 1;
                while (next < rows.sourceCount.size() && rows.sourceCount[next] == 1) {
                    int nextY = static_cast<int>(
                        destinationY.CoordinateOf(rows.firstIndex + static_cast<int64_t>(next)));
                    int nextSourceY = static_cast<int>(rows.sourceFirst[next]);
                    if (target.ColourPixel(run.destinationX, nextY) != to + count ||
                        source.ColourPixel(run.sourceX, nextSourceY) != from + count) {
                        break;
                    }
                    count += run.length;
                    ++next;
                }
                std::memcpy(to, from, count * sizeof(uint32_t));
                r = next - 1;
                continue;
            }
            if (plainCopy && rows.sourceCount[r] == 1) {
                int sourceY = static_cast<int>(rows.sourceFirst[r]);
                for (const CopyRun& run : copyRuns) {
                    std::memcpy(target.ColourPixel(run.destinationX, static_cast<int>(deviceY)),
                                source.ColourPixel(run.sourceX, sourceY),
                                run.length * sizeof(uint32_t));
                }
                continue;
            }
            if (rows.sourceCount[r] == 1 && columns.oneEach) {
                // Each pixel of the row takes one source pixel: nothing to merge.
                int64_t sy = rows.sourceFirst[r];
                for (size_t c = 0; c < columns.sourceCount.size(); ++c) {
                    if (columns.sourceCount[c] != 0) {
                        int64_t deviceX =
                            destinationX.CoordinateOf(columns.firstIndex + static_cast<int64_t>(c));
                        target.SetPixelAt(static_cast<int>(deviceX), static_cast<int>(deviceY),
                                          reader.Read(columns.sourceFirst[c], sy));
                    }
                }
                continue;
            }
            for (size_t c = 0; c < columns.sourceCount.size(); ++c) {
                if (columns.sourceCount[c] == 0) {
                    continue;
                }
                int64_t deviceX =
                    destinationX.CoordinateOf(columns.firstIndex + static_cast<int64_t>(c));
                uint32_t value = 0;
                bool first = true;
                for (int32_t j = 0; j < rows.sourceCount[r]; ++j) {
                    int64_t sy = rows.sourceFirst[r] + rows.sourceStep * j;
                    for (int32_t i = 0; i < columns.sourceCount[c]; ++i) {
                        int64_t sx = columns.sourceFirst[c] + columns.sourceStep * i;
                        uint32_t pixel = reader.Read(sx, sy);
                        value = first ? pixel : Merge(mode, value, pixel);
                        first = false;
                    }
                }
                target.SetPixelAt(static_cast<int>(deviceX), static_cast<int>(deviceY), value);
            }
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace
} // namespace win::gdi

namespace win {

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
    return gdi::Transfer(destination, x, y, width, height, source, sourceX, sourceY, width, height,
                         rop);
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
    return gdi::Transfer(destination, x, y, width, height, source, sourceX, sourceY, sourceWidth,
                         sourceHeight, rop);
}

} // namespace win
