// Feeds arbitrary bytes to an Animation in chunks of arbitrary sizes, then renders every
// frame it decoded and plays it for a while on a virtual clock. The first input byte
// seeds the chunk sizes; the rest is the stream.
#include "platform/kernel/termination.h"
#include "platform/mmsystem/mci_service.h"
#include "src/player/animation.h"
#include "src/stream/header.h"
#include "tests/src/player/player_environment.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A fatal report leaves the harness by this exception, as the process would end.
struct FatalStop {};

testing_player::PlayerEnvironment& Environment() {
    static auto* environment = [] {
        win::SetAbnormalTerminationHandler([] { throw FatalStop{}; });
        // A small window: every copy to it is presented to the display in full.
        auto* made = new testing_player::PlayerEnvironment(win::RECT{0, 0, 128, 96});
        made->InstallBrowser("C:\\NETSCAPE");
        return made;
    }();
    return *environment;
}

// Chunk sizes from 1 to 64, and now and then up to 4096, from a small linear generator.
class ChunkSizes {
public:
    explicit ChunkSizes(uint8_t seed) : state(seed * 2654435761u + 1) {}
    size_t Next() {
        state = state * 1103515245u + 12345u;
        const uint32_t value = state >> 8;
        return (value & 0x700) == 0 ? 1 + value % 4096 : 1 + value % 64;
    }

private:
    uint32_t state;
};

// The platform makes offscreen bitmaps of up to 2^26 pixels, and filling one that large
// for every frame would leave no time for anything else: widths and heights above 511 are
// taken modulo 512 (negative ones, which make no bitmap, stay as they are).
void LimitSize(std::vector<uint8_t>& stream) {
    if (stream.size() < 2) {
        return;
    }
    const bool longForm = static_cast<int16_t>(ReadWordBE(stream.data())) >= LongFormFirstWord;
    for (size_t offset : {longForm ? size_t{10} : size_t{0}, longForm ? size_t{12} : size_t{2}}) {
        if (offset + 2 <= stream.size() &&
            static_cast<int16_t>(ReadWordBE(&stream[offset])) > 511) {
            stream[offset] &= 0x01;
        }
    }
}

void Play(const uint8_t* stream, size_t size, uint8_t seed) {
    testing_player::PlayerEnvironment& environment = Environment();
    ChunkSizes sizes(seed);
    const size_t first = std::min(sizes.Next(), size);
    auto animation =
        std::make_unique<Animation>(stream, static_cast<int32_t>(first), environment.window);
    animation->ResetPlayback();
    for (size_t position = first; position < size;) {
        const size_t chunk = std::min(sizes.Next(), size - position);
        animation->FeedData(stream + position, static_cast<int32_t>(chunk));
        position += chunk;
    }

    const win::RECT bounds = animation->GetBounds();
    for (int n = 1; n <= animation->FrameCount() && n <= 128; ++n) {
        animation->RenderFrame(static_cast<int16_t>(n), bounds);
    }
    for (int tick = 0; tick < 200; ++tick) {
        environment.clock.Advance(20);
        if (animation->AdvanceFrame(bounds) == 0) {
            break;
        }
        environment.Pump();
        if (tick == 50 && animation->IsHolding()) {
            animation->ReleaseHold();
        }
    }
    animation->RepaintCurrentFrame(bounds);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    std::vector<uint8_t> stream(data + 1, data + size);
    LimitSize(stream);
    try {
        Play(stream.data(), stream.size(), data[0]);
    } catch (const FatalStop&) {
    }
    Environment().presenter.shown.clear();
    Environment().commands.clear();
    win::mci::CloseAllDevices();
    return 0;
}
