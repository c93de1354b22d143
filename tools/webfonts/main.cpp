// qvnwebfonts FOLDER
//
// Writes the web player's font folder: a copy of every font file behind the faces that
// the native build's catalogue holds, and the face list faces.txt that the web build reads
// as its catalogue (platform/gdi/font_face_list.h).
#include "platform/gdi/font_face_list.h"
#include "platform/gdi/font_library.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    constexpr const char* usage =
        "usage: qvnwebfonts FOLDER\n"
        "Copies the font files of the installed faces into FOLDER, with their face list\n"
        "faces.txt, for the web player.\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (argc != 2) {
        std::cerr << usage;
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        std::cerr << "qvnwebfonts: cannot make " << folder << ": " << error.message() << "\n";
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> files;
    const auto faces =
        win::gdi::FacesForWebFolder(win::gdi::FontCatalogue::Installed().Faces(), &files);
    for (const auto& [source, name] : files) {
        fs::copy_file(source, folder / name, fs::copy_options::update_existing, error);
        if (error) {
            std::cerr << "qvnwebfonts: cannot copy " << source << ": " << error.message() << "\n";
            return 1;
        }
    }
    std::ofstream list(folder / "faces.txt", std::ios::binary);
    win::gdi::WriteFaceList(faces, list);
    if (!list) {
        std::cerr << "qvnwebfonts: cannot write the face list\n";
        return 1;
    }
    std::cout << faces.size() << " faces in " << files.size() << " files\n";
    return 0;
}
