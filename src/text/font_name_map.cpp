/*
 * Looks a font name up in FontNameMap and writes out the face and the size to create it at. The
 * first match ends the search; without one, the fallback face and the unchanged size stand. Either
 * output pointer may be null and is then skipped.
 */
#include "src/text/font_name_map.h"

#include <algorithm>
#include <cstring>

int16_t MappedFontSize(FontSizeRule rule, int16_t pointSize) {
    if (rule != FontSizeRule::TimesSteps) {
        return pointSize;
    }
    // One step only: 12 gives 14, which is not stepped on to 18.
    switch (pointSize) {
    case 12:
        return 14;
    case 14:
        return 18;
    case 18:
        return 24;
    case 24:
        return 30;
    default:
        return pointSize;
    }
}

void MapFontName(const char* fontName, int16_t pointSize, char* faceName, int16_t* mappedSize) {
    const char* face = FallbackFaceName;
    int16_t size = pointSize;
    const char* name = fontName ? fontName : "";
    for (const FontNameMapping& mapping : FontNameMap) {
        if (std::strcmp(name, mapping.streamName) == 0) {
            face = mapping.faceName;
            size = MappedFontSize(mapping.sizeRule, pointSize);
            break;
        }
    }
    if (faceName) {
        const size_t length = std::min(std::strlen(face), FaceNameBufferSize - 1);
        std::memcpy(faceName, face, length);
        faceName[length] = '\0';
    }
    if (mappedSize) {
        *mappedSize = size;
    }
}
