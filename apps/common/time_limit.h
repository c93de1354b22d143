// The wall-clock limit of a tool's work on one file (--time-limit SECONDS). The work checks
// Expired() between its steps, stops, keeps what it has written and says so with
// Message(). At the limit a watchdog runs the tool's expiry action (for the players: hold
// back drawing, so that a frame of hostile cost ends at once); should a single step still
// overrun the limit by the grace period, the watchdog says the same and ends the process
// with status 1, so no file can hold a tool for ever.
#pragma once

#include "apps/common/command_line.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qvn::frontend {

// Adds --time-limit SECONDS to a tool's options.
inline void AddTimeLimitOption(CLI::App& app, double* seconds, const char* what) {
    app.add_option("--time-limit", *seconds,
                   std::string("stop after this many seconds of wall-clock time ") + what)
        ->check(CLI::PositiveNumber);
}

class TimeLimit {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds Grace{5};

    TimeLimit(std::string tool, std::string file, double seconds)
        : tool(std::move(tool)), file(std::move(file)), start(Clock::now()),
          deadline(start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(seconds))) {
        watchdog = std::thread([this] { Watch(); });
    }
    ~TimeLimit() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        wake.notify_all();
        watchdog.join();
    }
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

    bool Expired() const { return Clock::now() >= deadline; }
    // What the watchdog does when the limit is reached, on its own thread.
    void AtExpiry(std::function<void()> action) {
        std::lock_guard<std::mutex> lock(mutex);
        atExpiry = std::move(action);
    }
    // The frame the work has reached, for the message.
    void SetFrame(int frame) { this->frame = frame; }
    int Frame() const { return frame; }
    // "stopped after N s at frame K (time limit)", and the same as "tool: FILE: ...".
    std::string Reason() const {
        const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        char text[64];
        std::snprintf(text, sizeof text, "stopped after %.0f s at frame %d (time limit)", elapsed,
                      frame.load());
        return text;
    }
    std::string Message() const { return tool + ": " + file + ": " + Reason(); }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_until(lock, deadline, [this] { return finished; })) {
            return;
        }
        if (atExpiry) {
            atExpiry();
        }
        if (wake.wait_until(lock, deadline + Grace, [this] { return finished; })) {
            return;
        }
        std::fprintf(stderr, "%s\n", Message().c_str());
        std::fflush(stderr);
        std::_Exit(kExitBadInput);
    }

    const std::string tool;
    const std::string file;
    const Clock::time_point start;
    const Clock::time_point deadline;
    std::atomic<int> frame{0};
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::function<void()> atExpiry;
    std::thread watchdog;
};

} // namespace qvn::frontend
