// Playing an animation on the virtual clock and keeping every frame that reached the
// window, with the time it appeared.
#pragma once

#include "apps/common/time_limit.h"
#include "apps/media/image.h"
#include "platform/backends/recording_audio.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qvn::exporter {

struct ExportOptions {
    std::filesystem::path soundFolder;
    std::string pluginFolder;
    // A hold is released by a click once the animation has held this long.
    uint32_t holdMilliseconds = 1000;
    // A looping animation stops when it jumps back for the loops-th time.
    int loops = 1;
    // The recording ends before this time (milliseconds since the stream opened): a frame
    // due then is not part of it.
    uint32_t untilMilliseconds = 10 * 60 * 1000;
    // The wall-clock limit; none when null.
    frontend::TimeLimit* timeLimit = nullptr;
    // Whether each frame comes with the GDI reference script of its picture
    // (platform/gdi/recording.h).
    bool recordGdi = false;
};

struct ShownFrame {
    int number = 0;     // the animation's frame number
    uint32_t time = 0;  // milliseconds since the stream opened
    media::Image image; // what the window showed on the screen (empty in ExportResult)
    // With recordGdi (empty in ExportResult): the script that draws the picture, or why
    // there is none.
    std::string gdiScript;
    std::string gdiFault;
};

struct ExportResult {
    // Every frame shown, without its picture: the pictures go to the caller one by one.
    std::vector<ShownFrame> frames;
    // When the last frame's display ended: when the frame that jumps back for the last
    // loop came, or at the cut; for an animation that played to its end, when the session
    // had nothing left to do (its sounds played out) and one frame interval after the last
    // frame at the earliest; for a stalled one, one frame interval after the last frame.
    uint32_t endTime = 0;
    // The sounds that played, with the tick count the recording's times count from.
    std::deque<win::audio::PlayedSound> sounds;
    uint32_t startTick = 0;
    std::vector<std::string> boxes; // "caption: text" of every message box
    bool terminated = false;        // the plug-in's fatal stop ended it
    // The whole file was in and no frame came for longer than any frame can take: the
    // animation waits for a frame or member the file does not hold.
    bool stalled = false;
    bool timedOut = false; // the time limit ended it
    // The animation's window, and the part of it on the screen that the pictures hold.
    win::SIZE windowSize;
    win::SIZE shownSize;
    win::SIZE screenSize;
    std::size_t memoryBudget = 0; // the machine's memory, in bytes
    // What the platform refused for want of memory ("bitmap 9999 x 9999"), in order.
    std::vector<std::string> refusals;
};

// Plays the stream; false with the reason when the plug-in cannot be loaded or started.
// onFrame is given every frame with its picture as it is shown; when it returns false
// the run ends there.
bool Export(const std::vector<uint8_t>& stream, const ExportOptions& options,
            const std::function<bool(const ShownFrame&)>& onFrame, ExportResult* result,
            std::string* error);

} // namespace qvn::exporter
