// Plays arbitrary bytes as a stream, the way the browser and the movie window drive an
// Animation: the stream arrives in chunks of arbitrary sizes, the timer ticks now and then
// while it arrives and then for a bounded stretch of virtual time, a held animation is
// released by a click, and a repaint or a frame drawn out of turn comes in between. Now
// and then one allocation of the plug-in is refused, so the memory message paths run too.
//
// The first input byte seeds every choice; the rest is the stream, played as it is: a
// header may ask for any size, and an offscreen map too large for the memory there is
// must end in the plug-in's memory message, not in a giant allocation (the timed run
// limits every single allocation). The movie window is small and made once, so each input
// costs what its own frames cost.
#include "platform/gdi/display.h"
#include "platform/kernel/memory_budget.h"
#include "platform/kernel/termination.h"
#include "platform/mmsystem/mci_service.h"
#include "src/player/animation.h"
#include "tests/src/player/failing_allocation.h"
#include "tests/src/player/player_environment.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// Timer ticks while the stream arrives, and after it has: together they bound the frames
// drawn for one input.
constexpr int MaxFeedTicks = 8;
constexpr int MaxPlayTicks = 24;
// The longest frame interval, that of a rate of 0 or 1: a tick this long always finds the
// next frame due.
constexpr uint32_t LongTick = 1000;
constexpr uint32_t ShortTick = 10;

// A fatal report leaves the harness by this exception, as the process would end.
struct FatalStop {};

testing_player::PlayerEnvironment& Environment() {
    static auto* environment = [] {
        win::SetAbnormalTerminationHandler([] { throw FatalStop{}; });
        // A machine of 2 MiB for bitmaps: offscreen maps up to about 700 x 700 are made and
        // drawn, larger headers take the plug-in's memory path, and any single allocation
        // past the fuzzer's malloc limit is a real finding.
        win::SetMemoryBudget(std::size_t{2} << 20);
        // A small window: every copy to it is presented to the display in full.
        auto* made = new testing_player::PlayerEnvironment(win::RECT{0, 0, 128, 96});
        made->InstallBrowser("C:\\NETSCAPE");
        return made;
    }();
    return *environment;
}

// The choices of one input, from a small linear generator seeded by its first byte.
class Choices {
public:
    explicit Choices(uint8_t seed) : state(seed * 2654435761u + 1) {}

    uint32_t Next() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
    // Chunk sizes from 1 to 64, and now and then up to 4096.
    size_t ChunkSize() {
        const uint32_t value = Next();
        return (value & 0x700) == 0 ? 1 + value % 4096 : 1 + value % 64;
    }
    bool OneIn(uint32_t n) { return Next() % n == 0; }

private:
    uint32_t state;
};

class Player {
public:
    Player(testing_player::PlayerEnvironment& environment, Choices& choices)
        : environment(environment), choices(choices) {}

    void Play(const uint8_t* stream, size_t size) {
        const size_t first = std::min(choices.ChunkSize(), size);
        animation =
            std::make_unique<Animation>(stream, static_cast<int32_t>(first), environment.window);
        animation->ResetPlayback();
        int feedTicks = 0;
        for (size_t position = first; position < size;) {
            const size_t chunk = std::min(choices.ChunkSize(), size - position);
            animation->FeedData(stream + position, static_cast<int32_t>(chunk));
            position += chunk;
            if (feedTicks < MaxFeedTicks && choices.OneIn(4)) {
                ++feedTicks;
                Tick();
            }
        }
        int holding = 0;
        for (int tick = 0; tick < MaxPlayTicks; ++tick) {
            if (Tick() == 0) {
                break;
            }
            // The user clicks a held animation after a while.
            if (animation->IsHolding() && animation->CurrentFrame() > 5 && ++holding == 3) {
                animation->ReleaseHold();
            }
        }
        // A frame out of turn, from before the first to past the last.
        const int frames = animation->FrameCount();
        const auto n = static_cast<int16_t>(static_cast<int>(choices.Next() % (frames + 3)) - 1);
        animation->RenderFrame(n, animation->GetBounds());
        animation->RepaintCurrentFrame(animation->GetBounds());
    }

private:
    // One timer tick, long enough for the next frame or too short for it, then the window's
    // messages, with now and then a repaint.
    int16_t Tick() {
        environment.clock.Advance(choices.OneIn(4) ? ShortTick : LongTick);
        const int16_t goesOn = animation->AdvanceFrame(animation->GetBounds());
        environment.Pump();
        if (choices.OneIn(8)) {
            animation->RepaintCurrentFrame(animation->GetBounds());
        }
        return goesOn;
    }

    testing_player::PlayerEnvironment& environment;
    Choices& choices;
    std::unique_ptr<Animation> animation;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    testing_player::PlayerEnvironment& environment = Environment();
    const size_t objectsBefore = win::gdi::LiveGdiObjectCount();
    bool fatal = false;
    Choices choices(data[0]);
    {
        // One input in eight has one of its first 64 allocations refused.
        std::optional<FailingAllocation> refusal;
        if (choices.OneIn(8)) {
            refusal.emplace(static_cast<int>(1 + choices.Next() % 64));
        }
        try {
            Player(environment, choices).Play(data + 1, size - 1);
        } catch (const FatalStop&) {
            fatal = true;
        }
    }
    // An animation gives back every GDI object it made; after a fatal stop the process
    // would have ended.
    if (!fatal && win::gdi::LiveGdiObjectCount() != objectsBefore) {
        std::fprintf(stderr, "GDI objects: %zu before the input, %zu after it\n", objectsBefore,
                     win::gdi::LiveGdiObjectCount());
        std::abort();
    }
    environment.presenter.shown.clear();
    environment.commands.clear();
    win::mci::CloseAllDevices();
    return 0;
}
