// PNG files of window pictures, 8-bit RGB, through libpng.
#pragma once

#include "apps/media/image.h"

#include <string>

namespace qvn::media {

bool WritePng(const Image& image, const std::string& path, std::string* error);
bool ReadPng(const std::string& path, Image* image, std::string* error);

} // namespace qvn::media
