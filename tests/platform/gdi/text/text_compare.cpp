/*
 * Judges how far a drawn image is from its reference, pixel by pixel. Compare fills a Comparison,
 * WithinTextTolerance reads its counts, and Describe turns counts and rows into readable text.
 * Describe reads pixels of both images again at the stored rows, so it must get the two images
 * that were compared, in the same order. A size mismatch is marked by -1 in differing, and both
 * readers test for that first.
 */
#include "text_compare.h"

#include <cstdio>
#include <sstream>

namespace textcheck {

namespace {

bool ColourNear(const Image& image, int x, int y, uint32_t colour) {
    if (colour == 0xFFFFFF) {
        return true;
    }
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < image.width && ny < image.height &&
                image.At(nx, ny) == colour) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool WithinTextTolerance(const Comparison& comparison) {
    // Multiplying avoids rounding: with 250 pixels of ink, 2 differing pixels pass (200 <= 250)
    // and 3 fail (300). With no ink in the reference a single difference fails.
    return comparison.differing >= 0 && comparison.unmatched == 0 &&
           comparison.differing * 100 <= comparison.referenceInk;
}

Comparison Compare(const Image& reference, const Image& actual) {
    Comparison comparison;
    if (reference.width != actual.width || reference.height != actual.height) {
        comparison.differing = -1;
        return comparison;
    }
    for (int y = 0; y < reference.height; ++y) {
        bool rowDiffers = false;
        for (int x = 0; x < reference.width; ++x) {
            if (reference.At(x, y) != 0xFFFFFF) {
                ++comparison.referenceInk;
            }
            if (reference.At(x, y) != actual.At(x, y)) {
                ++comparison.differing;
                rowDiffers = true;
                // Both directions are needed. Extra ink over a white reference passes the first
                // test, as white needs no match, and is caught by the second.
                if (!ColourNear(actual, x, y, reference.At(x, y)) ||
                    !ColourNear(reference, x, y, actual.At(x, y))) {
                    ++comparison.unmatched;
                }
            }
        }
        if (rowDiffers) {
            comparison.rows.push_back(y);
        }
    }
    return comparison;
}

std::string Comparison::Describe(const Image& reference, const Image& actual) const {
    std::ostringstream out;
    if (differing < 0) {
        out << "sizes differ: reference " << reference.width << "x" << reference.height
            << ", drawn " << actual.width << "x" << actual.height << "\n";
        return out.str();
    }
    out << differing << " pixels differ (" << unmatched << " not shape jitter), against "
        << referenceInk << " pixels of reference ink";
    if (rows.empty()) {
        return out.str();
    }
    out << "; rows " << rows.front() << " to " << rows.back() << "\n";
    // Reference and drawn rows side by side: '#' ink, '.' white, 'x' where they differ.
    for (int y : rows) {
        std::string left, right;
        for (int x = 0; x < reference.width; ++x) {
            const bool a = reference.At(x, y) != 0xFFFFFF;
            const bool b = actual.At(x, y) != 0xFFFFFF;
            left += reference.At(x, y) == actual.At(x, y) ? (a ? '#' : '.') : 'x';
            right += b ? '#' : '.';
        }
        char label[16];
        std::snprintf(label, sizeof label, "%4d ", y);
        out << label << left << "\n     " << right << "\n";
    }
    return out.str();
}

} // namespace textcheck
