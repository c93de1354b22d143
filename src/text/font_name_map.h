// The stream's font names and the faces Windows provides for them. A text cast names its
// font as the animation's author saw it (a font of the authoring machine: Geneva, Times,
// Monaco...); MapFontName gives the face to ask the platform for and, for Times, a larger
// size, since Windows' Times New Roman draws smaller at the same point size.
#pragma once

#include <cstddef>
#include <cstdint>

// The face-name buffer MapFontName fills, in characters with the terminating zero.
constexpr size_t FaceNameBufferSize = 256;

enum class FontSizeRule {
    Unchanged,
    TimesSteps, // 12 becomes 14, 14 becomes 18, 18 becomes 24, 24 becomes 30
};

struct FontNameMapping {
    const char* streamName;
    const char* faceName;
    FontSizeRule sizeRule;
};

// In the order the names are tried. The keys are compared with the stream's name exactly
// (whole string, case-sensitive) and are spelled as the streams spell them, "Heltvetica"
// included.
inline constexpr FontNameMapping FontNameMap[] = {
    {"Courier", "Courier New", FontSizeRule::Unchanged},
    {"Geneva", "MS Sans Serif", FontSizeRule::Unchanged},
    {"Heltvetica", "Arial", FontSizeRule::Unchanged},
    {"Monaco", "Terminal", FontSizeRule::Unchanged},
    {"New York", "MS Serif", FontSizeRule::Unchanged},
    {"Symbol", "Symbol", FontSizeRule::Unchanged},
    {"Times", "Times New Roman", FontSizeRule::TimesSteps},
};

// The face of every name that is no key.
inline constexpr const char* FallbackFaceName = "System";

// Writes the face name for fontName (zero-terminated, into a buffer of FaceNameBufferSize
// characters) and the point size to create it at. A null name counts as an empty one,
// which is no key.
void MapFontName(const char* fontName, int16_t pointSize, char* faceName, int16_t* mappedSize);

// The size a size rule gives for a point size.
int16_t MappedFontSize(FontSizeRule rule, int16_t pointSize);
