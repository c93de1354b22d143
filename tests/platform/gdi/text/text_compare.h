// Comparing text drawn by this GDI with reference pixels, with the tolerance that glyph
// shapes need: the references were drawn with fonts that may differ from those at hand in
// single pixels of a glyph's edge, while line breaks and line positions must not differ.
#pragma once

#include "tools/gdiscript/script.h"

#include <string>
#include <vector>

namespace textcheck {

using gdiscript::Image;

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
