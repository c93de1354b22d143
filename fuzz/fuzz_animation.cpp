// Feeds arbitrary bytes to an Animation in chunks of arbitrary sizes, then renders every
// frame it decoded and plays it for a while on a virtual clock. The first input byte
// seeds the chunk sizes; the rest is the stream.
#include "platform/afx/afxwin.h"
#include "platform/kernel/termination.h"
#include "platform/mmsystem/mci_service.h"
#include "platform/windows.h"
#include "src/player/animation.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A fatal report leaves the harness by this exception, as the process would end.
struct FatalStop {};

struct Environment {
    win::VirtualClock clock{1000};
    win::RecordingPresenter presenter;
    win::CWnd window;

    Environment() {
        win::SetClock(&clock);
        win::SetMessageBoxPresenter(&presenter);
        win::SetAbnormalTerminationHandler([] { throw FatalStop{}; });
        win::HWND handle =
            win::CreateWindow("BUTTON", "", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 640, 480,
                              win::HWND(), win::HMENU(), win::HINSTANCE(), nullptr);
        window.Attach(handle);
    }
};

Environment& Shared() {
    static Environment* environment = new Environment;
    return *environment;
}

// Chunk sizes from 1 to 64, or now and then up to 4096, from a small linear generator.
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

void Play(const uint8_t* stream, size_t size, uint8_t seed) {
    Environment& environment = Shared();
    ChunkSizes sizes(seed);
    size_t position = 0;
    size_t first = sizes.Next() % (size + 1);
    auto animation =
        std::make_unique<Animation>(stream, static_cast<int32_t>(first), environment.window);
    animation->ResetPlayback();
    position = first;
    while (position < size) {
        size_t chunk = sizes.Next();
        if (chunk > size - position) {
            chunk = size - position;
        }
        animation->FeedData(stream + position, static_cast<int32_t>(chunk));
        position += chunk;
    }

    const win::RECT bounds = animation->GetBounds();
    for (int n = 1; n <= animation->FrameCount() && n <= 512; ++n) {
        animation->RenderFrame(static_cast<int16_t>(n), bounds);
    }
    for (int tick = 0; tick < 200; ++tick) {
        environment.clock.Advance(20);
        if (animation->AdvanceFrame(bounds) == 0) {
            break;
        }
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
    try {
        Play(data + 1, size - 1, data[0]);
    } catch (const FatalStop&) {
    }
    Shared().presenter.shown.clear();
    win::mci::CloseAllDevices();
    return 0;
}
