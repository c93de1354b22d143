// The player of one embedded animation. The stream intake builds it from the first chunk
// of the stream and feeds it every later chunk; the movie window owns it from then on and
// drives it from its timer, paint, cursor and click handlers. It holds everything decoded
// from the stream (header values, the cast table, the frame table, the incomplete tail of
// the last chunk), the drawing resources of the animation (logical palette, offscreen
// map, two cursors), the playback state and the state of the frame sound.
//
// Playback (AdvanceFrame) shows frame after frame at the header's rate, waits on ticks
// for frames whose data have not arrived, holds after frame 6 while the hold flag is set,
// loops back to frame 6 while the loop flag is set and otherwise releases each frame once
// the frame after it has been shown.
//
// Re-entry: a modal message box (the memory message of decoding, the sound device's error
// boxes) runs the thread's message loop, so the movie window's timer and paint handlers
// can call in while a call of this object is still under way. While RenderFrame runs, the
// timer work and repaints are held off (AdvanceFrame answers that playback goes on and
// does nothing, RepaintCurrentFrame does nothing): nothing a nested call could release is
// in use by the outer one. The outer call copies its frame to the window, or, when it
// cannot draw and a repaint was held off, asks for a new paint. A chunk fed during the sound step
// may still replace the frame being drawn, so RenderFrame takes the frame's record again after its
// sound step. Decoding puts records into the tables only when they are whole and stops before it
// shows a message, so the tables are consistent whenever a box is open.
#pragma once

#include "platform/windows.h"

#include <cstdint>
#include <memory>

class CastMember;
namespace win {
class CWnd;
}
class OffscreenMap;
class SoundClip;
struct Frame;
struct StreamHeader;

class Animation {
public:
    // Builds the animation from the first chunk of its stream in the movie window. A chunk
    // too short for the header is kept until later chunks complete it. When memory is
    // short the construction ends early, with the memory message, and leaves an animation
    // that plays nothing and takes no more data.
    Animation(const uint8_t* bytes, int32_t length, win::CWnd& window);
    virtual ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Left 0, top 0, right the width, bottom the height of the animation.
    win::RECT GetBounds() const { return bounds; }

    // Decodes the complete blocks of a later chunk, joined to the tail of the one before.
    void FeedData(const uint8_t* bytes, int32_t length);

    // Back to before the first frame: current frame 0, both times 0, current sound 0, not
    // paused. The sound object, the header's flags and the tables stay.
    void ResetPlayback();

    // One tick of playback: shows the next frame when it is due and complete. Returns 1
    // while playback goes on (also while waiting for time, data or a click), 0 when paused
    // or when no frame is left. The drawn flag, when given, becomes 1 when this call showed
    // a frame and 0 when a due frame could not be drawn or the animation holds.
    int16_t AdvanceFrame(const win::RECT& destination, int16_t* drawn = nullptr);

    // Composes frame n (1-based) in the offscreen map and copies it to destination in the
    // window, running the frame's sound rule first. Returns 1 when drawn, and for a frame
    // beyond the frame count (which draws nothing); 0 when the frame's record or a member
    // it places has not arrived yet, leaving the window as it was.
    int16_t RenderFrame(int16_t n, const win::RECT& destination);

    // Draws the current frame again; before the first frame it does nothing.
    void RepaintCurrentFrame(const win::RECT& destination);

    bool IsHolding() const { return holdFlag != 0; }
    void ReleaseHold() { holdFlag = 0; }
    bool IsPaused() const { return pausedFlag != 0; }
    void Pause() { pausedFlag = 1; }
    void Resume() { pausedFlag = 0; }

    // Read-only views of the decoded state, for the front ends' tools and for tests.
    int16_t Version() const { return version; }
    bool IsLooping() const { return loopFlag != 0; }
    win::COLORREF BackgroundColour() const { return backgroundColour; }
    uint8_t FrameRate() const { return frameRate; }
    int16_t FrameCount() const { return frameCount; }
    int16_t CastCount() const { return castCount; }
    int16_t CurrentFrame() const { return currentFrame; }
    int16_t ShownCursorId() const { return shownCursorId; }
    int16_t CurrentSound() const { return currentSound; }
    const SoundClip* SoundObject() const { return soundObject.get(); }
    const char* SoundDirectory() const { return soundDirectory; }
    int32_t PendingLength() const { return pendingLength; }
    const OffscreenMap* Map() const { return offscreenMap.get(); }
    // The frame numbered n and the member numbered n, or null when the number lies outside
    // the table or its entry is empty.
    const Frame* FrameAt(int n) const;
    const CastMember* CastAt(int n) const;
    // Whether later chunks are still decoded. Decoding stops for good after a memory
    // shortage (the bytes it lost leave later chunks without a block boundary to start
    // from), after a block length that no block can have, and when construction ended
    // early.
    bool IsDecoding() const { return decodeState != DecodeState::Stopped; }

private:
    enum class DecodeState { AwaitingHeader, Decoding, Stopped };

    // Construction from the header on, once the header's bytes are all there.
    void Build(const StreamHeader& header, const uint8_t* bytes, int32_t length);
    // Holds a copy of the bytes as the pending data; false, with the memory message and
    // decoding stopped, when the copy cannot be had.
    bool KeepPending(const uint8_t* bytes, int32_t length);
    void DecodeBlocks(const uint8_t* bytes, int32_t length);
    // Stops decoding for good, then shows the memory message.
    void ReportMemoryShortage();
    void ApplySoundRule(int16_t soundNumber);
    // Fills the background and draws the placements; 0 at the first member missing.
    int16_t ComposeFrame(const Frame& frame);
    uint32_t FrameInterval() const;
    win::HWND WindowHandle() const;

    int16_t version = 0;
    int16_t loopFlag = 0;
    int16_t holdFlag = 0;
    win::RECT bounds;
    win::COLORREF backgroundColour = 0;
    uint8_t frameRate = 0;
    win::CWnd& window;
    std::unique_ptr<OffscreenMap> offscreenMap;
    win::HPALETTE palette;
    win::HCURSOR firstCursor;
    win::HCURSOR secondCursor;
    int16_t currentFrame = 0;
    uint32_t lastFrameTime = 0;
    int16_t shownCursorId = 104;
    uint32_t lastCursorTime = 0;
    std::unique_ptr<SoundClip> soundObject;
    int16_t currentSound = 0;
    int16_t soundFrame = 0;
    // Ends in a backslash; empty when the install directory leaves no room for the sound
    // folder's name, and then no frame sound is played.
    char soundDirectory[144] = {};
    int16_t pausedFlag = 0;
    std::unique_ptr<uint8_t[]> pendingData;
    int32_t pendingLength = 0;
    int16_t frameCount = 0;
    std::unique_ptr<std::unique_ptr<Frame>[]> frameTable;
    int16_t castCount = 0;
    std::unique_ptr<std::unique_ptr<CastMember>[]> castTable;

    DecodeState decodeState = DecodeState::AwaitingHeader;
    bool rendering = false;
    bool repaintHeldOff = false;
};
