// The thumbnailer against the exporter's own frames: the first frame that shows something,
// fitted into the square by averaging (smaller) or repeating (larger) pixels, and nothing
// written for a file it cannot show.
#include "apps/media/png_file.h"
#include "tests/apps/tool_run.h"

#include <nlohmann/json.hpp>

namespace {

using namespace qvn::testing;
using qvn::media::Image;

class Qvnthumb : public ToolTest {
protected:
    // A failed read is recorded as a test failure but does not stop the test; the caller still
    // gets an image, perhaps an empty one.
    Image Png(const fs::path& path) {
        Image image;
        std::string error;
        EXPECT_TRUE(qvn::media::ReadPng(path.string(), &image, &error)) << path << ": " << error;
        return image;
    }
    // The exporter's frames of the file, at a scale.
    fs::path Frames(const fs::path& movie, const std::string& into, int scale = 1) {
        // Callers find the frames in the returned folder under five-digit numbers that start at
        // 00001.png.
        fs::path out = folder / into;
        ToolRun run = Run(QVNEXPORT_PROGRAM, {movie.string(), "-o", out.string() + "/", "--scale",
                                              std::to_string(scale)});
        EXPECT_EQ(run.status, 0) << run.err;
        return out;
    }
};

// True when all pixels equal the first. An empty image also counts as uniform: the predicate is
// then never called, so front() is not reached.
bool Uniform(const Image& image) {
    return std::all_of(image.pixels.begin(), image.pixels.end(),
                       [&](uint32_t pixel) { return pixel == image.pixels.front(); });
}

TEST_F(Qvnthumb, TheFirstFrameThatShowsSomething) {
    // The fixture with an empty frame put before its first.
    std::ifstream source(QVN_FIXTURE_JSON);
    nlohmann::json movie = nlohmann::json::parse(source);
    // The old frames move up by one before the new one goes in, so that number 1 is free and the
    // inserted frame is not renumbered itself.
    for (nlohmann::json& frame : movie["frames"]) {
        frame["number"] = frame["number"].get<int>() + 1;
    }
    movie["frames"].insert(
        movie["frames"].begin(),
        nlohmann::json{{"number", 1}, {"sound", 0}, {"placements", nlohmann::json::array()}});
    // The count is taken after the insertion, so it includes the blank frame.
    movie["frameCount"] = movie["frames"].size();
    std::ofstream(folder / "blank-first.json") << movie.dump();
    fs::path packed = folder / "blank-first.qvn";
    ToolRun pack =
        Run(QVNPACK_PROGRAM, {(folder / "blank-first.json").string(), "-o", packed.string()});
    ASSERT_EQ(pack.status, 0) << pack.err;

    fs::path frames = Frames(packed, "frames");
    // Checks the premise: the exporter too shows a single colour for frame 1. Otherwise a
    // thumbnail of frame 2 would prove nothing about skipping.
    ASSERT_TRUE(Uniform(Png(frames / "00001.png")));
    // 96 is the fixture's own width, so nothing is scaled and the thumbnail can be compared with
    // the exported frame pixel for pixel.
    ToolRun run =
        Run(QVNTHUMB_PROGRAM, {"-s", "96", packed.string(), (folder / "thumb.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // A successful run prints nothing on either stream.
    EXPECT_EQ(run.out + run.err, "");
    Image thumb = Png(folder / "thumb.png");
    Image second = Png(frames / "00002.png");
    EXPECT_EQ(thumb.width, 96);
    EXPECT_EQ(thumb.height, 64);
    EXPECT_TRUE(thumb.pixels == second.pixels);
}

TEST_F(Qvnthumb, FitsTheSquareWithItsAspectKept) {
    // The fixture is 96 x 64.
    Image frame = Png(Frames(QVN_FIXTURE_MOVIE, "frames") / "00001.png");
    // In a frame of one colour every average would equal every pixel, and the comparisons below
    // would pass whatever the scaling did.
    ASSERT_FALSE(Uniform(frame));

    ASSERT_EQ(Run(QVNTHUMB_PROGRAM, {"-s", "48", QVN_FIXTURE_MOVIE, (folder / "half.png").string()})
                  .status,
              0);
    Image half = Png(folder / "half.png");
    ASSERT_EQ(half.width, 48);
    ASSERT_EQ(half.height, 32);
    // Matches are counted and checked once, so a wrong scaler gives one failure with a number
    // instead of up to 1536 of them.
    int exact = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x) {
            uint32_t expected = 0;
            // Each channel is averaged by itself, so that no carry runs from one into the next.
            for (int shift : {16, 8, 0}) {
                uint32_t sum = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        sum += (frame.At(2 * x + dx, 2 * y + dy) >> shift) & 0xFF;
                    }
                }
                // Adding 2 before dividing by 4 rounds to the nearest value, halves upwards: a sum
                // of 41 gives 10, a sum of 42 gives 11.
                expected |= ((sum + 2) / 4) << shift;
            }
            exact += half.At(x, y) == expected ? 1 : 0;
        }
    }
    EXPECT_EQ(exact, 48 * 32) << "each pixel is the average of the four it covers";

    ASSERT_EQ(Run(QVNTHUMB_PROGRAM,
                  {"--size", "192", QVN_FIXTURE_MOVIE, (folder / "double.png").string()})
                  .status,
              0);
    // 192 is twice the fixture's width, so the exporter's frame at scale 2 must hold the same
    // pixels.
    Image twice = Png(Frames(QVN_FIXTURE_MOVIE, "twice", 2) / "00001.png");
    EXPECT_TRUE(Png(folder / "double.png").pixels == twice.pixels);

    ASSERT_EQ(Run(QVNTHUMB_PROGRAM, {QVN_FIXTURE_MOVIE, (folder / "default.png").string()}).status,
              0);
    Image fitted = Png(folder / "default.png");
    // Without a size option the square is 128 wide. The height is 64 * 128 / 96 = 85.33, which
    // becomes 85.
    EXPECT_EQ(fitted.width, 128);
    EXPECT_EQ(fitted.height, 85);
    ASSERT_EQ(
        Run(QVNTHUMB_PROGRAM, {"-s", "64", QVN_DEMO_MOVIE, (folder / "demo.png").string()}).status,
        0);
    Image demo = Png(folder / "demo.png");
    EXPECT_EQ(demo.width, 64);
    EXPECT_EQ(demo.height, 40);
}

TEST_F(Qvnthumb, NothingIsWrittenForAFileItCannotShow) {
    WriteBytes(folder / "empty.qvn", {});
    WriteBytes(folder / "noise.qvn", {0x13, 0x37, 0xC0, 0xDE, 0x00, 0xFF, 0x12, 0x34, 0x56, 0x78});
    fs::create_directories(folder / "folder.qvn");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // All cases but the one with the missing folder name this same output, and it is checked after
    // every run, so a file left by one case would show at once.
    const std::string out = (folder / "out.png").string();
    // Status 1 stands for a file that cannot be read, shown or written, and 2 for a wrong command
    // line. Messages are searched for as parts of the error output, so the scratch folder's path
    // before the name does not matter.
    const std::vector<Case> cases = {
        {{(folder / "missing.qvn").string(), out}, 1, "missing.qvn: No such file or directory"},
        {{(folder / "folder.qvn").string(), out}, 1, "folder.qvn: is a directory"},
        {{(folder / "empty.qvn").string(), out}, 1, "empty.qvn: no frame reached the window"},
        {{(folder / "noise.qvn").string(), out}, 1, "noise.qvn: no frame reached the window"},
        {{QVN_FIXTURE_MOVIE, (folder / "none" / "out.png").string()}, 1, "out.png: "},
        {{"-s", "0", QVN_FIXTURE_MOVIE, out}, 2, "Run 'qvnthumb --help' for usage."},
        {{QVN_FIXTURE_MOVIE}, 2, "OUTPUT is required"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.front());
        ToolRun run = Run(QVNTHUMB_PROGRAM, test.arguments);
        EXPECT_EQ(run.status, test.status);
        EXPECT_NE(run.err.find(test.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out));
        // The tool must not create the missing folder of an output path either.
        EXPECT_FALSE(fs::exists(folder / "none"));
    }
    // A picture already there stays as it was.
    WriteBytes(out, {'o', 'l', 'd'});
    // The noise file fails only once it is read as a movie, and even then the existing output must
    // not have been emptied.
    EXPECT_EQ(Run(QVNTHUMB_PROGRAM, {(folder / "noise.qvn").string(), out}).status, 1);
    EXPECT_EQ(ReadText(out), "old");
}

} // namespace
