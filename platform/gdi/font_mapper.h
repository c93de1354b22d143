// The font mapper: which installed face draws a logical font, as Windows' mapper picks the
// nearest face. The face name decides first; a name that is not installed goes through the
// tables below; then the family and pitch of the request decide. Within the chosen face
// name, the style nearest the requested weight and italic wins, and what the face lacks is
// simulated (bold by emboldening, italic by shearing). Of a raster face the size nearest
// below the requested height is taken, magnified by a whole factor when the request is at
// least twice as tall.
//
// Requested name    Drawn by                              Reported as
// Arial             Liberation Sans (metric-compatible)   Arial
// Times New Roman   Liberation Serif (metric-compatible)  Times New Roman
// Courier New       Liberation Mono (metric-compatible)   Courier New
// MS Sans Serif     the MS Sans Serif raster font         MS Sans Serif
// System            the System raster font (bold, 16 px)  System
// Symbol            the Symbol outline face               Symbol
// MS Serif          Times New Roman (Liberation Serif):   Times New Roman
//                   Windows 3.1's serif raster face is
//                   not installed, and Times New Roman is
//                   the serif face of the same design
//                   Windows itself falls back to
// Terminal          the Courier raster font: Terminal was Courier
//                   a fixed-pitch raster font 8 pixels
//                   wide (12 tall) and is not installed;
//                   Courier (8 x 13) keeps every line
//                   break where Terminal put it
// Helv, Tms Rmn     MS Sans Serif, MS Serif               (as drawn)
// Helvetica, Times  Arial, Times New Roman                (as drawn)
// anything else     by family: roman, script and decorative Times New Roman, swiss
//                   Arial, modern Courier New; with no family, fixed pitch Courier New,
//                   otherwise Arial; a symbol character set asks for Symbol.
// A face found under its own name (from a Windows font folder or fontconfig) always wins
// over these tables, so a real MS Serif or Terminal raster font is used when installed.
#pragma once

#include "platform/gdi/font_library.h"
#include "platform/gdi/gdi.h"

#include <string>

namespace win::gdi {

struct FontChoice {
    const InstalledFace* face = nullptr; // null when nothing at all is installed
    std::string faceName;                // what GetTextFace reports
    bool emboldened = false;             // bold simulated on a lighter face
    bool slanted = false;                // italic simulated on an upright face
    int rasterScale = 1;                 // magnification of a raster face
};

FontChoice ChooseFont(const FontCatalogue& catalogue, const LOGFONT& request);

// The face name of a LOGFONT as a string, read up to its terminator or the end of the
// array, whichever comes first.
std::string FaceNameOf(const LOGFONT& font);

} // namespace win::gdi
