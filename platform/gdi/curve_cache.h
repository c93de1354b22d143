// The pixels of the curved figures drawn last. What a curved figure paints depends on the
// size of its box, its corners or arc ends and its pen, and not on where the box lies:
// moved by whole pixels, every pixel of the figure moves with it (the scan converters
// compute exactly, in integers). Cast members draw the same figures in every frame, only
// moved, so the pixels of a figure are kept relative to the top left of its box, and a
// figure of the same shape drawn again is painted from them. The figures kept are the
// ones used last, up to a number of figures and of runs.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/spans.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace win::gdi {

// One run of pixels relative to the top left of a figure's box: row y, columns left to
// right - 1.
struct FigureRun {
    int32_t y = 0;
    int32_t left = 0;
    int32_t right = 0;
};

// What a figure paints: the runs its brush fills, and the runs its pen paints over them.
struct FigurePixels {
    std::vector<FigureRun> fill;
    std::vector<FigureRun> outline;
};

enum class CurveKind { Ellipse, RoundRect, Arc };

// Everything besides the position that a curved figure's pixels depend on.
struct CurveKey {
    CurveKind kind = CurveKind::Ellipse;
    int64_t width = 0; // of the box
    int64_t height = 0;
    int64_t cornerWidth = 0; // round rectangles, as given
    int64_t cornerHeight = 0;
    int64_t startX = 0; // arcs: the start and end points relative to the box's top left
    int64_t startY = 0;
    int64_t endX = 0;
    int64_t endY = 0;
    PenKind pen = PenKind::Null;
    int penWidth = 0;
    bool insideFrame = false;
    friend bool operator==(const CurveKey&, const CurveKey&) = default;
};

// Collects the runs a scan converter sends.
class RunCollector final : public SpanSink {
public:
    explicit RunCollector(std::vector<FigureRun>& runs) : runs(runs) {}
    void FillSpan(int y, int left, int right) override;

private:
    std::vector<FigureRun>& runs;
};

// Paints runs moved by (dx, dy), the parts of them inside clip. The painter's own type,
// so that its calls for the many short runs of an outline are direct.
template <class Painter>
void PaintRuns(const std::vector<FigureRun>& runs, int64_t dx, int64_t dy, const RECT& clip,
               Painter& painter) {
    for (const FigureRun& run : runs) {
        const int64_t y = run.y + dy;
        if (y < clip.top || y >= clip.bottom) {
            continue;
        }
        const int64_t left = std::max<int64_t>(run.left + dx, clip.left);
        const int64_t right = std::min<int64_t>(run.right + dx, clip.right);
        if (left < right) {
            painter.FillSpan(static_cast<int>(y), static_cast<int>(left), static_cast<int>(right));
        }
    }
}

class CurveCache {
public:
    // Figures larger than this, or drawn with a wider pen, are not kept.
    static constexpr int64_t MaxSide = 1024;
    static constexpr int MaxPenWidth = 256;

    static bool Keeps(const CurveKey& key) {
        return key.width <= MaxSide && key.height <= MaxSide && key.penWidth <= MaxPenWidth;
    }

    // The pixels kept for key, or nullptr.
    const FigurePixels* Find(const CurveKey& key);
    // Keeps the pixels of key, which is not kept yet, in place of those used least recently.
    const FigurePixels& Keep(const CurveKey& key, FigurePixels pixels);
    // Forgets every figure.
    void Clear();

private:
    static constexpr size_t MaxFigures = 256;
    static constexpr size_t MaxRuns = size_t{1} << 18;

    struct Entry {
        CurveKey key;
        FigurePixels pixels;
        size_t runs = 0;
    };
    struct KeyHash {
        size_t operator()(const CurveKey& key) const;
    };

    // Most recently used first.
    std::list<Entry> entries;
    std::unordered_map<CurveKey, std::list<Entry>::iterator, KeyHash> index;
    size_t keptRuns = 0;
};

// The one cache of the curved figures.
CurveCache& TheCurveCache();

} // namespace win::gdi
