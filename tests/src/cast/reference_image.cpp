/*
 * Reads and writes PNG files through libpng's simplified API and compares two images pixel by
 * pixel. Pixels are held as 0x00RRGGBB between the calls, so loading clears the alpha byte and
 * saving puts it back. A name becomes a path first, the loaded image is then the expected side of
 * the comparison, and the comparison returns a count together with a readable description.
 */
#include "tests/src/cast/reference_image.h"

#include <algorithm>
#include <cstdio>
#include <png.h>
#include <sstream>

std::optional<Image> LoadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return std::nullopt;
    }
    png.format = PNG_FORMAT_BGRA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(static_cast<size_t>(png.width) * png.height);
    // A row stride of 0 means tightly packed rows, top row first, which is the layout that At()
    // indexes with y * width + x.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    // BGRA bytes in memory read as 0xAARRGGBB on a little-endian machine; the alpha byte
    // is dropped.
    for (uint32_t& pixel : image.pixels) {
        pixel &= 0x00FFFFFF;
    }
    return image;
}

bool SavePng(const Image& image, const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_BGRA;
    // The top byte is alpha in this format, and the 0 it holds in an Image would be written as
    // fully transparent. The copy gets 0xFF there, so 0x0000CC is written as 0xFF0000CC.
    std::vector<uint32_t> opaque(image.pixels);
    for (uint32_t& pixel : opaque) {
        pixel |= 0xFF000000;
    }
    return png_image_write_to_file(&png, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}

std::string ReferencePath(const std::string& name) {
    const std::string reference = "reference/";
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    if (name.rfind(reference, 0) == 0) {
        return std::string(QVN_GDI_REFERENCE_DIR) + "/cases/" + name.substr(reference.size()) + ".png";
    }
    return std::string(QVN_CAST_CASES_DIR) + "/" + name + ".png";
}

ImageDifference CompareImages(const Image& actual, const Image& expected) {
    ImageDifference difference;
    std::ostringstream text;
    if (actual.width != expected.width || actual.height != expected.height) {
        // At least 1, so that an empty actual image still counts as different from one of another
        // size.
        difference.differingPixels = std::max(actual.width * actual.height, 1);
        text << "size " << actual.width << " x " << actual.height << ", expected " << expected.width
             << " x " << expected.height;
        difference.description = text.str();
        return difference;
    }
    // The box starts inside out, so the first differing pixel sets its four sides. The sides are
    // inclusive: a lone difference at (5, 7) gives (5, 7) to (5, 7).
    int left = actual.width, top = actual.height, right = -1, bottom = -1;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            uint32_t got = actual.At(x, y);
            uint32_t want = expected.At(x, y);
            if (got == want) {
                continue;
            }
            if (difference.differingPixels < 12) {
                char line[80];
                std::snprintf(line, sizeof line, "  (%d, %d): %06X, expected %06X\n", x, y, got,
                              want);
                text << line;
            }
            ++difference.differingPixels;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (difference.differingPixels > 0) {
        std::ostringstream head;
        head << difference.differingPixels << " pixels differ, within (" << left << ", " << top
             << ") to (" << right << ", " << bottom << "):\n";
        difference.description = head.str() + text.str();
    }
    return difference;
}
