/*
 * Plays one stored wave path on demand, opening the device whenever a play finds it closed.
 */
#include "src/sound/sound_clip.h"

#include <cstring>

SoundClip::SoundClip(win::CWnd* owner, const char* path)
    : WaveAudioWindow(owner), ownerWindow(owner) {
    if (path && std::strlen(path) < SoundPathSize) {
        std::strcpy(soundPath, path);
    }
}

SoundClip::~SoundClip() {
    // Must precede the base destructor, which destroys the window without closing the device.
    Stop();
    Close();
}

void SoundClip::Play(win::HWND notify) {
    if (soundPath[0] == '\0') {
        return;
    }
    Open(soundPath);
    MediaWindow::Play(notify);
}

void SoundClip::Stop() {
    MediaWindow::Stop();
}

void SoundClip::Close() {
    MediaWindow::Close();
}
