// Runs the text commands of the GDI reference scripts (size, clear, font, text; see the
// reference README) with the font machinery directly, without a device context, and
// reads reference images, so that text can be compared with the reference pixels.
#pragma once

#include "platform/windef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace textcheck {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, rows top-down

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Empty image and a message in *error when the script cannot be run.
Image RunTextScript(const std::string& script, std::string* error);

bool ReadPng(const std::string& path, Image* image);
bool WritePng(const std::string& path, const Image& image);
std::string ReadFile(const std::string& path);

// Where two images of one size differ. Glyph shapes depend on the fonts at hand, so a
// differing pixel counts as shape jitter when each of its two colours is found within one
// pixel of it in the other image (white needs no match): a glyph edge moved by a pixel. A
// text line placed elsewhere, a different line break or a wrong colour leaves pixels
// whose colour has no match nearby, or far more jitter than glyph shapes explain.
struct Comparison {
    int differing = 0;     // pixels that differ (-1: the sizes differ)
    int unmatched = 0;     // differing pixels that are not shape jitter
    int referenceInk = 0;  // non-white pixels of the reference
    std::vector<int> rows; // rows with a difference
    std::string Describe(const Image& reference, const Image& actual) const;
};
Comparison Compare(const Image& reference, const Image& actual);

// The tolerance of the text cases: no unmatched pixel, and shape jitter on at most 1% of
// the reference's ink.
bool WithinTextTolerance(const Comparison& comparison);

} // namespace textcheck
