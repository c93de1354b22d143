// The font of one text cast: a platform font made from a face name, a point size and the
// style flags, owned by the text cast and deleted with it. Fonts are not shared between
// text casts, even with the same settings.
#pragma once

#include "platform/windows.h"

#include <cstdint>
#include <memory>

class CastFont {
public:
    CastFont() = default;
    ~CastFont();
    CastFont(const CastFont&) = delete;
    CastFont& operator=(const CastFont&) = delete;

    win::HFONT Handle() const { return handle; }

private:
    friend std::unique_ptr<CastFont> CreateCastFont(const char*, int16_t, int, int, int);
    win::HFONT handle;
};

// Creates the platform font: a character height of pointSize + 2 pixels, weight 700 with
// bold or 400 without, italic and underline passed as the flags are given (a text cast
// gives its style bits, 2 and 4; a set flag too wide for a byte is passed as 1), the default
// character set, TrueType output precision, family roman, and the face name. A font the
// platform does not give ends the process through the fatal report "Can't create font :
// <face>, size : <pointSize>". Null when the font object itself cannot be allocated; no
// platform font is made then.
std::unique_ptr<CastFont> CreateCastFont(const char* faceName, int16_t pointSize, int bold,
                                         int italic, int underline);
