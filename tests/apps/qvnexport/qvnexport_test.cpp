// Runs the built qvnexport on the fixture (tests/data/qvnexport/fixture.json, packed at
// build time) and on the demo. The fixture's frames are compared pixel for pixel with what
// the real GDI draws for the calls the player makes (frame-NN.gdi and frame-NN.png beside
// the fixture, made by make_references.py and the GDI references' render.sh); the GIF is
// read back with giflib, the soundtrack with the platform's own wave reader.
#include "apps/media/image.h"
#include "apps/media/png_file.h"
#include "platform/mmsystem/wave_file.h"
#include "tests/apps/tool_run.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gif_lib.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <pty.h>
#include <random>
#include <sstream>

namespace {

using namespace qvn::testing;
using qvn::media::Image;

// One entry of frames.json. `shown` counts the pictures of the recording from 1 and names the
// picture file; `frame` is the movie's own frame number and picks the reference; `time` is in
// milliseconds. The two numbers part company once a movie loops: after the last frame, `shown`
// goes on counting while `frame` drops back to 6.
struct Shown {
    int shown = 0;
    int frame = 0;
    uint32_t time = 0;
};

// Malformed text makes parse() throw, so a damaged JSON file ends the test with an exception
// instead of yielding an empty value.
nlohmann::json ReadJson(const fs::path& path) {
    return nlohmann::json::parse(ReadText(path));
}

const nlohmann::json& Fixture() {
    // Parsed on the first call and shared by all later ones in the process, hence const: a test
    // that wants other values works on a copy, as Variant does.
    static const nlohmann::json fixture = ReadJson(QVN_FIXTURE_JSON);
    return fixture;
}

uint32_t FixtureInterval() {
    // Whole milliseconds, rounded down: a rate of 30 would give 33. The rate must not be 0. Frame
    // times are compared with this value exactly, without a tolerance.
    return 1000u / Fixture()["frameRate"].get<uint32_t>();
}

int FixtureFrameCount() {
    return static_cast<int>(Fixture()["frames"].size());
}

std::optional<Image> LoadPng(const fs::path& path) {
    Image image;
    std::string error;
    if (!qvn::media::ReadPng(path.string(), &image, &error)) {
        // A failure is recorded here, with the path, and the test goes on; callers need only skip
        // the comparison or assert that there is a picture.
        ADD_FAILURE() << path << ": " << error;
        return std::nullopt;
    }
    return image;
}

std::string Hex(uint32_t pixel) {
    // Six digits and the terminating zero fit. The mask below keeps the number to six digits by
    // dropping the top byte.
    char text[8];
    std::snprintf(text, sizeof text, "%06X", pixel & 0xFFFFFFu);
    return text;
}

// Empty when the pictures are equal; else the size, the number of differing pixels and the
// first of them.
std::string Mismatch(const Image& ours, const Image& reference) {
    // Sizes must agree before the loops run, since they take their bounds from `ours` and use the
    // same coordinates in `reference`.
    if (ours.width != reference.width || ours.height != reference.height) {
        return "size " + std::to_string(ours.width) + " x " + std::to_string(ours.height) +
               ", expected " + std::to_string(reference.width) + " x " +
               std::to_string(reference.height);
    }
    size_t differing = 0;
    std::string first;
    for (int y = 0; y < ours.height; ++y) {
        for (int x = 0; x < ours.width; ++x) {
            // The count goes up only when the pixels differ, because && skips its right side
            // otherwise. The old value is 0 just once, so the text is built for the first
            // difference alone, in row order from the top.
            if (ours.At(x, y) != reference.At(x, y) && differing++ == 0) {
                first = "(" + std::to_string(x) + ", " + std::to_string(y) +
                        "): " + Hex(ours.At(x, y)) + ", expected " + Hex(reference.At(x, y));
            }
        }
    }
    if (differing == 0) {
        // Tests compare the result with "" so that a failure prints the description of the
        // difference.
        return "";
    }
    return std::to_string(differing) + " pixels differ, the first at " + first;
}

std::vector<Shown> ReadFrameList(const fs::path& folder) {
    std::vector<Shown> list;
    nlohmann::json json = ReadJson(folder / "frames.json");
    for (const nlohmann::json& entry : json) {
        // Together with the three at() calls, which throw on a missing key, this pins each entry
        // to exactly these keys: an extra one fails here.
        EXPECT_EQ(entry.size(), 3u) << entry.dump();
        list.push_back({entry.at("shown").get<int>(), entry.at("frame").get<int>(),
                        entry.at("t").get<uint32_t>()});
    }
    return list;
}

fs::path FramePng(const fs::path& folder, size_t shown) {
    char name[16];
    // Numbered from 1 and padded to five digits: 2 gives 00002.png. Code that walks a list by
    // index therefore passes i + 1.
    std::snprintf(name, sizeof name, "%05zu.png", shown);
    return folder / name;
}

std::optional<Image> Reference(int n) {
    char name[32];
    // The reference of movie frame n, padded to two digits: 6 gives frame-06.png.
    std::snprintf(name, sizeof name, "frame-%02d.png", n);
    return LoadPng(fs::path(QVN_FIXTURE_REFERENCES) / name);
}

// Every picture of an export folder against the reference of the frame it shows.
void ExpectFramesMatchReferences(const fs::path& folder, const std::vector<Shown>& list) {
    for (const Shown& shown : list) {
        // Our picture is found by its place in the recording, the reference by the movie's frame
        // number. That is what lets a second pass of a loop be compared with the same references
        // as the first.
        std::optional<Image> ours = LoadPng(FramePng(folder, static_cast<size_t>(shown.shown)));
        std::optional<Image> reference = Reference(shown.frame);
        // A picture that could not be read has already been reported by LoadPng.
        if (ours && reference) {
            EXPECT_EQ(Mismatch(*ours, *reference), "")
                << "shown " << shown.shown << ", frame " << shown.frame;
        }
    }
}

// Display times in hundredths of a second, as the exporter documents them: each frame's
// start rounded to the nearest hundredth, at least one.
int Centiseconds(uint32_t from, uint32_t to) {
    // Both ends are rounded before subtracting, so rounding errors do not add up over a long
    // movie. Times of 33, 66 and 99 ms round to 3, 7 and 10, giving delays of 4 and 3. A half goes
    // up: 35 ms is 4.
    long long start = std::llround(from / 10.0);
    long long end = std::llround(to / 10.0);
    // Two times that round to the same hundredth would give 0: from 0 to 4 ms yields 1 instead.
    return static_cast<int>(std::max(1LL, end - start));
}

// Each picture lasts until the next one begins. The last has no successor, so the caller says when
// it ends: one interval later when the movie plays out, or the cut-off time of --until-ms.
std::vector<int> ExpectedDelays(const std::vector<Shown>& list, uint32_t lastEnds) {
    std::vector<int> delays;
    for (size_t i = 0; i < list.size(); ++i) {
        delays.push_back(
            Centiseconds(list[i].time, i + 1 < list.size() ? list[i + 1].time : lastEnds));
    }
    return delays;
}

// A GIF as a viewer would see it. `frames` and `delays` run in parallel, one element for each
// picture in the file; delays are in hundredths of a second.
struct GifPictures {
    int width = 0;
    int height = 0;
    std::vector<Image> frames; // the canvas after each picture
    std::vector<int> delays;
};

std::optional<GifPictures> ReadGif(const fs::path& path) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (!gif) {
        ADD_FAILURE() << path << ": " << GifErrorString(code);
        return std::nullopt;
    }
    std::optional<GifPictures> result;
    // Reads the whole file into memory. On an error `result` stays empty, but control still
    // reaches the close at the end, so the handle is released on both paths.
    if (DGifSlurp(gif) == GIF_ERROR) {
        ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
    } else {
        result.emplace();
        result->width = gif->SWidth;
        result->height = gif->SHeight;
        Image canvas;
        canvas.width = gif->SWidth;
        canvas.height = gif->SHeight;
        // The canvas is made once, outside the loop, and keeps its pixels from picture to picture.
        // A picture that covers just part of the screen thus reads back as a full frame, with the
        // earlier content around it.
        canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height, 0);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& picture = gif->SavedImages[i];
            const GifImageDesc& desc = picture.ImageDesc;
            // A picture's own colour table takes precedence over the global one. With neither,
            // `map` is null and the loop over the rows does not run.
            const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            GraphicsControlBlock control{};
            // giflib reports an error when the picture has no graphics control block, so this also
            // demands that each picture carries its display time.
            EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "picture " << i;
            // The loop below paints every pixel of the picture onto the canvas, which is right
            // only if no colour index means "leave what is there".
            EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
            EXPECT_FALSE(desc.Interlace);
            result->delays.push_back(control.DelayTime);
            for (int y = 0; map && y < desc.Height; ++y) {
                for (int x = 0; x < desc.Width; ++x) {
                    // The raster is packed by the picture's own width, while the canvas is
                    // addressed by the screen's width; for a partial picture the two differ.
                    int index = picture.RasterBits[static_cast<size_t>(y) * desc.Width + x];
                    int cx = desc.Left + x;
                    int cy = desc.Top + y;
                    // Checked before use, as a bad index would read past the colour table and a
                    // bad position would write past the canvas.
                    if (index >= map->ColorCount || cx >= canvas.width || cy >= canvas.height) {
                        ADD_FAILURE() << "picture " << i << " at " << x << ", " << y;
                        continue;
                    }
                    const GifColorType& colour = map->Colors[index];
                    // Packed as 0xRRGGBB with a zero top byte, the form Mismatch compares: red FF,
                    // green FF, blue CC becomes 0xFFFFCC.
                    canvas.pixels[static_cast<size_t>(cy) * canvas.width + cx] =
                        (uint32_t{colour.Red} << 16) | (uint32_t{colour.Green} << 8) | colour.Blue;
                }
            }
            // A copy, since the next picture paints on the same canvas.
            result->frames.push_back(canvas);
        }
    }
    // Frees the raster and the colour tables too, so nothing in `result` may point into them; it
    // holds its own pixels.
    DGifCloseFile(gif, &code);
    return result;
}

// Runs the exporter as a separate process and looks at its status, its output and the files it
// leaves. The helpers write below `folder` under a name the test gives, so exports that are
// compared within one test need different names.
class Qvnexport : public ToolTest {
protected:
    ToolRun Export(const std::vector<std::string>& arguments) {
        return Run(QVNEXPORT_PROGRAM, arguments);
    }

    // The fixture with some keys changed, packed into NAME.qvn in the scratch folder.
    fs::path Variant(const std::string& name, const nlohmann::json& changes) {
        // A copy, because Fixture() is shared by all tests. The patch replaces the keys it names
        // and keeps the rest. Callers write {{"loop", true}}, which the JSON library takes as an
        // object because the inner pair begins with a string.
        nlohmann::json source = Fixture();
        source.merge_patch(changes);
        fs::path json = folder / (name + ".json");
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the packer reads it.
        std::ofstream(json) << source.dump();
        fs::path movie = folder / (name + ".qvn");
        ToolRun packed = Run(QVNPACK_PROGRAM, {json.string(), "-o", movie.string()});
        // EXPECT rather than ASSERT: googletest's fatal checks return without a value and cannot
        // stand in a function that returns one. The same holds for ExportFolder.
        EXPECT_EQ(packed.status, 0) << packed.err;
        return movie;
    }

    // Exports to a folder of the name and reads its frame list.
    std::vector<Shown> ExportFolder(const fs::path& movie, const std::string& name,
                                    std::vector<std::string> options = {}) {
        fs::path out = folder / name;
        std::vector<std::string> arguments = {movie.string(), "-o", out.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ToolRun run = Export(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        // Even a warning on a successful run fails here. A test that expects a message, such as
        // the one with the truncated demo, calls Export itself.
        EXPECT_EQ(run.err, "");
        if (run.status != 0) {
            // The list is empty after a failed run, so callers check its size before they index
            // it.
            return {};
        }
        return ReadFrameList(out);
    }
};

void ExpectOnTheInterval(const std::vector<Shown>& list, size_t from, size_t to) {
    // Compares neighbours that both lie in [from, to). The hold test uses this to leave out one
    // gap: ranges 0 to 6 and 6 to the end skip the step from index 5 to index 6. Times that ran
    // backwards would wrap to a huge unsigned difference and fail as well.
    for (size_t i = from + 1; i < to && i < list.size(); ++i) {
        EXPECT_EQ(list[i].time - list[i - 1].time, FixtureInterval()) << "shown " << list[i].shown;
    }
}

TEST_F(Qvnexport, FolderHoldsEveryFrameAsTheRealGdiDrawsIt) {
    std::vector<Shown> list = ExportFolder(QVN_FIXTURE_MOVIE, "frames");
    ASSERT_EQ(list.size(), static_cast<size_t>(FixtureFrameCount()));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].shown, static_cast<int>(i + 1));
        EXPECT_EQ(list[i].frame, static_cast<int>(i + 1));
    }
    EXPECT_GT(list[0].time, 0u);
    ExpectOnTheInterval(list, 0, list.size());
    ExpectFramesMatchReferences(folder / "frames", list);
    // The list might leave out a picture that was written; this looks for one more file than it
    // names.
    EXPECT_FALSE(fs::exists(FramePng(folder / "frames", list.size() + 1)));
}

// The scripts recorded beside the pictures draw, with the GDI references' script runner,
// the fixture's references and every picture of the demo (patterns, regions, text, origins
// of members placed partly outside).
TEST_F(Qvnexport, GdiScriptsDrawWhatTheWindowShowed) {
    std::vector<Shown> fixture = ExportFolder(QVN_FIXTURE_MOVIE, "fixture", {"--gdi-scripts"});
    std::vector<Shown> demo = ExportFolder(QVN_DEMO_MOVIE, "demo", {"--gdi-scripts"});
    ASSERT_EQ(fixture.size(), static_cast<size_t>(FixtureFrameCount()));
    ASSERT_FALSE(demo.empty());
    // After the option come the arguments two by two: a script, then the picture it must
    // reproduce. The fixture's scripts are held against the GDI references, the demo's against the
    // exporter's own pictures, for which there are no references.
    std::vector<std::string> pairs = {"--compare"};
    for (const Shown& shown : fixture) {
        fs::path script = FramePng(folder / "fixture", static_cast<size_t>(shown.shown));
        char reference[32];
        std::snprintf(reference, sizeof reference, "frame-%02d.png", shown.frame);
        // replace_extension changes `script` itself, which is not needed again. In the demo's loop
        // the path is copied first, since the picture's name follows as the second of the pair.
        pairs.push_back(script.replace_extension(".gdi").string());
        pairs.push_back((fs::path(QVN_FIXTURE_REFERENCES) / reference).string());
    }
    for (const Shown& shown : demo) {
        fs::path picture = FramePng(folder / "demo", static_cast<size_t>(shown.shown));
        pairs.push_back(fs::path(picture).replace_extension(".gdi").string());
        pairs.push_back(picture.string());
    }
    ToolRun run = Run(GDISCRIPT_PROGRAM, pairs);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::istringstream lines(run.out);
    size_t compared = 0;
    for (std::string line; std::getline(lines, line); ++compared) {
        // The runner prints one line for each pair. The leading ": " matters: without it "10
        // pixels differ" would also match.
        EXPECT_NE(line.find(": 0 pixels differ"), std::string::npos) << line;
    }
    // Without this count a runner that printed nothing, or stopped early, would pass the loop
    // above.
    EXPECT_EQ(compared, fixture.size() + demo.size());
    // rfind with position 0 can match only at the start, so this is a "begins with" test. It is
    // used the same way on the error text further down.
    EXPECT_EQ(ReadText(folder / "fixture" / "00002.gdi").rfind("size 96 64\nclear ", 0), 0u);
}

// The plug-in's window is grey before the first frame; an animation of that grey shows
// its background without changing those pixels, and the pictures still hold it: they start
// from what the page showed when they were made, not from black.
TEST_F(Qvnexport, ABackgroundOfThePlugInWindowsOwnGreyIsInEveryPicture) {
    std::vector<Shown> list = ExportFolder(QVN_FIXTURE_MOVIE, "frames");
    ASSERT_FALSE(list.empty());
    constexpr uint32_t FixtureBackground = 0xFFFFCC;
    constexpr uint32_t WindowGrey = 0xC0C0C0;
    std::vector<Shown> grey = ExportFolder(Variant("grey", {{"background", 43}}), "grey");
    ASSERT_EQ(grey.size(), list.size());
    for (size_t i = 1; i <= list.size(); ++i) {
        std::optional<Image> original = LoadPng(FramePng(folder / "frames", i));
        std::optional<Image> greyed = LoadPng(FramePng(folder / "grey", i));
        ASSERT_TRUE(original && greyed);
        ASSERT_EQ(greyed->width, original->width);
        ASSERT_EQ(greyed->height, original->height);
        size_t background = 0;
        size_t wrong = 0;
        for (int y = 0; y < original->height; ++y) {
            for (int x = 0; x < original->width; ++x) {
                // The unchanged export tells which pixels are background. The grey export could
                // not, as a grey pixel there might belong to a drawing.
                if ((original->At(x, y) & 0xFFFFFF) == FixtureBackground) {
                    ++background;
                    wrong += (greyed->At(x, y) & 0xFFFFFF) != WindowGrey;
                }
            }
        }
        // A picture without background pixels would make the next check pass without testing
        // anything.
        EXPECT_GT(background, 0u) << "picture " << i;
        EXPECT_EQ(wrong, 0u) << "picture " << i << " of " << background << " background pixels";
    }
}

TEST_F(Qvnexport, FolderIsMadeWithItsParentsAndMayEndWithASlash) {
    std::vector<Shown> list = ExportFolder(QVN_FIXTURE_MOVIE, "frames");
    ASSERT_FALSE(list.empty());
    // The first name needs two folders made above the last one. The second has a dot, like a file
    // name with an extension, and the slash at its end marks it as a folder.
    for (const char* name : {"made/for/it", "frames.v2/"}) {
        SCOPED_TRACE(name);
        fs::path out = folder / name;
        ToolRun run = Export({QVN_FIXTURE_MOVIE, "-o", out.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadText(out / "frames.json"), ReadText(folder / "frames" / "frames.json"));
        for (size_t i = 1; i <= list.size(); ++i) {
            // Compared byte for byte, not by pixels: the same movie must export to identical files
            // wherever they are written.
            EXPECT_EQ(ReadText(FramePng(out, i)), ReadText(FramePng(folder / "frames", i))) << i;
        }
    }
}

TEST_F(Qvnexport, GifReadsBackAsTheFramesWithTheirDisplayTimes) {
    std::vector<Shown> list = ExportFolder(QVN_FIXTURE_MOVIE, "frames");
    ASSERT_FALSE(list.empty());
    fs::path gifPath = folder / "movie.gif";
    ToolRun run = Export({QVN_FIXTURE_MOVIE, "-o", gifPath.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::optional<GifPictures> gif = ReadGif(gifPath);
    ASSERT_TRUE(gif);
    // Must hold before the loop, which uses the same index in the GIF and the list.
    ASSERT_EQ(gif->frames.size(), list.size());
    // The animation plays to its end: its last frame counts as shown for one interval.
    EXPECT_EQ(gif->delays, ExpectedDelays(list, list.back().time + FixtureInterval()));
    for (size_t i = 0; i < list.size(); ++i) {
        std::optional<Image> png = LoadPng(FramePng(folder / "frames", i + 1));
        if (png) {
            EXPECT_EQ(Mismatch(gif->frames[i], *png), "") << "picture " << i;
        }
    }
}

TEST_F(Qvnexport, PngIsTheLastFrameAndScaleRepeatsEveryPixel) {
    std::vector<Shown> list = ExportFolder(QVN_FIXTURE_MOVIE, "frames");
    ASSERT_FALSE(list.empty());
    std::optional<Image> last = LoadPng(FramePng(folder / "frames", list.size()));
    ASSERT_TRUE(last);

    fs::path png = folder / "last.png";
    ToolRun run = Export({QVN_FIXTURE_MOVIE, "-o", png.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::optional<Image> single = LoadPng(png);
    ASSERT_TRUE(single);
    EXPECT_EQ(Mismatch(*single, *last), "");
    fs::path piped = folder / "piped.png";
    // With "-" as FILE the movie is read from standard input, which Run connects to the file in
    // its last argument. The picture must come out the same to the byte.
    run = Run(QVNEXPORT_PROGRAM, {"-", "-o", piped.string()}, QVN_FIXTURE_MOVIE);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadText(piped), ReadText(png));

    Image doubled;
    doubled.width = last->width * 2;
    doubled.height = last->height * 2;
    for (int y = 0; y < doubled.height; ++y) {
        for (int x = 0; x < doubled.width; ++x) {
            // Integer division sends each 2 by 2 block back to one source pixel: (4, 2), (5, 2),
            // (4, 3) and (5, 3) all take (2, 1). Pixels are appended row by row, so y has to be
            // the outer loop.
            doubled.pixels.push_back(last->At(x / 2, y / 2));
        }
    }
    fs::path big = folder / "big.png";
    run = Export({QVN_FIXTURE_MOVIE, "-o", big.string(), "--scale", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::optional<Image> scaled = LoadPng(big);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(Mismatch(*scaled, doubled), "");

    fs::path bigGif = folder / "big.gif";
    run = Export({QVN_FIXTURE_MOVIE, "-o", bigGif.string(), "--scale", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::optional<GifPictures> gif = ReadGif(bigGif);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frames.size(), list.size());
    EXPECT_EQ(gif->width, doubled.width);
    EXPECT_EQ(gif->height, doubled.height);
    // The last canvas is the sum of all pictures, so a scaled picture put at a wrong offset can
    // show up here too.
    EXPECT_EQ(Mismatch(gif->frames.back(), doubled), "");
}

TEST_F(Qvnexport, LoopsShowTheLoopAgainUntilTheLastPass) {
    fs::path movie = Variant("looping", {{"loop", true}});
    std::vector<Shown> once = ExportFolder(movie, "once");
    // A movie that loops still gives one pass unless --loops asks for more.
    ASSERT_EQ(once.size(), static_cast<size_t>(FixtureFrameCount()));

    std::vector<Shown> twice = ExportFolder(movie, "twice", {"--loops", "2"});
    // A loop goes on from frame 6 after the last frame.
    std::vector<int> numbers;
    for (const Shown& shown : twice) {
        numbers.push_back(shown.frame);
    }
    std::vector<int> expected;
    for (int n = 1; n <= FixtureFrameCount(); ++n) {
        expected.push_back(n);
    }
    for (int n = 6; n <= FixtureFrameCount(); ++n) {
        expected.push_back(n);
    }
    // With N frames the second pass adds N - 5, since it begins at frame 6. Asserted, as the
    // checks that follow rely on the order.
    ASSERT_EQ(numbers, expected);
    for (size_t i = 0; i < twice.size(); ++i) {
        // The count runs on through the second pass, so its pictures get file names of their own.
        EXPECT_EQ(twice[i].shown, static_cast<int>(i + 1));
    }
    // The step from the last frame back to frame 6 takes one interval like any other.
    ExpectOnTheInterval(twice, 0, twice.size());
    ExpectFramesMatchReferences(folder / "twice", twice);

    // The last frame lasts until the frame that would have begun the next pass.
    fs::path gifPath = folder / "twice.gif";
    ToolRun run = Export({movie.string(), "-o", gifPath.string(), "--loops", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::optional<GifPictures> gif = ReadGif(gifPath);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->delays, ExpectedDelays(twice, twice.back().time + FixtureInterval()));
}

// Extra options and the least wait they must lead to, in milliseconds. The case without options
// pins the default of 1000.
struct HoldCase {
    std::vector<std::string> options;
    uint32_t wait;
};

TEST_F(Qvnexport, HoldIsReleasedByAClickAfterTheHoldTime) {
    fs::path movie = Variant("holding", {{"hold", true}});
    for (const HoldCase& hold : {HoldCase{{}, 1000}, HoldCase{{"--hold-ms", "300"}, 300}}) {
        SCOPED_TRACE(hold.wait);
        std::string name = "hold" + std::to_string(hold.wait);
        std::vector<Shown> list = ExportFolder(movie, name, hold.options);
        ASSERT_EQ(list.size(), static_cast<size_t>(FixtureFrameCount()));
        // Playing stops after frame 6 until the click, then goes on at the movie timer's
        // next tick (every 20 ms).
        ExpectOnTheInterval(list, 0, 6);
        // Index 5 is frame 6, where playing stops, and index 6 is the first frame after the click.
        // The bounds below allow one timer tick: a hold of 300 ms may show as 300 to 319.
        uint32_t waited = list[6].time - list[5].time;
        EXPECT_GE(waited, hold.wait);
        EXPECT_LT(waited, hold.wait + 20);
        // After the release the frames keep their interval counted from the late frame; the time
        // lost is not made up.
        ExpectOnTheInterval(list, 6, list.size());
        ExpectFramesMatchReferences(folder / name, list);
    }
}

TEST_F(Qvnexport, UntilCutsTheRecordingBeforeThatTime) {
    std::vector<Shown> full = ExportFolder(QVN_FIXTURE_MOVIE, "full");
    ASSERT_EQ(full.size(), static_cast<size_t>(FixtureFrameCount()));
    // Between two frames, with an end that rounds up; and exactly when a frame is due.
    for (uint32_t until : {full[3].time + 35, full[3].time}) {
        SCOPED_TRACE(until);
        std::vector<Shown> expected;
        for (const Shown& shown : full) {
            // A frame due exactly at the limit is left out: with the limit at full[3].time three
            // frames remain, with 35 ms more the fourth is in.
            if (shown.time < until) {
                expected.push_back(shown);
            }
        }
        std::string name = "until" + std::to_string(until);
        std::vector<Shown> cut =
            ExportFolder(QVN_FIXTURE_MOVIE, name, {"--until-ms", std::to_string(until)});
        ASSERT_EQ(cut.size(), expected.size());
        for (size_t i = 0; i < cut.size(); ++i) {
            EXPECT_EQ(cut[i].frame, expected[i].frame);
            EXPECT_EQ(cut[i].time, expected[i].time);
        }
        fs::path gifPath = folder / (name + ".gif");
        ToolRun run = Export(
            {QVN_FIXTURE_MOVIE, "-o", gifPath.string(), "--until-ms", std::to_string(until)});
        ASSERT_EQ(run.status, 0) << run.err;
        std::optional<GifPictures> gif = ReadGif(gifPath);
        ASSERT_TRUE(gif);
        // The last picture ends at the limit, not after a full interval. Were frame 4 shown at 400
        // ms and the limit 435, it would run from 40 to 44 hundredths, a delay of 4.
        EXPECT_EQ(gif->delays, ExpectedDelays(cut, until));
    }
}

// The 16-bit samples of a wave file, read as the player reads sound files.
std::shared_ptr<const win::audio::Wave> LoadWave(const fs::path& path) {
    win::mci::DecodedWave decoded = win::mci::LoadWaveFile(path);
    // The error is recorded without ending the test; callers then assert that there is a wave
    // before they use it.
    EXPECT_EQ(decoded.error, win::mci::WaveError::None) << path;
    return decoded.wave;
}

TEST_F(Qvnexport, SoundtrackHoldsTheDemoSoundsFromTheFramesThatPlayedThem) {
    fs::path track = folder / "demo.wav";
    std::vector<Shown> list = ExportFolder(
        QVN_DEMO_MOVIE, "demo", {"--audio", track.string(), "--sounds", QVN_DEMO_SOUNDS});
    ASSERT_FALSE(list.empty());
    auto mixed = LoadWave(track);
    ASSERT_TRUE(mixed);
    // With one channel a sample index is also a frame index, which the arithmetic below relies on.
    // The sources are checked for the same reason.
    ASSERT_EQ(mixed->channels, 1);

    // The frames that start a sound, in the order shown (the demo plays one pass).
    nlohmann::json demo = ReadJson(QVN_DEMO_JSON);
    std::vector<std::pair<uint32_t, int>> starts; // time, sound number
    for (const Shown& shown : list) {
        for (const nlohmann::json& frame : demo["frames"]) {
            // A frame without a "sound" key counts as 0, which means that it starts none.
            if (frame["number"] == shown.frame && frame.value("sound", 0) != 0) {
                starts.push_back({shown.time, frame["sound"].get<int>()});
            }
        }
    }
    // Two starts cover both branches below: the first sound has a successor that may cut it off,
    // the second runs to its own end.
    ASSERT_EQ(starts.size(), 2u);

    auto sampleAt = [&](uint32_t milliseconds) {
        // Multiplied in 64 bits, since at 44100 samples a second a 32-bit product would overflow
        // after about 97 seconds. The result is rounded down: 250 ms at 22050 is sample 5512.
        return static_cast<size_t>(uint64_t{milliseconds} * mixed->sampleRate / 1000);
    };
    // Silence until the first sound.
    size_t first = sampleAt(starts[0].first);
    ASSERT_LT(first, mixed->samples.size());
    for (size_t i = 0; i < first; ++i) {
        // ASSERT stops at the first wrong sample instead of reporting thousands.
        ASSERT_EQ(mixed->samples[i], 0) << "sample " << i;
    }
    for (size_t s = 0; s < starts.size(); ++s) {
        SCOPED_TRACE(starts[s].second);
        auto source =
            LoadWave(fs::path(QVN_DEMO_SOUNDS) / (std::to_string(starts[s].second) + ".WAV"));
        ASSERT_TRUE(source);
        ASSERT_EQ(source->channels, 1);
        size_t begin = sampleAt(starts[s].first);
        // Until the next sound starts (which stops this one) or this one ends.
        size_t length = source->FrameCount() * mixed->sampleRate / source->sampleRate;
        size_t end = begin + length;
        if (s + 1 < starts.size()) {
            // The next sound stops this one after the whole source frames of the time
            // between them.
            uint64_t played = uint64_t{starts[s + 1].first - starts[s].first} *
                              static_cast<uint64_t>(source->sampleRate) / 1000;
            // Rounding to whole source frames first can end a sound a sample early. At 11025 to
            // 22050 samples a second and 300 ms, 3307 source frames give 6614 samples, where the
            // time alone would give 6615. The minimum covers a sound that is over before the next
            // begins.
            end = std::min(end, begin + static_cast<size_t>(played) * mixed->sampleRate /
                                            source->sampleRate);
        }
        // The full length is asked for, even of a sound that is cut off. It also keeps the loop
        // below within the samples.
        ASSERT_LE(begin + length, mixed->samples.size()) << "the soundtrack ends inside the sound";
        size_t differing = 0;
        for (size_t i = begin; i < end; ++i) {
            // Samples are repeated, not interpolated: from 11025 to 22050 a second, output samples
            // 0 and 1 take source sample 0, and 2 and 3 take sample 1.
            size_t from = (i - begin) * static_cast<size_t>(source->sampleRate) / mixed->sampleRate;
            differing += mixed->samples[i] != source->samples[from];
        }
        EXPECT_EQ(differing, 0u) << "of " << end - begin << " samples from " << begin;
    }
}

TEST_F(Qvnexport, ProgressGoesToATerminalOnly) {
    fs::path out = folder / "piped.png";
    ToolRun piped = Export({QVN_FIXTURE_MOVIE, "-o", out.string()});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, "");

    // On a terminal the bar shows the frames as they come, and is cleared at the end.
    fs::path shown = folder / "shown.png";
    // Standard output is sent away, so what the terminal receives is the exporter's standard
    // error. The paths are quoted because a shell reads the line.
    std::string command = Quoted(QVNEXPORT_PROGRAM) + " " + Quoted(QVN_FIXTURE_MOVIE) + " -o " +
                          Quoted(shown.string()) + " >/dev/null";
    int terminal = -1;
    pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) {
        // The checks of the piped run above have been made by now; the skip gives up just the
        // terminal part.
        GTEST_SKIP() << "no pseudo-terminal to be had here: " << std::strerror(errno);
    }
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. The child is a copy of the test program and must leave at
        // once, without running further tests or flushing the parent's buffered output a second
        // time. 127 then fails the status check.
        _exit(127);
    }
    std::string text;
    char buffer[4096];
    // Linux ends the reading of a pseudo-terminal with an error once the other side is closed, not
    // with 0, so the loop stops on both. It has to come before waitpid: a child blocked on a full
    // terminal buffer would not exit.
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(got));
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    std::string last = "frame " + std::to_string(FixtureFrameCount()) + " of " +
                       std::to_string(FixtureFrameCount());
    EXPECT_NE(text.find("qvnexport: ["), std::string::npos) << text;
    EXPECT_NE(text.find(last), std::string::npos) << text;
    // A carriage return and the sequence that erases to the end of the line: this is how the bar
    // is cleared.
    EXPECT_NE(text.rfind("\r\33[K"), std::string::npos) << text;
    // The bar is redrawn in place on one line; a newline would leave old bars standing on the
    // screen.
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
}

TEST_F(Qvnexport, TruncatedDemoPlaysTheFramesThatArrived) {
    std::vector<uint8_t> bytes = ReadBytes(QVN_DEMO_MOVIE);
    ASSERT_GT(bytes.size(), 1000u);
    // Keeps the first quarter of the file, as if the rest had not arrived.
    bytes.resize(bytes.size() / 4);
    fs::path cut = folder / "cut.qvn";
    WriteBytes(cut, bytes);
    // Both runs get the same options, so that the missing bytes are the one difference between
    // them.
    const std::vector<std::string> options = {"--until-ms", "3000", "--sounds", QVN_DEMO_SOUNDS};
    std::vector<Shown> whole = ExportFolder(QVN_DEMO_MOVIE, "whole", options);
    std::vector<std::string> arguments = {cut.string(), "-o", (folder / "part").string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ToolRun run = Export(arguments);
    // A truncated movie is still a success as long as some frames could be shown; the message goes
    // to standard error beside status 0.
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Shown> part = ReadFrameList(folder / "part");
    ASSERT_FALSE(part.empty());
    // Shows that the cut was felt, and makes every index into `part` valid for `whole` below.
    ASSERT_LT(part.size(), whole.size());
    // The file is all in and the next frame can never come: the recording stops there.
    EXPECT_EQ(run.err, "qvnexport: " + cut.string() + ": playing stopped after frame " +
                           std::to_string(part.back().frame) +
                           ": the file does not hold what the next frame needs\n");
    for (size_t i = 0; i < part.size(); ++i) {
        EXPECT_EQ(part[i].frame, whole[i].frame);
        EXPECT_EQ(part[i].time, whole[i].time);
        std::optional<Image> ours = LoadPng(FramePng(folder / "part", i + 1));
        std::optional<Image> theirs = LoadPng(FramePng(folder / "whole", i + 1));
        if (ours && theirs) {
            EXPECT_EQ(Mismatch(*ours, *theirs), "") << "shown " << i + 1;
        }
    }
}

TEST_F(Qvnexport, AFailedRunRemovesWhatItMadeButNothingThatWasThere) {
    fs::path kept = folder / "kept.png";
    WriteBytes(kept, {'o', 'l', 'd'});
    fs::path made = folder / "made.png";
    // Both runs fail on the soundtrack, whose folder does not exist. They differ in that kept.png
    // was there before the run and made.png was not.
    for (const fs::path& out : {kept, made}) {
        ToolRun run = Export({QVN_FIXTURE_MOVIE, "-o", out.string(), "--audio",
                              (folder / "missing" / "track.wav").string()});
        EXPECT_EQ(run.status, 1) << run.err;
    }
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(made));
}

// Fails: what is given, the status, and the reason after "qvnexport: NAME: " (NAME being
// the named file, or the output for a failure to write it). Usage errors give no file.
struct FailureCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // A function, since the cases are built before any test has its scratch folder; the path is
    // filled in when the test runs. `message` works the same way.
    std::function<std::vector<std::string>(const fs::path& folder)> arguments;
    int status;
    std::function<std::string(const fs::path& folder)> message;
};

// googletest finds this by the argument's type and prints the case by name; without it the
// parameter would be shown as raw bytes. It has to stay in the namespace of FailureCase.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

std::string Under(const fs::path& folder, const char* name) {
    return (folder / name).string();
}

// Adds the parameter to the fixture, so that the cases can use Export and the scratch folder.
class Failures : public Qvnexport, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, GiveTheirStatusAndOneClearMessageAndWriteNothing) {
    const FailureCase& c = GetParam();
    fs::create_directories(folder / "a folder");
    WriteBytes(folder / "empty.qvn", {});
    // A fixed seed, and a generator whose sequence the C++ standard lays down, give the same noise
    // on every run and platform.
    std::mt19937 generator(20240601);
    std::vector<uint8_t> noise(4096);
    for (uint8_t& byte : noise) {
        byte = static_cast<uint8_t>(generator());
    }
    WriteBytes(folder / "noise.qvn", noise);

    ToolRun run = Export(c.arguments(folder));
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    std::string expected = "qvnexport: " + c.message(folder) + "\n";
    // Status 2 marks a usage error, where more text follows the message, so only its beginning is
    // compared. For status 1 the message must be the whole of the error output.
    if (c.status == 2) {
        // The parser's own words, then where to read about usage.
        EXPECT_EQ(run.err.rfind(expected, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("qvnexport --help"), std::string::npos) << run.err;
    } else {
        EXPECT_EQ(run.err, expected);
    }
    // The output names the cases below use. "out" also catches a parent folder left behind by
    // out/frames, and "missing" a folder made for a file that should have failed.
    for (const char* name : {"out", "out.gif", "out.png", "out.jpg", "out.wav", "missing"}) {
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    }
}

// Arguments for a run with a file and an output below the scratch folder, followed by any further
// options. The cases that leave out the file or the output spell out their own.
std::vector<std::string> To(const fs::path& folder, std::string file, const char* out,
                            std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {std::move(file), "-o", Under(folder, out)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

INSTANTIATE_TEST_SUITE_P(
    Qvnexport, Failures,
    ::testing::Values(
        FailureCase{"NoFile",
                    [](const fs::path& f) {
                        return std::vector<std::string>{"-o", Under(f, "out")};
                    },
                    2, [](const fs::path&) { return std::string("FILE is required"); }},
        FailureCase{"NoOutput",
                    [](const fs::path&) { return std::vector<std::string>{QVN_FIXTURE_MOVIE}; }, 2,
                    [](const fs::path&) { return std::string("--output is required"); }},
        FailureCase{"UnknownOption",
                    [](const fs::path& f) { return To(f, QVN_FIXTURE_MOVIE, "out", {"--bogus"}); },
                    2,
                    [](const fs::path&) {
                        return std::string("The following argument was not expected: --bogus");
                    }},
        FailureCase{
            "ScaleZero",
            [](const fs::path& f) {
                return To(f, QVN_FIXTURE_MOVIE, "out", {"--scale", "0"});
            },
            2,
            [](const fs::path&) { return std::string("--scale: Value 0 not in range 1 to 16"); }},
        FailureCase{"LoopsZero",
                    [](const fs::path& f) {
                        return To(f, QVN_FIXTURE_MOVIE, "out", {"--loops", "0"});
                    },
                    2,
                    [](const fs::path&) {
                        return std::string("--loops: Value 0 not in range 1 to 1000000");
                    }},
        FailureCase{"GdiScriptsBesideAGif",
                    [](const fs::path& f) {
                        // Scripts go beside the pictures of a folder, so asking for them with a
                        // single GIF is refused as a usage error before anything is written.
                        return To(f, QVN_FIXTURE_MOVIE, "out.gif", {"--gdi-scripts"});
                    },
                    2,
                    [](const fs::path&) {
                        return std::string("--gdi-scripts writes a script beside each picture "
                                           "of a folder, at scale 1");
                    }},
        FailureCase{"UnknownOutputKind",
                    [](const fs::path& f) { return To(f, QVN_FIXTURE_MOVIE, "out.jpg"); }, 2,
                    [](const fs::path& f) {
                        return Under(f, "out.jpg") +
                               ": not a kind of output this tool writes: give OUT.gif, OUT.png or "
                               "a folder (a folder's name may end with '/')";
                    }},
        FailureCase{
            "MissingFile", [](const fs::path& f) { return To(f, Under(f, "none.qvn"), "out"); }, 1,
            [](const fs::path& f) { return Under(f, "none.qvn") + ": No such file or directory"; }},
        FailureCase{"Directory",
                    [](const fs::path& f) { return To(f, Under(f, "a folder"), "out.gif"); }, 1,
                    [](const fs::path& f) { return Under(f, "a folder") + ": is a directory"; }},
        FailureCase{"EmptyFile",
                    [](const fs::path& f) { return To(f, Under(f, "empty.qvn"), "out"); }, 1,
                    [](const fs::path& f) {
                        // The file opens without trouble, so the failure shows up only after
                        // playing: status 1, not 2. The random bytes end the same way.
                        return Under(f, "empty.qvn") + ": no frame reached the window";
                    }},
        FailureCase{"RandomBytes",
                    [](const fs::path& f) { return To(f, Under(f, "noise.qvn"), "out.png"); }, 1,
                    [](const fs::path& f) {
                        return Under(f, "noise.qvn") + ": no frame reached the window";
                    }},
        FailureCase{
            "GifIntoAMissingFolder",
            [](const fs::path& f) { return To(f, QVN_FIXTURE_MOVIE, "missing/out.gif"); }, 1,
            [](const fs::path& f) { return Under(f, "missing/out.gif") + ": cannot be created"; }},
        FailureCase{"PngIntoAMissingFolder",
                    [](const fs::path& f) { return To(f, QVN_FIXTURE_MOVIE, "missing/out.png"); },
                    1,
                    [](const fs::path& f) {
                        return Under(f, "missing/out.png") + ": No such file or directory";
                    }},
        FailureCase{
            "FramesAndASoundtrackIntoAMissingFolder",
            [](const fs::path& f) {
                // Two levels of folders are made for the pictures before the soundtrack fails, and
                // the test expects both to be gone. The message names the soundtrack, not the
                // folder.
                return To(f, QVN_FIXTURE_MOVIE, "out/frames",
                          {"--audio", Under(f, "missing/out.wav")});
            },
            1,
            [](const fs::path& f) { return Under(f, "missing/out.wav") + ": cannot be created"; }},
        FailureCase{
            "SoundtrackIntoAMissingFolder",
            [](const fs::path& f) {
                return To(f, QVN_FIXTURE_MOVIE, "out.png",
                          {"--audio", Under(f, "missing/out.wav")});
            },
            1,
            [](const fs::path& f) { return Under(f, "missing/out.wav") + ": cannot be created"; }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
