/*
 * Chooses one installed face for a LOGFONT. ChooseFont tries the requested name, then a name
 * derived from character set, family and pitch, then three fixed names, and at last the first
 * outline face of the catalogue; the first step that finds faces ends the search. NearestStyle or
 * NearestRaster then picks one of them by slant, weight and, for raster faces, size. What the face
 * lacks is passed on as the emboldened and slanted flags and a raster scale. The chosen face
 * points into the catalogue, which must outlive the choice.
 */
#include "platform/gdi/font_mapper.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

namespace win::gdi {

namespace {

struct NameMapping {
    std::string_view requested;
    std::string_view replacement;
};

// Faces of Windows that free metric-compatible faces stand in for; they report the
// Windows name.
constexpr NameMapping StandIns[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

// Names Windows 3.1 substitutes (its own font substitutes), and the nearest installed
// face for the Windows 3.1 faces that are not installed (see the table in the header).
constexpr NameMapping Substitutes[] = {
    {"Helv", "MS Sans Serif"},    {"Tms Rmn", "MS Serif"},         {"Helvetica", "Arial"},
    {"Times", "Times New Roman"}, {"MS Serif", "Times New Roman"}, {"Terminal", "Courier"},
};

constexpr BYTE SymbolCharSet = 2;
constexpr int SemiboldWeight = 600;

struct NamedFaces {
    std::vector<const InstalledFace*> faces;
    std::string reportedName;
};

NamedFaces FindByName(const FontCatalogue& catalogue, std::string_view name, int depth = 0) {
    NamedFaces found;
    // The longest chain in Substitutes takes two steps, so the limit matters only if an edit to
    // the table makes it loop.
    if (name.empty() || depth > 4) {
        return found;
    }
    found.faces = catalogue.FacesNamed(name);
    if (!found.faces.empty()) {
        const InstalledFace& first = *found.faces.front();
        found.reportedName = first.family;
        // A match through an alias reports that alias in the font's own spelling, not in that of
        // the request.
        if (!SameFaceName(first.family, name)) {
            for (const std::string& alias : first.aliases) {
                if (SameFaceName(alias, name)) {
                    found.reportedName = alias;
                }
            }
        }
        return found;
    }
    for (const NameMapping& standIn : StandIns) {
        if (SameFaceName(standIn.requested, name)) {
            found.faces = catalogue.FacesNamed(standIn.replacement);
            if (!found.faces.empty()) {
                found.reportedName = std::string(standIn.requested);
            }
            return found;
        }
    }
    for (const NameMapping& substitute : Substitutes) {
        if (SameFaceName(substitute.requested, name)) {
            return FindByName(catalogue, substitute.replacement, depth + 1);
        }
    }
    return found;
}

// The symbol character set overrides the family. The high four bits hold the family and the low
// two the pitch, which counts only when the family is FF_DONTCARE.
std::string_view FallbackName(const LOGFONT& request) {
    if (request.lfCharSet == SymbolCharSet) {
        return "Symbol";
    }
    switch (request.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return "Times New Roman";
    case FF_SWISS:
        return "Arial";
    case FF_MODERN:
        return "Courier New";
    case FF_DONTCARE:
        return (request.lfPitchAndFamily & 0x03) == FIXED_PITCH ? "Courier New" : "Arial";
    default: // script, decorative
        return "Times New Roman";
    }
}

int RequestedWeight(const LOGFONT& request) {
    return request.lfWeight <= 0 ? 400 : std::min<LONG>(request.lfWeight, 1000);
}

// Outline faces: the requested slant first (an upright face can be slanted, an italic one
// cannot be straightened), then the nearest weight. Ties keep the catalogue's order.
const InstalledFace* NearestStyle(const std::vector<const InstalledFace*>& faces,
                                  const LOGFONT& request) {
    const bool wantItalic = request.lfItalic != 0;
    const int wantWeight = RequestedWeight(request);
    const InstalledFace* best = nullptr;
    long bestScore = std::numeric_limits<long>::max();
    for (const InstalledFace* face : faces) {
        // The penalties are larger than the weight differences, so slant outranks weight: for an
        // upright request of 400, an upright face of 700 scores 300 and an italic one of 400
        // scores 100000.
        long score = std::labs(static_cast<long>(face->weight) - wantWeight);
        if (face->italic && !wantItalic) {
            score += 100000;
        } else if (!face->italic && wantItalic) {
            score += 10000;
        }
        if (score < bestScore) {
            bestScore = score;
            best = face;
        }
    }
    return best;
}

// Raster faces: each face is one size. The style is chosen as for outline faces among all
// sizes, then the size: the largest whose height does not exceed the request (the
// character height for a negative lfHeight, the cell height for a positive one), or the
// smallest when all are taller; lfHeight 0 takes the smallest.
const InstalledFace* NearestRaster(const std::vector<const InstalledFace*>& faces,
                                   const LOGFONT& request, int* scale) {
    const InstalledFace* styled = NearestStyle(faces, request);
    *scale = 1;
    if (!styled) {
        return nullptr;
    }
    // Holds at least styled itself, so the calls to front() below have an element to return.
    std::vector<const InstalledFace*> sizes;
    for (const InstalledFace* face : faces) {
        if (face->weight == styled->weight && face->italic == styled->italic) {
            sizes.push_back(face);
        }
    }
    // With a pixel height of 16 and an internal leading of 3, a face counts as 13 for a negative
    // lfHeight and as 16 for a positive one.
    const bool characterHeight = request.lfHeight < 0;
    auto heightOf = [&](const InstalledFace* face) {
        return characterHeight ? face->raster.pixelHeight - face->raster.internalLeading
                               : face->raster.pixelHeight;
    };
    std::stable_sort(
        sizes.begin(), sizes.end(),
        [&](const InstalledFace* a, const InstalledFace* b) { return heightOf(a) < heightOf(b); });
    if (request.lfHeight == 0) {
        return sizes.front();
    }
    const long wanted = std::labs(static_cast<long>(request.lfHeight));
    // The sizes ascend, so the last one that fits stays chosen: of 13, 16 and 20 a request for 18
    // takes 16. If none fits, the smallest remains.
    const InstalledFace* chosen = sizes.front();
    for (const InstalledFace* face : sizes) {
        if (heightOf(face) <= wanted) {
            chosen = face;
        }
    }
    // At least 1, so that the division below cannot be by zero when the internal leading equals
    // the pixel height. A request for 40 with a height of 16 gives scale 2; a request for 30 stays
    // at 1, being less than twice the height.
    const long height = std::max(1, heightOf(chosen));
    if (wanted >= 2 * height) {
        *scale = static_cast<int>(std::min<long>(wanted / height, 8));
    }
    return chosen;
}

} // namespace

// A name that fills the whole array has no terminator, so the scan is bounded by the array size.
std::string FaceNameOf(const LOGFONT& font) {
    size_t length = 0;
    while (length < sizeof(font.lfFaceName) && font.lfFaceName[length] != '\0') {
        ++length;
    }
    return std::string(font.lfFaceName, length);
}

FontChoice ChooseFont(const FontCatalogue& catalogue, const LOGFONT& request) {
    FontChoice choice;
    NamedFaces named = FindByName(catalogue, FaceNameOf(request));
    if (named.faces.empty()) {
        named = FindByName(catalogue, FallbackName(request));
    }
    if (named.faces.empty()) {
        for (std::string_view last : {"Times New Roman", "Arial", "System"}) {
            named = FindByName(catalogue, last);
            if (!named.faces.empty()) {
                break;
            }
        }
    }
    if (named.faces.empty()) {
        for (const InstalledFace& face : catalogue.Faces()) {
            if (face.format == FaceFormat::Outline) {
                named.faces = {&face};
                named.reportedName = face.family;
                break;
            }
        }
    }
    if (named.faces.empty()) {
        return choice;
    }
    std::vector<const InstalledFace*> outline;
    std::vector<const InstalledFace*> raster;
    // One name can be answered by both formats. The raster faces are considered only when no
    // outline face is among them.
    for (const InstalledFace* face : named.faces) {
        (face->format == FaceFormat::Outline ? outline : raster).push_back(face);
    }
    if (!outline.empty()) {
        choice.face = NearestStyle(outline, request);
    } else {
        choice.face = NearestRaster(raster, request, &choice.rasterScale);
    }
    choice.faceName = named.reportedName;
    // Both sides are measured against 600: a request for 700 emboldens a face of 400 but leaves
    // one of 600 as it is.
    choice.emboldened =
        RequestedWeight(request) >= SemiboldWeight && choice.face->weight < SemiboldWeight;
    choice.slanted = request.lfItalic != 0 && !choice.face->italic;
    return choice;
}

} // namespace win::gdi
