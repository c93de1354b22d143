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
};

} // namespace win::gdi
