/*
 * Tests the picture and sound files the media code writes, mostly by reading them back. PNG files
 * go through WritePng and ReadPng, while GIF files are read with giflib, so that the writer is
 * checked against an independent decoder. A GifWriter is opened with the picture size, given its
 * pictures in order and closed before the file is read. The soundtrack test mixes a log of played
 * sounds in memory, and the wave test checks only the size of its file. Pixels are 0x00RRGGBB
 * values in rows from the top.
 */
#include "apps/media/gif_file.h"
#include "apps/media/png_file.h"
#include "apps/media/soundtrack.h"

#include <filesystem>
#include <gif_lib.h>
#include <gtest/gtest.h>

namespace {

using qvn::media::Image;

std::string TempPath(const std::string& name) {
    return (std::filesystem::path(testing::TempDir()) / name).string();
}

// The top left pixel gets b, not a, because its x + y is even. In a 4 x 4 picture the last pixel,
// at (3, 3), is b as well, which the GIF checks rely on.
Image Checker(int width, int height, uint32_t a, uint32_t b) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.push_back(((x + y) & 1) ? a : b);
        }
    }
    return image;
}

TEST(Media, PngKeepsPixelsExactly) {
    Image image = Checker(5, 3, 0x00A6CAF0, 0x00123456);
    std::string path = TempPath("checker.png");
    std::string error;
    ASSERT_TRUE(qvn::media::WritePng(image, path, &error)) << error;
    Image back;
    ASSERT_TRUE(qvn::media::ReadPng(path, &back, &error)) << error;
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, image.pixels);
}

TEST(Media, ScalingRepeatsPixels) {
    // The two pixels are 2 and 1 in that order; scaled by 3, columns 0 to 2 repeat the first and
    // columns 3 to 5 the second.
    Image image = Checker(2, 1, 1, 2);
    Image big = image.Scaled(3);
    ASSERT_EQ(big.width, 6);
    ASSERT_EQ(big.height, 3);
    EXPECT_EQ(big.At(0, 2), image.At(0, 0));
    EXPECT_EQ(big.At(2, 1), image.At(0, 0));
    EXPECT_EQ(big.At(3, 0), image.At(1, 0));
}

// Reads the GIF back with giflib and returns each frame's delay and first pixel colour.
struct GifFrame {
    // In hundredths of a second, the unit of the GIF format.
    int delay;
    // This and lastPixel belong to the rectangle stored for the frame, which can be smaller than
    // the screen.
    uint32_t firstPixel;
    uint32_t lastPixel;
};
std::vector<GifFrame> ReadGif(const std::string& path, int* width, int* height) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    EXPECT_NE(gif, nullptr);
    std::vector<GifFrame> frames;
    // ASSERT macros cannot be used in a function that returns a value, so a failure gives an empty
    // list, and the callers stop at their check of its size. Width and height are then left as
    // they were.
    if (!gif || DGifSlurp(gif) == GIF_ERROR) {
        return frames;
    }
    *width = gif->SWidth;
    *height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        // Without a control block for the frame the delay stays 0, which no test here expects.
        DGifSavedExtensionToGCB(gif, i, &control);
        const SavedImage& saved = gif->SavedImages[i];
        // A frame's own colour table takes precedence over the one shared by the file.
        const ColorMapObject* map =
            saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
        auto colour = [&](int index) {
            const GifColorType& c = map->Colors[saved.RasterBits[index]];
            return static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 |
                   c.Blue;
        };
        frames.push_back({control.DelayTime, colour(0),
                          colour(saved.ImageDesc.Width * saved.ImageDesc.Height - 1)});
    }
    DGifCloseFile(gif, &code);
    return frames;
}

TEST(Media, GifKeepsFramesDelaysAndExactColours) {
    std::string path = TempPath("frames.gif");
    std::string error;
    qvn::media::GifWriter writer;
    ASSERT_TRUE(writer.Open(path, 4, 4, &error)) << error;
    ASSERT_TRUE(writer.Add(Checker(4, 4, 0x00A6CAF0, 0x00FFFBF0), 10, &error)) << error;
    ASSERT_TRUE(writer.Add(Checker(4, 4, 0x00112233, 0x00445566), 34, &error)) << error;
    // More than 256 colours: reduced to the nearest cube colours.
    Image many{4, 4, {}};
    // Sixteen neighbouring shades from 0x00FF0000 to 0x00FF000F. Of this frame the test checks
    // only the delay, given as 0.
    for (int i = 0; i < 16; ++i) {
        many.pixels.push_back(0x00FF0000u + static_cast<uint32_t>(i));
    }
    ASSERT_TRUE(writer.Add(many, 0, &error)) << error;
    ASSERT_TRUE(writer.Close(&error)) << error;
    int width = 0;
    int height = 0;
    auto frames = ReadGif(path, &width, &height);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(frames[0].delay, 10);
    EXPECT_EQ(frames[0].firstPixel, 0x00FFFBF0u);
    EXPECT_EQ(frames[0].lastPixel, 0x00FFFBF0u);
    EXPECT_EQ(frames[1].delay, 34);
    EXPECT_EQ(frames[1].firstPixel, 0x00445566u);
    EXPECT_EQ(frames[2].delay, 1) << "a delay below 1 is raised to 1";
}

TEST(Media, GifWithManyColoursUsesTheNearestCubeColour) {
    std::string path = TempPath("many.gif");
    std::string error;
    Image image{300, 1, {}};
    for (int i = 0; i < 300; ++i) {
        // The added red on odd pixels keeps all 300 colours different, more than the 256 a GIF
        // colour table can hold, so the writer cannot store them exactly.
        image.pixels.push_back(static_cast<uint32_t>(i) * 0x010101u / 2 + 0x00330000u * (i & 1));
    }
    // No other pixel has this colour. Each channel is expected to move from 0xF0 to 0xFF, the
    // nearest cube level, 15 away.
    image.pixels[0] = 0x00F0F0F0;
    qvn::media::GifWriter writer;
    ASSERT_TRUE(writer.Open(path, 300, 1, &error));
    ASSERT_TRUE(writer.Add(image, 5, &error)) << error;
    ASSERT_TRUE(writer.Close(&error));
    int width = 0;
    int height = 0;
    auto frames = ReadGif(path, &width, &height);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].firstPixel, 0x00FFFFFFu);
}

// Pictures of exactly 256 colours are stored with a palette, those of 257 as RGB: both
// come back exactly, and so does a picture of one colour.
TEST(Media, PngOfAnyNumberOfColoursKeepsPixelsExactly) {
    for (int colours : {1, 2, 17, 256, 257, 1000}) {
        Image image{40, 30, {}};
        for (int i = 0; i < image.width * image.height; ++i) {
            const auto k = static_cast<uint32_t>(i % colours);
            // The low byte of k goes to blue and the rest to red, so different k give different
            // colours: k = 256 is 0x00014000 and k = 0 is 0x00004000. The 1200 pixels are enough
            // for even 1000 colours to occur.
            image.pixels.push_back((k & 0xFF) | (k >> 8) << 16 | 0x00004000u);
        }
        std::string path = TempPath("colours.png");
        std::string error;
        ASSERT_TRUE(qvn::media::WritePng(image, path, &error)) << error;
        Image back;
        ASSERT_TRUE(qvn::media::ReadPng(path, &back, &error)) << error;
        EXPECT_EQ(back.pixels, image.pixels) << colours << " colours";
    }
}

// Each picture after the first stores only what changed; shown one over the other, as a
// viewer shows them, they are the pictures given, also one that repeats the one before.
TEST(Media, GifPicturesAfterTheFirstHoldOnlyTheirChangedRectangle) {
    Image first = Checker(20, 10, 0x00A6CAF0, 0x00FFFBF0);
    Image second = first;
    for (int y = 3; y < 6; ++y) {
        for (int x = 7; x < 12; ++x) {
            // This colour is not in the checker, so every pixel of the 5 x 3 block at (7, 3)
            // changes and the changed rectangle is exactly that block.
            second.pixels[static_cast<size_t>(y) * 20 + x] = 0x00102030;
        }
    }
    Image third = second;
    // Two single pixels in opposite corners stretch the changed rectangle over the whole picture.
    third.pixels[19] = 0x00FF0000;  // top right corner
    third.pixels[180] = 0x0000FF00; // bottom left corner
    // The repeated second picture changes nothing, yet must still be stored as a picture, expected
    // as 1 x 1 at the top left.
    const std::vector<Image> pictures = {first, second, second, third};
    std::string path = TempPath("changes.gif");
    std::string error;
    qvn::media::GifWriter writer;
    ASSERT_TRUE(writer.Open(path, 20, 10, &error)) << error;
    for (const Image& picture : pictures) {
        ASSERT_TRUE(writer.Add(picture, 5, &error)) << error;
    }
    ASSERT_TRUE(writer.Close(&error)) << error;

    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    ASSERT_NE(gif, nullptr);
    ASSERT_NE(DGifSlurp(gif), GIF_ERROR);
    ASSERT_EQ(gif->ImageCount, 4);
    const int expectedSizes[4][4] = {{0, 0, 20, 10}, {7, 3, 5, 3}, {0, 0, 1, 1}, {0, 0, 20, 10}};
    // Kept from one picture to the next, since each later one covers only part of it.
    std::vector<uint32_t> screen(200, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        const GifImageDesc& desc = saved.ImageDesc;
        EXPECT_EQ(desc.Left, expectedSizes[i][0]) << i;
        EXPECT_EQ(desc.Top, expectedSizes[i][1]) << i;
        EXPECT_EQ(desc.Width, expectedSizes[i][2]) << i;
        EXPECT_EQ(desc.Height, expectedSizes[i][3]) << i;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        ASSERT_NE(map, nullptr);
        // Each stored pixel overwrites the screen. Transparency and disposal are not looked at, so
        // a writer that began to use them would need a fuller replay here.
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                const GifColorType& c =
                    map->Colors[saved.RasterBits[static_cast<size_t>(y) * desc.Width + x]];
                screen[static_cast<size_t>(desc.Top + y) * 20 + desc.Left + x] =
                    static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 |
                    c.Blue;
            }
        }
        EXPECT_EQ(screen, pictures[static_cast<size_t>(i)].pixels) << "picture " << i;
    }
    DGifCloseFile(gif, &code);
}

std::shared_ptr<win::audio::Wave> Constant(int rate, int channels, int16_t value, size_t frames) {
    auto wave = std::make_shared<win::audio::Wave>();
    wave->sampleRate = rate;
    wave->channels = channels;
    // Samples are interleaved, one per channel in each frame. A constant value makes the mixing
    // test independent of how the rates are converted.
    wave->samples.assign(frames * channels, value);
    return wave;
}

TEST(Media, SoundtrackPlacesVoicesAtTheirTimesAndSaturates) {
    std::deque<win::audio::PlayedSound> log;
    win::audio::PlayedSound first;
    first.wave = Constant(11025, 1, 20000, 11025); // one second
    first.fromFrame = 0;
    first.toFrame = 11025;
    first.startTick = 1000 + 100;
    win::audio::PlayedSound second;
    second.wave = Constant(44100, 2, 20000, 44100);
    second.fromFrame = 22050; // its second half only
    second.toFrame = 44100;
    second.startTick = 1000 + 500;
    log.push_back(first);
    log.push_back(second);

    auto samples = qvn::media::MixSoundtrack(log, 1000, 200);
    const int rate = qvn::media::kSoundtrackRate;
    // 1.1 s at one sample per step of the rate: the 200 passed above does not cut off voices that
    // sound longer.
    ASSERT_EQ(samples.size(), static_cast<size_t>(rate * 11 / 10)) << "ends with the last voice";
    EXPECT_EQ(samples[rate / 10 - 1], 0) << "silent before the first voice";
    EXPECT_EQ(samples[rate / 10], 20000);
    EXPECT_EQ(samples[rate / 2 - 1], 20000);
    EXPECT_EQ(samples[rate / 2], 32767) << "two voices saturate";
    EXPECT_EQ(samples[rate - 1], 32767);
    EXPECT_EQ(samples[rate * 11 / 10 - 1], 20000) << "the first voice ended at 1.1 s";
}

TEST(Media, WaveFileHasAPcmHeader) {
    std::string path = TempPath("mix.wav");
    std::string error;
    ASSERT_TRUE(qvn::media::WriteWave(path, {1, -1, 300}, 22050, &error)) << error;
    // A 44-byte header and three samples of two bytes each.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 6u);
}

} // namespace
