/*
 * Builds the catalogue of installed faces and answers name lookups in it. A native build scans the
 * Windows font folders with FreeType, then adds the outline faces of fontconfig; the web build
 * reads a prepared face list instead. Both ways end in Sort, whose order decides which face comes
 * first when several answer to one name. The folder scan has to run first, because the fontconfig
 * step skips faces already present. FacesNamed returns pointers into the faces vector, so a
 * catalogue must not be extended, sorted or destroyed while they are in use.
 */
#include "platform/gdi/font_library.h"

#include "platform/gdi/font_face_list.h"

#if !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_WINFONTS_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>

namespace win::gdi {

namespace {

constexpr BYTE AnsiCharSet = 0;
constexpr BYTE SymbolCharSet = 2;
constexpr BYTE OemCharSet = 255;
constexpr int DisplayDotsPerInch = 96;
constexpr const char* DefaultWindowsFontFolder = "/usr/share/wine/fonts";

// Folds only A to Z and ignores the locale; other bytes, such as accented letters in UTF-8, have
// to match exactly.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasFileExtension(const std::filesystem::path& path, std::string_view extension) {
    std::string actual = path.extension().string();
    return SameFaceName(actual, extension);
}

// Outline faces report the symbol character set when their code page range says so or
// when they map characters through a symbol cmap, as Windows decides it.
BYTE OutlineCharSet(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF, so the other fields count only when
    // the version differs. Bit 31 of the first code page range stands for the symbol character
    // set.
    if (os2 && os2->version != 0xFFFF && (os2->ulCodePageRange1 & 0x80000000u) != 0) {
        return SymbolCharSet;
    }
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) {
            return SymbolCharSet;
        }
    }
    return AnsiCharSet;
}

int OutlineWeight(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // A weight class outside 100 to 900, such as 5, is not taken over; the bold style flag then
    // decides between 700 and 400.
    if (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 100 && os2->usWeightClass <= 900) {
        return os2->usWeightClass;
    }
    return (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
}

// The value stays in 16.16 fixed point, so revision 2.5 is 163840. It is meant for comparing, and
// a face without a head table gets 0.
long HeadRevision(FT_Face face) {
    auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    return head ? static_cast<long>(head->Font_Revision) : 0;
}

// Writes to out only after every check has passed, so a refused face leaves it unchanged. The
// revision is not set here and keeps its default of 0.
bool ReadRasterHeader(FT_Face face, InstalledFace* out) {
    FT_WinFNT_HeaderRec header;
    // This call fails for a face that does not come from a Windows FNT or FON file, which is what
    // keeps bitmap-only TrueType files out.
    if (FT_Get_WinFNT_Header(face, &header) != 0) {
        return false;
    }
    if (header.vertical_resolution != DisplayDotsPerInch) {
        return false;
    }
    if (header.charset != AnsiCharSet && header.charset != SymbolCharSet &&
        header.charset != OemCharSet) {
        return false;
    }
    if (header.pixel_height == 0 || face->num_fixed_sizes < 1) {
        return false;
    }
    RasterHeader& raster = out->raster;
    raster.pixelHeight = header.pixel_height;
    raster.ascent = std::min<int>(header.ascent, header.pixel_height);
    // Capped at the pixel height so that pixelHeight minus internalLeading, the character height
    // NearestRaster compares, cannot become negative.
    raster.internalLeading = std::min<int>(header.internal_leading, header.pixel_height);
    raster.externalLeading = header.external_leading;
    raster.averageWidth = header.avg_width;
    raster.maxWidth = header.max_width;
    raster.weight = (header.weight >= 100 && header.weight <= 900) ? header.weight : 400;
    raster.firstChar = header.first_char;
    raster.lastChar = header.last_char;
    raster.defaultChar = header.default_char;
    raster.breakChar = header.break_char;
    raster.pitchAndFamily = header.pitch_and_family;
    out->format = FaceFormat::Raster;
    out->weight = raster.weight;
    out->italic = header.italic != 0;
    // Bit 0 of a raster font's pitch and family is set for variable pitch.
    out->fixedPitch = (header.pitch_and_family & 1) == 0;
    out->charSet = header.charset;
    return true;
}

} // namespace

// The object exists even when FreeType failed to start, so callers have to test Handle() and not
// the pointer.
std::shared_ptr<FreeTypeLibrary> FreeTypeLibrary::Shared() {
    static std::shared_ptr<FreeTypeLibrary> shared = std::make_shared<FreeTypeLibrary>();
    return shared;
}

FreeTypeLibrary::FreeTypeLibrary() {
    FT_Library handle = nullptr;
    if (FT_Init_FreeType(&handle) == 0) {
        library = handle;
        // Hinting must not change with FreeType's build or environment settings: the
        // interpreter that hints TrueType for monochrome like the reference platform.
        FT_UInt interpreter = TT_INTERPRETER_VERSION_40;
        FT_Property_Set(library, "truetype", "interpreter-version", &interpreter);
    }
}

FreeTypeLibrary::~FreeTypeLibrary() {
    if (library) {
        FT_Done_FreeType(library);
    }
}

bool SameFaceName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool InstalledFace::Answers(std::string_view name) const {
    if (SameFaceName(family, name)) {
        return true;
    }
    return std::any_of(aliases.begin(), aliases.end(),
                       [&](const std::string& alias) { return SameFaceName(alias, name); });
}

FontCatalogue::FontCatalogue(std::vector<InstalledFace> installed) : faces(std::move(installed)) {
    Sort();
}

const FontCatalogue& FontCatalogue::Installed() {
#if defined(__EMSCRIPTEN__)
    // The web player's fonts lie on its web server, listed in a face list beside them.
    static const FontCatalogue catalogue = [] {
        // A list that cannot be opened yields no lines, so the result is an empty catalogue and
        // not an error.
        std::ifstream list(std::string(kWebFontFolder) + "/faces.txt");
        return FontCatalogue(ReadFaceList(list, kWebFontFolder));
    }();
    return catalogue;
#else
    static const FontCatalogue catalogue = [] {
        FontCatalogue gathered;
        std::shared_ptr<FreeTypeLibrary> library = FreeTypeLibrary::Shared();
        for (const std::string& folder : WindowsFontFolders()) {
            gathered.AddWindowsFolder(folder, *library);
        }
        gathered.AddFontconfigFaces();
        // The Add methods only append, so the order that FacesNamed promises holds only after this
        // call.
        gathered.Sort();
        return gathered;
    }();
    return catalogue;
#endif
}

std::vector<const InstalledFace*> FontCatalogue::FacesNamed(std::string_view name) const {
    std::vector<const InstalledFace*> named;
    for (const InstalledFace& face : faces) {
        if (face.Answers(name)) {
            named.push_back(&face);
        }
    }
    return named;
}

void FontCatalogue::AddWindowsFolder(const std::string& folder, FreeTypeLibrary& library) {
    if (!library.Handle()) {
        return;
    }
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // The error_code overloads keep a missing or unreadable folder from throwing: the iterator
    // then equals end and the folder adds no faces. Subfolders are not entered.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) &&
            (HasFileExtension(it->path(), ".fon") || HasFileExtension(it->path(), ".ttf") ||
             HasFileExtension(it->path(), ".ttc") || HasFileExtension(it->path(), ".fnt"))) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        // The number of faces is known only once a face is open, so count starts at 1 and is
        // corrected inside the loop: a collection of three reports 3, and indices 0, 1 and 2 are
        // read. The clamp stops at 64 faces whatever the file claims, and an index that does not
        // open ends the file.
        long count = 1;
        for (long index = 0; index < count; ++index) {
            FT_Face face = nullptr;
            if (FT_New_Face(library.Handle(), file.c_str(), index, &face) != 0) {
                break;
            }
            count = std::clamp<long>(face->num_faces, 1, 64);
            InstalledFace installed;
            installed.family = face->family_name ? face->family_name : "";
            installed.path = file.string();
            installed.index = index;
            bool usable = false;
            if (FT_IS_SCALABLE(face)) {
                installed.format = FaceFormat::Outline;
                installed.weight = OutlineWeight(face);
                installed.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
                installed.fixedPitch = FT_IS_FIXED_WIDTH(face);
                installed.charSet = OutlineCharSet(face);
                installed.revision = HeadRevision(face);
                usable = true;
            } else {
                usable = ReadRasterHeader(face, &installed);
            }
            // The family name and header values were copied into installed above;
            // face->family_name itself is gone after this call.
            FT_Done_Face(face);
            if (usable && !installed.family.empty()) {
                faces.push_back(std::move(installed));
            }
        }
    }
}

void FontCatalogue::AddFontconfigFaces() {
#if !defined(__EMSCRIPTEN__)
    // A configuration of its own, released when done, so that listing the faces leaves
    // no fontconfig state behind.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        return;
    }
    // A face is recognised by path and index together, since one collection file holds several
    // faces. Paths are compared as text, so a file counts as known only when both sources spell
    // its path alike.
    std::set<std::pair<std::string, long>> known;
    for (const InstalledFace& face : faces) {
        known.emplace(face.path, face.index);
    }
    FcPattern* pattern = FcPatternBuild(nullptr, FC_OUTLINE, FcTypeBool, FcTrue, nullptr);
    // FcFontList fills in only the properties named here, so a property that the loop below reads
    // has to be in this list.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                            FC_SPACING, FC_FONTVERSION, nullptr);
    // If either allocation failed, set stays null: the loop is skipped and the releases at the end
    // still run.
    FcFontSet* set = (pattern && objects) ? FcFontList(config, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) {
            continue;
        }
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        InstalledFace installed;
        installed.path = reinterpret_cast<const char*>(file);
        installed.index = index;
        // The insertion also records the new face, so a second fontconfig entry with the same path
        // and index is skipped too.
        if (!known.emplace(installed.path, installed.index).second) {
            continue;
        }
        FcChar8* family = nullptr;
        // The first family name becomes the face name and later ones become aliases. The strings
        // belong to the pattern, hence the copies.
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            std::string name = reinterpret_cast<const char*>(family);
            if (n == 0) {
                installed.family = name;
            } else {
                installed.aliases.push_back(name);
            }
        }
        if (installed.family.empty()) {
            continue;
        }
        // The Get calls leave their variable alone when the property is missing, so each preset is
        // the default. Fontconfig has a weight scale of its own, which FcWeightToOpenType
        // converts: bold is 200 there and becomes 700.
        double weight = FC_WEIGHT_REGULAR;
        FcPatternGetDouble(font, FC_WEIGHT, 0, &weight);
        installed.weight = std::clamp(FcWeightToOpenType(static_cast<int>(weight)), 100, 900);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        installed.italic = slant != FC_SLANT_ROMAN;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
        installed.fixedPitch = spacing == FC_MONO || spacing == FC_CHARCELL;
        int version = 0;
        FcPatternGetInteger(font, FC_FONTVERSION, 0, &version);
        installed.revision = version;
        installed.format = FaceFormat::Outline;
        faces.push_back(std::move(installed));
    }
    if (set) {
        FcFontSetDestroy(set);
    }
    if (objects) {
        FcObjectSetDestroy(objects);
    }
    if (pattern) {
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
#endif
}

// With equal names, revision 2.5 in b.ttf comes before 2.0 in a.ttf. With equal revisions, index 0
// of z.ttf comes before index 1 of a.ttc. Raster faces from the folder scan have revision 0, so
// they follow the faces that state a positive one.
void FontCatalogue::Sort() {
    std::stable_sort(faces.begin(), faces.end(),
                     [](const InstalledFace& a, const InstalledFace& b) {
                         if (a.revision != b.revision) {
                             return a.revision > b.revision;
                         }
                         // A face that opens its file before one that a file of other
                         // faces (another script's, say) carries along.
                         if (a.index != b.index) {
                             return a.index < b.index;
                         }
                         if (a.path != b.path) {
                             return a.path < b.path;
                         }
                         return a.index < b.index;
                     });
}

// A variable that is set but empty gives no folders at all; the default applies only when it is
// unset.
std::vector<std::string> WindowsFontFolders() {
    std::vector<std::string> folders;
    const char* configured = std::getenv("QVN_WINDOWS_FONTS");
    std::string list = configured ? configured : DefaultWindowsFontFolder;
    size_t start = 0;
    // Empty pieces are dropped, so "/a::/b" gives "/a" and "/b". The last piece has end at
    // list.size(), which moves start one past it and ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (end > start) {
            folders.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return folders;
}

} // namespace win::gdi
