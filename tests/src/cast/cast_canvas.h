// A white offscreen map with the plug-in's pattern sheet for the cast pixel tests, made as
// the animation makes its map, with its pixels readable as an image.
#pragma once

#include "src/imaging/offscreen_map.h"
#include "tests/src/cast/reference_image.h"

#include <memory>

class CastCanvas {
public:
    CastCanvas(int width, int height);
    ~CastCanvas();
    CastCanvas(const CastCanvas&) = delete;
    CastCanvas& operator=(const CastCanvas&) = delete;

    OffscreenMap& Map() { return *map; }
    win::HDC Dc() const { return map->GetSafeHdc(); }
    Image Pixels() const;

private:
    int width;
    int height;
    win::HDC screen;
    std::unique_ptr<OffscreenMap> map;
};

// Empty when the image equals the reference exactly; otherwise where they differ, and a PNG
// of the actual image is written into the folder of reference differences in the build.
std::string ReferenceMismatch(const Image& actual, const std::string& referenceName);

// Writes the image that did not match as NAME-actual.png into the folder of reference
// differences and says so.
std::string KeepMismatchedImage(const Image& actual, const std::string& referenceName);
