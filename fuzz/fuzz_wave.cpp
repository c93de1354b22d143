// Decodes arbitrary bytes with the multimedia layer's own wave reader, the one the web
// player uses for sound files from a web server, and with the face-list reader through
// which the web player learns its fonts. Neither may read outside its input or fail on
// what it accepts: a decoded wave holds whole frames only.
#include "platform/gdi/font_face_list.h"
#include "platform/mmsystem/wave_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    win::mci::DecodedWave decoded = win::mci::DecodeRiffWave({data, size}, "fuzz.wav");
    if (decoded.error == win::mci::WaveError::None) {
        const auto& wave = *decoded.wave;
        if (wave.channels < 1 || wave.channels > win::mci::kMaxWaveChannels ||
            wave.sampleRate <= 0 || wave.samples.size() % static_cast<size_t>(wave.channels)) {
            std::abort();
        }
    }
    std::istringstream list(std::string(reinterpret_cast<const char*>(data), size));
    // Every face names a file inside the folder.
    const std::string folder = "/fonts/";
    for (const win::gdi::InstalledFace& face : win::gdi::ReadFaceList(list, "/fonts")) {
        const std::string name = face.path.substr(std::min(face.path.size(), folder.size()));
        if (face.family.empty() || face.path.compare(0, folder.size(), folder) != 0 ||
            name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
