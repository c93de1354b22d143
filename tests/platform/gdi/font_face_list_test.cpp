/*
 * Checks that a list of font faces survives being written as text and read back for use from
 * another folder. FacesForWebFolder swaps each face's path for a numbered file name and can report
 * which original file gets which name; WriteFaceList then writes a line of tab-separated fields
 * per face, and ReadFaceList puts the given folder in front of the names. Two sample faces, one
 * outline and one raster, carry the values through this round trip. The remaining tests compare
 * the installed catalogue with its copy and feed in damaged lines and names that contain the
 * separators.
 */
#include "platform/gdi/font_face_list.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace win::gdi;

// The weight 700 followed by a zero italic flag is searched for as text in
// LinesThatDoNotReadAreSkipped, so changing either value here means changing the replacements
// there.
InstalledFace Outline() {
    InstalledFace face;
    face.family = "Liberation Sans";
    face.aliases = {"Arimo", "Helvetica Substitute"};
    face.path = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
    face.index = 0;
    face.weight = 700;
    face.fixedPitch = false;
    face.charSet = 0;
    face.revision = 131072;
    return face;
}

// Complements the other sample: it has no aliases, a face index other than 0, the raster format
// and a filled raster header, so those fields are tested with values of their own.
InstalledFace Raster() {
    InstalledFace face;
    face.family = "MS Sans Serif";
    face.path = "/usr/share/wine/fonts/sserife.fon";
    face.index = 2;
    face.format = FaceFormat::Raster;
    face.weight = 400;
    face.italic = true;
    face.fixedPitch = true;
    face.charSet = 255;
    face.revision = 3;
    face.raster = {16, 13, 3, 1, 7, 14, 700, 32, 255, 96, 0, 0x22};
    return face;
}

// The path is passed separately because it is the one field that is meant to change on the way.
void ExpectSame(const InstalledFace& read, const InstalledFace& written, const std::string& path) {
    EXPECT_EQ(read.family, written.family);
    EXPECT_EQ(read.aliases, written.aliases);
    EXPECT_EQ(read.path, path);
    EXPECT_EQ(read.index, written.index);
    EXPECT_EQ(read.format, written.format);
    EXPECT_EQ(read.weight, written.weight);
    EXPECT_EQ(read.italic, written.italic);
    EXPECT_EQ(read.fixedPitch, written.fixedPitch);
    EXPECT_EQ(read.charSet, written.charSet);
    EXPECT_EQ(read.revision, written.revision);
    const RasterHeader& a = read.raster;
    const RasterHeader& b = written.raster;
    EXPECT_EQ((std::vector<int>{a.pixelHeight, a.ascent, a.internalLeading, a.externalLeading,
                                a.averageWidth, a.maxWidth, a.weight, a.firstChar, a.lastChar,
                                a.defaultChar, a.breakChar, a.pitchAndFamily}),
              (std::vector<int>{b.pixelHeight, b.ascent, b.internalLeading, b.externalLeading,
                                b.averageWidth, b.maxWidth, b.weight, b.firstChar, b.lastChar,
                                b.defaultChar, b.breakChar, b.pitchAndFamily}));
}

TEST(FaceList, FacesComeBackAsTheyWereWrittenUnderTheServedFolder) {
    std::vector<std::pair<std::string, std::string>> files;
    const std::vector<InstalledFace> faces =
        FacesForWebFolder({Outline(), Raster(), Raster()}, &files);
    // The raster face is given twice but its file is reported once: faces sharing a path share one
    // numbered file, while the list still holds all three faces.
    ASSERT_EQ(files.size(), 2u);
    // Named by the order of the original paths, so sorting by path keeps its order.
    EXPECT_EQ(files[0],
              (std::pair<std::string, std::string>{Outline().path, "000-LiberationSans-Bold.ttf"}));
    EXPECT_EQ(files[1], (std::pair<std::string, std::string>{Raster().path, "001-sserife.fon"}));
    std::stringstream list;
    WriteFaceList(faces, list);
    std::vector<InstalledFace> read = ReadFaceList(list, "/qvn/fonts");
    ASSERT_EQ(read.size(), 3u);
    ExpectSame(read[0], Outline(), "/qvn/fonts/000-LiberationSans-Bold.ttf");
    ExpectSame(read[1], Raster(), "/qvn/fonts/001-sserife.fon");
    // Lookups ignore case and match aliases as well as the family, so both must have survived the
    // trip.
    EXPECT_TRUE(read[1].Answers("ms sans serif"));
    EXPECT_TRUE(read[0].Answers("ARIMO"));
}

TEST(FaceList, TheNativeCatalogueReadBackSortsAndAnswersAlike) {
    const FontCatalogue& native = FontCatalogue::Installed();
    ASSERT_FALSE(native.Faces().empty()) << "no fonts installed: run scripts/setup.sh";
    std::stringstream list;
    WriteFaceList(FacesForWebFolder(native.Faces(), nullptr), list);
    FontCatalogue web(ReadFaceList(list, "/qvn/fonts"));
    ASSERT_EQ(web.Faces().size(), native.Faces().size());
    for (size_t i = 0; i < web.Faces().size(); ++i) {
        EXPECT_EQ(web.Faces()[i].family, native.Faces()[i].family) << i;
        EXPECT_EQ(web.Faces()[i].index, native.Faces()[i].index) << i;
        // Skips the three digits and the hyphen that were put in front of the name. Comparing
        // index by index also shows that the catalogue made from new paths sorts as the native one
        // does.
        EXPECT_EQ(std::filesystem::path(web.Faces()[i].path).filename().string().substr(4),
                  std::filesystem::path(native.Faces()[i].path).filename().string())
            << i;
    }
    for (const char* name : {"Arial", "Times New Roman", "MS Sans Serif", "Symbol", "Courier"}) {
        EXPECT_EQ(web.FacesNamed(name).size(), native.FacesNamed(name).size()) << name;
    }
}

TEST(FaceList, LinesThatDoNotReadAreSkipped) {
    std::stringstream good;
    WriteFaceList(FacesForWebFolder({Outline()}, nullptr), good);
    const std::string line = good.str();
    // Cutting at the last tab drops the final field together with the line's end, so the newline
    // is put back to keep the next line separate.
    std::string tooFew = line.substr(0, line.rfind('\t')) + "\n";
    std::string notANumber = line;
    notANumber.replace(notANumber.find("\t700\t"), 5, "\tbold\t");
    std::string escaping = line;
    // The file name becomes one that steps out of the folder. Such a line must be refused, as the
    // name is joined to the folder given to ReadFaceList.
    escaping.replace(escaping.find("000-"), 4, "../");
    std::string heavy = line;
    heavy.replace(heavy.find("\t700\t"), 5, "\t7000\t");
    std::string italicTwo = line;
    italicTwo.replace(italicTwo.find("\t700\t0\t"), 7, "\t700\t2\t");
    // The good line comes last, after an empty line and one of tabs alone, so finding it proves
    // that reading goes on past each bad line.
    std::stringstream list(tooFew + notANumber + escaping + heavy + italicTwo + "\n\t\t\n" + line);
    std::vector<InstalledFace> read = ReadFaceList(list, "/f");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].family, "Liberation Sans");
}

TEST(FaceList, NamesThatWouldBreakTheListAreNotWritten) {
    InstalledFace tabbed = Outline();
    tabbed.family = "Bad\tName";
    InstalledFace piped = Outline();
    piped.aliases = {"Good", "Bad|Alias"};
    std::stringstream list;
    WriteFaceList(FacesForWebFolder({tabbed, piped}, nullptr), list);
    std::vector<InstalledFace> read = ReadFaceList(list, "/f");
    // A tab separates fields and a bar separates aliases. A face whose family holds a tab is lost
    // entirely, whereas a bad alias costs only that alias and its face stays.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].aliases, (std::vector<std::string>{"Good"}));
}

} // namespace
