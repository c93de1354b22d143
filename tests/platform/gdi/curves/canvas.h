// A plain colour buffer for testing scan converters without a device context: spans
// are painted in a colour, and the canvas notes spans that reach outside it.
#pragma once

#include "platform/gdi/spans.h"
#include "tools/gdiscript/script.h"

#include <cstdint>
#include <string>
#include <vector>

namespace curvetest {

constexpr uint32_t White = 0x00FFFFFF;

class Canvas {
public:
    Canvas(int width, int height);

    void Paint(int y, int left, int right, uint32_t colour);
    uint32_t At(int x, int y) const;
    int Width() const { return image.width; }
    int Height() const { return image.height; }
    const gdiscript::Image& Image() const { return image; }
    bool PaintedOutside() const { return paintedOutside; }

private:
    gdiscript::Image image;
    bool paintedOutside = false;
};

// Paints every span in one colour.
class ColourSink final : public win::gdi::SpanSink {
public:
    ColourSink(Canvas& canvas, uint32_t colour) : canvas(canvas), colour(colour) {}
    void FillSpan(int y, int left, int right) override { canvas.Paint(y, left, right, colour); }

private:
    Canvas& canvas;
    uint32_t colour;
};

// Keeps every span it is given.
struct Span {
    int y;
    int left;
    int right;
};
class RecordingSink final : public win::gdi::SpanSink {
public:
    void FillSpan(int y, int left, int right) override { spans.push_back(Span{y, left, right}); }
    std::vector<Span> spans;
};

// The pixels where two images differ, as "(x, y)" for a failure message, at most a few.
std::string DescribeDifferences(const gdiscript::Image& ours, const gdiscript::Image& reference,
                                int* count);

// 0x00RRGGBB from the components.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
}

} // namespace curvetest
