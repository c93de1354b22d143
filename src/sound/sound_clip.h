// The sound of a frame: one wave file, opened when it is first played, closed when it
// has played to its end (and opened again, under a new alias, when played once more).
#pragma once

#include "src/sound/wave_audio_window.h"

#include <cstddef>

class SoundClip : public WaveAudioWindow {
public:
    // Room for the path and its terminating NUL.
    static constexpr std::size_t SoundPathSize = 144;

    // The hidden window becomes a child of the owner's window. A path of SoundPathSize
    // characters or more does not fit: the clip is then built without one, and plays
    // nothing, rather than open a cut path that names some other file.
    SoundClip(win::CWnd* owner, const char* path);
    // Stops and closes the device if it is open.
    ~SoundClip() override;

    // Without a path, nothing at all; otherwise opens the file if the clip is not open,
    // then plays it with notify.
    void Play(win::HWND notify) override;
    void Stop() override;
    void Close() override;

    const char* SoundPath() const { return soundPath; }
    win::CWnd* OwnerWindow() const { return ownerWindow; }

private:
    win::CWnd* ownerWindow;
    char soundPath[SoundPathSize] = {};
};
