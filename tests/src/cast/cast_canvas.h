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

// A test failure, with the difference and a PNG of the actual image written next to the
// test program, unless the image equals the reference exactly.
void ExpectMatchesReference(const Image& actual, const std::string& referenceName);
