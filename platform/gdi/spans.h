// The meeting point of the scan converters and the blitters: a figure becomes horizontal
// runs of device pixels, and a sink paints each run (with a pen colour, a brush, or into
// a region). Runs may overlap; painting a pixel twice with one colour is harmless.
#pragma once

namespace win::gdi {

class SpanSink {
public:
    virtual ~SpanSink() = default;
    // Row y, columns left to right - 1. Nothing is painted when right <= left.
    virtual void FillSpan(int y, int left, int right) = 0;
    // Column x, rows top to bottom - 1: a run of one pixel in each of those rows, as a steep
    // line gives. Nothing is painted when bottom <= top.
    virtual void FillColumn(int x, int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            FillSpan(y, x, x + 1);
        }
    }
    // The same run, columns left to right - 1, in each of the rows top to bottom - 1, as a
    // filled box gives. A sink that can paint the rows in one go does.
    virtual void FillRows(int top, int bottom, int left, int right) {
        for (int y = top; y < bottom; ++y) {
            FillSpan(y, left, right);
        }
    }
};

} // namespace win::gdi
