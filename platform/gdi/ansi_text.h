// The system's 8-bit text as its fonts draw it (code page 1252), in UTF-8 for the world
// outside: web pages, JSON and terminals.
#pragma once

#include <string>
#include <string_view>

namespace win::gdi {

std::string Utf8FromAnsi(std::string_view text);

} // namespace win::gdi
