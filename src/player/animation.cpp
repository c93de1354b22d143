#include "src/player/animation.h"

#include "platform/afx/afxwin.h"
#include "platform/kernel/profile.h"
#include "platform/windows.h"
#include "src/cast/cast_member.h"
#include "src/diag/report.h"
#include "src/imaging/colour_table.h"
#include "src/imaging/offscreen_map.h"
#include "src/imaging/palette.h"
#include "src/player/allocation.h"
#include "src/player/frame.h"
#include "src/plugin/module_instance.h"
#include "src/sound/sound_clip.h"
#include "src/stream/block_decoder.h"
#include "src/stream/header.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int PatternSheetResource = 107;
constexpr int FirstCursorResource = 109;
constexpr int SecondCursorResource = 110;
constexpr int16_t FirstCursorId = 109;
constexpr int16_t SecondCursorId = 110;
constexpr uint32_t CursorStep = 160;

// After the last frame a looping animation goes on with frame 6; the hold point is the
// same frame.
constexpr int16_t LoopRestart = 5;
constexpr int16_t HoldPoint = 5;

constexpr int SoundDirectorySize = 144;
constexpr win::BOOL ForegroundPalette = 0;
constexpr const char* SoundFolder = "\\PLUGINS\\QVN_WAV\\";

// A client drawing context of the window with the animation's palette realized in it, for
// as long as the object lives.
class RealizedWindowDC {
public:
    RealizedWindowDC(win::HWND window, win::HPALETTE palette)
        : window(window), dc(win::GetDC(window)) {
        win::SelectPalette(dc, palette, ForegroundPalette);
        win::RealizePalette(dc);
    }
    ~RealizedWindowDC() { win::ReleaseDC(window, dc); }
    RealizedWindowDC(const RealizedWindowDC&) = delete;
    RealizedWindowDC& operator=(const RealizedWindowDC&) = delete;

    win::HDC Handle() const { return dc; }

private:
    win::HWND window;
    win::HDC dc;
};

} // namespace

Animation::Animation(const uint8_t* bytes, int32_t length, win::CWnd& window)
    : window(window), palette(CreateAnimationPalette()) {
    if (!bytes || length < 0) {
        length = 0;
    }
    HeaderDecodeResult decoded = DecodeStreamHeader(bytes, length);
    if (!decoded.header) {
        // The header is still on its way: the bytes wait for the chunks that complete it.
        KeepPending(bytes, length);
        return;
    }
    Build(*decoded.header, bytes, length);
}

void Animation::Build(const StreamHeader& header, const uint8_t* bytes, int32_t length) {
    decodeState = DecodeState::Decoding;
    version = header.version;
    loopFlag = header.loopFlag;
    holdFlag = header.holdFlag;
    bounds = win::RECT{0, 0, header.width, header.height};

    RealizedWindowDC dc(WindowHandle(), palette);
    offscreenMap.reset(TryNew<OffscreenMap>(dc.Handle(), bounds, PatternSheetResource));
    if (!offscreenMap) {
        ReportMemoryShortage();
        return;
    }

    backgroundColour = ColourFromIndex(header.BackgroundIndex());
    frameRate = header.frameRate;

    const auto castEntries = static_cast<int16_t>(header.CastTableSize());
    castTable.reset(TryNewArray<std::unique_ptr<CastMember>>(static_cast<size_t>(castEntries)));
    if (!castTable) {
        ReportMemoryShortage();
        return;
    }
    castCount = castEntries;
    const auto frameEntries = static_cast<int16_t>(header.FrameTableSize());
    frameTable.reset(TryNewArray<std::unique_ptr<Frame>>(static_cast<size_t>(frameEntries)));
    if (!frameTable) {
        ReportMemoryShortage();
        return;
    }
    frameCount = frameEntries;

    currentFrame = 0;
    shownCursorId = 104;
    pendingData.reset();
    pendingLength = 0;
    lastFrameTime = 0;
    soundObject.reset();
    pausedFlag = 0;

    firstCursor = win::LoadCursor(ModuleInstance(), win::MAKEINTRESOURCE(FirstCursorResource));
    secondCursor = win::LoadCursor(ModuleInstance(), win::MAKEINTRESOURCE(SecondCursorResource));

    char browserIni[SoundDirectorySize] = {};
    win::GetProfileString("Netscape", "ini", "", browserIni, SoundDirectorySize);
    win::GetPrivateProfileString("Main", "Install Directory", "", soundDirectory,
                                 SoundDirectorySize, browserIni);
    // An install directory longer than 126 characters leaves no room for the folder's
    // name: frame sounds are given up rather than looked for in a cut path.
    if (std::strlen(soundDirectory) + std::strlen(SoundFolder) < SoundDirectorySize) {
        std::strcat(soundDirectory, SoundFolder);
    } else {
        soundDirectory[0] = '\0';
    }

    DecodeBlocks(bytes + header.Length(), length - header.Length());
}

Animation::~Animation() {
    if (frameTable) {
        for (int16_t i = 0; i < frameCount; ++i) {
            frameTable[i].reset();
        }
    }
    frameTable.reset();
    if (castTable) {
        for (int16_t i = 0; i < castCount; ++i) {
            castTable[i].reset();
        }
    }
    castTable.reset();
    offscreenMap.reset();
    if (palette) {
        win::DeleteObject(palette);
    }
    soundObject.reset();
    pendingData.reset();
}

win::HWND Animation::WindowHandle() const {
    return window.GetSafeHwnd();
}

const Frame* Animation::FrameAt(int n) const {
    return n >= 1 && n <= frameCount ? frameTable[n - 1].get() : nullptr;
}

const CastMember* Animation::CastAt(int n) const {
    return n >= 1 && n <= castCount ? castTable[n - 1].get() : nullptr;
}

void Animation::ReportMemoryShortage() {
    decodeState = DecodeState::Stopped;
    ReportError("Not enough memory to run this animation. Quit and increase Netscape's memory.");
}

bool Animation::KeepPending(const uint8_t* bytes, int32_t length) {
    pendingData.reset();
    pendingLength = 0;
    if (length <= 0) {
        return true;
    }
    pendingData.reset(TryNewBuffer(static_cast<size_t>(length)));
    if (!pendingData) {
        ReportMemoryShortage();
        return false;
    }
    std::memcpy(pendingData.get(), bytes, static_cast<size_t>(length));
    pendingLength = length;
    return true;
}

void Animation::FeedData(const uint8_t* bytes, int32_t length) {
    if (!bytes || length <= 0 || decodeState == DecodeState::Stopped) {
        return;
    }
    const uint8_t* run = bytes;
    int32_t runLength = length;
    std::unique_ptr<uint8_t[]> joined;
    if (pendingLength > 0) {
        // A joined run larger than a 32-bit count cannot be held either.
        const int64_t joinedLength = static_cast<int64_t>(pendingLength) + length;
        if (joinedLength <= INT32_MAX) {
            joined.reset(TryNewBuffer(static_cast<size_t>(joinedLength)));
        }
        if (!joined) {
            // The chunk is lost, so the next one would not continue the pending tail.
            ReportMemoryShortage();
            return;
        }
        std::memcpy(joined.get(), pendingData.get(), static_cast<size_t>(pendingLength));
        std::memcpy(joined.get() + pendingLength, bytes, static_cast<size_t>(length));
        run = joined.get();
        runLength = static_cast<int32_t>(joinedLength);
        pendingData.reset();
        pendingLength = 0;
    }

    if (decodeState == DecodeState::AwaitingHeader) {
        HeaderDecodeResult decoded = DecodeStreamHeader(run, runLength);
        if (!decoded.header) {
            if (joined) {
                pendingData = std::move(joined);
                pendingLength = runLength;
            } else {
                KeepPending(run, runLength);
            }
            return;
        }
        Build(*decoded.header, run, runLength);
        return;
    }
    DecodeBlocks(run, runLength);
}

void Animation::DecodeBlocks(const uint8_t* bytes, int32_t length) {
    if (decodeState != DecodeState::Decoding || length <= 0) {
        return;
    }
    DecodeTarget target;
    target.frames = frameTable.get();
    target.frameCount = frameCount;
    target.casts = castTable.get();
    target.castCount = castCount;
    target.map = offscreenMap.get();
    target.palette = palette;
    target.longForm = version >= 10000;
    const RunResult result = BlockDecoder(target).DecodeRun(bytes, length);

    switch (result.end) {
    case RunEnd::Complete:
        return;
    case RunEnd::IncompleteBlock:
        KeepPending(bytes + result.position, length - result.position);
        return;
    case RunEnd::MemoryShortage:
        ReportMemoryShortage();
        return;
    case RunEnd::DamagedLength:
        // Nothing behind a damaged length can be found again; what was decoded plays on.
        decodeState = DecodeState::Stopped;
        return;
    }
}

void Animation::ResetPlayback() {
    currentFrame = 0;
    lastFrameTime = 0;
    lastCursorTime = 0;
    currentSound = 0;
    pausedFlag = 0;
}

uint32_t Animation::FrameInterval() const {
    return FrameIntervalForRate(frameRate);
}

int16_t Animation::AdvanceFrame(const win::RECT& destination, int16_t* drawn) {
    if (rendering) {
        return 1;
    }
    if (pausedFlag) {
        return 0;
    }
    if (holdFlag && currentFrame > HoldPoint) {
        const uint32_t now = win::GetTickCount();
        if (now - lastCursorTime > CursorStep) {
            lastCursorTime = now;
            win::POINT position;
            win::GetCursorPos(&position);
            win::RECT windowRect;
            win::GetWindowRect(WindowHandle(), &windowRect);
            if (win::PtInRect(&windowRect, position)) {
                win::HCURSOR chosen;
                if (shownCursorId != SecondCursorId) {
                    shownCursorId = SecondCursorId;
                    chosen = secondCursor;
                } else {
                    shownCursorId = FirstCursorId;
                    chosen = firstCursor;
                }
                if (chosen) {
                    win::SetCursor(chosen);
                }
            }
        }
        if (drawn) {
            *drawn = 0;
        }
        return 1;
    }
    if (currentFrame >= frameCount) {
        return 0;
    }
    if (lastFrameTime != 0 && win::GetTickCount() - lastFrameTime < FrameInterval()) {
        return 1;
    }

    ++currentFrame;
    if (RenderFrame(currentFrame, destination) == 0) {
        if (drawn) {
            *drawn = 0;
        }
        --currentFrame;
    } else {
        if (drawn) {
            *drawn = 1;
        }
        lastFrameTime = win::GetTickCount();
        // Without the loop the frame before is done with: repainting draws the current
        // frame, and repeating entries of the next copy from the current one only.
        if (!loopFlag && currentFrame >= 2) {
            frameTable[currentFrame - 2].reset();
        }
    }
    if (currentFrame == frameCount && loopFlag) {
        currentFrame = LoopRestart;
    }
    return currentFrame < frameCount ? 1 : 0;
}

void Animation::RepaintCurrentFrame(const win::RECT& destination) {
    if (rendering) {
        repaintHeldOff = true;
        return;
    }
    if (currentFrame <= 0) {
        return;
    }
    RenderFrame(currentFrame, destination);
}

int16_t Animation::RenderFrame(int16_t n, const win::RECT& destination) {
    if (n > frameCount) {
        return 1;
    }
    if (n < 1 || rendering) {
        return 0;
    }
    rendering = true;
    int16_t result = 0;
    {
        RealizedWindowDC dc(WindowHandle(), palette);
        if (frameTable[n - 1]) {
            ApplySoundRule(frameTable[n - 1]->soundNumber);
            // The sound step may have run the message loop, in which a chunk can have
            // replaced this frame's record: draw from the record as it is now.
            if (const Frame* frame = frameTable[n - 1].get()) {
                result = ComposeFrame(*frame);
            }
        }
        if (result) {
            CopyMapToWindow(*offscreenMap, &destination, WindowHandle());
            // Tells a debugger that listens which frame reached which window.
            char shown[40];
            std::snprintf(shown, sizeof shown, "frame %d hwnd %04X\r\n", n,
                          static_cast<unsigned>(WindowHandle().value));
            win::OutputDebugString(shown);
        } else if (repaintHeldOff) {
            // A repaint refused while the frame was being drawn has left the window as
            // the paint found it: ask for another once this call is over.
            win::InvalidateRect(WindowHandle(), nullptr, 0);
        }
    }
    repaintHeldOff = false;
    rendering = false;
    return result;
}

int16_t Animation::ComposeFrame(const Frame& frame) {
    if (!offscreenMap) {
        return 0;
    }
    const win::HDC mapDc = offscreenMap->GetSafeHdc();
    win::HBRUSH brush = win::CreateSolidBrush(backgroundColour);
    win::FillRect(mapDc, &bounds, brush);
    // A colour the map cannot show exactly is replaced, from the first frame on, by the
    // one it really shows.
    const win::COLORREF shown = win::GetPixel(mapDc, 0, 0);
    if (shown != (backgroundColour & 0x00FFFFFF)) {
        backgroundColour = shown;
        win::DeleteObject(brush);
        brush = win::CreateSolidBrush(backgroundColour);
        win::FillRect(mapDc, &bounds, brush);
    }

    int16_t result = 1;
    for (int i = 0; i < frame.placementCount; ++i) {
        const Placement& placement = frame.placements[i];
        // A number outside the cast table can never arrive, and the empty placement of a
        // repeating entry that had nothing to copy draws nothing: both are passed over.
        if (placement.castNumber < 1 || placement.castNumber > castCount) {
            continue;
        }
        CastMember* member = castTable[placement.castNumber - 1].get();
        if (!member) {
            result = 0;
            break;
        }
        member->DrawAt(placement.x, placement.y);
    }
    win::DeleteObject(brush);
    return result;
}

void Animation::ApplySoundRule(int16_t soundNumber) {
    const int16_t c = currentFrame;
    if (soundNumber != 0) {
        if (soundNumber != currentSound) {
            currentSound = soundNumber;
            if (soundObject) {
                soundObject->Stop();
                soundObject.reset();
            }
            // A path that does not fit the clip's 143 characters, or no sound folder at
            // all, plays nothing, as when the clip cannot be made.
            char path[SoundDirectorySize];
            const int written = std::snprintf(path, sizeof path, "%s%d.WAV", soundDirectory,
                                              static_cast<int>(soundNumber));
            if (soundDirectory[0] != '\0' && written > 0 && written < SoundDirectorySize) {
                soundObject.reset(TryNew<SoundClip>(&window, path));
            }
            if (soundObject) {
                soundObject->Play(win::HWND());
                soundFrame = c;
            }
        } else if (soundObject && !soundObject->IsPlaying()) {
            soundObject->Play(win::HWND());
        }
    } else if (soundObject) {
        if (soundFrame == c - 1) {
            soundFrame = c;
        } else {
            soundObject->Stop();
            soundObject.reset();
            currentSound = 0;
        }
    }
}
