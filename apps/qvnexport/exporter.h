// Playing an animation on the virtual clock and keeping every frame that reached the
// window, with the time it appeared.
#pragma once

#include "apps/media/image.h"
#include "platform/backends/recording_audio.h"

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
    // When set, the recording ends with the first frame for which it answers true.
    std::function<bool(const media::Image&)> enough;
};

struct ShownFrame {
    int number = 0;    // the animation's frame number
    uint32_t time = 0; // milliseconds since the stream opened
    media::Image image;
};

struct ExportResult {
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
};

// Plays the stream; false with the reason when the plug-in cannot be loaded or started.
// progress is called after every frame.
bool Export(const std::vector<uint8_t>& stream, const ExportOptions& options,
            const std::function<void(const ShownFrame&)>& progress, ExportResult* result,
            std::string* error);

} // namespace qvn::exporter
