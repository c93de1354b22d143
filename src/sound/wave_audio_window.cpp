/*
 * Opens a wave file under the alias that the base class's later commands use.
 */
#include "src/sound/wave_audio_window.h"

void WaveAudioWindow::Open(const char* name) {
    if (isOpen) {
        return;
    }
    fileName = name ? name : "";
    NewAlias();
    SendCommand(("open " + fileName + " type waveaudio alias " + alias).c_str());
    isOpen = 1;
}
