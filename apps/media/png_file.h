// PNG files of window pictures through libpng: a palette of 8-bit RGB colours for pictures
// of up to 256 colours (as the plug-in's always are), 8-bit RGB for any other.
#pragma once

#include "apps/media/image.h"

#include <string>

namespace qvn::media {

bool WritePng(const Image& image, const std::string& path, std::string* error);
bool ReadPng(const std::string& path, Image* image, std::string* error);

} // namespace qvn::media
