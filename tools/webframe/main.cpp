// qvnwebframe FILE WIDTH HEIGHT MILLISECONDS OUT.ppm [SOUNDS]
//
// Plays the animation as the web player does on its virtual clock: a player of the given
// size, the whole file written at time 0, then the clock run on; and writes the player's
// pixels at that time as a binary PPM. SOUNDS is the folder of the numbered sound files.
// Message boxes are printed on stderr and closed; sounds play silently.
#include "platform/user/message_box.h"
#include "web/player/web_session.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class SilentOutput final : public win::audio::WebAudioOutput {
public:
    bool Play(win::audio::VoiceId, const win::audio::Wave&, size_t) override { return true; }
    void Silence(win::audio::VoiceId) override {}
};

} // namespace

int main(int argc, char** argv) {
    constexpr const char* usage =
        "usage: qvnwebframe FILE WIDTH HEIGHT MILLISECONDS OUT.ppm [SOUNDS]\n"
        "Plays FILE as the web player does on its virtual clock, in a player of WIDTH x\n"
        "HEIGHT, and writes what it shows at MILLISECONDS to OUT.ppm. SOUNDS is the folder\n"
        "of the numbered sound files.\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (argc != 6 && argc != 7) {
        std::cerr << usage;
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "qvnwebframe: " << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());

    qvn::web::SessionSettings settings;
    settings.width = std::atoi(argv[2]);
    settings.height = std::atoi(argv[3]);
    settings.clock = qvn::web::ClockKind::Virtual;
    if (argc == 7) {
        settings.soundFolder = argv[6];
    }
    win::StderrPresenter presenter;
    SilentOutput audio;
    std::string error;
    auto session = qvn::web::WebSession::Open(settings, presenter, audio, &error);
    if (!session) {
        std::cerr << "qvnwebframe: " << error << "\n";
        return 1;
    }
    // The page's order of calls: a pump once the player is open, and one after each call
    // that hands the plug-in something.
    session->Pump();
    session->Write(bytes.data(), bytes.size());
    session->Pump();
    session->EndStream(NPRES_DONE);
    session->Pump();
    session->RunFor(static_cast<win::DWORD>(std::strtoul(argv[4], nullptr, 10)));

    const win::CanvasDisplay& canvas = session->Canvas();
    std::ofstream out(argv[5], std::ios::binary);
    out << "P6\n" << canvas.Width() << " " << canvas.Height() << "\n255\n";
    const uint8_t* rgba = canvas.Rgba();
    for (int i = 0; rgba && i < canvas.Width() * canvas.Height(); ++i) {
        out.put(static_cast<char>(rgba[i * 4]))
            .put(static_cast<char>(rgba[i * 4 + 1]))
            .put(static_cast<char>(rgba[i * 4 + 2]));
    }
    return out ? 0 : 1;
}
