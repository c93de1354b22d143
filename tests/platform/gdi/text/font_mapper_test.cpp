// The font mapper over the installed faces (Liberation and the fonts-wine faces, as the
// project's setup installs them) and over small catalogues made up for the rules.
#include "platform/gdi/font_mapper.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using win::LOGFONT;
using win::gdi::ChooseFont;
using win::gdi::FaceFormat;
using win::gdi::FontCatalogue;
using win::gdi::FontChoice;
using win::gdi::InstalledFace;

// The defaults matter to the tests that pass only a name. FF_ROMAN makes an unknown name fall back
// to the serif face, and the negative height asks for a character height of 12 pixels, where a
// positive one would ask for the whole cell.
LOGFONT Request(const char* face, int height = -12, int weight = 400, bool italic = false,
                win::BYTE pitchAndFamily = win::FF_ROMAN,
                win::BYTE charSet = win::DEFAULT_CHARSET) {
    LOGFONT font;
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfCharSet = charSet;
    font.lfOutPrecision = win::OUT_TT_PRECIS;
    font.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(font.lfFaceName, face, win::LF_FACESIZE - 1);
    return font;
}

const FontCatalogue& Installed() {
    return FontCatalogue::Installed();
}

// Family and reported name are kept apart because they can differ: a request for "Arial" is drawn
// by Liberation Sans but still reports "Arial".
struct NameCase {
    const char* requested;
    win::BYTE pitchAndFamily;
    const char* family; // of the face that draws
    FaceFormat format;
    const char* reported;
};

class InstalledNames : public testing::TestWithParam<NameCase> {};

TEST_P(InstalledNames, ChooseTheNearestFace) {
    const NameCase& c = GetParam();
    FontChoice choice =
        ChooseFont(Installed(), Request(c.requested, -12, 400, false, c.pitchAndFamily));
    // The face is a pointer that is null when nothing can be chosen, so this must stop the test
    // before the lines below follow it.
    ASSERT_NE(choice.face, nullptr) << c.requested;
    EXPECT_EQ(choice.face->family, c.family) << c.requested;
    EXPECT_EQ(choice.face->format, c.format) << c.requested;
    EXPECT_EQ(choice.faceName, c.reported) << c.requested;
    // Each request in the table is upright with weight 400, so no style has to be simulated. That
    // holds for System too: its face is bold by itself, which is not emboldening.
    EXPECT_FALSE(choice.emboldened);
    EXPECT_FALSE(choice.slanted);
}

constexpr win::BYTE Roman = win::FF_ROMAN;
constexpr FaceFormat Outline = FaceFormat::Outline;
constexpr FaceFormat Raster = FaceFormat::Raster;

// Names match without regard to case. An unknown name is settled by the family bits, so "No Such
// Face" gives serif, sans or mono for FF_ROMAN, FF_SWISS and FF_MODERN. With FF_DONTCARE the pitch
// decides: FIXED_PITCH gives Liberation Mono and no pitch gives Liberation Sans. Old names such as
// "Helv" and "Tms Rmn" lead to a face whose own name is then reported.
INSTANTIATE_TEST_SUITE_P(
    Faces, InstalledNames,
    testing::Values(
        NameCase{"Arial", Roman, "Liberation Sans", Outline, "Arial"},
        NameCase{"arial", Roman, "Liberation Sans", Outline, "Arial"},
        NameCase{"Times New Roman", Roman, "Liberation Serif", Outline, "Times New Roman"},
        NameCase{"Courier New", Roman, "Liberation Mono", Outline, "Courier New"},
        NameCase{"MS Sans Serif", Roman, "MS Sans Serif", Raster, "MS Sans Serif"},
        NameCase{"ms sans serif", Roman, "MS Sans Serif", Raster, "MS Sans Serif"},
        NameCase{"System", Roman, "System", Raster, "System"},
        NameCase{"Symbol", Roman, "Symbol", Outline, "Symbol"},
        NameCase{"Courier", Roman, "Courier", Raster, "Courier"},
        NameCase{"Small Fonts", Roman, "Small Fonts", Raster, "Small Fonts"},
        NameCase{"MS Serif", Roman, "Liberation Serif", Outline, "Times New Roman"},
        NameCase{"Terminal", Roman, "Courier", Raster, "Courier"},
        NameCase{"Helv", Roman, "MS Sans Serif", Raster, "MS Sans Serif"},
        NameCase{"Tms Rmn", Roman, "Liberation Serif", Outline, "Times New Roman"},
        NameCase{"Helvetica", Roman, "Liberation Sans", Outline, "Arial"},
        NameCase{"Times", Roman, "Liberation Serif", Outline, "Times New Roman"},
        NameCase{"No Such Face", Roman, "Liberation Serif", Outline, "Times New Roman"},
        NameCase{"No Such Face", win::FF_SWISS, "Liberation Sans", Outline, "Arial"},
        NameCase{"No Such Face", win::FF_MODERN, "Liberation Mono", Outline, "Courier New"},
        NameCase{"", win::FF_DONTCARE | win::FIXED_PITCH, "Liberation Mono", Outline,
                 "Courier New"},
        NameCase{"", win::FF_DONTCARE, "Liberation Sans", Outline, "Arial"}),
    [](const testing::TestParamInfo<NameCase>& info) {
        // Test names must be unique within the suite, and "No Such Face" and the empty name occur
        // more than once, so the pitch and family byte is appended. The two empty names become
        // "_1" and "_0".
        std::string name =
            std::string(info.param.requested) + "_" + std::to_string(info.param.pitchAndFamily);
        for (char& c : name) {
            // GoogleTest accepts only letters, digits and underscores here. The cast is needed
            // because isalnum is undefined for negative char values.
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST(InstalledFaces, MetricCompatibleStandInsAreTheNewestLiberation) {
    FontChoice choice = ChooseFont(Installed(), Request("Arial"));
    ASSERT_NE(choice.face, nullptr);
    // Only the path tells the copies apart, so this depends on the directory name used by the
    // installed package.
    EXPECT_NE(choice.face->path.find("liberation2"), std::string::npos) << choice.face->path;
}

TEST(InstalledFaces, SymbolCharacterSetAsksForSymbol) {
    // The character set has to outrank the family: with the default character set, the same name
    // and FF_ROMAN lead to Times New Roman.
    FontChoice choice = ChooseFont(
        Installed(), Request("No Such Face", -12, 400, false, win::FF_ROMAN, win::SYMBOL_CHARSET));
    ASSERT_NE(choice.face, nullptr);
    EXPECT_EQ(choice.faceName, "Symbol");
}

// The first two flags describe the face itself and the last two what is added to it. A style that
// was asked for should show up in one pair or the other, not in both.
struct StyleCase {
    const char* face;
    int weight;
    bool italic;
    bool faceBold;   // the chosen face is a bold face of its own
    bool faceItalic; // the chosen face is an italic face of its own
    bool emboldened;
    bool slanted;
};

class InstalledStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(InstalledStyles, UseTheFacesStylesAndSimulateTheRest) {
    const StyleCase& c = GetParam();
    FontChoice choice = ChooseFont(Installed(), Request(c.face, -14, c.weight, c.italic));
    ASSERT_NE(choice.face, nullptr);
    // A weight of 600 is the line between regular and bold here, so a face of 700 counts as bold
    // and one of 400 does not.
    EXPECT_EQ(choice.face->weight >= 600, c.faceBold);
    EXPECT_EQ(choice.face->italic, c.faceItalic);
    EXPECT_EQ(choice.emboldened, c.emboldened);
    EXPECT_EQ(choice.slanted, c.slanted);
}

// Arial has bold and italic faces of its own, so nothing is simulated for it. Symbol and MS Sans
// Serif have only a regular face, so weight 700 emboldens and italic slants, both at once if need
// be. A System request of weight 400 still gets the bold face, since a face is not made lighter.
INSTANTIATE_TEST_SUITE_P(
    Styles, InstalledStyles,
    testing::Values(StyleCase{"Arial", 700, false, true, false, false, false},
                    StyleCase{"Arial", 700, true, true, true, false, false},
                    StyleCase{"Times New Roman", 400, true, false, true, false, false},
                    StyleCase{"Symbol", 700, false, false, false, true, false},
                    StyleCase{"Symbol", 400, true, false, false, false, true},
                    StyleCase{"MS Sans Serif", 700, true, false, false, true, true},
                    // System is bold already.
                    StyleCase{"System", 700, false, true, false, false, false},
                    StyleCase{"System", 400, false, true, false, false, false}));

struct RasterSizeCase {
    int height;
    int pixelHeight; // of the chosen size
    int scale;
};

class MsSansSerifSizes : public testing::TestWithParam<RasterSizeCase> {};

TEST_P(MsSansSerifSizes, TakeTheLargestSizeThatFitsAndMagnifyTwiceTheHeight) {
    // A negative height is compared with the character heights and a positive one with the cell
    // heights. For -15 the largest character height that fits is 13, which gives the 16 pixel
    // size; for 19 the largest cell that fits is also 16. If nothing fits, as with -6, 12 or 0,
    // the smallest size is taken.
    FontChoice choice = ChooseFont(Installed(), Request("MS Sans Serif", GetParam().height));
    ASSERT_NE(choice.face, nullptr);
    EXPECT_EQ(choice.face->raster.pixelHeight, GetParam().pixelHeight);
    // Magnifying starts from the largest size once the request reaches twice its height: -31 stays
    // at 1, -32 is 2 x 16 and gives 2, and -50 / 16 rounds down to 3. The scale stops at 8,
    // although -1000 / 16 would give 62.
    EXPECT_EQ(choice.rasterScale, GetParam().scale);
}

// The sizes of 96 dpi: 13, 16 and 20 pixels, with character heights of 11, 13 and 16.
INSTANTIATE_TEST_SUITE_P(Heights, MsSansSerifSizes,
                         testing::Values(RasterSizeCase{-6, 13, 1}, RasterSizeCase{-12, 13, 1},
                                         RasterSizeCase{-13, 16, 1}, RasterSizeCase{-15, 16, 1},
                                         RasterSizeCase{-16, 20, 1}, RasterSizeCase{-31, 20, 1},
                                         RasterSizeCase{-32, 20, 2}, RasterSizeCase{-50, 20, 3},
                                         RasterSizeCase{-1000, 20, 8}, RasterSizeCase{12, 13, 1},
                                         RasterSizeCase{16, 16, 1}, RasterSizeCase{19, 16, 1},
                                         RasterSizeCase{20, 20, 1}, RasterSizeCase{0, 13, 1}));

// Made-up catalogues: the rules without the machine's fonts.
InstalledFace Face(const char* family, int weight, bool italic, long revision = 0,
                   const char* path = "/fonts/a.ttf", long index = 0) {
    // Fields not set here keep what InstalledFace's own construction gives them. Faces share one
    // path unless a test passes another, so a test that tells copies apart must name the paths.
    InstalledFace face;
    face.family = family;
    face.weight = weight;
    face.italic = italic;
    face.revision = revision;
    face.path = path;
    face.index = index;
    return face;
}

TEST(MadeUpCatalogue, NothingInstalledGivesNoFace) {
    FontCatalogue empty;
    FontChoice choice = ChooseFont(empty, Request("Arial"));
    EXPECT_EQ(choice.face, nullptr);
}

TEST(MadeUpCatalogue, AnyOutlineFaceIsTheLastResort) {
    FontCatalogue catalogue({Face("Oddity", 400, false)});
    FontChoice choice = ChooseFont(catalogue, Request("Arial"));
    ASSERT_NE(choice.face, nullptr);
    EXPECT_EQ(choice.faceName, "Oddity");
}

TEST(MadeUpCatalogue, TheNewestCopyOfAFaceWins) {
    // The two copies differ only in revision and path. The older one comes first, so taking the
    // first match would fail.
    FontCatalogue catalogue({Face("Liberation Sans", 400, false, 0x10000, "/old.ttf"),
                             Face("Liberation Sans", 400, false, 0x20000, "/new.ttf")});
    FontChoice choice = ChooseFont(catalogue, Request("Arial"));
    ASSERT_NE(choice.face, nullptr);
    EXPECT_EQ(choice.face->path, "/new.ttf");
}

TEST(MadeUpCatalogue, AnInstalledFaceWinsOverItsStandIn) {
    FontCatalogue catalogue({Face("Liberation Sans", 400, false), Face("Arial", 400, false)});
    FontChoice choice = ChooseFont(catalogue, Request("ARIAL"));
    ASSERT_NE(choice.face, nullptr);
    EXPECT_EQ(choice.face->family, "Arial");
    EXPECT_EQ(choice.faceName, "Arial");
}

TEST(MadeUpCatalogue, AnUprightFaceIsSlantedRatherThanAnItalicOneStraightened) {
    // Neither face fits the first request fully: one has the right weight but leans, the other is
    // upright but too light. Slant outranks weight, so the upright face is taken and emboldened.
    FontCatalogue catalogue({Face("Face", 700, true), Face("Face", 400, false)});
    FontChoice upright = ChooseFont(catalogue, Request("Face", -12, 700, false));
    ASSERT_NE(upright.face, nullptr);
    EXPECT_FALSE(upright.face->italic);
    EXPECT_TRUE(upright.emboldened);
    // The mirror case: the italic face is taken although its weight is 700 and the upright one has
    // exactly the 400 asked for.
    FontChoice italic = ChooseFont(catalogue, Request("Face", -12, 400, true));
    ASSERT_NE(italic.face, nullptr);
    EXPECT_TRUE(italic.face->italic);
    EXPECT_FALSE(italic.slanted);
}

TEST(MadeUpCatalogue, AliasesAnswerAndAreReportedAsAsked) {
    InstalledFace face = Face("Family", 400, false);
    face.aliases = {"Other Name"};
    FontCatalogue catalogue({face});
    FontChoice choice = ChooseFont(catalogue, Request("other name"));
    ASSERT_NE(choice.face, nullptr);
    // The alias is found without regard to case and reported in its own spelling, neither as
    // "Family" nor in the lower case of the request.
    EXPECT_EQ(choice.faceName, "Other Name");
}

TEST(FaceNameOf, StopsAtTheEndOfAnUnterminatedName) {
    LOGFONT font;
    // Filling the whole array leaves no terminating zero, so a plain string copy would read past
    // the field. The length must be bounded by LF_FACESIZE, and all of its characters belong to
    // the name.
    std::memset(font.lfFaceName, 'A', sizeof font.lfFaceName);
    EXPECT_EQ(win::gdi::FaceNameOf(font), std::string(win::LF_FACESIZE, 'A'));
}

} // namespace
