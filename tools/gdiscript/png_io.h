// PNG files of script images (8-bit RGB), with errors that name the file.
#pragma once

#include "apps/media/png_file.h"
#include "tools/gdiscript/script.h"

#include <string>

namespace gdiscript {

inline bool WritePng(const Image& image, const std::string& path, std::string* error) {
    if (!qvn::media::WritePng(image, path, error)) {
        *error = "cannot write " + path + ": " + *error;
        return false;
    }
    return true;
}

inline bool ReadPng(const std::string& path, Image* image, std::string* error) {
    if (!qvn::media::ReadPng(path, image, error)) {
        *error = "cannot read " + path + ": " + *error;
        return false;
    }
    return true;
}

} // namespace gdiscript
