/*
 * Gives the cast tests a white offscreen map to draw on, reads its pixels back as an Image and
 * compares that with a reference PNG. A test draws through the map, calls Pixels and hands the
 * result to ReferenceMismatch, which saves the drawn image when the two differ.
 */
#include "tests/src/cast/cast_canvas.h"

#include "platform/gdi/display.h"
#include "src/plugin/resources.h"

#include <filesystem>

CastCanvas::CastCanvas(int width, int height)
    : width(width), height(height), screen(win::GetDC(nullptr)),
      map(std::make_unique<OffscreenMap>(screen, win::RECT{0, 0, width, height},
                                         PatternSheetBitmapId)) {
    win::RECT all{0, 0, width, height};
    win::FillRect(map->GetSafeHdc(), &all, win::HBRUSH(win::GetStockObject(win::WHITE_BRUSH)));
}

CastCanvas::~CastCanvas() {
    // The map was made from the screen's device context, so it goes first; left to the member's
    // own destruction, it would outlive the release below.
    map.reset();
    win::ReleaseDC(nullptr, screen);
}

Image CastCanvas::Pixels() const {
    Image image;
    win::HBITMAP bitmap(win::GetCurrentObject(map->GetSafeHdc(), win::OBJ_BITMAP));
    win::gdi::PixelView view;
    if (!win::gdi::GetBitmapPixels(bitmap, &view)) {
        return image;
    }
    image.width = view.width;
    image.height = view.height;
    image.pixels.reserve(static_cast<size_t>(view.width) * view.height);
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            // Rows are stride pixels apart, which need not equal the width. The mask drops the top
            // byte, so only colour is compared.
            image.pixels.push_back(view.pixels[static_cast<size_t>(y) * view.stride + x] &
                                   0x00FFFFFF);
        }
    }
    return image;
}

std::string KeepMismatchedImage(const Image& actual, const std::string& referenceName) {
    std::filesystem::create_directories(QVN_CAST_DIFF_DIR);
    // "arc/thin" becomes "thin-actual.png". Without a slash, npos + 1 wraps to 0 and the whole
    // name is kept.
    std::string file = std::string(QVN_CAST_DIFF_DIR) + "/" +
                       referenceName.substr(referenceName.rfind('/') + 1) + "-actual.png";
    SavePng(actual, file);
    return " (the image drawn is " + file + ")";
}

std::string ReferenceMismatch(const Image& actual, const std::string& referenceName) {
    std::optional<Image> expected = LoadPng(ReferencePath(referenceName));
    if (!expected) {
        return "cannot read " + ReferencePath(referenceName);
    }
    ImageDifference difference = CompareImages(actual, *expected);
    if (difference.differingPixels == 0) {
        return {};
    }
    return difference.description + KeepMismatchedImage(actual, referenceName);
}
