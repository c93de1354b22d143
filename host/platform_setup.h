// The platform as the browser leaves it for the plug-in: drive C with the Windows
// directory, WIN.INI and the browser's INI file, the sound folder joined into the install
// directory, and the clock, display, audio device and message-box presenter of the
// configuration. Everything is put back as it was when the object is destroyed.
#pragma once

#include "host/host_config.h"
#include "platform/backends/headless_display.h"
#include "platform/backends/recording_audio.h"
#include "platform/kernel/termination.h"

#include <filesystem>
#include <memory>
#include <string>

namespace qvn::host {

// Thrown by the plug-in's fatal stop when the configuration ends only the session; the
// session catches it where it called the plug-in.
struct SessionTerminated {};

class PlatformSetup {
public:
    PlatformSetup() = default;
    ~PlatformSetup();
    PlatformSetup(const PlatformSetup&) = delete;
    PlatformSetup& operator=(const PlatformSetup&) = delete;

    // False, with the reason, when a DOS path of the configuration is not a folder on
    // drive C or a file cannot be written; nothing is installed then.
    bool Install(const HostConfig& config, std::string* error);

    win::Clock& Clock() const { return *clock; }
    win::DisplayBackend& Display() const { return *display; }
    win::audio::AudioDevice& Audio() const { return *audio; }
    // The session's own defaults, when the configuration left them to it.
    win::HeadlessDisplay* OwnDisplay() const { return ownDisplay.get(); }
    win::audio::RecordingAudioDevice* OwnAudio() const { return ownAudio.get(); }
    win::RecordingPresenter* OwnPresenter() const { return ownPresenter.get(); }
    win::MessageBoxPresenter& Presenter() const { return *presenter; }
    const std::filesystem::path& DriveRoot() const { return driveRoot; }

    // The host path of a DOS path on drive C, made of its components (which need not
    // exist); empty when it is not a full path on drive C of names DOS could have made.
    std::filesystem::path HostPathOf(const std::string& dosPath) const;

private:
    void Restore();

    bool installed = false;
    std::filesystem::path driveRoot;
    bool ownsDriveRoot = false;

    std::unique_ptr<win::VirtualClock> ownClock;
    std::unique_ptr<win::HeadlessDisplay> ownDisplay;
    std::unique_ptr<win::audio::RecordingAudioDevice> ownAudio;
    std::unique_ptr<win::RecordingPresenter> ownPresenter;
    win::Clock* clock = nullptr;
    win::DisplayBackend* display = nullptr;
    win::audio::AudioDevice* audio = nullptr;
    win::MessageBoxPresenter* presenter = nullptr;

    win::Clock* previousClock = nullptr;
    win::DisplayBackend* previousDisplay = nullptr;
    win::audio::AudioDevice* previousAudio = nullptr;
    win::MessageBoxPresenter* previousPresenter = nullptr;
    win::AbnormalTerminationHandler previousTermination;
    std::size_t previousMemoryBudget = 0;
    win::SIZE previousScreen;
    std::string joinedFolder;
};

} // namespace qvn::host
