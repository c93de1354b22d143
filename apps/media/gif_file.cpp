/*
 * Writes an animated GIF picture by picture through giflib. Open creates the file and puts out the
 * screen size and the loop extension, each Add appends one picture, and Close ends the file, so
 * they must be called in that order. Add keeps a copy of the picture it wrote, and
 * ChangedRectangle compares the next one with it to find the part worth storing. Errors come back
 * as false with a text in the caller's string.
 */
#include "apps/media/gif_file.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>
#include <vector>

namespace qvn::media {
namespace {

// giflib has no text for codes it does not know and returns null, so the number is given instead.
std::string GifError(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "giflib error " + std::to_string(code);
}

} // namespace

// Closes a file left open by a failed Open or a missing Close; an error at this point is dropped.
GifWriter::~GifWriter() {
    if (file) {
        int code = 0;
        EGifCloseFile(file, &code);
    }
}

bool GifWriter::Open(const std::string& path, int w, int h, std::string* error) {
    // GIF stores both sizes in 16 bits.
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535) {
        *error = "a GIF picture must be 1 to 65535 pixels wide and high";
        return false;
    }
    int code = 0;
    // Opened here rather than by giflib, so that the file gets the usual permissions.
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (descriptor < 0) {
        *error = "cannot be created";
        return false;
    }
    // From here on giflib owns the descriptor and EGifCloseFile closes it. Only when this call
    // fails must it be closed by hand. A later failure leaves file set, for Close or the
    // destructor to finish.
    file = EGifOpenFileHandle(descriptor, &code);
    if (!file) {
        close(descriptor);
        *error = GifError(code);
        return false;
    }
    // Must precede the screen description, which writes the version stamp. The loop and timing
    // extensions need the newer GIF89a.
    EGifSetGifVersion(file, true);
    width = w;
    height = h;
    // No global colour map is given, since every picture brings its own.
    if (EGifPutScreenDesc(file, w, h, 8, 0, nullptr) == GIF_ERROR) {
        *error = GifError(file->Error);
        return false;
    }
    // Loop forever.
    unsigned char loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(file, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(file, 3, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(file) == GIF_ERROR) {
        *error = GifError(file->Error);
        return false;
    }
    return true;
}

namespace {

// The smallest rectangle holding every pixel in which two pictures of one size differ;
// false when they are the same. Pictures of the same colour table compare their indices.
bool ChangedRectangle(const IndexedImage& before, const IndexedImage& after, int* left,
                      int* top, int* right, int* bottom) {
    const int width = after.width;
    // Different tables may hold one colour under different indices, so then the colours themselves
    // are compared.
    const bool sameColours = before.colours == after.colours;
    auto same = [&](size_t i) {
        return sameColours ? before.indices[i] == after.indices[i]
                           : before.colours[before.indices[i]] == after.colours[after.indices[i]];
    };
    auto rowsEqual = [&](int y) {
        const size_t begin = static_cast<size_t>(y) * width;
        if (sameColours) {
            return std::equal(after.indices.begin() + static_cast<ptrdiff_t>(begin),
                              after.indices.begin() + static_cast<ptrdiff_t>(begin + width),
                              before.indices.begin() + static_cast<ptrdiff_t>(begin));
        }
        for (size_t i = begin; i < begin + width; ++i) {
            if (!same(i)) {
                return false;
            }
        }
        return true;
    };
    *top = 0;
    *bottom = after.height;
    while (*top < *bottom && rowsEqual(*top)) {
        ++*top;
    }
    // No row differs. The left and right edges have not been set and top equals the height, so a
    // caller must not use the rectangle after false.
    if (*top == *bottom) {
        return false;
    }
    // Needs no lower limit, because the row at top is known to differ and stops it.
    while (rowsEqual(*bottom - 1)) {
        --*bottom;
    }
    *left = width;
    *right = 0;
    // Each row is scanned only outside the columns already found, so the edges can only move
    // outwards. Right and bottom are exclusive: a single changed pixel at column 3, row 2 gives
    // left 3, top 2, right 4, bottom 3.
    for (int y = *top; y < *bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        int x = 0;
        while (x < *left && same(row + x)) {
            ++x;
        }
        *left = std::min(*left, x);
        int end = width;
        while (end > *right && same(row + end - 1)) {
            --end;
        }
        *right = std::max(*right, end);
    }
    return true;
}

} // namespace

bool GifWriter::Add(const Image& image, int delayCentiseconds, std::string* error) {
    return Add(Reduce(image), delayCentiseconds, error);
}

bool GifWriter::Add(const IndexedImage& image, int delayCentiseconds, std::string* error) {
    // Equal sizes are also what ChangedRectangle relies on when it uses the same index in both
    // pictures.
    if (!file || image.width != width || image.height != height ||
        image.indices.size() != static_cast<size_t>(width) * height) {
        *error = "picture size differs from the file's";
        return false;
    }
    // After the first picture only the rectangle that changed is stored: every picture
    // stays on the screen under the next (disposal "do not"). A picture like the one
    // before is one pixel, so that it still holds its display time.
    int left = 0;
    int top = 0;
    int right = width;
    int bottom = height;
    if (frames > 0 && !ChangedRectangle(previous, image, &left, &top, &right, &bottom)) {
        // All four edges are set again because ChangedRectangle has altered some of them. The
        // pixel stored has the colour already on the screen, so nothing visible changes.
        left = 0;
        top = 0;
        right = 1;
        bottom = 1;
    }
    const int areaWidth = right - left;
    const int areaHeight = bottom - top;
    // The rectangle's rows are not adjacent in the full picture, so they are packed together here
    // to be passed to giflib in one call.
    raster.resize(static_cast<size_t>(areaWidth) * areaHeight);
    for (int y = 0; y < areaHeight; ++y) {
        const uint8_t* from = image.indices.data() + static_cast<size_t>(top + y) * width + left;
        std::copy(from, from + areaWidth, raster.begin() + static_cast<ptrdiff_t>(y) * areaWidth);
    }
    const std::vector<uint32_t>& colours = image.colours;
    // A colour map holds a power of two of entries.
    int size = 2;
    // Five colours, for example, give a map of 8, whose last three entries stay black and unused.
    while (size < static_cast<int>(colours.size())) {
        size *= 2;
    }
    std::vector<GifColorType> map(static_cast<size_t>(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < colours.size(); ++i) {
        map[i] = {static_cast<GifByteType>(colours[i] >> 16),
                  static_cast<GifByteType>(colours[i] >> 8), static_cast<GifByteType>(colours[i])};
    }
    ColorMapObject* mapObject = GifMakeMapObject(size, map.data());
    if (!mapObject) {
        *error = "out of memory";
        return false;
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    // Keeps the delay within its 16-bit field and above 0.
    control.DelayTime = std::clamp(delayCentiseconds, 1, 65535);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    // The order matters: the control extension applies to the picture that follows it, and the
    // pixels must come after their description.
    bool ok =
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
            GIF_ERROR &&
        EGifPutImageDesc(file, left, top, areaWidth, areaHeight, false, mapObject) != GIF_ERROR &&
        EGifPutLine(file, raster.data(), areaWidth * areaHeight) != GIF_ERROR;
    // Freed before the result is checked, so that the failure path does not leak it.
    GifFreeMapObject(mapObject);
    if (!ok) {
        *error = GifError(file->Error);
        return false;
    }
    // What the next picture is compared with.
    previous = image;
    ++frames;
    return true;
}

bool GifWriter::Close(std::string* error) {
    if (!file) {
        return true;
    }
    int code = 0;
    int result = EGifCloseFile(file, &code);
    // Cleared even after an error, so that the destructor does not close the file again and a
    // second Close simply returns true.
    file = nullptr;
    if (result == GIF_ERROR) {
        *error = GifError(code);
        return false;
    }
    return true;
}

} // namespace qvn::media
