// Reference images for the cast pixel tests: PNG files read into 0x00RRGGBB pixels, and a
// comparison that reports where two images differ.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // rows top-down, 0x00RRGGBB

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The image of an RGB or RGBA PNG file, or nothing when it cannot be read.
std::optional<Image> LoadPng(const std::string& path);

// Writes an image as an RGB PNG file; false when it cannot be written.
bool SavePng(const Image& image, const std::string& path);

// The reference image of a case: "reference/NAME" is one of the common GDI references, any
// other name one of the cast cases of the project's test data.
std::string ReferencePath(const std::string& name);

struct ImageDifference {
    int differingPixels = 0;
    std::string description; // empty when the images are equal
};

// Counts the pixels that differ between two images of the same size and describes the
// first few of them and the box they lie in.
ImageDifference CompareImages(const Image& actual, const Image& expected);
