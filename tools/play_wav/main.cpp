// Plays one wave file through SDL2's audio output, to try a sound card (or SDL's disk
// driver) with the same decoding and mixing the players use.
//
//   play_wav [--rate HZ] [--channels N] [--buffer FRAMES] [--mci] FILE.WAV
//
// The output opens in the file's own rate and channel count unless told otherwise. With
// --mci the file is played the way the plug-in plays its sounds: its folder becomes drive
// C, and the commands "open C:\NAME type waveaudio alias sound" and "play sound wait" go
// through the multimedia command layer.
#include "platform/backends/sdl_audio.h"
#include "platform/kernel/dos_path.h"
#include "platform/mmsystem/mci_service.h"
#include "platform/mmsystem/mmsystem.h"
#include "platform/mmsystem/wave_file.h"

#include <SDL.h>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

std::optional<int> ParseNumber(const char* text) {
    int value = 0;
    std::string_view view(text);
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size() || value <= 0) {
        return std::nullopt;
    }
    return value;
}

int Usage() {
    std::fputs("usage: play_wav [--rate HZ] [--channels N] [--buffer FRAMES] [--mci] FILE.WAV\n",
               stderr);
    return 2;
}

int PlayThroughMci(const std::filesystem::path& file, win::audio::SdlAudioDevice& output) {
    win::dos::SetDriveRoot('C', file.parent_path().empty() ? "." : file.parent_path());
    win::mci::SetAudioDevice(&output);
    std::string open = "open \"C:\\" + file.filename().string() + "\" type waveaudio alias sound";
    int status = 0;
    for (const std::string& command : {open, std::string("play sound wait")}) {
        if (win::MCIERROR error = win::mciSendString(command.c_str(), nullptr, 0, win::HWND())) {
            char text[128];
            win::mciGetErrorString(error, text, sizeof text);
            std::fprintf(stderr, "play_wav: %s:\n%s\n", command.c_str(), text);
            status = 1;
            break;
        }
    }
    win::mciSendString("close all", nullptr, 0, win::HWND());
    win::mci::SetAudioDevice(nullptr);
    return status;
}

int PlayDirectly(std::shared_ptr<const win::audio::Wave> wave, win::audio::SdlAudioDevice& output) {
    win::audio::VoiceId voice = output.Start(std::move(wave), 0);
    if (!voice) {
        std::fputs("play_wav: the output cannot play this sound\n", stderr);
        return 1;
    }
    while (!output.HasEnded(voice)) {
        SDL_Delay(5);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<int> rate;
    std::optional<int> channels;
    std::optional<int> buffer;
    bool throughMci = false;
    const char* fileName = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        std::optional<int>* target = argument == "--rate"       ? &rate
                                     : argument == "--channels" ? &channels
                                     : argument == "--buffer"   ? &buffer
                                                                : nullptr;
        if (target) {
            if (i + 1 == argc || !(*target = ParseNumber(argv[++i]))) {
                return Usage();
            }
        } else if (argument == "--mci") {
            throughMci = true;
        } else if (!fileName && !argument.starts_with("-")) {
            fileName = argv[i];
        } else {
            return Usage();
        }
    }
    if (!fileName) {
        return Usage();
    }

    std::filesystem::path file(fileName);
    win::mci::DecodedWave decoded = win::mci::LoadWaveFile(file);
    if (decoded.error != win::mci::WaveError::None) {
        std::fprintf(stderr, "play_wav: %s: not a wave file that can be played\n", fileName);
        return 1;
    }
    win::audio::SdlAudioSettings settings;
    settings.sampleRate = rate.value_or(decoded.wave->sampleRate);
    settings.channels = channels.value_or(decoded.wave->channels);
    settings.bufferFrames = buffer.value_or(settings.bufferFrames);
    win::audio::SdlAudioDevice output(settings);
    if (!output.IsOpen()) {
        std::fprintf(stderr, "play_wav: no audio output: %s\n", output.ErrorText().c_str());
        return 1;
    }
    int status = throughMci ? PlayThroughMci(file, output) : PlayDirectly(decoded.wave, output);
    // The last buffer is still on its way to the output.
    SDL_Delay(2 * output.BufferMilliseconds() + 20);
    return status;
}
