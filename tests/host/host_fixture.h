// A browser session for tests: the plug-in linked in, a virtual clock, the headless
// display, the recording audio device and message boxes that close at once; small movies
// packed from JSON; and the trace read back as frames, timer changes and cursor changes.
#pragma once

#include "host/browser.h"
#include "host/linked_plugin.h"
#include "tests/host/movie_builder.h"
#include "tests/platform/kernel/scratch_folder.h"
#include "tests/platform/mmsystem/wave_builder.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hosttest {

using qvn::host::Browser;
using qvn::host::DeliveryPlan;
using qvn::host::HostConfig;
using qvn::host::Instance;
using qvn::host::InstanceOptions;
using qvn::host::RunEnd;
using qvn::host::TraceEvent;
using qvn::test::BlockEnds;
using qvn::test::MakeMovie;
using qvn::test::MovieRecipe;

// When the frames of a movie show, from first principles: the movie timer ticks every
// 20 ms from its start; the first frame shows at the first tick at which its data are
// there, every later one at the first tick at which its data are there and at least the
// frame interval has passed since the frame before.
inline std::vector<win::DWORD> ExpectedFrameTimes(win::DWORD timerStart, win::DWORD interval,
                                                  const std::vector<win::DWORD>& ready) {
    std::vector<win::DWORD> times;
    win::DWORD tick = timerStart + 20;
    for (size_t k = 0; k < ready.size(); ++k) {
        win::DWORD earliest = ready[k];
        if (k > 0) {
            earliest = std::max(earliest, times.back() + interval);
        }
        while (tick < earliest) {
            tick += 20;
        }
        times.push_back(tick);
        tick += 20;
    }
    return times;
}

inline std::string SoundFile() {
    // 50 ms of silence at 8000 frames per second, 8 bits, one channel.
    return qvn::test::RiffWave(qvn::test::PcmFormat(1, 8000, 8), std::string(400, '\x80'));
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        sounds.Write("1.WAV", SoundFile());
        sounds.Write("2.WAV", SoundFile());
        config.soundFolder = sounds.Path();
    }

    void TearDown() override {
        browser.reset();
        EXPECT_EQ(Browser::LiveAllocations(), 0);
    }

    Browser& Start() {
        std::string error;
        browser = Browser::Start(
            config, qvn::host::PluginModule::Linked(qvn::host::LinkedPluginEntryPoints()), &error);
        EXPECT_TRUE(browser) << error;
        return *browser;
    }

    std::vector<TraceEvent> Events(const char* kind, int instance = 0) const {
        std::vector<TraceEvent> found;
        for (const TraceEvent& event : browser->GetTrace().EventsOf(kind)) {
            if (instance == 0 || event.value("instance", 0) == instance) {
                found.push_back(event);
            }
        }
        return found;
    }

    // Frames shown by playback: (time, frame number), repaints of the frame already shown
    // left out.
    std::vector<std::pair<win::DWORD, int>> Frames(int instance = 1) const {
        std::vector<std::pair<win::DWORD, int>> frames;
        for (const TraceEvent& event : Events("frame", instance)) {
            const int n = event["n"];
            if (!frames.empty() && frames.back().second == n) {
                continue;
            }
            frames.emplace_back(event["t"].get<win::DWORD>(), n);
        }
        return frames;
    }

    std::vector<int> FrameNumbers(int instance = 1) const {
        std::vector<int> numbers;
        for (const auto& [time, n] : Frames(instance)) {
            numbers.push_back(n);
        }
        return numbers;
    }

    std::vector<win::DWORD> FrameTimes(int instance = 1) const {
        std::vector<win::DWORD> times;
        for (const auto& [time, n] : Frames(instance)) {
            times.push_back(time);
        }
        return times;
    }

    // (time, on) of the movie timer.
    std::vector<std::pair<win::DWORD, bool>> TimerChanges(int instance = 1) const {
        std::vector<std::pair<win::DWORD, bool>> changes;
        for (const TraceEvent& event : Events("timer", instance)) {
            changes.emplace_back(event["t"].get<win::DWORD>(), event["on"].get<bool>());
        }
        return changes;
    }

    static std::vector<int> Range(int first, int last) {
        std::vector<int> numbers;
        for (int n = first; n <= last; ++n) {
            numbers.push_back(n);
        }
        return numbers;
    }

    qvn::test::ScratchFolder sounds;
    HostConfig config;
    std::unique_ptr<Browser> browser;
};

} // namespace hosttest
