// Animated GIF files through giflib: one frame per picture shown, each with its own
// display time, looping forever like the animations they record.
#pragma once

#include "apps/media/indexed_image.h"

#include <memory>
#include <string>
#include <vector>

struct GifFileType;

namespace qvn::media {

class GifWriter {
public:
    ~GifWriter();
    // Starts a file of that size; false with the reason on failure.
    bool Open(const std::string& path, int width, int height, std::string* error);
    // Adds a picture shown for delay hundredths of a second (at least 1, at most 65535).
    // Pictures with up to 256 colours keep them exactly; others are reduced to the
    // nearest colours of a fixed 6 x 6 x 6 cube. After the first, each picture stores only
    // the rectangle in which it differs from the one before.
    bool Add(const Image& image, int delayCentiseconds, std::string* error);
    bool Add(const IndexedImage& image, int delayCentiseconds, std::string* error);
    bool Close(std::string* error);

private:
    GifFileType* file = nullptr;
    int width = 0;
    int height = 0;
    int frames = 0;
    // The picture added last, and the rectangle of indices being written.
    IndexedImage previous;
    std::vector<uint8_t> raster;
};

} // namespace qvn::media
