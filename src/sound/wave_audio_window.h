// A media window for wave-audio files.
#pragma once

#include "src/sound/media_window.h"

class WaveAudioWindow : public MediaWindow {
public:
    explicit WaveAudioWindow(win::CWnd* parent) : MediaWindow(parent) {}

    // Once open, does nothing. Otherwise sends "open FILE type waveaudio alias mciN" under
    // a fresh alias and counts the window open whatever the command answered: a failure
    // has been shown to the user, and later commands on the alias fail the same way.
    void Open(const char* fileName) override;
};
