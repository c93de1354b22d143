/*
 * Stores pictures as PNG and loads them back through libpng's simplified API, converting between
 * 0x00RRGGBB pixels and bytes in R, G, B order. Writing tries ColourIndexer first and falls back
 * to three bytes a pixel when it reports too many colours. Reading always asks libpng for RGB, so
 * palette files come back as plain pixels too. Both return false with libpng's message in error
 * when a call fails.
 */
#include "apps/media/png_file.h"

#include "apps/media/indexed_image.h"

#include <algorithm>
#include <png.h>
#include <vector>

namespace qvn::media {

bool WritePng(const Image& image, const std::string& path, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    // Little filtering and quick compression: a folder of frames is written at the speed
    // of playing, and the pictures, of few colours in long runs, stay small anyway.
    png.flags = PNG_IMAGE_FLAG_FAST;
    // A picture of up to 256 colours is stored as one byte per pixel and its palette.
    thread_local ColourIndexer indexer;
    // Kept per thread between calls, so a run of frames reuses the buffers' memory and threads
    // share nothing.
    thread_local std::vector<uint8_t> indices;
    thread_local std::vector<uint32_t> colours;
    if (indexer.Index(image, 0, 0, image.width, image.height, &indices, &colours)) {
        uint8_t map[256 * 3];
        for (size_t i = 0; i < colours.size(); ++i) {
            map[i * 3 + 0] = static_cast<uint8_t>(colours[i] >> 16);
            map[i * 3 + 1] = static_cast<uint8_t>(colours[i] >> 8);
            map[i * 3 + 2] = static_cast<uint8_t>(colours[i]);
        }
        png.format = PNG_FORMAT_RGB_COLORMAP;
        png.colormap_entries = static_cast<png_uint_32>(std::max<size_t>(colours.size(), 1));
        // The row stride of 0 tells libpng that rows are tightly packed, which is how Index lays
        // them out.
        if (!png_image_write_to_file(&png, path.c_str(), 0, indices.data(), 0, map)) {
            *error = png.message;
            return false;
        }
        return true;
    }
    std::vector<uint8_t> rgb(image.pixels.size() * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // 0x00112233 becomes the bytes 0x11, 0x22, 0x33.
        rgb[i * 3 + 0] = static_cast<uint8_t>(image.pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(image.pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(image.pixels[i]);
    }
    png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        *error = png.message;
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Image* image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        *error = png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    // The buffer size follows from png.format, so the format must be set first.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    // No background is given, so libpng composes transparent pixels onto the buffer itself, which
    // the vector has zeroed: they come out black.
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        *error = png.message;
        png_image_free(&png);
        return false;
    }
    // The caller's image is touched only from here on, so a failed read leaves it as it was.
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->pixels.resize(static_cast<size_t>(image->width) * image->height);
    for (size_t i = 0; i < image->pixels.size(); ++i) {
        image->pixels[i] = static_cast<uint32_t>(rgb[i * 3]) << 16 |
                           static_cast<uint32_t>(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    }
    return true;
}

} // namespace qvn::media
