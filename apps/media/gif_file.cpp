#include "apps/media/gif_file.h"

#include <gif_lib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qvn::media {
namespace {

std::string GifError(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "giflib error " + std::to_string(code);
}

} // namespace

GifWriter::~GifWriter() {
    if (file) {
        int code = 0;
        EGifCloseFile(file, &code);
    }
}

bool GifWriter::Open(const std::string& path, int w, int h, std::string* error) {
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
    file = EGifOpenFileHandle(descriptor, &code);
    if (!file) {
        close(descriptor);
        *error = GifError(code);
        return false;
    }
    EGifSetGifVersion(file, true);
    width = w;
    height = h;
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

bool GifWriter::Add(const Image& image, int delayCentiseconds, std::string* error) {
    return Add(Reduce(image), delayCentiseconds, error);
}

bool GifWriter::Add(const IndexedImage& image, int delayCentiseconds, std::string* error) {
    if (!file || image.width != width || image.height != height) {
        *error = "picture size differs from the file's";
        return false;
    }
    std::vector<GifColorType> colours;
    for (uint32_t colour : image.colours) {
        colours.push_back({static_cast<GifByteType>(colour >> 16),
                           static_cast<GifByteType>(colour >> 8),
                           static_cast<GifByteType>(colour)});
    }
    // A colour map holds a power of two of entries.
    int size = 2;
    while (size < static_cast<int>(colours.size())) {
        size *= 2;
    }
    colours.resize(static_cast<size_t>(size), GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    if (!map) {
        *error = "out of memory";
        return false;
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = std::clamp(delayCentiseconds, 1, 65535);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                               extension) != GIF_ERROR &&
              EGifPutImageDesc(file, 0, 0, width, height, false, map) != GIF_ERROR;
    for (int y = 0; ok && y < height; ++y) {
        ok = EGifPutLine(file,
                         const_cast<GifByteType*>(image.indices.data()) +
                             static_cast<size_t>(y) * width,
                         width) != GIF_ERROR;
    }
    GifFreeMapObject(map);
    if (!ok) {
        *error = GifError(file->Error);
        return false;
    }
    ++frames;
    return true;
}

bool GifWriter::Close(std::string* error) {
    if (!file) {
        return true;
    }
    int code = 0;
    int result = EGifCloseFile(file, &code);
    file = nullptr;
    if (result == GIF_ERROR) {
        *error = GifError(code);
        return false;
    }
    return true;
}

} // namespace qvn::media
