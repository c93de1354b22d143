// The faces the font mapper chooses from. Two sources make up the catalogue:
// - the machine's fontconfig configuration, for outline faces (the metric-compatible
//   Liberation faces stand in for Arial, Times New Roman and Courier New);
// - Windows font folders, scanned with FreeType, for the faces that came with Windows
//   itself: raster fonts (.fon) such as MS Sans Serif, System and Courier, and outline
//   faces such as Symbol. By default the folder of the fonts-wine package; the
//   environment variable QVN_WINDOWS_FONTS (folders separated by ':') replaces it, so a
//   user can point it at the fonts of a real Windows 3.1 installation.
// The display is VGA-like at 96 dots per inch: of a raster font only the sizes made for
// 96 dpi are taken, and only its Western (ANSI), OEM and symbol character sets.
// Bitmap-only TrueType files are left out; Windows 3.1 knew raster fonts only as .fon.
#pragma once

#include "platform/windef.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FT_LibraryRec_;

namespace win::gdi {

// The FreeType library instance. Faces keep a reference to it, so it outlives every face
// whatever the order in which static objects are destroyed.
class FreeTypeLibrary {
public:
    static std::shared_ptr<FreeTypeLibrary> Shared();
    FreeTypeLibrary();
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    // Null when FreeType could not start; nothing can be drawn then.
    FT_LibraryRec_* Handle() const { return library; }

private:
    FT_LibraryRec_* library = nullptr;
};

enum class FaceFormat {
    Outline, // TrueType or another scalable format
    Raster,  // one size of a Windows raster font
};

// What a Windows raster font states about one of its sizes. GDI reports these values as
// they are (scaled when the size is magnified).
struct RasterHeader {
    int pixelHeight = 0;
    int ascent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageWidth = 0;
    int maxWidth = 0;
    int weight = 400;
    BYTE firstChar = 0;
    BYTE lastChar = 0;
    BYTE defaultChar = 0; // relative to firstChar, as stored
    BYTE breakChar = 0;   // relative to firstChar, as stored
    BYTE pitchAndFamily = 0;
};

struct InstalledFace {
    std::string family;               // the face name, as GetTextFace reports it
    std::vector<std::string> aliases; // other names the face answers to
    std::string path;
    long index = 0; // face index within the file
    FaceFormat format = FaceFormat::Outline;
    int weight = 400; // 100 to 900
    bool italic = false;
    bool fixedPitch = false;
    BYTE charSet = 0;    // ANSI_CHARSET, SYMBOL_CHARSET or OEM_CHARSET
    long revision = 0;   // of the font file; the newest copy of a face wins
    RasterHeader raster; // FaceFormat::Raster only

    bool Answers(std::string_view name) const;
};

class FontCatalogue {
public:
    // The installed faces, gathered once.
    static const FontCatalogue& Installed();

    FontCatalogue() = default;
    explicit FontCatalogue(std::vector<InstalledFace> faces);

    // Every face that answers to the name, compared as Windows compares face names
    // (without regard to case), in a fixed order: newest revision first, then the first
    // face of a file before later ones, then path.
    std::vector<const InstalledFace*> FacesNamed(std::string_view name) const;
    const std::vector<InstalledFace>& Faces() const { return faces; }

    // Adds the faces of the font files in a folder (FreeType scan, no fontconfig rules).
    void AddWindowsFolder(const std::string& folder, FreeTypeLibrary& library);
    // Adds the outline faces that fontconfig lists.
    void AddFontconfigFaces();

private:
    void Sort();
    std::vector<InstalledFace> faces;
};

// The Windows font folders in effect (see the top of this header).
std::vector<std::string> WindowsFontFolders();

bool SameFaceName(std::string_view a, std::string_view b);

} // namespace win::gdi
