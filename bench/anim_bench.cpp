// The animation engine's speed and memory.
//
// Targets:
// - DecodeTypicalStream: decoding runs at 1 GB/s or more for a 1 MB stream of typical
//   members (six shapes each) and frames, delivered in 1 KB chunks, every member built
//   and every allocation still passing the allocation gate. ParseOnly reads the same
//   records without building members, to tell reading from building apart.
// - ComposeFrame: one 640 x 480 frame of 50 placements of six-object members is composed
//   and copied well within the movie timer's 20 ms tick: the "tick_share" counter, the
//   time as a share of the tick, stays at 0.03 or under.
// - PlayLongStream: a non-looping stream of 10,000 frames keeps only the frames not yet
//   played; "live_frames_at_end" is 1 (the current frame) and "live_frames_midway" is
//   half the stream.
#include "src/player/animation.h"
#include "tests/src/player/player_environment.h"
#include "tests/src/player/stream_builder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using namespace testing_stream;
using testing_player::PlayerEnvironment;

// Six shapes of the kinds streams mostly hold, with patterns and pens.
BlockBuilder& TypicalMember(BlockBuilder& block, int number, int size) {
    ObjectFields f{
        0, 0, static_cast<int>(size - 1), static_cast<int>(size - 1), 35, 210, 255, 0, 12, 12, 1};
    ObjectFields patterned{2, 2, size / 2, size / 2, 5, 180, 37, 0, 22, 0, 2};
    return block.Member(number, size, size)
        .Rect(f)
        .Oval(patterned)
        .Polygon(f, {{0, 0},
                     {static_cast<int>(size - 1), 3},
                     {static_cast<int>(size / 2), static_cast<int>(size - 1)},
                     {2, static_cast<int>(size / 3)}})
        .RoundRect(patterned, 6, 6)
        .Line(f)
        .Arc(f, 120, 30);
}

// About 1 MB: every block has a frame of 12 placements and brings two new members, which
// later frames place.
Bytes TypicalStream(size_t targetSize, int castCount = 16000) {
    HeaderFields h;
    h.width = 320;
    h.height = 240;
    h.castCount = castCount;
    h.frameCount = 8000;
    Bytes stream = Header(Form::Long, h);
    for (int k = 1; stream.size() < targetSize && k <= h.frameCount; ++k) {
        BlockBuilder block(Form::Long);
        block.Frame(k);
        for (int p = 0; p < 12; ++p) {
            if (p % 3 == 2) {
                block.Repeat();
            } else {
                block.Place(1 + (2 * k + p) % (2 * k), (p * 23) % 300, (p * 17) % 220);
            }
        }
        TypicalMember(block, 2 * k - 1, 48);
        TypicalMember(block, 2 * k, 32);
        Bytes bytes = block.Build();
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    return stream;
}

// Feeds a stream behind its header to an animation in chunks, as the stream intake does.
void FeedInChunks(Animation& animation, const Bytes& stream, size_t chunk) {
    for (size_t at = 20; at < stream.size(); at += chunk) {
        const size_t length = std::min(chunk, stream.size() - at);
        animation.FeedData(stream.data() + at, static_cast<int32_t>(length));
    }
}

void DecodeTypicalStream(benchmark::State& state) {
    PlayerEnvironment environment;
    const Bytes stream = TypicalStream(1 << 20);
    const Bytes header(stream.begin(), stream.begin() + 20);
    for (auto _ : state) {
        // Building the animation from its header (palette, offscreen map, tables) is not
        // decoding, and neither is destroying what was decoded, nor the allocator's tidying
        // of the many small blocks just freed, which a large allocation sets off at once.
        state.PauseTiming();
        auto animation = environment.Load(header);
        state.ResumeTiming();
        FeedInChunks(*animation, stream, 1024);
        state.PauseTiming();
        benchmark::DoNotOptimize(animation->FrameAt(1));
        animation.reset();
        benchmark::DoNotOptimize(std::make_unique<char[]>(1 << 20).get());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(stream.size()));
}
BENCHMARK(DecodeTypicalStream)->Unit(benchmark::kMillisecond);

// The same stream with a cast table of no entries: every member record is read over and
// none is built, which leaves the reading of the records and the frames.
void ParseOnly(benchmark::State& state) {
    PlayerEnvironment environment;
    const Bytes stream = TypicalStream(1 << 20, 0);
    const Bytes header(stream.begin(), stream.begin() + 20);
    for (auto _ : state) {
        state.PauseTiming();
        auto animation = environment.Load(header);
        state.ResumeTiming();
        FeedInChunks(*animation, stream, 1024);
        state.PauseTiming();
        animation.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(stream.size()));
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

void ComposeFrame(benchmark::State& state) {
    PlayerEnvironment environment;
    HeaderFields h;
    h.width = 640;
    h.height = 480;
    h.castCount = 50;
    h.frameCount = 1;
    Bytes stream = Header(Form::Long, h);
    BlockBuilder block(Form::Long);
    block.Frame(1);
    for (int p = 0; p < 50; ++p) {
        block.Place(1 + p, (p % 10) * 60, (p / 10) * 90);
    }
    for (int m = 1; m <= 50; ++m) {
        TypicalMember(block, m, 96);
    }
    Bytes bytes = block.Build();
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    auto animation = environment.Load(stream);
    const win::RECT bounds = animation->GetBounds();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(animation->RenderFrame(1, bounds));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["tick_share"] = seconds / static_cast<double>(state.iterations()) / 0.020;
}
BENCHMARK(ComposeFrame)->Unit(benchmark::kMillisecond);

void PlayLongStream(benchmark::State& state) {
    PlayerEnvironment environment;
    constexpr int Frames = 10000;
    HeaderFields h;
    h.width = 64;
    h.height = 48;
    h.frameRate = 255;
    h.frameCount = Frames;
    Bytes stream = Header(Form::Long, h);
    for (int k = 1; k <= Frames; ++k) {
        BlockBuilder block(Form::Long);
        block.Frame(k).Place(1, k % 60, 0).Repeat().Repeat();
        if (k == 1) {
            block.Member(1, 4, 4).Rect({});
        }
        Bytes bytes = block.Build();
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    auto live = [](const Animation& animation) {
        int count = 0;
        for (int k = 1; k <= animation.FrameCount(); ++k) {
            count += animation.FrameAt(k) != nullptr;
        }
        return count;
    };
    int midway = 0;
    int atEnd = 0;
    for (auto _ : state) {
        auto animation = environment.Load(stream);
        const win::RECT bounds = animation->GetBounds();
        while (true) {
            environment.clock.Advance(3);
            if (animation->AdvanceFrame(bounds) == 0) {
                break;
            }
            if (animation->CurrentFrame() == Frames / 2) {
                midway = live(*animation);
            }
        }
        atEnd = live(*animation);
    }
    state.counters["live_frames_midway"] = midway;
    state.counters["live_frames_at_end"] = atEnd;
}
BENCHMARK(PlayLongStream)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
