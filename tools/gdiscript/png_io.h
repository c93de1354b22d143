// PNG files of script images (8-bit RGB).
#pragma once

#include "tools/gdiscript/script.h"

#include <string>

namespace gdiscript {

bool WritePng(const Image& image, const std::string& path, std::string* error);
bool ReadPng(const std::string& path, Image* image, std::string* error);

} // namespace gdiscript
